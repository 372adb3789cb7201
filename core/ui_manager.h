#pragma once
// The view manager: the mode in force and the refresh of the current mode's HUD.
// Only what the economy calls is here; the views, RegisteUI and the rush HUD come with the HUD.
#include "core/order.h"
#include "core/singleton.h"

namespace Script::Merge::UI {
class MergeUI;
}

namespace Script {

enum class UIType { start = 0, merge = 1, rush = 2 };

class UIManager : public Singleton<UIManager> {
 public:
  int ExecutionOrder() const override { return Script::order::UIManager; }

  ff::Ref<Merge::UI::MergeUI> mergeUI;
  UIType currentType = UIType::merge;

  // Refreshes the merge HUD while the merge mode is in force.
  void UpdateUI();
  void ChangeGameType(UIType type) { currentType = type; }
};

}  // namespace Script
