#pragma once
// Bags: ordered cells holding catalogue entries. The level table, the merge bag, the shop list
// and the icon list are all bags.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/catalogue/item_data.h"

namespace Script {
class MergeBag;
}

namespace Script::Merge {

class InventoryItem {
 public:
  ItemRef item;              // empty: an empty cell
  int32_t buyCount = 0;      // purchases; only the level table counts them
  float generateCount = 0;   // seconds towards the cell's next payout; belongs to the cell

  InventoryItem() = default;
  explicit InventoryItem(ItemRef i) : item(std::move(i)) {}

  int64_t NeedMoney() const;
  // Price per level-1 item, the buy button's measure of a good deal.
  int64_t NeedBaseMoney() const;
  // One more purchase, counted up to the item's MaxBuyCount (past it the price stays put).
  void BuyItem();
  int32_t GetResources() const;
};

class InventoryData_SO {
 public:
  std::vector<InventoryItem> itemList;

  // A working copy: new cell records, same item references.
  std::shared_ptr<InventoryData_SO> Copy() const { return std::make_shared<InventoryData_SO>(*this); }

  int32_t CheckItemSlot() const;  // first empty cell, or -1
  bool AddItem(ItemRef item);     // false (and the full-bag log line) when no cell is free
  void ChangeItem(const InventoryItem& cell, int32_t index);
  int64_t ItemNeedMoney(int32_t index) const;
  void BuySuccess(int32_t index);
  int32_t GetBuyCount(int32_t index) const;
  // One frame of money generation over this bag (the live merge bag); shown shows each payout.
  void GenerateResources(MergeBag* shown = nullptr);
};

using BagRef = std::shared_ptr<InventoryData_SO>;

}  // namespace Script::Merge
