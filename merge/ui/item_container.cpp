#include "merge/ui/item_container.h"

namespace Script::Merge::UI {

void ItemContainer::Init() {
  ff::GameObject* self = gameObject();
  while (self->ChildCount() > 0) ff::DestroyImmediate(self->GetChild(self->ChildCount() - 1));
  slots.clear();
  if (!slotPrefab || !data) return;
  for (size_t i = 0; i < data->itemList.size(); ++i) {
    ff::GameObject* go = slotPrefab.CloneUnder(self);
    auto* slot = go ? go->GetComponent<ItemSlot>() : nullptr;
    if (!slot) continue;
    if (auto* view = slot->itemUI.Get()) {
      view->bag = data;
      view->Index = static_cast<int32_t>(i);
      view->item = data->itemList[i].item;
    }
    slot->bagtype = type;
    slots.emplace_back(slot);
  }
}

void ItemContainer::RefreshContainer() {
  if (!data) return;
  for (size_t i = 0; i < slots.size() && i < data->itemList.size(); ++i) {
    ItemSlot* slot = slots[i].Get();
    ItemUI* view = slot ? slot->itemUI.Get() : nullptr;
    if (!view) continue;
    view->item = data->itemList[i].item;
    view->RefreshItem();
  }
}

ff::Vector3 ItemContainer::GetItemslotPos(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= slots.size()) return {};
  ItemSlot* slot = slots[static_cast<size_t>(index)].Get();
  return slot ? slot->transform().Position() : ff::Vector3{};
}

}  // namespace Script::Merge::UI
