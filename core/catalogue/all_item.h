#pragma once
// The whole catalogue as two lists; only the debug key handler reads it.
#include <vector>

#include "core/catalogue/item_data.h"

namespace Script::Merge {

class AllItem {
 public:
  std::vector<ItemRef> itemList;
  std::vector<ShipRef> shipList;
};

}  // namespace Script::Merge
