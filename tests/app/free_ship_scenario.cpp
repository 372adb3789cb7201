// The way on for a player left with nothing: with an empty bag and less money than the buy
// button asks, the button gives a level-1 ship away; anyone else sees the price as before.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// Level 1 costs 100 + 12 per purchase made: after 7 purchases it asks 184, and a level-1 ship
// sells for 100, so buying and selling wears money down until it is below the price.
constexpr const char* kEmptyBag = "0,0,0,0,0,0,0,0,0,0,0,0,";
constexpr const char* kSevenBought = "7,0,0,0,0,0,0,0,0,0,0,0,0,0,";

TEST(FreeShipScenario, TheStuckPlayerGetsAFreeShipMergesOnAndEarns) {
  test::TempDir dir;
  test::WriteSave(dir, {{"FirstPlay", 1},
                        {"Money", std::string("148")},
                        {"TopLv", 0},
                        {"PlayerShip", 1},
                        {"Cheap", 1},
                        {"BuyCount", std::string(kSevenBought)},
                        {"MergeBag", std::string(kEmptyBag)}});
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ntext buyMoneyText\ntext moneyText\ntap buyButton\n"
                         "text buyMoneyText\ntext moneyText\nprefs\n"
                         // The free ship pays 25 every 5 s: two payouts take the money past 184.
                         "seconds 11\ntext moneyText\ntap buyButton\ntext moneyText\n"
                         "drag Slot1 Slot0\nuntil NewLock 2\ntap NewLock/panel/claimBtn\nseconds 1\n"
                         "text Slot0\nprefs\nseconds 5.5\ntext moneyText\ntext buyMoneyText\nsounds\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 12u) << r.out;
  EXPECT_EQ(out[0], "Free ship") << "148 coins, an empty bag and a button asking 184";
  EXPECT_EQ(out[1], "148");
  EXPECT_EQ(out[2], "184") << "with a ship in the bag the button asks its price again";
  EXPECT_EQ(out[3], "148") << "the ship cost nothing";
  auto given = test::Saved(out[4]);
  EXPECT_EQ(given["MergeBag"], "1,0,0,0,0,0,0,0,0,0,0,0,") << "the free ship is saved in the bag";
  EXPECT_EQ(given["BuyCount"], kSevenBought) << "a gift is not a purchase: no price moved";
  EXPECT_EQ(given["Money"], "148");

  EXPECT_EQ(out[5], "198") << "two payouts of the free ship";
  EXPECT_EQ(out[6], "14") << "a real purchase at 184";
  EXPECT_EQ(out[7], "2") << "the two level-1 ships merged into a level 2";
  auto merged = test::Saved(out[8]);
  EXPECT_EQ(merged["TopLv"], 1);
  EXPECT_EQ(merged["MergeBag"], "2,0,0,0,0,0,0,0,0,0,0,0,");
  EXPECT_EQ(merged["BuyCount"], "8,0,0,0,0,0,0,0,0,0,0,0,0,0,");
  EXPECT_GT(std::stoll(out[9]), 14) << "the level-2 ship earns";
  EXPECT_EQ(out[10], "196") << "no gift while the bag holds a ship";
  auto sounds = test::Sounds(out[11]);
  EXPECT_EQ(test::Count(sounds, "BuyFail"), 0) << "no press was refused";
}

// A player with money enough, or with a ship in the bag, sees the price and never the gift;
// selling the last ship with too little left is what turns it on.
struct NotStuck {
  const char* name;
  const char* money;
  const char* bag;
  const char* wantBefore;  // the button before the press
  const char* wantMoney;   // after the press
  const char* wantBag;     // after the press
};

TEST(FreeShipScenario, APlayerWithMoneyOrShipsNeverSeesTheOffer) {
  const NotStuck cases[] = {
      {"empty bag, exactly the price", "184", kEmptyBag, "184", "0", "1,0,0,0,0,0,0,0,0,0,0,0,"},
      {"empty bag, more than the price", "1000", kEmptyBag, "184", "816", "1,0,0,0,0,0,0,0,0,0,0,0,"},
      {"no money, one ship", "0", "1,0,0,0,0,0,0,0,0,0,0,0,", "184", "0", "1,0,0,0,0,0,0,0,0,0,0,0,"},
      {"little money, a high ship", "148", "0,0,0,0,0,5,0,0,0,0,0,0,", "184", "148", "0,0,0,0,0,5,0,0,0,0,0,0,"},
  };
  for (const NotStuck& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteSave(dir, {{"FirstPlay", 1},
                          {"Money", std::string(c.money)},
                          {"TopLv", 5},
                          {"PlayerShip", 1},
                          {"Cheap", 1},
                          {"BuyCount", std::string(kSevenBought)},
                          {"MergeBag", std::string(c.bag)}});
    auto r = test::RunGame(dir, "until MergeUI 4\ntext buyMoneyText\ntap buyButton\nseconds 0.5\nprefs\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Lines out = r.OutLines();
    ASSERT_EQ(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0], c.wantBefore);
    auto saved = test::Saved(out[1]);
    EXPECT_EQ(saved["Money"], c.wantMoney);
    EXPECT_EQ(saved["MergeBag"], c.wantBag);
  }
}

TEST(FreeShipScenario, SellingTheLastShipWithTooLittleLeftOffersTheGift) {
  test::TempDir dir;
  test::WriteSave(dir, {{"FirstPlay", 1},
                        {"Money", std::string("0")},
                        {"TopLv", 0},
                        {"PlayerShip", 1},
                        {"Cheap", 1},
                        {"BuyCount", std::string(kSevenBought)},
                        {"MergeBag", std::string("1,0,0,0,0,0,0,0,0,0,0,0,")}});
  auto r = test::RunGame(dir, "until MergeUI 4\ntext buyMoneyText\ndrag Slot0 Trash\ntext moneyText\ntext buyMoneyText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "184");
  EXPECT_EQ(out[1], "100") << "the sale paid 100, still below 184";
  EXPECT_EQ(out[2], "Free ship") << "the button changes as the last ship goes";
}

}  // namespace
}  // namespace ff
