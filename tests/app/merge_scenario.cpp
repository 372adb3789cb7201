// The merge screen played through its controls by name, headless, as QA plays it: buying until
// the money runs out, merging with the unlock popup, selling on the trash, exchanging and moving
// cells, a drop outside the window, a tap on an item, the return reward after ten hours away, and
// the shop's rows at two stages of the game.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// ---- buying ----

TEST(MergeScenario, BuyingUntilTheMoneyRunsOutPlaysBuyFailAndShowsTheFailure) {
  test::TempDir dir;
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ntext buyMoneyText\n"
                         "tap buyButton\ntext moneyText\ntext buyMoneyText\ntext Slot2\nsounds\n"
                         // 100 left, the next one costs 112.
                         "tap buyButton\nactive EasyBuyEffect\nsounds\ntext moneyText\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  // Each text, active, sounds and prefs command prints one line, while until and tap print none. A
  // reading added to the script shifts every index after it.
  ASSERT_EQ(out.size(), 9u) << r.out;
  EXPECT_EQ(out[0], "100");
  EXPECT_EQ(out[1], "100") << "200 - 100";
  EXPECT_EQ(out[2], "112") << "each purchase of a level adds 12% to the next";
  EXPECT_EQ(out[3], "1") << "the new item in the first free cell";
  // The sounds list is a running history, so 0 here and 1 after the second press tie the sound to
  // the press that failed.
  EXPECT_EQ(test::Count(test::Sounds(out[4]), "BuyFail"), 0);
  EXPECT_EQ(out[5], "true") << "the failure effect at the button";
  EXPECT_EQ(test::Count(test::Sounds(out[6]), "BuyFail"), 1);
  EXPECT_EQ(out[7], "100") << "a failed purchase takes nothing";
  auto saved = test::Saved(out[8]);
  EXPECT_EQ(saved["Money"], "100");
  // Two starting items and the one bought; the refused press filled no fourth cell.
  EXPECT_EQ(saved["MergeBag"], "1,1,1,0,0,0,0,0,0,0,0,0,");
  // The counts run by level from level 1: one purchase of level 1, none of level 2. The refused
  // press is not counted, or the price would climb without a sale.
  EXPECT_EQ(saved["BuyCount"].get<std::string>().substr(0, 4), "1,0,");
}

// ---- merging ----

TEST(MergeScenario, TwoLevelOneItemsMakeALevelTwoTheShipFollowsAndTheUnlockPaysOnce) {
  test::TempDir dir;
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ndrag Slot0 Slot1\n"
                         "text Slot1\nactive Slot0/itemUI/badge\ntext lvText\ntext shipName\ntext forceText\n"
                         "active ShipRender/Ship2\nactive ShipRender/Ship1\n"
                         "until NewLock 1\nframes 15\ntext NewLock/panel/exploerText\ntext NewLock/panel/badge/itemLv\n"
                         "sounds\n"
                         // A double tap on the claim pays once; the popup closes.
                         "tap claimBtn\ntap claimBtn\nseconds 0.5\ntext gemText\nprefs\ntap buyButton\ntext moneyText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 13u) << r.out;
  EXPECT_EQ(out[0], "2") << "the target cell holds the next level";
  EXPECT_EQ(out[1], "false") << "the origin cell is empty";
  EXPECT_EQ(out[2], "2") << "the player's ship is the new item's";
  EXPECT_EQ(out[3], "Kestrel");
  EXPECT_EQ(out[4], "Power: 15");
  EXPECT_EQ(out[5], "true") << "the display shows the level-2 model";
  EXPECT_EQ(out[6], "false");
  EXPECT_EQ(out[7], "Kestrel") << "the unlock popup names the new ship";
  EXPECT_EQ(out[8], "2");
  const auto sounds = test::Sounds(out[9]);
  EXPECT_EQ(test::Count(sounds, "Merge Done"), 1);
  EXPECT_EQ(test::Count(sounds, "click"), 1) << "the lift";
  EXPECT_EQ(test::Count(sounds, "put down"), 1) << "the drop";
  EXPECT_EQ(out[10], "10") << "the plain claim's gems, once";
  // The script prints prefs before its last press on the buy button, so the bag below holds the
  // merged item alone.
  auto saved = test::Saved(out[11]);
  EXPECT_EQ(saved["Gem"], 10);
  // TopLv counts from zero and PlayerShip from one: reaching level 2 saves 1 in the first and 2 in
  // the second.
  EXPECT_EQ(saved["TopLv"], 1);
  EXPECT_EQ(saved["PlayerShip"], 2);
  EXPECT_EQ(saved["MergeBag"], "0,2,0,0,0,0,0,0,0,0,0,0,");
  // 200 less the 100 of one purchase; a popup still open would have caught the press and left 200.
  EXPECT_EQ(out[12], "100") << "the popup has gone: the buy button answers again";
}

// ---- selling, exchanging, moving ----

TEST(MergeScenario, ADropOnTheTrashSellsTheItemAndSavesMoneyAndBag) {
  test::TempDir dir;
  auto r = test::RunGame(dir, "until MergeUI 4\ndrag Slot0 Trash\ntext moneyText\nactive Slot0/itemUI/badge\nsounds\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 4u) << r.out;
  // The 200 a new player starts with plus 100 for the item.
  EXPECT_EQ(out[0], "300") << "a level-1 item sells for its base price, 100";
  EXPECT_EQ(out[1], "false");
  EXPECT_EQ(test::Count(test::Sounds(out[2]), "trash"), 1);
  auto saved = test::Saved(out[3]);
  EXPECT_EQ(saved["Money"], "300");
  EXPECT_EQ(saved["MergeBag"], "0,1,0,0,0,0,0,0,0,0,0,0,");

  // Killed right after the sale: the next start has the money and the bag of the sale.
  auto again = test::RunGame(dir, "until MergeUI 4\ntext moneyText\nactive Slot0/itemUI/badge\ntext Slot1\n",
                             "2026-12-20T10:01:00");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // The exact 300 also shows that a minute away adds nothing to the money.
  EXPECT_EQ(again.OutLines(), (Lines{"300", "false", "1"}));
}

TEST(MergeScenario, DropsOnOtherLevelsExchangeAndOnEmptyCellsMoveAndTheGridSurvivesAQuit) {
  test::TempDir dir;
  // The two items differ in level, so a drop of one on the other cannot merge them. TopLv 1 agrees
  // with the level-2 item in the bag.
  test::WriteSave(dir, {{"FirstPlay", 1}, {"Money", std::string("500")}, {"TopLv", 1}, {"PlayerShip", 2},
                        {"MergeBag", std::string("1,2,0,0,0,0,0,0,0,0,0,0,")}});
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ndrag Slot0 Slot1\ntext Slot0\ntext Slot1\n"
                         "drag Slot1 Slot7\nactive Slot1/itemUI/badge\ntext Slot7\ntext moneyText\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The bag goes from 1,2 to 2,1 with the first drag; the second takes the 1 from Slot1 to Slot7
  // and leaves Slot1 empty. Neither costs anything, so the 500 stays.
  EXPECT_EQ(r.OutLines(), (Lines{"2", "1", "false", "1", "500"}));

  // Here prefs comes ahead of the wait for the merge screen, so it prints what the last run left
  // before this one has played on.
  auto again = test::RunGame(dir, "prefs\nuntil MergeUI 4\ntext Slot0\ntext Slot7\n", "2026-12-20T10:02:00");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  Lines out = again.OutLines();
  ASSERT_EQ(out.size(), 3u) << again.out;
  EXPECT_EQ(test::Saved(out[0])["MergeBag"], "2,0,0,0,0,0,0,1,0,0,0,0,") << "saved at the orderly quit";
  EXPECT_EQ(out[1], "2");
  EXPECT_EQ(out[2], "1");
}

// Raw pointer events stand in for drag, which needs a named object to drop on. The coordinates are
// tied to the layout: if Slot0 moves, they must follow it, or the press lifts nothing.
TEST(MergeScenario, ADropOutsideTheWindowChangesNothing) {
  test::TempDir dir;
  // Slot0's centre is at (157.5, 717); the release is past the window's left edge.
  auto r = test::RunGame(dir,
                         "until MergeUI 4\nprefs\n"
                         "down 157.5 717\nmove 120 717\nmove 60 717\nmove 10 717\nmove -80 717\nup -80 717\n"
                         "frames 2\ntext Slot0\ntext Slot1\ntext moneyText\nprefs\n"
                         // And one dropped on the ship display: inside the window, on nothing that takes it.
                         "down 157.5 717\nmove 157.5 600\nmove 300 450\nmove 540 380\nup 540 380\n"
                         "frames 2\ntext Slot0\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 7u) << r.out;
  EXPECT_EQ(out[1], "1") << "the item is back in its own cell";
  EXPECT_EQ(out[2], "1");
  EXPECT_EQ(out[3], "200");
  // The first prefs line, taken before either gesture, is the baseline. Comparing whole saves
  // catches a change to any key, not just to the bag or the money.
  EXPECT_EQ(test::Saved(out[4]), test::Saved(out[0])) << "nothing saved, nothing changed";
  EXPECT_EQ(out[5], "1");
  EXPECT_EQ(test::Saved(out[6]), test::Saved(out[0]));
}

// ---- the ship ----

TEST(MergeScenario, ATapOnAnItemMakesItsShipThePlayersShip) {
  test::TempDir dir;
  // The player starts on ship 2, so the tap on the level-1 item in Slot0 is a real change, and one
  // to a ship below the highest level reached.
  test::WriteSave(dir, {{"FirstPlay", 1}, {"Money", std::string("500")}, {"TopLv", 1}, {"PlayerShip", 2},
                        {"MergeBag", std::string("1,2,0,0,0,0,0,0,0,0,0,0,")}});
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ntext lvText\ntap Slot0\ntext lvText\ntext shipName\ntext shieldText\n"
                         "active ShipRender/Ship1\nactive ShipRender/Ship2\nactive ShipRender/Ship1/BoostPoint/Anchor0/Boost\n"
                         "prefs\ntap Slot0\ntext lvText\ntap Slot1\ntext lvText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 10u) << r.out;
  EXPECT_EQ(out[0], "2");
  EXPECT_EQ(out[1], "1");
  EXPECT_EQ(out[2], "Sparrow");
  EXPECT_EQ(out[3], "Shield: 30");
  EXPECT_EQ(out[4], "true");
  EXPECT_EQ(out[5], "false");
  EXPECT_EQ(out[6], "true") << "its engine glows";
  // No quit comes before this reading, so the choice is recorded while the game is still running.
  EXPECT_EQ(test::Saved(out[7])["PlayerShip"], 1);
  // A second tap on the item already chosen keeps its ship; it does not switch back to the former
  // one.
  EXPECT_EQ(out[8], "1");
  // The choice goes both ways: the level-2 item in Slot1 brings ship 2 back.
  EXPECT_EQ(out[9], "2");
}

// ---- the return reward ----

TEST(MergeScenario, TenHoursAfterAnOrderlyQuitTheReturnRewardPaysTheCapOnce) {
  test::TempDir dir;
  auto first = test::RunGame(dir, "until MergeUI 4\nquit\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;

  // The first run started at 10:00, so this one begins ten hours later, past the cap. Eight hours
  // are 28,800 s, and 2880 payouts make one per 10 s; without the cap, ten hours would be 3600
  // payouts and 180,000.
  auto back = test::RunGame(dir,
                            "until OfflineReward 4\nframes 15\ntext OfflineReward/panel/moneyText\ntext moneyText\n"
                            "tap claimBtn\ntap claimBtn\nseconds 0.5\ntext moneyText\nprefs\n",
                            "2026-12-20T20:00:00");
  ASSERT_EQ(back.exitCode, 0) << back.err;
  Lines out = back.OutLines();
  ASSERT_EQ(out.size(), 4u) << back.out;
  // Two level-1 items pay 50 a payout; eight hours (the cap) are 2880 payouts: 144,000.
  EXPECT_EQ(out[0], "144K");
  EXPECT_EQ(out[1], "200") << "nothing is paid before the claim";
  // 144,000 and the 200 already held; had the second tap paid as well, this would read 288.2K.
  EXPECT_EQ(out[2], "144.2K") << "paid once";
  // The save keeps the full number as a string, where the screen shows it shortened.
  EXPECT_EQ(test::Saved(out[3])["Money"], "144200");

  // Killed after that, and started again five minutes later: no second reward.
  auto again = test::RunGame(dir, "until MergeUI 4\nframes 30\ntap buyButton\ntext moneyText\n", "2026-12-20T20:05:00");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // 144,200 less 100 for a level-1 item. A reward popup over the button would have left 144.2K.
  EXPECT_EQ(again.out, "144.1K\n") << "no popup caught the press; the purchase went through";
}

// ---- the shop ----

struct RowState {
  // "true" means the lock cover is showing, so the row is locked, whatever the name suggests.
  // These are strings because they are compared with the script's printed lines.
  const char* unLock;
  // Locked rows have an active buy button too, beneath the cover, so "true" alone does not mean
  // the level can be bought.
  const char* buy;
  const char* video;
  // Filled in for every row, even one that offers no way to buy.
  const char* price;
};

// Prints four lines per row in the order of RowState's fields. ExpectRows steps through the output
// by the same four, so the two must change together. Row0 is level 1.
std::string RowScript(int rows) {
  std::string s;
  for (int i = 0; i < rows; ++i) {
    const std::string row = "Row" + std::to_string(i) + "/itemUI/";
    s += "active " + row + "unLock\nactive " + row + "buyButton\nactive " + row + "rvBtn\ntext " + row +
         "needResource\n";
  }
  return s;
}

// Checks the rows from line from onward. Lines after them are allowed, so a script may print more
// once the rows are read. A short output stops this helper before it indexes past the end, but not
// the test that called it.
void ExpectRows(const Lines& out, size_t from, const std::vector<RowState>& want, const char* stage) {
  ASSERT_GE(out.size(), from + want.size() * 4) << stage;
  for (size_t i = 0; i < want.size(); ++i) {
    const size_t at = from + i * 4;
    EXPECT_EQ(out[at], want[i].unLock) << stage << ": lock cover of level " << i + 1;
    EXPECT_EQ(out[at + 1], want[i].buy) << stage << ": buy button of level " << i + 1;
    EXPECT_EQ(out[at + 2], want[i].video) << stage << ": video button of level " << i + 1;
    EXPECT_EQ(out[at + 3], want[i].price) << stage << ": price of level " << i + 1;
  }
}

TEST(MergeScenario, TheShopsRowsAtTheStartOfTheGame) {
  test::TempDir dir;
  // Only three rows are read, but the wait is for Row13, level 14's row, so the list reaches that
  // far before the first reading.
  auto r = test::RunGame(dir, "until MergeUI 4\ntap shopButton\nuntil Row13 1\nframes 15\n" + RowScript(3));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // T = 0: level 1 is the highest reached, shown but not sold; everything above is locked.
  ExpectRows(r.OutLines(), 0,
             {{"false", "false", "false", "100 coin"},
              {"true", "true", "false", "1.8K coin"},
              {"true", "true", "false", "5.6K coin"}},
             "T = 0");
}

// T is the saved TopLv, which counts from zero: T = 4 means level 5 is the highest reached, and
// level T is the one just below it.
TEST(MergeScenario, TheShopsRowsAtTopLevelFourAndWhatTheyBuy) {
  test::TempDir dir;
  test::WriteSave(dir, {{"FirstPlay", 1}, {"Money", std::string("100000")}, {"Gem", 30}, {"TopLv", 4},
                        {"PlayerShip", 5}, {"MergeBag", std::string("5,0,0,0,0,0,0,0,0,0,0,0,")}});
  // All seven rows are read before the first press, so the purchase cannot alter the states and
  // prices compared below.
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ntap shopButton\nuntil Row13 1\nframes 15\n" + RowScript(7) +
                             // 10 gems for level 2; a locked row takes no press; no video without the SDK.
                             "tap Row1/itemUI/buyButton\ntap Row5\ntap Row3/itemUI/rvBtn\nframes 5\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  // T = 4: money up to T - 3, 10 and 20 gems for T - 2 and T - 1, a video for T, nothing for
  // the highest level reached, locked above.
  ExpectRows(out, 0,
             {{"false", "true", "false", "100 coin"},
              {"false", "true", "false", "10 Gem"},
              {"false", "true", "false", "20 Gem"},
              {"false", "false", "true", "16.9K coin"},
              {"false", "false", "false", "50.8K coin"},
              {"true", "true", "false", "152.4K coin"},
              {"true", "true", "false", "457.4K coin"}},
             "T = 4");
  // Seven rows of four lines make 28, and prefs adds the last one, at index 28.
  ASSERT_EQ(out.size(), 29u) << r.out;
  auto saved = test::Saved(out[28]);
  // Level 2 is T - 2 here and so sells for gems: 30 - 10 leaves 20, and the coins are not touched.
  EXPECT_EQ(saved["Gem"], 20);
  EXPECT_EQ(saved["Money"], "100000");
  // The new item takes the first free cell, Slot1. The presses on Row5 and on Row3's video button
  // added nothing, or a third cell would be filled.
  EXPECT_EQ(saved["MergeBag"], "5,2,0,0,0,0,0,0,0,0,0,0,") << "one level-2 item; the rows never change the ship";
  EXPECT_EQ(saved["PlayerShip"], 5);
}

}  // namespace
}  // namespace ff
