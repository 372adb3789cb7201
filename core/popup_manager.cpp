/*
 * Opens popups by name through the current view system and writes run results or rewards into the
 * component found on the popup. Each opener first shows the popup and then fills it, giving up
 * quietly when the popup or its component is absent. Rewards of endless and stage runs share one
 * formula.
 */
#include "core/popup_manager.h"

#include "core/game_manager.h"
#include "core/save_manager.h"
#include "platform/log.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/rush_finish_popup.h"
#include "rush/ship/rush_stage_popup.h"

namespace Script {

namespace {

template <class T>
T* On(ff::Popup* popup) {
  if (T* p = popup->gameObject()->GetComponent<T>()) return p;
  return popup->gameObject()->GetComponentInChildren<T>(true);
}

}  // namespace

ff::Popup* PopupManager::Open(std::string_view name) {
  // No view system means no popups were ever registered: nothing to open.
  ff::ViewSystem* views = ff::ViewSystem::current();
  ff::Popup* popup = views ? views->GetPopup(name) : nullptr;
  if (popup) popup->Show();
  return popup;
}

std::string PopupManager::MoneyText(int64_t amount) { return GameManager::NumFormat(amount); }

void PopupManager::OpenReturnRewardPopup(int64_t reward) {
  ff::Popup* popup = Open("OfflineReward");
  if (!popup) return;
  // The filler is tested before it is called, since it stays null until UseReturnRewardPopup names
  // a type; a filler that finds no component returns false and ends in the same log line.
  if (!fillReturnReward || !fillReturnReward(*popup->gameObject(), reward))
    ff::Log::Info("OfflineReward: the popup carries no return-reward component; " + std::to_string(reward) +
                  " is not shown");
}

void PopupManager::OpenMergeNew() { Open("NewLock"); }

void PopupManager::OpenShopPopup() { Open("WeaponShop"); }

int64_t PopupManager::RushReward(int32_t passRow) {
  const GameManager* gm = GameManager::Instance();
  const int64_t all = gm ? gm->AllItemReward() : 0;
  // The row count is widened before multiplying, so the product is not limited to 32 bits. 7 rows
  // at 3 make 42, then 8.4, and pay 8; without a game manager the reward is 0.
  const float money = static_cast<float>(static_cast<int64_t>(passRow) * all * 2);
  return static_cast<int64_t>(money * 0.2f);
}

void PopupManager::OpenRushFinishPopup(int32_t passRow) {
  ff::Popup* popup = Open("RushFinish");
  if (!popup) return;
  popup->transform().localPosition = {0, 0, -100};
  auto* finish = On<::Rush::RushFinishPopup>(popup);
  if (!finish) return;
  finish->passRow = passRow;
  SetText(finish->newScoreText, std::to_string(passRow));
  finish->reward = RushReward(passRow);
  SetText(finish->moneyText, MoneyText(finish->reward));
  auto* rush = ::Rush::RushManager::Instance();
  const int32_t best = rush ? rush->TopRowPass() : SaveManager::GetInt("TopRow", 0);
  // Strictly greater: with a best of 30, a run of 30 hides the mark and 31 shows it.
  if (ff::UIImage* mark = finish->nrIcon.Get()) mark->gameObject()->SetActive(passRow > best);
}

void PopupManager::OpenRushStageFinishPopup(int32_t passRow, bool isClear) {
  ff::Popup* popup = Open("StageOver");
  if (!popup) return;
  auto* stage = On<::Rush::RushStagePopup>(popup);
  if (!stage) return;
  stage->reward = RushReward(passRow);
  SetText(stage->moneyText, MoneyText(stage->reward));
  if (isClear)
    stage->Success();
  else
    stage->Fail();
}

}  // namespace Script
