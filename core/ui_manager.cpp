/*
 * Keeps the mode in force and the two mode views, and passes refreshes on to the HUD that matches
 * the mode. Registering a view stores it, looks up its HUD and refreshes at once, so a HUD that
 * registers while its mode is in force is brought up to date straight away.
 */
#include "core/ui_manager.h"

#include "core/game_manager.h"
#include "core/scene_content.h"
#include "merge/ui/merge_ui.h"
#include "rush/ship/rush_ui.h"

namespace Script {

namespace {

// The HUD sits on its view's object; one further down is taken too.
template <class T>
T* HudOn(ff::View* view) {
  if (!view) return nullptr;
  if (T* hud = view->gameObject()->GetComponent<T>()) return hud;
  return view->gameObject()->GetComponentInChildren<T>(true);
}

}  // namespace

void UIManager::Awake() {
  if (!RegisterSingleton()) return;
  // Content applied before this call is kept; the installed content fills in when there was none.
  // A duplicate has already returned, so it does not reload the game state.
  if (!contentApplied_)
    if (const auto* content = InstalledSceneContent()) ApplyContent(*content);
  if (auto* gm = GameManager::Instance()) gm->LoadData();
}

void UIManager::ApplyContent(const SceneContent& content) {
  currentType = content.currentType;
  contentApplied_ = true;
}

void UIManager::RegisteUI(UIType type, ff::View* ui) {
  switch (type) {
    case UIType::rush:
      rushView = ff::Ref<ff::View>(ui);
      rushUI = ff::Ref<::Rush::RushUI>(HudOn<::Rush::RushUI>(ui));
      break;
    case UIType::merge:
      mergeView = ff::Ref<ff::View>(ui);
      mergeUI = ff::Ref<Merge::UI::MergeUI>(HudOn<Merge::UI::MergeUI>(ui));
      break;
    case UIType::start:
      break;
  }
  UpdateUI();
}

void UIManager::UpdateUI() {
  if (auto* hud = mergeUI.Get(); hud && currentType == UIType::merge) hud->UpdateUI();
  if (auto* hud = rushUI.Get(); hud && currentType == UIType::rush) hud->UpdateUI();
}

}  // namespace Script
