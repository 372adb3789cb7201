#pragma once
// What the popup manager fills in the popups it opens. A popup's component implements the view
// of its popup; the popup manager finds it on the popup's object or one further down, so it
// names no mode's popup.
#include <cstdint>

namespace Script {

// "OfflineReward": the money the return reward pays.
class ReturnRewardView {
 public:
  virtual void ShowReturnReward(int64_t reward) = 0;
  // A reward an earlier run showed and the game lost to a kill: the same claim, and the claim's
  // save also clears recordKey (the text "0"), so it is paid once.
  virtual void ShowUnclaimedReward(int64_t reward, const char* recordKey) {
    (void)recordKey;
    ShowReturnReward(reward);
  }

 protected:
  ~ReturnRewardView() = default;
};

// "RushFinish" and "StageOver": a run's result, its reward, and for a stage whether it was won.
class RunResultView {
 public:
  virtual void ShowRunResult(int32_t passRow, int64_t reward, bool isClear) = 0;

 protected:
  ~RunResultView() = default;
};

// The back key (Escape, a phone's back button) on the popup on top: what its close or plain
// (non-video) button does. A popup without one stays where it is.
class BackKeyView {
 public:
  virtual void OnBackKey() = 0;

 protected:
  ~BackKeyView() = default;
};

}  // namespace Script
