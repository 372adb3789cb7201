#pragma once
// The merge screen's calls into the view manager and the merge scene controller. Each one uses
// the controller's own operation when its build has it (the view registration, the ship choice,
// the turntable switch) and otherwise does the same through the state those operations change,
// so the screen behaves the same against either.
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/popup_manager.h"
#include "core/ui_manager.h"
#include "merge/item_data.h"
#include "platform/view.h"

namespace Script::Merge::UI {

class MergeUI;

namespace core {

inline GameController* SceneController() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->gameCtrl.Get() : nullptr;
}

// Makes hud's view the merge view of the view manager (which refreshes the current HUD).
template <class M = UIManager, class H = MergeUI>
void RegisterMergeView(M* ui, H* hud) {
  if (!ui || !hud) return;
  ff::View* view = hud->gameObject()->template GetComponent<ff::View>();
  if constexpr (requires { ui->RegisteUI(UIType::merge, view); }) {
    if (view) ui->RegisteUI(UIType::merge, view);
  } else if constexpr (requires { ui->RegisteUI(UIType::merge, hud->gameObject()); }) {
    ui->RegisteUI(UIType::merge, hud->gameObject());
  }
  if (ui->mergeUI.Get() != hud) {
    ui->mergeUI = ff::Ref<MergeUI>(hud);
    ui->UpdateUI();
  }
}

// The player's ship becomes ship: saved as "PlayerShip", the HUD refreshed, the model shown.
template <class C = GameController>
void ChangePlayerShip(C* ctrl, const ShipRef& ship) {
  if (!ship) return;
  if constexpr (requires { ctrl->ChangePlayerShip(ship); }) {
    if (ctrl) {
      ctrl->ChangePlayerShip(ship);
      return;
    }
  } else if constexpr (requires { ctrl->ChangePlayerShip(ship.get()); }) {
    if (ctrl) {
      ctrl->ChangePlayerShip(ship.get());
      return;
    }
  }
  if (auto* gm = GameManager::Instance()) gm->SetPlayerData(ship);
  if (auto* ui = UIManager::Instance()) ui->UpdateUI();
}
inline void ChangePlayerShip(const ShipRef& ship) { ChangePlayerShip(SceneController(), ship); }

// Whether the turntable turns on its own; the ship preview stops it while the finger turns it.
template <class C = GameController>
void SetShowShip(C* ctrl, bool on) {
  if constexpr (requires { ctrl->isShowShip = on; })
    if (ctrl) ctrl->isShowShip = on;
}
template <class C = GameController>
bool ShowShipFlag(const C* ctrl, bool otherwise) {
  if constexpr (requires { ctrl->isShowShip; })
    if (ctrl) return ctrl->isShowShip;
  return otherwise;
}

// Opens the shop popup "WeaponShop" through the popup manager, or straight from the views.
template <class P = PopupManager>
void OpenShopPopup(P* popups) {
  if constexpr (requires { popups->OpenShopPopup(); }) {
    if (popups) {
      popups->OpenShopPopup();
      return;
    }
  }
  if (ff::ViewSystem* views = ff::ViewSystem::current())
    if (ff::Popup* shop = views->GetPopup("WeaponShop")) shop->Show();
}
inline void OpenShopPopup() { OpenShopPopup(PopupManager::Instance()); }

}  // namespace core
}  // namespace Script::Merge::UI
