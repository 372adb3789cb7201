#include "core/ui_manager.h"

#include "merge/ui/merge_ui.h"

namespace Script {

void UIManager::UpdateUI() {
  if (auto* hud = mergeUI.Get(); hud && currentType == UIType::merge) hud->UpdateUI();
}

}  // namespace Script
