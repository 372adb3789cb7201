#pragma once
// The view manager: the mode in force, the merge and rush views with their HUDs, and the refresh
// of the current mode's HUD. Each HUD registers its own view here when it is created; the view
// manager knows a HUD only as a ModeHud, and a mode takes its own HUD back by its type.
#include "core/content_slot.h"
#include "core/mode_hud.h"
#include "core/order.h"
#include "core/scene_content.h"
#include "core/singleton.h"
#include "core/ui_type.h"
#include "platform/view.h"

namespace Script {

// Holds its section of scene.json (UIManagerSettings): currentType, the mode the game scene opens in.
class UIManager : public Singleton<UIManager>, public UIManagerSettings {
 public:
  ff::Ref<ff::View> mergeView;
  ff::Ref<ff::Component> mergeUI;  // the merge HUD, on or one level under mergeView's object
  ff::Ref<ff::View> rushView;
  ff::Ref<ff::Component> rushUI;   // the rush HUD, likewise

  int ExecutionOrder() const override { return Script::order::UIManager; }
  // Loads the game state again (the second of the scene's three loads).
  void Awake() override;
  void ApplyContent(const SceneContent& content);

  // A HUD's view for its mode (start changes nothing); then the current HUD is refreshed.
  void RegisteUI(UIType type, ff::View* ui);
  // Refreshes the HUD of the mode in force; during a fade neither.
  void UpdateUI();
  void ChangeGameType(UIType type) { currentType = type; }

  // The HUD registered for a mode, as its own type (null when none, or of another type).
  template <class T>
  T* Hud(UIType type) const {
    ff::Component* hud = type == UIType::merge ? mergeUI.Get() : type == UIType::rush ? rushUI.Get() : nullptr;
    return dynamic_cast<T*>(hud);
  }

 private:
  ContentIntake<SceneContent> content_;
};

}  // namespace Script
