// Whole runs of the shipped course with the shipped ship, at component level: a ship that never
// moves in an endless run lasts until its shield is spent, then the result popup pays 0.4 x rows
// x the bag's income through single precision, and the game over saves the keys; a strong ship
// clears stage 1; a seed replays the same run.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_content.h"
#include "tests/rush/ship/ship_fixture.h"

namespace fftest {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

struct RunResult {
  int32_t rowPass = 0;
  int frames = 0;        // until the shield was spent (or the stage won)
  int popupFrames = 0;   // from then until the result popup opened
  ff::Vector3 shipAt{};
};

class RushRun : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadRushContent(kShipped, &content_, &error)) << error;
    ASSERT_TRUE(Script::Merge::LoadContent(kShipped, &levels_, &error)) << error;
    settings_ = content_.ship;
  }
  void StartGame(int shipLevel, uint64_t seed) {
    ff::Random::Seed(seed);
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<Script::GameManager>();
    gm_->ApplyContent(levels_);
    world_->EndBatch();
    Script::SaveManager::Save(shipLevel, "PlayerShip");
    MakePopupManager();
  }
  // Plays until the popup of the run opens (at most 5 minutes of game time); atEnd runs when
  // the run has ended, before its popup.
  RunResult Play(const std::function<void()>& atEnd = {}) {
    BuildRun();
    BuildShip();
    RunResult r;
    const int most = 64 * 300;
    while (!ship_->isDead && r.frames < most) {
      Step();
      ++r.frames;
    }
    if (atEnd) atEnd();
    while (Shown<RushFinishPopup>("RushFinish").empty() && Shown<RecordingStagePopup>("StageOver").empty() &&
           r.popupFrames < 64 * 5) {
      Step();
      ++r.popupFrames;
    }
    r.rowPass = manager_->rowPass;
    r.shipAt = ShipAt();
    return r;
  }
  Script::Merge::GameContent levels_;
};

TEST_F(RushRun, AnEndlessRunOfAShipThatNeverMovesEndsWhenItsShieldIsSpent) {
  StartGame(1, 11);
  // A bag whose income needs single precision: rows x income x 2 is well past 2^24, and chosen
  // once the rows are known so that the single-precision result differs from the exact one.
  int64_t income = 3'000'001;
  const RunResult r = Play([&] {
    const int64_t rows = manager_->rowPass;
    auto viaFloat = [rows](int64_t a) { return static_cast<int64_t>(static_cast<float>(rows * a * 2) * 0.2f); };
    while (rows > 0 && viaFloat(income) == static_cast<int64_t>(std::trunc(0.4L * rows * income))) ++income;
    gm_->SetAllItemReward(income);
  });
  ASSERT_TRUE(ship_->isDead) << "the run ended within 5 minutes";
  EXPECT_LE(stats_->Shield(), 0) << "ended by its shield";
  EXPECT_EQ(r.shipAt, settings_.position) << "the ship never moved";
  EXPECT_GT(r.rowPass, 5);
  EXPECT_NEAR(r.popupFrames, 45, 1) << "the popup comes 0.7 s after the end";
  // The popup opened once and pays the rows through single precision.
  auto shown = Shown<RushFinishPopup>("RushFinish");
  ASSERT_EQ(shown.size(), 1u);
  RushFinishPopup& popup = *shown[0];
  EXPECT_EQ(popup.passRow, r.rowPass);
  const float money = static_cast<float>(static_cast<int64_t>(r.rowPass) * income * 2);
  const auto viaFloat = static_cast<int64_t>(money * 0.2f);
  EXPECT_EQ(popup.reward, viaFloat);
  const auto exact = static_cast<int64_t>(std::trunc(0.4L * r.rowPass * income));
  EXPECT_NE(viaFloat, exact) << "this income tells the single-precision formula from the exact one";
  EXPECT_EQ(popup.moneyText->text, Script::GameManager::NumFormat(viaFloat));
  EXPECT_TRUE(popup.nrIcon->gameObject()->activeSelf()) << "a first run beats a best of 0";
  EXPECT_EQ(Named("Character Die"), 1);
  EXPECT_EQ(Events().front().second, "number:1   rank:1   distance:" + std::to_string(r.rowPass));

  // Claiming pays and ends the run: the best, the resources and the counters are saved.
  Script::GameManager::Money += popup.reward;
  manager_->GameOver();
  Step();
  EXPECT_EQ(Script::SaveManager::GetInt("TopRow"), r.rowPass);
  EXPECT_EQ(Script::SaveManager::GetInt("RushPlayTime"), 2);
  EXPECT_EQ(Script::SaveManager::GetInt("GameLv"), 1);
  EXPECT_EQ(Script::SaveManager::GetString("Money"), std::to_string(viaFloat));
  EXPECT_FALSE(manager_->rushGame) << "the run's game is gone";
  EXPECT_EQ(gm_->gameMsg, "StartMerge");
}

TEST_F(RushRun, AStrongShipClearsTheFirstStage) {
  StartGame(14, 5);
  gm_->isRushStage = true;
  const RunResult r = Play();
  ASSERT_TRUE(ship_->isDead);
  EXPECT_GT(stats_->Shield(), 0) << "won with shield left";
  EXPECT_EQ(r.rowPass, 57);
  EXPECT_EQ(manager_->rowOutCount, 57);
  EXPECT_EQ(gm_->GameLV(), 2);
  auto stage = Shown<RecordingStagePopup>("StageOver");
  ASSERT_EQ(stage.size(), 1u);
  EXPECT_EQ(stage[0]->outcome, "Success;");
  EXPECT_EQ(r.popupFrames, 0) << "a win asks for the ad at once";
}

TEST_F(RushRun, ASeedReplaysTheSameRun) {
  auto play = [this](uint64_t seed) {
    NewWorld(kStep);
    StartGame(2, seed);
    return Play();
  };
  const RunResult a = play(77);
  const int32_t shieldA = stats_->Shield();
  const RunResult b = play(77);
  EXPECT_EQ(a.rowPass, b.rowPass);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(shieldA, stats_->Shield());
  const RunResult c = play(78);
  EXPECT_TRUE(c.rowPass != a.rowPass || c.frames != a.frames) << "another seed, another run";
  EXPECT_EQ(Named("Character Die"), 3);
}

}  // namespace
}  // namespace fftest
