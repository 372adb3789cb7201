#include <gtest/gtest.h>

#include <climits>

#include "core/catalogue/inventory_data.h"
#include "tests/merge/economy_fixture.h"

namespace fftest {
namespace {

ItemData_SO Level(int lv) {
  ItemData_SO item;
  item.itemLv = lv;
  return item;
}

// One row per level: its base price and the price of the next purchase after some purchases,
// with that price per level-1 item (the buy button's measure). Each earlier purchase adds 12 %
// of the base, summed in single precision: above 2^24 the float sum rounds (level 11 costs one
// more than its base before any purchase, level 14 thirteen less).
struct LevelPriceCase {
  int level;
  int64_t base;
  struct After {
    int32_t purchases;
    int64_t price;
    int64_t perLevelOne;
  };
  std::vector<After> prices;
};

const LevelPriceCase kLevelPrices[] = {
    {1, 100, {{0, 100, 100}, {1, 112, 112}, {2, 124, 124}, {3, 136, 136}}},
    {2, 1882, {{0, 1882, 941}, {1, 2107, 1053}, {2, 2333, 1166}}},
    {3, 5647, {{0, 5647, 1411}, {1, 6324, 1581}}},
    {4, 16941, {{0, 16941, 2117}}},
    {5, 50823, {{0, 50823, 3176}}},
    {10, 12350117, {{0, 12350117, 24121}}},
    {11, 37050351, {{0, 37050352, 36181}, {1, 41496392, 40523}}},
    {14, 1000359501, {{0, 1000359488, 122114}, {1, 1120402688, 136767}, {10, 2200790784, 268651}}},
};

TEST(ItemPrice, BasePriceSalePriceAndPurchasePriceOfEachLevel) {
  for (const auto& c : kLevelPrices) {
    auto item = std::make_shared<ItemData_SO>(Level(c.level));
    item->expendMoney = 7;  // an authored value has no effect
    EXPECT_EQ(item->Expendmoney(), c.base) << "level " << c.level;
    EXPECT_EQ(item->expendMoney, c.base) << "the read stores the base price";
    // A sale pays the base price, whatever purchases have raised the price.
    EXPECT_EQ(item->RecoverMoney(), c.base) << "level " << c.level;
    EXPECT_EQ(item->GetRecoverMoney(), c.base);
    InventoryItem cell(item);
    for (const auto& a : c.prices) {
      EXPECT_EQ(item->GetExpendMoney(a.purchases), a.price) << "level " << c.level << " after " << a.purchases;
      cell.buyCount = a.purchases;
      EXPECT_EQ(cell.NeedMoney(), a.price) << "level " << c.level << " after " << a.purchases;
      EXPECT_EQ(cell.NeedBaseMoney(), a.perLevelOne) << "level " << c.level << " after " << a.purchases;
    }
    EXPECT_EQ(item->RecoverMoney(), c.base) << "level " << c.level << ": prices read, sale value unchanged";
  }
}

// The most purchases a level's price follows: the 32-bit counter's bound less one (room for
// the next purchase) until base x count would leave 64 bits, from level 16 on.
TEST(ItemPrice, PurchaseBoundLeavesRoomForTheNextPurchaseAtEveryLevel) {
  struct Case {
    int level;
    int32_t most;
  } cases[] = {{1, 2147483646}, {2, 2147483646}, {14, 2147483646}, {15, 2147483646},
               {16, 1024450822}, {17, 341483606}, {20, 12647540}};
  for (const auto& c : cases) {
    ItemData_SO item = Level(c.level);
    EXPECT_EQ(item.MaxBuyCount(), c.most) << "level " << c.level;
    // The price at the bound is a price, below base x (bound + 1), which itself fits 64 bits.
    const int64_t price = item.GetExpendMoney(c.most);
    const __int128 ceiling = static_cast<__int128>(item.Expendmoney()) * (static_cast<__int128>(c.most) + 1);
    EXPECT_GT(price, item.Expendmoney()) << "level " << c.level;
    EXPECT_LT(static_cast<__int128>(price), ceiling) << "level " << c.level;
    EXPECT_LE(ceiling, static_cast<__int128>(INT64_MAX)) << "level " << c.level;
  }
}

struct IncomeCase {
  int level;
  int32_t income;
  int32_t normalCount;
};
// Level 13 and 15 are one below the exact product: L * 0.01 rounds in double.
const IncomeCase kIncomes[] = {{1, 25, 1},     {2, 51, 2},       {3, 103, 4},      {4, 208, 8},
                               {5, 420, 16},   {10, 14080, 512}, {13, 115711, 4096}, {15, 471039, 16384},
                               {27, 2130706432, 67108864}};

TEST(ItemIncome, IncomeAndLevelOneWorth) {
  for (const auto& c : kIncomes) {
    const ItemData_SO item = Level(c.level);
    EXPECT_EQ(item.GenerateMoney(), c.income) << "level " << c.level;
    EXPECT_EQ(item.GetResources(), c.income);
    EXPECT_EQ(item.NeedNormalCount(), c.normalCount) << "level " << c.level;
  }
}

InventoryData_SO BagOf(std::vector<int> levels) {
  InventoryData_SO bag;
  for (int lv : levels) bag.itemList.emplace_back(lv ? std::make_shared<ItemData_SO>(Level(lv)) : nullptr);
  return bag;
}

TEST(Bag, NewItemGoesToTheFirstEmptyCell) {
  InventoryData_SO bag = BagOf({1, 2, 0, 0});
  bag.itemList[2].generateCount = 0.4f;
  EXPECT_EQ(bag.CheckItemSlot(), 2);
  EXPECT_TRUE(bag.AddItem(std::make_shared<ItemData_SO>(Level(3))));
  ASSERT_TRUE(bag.itemList[2].item);
  EXPECT_EQ(bag.itemList[2].item->itemLv, 3);
  EXPECT_FLOAT_EQ(bag.itemList[2].generateCount, 0.4f) << "the cell keeps its counter";
  EXPECT_FALSE(bag.itemList[3].item);
}

TEST(Bag, FullBagRefusesAndLogs) {
  InventoryData_SO bag = BagOf({1, 2, 3});
  EXPECT_EQ(bag.CheckItemSlot(), -1);
  ff::Log::StartCapture();
  EXPECT_FALSE(bag.AddItem(std::make_shared<ItemData_SO>(Level(1))));
  const auto lines = ff::Log::StopCapture();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "物品栏已满"), lines.end());
  EXPECT_EQ(bag.itemList[0].item->itemLv, 1);
  EXPECT_EQ(bag.itemList[2].item->itemLv, 3);
}

TEST(Bag, WorkingCopyHasItsOwnCells) {
  InventoryData_SO authored = BagOf({1, 0});
  authored.itemList[0].buyCount = 2;
  BagRef copy = authored.Copy();
  copy->itemList[0].buyCount = 5;
  copy->itemList[1].item = authored.itemList[0].item;
  EXPECT_EQ(authored.itemList[0].buyCount, 2);
  EXPECT_FALSE(authored.itemList[1].item);
  EXPECT_EQ(copy->itemList[0].item, authored.itemList[0].item) << "same catalogue entry";
}

// Money generation over the live bag, frame by frame.
class GenerationTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    content_ = MakeContent(14, 4, {1, 2, 0, 3});
    content_->interval = 1.f;
    BuildScene();
    FirstFrame();
    GameManager::Money = 0;
    hud_->effects.clear();
  }
};

TEST_F(GenerationTest, CellPaysWhenItsCountReachesTheIntervalExactly) {
  world_->Frame(0.5f);
  EXPECT_EQ(GameManager::Money, 0);
  world_->Frame(0.5f);
  EXPECT_EQ(GameManager::Money, 25 + 51 + 103);
  EXPECT_EQ(hud_->effects, (std::vector<int32_t>{25, 51, 103}));
  for (auto& c : Bag().itemList) EXPECT_EQ(c.generateCount, 0.f);
}

TEST_F(GenerationTest, LongFramePaysOnceAndDropsTheExcess) {
  world_->Frame(3.f);
  EXPECT_EQ(GameManager::Money, 25 + 51 + 103);
  EXPECT_EQ(Bag().itemList[0].generateCount, 0.f);
}

TEST_F(GenerationTest, CounterBelongsToTheCellNotTheItem) {
  world_->Frame(0.8f);
  // Move the level-1 item into the empty cell 2 (whose count stood still) and the level-3 item
  // into cell 0 (at 80 %).
  std::swap(Bag().itemList[0].item, Bag().itemList[3].item);
  std::swap(Bag().itemList[2].item, Bag().itemList[3].item);
  EXPECT_FLOAT_EQ(Bag().itemList[2].generateCount, 0.f) << "an empty cell does not count";
  world_->Frame(0.2f);
  EXPECT_EQ(GameManager::Money, 103 + 51) << "cells 0 and 1 reach the interval";
  EXPECT_EQ(hud_->effects, (std::vector<int32_t>{103, 51}));
  EXPECT_FLOAT_EQ(Bag().itemList[2].generateCount, 0.2f);
}

TEST_F(GenerationTest, PayoutShowsItsLabelAtThePayingSlotAndRefreshesTheHud) {
  BindGrid();
  const int before = hud_->updates;
  world_->Frame(1.f);
  EXPECT_EQ(hud_->effects, (std::vector<int32_t>{25, 51, 103}));
  EXPECT_EQ(hud_->effectPositions, (std::vector<ff::Vector3>{SlotPos(0), SlotPos(1), SlotPos(3)}))
      << "each label at the slot of the cell that paid";
  EXPECT_EQ(hud_->updates - before, 3) << "one refresh per paying cell";
  // The items move; the labels follow the cells, not the items.
  std::swap(Bag().itemList[0].item, Bag().itemList[2].item);
  Bag().itemList[2].generateCount = Bag().itemList[0].generateCount;
  hud_->effectPositions.clear();
  world_->Frame(1.f);
  EXPECT_EQ(hud_->effectPositions, (std::vector<ff::Vector3>{SlotPos(1), SlotPos(2), SlotPos(3)}));
}

}  // namespace
}  // namespace fftest
