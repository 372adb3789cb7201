#pragma once
// The view of one bag cell. Only the data the economy reads is here; the picture, the level
// badge and their redraw come with the grid.
#include <cstdint>

#include "merge/inventory_data.h"
#include "platform/scene.h"

namespace Script::Merge::UI {

class ItemUI : public ff::Component {
 public:
  int32_t Index = 0;   // the cell index in its bag
  ItemRef item;        // the view's copy of the cell's item; empty for an empty cell
  BagRef bag;          // the bag of the cell

  virtual void RefreshItem() {}
  InventoryItem& ItemInBag() { return bag->itemList[static_cast<size_t>(Index)]; }
};

}  // namespace Script::Merge::UI
