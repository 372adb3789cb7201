#pragma once
// The small state the merge scene shares: the buy button's level (saved as "Cheap") and item,
// the player's ship at scene start, the cross-promotion panel.
#include <cstdint>

#include "core/order.h"
#include "core/singleton.h"
#include "core/catalogue/inventory_data.h"

namespace VexoAds {
class UIAds;
}

namespace Script::Merge {

class MergeManager : public Singleton<MergeManager> {
 public:
  ff::Ref<VexoAds::UIAds> uiads;
  int32_t cheapLv = 1;
  ItemRef normalCell;
  BagRef tempAllType;
  ShipRef currentShip;

  int ExecutionOrder() const override { return Script::order::MergeManager; }

  // Saved "Cheap", or 1 (then saved) when there is none.
  int32_t CheapLv();
  void SetCheapLv(int32_t v);
  void SaveData();
  void LoadData() {}
};

}  // namespace Script::Merge
