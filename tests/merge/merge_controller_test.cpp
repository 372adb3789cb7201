#include <gtest/gtest.h>

#include <algorithm>

#include "tests/merge/economy_fixture.h"

namespace fftest {
namespace {

class MergeControllerTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    content_ = MakeContent(14, 4);
    BuildScene();
    FirstFrame();
    GameManager::Money = 0;
  }
  bool Played(const char* sound) {
    const auto& h = ff::Audio::History();
    return std::find(h.begin(), h.end(), sound) != h.end();
  }
  int NormalLv() { return mc_->normalCell ? mc_->normalCell->itemLv : 0; }
  int64_t Price(int lv) { return Table().ItemNeedMoney(lv - 1); }
};

TEST_F(MergeControllerTest, StartRestoresTheSavedBuyButtonLevelWithoutChoosingAnew) {
  EXPECT_EQ(NormalLv(), 1) << "no \"Cheap\": level 1";
  EXPECT_EQ(SaveManager::GetInt("Cheap"), 1);
  EXPECT_EQ(mm_->currentShip->shipLv, 1);
  SaveManager::Save(3, "Cheap");
  Restart();
  BuildScene();
  FirstFrame();
  EXPECT_EQ(NormalLv(), 3);
  EXPECT_EQ(mm_->normalCell, mc_->normalCell);
  EXPECT_GE(hud_->normalCellUpdates, 1);
}

TEST_F(MergeControllerTest, SavedBuyButtonLevelOutsideTheTableFallsBackToLevelOne) {
  SaveManager::Save(40, "Cheap");
  Restart();
  ff::Log::StartCapture();
  BuildScene();
  FirstFrame();
  EXPECT_TRUE(ff::Log::Captured("Cheap: saved level 40"));
  ff::Log::StopCapture();
  EXPECT_EQ(NormalLv(), 1);
  EXPECT_EQ(SaveManager::GetInt("Cheap"), 1);
}

// The three ways to buy: with money (the price), with gems (the row's gem price) or after a
// video (free). Each puts the item in the first free cell, counts the purchase (which raises
// the next price) and has saved every key it changed before it returns.
enum class Pay { Money, Gems, Video };

struct PurchaseCase {
  const char* name;
  Pay pay;
  int level;
  int64_t money;
  int32_t gem;
  int64_t moneyAfter;
  int32_t gemAfter;
  int64_t priceAfter;
  const char* buyCounts;  // the saved "BuyCount"
};

bool Buy(MergeController* mc, Pay pay, int level) {
  switch (pay) {
    case Pay::Money: return mc->BuyItem(level);
    case Pay::Gems: return mc->BuyItemGem(level, 10);
    case Pay::Video: return mc->BuyItemRV(level);
  }
  return false;
}

class Purchase : public MergeControllerTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, PutsTheItemInTheBagRaisesThePriceAndSavesEveryChange) {
  const PurchaseCase& c = GetParam();
  SetBag({5});
  mc_->SaveData();
  GameManager::Money = c.money;
  GameManager::Gem = c.gem;
  const int64_t price = Price(c.level);
  EXPECT_TRUE(Buy(mc_, c.pay, c.level));
  EXPECT_EQ(BagLevels(), (std::vector<int>{5, c.level, 0, 0}));
  EXPECT_EQ(Table().GetBuyCount(c.level - 1), 1);
  EXPECT_GT(Price(c.level), price);
  EXPECT_EQ(Price(c.level), c.priceAfter);
  EXPECT_EQ(GameManager::Money, c.moneyAfter);
  EXPECT_EQ(GameManager::Gem, c.gemAfter);
  EXPECT_TRUE(hud_->updates > 0);
  // The same keys, whichever way the item was paid for, all committed.
  EXPECT_FALSE(store_->Dirty());
  EXPECT_EQ(SaveManager::GetString("Money"), std::to_string(c.moneyAfter));
  EXPECT_EQ(SaveManager::GetInt("Gem"), c.gemAfter);
  EXPECT_EQ(SaveManager::GetString("BuyCount"), c.buyCounts);
  EXPECT_EQ(SaveManager::GetString("MergeBag"), "5," + std::to_string(c.level) + ",0,0,");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Purchase,
    ::testing::Values(
        // Exactly the price buys and leaves nothing.
        PurchaseCase{"money", Pay::Money, 1, 100, 7, 0, 7, 112, "1,0,0,0,0,0,0,0,0,0,0,0,0,0,"},
        PurchaseCase{"gems", Pay::Gems, 2, 50, 15, 50, 5, 2107, "0,1,0,0,0,0,0,0,0,0,0,0,0,0,"},
        PurchaseCase{"video", Pay::Video, 3, 10, 7, 10, 7, 6324, "0,0,1,0,0,0,0,0,0,0,0,0,0,0,"}),
    [](const auto& info) { return std::string(info.param.name); });

// Too little money or too few gems: nothing is bought, nothing written.
TEST_F(MergeControllerTest, PurchaseThePlayerCannotPayForChangesNothing) {
  struct Case {
    const char* name;
    Pay pay;
    int64_t money;
    int32_t gem;
    bool result;
  } cases[] = {{"money", Pay::Money, 99, 50, false}, {"gems", Pay::Gems, 1'000'000, 9, false}};
  for (const auto& c : cases) {
    GameManager::Money = c.money;
    GameManager::Gem = c.gem;
    ff::Audio::ClearHistory();
    EXPECT_EQ(Buy(mc_, c.pay, 1), c.result) << c.name;
    EXPECT_EQ(c.pay == Pay::Money, Played("trash")) << c.name << ": the money purchase plays trash first";
    EXPECT_EQ(GameManager::Money, c.money) << c.name;
    EXPECT_EQ(GameManager::Gem, c.gem) << c.name;
    EXPECT_EQ(BagLevels(), (std::vector<int>{0, 0, 0, 0})) << c.name;
    EXPECT_EQ(Table().GetBuyCount(0), 0) << c.name;
    EXPECT_FALSE(SaveManager::HasKey("MergeBag")) << c.name;
    EXPECT_FALSE(SaveManager::HasKey("Money")) << c.name;
  }
}

TEST_F(MergeControllerTest, EveryPurchaseIntoAFullBagReturnsTrueAndTakesNothing) {
  SetBag({1, 2, 3, 4});
  mc_->SaveData();
  GameManager::Money = 1'000'000;
  GameManager::Gem = 50;
  const std::string savedBag = SaveManager::GetString("MergeBag");
  const std::string savedCounts = SaveManager::GetString("BuyCount");
  const std::string savedMoney = SaveManager::GetString("Money");
  ff::Log::StartCapture();
  EXPECT_TRUE(mc_->BuyItem(1));
  EXPECT_TRUE(mc_->BuyItemRV(2));
  EXPECT_TRUE(mc_->BuyItemGem(2, 10));
  const auto lines = ff::Log::StopCapture();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "物品栏已满"), 3);
  EXPECT_EQ(GameManager::Money, 1'000'000);
  EXPECT_EQ(GameManager::Gem, 50);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Table().GetBuyCount(i), 0);
  EXPECT_EQ(SaveManager::GetString("MergeBag"), savedBag);
  EXPECT_EQ(SaveManager::GetString("BuyCount"), savedCounts);
  EXPECT_EQ(SaveManager::GetString("Money"), savedMoney);
  EXPECT_EQ(BagLevels(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(MergeControllerTest, PurchaseChoosesTheBuyButtonAnewButEarnedMoneyDoesNot) {
  GameManager::SetTopShipLv(4);  // window: levels 1 and 2
  Table().itemList[0].buyCount = 20;  // level 1 costs 340 now, 340 per level-1 item; level 2 is 941
  GameManager::Money = 1'000'000;
  mc_->ChangeNormalCell(0);
  GameManager::Money += 5'000'000;  // earned: no new choice
  EXPECT_EQ(NormalLv(), 1);
  ASSERT_TRUE(mc_->BuyItem());
  EXPECT_EQ(NormalLv(), 1) << "level 1 is still the cheapest per level-1 item";
  Table().itemList[0].buyCount = 80;  // 1060 per level-1 item
  ASSERT_TRUE(mc_->BuyItem());
  EXPECT_EQ(NormalLv(), 2);
  EXPECT_EQ(SaveManager::GetInt("Cheap"), 2);
}

// The choice of the buy button's item over the window of levels the top level allows.
struct WindowCase {
  const char* name;
  int top;
  int canEasy;
  int minEasy;
  int64_t money;
  std::vector<int> buyCounts;  // per level from 1
  int expected;
};

class NormalCellWindow : public MergeControllerTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(NormalCellWindow, ChoosesTheCheapestAffordableLevelPerLevelOneItem) {
  const WindowCase& c = GetParam();
  gm_->canEasyBuyLv = c.canEasy;
  gm_->minEasyBuyLv = c.minEasy;
  GameManager::SetTopShipLv(c.top);
  for (size_t i = 0; i < c.buyCounts.size(); ++i) Table().itemList[i].buyCount = c.buyCounts[i];
  GameManager::Money = c.money;
  mc_->CheckNormalCell();
  EXPECT_EQ(NormalLv(), c.expected);
  EXPECT_EQ(mm_->cheapLv, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalCellWindow,
    ::testing::Values(
        // Before any merge the window holds level 1 alone.
        WindowCase{"first_play", 0, 2, 5, 0, {}, 1},
        // The lowest level of the window is taken even when the player cannot afford it.
        WindowCase{"lowest_without_money", 10, 2, 5, 0, {}, 6},
        // Lower levels are cheaper per level-1 item until their purchases raise their price.
        WindowCase{"lowest_is_cheapest", 10, 2, 5, 1'000'000'000, {}, 6},
        WindowCase{"worn_out_lowest", 10, 2, 5, 1'000'000'000, {0, 0, 0, 0, 0, 20}, 7},
        // Affordable means strictly below the money: exactly the price does not count.
        WindowCase{"exact_price_not_affordable", 10, 2, 5, 457411, {0, 0, 0, 0, 0, 20}, 6},
        WindowCase{"one_above_price", 10, 2, 5, 457412, {0, 0, 0, 0, 0, 20}, 7},
        WindowCase{"both_worn_out", 10, 2, 5, 1'000'000'000, {0, 0, 0, 0, 0, 20, 20}, 8},
        // start >= end - 1: the level start + 1 whatever the money.
        WindowCase{"narrow_window", 10, 5, 5, 1'000'000'000, {0, 0, 0, 0, 0, 99}, 6},
        WindowCase{"inverted_window", 10, 6, 3, 1'000'000'000, {}, 8},
        // Ties keep the lower level: level 1 after 183 purchases and level 2 after 12 both cost
        // 2296 per level-1 item; likewise levels 2 and 6 after 125 and 18 purchases.
        WindowCase{"tie_with_start", 4, 2, 5, 1'000'000, {183, 12}, 1},
        WindowCase{"tie_inside", 6, 0, 10, 1'000'000'000, {1300, 125, 100, 60, 40, 18}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeControllerTest, MergeRaisesTheTopLevelOnceAndOpensTheUnlockPopup) {
  GameManager::Money = 1000;
  mc_->MergeItem(1);
  EXPECT_EQ(GameManager::TopShipLv(), 1);
  EXPECT_EQ(popups_->mergeNewOpened, 1);
  EXPECT_EQ(gm_->GetNewShip()->itemLv, 2) << "the popup shows the level-2 entry";
  EXPECT_TRUE(Played("Merge Done"));
  EXPECT_EQ(SaveManager::GetInt("TopLv"), 1);
  EXPECT_EQ(SaveManager::GetString("Money"), "1000");
  mc_->MergeItem(1);
  EXPECT_EQ(popups_->mergeNewOpened, 1) << "a second level-1 merge opens nothing";
  EXPECT_EQ(GameManager::TopShipLv(), 1);
  mc_->MergeItem(3);
  EXPECT_EQ(GameManager::TopShipLv(), 3);
  EXPECT_EQ(popups_->mergeNewOpened, 2);
}

TEST_F(MergeControllerTest, MergeToANewTopLevelChoosesTheBuyButtonAnew) {
  GameManager::Money = 1'000'000;
  Table().itemList[0].buyCount = 80;  // 1060 per level-1 item, level 2 is 941
  GameManager::SetTopShipLv(3);
  mc_->MergeItem(4);  // window now levels 1 and 2
  EXPECT_EQ(NormalLv(), 2);
}

TEST_F(MergeControllerTest, SalePaysTheBasePriceAndSavesTheBagWithTheMoney) {
  Table().itemList[0].buyCount = 2;  // buying level 1 costs 124 now
  SetBag({1, 2, 0, 0});
  GameManager::Money = 10;
  mc_->SaveData();
  Bag().itemList[0].item = nullptr;  // the slot empties the origin cell before the sale
  mc_->RecoverItem(Table().itemList[0].item);
  EXPECT_EQ(GameManager::Money, 110);
  EXPECT_TRUE(Played("trash"));
  EXPECT_EQ(hud_->effects, std::vector<int32_t>{100});
  EXPECT_EQ(SaveManager::GetString("MergeBag"), "0,2,0,0,");
  EXPECT_EQ(SaveManager::GetString("Money"), "110") << "saved with the bag: a kill cannot lose the sale's money";
}

TEST_F(MergeControllerTest, SecondGeneratorPaysWhenSwitchedOn) {
  SetBag({1, 0, 2, 0});
  world_->time().fixedDeltaTime = 0.5f;
  world_->Frame(0.5f);
  EXPECT_EQ(GameManager::Money, 0) << "off by default";
  mc_->canGenerate = true;
  world_->Frame(0.5f);
  EXPECT_EQ(GameManager::Money, 51) << "the last cell at or below zero pays";
}

// Counts how often the effect starts: every enable plays it from the beginning.
class EffectPlays : public ff::Component {
 public:
  void OnEnable() override { ++plays; }
  int plays = 0;
};

TEST_F(MergeControllerTest, MergeEffectPlaysAtTheSlotInFrontOfTheGrid) {
  BindGrid();
  ff::GameObject* effect = world_->CreateObject("MergeEffect");
  auto* plays = effect->AddComponent<EffectPlays>();
  effect->SetActive(false);
  mc_->mergeEffect = ff::Ref<ff::GameObject>(effect);
  const int before = plays->plays;
  for (int index : {2, 0, 3}) {
    mc_->CreateMergeEffect(index);
    const ff::Vector3 expected = SlotPos(static_cast<size_t>(index)) - ff::Vector3{0, 0, 10};
    EXPECT_EQ(effect->transform.Position(), expected) << "slot " << index << ", 10 units towards the camera";
    EXPECT_TRUE(effect->activeSelf());
  }
  EXPECT_EQ(plays->plays - before, 3) << "a merge while the effect still plays starts it again";
}

// Both ways the buy button's level is set ("Cheap") write it only when it changes: a value put
// in the store behind the game's back survives a set to the level already held.
struct BuyLevelWriter {
  const char* name;
  void (*set)(MergeController* mc, MergeManager* mm, int32_t lv);
};

class BuyLevelWrites : public MergeControllerTest, public ::testing::WithParamInterface<BuyLevelWriter> {};

TEST_P(BuyLevelWrites, OnlyAChange) {
  const BuyLevelWriter& w = GetParam();
  ASSERT_EQ(mm_->cheapLv, 1);
  w.set(mc_, mm_, 4);
  EXPECT_EQ(mm_->cheapLv, 4);
  EXPECT_EQ(SaveManager::GetInt("Cheap"), 4) << "a change is written";
  SaveManager::Save(9, "Cheap");
  w.set(mc_, mm_, 4);
  EXPECT_EQ(SaveManager::GetInt("Cheap"), 9) << "the same level again writes nothing";
  EXPECT_FALSE(store_->Dirty());
  w.set(mc_, mm_, 2);
  EXPECT_EQ(SaveManager::GetInt("Cheap"), 2);
  EXPECT_FALSE(store_->Dirty()) << "committed before the call returns";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, BuyLevelWrites,
    ::testing::Values(
        BuyLevelWriter{"set_cheap_lv", [](MergeController*, MergeManager* mm, int32_t lv) { mm->SetCheapLv(lv); }},
        BuyLevelWriter{"change_normal_cell",
                       [](MergeController* mc, MergeManager*, int32_t lv) { mc->ChangeNormalCell(lv - 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fftest
