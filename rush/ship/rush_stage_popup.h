#pragma once
// The result popup of a stage run ("StageOver"): cleared or not, the stage's number, the money
// the run earned, and three ways out: take the money, watch a rewarded video for twice as much,
// or leave without it. Every way out leaves the stage mode, ends the run (the rush manager's
// game over) and fades back to the merge mode.
//
// As in the endless popup the run ends once, on the first way out, and the video doubles the
// money only when its reward arrives (result::Exits, rush/ship/result_popup.h).
#include <cstdint>

#include "core/popup_views.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "rush/ship/result_popup.h"

namespace Rush {

class RushStagePopup : public ff::Component, public Script::RunResultView, public Script::BackKeyView {
 public:
  // Fields in declared order.
  ff::Ref<ff::UIText> title;        // authored title; the stage number is appended
  ff::Ref<ff::GameObject> rewardObj;  // shown on success
  ff::Ref<ff::GameObject> failObj;    // shown on failure
  ff::Ref<ff::UIText> textUI;       // "Success" or "Failure"
  ff::Ref<ff::Button> claimBtn;     // take the reward
  ff::Ref<ff::Button> rvClaim;      // take it doubled, through a rewarded video
  ff::Ref<ff::Button> backButton;   // leave without the reward
  ff::Ref<ff::UIText> moneyText;    // the reward, in the money format (the opener writes it)
  int64_t reward = 0;               // the money to pay; set by the opener

  // Wires the buttons.
  void Awake() override;

  // Called by the opener, once: the stage just cleared (the stage level was already raised, so
  // its number is one below it), or the stage that was tried.
  virtual void Success();
  virtual void Fail();

  // The popup manager's fill: the reward, then Success or Fail.
  void ShowRunResult(int32_t passRow, int64_t amount, bool isClear) override;

  // Pays reward (and saves), then Back.
  void Claim();
  // Asks for a rewarded video: its reward pays twice reward; none ready pays reward at once; with
  // no video service nothing happens.
  void RVClaim();
  // No video ready: the plain reward, at once.
  void CalimRVFail();
  // Leaves the stage mode, ends the run and closes the popup.
  void Back();
  // The back key: the plain claim, the run's reward without a video (not Back, which pays
  // nothing).
  void OnBackKey() override { Claim(); }

  bool Closed() const { return exits_.Closed(); }
  bool VideoPending() const { return exits_.VideoPending(); }

 private:
  // Ending: the three buttons off, the stage mode left, then the run ends.
  void End();
  bool outcomeShown_ = false;
  result::Exits exits_;
};

}  // namespace Rush
