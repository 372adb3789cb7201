/*
 * Bag cells price, count and earn through the catalogue entry they hold, and the bag adds bounds
 * checks, so an index out of range reads as 0 or changes nothing. BuySuccess raises a cell's
 * buyCount, from which ItemNeedMoney works out the next price. GenerateResources is meant to run
 * once a frame: it advances the timers of filled cells and adds their payouts to the shared
 * GameManager::Money.
 */
#include "core/catalogue/inventory_data.h"

#include <limits>

#include "core/game_manager.h"
#include "core/merge_bag.h"
#include "core/ui_manager.h"
#include "platform/log.h"
#include "platform/time.h"

namespace Script::Merge {

int64_t InventoryItem::NeedMoney() const { return item ? item->GetExpendMoney(buyCount) : 0; }

int64_t InventoryItem::NeedBaseMoney() const {
  if (!item) return 0;
  // Whole division drops the remainder: level 2 before any purchase costs 1882 and counts as 2
  // level-1 items, giving 941.
  return NeedMoney() / item->NeedNormalCount();
}

void InventoryItem::BuyItem() {
  // A cell without an item has no price to follow, so only the counter's own range limits it.
  const int32_t most = item ? item->MaxBuyCount() : std::numeric_limits<int32_t>::max();
  if (buyCount < most) {
    ++buyCount;
    return;
  }
  ff::Log::Info("BuyCount: level " + std::to_string(item ? item->itemLv : 0) + " has had " + std::to_string(buyCount) +
                " purchases, the most its price follows; the count stays");
}

int32_t InventoryItem::GetResources() const { return item ? item->GenerateMoney() : 0; }

int32_t InventoryData_SO::CheckItemSlot() const {
  for (size_t i = 0; i < itemList.size(); ++i)
    if (!itemList[i].item) return static_cast<int32_t>(i);
  return -1;
}

bool InventoryData_SO::AddItem(ItemRef item) {
  const int32_t index = CheckItemSlot();
  if (index < 0) {
    ff::Log::Info("物品栏已满");
    return false;
  }
  // Only the item is set; the cell's buyCount and timer carry on from where they stood.
  itemList[static_cast<size_t>(index)].item = std::move(item);
  return true;
}

void InventoryData_SO::ChangeItem(const InventoryItem& cell, int32_t index) {
  if (index >= 0 && static_cast<size_t>(index) < itemList.size()) itemList[static_cast<size_t>(index)] = cell;
}

int64_t InventoryData_SO::ItemNeedMoney(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= itemList.size()) return 0;
  return itemList[static_cast<size_t>(index)].NeedMoney();
}

void InventoryData_SO::BuySuccess(int32_t index) {
  if (index >= 0 && static_cast<size_t>(index) < itemList.size()) itemList[static_cast<size_t>(index)].BuyItem();
}

int32_t InventoryData_SO::GetBuyCount(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= itemList.size()) return 0;
  return itemList[static_cast<size_t>(index)].buyCount;
}

void InventoryData_SO::GenerateResources(MergeBag* shown) {
  const GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const float interval = gm->interval;
  const float frame = ff::Time::deltaTime();
  for (size_t i = 0; i < itemList.size(); ++i) {
    InventoryItem& cell = itemList[i];
    // An empty cell's timer pauses here, it is not reset.
    if (!cell.item) continue;
    cell.generateCount += frame;
    // At most one payout a frame: with an interval of 1, a 2.5 second frame pays once.
    if (cell.generateCount < interval) continue;
    const int32_t money = cell.item->GenerateMoney();
    GameManager::Money += money;
    cell.generateCount = 0;  // the excess is dropped, not carried over
    if (shown) shown->ShowPayout(static_cast<int32_t>(i), money);
    if (auto* ui = UIManager::Instance()) ui->UpdateUI();
  }
}

}  // namespace Script::Merge
