#pragma once
// The merge mode's popups that pay or acknowledge something:
//   "NewLock" (NewLockPopup): a merge reached a new level; pays gems on its claim, or 30 after a
//             rewarded video;
//   "OfflineReward" (OfflineRewardPopup): the return reward, filled in by the popup manager;
//   SignPopup: closes, directly or after a video; pays nothing.
// Every claim pays once: a claim control acts on its first press only, and its popup closes
// after paying. What a claim pays is saved with the bag before the popup goes.
#include <cstdint>
#include <vector>

#include "core/content_slot.h"
#include "core/popup_views.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Script::Merge {
struct GameContent;
}

namespace Script::UI::Popup {

class NewLockPopup : public ff::Component, public BackKeyView {
 public:
  static constexpr int32_t kVideoGems = 30;

  ff::Ref<ff::UIText> itemLv;       // the new item's level
  ff::Ref<ff::UIImage> img;         // its picture
  int32_t gem = 10;                 // authored: what the plain claim pays
  ff::Ref<ff::UIText> name;         // not written
  ff::Ref<ff::UIText> exploerText;  // the new ship's name
  ff::Ref<ff::UIText> impactText;   // "Power: " and its force
  ff::Ref<ff::UIText> ctrlAbliText; // "Shield: " and its shield
  ff::Ref<ff::UIText> rewardText;   // not written
  ff::Ref<ff::UIText> rewardXText;  // not written
  ff::Ref<ff::Button> claimBtn;     // bound to Claim
  ff::Ref<ff::Button> rvClaim;      // bound to ClaimRV

  void ApplyContent(const Merge::GameContent& content);
  // Shows the level just reached and sends "Merge Unlock".
  void Awake() override;

  // Pays gem, saves, refreshes the HUD, closes; only once.
  void Claim();
  // Asks for a video: its reward pays 30, no video ready closes with nothing, one closed before
  // its reward leaves the popup as it was; with no video service the press does nothing. The plain claim keeps its amount meanwhile, so a video
  // that never answers costs the player nothing.
  void ClaimRV();
  void ClaimRVFail();
  void ClaimRVClosed();
  // The back key: the plain claim.
  void OnBackKey() override { Claim(); }

  bool claimed() const { return claimed_; }
  bool videoPending() const { return rvPending_; }

 private:
  void ClaimRVReward();
  ff::GameObject* PressedForPay() const;
  ContentIntake<Merge::GameContent> content_;
  bool claimed_ = false;
  bool rvPending_ = false;
  bool paidByVideo_ = false;
};

class OfflineRewardPopup : public ff::Component, public ReturnRewardView, public BackKeyView {
 public:
  int64_t reward = 0;              // set by the popup manager
  ff::Ref<ff::UIText> moneyText;   // reward in the money format, set with it
  ff::Ref<ff::Button> claimBtn;

  void Awake() override;
  // The popup manager's fill: reward and its text.
  void ShowReturnReward(int64_t amount) override;
  void ShowUnclaimedReward(int64_t amount, const char* recordKey) override;
  // Adds reward to the money once, saves it, refreshes the HUD and closes.
  void Claim();
  // The back key: the claim.
  void OnBackKey() override { Claim(); }
  bool claimed() const { return claimed_; }

 private:
  bool claimed_ = false;
  const char* record_ = nullptr;  // the record the claim clears, for an unclaimed reward
};

class SignPopup : public ff::Component, public BackKeyView {
 public:
  std::vector<ff::Ref<ff::GameObject>> rewardUIList;  // authored; not read
  ff::Ref<ff::Button> claimBtn;
  ff::Ref<ff::Button> rvClaim;
  int32_t reward = 0;                                  // authored; not read

  void ApplyContent(const Merge::GameContent& content);
  void Awake() override;
  // Closes.
  void Claim();
  // A video, then closes; with none ready the popup stays.
  void RvClaim();
  // The back key: the plain claim.
  void OnBackKey() override { Claim(); }

 private:
  ContentIntake<Merge::GameContent> content_;
  bool closed_ = false;
  bool rvPending_ = false;
};

}  // namespace Script::UI::Popup
