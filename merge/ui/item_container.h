#pragma once
// A grid of slots showing one bag, slot i showing cell i. Building and redrawing are here; the
// slot layout and the drag and drop come with the grid.
#include <vector>

#include "merge/inventory_data.h"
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
};

}  // namespace Script::Merge::UI
