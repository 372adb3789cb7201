#pragma once
// The merge screen's calls into the view manager, the merge scene controller and the popup
// manager, each tolerating a manager that is not there (a test building only the screen).
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/popup_manager.h"
#include "core/ui_manager.h"
#include "core/catalogue/item_data.h"
#include "platform/view.h"

namespace Script::Merge::UI {

class MergeUI;

namespace core {

inline GameController* SceneController() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->gameCtrl.Get() : nullptr;
}

// Makes hud's view the merge view of the view manager (which refreshes the current HUD).
inline void RegisterMergeView(UIManager* ui, ff::Component* hud) {
  if (!ui || !hud) return;
  if (ff::View* view = hud->gameObject()->GetComponent<ff::View>()) ui->RegisteUI(UIType::merge, view);
}

// The player's ship becomes ship: saved as "PlayerShip", the HUD refreshed, the model shown.
inline void ChangePlayerShip(const ShipRef& ship) {
  if (!ship) return;
  if (GameController* ctrl = SceneController()) {
    ctrl->ChangePlayerShip(ship);
    return;
  }
  if (auto* gm = GameManager::Instance()) gm->SetPlayerData(ship);
  if (auto* ui = UIManager::Instance()) ui->UpdateUI();
}

// Whether the turntable turns on its own; the ship preview stops it while the finger turns it.
inline void SetShowShip(GameController* ctrl, bool on) {
  if (ctrl) ctrl->isShowShip = on;
}

// Opens the shop popup "WeaponShop" through the popup manager, or straight from the views.
inline void OpenShopPopup() {
  if (PopupManager* popups = PopupManager::Instance()) {
    popups->OpenShopPopup();
    return;
  }
  if (ff::ViewSystem* views = ff::ViewSystem::current())
    if (ff::Popup* shop = views->GetPopup("WeaponShop")) shop->Show();
}

}  // namespace core
}  // namespace Script::Merge::UI
