// The mode cycle played through the buttons with a real run: merge -> fade -> rush -> fade ->
// merge. The ship is left alone, so the boxes wear its shield down and the run ends by itself;
// the result popup's claim pays and saves, and money and the turntable run only in the merge mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// The bag a new player starts with pays 50 a payout (two level-1 items at 25).
constexpr int64_t kBagIncome = 50;

// What the result popup pays for rows passed: 0.4 x rows x the bag's income, the product taken
// in single precision as the popup's opener does.
int64_t RunReward(int64_t rows) { return static_cast<int64_t>(static_cast<float>(rows * kBagIncome * 2) * 0.2f); }

struct RunCase {
  const char* button;
  const char* claim;  // the result popup's claim button
  bool stage;         // a stage shows its level, not the rows, during the run
};

TEST(ModesScenario, AnUntouchedRunEndsWhenItsShieldIsSpentAndTheClaimPaysBackInMerge) {
  for (const RunCase c : {RunCase{"startRushBtn", "calimBtn", false}, RunCase{"startRushStage", "claimBtn", true}}) {
    test::TempDir dir;
    const std::string claim = c.claim;
    auto r = test::RunGame(dir,
                           std::string("until MergeUI 4\ntext stageText\ntap ") + c.button +
                               "\n"
                               // Covered by the fade, then the run; the ship display is away.
                               "active StartUI\nuntil RushUI 1\nactive MergeUI\nactive ShipRender\n"
                               "seconds 0.7\nactive StartUI\nactive PlayerShip\nactive LaneCamera\n"
                               // Half a minute untouched: the shield still holds.
                               "seconds 30\nactive PlayerShip\n"
                               "until " + claim + " 40\n" + (c.stage ? "text stageText\n" : "text newPass\n") + "sounds\n"
                               // The popup's opening, then the claim and the fade back.
                               "seconds 1\ntext moneyText\ntap " + claim +
                               "\nactive StartUI\nuntil MergeUI 5\nactive RushUI\nactive ShipRender\n"
                               "text moneyText\nprefs\n"
                               // Back in the merge mode, the bag pays again within its interval.
                               "seconds 5.5\ntext moneyText\n");
    ASSERT_EQ(r.exitCode, 0) << c.button << "\n" << r.err;
    Lines out = r.OutLines();
    ASSERT_EQ(out.size(), 17u) << c.button << "\n" << r.out;
    EXPECT_EQ(out[0], "Start Game Lv1");
    EXPECT_EQ(out[1], "true") << c.button << ": the fade covers the switch";
    EXPECT_EQ(out[2], "false") << c.button << ": the merge view has gone";
    EXPECT_EQ(out[3], "false") << c.button << ": no turntable in the rush";
    EXPECT_EQ(out[4], "false") << c.button << ": the fade uncovers the run";
    EXPECT_EQ(out[5], "true") << c.button << ": the ship is in the lane";
    EXPECT_EQ(out[6], "true") << c.button << ": the lane has its camera";
    EXPECT_EQ(out[7], "true") << c.button << ": a level-1 ship outlasts 30 s";

    auto saved = test::Saved(out[15]);
    const int64_t rows = saved["TopRow"].is_number() ? saved["TopRow"].get<int64_t>() : -1;
    if (c.stage)
      EXPECT_EQ(out[8], "Stage 1");
    else
      EXPECT_EQ(out[8], std::to_string(rows)) << "the counter's rows are saved as the best";
    EXPECT_GT(rows, 0) << c.button << ": rows passed the ship before it was stopped";
    const auto sounds = test::Sounds(out[9]);
    EXPECT_EQ(test::Count(sounds, "Start Game"), 1) << c.button;
    EXPECT_GE(test::Count(sounds, "Rush BGM"), 1) << c.button << ": the run has its music";
    EXPECT_GE(test::Count(sounds, "Block touch"), 1) << c.button << ": the boxes were met";

    const int64_t reward = RunReward(rows);
    EXPECT_EQ(out[10], std::to_string(reward)) << c.button << ": the popup shows the reward";
    EXPECT_EQ(out[11], "true") << c.button << ": the way back fades too";
    EXPECT_EQ(out[12], "false") << c.button << ": the rush HUD is hidden";
    EXPECT_EQ(out[13], "true") << c.button << ": the turntable is back";
    EXPECT_EQ(out[14], std::to_string(200 + reward)) << c.button << ": the reward, and nothing else paid outside merge";

    EXPECT_EQ(saved["Money"], std::to_string(200 + reward)) << c.button;
    EXPECT_EQ(saved["RushPlayTime"], 2) << c.button << ": the run was counted";
    EXPECT_EQ(saved["GameLv"], 1) << c.button << ": a lost stage keeps its level";
    EXPECT_EQ(out[16], std::to_string(200 + reward + kBagIncome)) << c.button << ": the bag pays again in merge";
    EXPECT_NE(r.err.find(R"("name":"Level Start")"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(R"("name":"Character Die")"), std::string::npos) << c.button << ": the shield was spent";
  }
}

TEST(ModesScenario, ASecondRunAfterTheFirstIsWholeAndPaysItsOwnRows) {
  test::TempDir dir;
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ntap startRushBtn\nuntil calimBtn 80\ntext newPass\nseconds 1\ntap calimBtn\n"
                         "until MergeUI 5\nactive ShipRender\ntext moneyText\n"
                         "seconds 1\ntap startRushBtn\nuntil RushUI 2\nactive LaneCamera\nactive ShipRender\n"
                         "until calimBtn 80\ntext newPass\nseconds 1\ntap calimBtn\nuntil MergeUI 5\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 7u) << r.out;
  const int64_t first = std::stoll(out[0]), second = std::stoll(out[5]);
  EXPECT_EQ(out[1], "true") << "the turntable is back between the runs";
  const int64_t between = std::stoll(out[2]);
  EXPECT_EQ(between, 200 + RunReward(first));
  EXPECT_EQ(out[3], "true") << "the second run has its lane camera";
  EXPECT_EQ(out[4], "false");
  EXPECT_GT(second, 0) << "the second run's rows are counted from 0 again and pass";
  auto saved = test::Saved(out[6]);
  EXPECT_EQ(saved["Money"], std::to_string(between + RunReward(second)));
  EXPECT_EQ(saved["TopRow"], std::max(first, second));
  EXPECT_EQ(saved["RushPlayTime"], 3) << "both runs counted";
}

}  // namespace
}  // namespace ff
