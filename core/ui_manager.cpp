/*
 * Keeps the merge and rush views with their HUDs and refreshes only the HUD of the mode in force.
 * Registering a view looks up its HUD, stores both and then refreshes, so a HUD registered for the
 * other mode is kept but not updated yet.
 */
#include "core/ui_manager.h"

#include "core/game_manager.h"
#include "core/scene_content.h"

namespace Script {

namespace {

// The HUD sits on its view's object; one further down is taken too.
ff::Component* HudOn(ff::View* view) {
  if (!view) return nullptr;
  ModeHud* hud = view->gameObject()->GetComponent<ModeHud>();
  if (!hud) hud = view->gameObject()->GetComponentInChildren<ModeHud>(true);
  // Casts across from the HUD interface to its component side; a null hud stays null.
  return dynamic_cast<ff::Component*>(hud);
}

void Refresh(const ff::Ref<ff::Component>& hud) {
  if (auto* h = dynamic_cast<ModeHud*>(hud.Get())) h->UpdateUI();
}

}  // namespace

void UIManager::Awake() {
  if (!RegisterSingleton()) return;
  content_.TakeInstalled(this, &UIManager::ApplyContent);
  if (auto* gm = GameManager::Instance()) gm->LoadData();
}

void UIManager::ApplyContent(const SceneContent& content) {
  // Assigns only the settings base, so views already registered stay in place.
  static_cast<UIManagerSettings&>(*this) = content;
  content_.MarkApplied();
}

void UIManager::RegisteUI(UIType type, ff::View* ui) {
  switch (type) {
    case UIType::rush:
      rushView = ff::Ref<ff::View>(ui);
      rushUI = ff::Ref<ff::Component>(HudOn(ui));
      break;
    case UIType::merge:
      mergeView = ff::Ref<ff::View>(ui);
      mergeUI = ff::Ref<ff::Component>(HudOn(ui));
      break;
    case UIType::start:
      break;
  }
  UpdateUI();
}

void UIManager::UpdateUI() {
  if (currentType == UIType::merge) Refresh(mergeUI);
  if (currentType == UIType::rush) Refresh(rushUI);
}

}  // namespace Script
