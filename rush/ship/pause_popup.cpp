/*
 * Buttons, named operations and the back key all lead to Resume or Leave, which share a latch that
 * is never reset, so one popup instance carries out one choice.
 */
#include "rush/ship/pause_popup.h"

#include "core/ui/feedback.h"
#include "rush/ship/result_popup.h"
#include "rush/ship/rush_ui.h"

namespace Rush {

void PausePopup::Awake() {
  result::OnClick(resumeBtn, this, &PausePopup::Resume);
  result::OnClick(leaveBtn, this, &PausePopup::Leave);
  BindOperation("Resume", [this] { Resume(); });
  BindOperation("Leave", [this] { Leave(); });
}

void PausePopup::Resume() {
  if (done_) return;
  // Latched before the HUD is called, so a nested call returns at the guard.
  done_ = true;
  if (RushUI* hud = RushUI::Current())
    hud->Resume();
  else
    Script::UI::ClosePopupOf(this);
}

void PausePopup::Leave() {
  if (done_) return;
  done_ = true;
  // Without a current HUD, leaving only closes the popup.
  if (RushUI* hud = RushUI::Current())
    hud->LeaveRun();
  else
    Script::UI::ClosePopupOf(this);
}

}  // namespace Rush
