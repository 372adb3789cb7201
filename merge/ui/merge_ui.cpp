#include "merge/ui/merge_ui.h"

#include "merge/inventory_manager.h"

namespace Script::Merge::UI {

void MergeUI::RecoverItem(int32_t money) {
  CreateGetMoneyEffect(trashPosition, money);
  if (auto* inv = InventoryManager::Instance()) inv->SaveData();
}

}  // namespace Script::Merge::UI
