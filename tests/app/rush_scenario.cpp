// Rush runs played through the real binary: a strong ship clears the first stage and the game
// moves on to the next, and a run is the same run again for the same seed and the same finger.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// The starting bag pays 50 a payout (two level-1 items at 25); the result popups pay
// 0.4 x rows x that, through single precision.
constexpr int64_t kBagIncome = 50;
int64_t RunReward(int64_t rows) { return static_cast<int64_t>(static_cast<float>(rows * kBagIncome * 2) * 0.2f); }

TEST(RushScenario, AStrongShipClearsStageOneAndTheNextStageIsTwo) {
  test::TempDir dir;
  // A returning player at stage 1 whose ship is the top level, on a course it cannot lose; the
  // bag is the starting one, so the reward is easy to work out.
  test::WriteTopShipAtStageOne(dir);
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ntext stageText\ntap startRushStage\nuntil RushUI 2\nseconds 0.7\n"
                         "text stageText\ntext ShieldTip\n"
                         // 57 rows at 40 to 70 units a second come down in well under 3 minutes.
                         "until claimBtn 240\ntext StageOver/panel/textUI\ntext StageOver/panel/title\n"
                         "text StageOver/panel/moneyText\nprefs\nseconds 1\ntap claimBtn\n"
                         "until MergeUI 5\nactive RushUI\ntext stageText\nprefs\n",
                         test::kNow, test::SureWinCourse(dir));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 10u) << r.out;
  EXPECT_EQ(out[0], "Start Game Lv1");
  EXPECT_EQ(out[1], "Stage 1");
  EXPECT_EQ(out[2], "51") << "the run flies the saved level-14 ship (shield 51)";
  EXPECT_EQ(out[3], "Success") << "all 57 rows left the lane with the ship alive";
  EXPECT_EQ(out[4], "Stage 1") << "the popup names the stage just cleared";
  EXPECT_EQ(out[5], "1.1K") << "the reward of 57 rows, " << RunReward(57) << ", in the money format";

  auto during = test::Saved(out[6]);
  EXPECT_EQ(during["GameLv"], 2) << "clearing the stage raises and saves the level at once";

  EXPECT_EQ(out[7], "false") << "the claim returns to merge";
  EXPECT_EQ(out[8], "Start Game Lv2");
  auto saved = test::Saved(out[9]);
  EXPECT_EQ(saved["GameLv"], 2);
  EXPECT_EQ(saved["TopRow"], 57) << "every row of the stage passed the ship";
  EXPECT_EQ(saved["RushPlayTime"], 2) << "the run was counted";
  EXPECT_EQ(saved["Money"], std::to_string(1000 + RunReward(57))) << "the reward, saved";
  EXPECT_NE(r.err.find(R"("name":"Show Ad Int")"), std::string::npos) << r.err;
}

// An endless run steered by a fixed finger: down on the lane, a slide to the left, a slide back
// to the right past the middle, and up; the rest of the run is left to the boxes.
const char* kSteeredRun =
    "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\nseconds 0.7\n"
    "down 540 1500\nmove 520 1500\nmove 480 1500\nmove 440 1500\nmove 400 1500\nframes 120\n"
    "move 450 1500\nmove 500 1500\nmove 560 1500\nmove 620 1500\nmove 680 1500\nframes 240\n"
    "move 640 1500\nmove 600 1500\nmove 560 1500\nup 560 1500\n"
    "seconds 12\ntext ShieldTip\nuntil calimBtn 120\ntext newPass\nseconds 1\ntap calimBtn\nuntil MergeUI 5\nprefs\n";

struct Played {
  std::string shieldMidway, rows, topRow;
};

Played PlaySteeredRun(uint64_t seed) {
  test::TempDir dir;
  auto r = test::RunScript(dir.path().string(), kSteeredRun, {"--seed", std::to_string(seed), "--now", test::kNow});
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << "\n" << r.err;
  Lines out = r.OutLines();
  EXPECT_EQ(out.size(), 3u) << "seed " << seed << "\n" << r.out;
  if (out.size() != 3u) return {};
  auto saved = test::Saved(out[2]);
  return {out[0], out[1], saved["TopRow"].dump()};
}

TEST(RushScenario, TheSameSeedAndFingerReplayTheSameRunAndAnotherSeedAnother) {
  const Played first = PlaySteeredRun(21);
  const Played again = PlaySteeredRun(21);
  ASSERT_FALSE(first.rows.empty());
  EXPECT_GT(std::stoll(first.rows), 0) << "rows passed the ship";
  EXPECT_EQ(first.topRow, first.rows) << "the rows of the run are the saved best";
  EXPECT_EQ(again.shieldMidway, first.shieldMidway) << "the same boxes met, the same shield spent";
  EXPECT_EQ(again.rows, first.rows) << "the same rows passed";
  // The rows of the course come from the seed: other seeds lay other courses, and the same
  // finger passes another number of rows on them.
  bool differs = false;
  for (uint64_t seed : {22u, 23u, 24u}) {
    const Played other = PlaySteeredRun(seed);
    differs = differs || other.rows != first.rows;
  }
  EXPECT_TRUE(differs) << "every seed gave " << first.rows << " rows: the seed lays no course";
}

}  // namespace
}  // namespace ff
