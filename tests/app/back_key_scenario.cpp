// The back key (Escape on a desktop, the back button of a phone) and the pause of a run, played
// through the real binary: the popup on top closes as its close or plain button would, a run
// pauses and resumes, and leaving a paused run ends it through its result popup.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// A new player's bag pays 50 a payout; a run's popup pays 0.4 x rows x that.
int64_t RunReward(int64_t rows) { return static_cast<int64_t>(static_cast<float>(rows * 50 * 2) * 0.2f); }

// A returning player flying the top ship, so a run lasts while it is paused and resumed; the
// bag is the starting one (50 a payout).
void WriteStrongShip(const test::TempDir& dir) {
  test::WriteTopShipAtStageOne(dir, "200");
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each popup the back key closes, and what its plain way out leaves in the save.
struct PopupCase {
  const char* name;
  const char* open;    // script lines that bring the popup up
  const char* popup;   // its object
  const char* key;     // a saved key its plain way out writes
  nlohmann::json want; // ...and the value
};

// A popup that stays catches every press; once it is gone a tap on the buy button buys (a new
// player's 200 pays the 100 of a level-1 ship), so the bag tells whether it closed.
constexpr const char* kBoughtAfter = "1,1,1,0,0,0,0,0,0,0,0,0,";

TEST(BackKeyScenario, EscapeClosesTheTopPopupAsItsPlainButtonWould) {
  const PopupCase cases[] = {
      {"the shop: its close", "tap shopButton\n", "WeaponShop", "Gem", 0},
      {"the unlock popup: the plain claim", "drag Slot0 Slot1\n", "NewLock", "Gem", 10},
  };
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto r = test::RunGame(dir, std::string("until MergeUI 4\n") + c.open + "until " + c.popup +
                                    " 2\nseconds 0.5\nkey Escape\nseconds 0.5\ntap buyButton\nprefs\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Lines out = r.OutLines();
    ASSERT_EQ(out.size(), 1u) << r.out;
    auto saved = test::Saved(out[0]);
    EXPECT_EQ(saved[c.key], c.want);
    const bool merged = std::string(c.popup) == "NewLock";
    EXPECT_EQ(saved["MergeBag"], merged ? "1,2,0,0,0,0,0,0,0,0,0,0," : kBoughtAfter) << "the popup is gone";
  }
}

TEST(BackKeyScenario, EscapeOnTheReturnRewardClaimsIt) {
  test::TempDir dir;
  // Away a day: the capped return reward waits.
  test::WriteSave(dir, {{"FirstPlay", 1},
                        {"Money", std::string("1000")},
                        {"QuitTime", std::string("1797674400")},
                        {"MergeBag", std::string(test::kStartingBag)}});
  auto r = test::RunGame(dir, "until OfflineReward 4\nseconds 0.5\ntext OfflineReward/panel/moneyText\n"
                              "key Escape\nseconds 0.5\nprefs\ntap buyButton\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  const int64_t claimed = std::stoll(test::Saved(out[1])["Money"].get<std::string>());
  EXPECT_GT(claimed, 1000) << "the claim paid " << out[0];
  auto after = test::Saved(out[2]);
  EXPECT_EQ(after["MergeBag"], kBoughtAfter) << "the popup is gone";
}

TEST(BackKeyScenario, EscapeInMergeWithNoPopupDoesNothing) {
  test::TempDir dir;
  auto r = test::RunGame(dir, "until MergeUI 4\nkey Escape\nseconds 0.5\nactive MergeUI\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[0], "true");
  EXPECT_EQ(r.err.find("Paused"), std::string::npos) << "no pause outside a run";
  auto saved = test::Saved(out[1]);
  EXPECT_EQ(saved["Money"], "200");
  EXPECT_EQ(saved["Gem"], 0);
}

// Escape pauses the run: the rows stand (the frame is the same five seconds on), no row passes;
// Escape again resumes and rows pass; the pause button pauses too, and Leave run ends the run
// through its result popup with the reward of the rows passed, which Escape claims.
TEST(BackKeyScenario, EscapePausesARunResumesItAndLeaveRunEndsIt) {
  test::TempDir dir;
  WriteStrongShip(dir);
  const std::string a = (dir.path() / "paused_a.png").string();
  const std::string b = (dir.path() / "paused_b.png").string();
  // The counter of rows hides while a passed row's number flies, so it is read once it shows.
  auto r = test::RunGame(dir, "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\nseconds 10\n"
                              "until newPass 2\ntext newPass\nkey Escape\nuntil Paused 1\nseconds 0.5\n"
                              "screenshot " + a + "\nseconds 5\nscreenshot " + b + "\n"
                              "key Escape\nseconds 6\nuntil newPass 2\ntext newPass\n"
                              "tap pauseBtn\nuntil Paused 1\nseconds 0.5\ntap leaveBtn\n"
                              "until calimBtn 5\ntext RushFinish/panel/newScoreText\ntext RushFinish/panel/moneyText\n"
                              "seconds 0.5\nkey Escape\nuntil MergeUI 5\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 5u) << r.out;
  const int rowsAtPause = std::stoi(out[0]);
  EXPECT_GT(rowsAtPause, 0) << "rows passed before the pause";
  const std::string before = Bytes(a), after = Bytes(b);
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(before == after) << "five paused seconds on, the lane, the rows, the ship and the background stand";
  const int rowsResumed = std::stoi(out[1]);
  EXPECT_GT(rowsResumed, rowsAtPause) << "Escape again resumed: the run went on";
  const int rowsLeft = std::stoi(out[2]);
  EXPECT_GE(rowsLeft, rowsResumed) << "the result popup counts the rows passed";
  EXPECT_LE(rowsLeft, rowsResumed + 1) << "paused by its button within a second, the run stood until it was left";
  auto saved = test::Saved(out[4]);
  EXPECT_EQ(saved["Money"], std::to_string(200 + RunReward(rowsLeft))) << "the plain reward, shown as " << out[3];
  EXPECT_EQ(saved["TopRow"], rowsLeft);
  EXPECT_EQ(saved["RushPlayTime"], 2) << "the run was counted as any run that ends";
  EXPECT_NE(r.err.find(R"("name":"Character Die")"), std::string::npos) << "it ended as a loss does";
}

TEST(BackKeyScenario, ThePauseButtonPausesAndResumeGoesOn) {
  test::TempDir dir;
  WriteStrongShip(dir);
  const std::string a = (dir.path() / "paused_a.png").string();
  const std::string b = (dir.path() / "paused_b.png").string();
  const std::string c = (dir.path() / "resumed.png").string();
  auto r = test::RunGame(dir, "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\nseconds 10\n"
                              "until newPass 2\ntext newPass\ntap pauseBtn\nuntil Paused 1\nseconds 0.5\n"
                              "screenshot " + a + "\nseconds 4\nscreenshot " + b + "\n"
                              "tap resumeBtn\nseconds 6\nscreenshot " + c + "\nuntil newPass 2\ntext newPass\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_TRUE(Bytes(a) == Bytes(b)) << "nothing moved while paused";
  EXPECT_FALSE(Bytes(b) == Bytes(c)) << "the pause is gone and the lane moves again";
  EXPECT_GT(std::stoi(out[1]), std::stoi(out[0])) << "Resume went on with the run";
}

// Leaving a paused stage ends it as a spent shield would: a failed stage, the stage level kept,
// the plain reward of the rows passed.
TEST(BackKeyScenario, LeavingAPausedStageFailsIt) {
  test::TempDir dir;
  WriteStrongShip(dir);
  auto r = test::RunGame(dir, "until MergeUI 4\ntap startRushStage\nuntil RushUI 2\nseconds 10\n"
                              "key Escape\nuntil Paused 1\nseconds 0.5\ntap leaveBtn\nuntil claimBtn 5\n"
                              "text StageOver/panel/textUI\ntext StageOver/panel/moneyText\nseconds 0.5\nkey Escape\n"
                              "until MergeUI 5\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "Failure") << "leaving a stage is not clearing it";
  auto saved = test::Saved(out[2]);
  EXPECT_EQ(saved["GameLv"], 1);
  EXPECT_EQ(saved["RushPlayTime"], 2);
  const int64_t money = std::stoll(saved["Money"].get<std::string>());
  EXPECT_GT(money, 200) << "Escape took the plain reward, " << out[1];
  EXPECT_EQ((money - 200) % 20, 0) << "20 a row for the starting bag";
}

}  // namespace
}  // namespace ff
