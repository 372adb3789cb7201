#pragma once
// Opens the game's named popups (a fresh copy from the view system each time), shows them with
// their normal show and fills in what they display. A name the view system does not know opens
// nothing.
#include <cstdint>
#include <string_view>

#include "core/order.h"
#include "core/singleton.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace Script {

class PopupManager : public Singleton<PopupManager> {
 public:
  int ExecutionOrder() const override { return Script::order::PopupManager; }
  // The back key of this frame: BackKey().
  void Update() override;

  // Escape or a phone's back button: the popup on top takes it (BackKeyView), else the HUD of
  // the mode in force (ModeHud::OnBackKey). False when no popup took it.
  bool BackKey();
  // The popup nearest the player: the last one on the popup layer that is shown or showing and
  // not on its way out; null when none.
  static ff::Popup* TopPopup();

  // "OfflineReward", with the money the return reward pays.
  void OpenReturnRewardPopup(int64_t reward);
  // "OfflineReward" for a reward a killed run left unclaimed, recorded under recordKey.
  void OpenUnclaimedRewardPopup(int64_t reward, const char* recordKey);
  // "NewLock"; it fills itself in.
  virtual void OpenMergeNew();
  // "WeaponShop".
  void OpenShopPopup();
  // "Settings".
  void OpenSettingsPopup();
  // "RushFinish", after an endless run.
  void OpenRushFinishPopup(int32_t passRow);
  // "StageOver", after a stage run.
  void OpenRushStageFinishPopup(int32_t passRow, bool isClear);

  // The money of a run: rows x AllItemReward x 2 as a 64-bit integer, in single precision times
  // 0.2, truncated (30 rows at 50 give 600).
  static int64_t RushReward(int32_t passRow);

  static void ResetForTests() { ClearSlot(); }

 private:
  // Fetches and shows the named popup; null when there is none of that name.
  static ff::Popup* Open(std::string_view name);
  // The view of kind View on the popup's object or under it (null when none).
  template <class View>
  static View* ViewOn(ff::Popup& popup);
};

}  // namespace Script
