#pragma once
// The pause of a run ("Paused"): the rush HUD opens it when the player pauses (Escape, a phone's
// back button, the pause button of the top bar). Resume goes on with the run; Leave run ends it
// as a spent shield would, through its result popup. The back key resumes.
#include "core/popup_views.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Rush {

class PausePopup : public ff::Component, public Script::BackKeyView {
 public:
  ff::Ref<ff::Button> resumeBtn;
  ff::Ref<ff::Button> leaveBtn;

  void Awake() override;
  // The rush HUD's Resume / LeaveRun; the first press is the only one.
  void Resume();
  void Leave();
  void OnBackKey() override { Resume(); }

 private:
  bool done_ = false;
};

}  // namespace Rush
