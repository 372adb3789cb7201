#pragma once
// A grid of slots showing one bag, slot i showing cell i ("Slot0", "Slot1"... for the merge bag,
// "Row0", "Row1"... for the shop list, so scripts can name them). A GridLayout on the same object
// places them.
#include <vector>

#include "core/catalogue/inventory_data.h"
#include "merge/ui/item_slot.h"
#include "platform/scene.h"

namespace Script::Merge::UI {

class ItemContainer : public ff::Component {
 public:
  ff::Template slotPrefab;  // builds an object carrying an ItemSlot with its ItemUI
  BagRef data;
  std::vector<ff::Ref<ItemSlot>> slots;
  BagType type = BagType::Item;

  // Rebuilds one slot per cell of data.
  virtual void Init();
  // Gives every slot's view its cell's item and redraws it.
  virtual void RefreshContainer();
  void SetItemListData(BagRef d) {
    data = std::move(d);
    Init();
  }
  ff::Vector3 GetItemslotPos(int index) const;
  // The view of cell index pops in (nothing for an index without a slot).
  void PopIn(int index);
};

}  // namespace Script::Merge::UI
