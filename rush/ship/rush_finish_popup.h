#pragma once
// The result popup of an endless run ("RushFinish"): the rows passed, the best run before this
// one, the money the run earned, and two ways out: take the money, or watch a rewarded video
// for twice as much. Either way the run ends (the rush manager's game over) and the game fades
// back to the merge mode.
//
// The run ends once: the first way out taken is the only one; later presses, double taps, a
// video's reward arriving after a plain claim, all do nothing. The video doubles the money only
// when its reward arrives: with no video ready the plain reward is paid at once, and a video
// closed early leaves the plain reward to claim. These rules are the ones both result popups
// hold (result::Exits, rush/ship/result_popup.h); this popup says what ending means.
#include <cstdint>

#include "core/popup_views.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "rush/ship/result_popup.h"

namespace Rush {

class RushFinishPopup : public ff::Component, public Script::RunResultView, public Script::BackKeyView {
 public:
  // Fields in declared order.
  int32_t passRow = 0;               // rows passed in the run; set by the opener
  ff::Ref<ff::Button> calimBtn;      // take the reward
  ff::Ref<ff::Button> rvBtn;         // take it doubled, through a rewarded video
  ff::Ref<ff::UIImage> nrIcon;       // new-record mark; shown by the opener
  ff::Ref<ff::UIText> newScoreText;  // rows passed in the run (the opener writes it)
  ff::Ref<ff::UIText> oldScoreText;  // the best run as read at creation
  ff::Ref<ff::UIText> moneyText;     // the reward, in the money format (the opener writes it)
  int64_t reward = 0;                // the money to pay; set by the opener

  // Wires the buttons; shows the best run before this one (the rush manager's; 0 without one).
  void Awake() override;

  // The popup manager's fill: the rows, the reward and the new-record mark against the best run.
  void ShowRunResult(int32_t rows, int64_t amount, bool isClear) override;

  // Pays reward (and saves), then ends the run.
  void Claim();
  // Asks for a rewarded video: its reward pays twice reward; none ready pays reward at once; with
  // no video service nothing happens.
  void ClaimRV();
  // No video ready: the plain reward, at once.
  void CalimRVFail();
  // Ends the run and closes the popup, paying nothing more.
  void RushEnd();
  // The back key: the plain claim, the run's reward without a video.
  void OnBackKey() override { Claim(); }

  int32_t TopPassRow() const { return topPassRow; }
  bool Closed() const { return exits_.Closed(); }
  bool VideoPending() const { return exits_.VideoPending(); }

 private:
  // Ending: both buttons off, then the run ends.
  void End();
  int32_t topPassRow = 0;
  result::Exits exits_;
};

}  // namespace Rush
