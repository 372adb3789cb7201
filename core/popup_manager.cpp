/*
 * Turns requests into popups on screen: an opener calls Open, which fetches the popup by name,
 * prepares and shows it, and the opener then looks up a view interface on it to hand over the
 * data. When Open returns null, the opener does nothing more. The back key takes a separate path,
 * from Update through BackKey to the top popup or else to the current HUD.
 */
#include "core/popup_manager.h"

#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/popup_views.h"
#include "core/ui/feedback.h"
#include "core/ui_manager.h"
#include "platform/input.h"
#include "platform/log.h"

namespace Script {

template <class View>
View* PopupManager::ViewOn(ff::Popup& popup) {
  // A view on the popup's own object wins over one on an object below it.
  if (View* v = popup.gameObject()->GetComponent<View>()) return v;
  return popup.gameObject()->GetComponentInChildren<View>(true);
}

ff::Popup* PopupManager::Open(std::string_view name) {
  // No view system means no popups were ever registered: nothing to open.
  ff::ViewSystem* views = ff::ViewSystem::current();
  ff::Popup* popup = views ? views->GetPopup(name) : nullptr;
  if (!popup) return nullptr;
  // Done before Show, so the popup appears with its texts already enlarged.
  if (GameSettings::LargerText()) GameSettings::ApplyTextScale(popup->gameObject());
  // Every game popup sounds the same coming and going; the close sounds when it has gone.
  UI::PlaySound("Popup Open");
  // The handler belongs to this copy of the popup, so it has to be added at every opening.
  popup->onHidden.push_back([] { UI::PlaySound("Popup Close"); });
  popup->Show();
  return popup;
}

void PopupManager::Update() {
  if (ff::Input::GetKeyDown("Escape")) BackKey();
}

ff::Popup* PopupManager::TopPopup() {
  ff::ViewSystem* views = ff::ViewSystem::current();
  if (!views || views->ShownPopupCount() == 0) return nullptr;
  ff::GameObject* layer = views->popupLayer();
  // Later children lie nearer the player, so the walk runs backwards. The test comes before the
  // decrement, which lets the unsigned index stop at 0: three children are visited as 2, 1, 0.
  for (size_t i = layer->ChildCount(); i-- > 0;) {
    ff::GameObject* child = layer->GetChild(i);
    // An object waiting to be destroyed is still in the child list; skipping it lets the popup
    // beneath take the key.
    if (child->destroyPending()) continue;
    if (auto* popup = child->GetComponent<ff::Popup>(); popup && popup->IsShown()) return popup;
  }
  return nullptr;
}

bool PopupManager::BackKey() {
  if (ff::Popup* popup = TopPopup()) {
    if (auto* view = ViewOn<BackKeyView>(*popup)) view->OnBackKey();
    // A shown popup uses up the key even when it has no BackKeyView, so the HUD behind it does not
    // react.
    return true;
  }
  // The result stays false even if the HUD acts on the key.
  if (const UIManager* ui = UIManager::Instance())
    if (auto* hud = ui->Hud<ModeHud>(ui->currentType)) hud->OnBackKey();
  return false;
}

void PopupManager::OpenReturnRewardPopup(int64_t reward) {
  ff::Popup* popup = Open("OfflineReward");
  if (!popup) return;
  if (auto* view = ViewOn<ReturnRewardView>(*popup))
    view->ShowReturnReward(reward);
  else
    ff::Log::Info("OfflineReward: the popup carries no return-reward component; " + std::to_string(reward) +
                  " is not shown");
}

void PopupManager::OpenUnclaimedRewardPopup(int64_t reward, const char* recordKey) {
  ff::Popup* popup = Open("OfflineReward");
  if (!popup) return;
  if (auto* view = ViewOn<ReturnRewardView>(*popup)) view->ShowUnclaimedReward(reward, recordKey);
}

void PopupManager::OpenMergeNew() {
  // The fanfare comes on top of the usual opening sound, and only if the popup exists.
  if (Open("NewLock")) UI::PlaySound("Unlock Fanfare");
}

void PopupManager::OpenShopPopup() { Open("WeaponShop"); }
void PopupManager::OpenSettingsPopup() { Open("Settings"); }

int64_t PopupManager::RushReward(int32_t passRow) {
  const GameManager* gm = GameManager::Instance();
  const int64_t all = gm ? gm->AllItemReward() : 0;
  // Widening passRow first keeps the product out of 32-bit arithmetic. Seven rows at 33 give 462,
  // times 0.2 is 92.4, paid as 92. Without a GameManager the reward is 0.
  const float money = static_cast<float>(static_cast<int64_t>(passRow) * all * 2);
  return static_cast<int64_t>(money * 0.2f);
}

void PopupManager::OpenRushFinishPopup(int32_t passRow) {
  ff::Popup* popup = Open("RushFinish");
  if (!popup) return;
  popup->transform().localPosition = {0, 0, -100};
  // An endless run has no win to report, hence the fixed false.
  if (auto* view = ViewOn<RunResultView>(*popup)) view->ShowRunResult(passRow, RushReward(passRow), false);
}

void PopupManager::OpenRushStageFinishPopup(int32_t passRow, bool isClear) {
  ff::Popup* popup = Open("StageOver");
  if (!popup) return;
  if (auto* view = ViewOn<RunResultView>(*popup)) view->ShowRunResult(passRow, RushReward(passRow), isClear);
}

}  // namespace Script
