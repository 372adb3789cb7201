/*
 * Checks the game manager mostly without a scene around it: saved progress, purchase counts and
 * prices, the return reward, the player's ship and the mode messages. Balances, the top ship level
 * and the first-play flag are reached through static members, while purchase counts live in the
 * manager's copy of the level table. The usual path is to write saved values, restart, make a new
 * manager, call LoadData and compare what it holds. Parameterized tests replace one saved value at
 * a time and expect a bad one to give way to a default, with a log line naming its key.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/game_controller.h"
#include "platform/clock.h"
#include "platform/view.h"
#include "tests/core/game_world_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

using GameManagerTest = GameWorldTest;


TEST_F(GameManagerTest, FreshInstallation) {
  // Money is a static value, so 77 stands for what the program holds before a load. LoadData keeps
  // it when nothing is saved, whereas Gem reads as 0.
  GameManager::Money = 77;
  GameManager* gm = MakeGameManager();
  EXPECT_EQ(GameManager::MaxItemLv, 13);
  gm->LoadData();
  EXPECT_EQ(GameManager::Gem, 0);
  EXPECT_EQ(GameManager::Money, 77) << "an absent Money keeps the current value";
  EXPECT_EQ(GameManager::TopShipLv(), 0);
  EXPECT_EQ(SaveManager::GetString("BuyCount"), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
  EXPECT_FALSE(SaveManager::HasKey("GameLv"));
  EXPECT_EQ(gm->GameLV(), 1);
  EXPECT_EQ(SaveManager::GetInt("GameLv"), 1);
  EXPECT_EQ(gm->RushPlayTime(), 1);
  EXPECT_EQ(SaveManager::GetInt("RushPlayTime"), 1);
  EXPECT_EQ(gm->rushDistance(), 57);
  ShipRef ship = gm->PlayerData();
  ASSERT_TRUE(ship);
  EXPECT_EQ(ship->shipLv, 1);
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 1);
}

// Asking consumes the flag, so one caller gets true and later ones false. The restart shows that
// the answer rests on the save rather than on memory.
TEST_F(GameManagerTest, FirstPlayIsTrueOnceInTheLifeOfTheInstallation) {
  EXPECT_TRUE(GameManager::FirstPlay());
  EXPECT_FALSE(GameManager::FirstPlay());
  Restart();
  EXPECT_FALSE(GameManager::FirstPlay());
}

TEST_F(GameManagerTest, TopShipLvOnlyRises) {
  GameManager::SetTopShipLv(4);
  GameManager::SetTopShipLv(2);
  EXPECT_EQ(GameManager::TopShipLv(), 4);
  GameManager::SetTopShipLv(5);
  EXPECT_EQ(GameManager::TopShipLv(), 5);
}

TEST_F(GameManagerTest, EasyBuyBoundsFollowTheTopLevel) {
  GameManager* gm = MakeGameManager();
  // Both bounds trail the top level T: minEasy is T - 5 but at least 0, canEasy is T - 2 but at
  // least 1. So T 10 gives 5 and 8, and T 3 gives 0 and 1.
  struct Case {
    int top, minEasy, canEasy;
  } cases[] = {{0, 0, 1}, {3, 0, 1}, {4, 0, 2}, {10, 5, 8}, {13, 8, 11}};
  for (const auto& c : cases) {
    GameManager::ResetForTests();
    GameManager::SetTopShipLv(c.top);
    EXPECT_EQ(gm->MinEasyBuyLv(), c.minEasy) << "T " << c.top;
    EXPECT_EQ(gm->CanEasyBuyLv(), c.canEasy) << "T " << c.top;
  }
}

// The reward is 360 times allItemReward for each hour, up to 8 hours: 127 for 0.25 hours gives 127
// * 90 = 11430, and 9 hours give the same as 8.
TEST_F(GameManagerTest, ReturnReward) {
  GameManager* gm = MakeGameManager();
  ASSERT_TRUE(GameManager::FirstPlay());  // consumed, as the merge scene does at creation
  struct Case {
    int64_t allItemReward;
    float hours;
    int64_t reward;
  } cases[] = {
      {10, 1.f, 3600},    {10, 8.f, 28800},    {10, 9.f, 28800},  {100, 0.5f, 18000},
      {100, 20.f, 288000}, {0, 5.f, 0},         {127, 0.25f, 11430},
      // Two days away: the cap, float(2880 * A) truncated, rounded in single precision.
      {123456789, 48.f, 355555540992},
  };
  // For the last case 2880 * 123456789 is 355555552320. Floats of that size lie 32768 apart, and
  // the nearest one is the expected 355555540992, so exact integer arithmetic would fail here.
  for (const auto& c : cases) {
    gm->SetAllItemReward(c.allItemReward);
    EXPECT_EQ(gm->GetReturnRward(c.hours), c.reward) << "A " << c.allItemReward << ", " << c.hours << " h";
  }
}

TEST_F(GameManagerTest, ReturnRewardIsZeroWhileFirstPlayAndSendsTheMinutesAway) {
  GameManager* gm = MakeGameManager();
  std::vector<std::pair<std::string, std::string>> events;
  gm->track = [&](const std::string& name, const std::string& value) { events.emplace_back(name, value); };
  gm->SetAllItemReward(100);
  // The first call pays nothing because the first-play flag is still unused, yet its event goes
  // out with the 1.5 hours as 90 minutes. The call uses up the flag, so the next one pays.
  EXPECT_EQ(gm->GetReturnRward(1.5f), 0);
  EXPECT_FALSE(GameManager::FirstPlay()) << "the reward's check consumed the flag";
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"Offline Reward", "mins:90"}}));
  EXPECT_GT(gm->GetReturnRward(0.25f), 0);
  EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{"Offline Reward", "mins:15"}));

  gm->track = nullptr;  // unplugged: the event goes nowhere, the reward is the same
  EXPECT_EQ(gm->GetReturnRward(0.25f), 9000);
  EXPECT_EQ(events.size(), 2u);
}

// A unit begins strictly above its border: 1000 stays as digits and 1000000 is still 1000K, while
// one more gives 1K and 1M. The decimal is cut, not rounded, so 1999 gives 1.9K, and a zero
// decimal is left out. Negative amounts stay plain digits.
TEST_F(GameManagerTest, NumFormatCutsToOneDecimalAndChangesUnitOnlyAboveTheBorder) {
  struct Case {
    int64_t amount;
    const char* text;
  } cases[] = {
      {0, "0"},         {-5, "-5"},           {-2000000, "-2000000"}, {999, "999"},
      {1000, "1000"},   {1001, "1K"},         {1500, "1.5K"},         {1999, "1.9K"},
      {2000, "2K"},     {12345, "12.3K"},     {999999, "999.9K"},     {1000000, "1000K"},
      {1000001, "1M"},  {1234567, "1.2M"},    {1000000000, "1000M"},  {1000000001, "1B"},
      {1234567890, "1.2B"}, {999999999999, "999.9B"},
  };
  for (const auto& c : cases) EXPECT_EQ(GameManager::NumFormat(c.amount), c.text) << c.amount;
}

TEST_F(GameManagerTest, NumFormatUsesTheLocaleDecimalSeparator) {
  const std::string previous = ff::Locale::Name();
  ASSERT_TRUE(ff::Locale::Set("de-DE"));
  EXPECT_EQ(GameManager::NumFormat(1500), "1,5K");
  EXPECT_EQ(GameManager::NumFormat(2000), "2K");
  ff::Locale::Set(previous);
}

TEST_F(GameManagerTest, BuyCountRoundTrip) {
  content_ = MakeContent(4);
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  const int counts[] = {3, 1, 0, 0};
  for (int i = 0; i < 4; ++i) gm->allCellType->itemList[static_cast<size_t>(i)].buyCount = counts[i];
  gm->SaveBuyCount();
  EXPECT_EQ(SaveManager::GetString("BuyCount"), "3,1,0,0,");
  EXPECT_EQ(content_->levelTable->itemList[0].buyCount, 0) << "the authored table is never changed";
  Restart();
  gm = MakeGameManager();
  gm->LoadData();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gm->allCellType->itemList[static_cast<size_t>(i)].buyCount, counts[i]);
}

// A negative balance is not one the game writes: SavedNegativeBalance below.
TEST_F(GameManagerTest, ResourcesRoundTripIncludingLargeMoney) {
  for (int64_t money : {int64_t{0}, int64_t{9'000'000'000'000}, int64_t{1'000'000'000'000'000'000}}) {
    GameManager* gm = MakeGameManager();
    GameManager::Gem = 35;
    GameManager::Money = money;
    GameManager::SetTopShipLv(6);
    gm->SaveResources();
    EXPECT_EQ(SaveManager::GetString("Money"), std::to_string(money));
    Restart();
    gm = MakeGameManager();
    gm->LoadData();
    EXPECT_EQ(GameManager::Gem, 35);
    EXPECT_EQ(GameManager::Money, money);
    EXPECT_EQ(GameManager::TopShipLv(), 6);
    // Ends this round's run before the loop makes another manager; a manager made beside a living
    // one would not take its place.
    Restart();
  }
}

// Saved values this program never writes: each piece that cannot be read back gets its own
// default and a log line naming its key; everything else loads as saved.
struct BadValueCase {
  const char* name;
  const char* key;
  bool text;
  const char* value;
  const char* expectLog;
  int64_t money;
  std::vector<int> buyCounts;
  int playerShip;
};

class BadSavedValue : public GameWorldTest, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BadSavedValue, TakesTheDefaultForThatPieceAlone) {
  const BadValueCase& c = GetParam();
  content_ = MakeContent(4);
  // Five good values are saved first, then the case overwrites one of them. The valid case writes
  // a key outside these five, so all of them stand.
  SaveManager::Save(12, "Gem");
  SaveManager::Save(std::string("5000"), "Money");
  SaveManager::Save(2, "TopLv");
  SaveManager::Save(std::string("3,1,2,0,"), "BuyCount");
  SaveManager::Save(3, "PlayerShip");
  if (c.text)
    SaveManager::Save(std::string(c.value), c.key);
  else
    SaveManager::Save(std::atoi(c.value), c.key);
  Restart();
  // An unreadable Money leaves this 200 in place, so its default is the current balance and not 0.
  GameManager::Money = 200;  // what the current run holds
  ff::Log::StartCapture();
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  ShipRef ship = gm->PlayerData();
  const auto lines = ff::Log::StopCapture();

  EXPECT_EQ(GameManager::Gem, 12);
  EXPECT_EQ(GameManager::TopShipLv(), 2);
  EXPECT_EQ(GameManager::Money, c.money);
  for (size_t i = 0; i < c.buyCounts.size(); ++i)
    EXPECT_EQ(gm->allCellType->itemList[i].buyCount, c.buyCounts[i]) << "level " << i + 1;
  ASSERT_TRUE(ship);
  EXPECT_EQ(ship->shipLv, c.playerShip);
  if (c.expectLog) {
    bool found = false;
    for (const auto& l : lines) found = found || (l.find(c.key) == 0 && l.find(c.expectLog) != std::string::npos);
    EXPECT_TRUE(found) << "a line starting with " << c.key << " and saying " << c.expectLog;
  }
}

// A bad piece of BuyCount costs only its own level: 3,x,2,0 loads as 3, 0, 2, 0. A text that ends
// early leaves the remaining levels at the authored 0, and a missing last comma is accepted.
INSTANTIATE_TEST_SUITE_P(
    Pieces, BadSavedValue,
    ::testing::Values(
        BadValueCase{"valid", "Cheap", false, "1", nullptr, 5000, {3, 1, 2, 0}, 3},
        BadValueCase{"money_letters", "Money", true, "12ab", "not a number", 200, {3, 1, 2, 0}, 3},
        BadValueCase{"money_empty", "Money", true, "", "not a number", 200, {3, 1, 2, 0}, 3},
        BadValueCase{"money_overflow", "Money", true, "99999999999999999999", "not a number", 200, {3, 1, 2, 0}, 3},
        BadValueCase{"buycount_piece", "BuyCount", true, "3,x,2,0,", "level 2 keeps", 5000, {3, 0, 2, 0}, 3},
        BadValueCase{"buycount_negative", "BuyCount", true, "3,-4,2,0,", "level 2 keeps", 5000, {3, 0, 2, 0}, 3},
        BadValueCase{"buycount_short", "BuyCount", true, "3,1,", "levels 3 and up", 5000, {3, 1, 0, 0}, 3},
        BadValueCase{"buycount_no_final_comma", "BuyCount", true, "3,1,2,5", nullptr, 5000, {3, 1, 2, 5}, 3},
        BadValueCase{"playership_above", "PlayerShip", false, "9", "outside the level table", 5000, {3, 1, 2, 0}, 1},
        BadValueCase{"playership_zero", "PlayerShip", false, "0", "outside the level table", 5000, {3, 1, 2, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A balance below zero is a bad value like any other out of its range: a line naming the key,
// read as 0; the other balance loads as saved. Whether saved as a number or as its text.
struct BalanceCase {
  const char* name;
  const char* key;
  bool text;
  const char* value;
  int64_t money;
  int32_t gem;
  // False for a saved 0: it is the lowest good balance and must load without a line.
  bool logged;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would be shown as raw bytes.
void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.name; }

class SavedBalance : public GameWorldTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(SavedBalance, BelowZeroIsReadAsZeroWithALineNamingTheKey) {
  const BalanceCase& c = GetParam();
  SaveManager::Save(12, "Gem");
  SaveManager::Save(std::string("5000"), "Money");
  if (c.text)
    SaveManager::Save(std::string(c.value), c.key);
  else
    SaveManager::Save(static_cast<int>(std::strtol(c.value, nullptr, 10)), c.key);
  Restart();
  ff::Log::StartCapture();
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  const auto lines = ff::Log::StopCapture();
  EXPECT_EQ(GameManager::Money, c.money);
  EXPECT_EQ(GameManager::Gem, c.gem);
  bool found = false;
  for (const auto& l : lines)
    found = found || (l.rfind(std::string(c.key) + ": saved value ", 0) == 0 && l.find("outside 0..") != std::string::npos);
  EXPECT_EQ(found, c.logged) << "a line starting with " << c.key << " and saying it is outside its range";
  // The next save writes the balance read.
  gm->SaveResources();
  EXPECT_EQ(SaveManager::GetString("Money"), std::to_string(c.money));
  EXPECT_EQ(SaveManager::GetInt("Gem"), c.gem);
}

// The lowest cases are the smallest 64-bit and 32-bit integers. They still parse as numbers, so
// the log must speak of the range and not of an unreadable value.
INSTANTIATE_TEST_SUITE_P(
    Balances, SavedBalance,
    ::testing::Values(BalanceCase{"money_zero", "Money", true, "0", 0, 12, false},
                      BalanceCase{"money_minus_one", "Money", true, "-1", 0, 12, true},
                      BalanceCase{"money_negative", "Money", true, "-42", 0, 12, true},
                      BalanceCase{"money_lowest", "Money", true, "-9223372036854775808", 0, 12, true},
                      BalanceCase{"money_negative_number", "Money", false, "-42", 0, 12, true},
                      BalanceCase{"gem_zero", "Gem", false, "0", 5000, 0, false},
                      BalanceCase{"gem_minus_one", "Gem", false, "-1", 5000, 0, true},
                      BalanceCase{"gem_lowest", "Gem", false, "-2147483648", 5000, 0, true},
                      BalanceCase{"gem_negative_text", "Gem", true, "-5", 5000, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A saved purchase count feeds the price: counts past the most the price rule can follow are
// bad values. The bound is the counter's (2,147,483,646) at every level up to 14; a 16-level
// table shows the price's own bound (base 9,003,235,512: INT64_MAX / base - 1).
struct CountBoundCase {
  const char* name;
  int level;
  int32_t saved;
  bool accepted;
};

class SavedPurchaseCount : public GameWorldTest, public ::testing::WithParamInterface<CountBoundCase> {};

TEST_P(SavedPurchaseCount, IsAcceptedUpToTheBoundOfItsLevel) {
  const CountBoundCase& c = GetParam();
  content_ = MakeContent(16);
  std::string saved;
  // Builds one piece per level: the tested level gets the case's count and the others a 3. For
  // level 1 with -1 the text begins -1,3,3, and the other fifteen levels must load unchanged.
  for (int lv = 1; lv <= 16; ++lv) saved += (lv == c.level ? std::to_string(c.saved) : std::string("3")) + ",";
  SaveManager::Save(saved, "BuyCount");
  ff::Log::StartCapture();
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  const auto lines = ff::Log::StopCapture();
  const InventoryItem& cell = gm->allCellType->itemList[static_cast<size_t>(c.level - 1)];
  EXPECT_EQ(cell.buyCount, c.accepted ? c.saved : 0) << "a bad count gives way to the authored one";
  EXPECT_GT(cell.NeedMoney(), 0) << "the price stays a price";
  for (int lv = 1; lv <= 16; ++lv) {
    if (lv == c.level) continue;
    EXPECT_EQ(gm->allCellType->itemList[static_cast<size_t>(lv - 1)].buyCount, 3) << "level " << lv;
  }
  const std::string level = std::to_string(c.level);
  bool logged = false;
  for (const auto& l : lines)
    logged = logged || (l.rfind("BuyCount: count " + level + " (", 0) == 0 &&
                        l.find("level " + level + " keeps its authored count 0") != std::string::npos);
  EXPECT_EQ(logged, !c.accepted) << "a line naming BuyCount and level " << level;
  EXPECT_EQ(lines.size(), c.accepted ? 0u : 1u);
}

// For level 16 one more than the largest count, 1024450823, times the base 9003235512 still fits a
// signed 64-bit integer, and the next multiple does not. The smallest 32-bit value is written as
// -2147483647 - 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SavedPurchaseCount,
    ::testing::Values(CountBoundCase{"level1_largest", 1, 2147483646, true},
                      CountBoundCase{"level1_one_past_is_int_max", 1, 2147483647, false},
                      CountBoundCase{"level1_negative", 1, -1, false},
                      CountBoundCase{"level14_largest", 14, 2147483646, true},
                      CountBoundCase{"level14_int_max", 14, 2147483647, false},
                      CountBoundCase{"level14_negative", 14, -2147483647 - 1, false},
                      CountBoundCase{"level16_largest", 16, 1024450822, true},
                      CountBoundCase{"level16_one_past", 16, 1024450823, false},
                      CountBoundCase{"level16_int_max", 16, 2147483647, false},
                      CountBoundCase{"level16_negative", 16, -5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, PurchasesStopCountingAtTheBoundAndThePriceStaysPositive) {
  content_ = MakeContent(16);
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  for (int lv : {1, 14, 16}) {
    const auto i = static_cast<size_t>(lv - 1);
    InventoryItem& cell = gm->allCellType->itemList[i];
    const int32_t most = cell.item->MaxBuyCount();
    // One below the bound, so the first purchase still counts and the second does not: it logs a
    // line and leaves count and price as they are.
    cell.buyCount = most - 1;
    gm->allCellType->BuySuccess(lv - 1);
    EXPECT_EQ(cell.buyCount, most) << "level " << lv << ": counted up to the bound";
    const int64_t price = cell.NeedMoney();
    ff::Log::StartCapture();
    gm->allCellType->BuySuccess(lv - 1);
    EXPECT_TRUE(ff::Log::Captured("BuyCount: level " + std::to_string(lv) + " has had"));
    ff::Log::StopCapture();
    EXPECT_EQ(cell.buyCount, most) << "level " << lv << ": not past it";
    EXPECT_EQ(cell.NeedMoney(), price);
    EXPECT_GT(price, cell.item->Expendmoney()) << "level " << lv;
  }
  // What the game holds at the bound is saved and read back as it is.
  gm->SaveBuyCount();
  Restart();
  content_ = MakeContent(16);
  gm = MakeGameManager();
  gm->LoadData();
  EXPECT_EQ(gm->allCellType->itemList[0].buyCount, 2147483646);
  EXPECT_EQ(gm->allCellType->itemList[15].buyCount, 1024450822);
}

TEST_F(GameManagerTest, BadPlayerShipIsRewrittenSoItIsReportedOnce) {
  // 40 is past the end of the level table, so the ship falls back to level 1. Writing the 1 back
  // means that the next read finds a good value.
  SaveManager::Save(40, "PlayerShip");
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  gm->PlayerData();
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 1);
}

TEST_F(GameManagerTest, EveryPlayerDataReadIsACopyTheCallerMayChange) {
  SaveManager::Save(3, "PlayerShip");
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  // Holding first matters: a released copy may be reused, but while this one is held the next read
  // has to make another. The shield of 30 in the table shows that the change to first did not
  // reach it.
  ShipRef first = gm->PlayerData();
  first->shield = 1;  // what the rush ship does with its copy
  ShipRef second = gm->PlayerData();
  EXPECT_NE(first, second) << "a copy still held is never handed out again";
  EXPECT_EQ(second->shield, 30);
  EXPECT_EQ(gm->allCellType->itemList[2].item->shipData->shield, 30);
  EXPECT_EQ(first->shield, 1);
}

// The HUD reads the player's ship on every payout: once the callers have let go of the copy,
// reading it again reuses that copy, refreshed from the table, and allocates nothing.
TEST_F(GameManagerTest, ReleasedPlayerDataCopyIsReusedWithoutAllocating) {
  SaveManager::Save(3, "PlayerShip");
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  // The temporary reference is released at the end of this statement. The bare pointer is kept
  // only to compare addresses, to see that the same object comes back.
  const Ship_SO* copy = gm->PlayerData().get();
  const long before = fftest::AllocationCount();
  // ship goes out of scope in each round, which frees the copy for the next read. Holding it
  // longer would force a new copy, and so an allocation.
  for (int i = 0; i < 20; ++i) {
    ShipRef ship = gm->PlayerData();
    EXPECT_EQ(ship.get(), copy) << "read " << i;
    ship->force = 0;  // a caller's change does not outlive its copy
  }
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
  ShipRef again = gm->PlayerData();
  EXPECT_EQ(again->force, 15) << "refreshed from the table";
  EXPECT_EQ(again->shipLv, 3);
  again.reset();
  // Another ship makes a new copy: the reused one would keep the old ship's model.
  gm->allCellType->itemList[4].item->shipData->prefab = ff::Template("Model 5", [](ff::GameObject&) {});
  // Written straight to the save, past SetPlayerData, and PlayerData still follows it. The old
  // copy is free by now, so the new one comes from the change of ship and not from a copy still in
  // use.
  SaveManager::Save(5, "PlayerShip");
  ShipRef fifth = gm->PlayerData();
  EXPECT_EQ(fifth->shipLv, 5);
  EXPECT_EQ(fifth->prefab.name(), "Model 5");
}

TEST_F(GameManagerTest, SettingThePlayerShipSavesItsLevel) {
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  gm->SetPlayerData(gm->allCellType->itemList[4].item->shipData);
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 5);
  EXPECT_EQ(gm->PlayerData()->shipLv, 5);
}

TEST_F(GameManagerTest, NewShipIsACopyOfTheEntryAboveTheTopLevel) {
  GameManager* gm = MakeGameManager();
  gm->LoadData();
  GameManager::SetTopShipLv(4);
  // With top level 4 the new ship is level 5, found at index 4. A different pointer from the
  // table's entry shows that the caller gets a copy.
  ItemRef ship = gm->GetNewShip();
  ASSERT_TRUE(ship);
  EXPECT_EQ(ship->itemLv, 5);
  EXPECT_NE(ship, gm->allCellType->itemList[4].item);
}

TEST_F(GameManagerTest, ModeMessages) {
  GameManager* gm = MakeGameManager();
  world_->BeginBatch();
  auto* ui = world_->CreateObject("UIManager")->AddComponent<UIManager>();
  auto* ctrl = world_->CreateObject("GameController")->AddComponent<GameController>();
  ff::GameObject* display = world_->CreateObject("ShipRender");
  ctrl->shipRender = ff::Ref<ff::GameObject>(display);
  world_->EndBatch();
  gm->gameCtrl = ff::Ref<GameController>(ctrl);
  std::vector<std::string> broadcast;
  ff::ViewSystem::Instance()->AddListener("", [&](std::string_view e) { broadcast.emplace_back(e); });

  // Other messages change neither display nor mode, and the match is by case: startrush is not
  // StartRush.
  for (const char* other : {"", "Fade", "startrush"}) gm->CheckGameMsg(other);
  EXPECT_TRUE(display->activeSelf());
  EXPECT_EQ(ui->currentType, UIType::merge);
  EXPECT_TRUE(broadcast.empty());

  // CheckGameMsg switches to rush without broadcasting, as the list holds only Fade after EndRush.
  // EndRush asks for that fade, and SendGameMessage broadcasts its message, after which the
  // display shows again.
  gm->CheckGameMsg("StartRush");
  EXPECT_FALSE(display->activeSelf());
  EXPECT_EQ(ui->currentType, UIType::rush);
  gm->CheckGameMsg("EndRush");
  EXPECT_EQ(broadcast, std::vector<std::string>{"Fade"});
  gm->SendGameMessage("StartMerge");
  EXPECT_TRUE(display->activeSelf());
  EXPECT_EQ(broadcast, (std::vector<std::string>{"Fade", "StartMerge"}));
}

TEST_F(GameManagerTest, ModeMessagesReachTheViewSystemWithoutAHook) {
  GameManager* gm = MakeGameManager();
  std::vector<std::string> heard;
  ff::ViewSystem::Instance()->AddListener("", [&](std::string_view e) { heard.emplace_back(e); });
  // No controller, UI manager or track hook is set up in this test; messages must be broadcast all
  // the same. Calling EndRush directly sends the same Fade as its message does above.
  gm->EndRush();
  gm->SendGameMessage("StartRush");
  gm->SendGameMessage("Fade");
  EXPECT_EQ(heard, (std::vector<std::string>{"Fade", "StartRush", "Fade"}));
}

TEST_F(GameManagerTest, SecondGameManagerLeavesTheFirstInPlace) {
  GameManager* first = MakeGameManager();
  world_->CreateObject("Other")->AddComponent<GameManager>();
  // A frame of zero length gives the second manager its chance to start up; the instance must
  // still be the first one.
  world_->Frame(0);
  EXPECT_EQ(GameManager::Instance(), first);
}

}  // namespace
}  // namespace fftest
