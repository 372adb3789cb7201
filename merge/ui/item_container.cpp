/*
 * Turns a bag's cells into slot objects and keeps their views up to date. Init discards the old
 * slots and builds new ones from data, while RefreshContainer only copies items into the existing
 * views, so a changed cell count needs Init again. PopIn and GetItemslotPos address the built
 * slots by index.
 */
#include "merge/ui/item_container.h"

#include <string>

#include "core/ui/feedback.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace Script::Merge::UI {

using ::Script::UI::WorldPos;

// Cancelling a drag puts the lifted view back under its slot, so the child loop destroys both.
void ItemContainer::Init() {
  ff::GameObject* self = gameObject();
  // A drag in progress on a slot about to go ends first.
  for (const auto& ref : slots)
    if (ItemSlot* slot = ref.Get()) slot->CancelDrag();
  while (self->ChildCount() > 0) ff::DestroyImmediate(self->GetChild(self->ChildCount() - 1));
  slots.clear();
  if (!slotPrefab || !data) return;
  const char* prefix = type == BagType::Shop ? "Row" : "Slot";
  for (size_t i = 0; i < data->itemList.size(); ++i) {
    ff::GameObject* go = slotPrefab.CloneUnder(self);
    auto* slot = go ? go->GetComponent<ItemSlot>() : nullptr;
    if (!slot) continue;
    go->name = prefix + std::to_string(i);
    ItemUI* view = slot->itemUI.Get();
    if (view) {
      view->bag = data;
      view->Index = static_cast<int32_t>(i);
      view->item = data->itemList[i].item;
    }
    slot->bagtype = type;
    slots.emplace_back(slot);
    // Comes last so that an override finds bag, Index, item and bagtype set; the base version
    // draws nothing.
    if (view) view->InitItem();
  }
  if (auto* grid = self->GetComponent<ff::GridLayout>()) grid->Relayout();
}

void ItemContainer::RefreshContainer() {
  if (!data) return;
  // Stops at the shorter list: with 12 slots and 10 cells, the last two views keep their old
  // items.
  for (size_t i = 0; i < slots.size() && i < data->itemList.size(); ++i) {
    ItemSlot* slot = slots[i].Get();
    ItemUI* view = slot ? slot->itemUI.Get() : nullptr;
    if (!view) continue;
    view->item = data->itemList[i].item;
    view->RefreshItem();
  }
}

void ItemContainer::PopIn(int index) {
  if (index < 0 || static_cast<size_t>(index) >= slots.size()) return;
  if (ItemSlot* slot = slots[static_cast<size_t>(index)].Get())
    if (ItemUI* view = slot->itemUI.Get()) view->PopIn();
}

ff::Vector3 ItemContainer::GetItemslotPos(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= slots.size()) return {};
  ItemSlot* slot = slots[static_cast<size_t>(index)].Get();
  if (!slot) return {};
  return WorldPos(slot->gameObject());
}

}  // namespace Script::Merge::UI
