// The lane in motion: rows taken by distance travelled, moved, counted as they pass the ship,
// handed back when they leave; the difficulty steps; the stop while the ship presses a box; the
// end of a run and the next run starting from the authored values.
#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

// Drives a whole lane frame by frame and checks what the controller, the manager and the rows hold
// afterwards. StartRun builds the run, adds the ship and plays one frame of zero length, which
// registers both and takes the opening row without any travel. Tests therefore change content_
// before StartRun, and change the controller itself only after it. From then on rows come either
// from travelled distance or from a direct GenerateRow call, which returns true once a stage has
// no more rows to give. Row counts include the opening row, so they start at 1.
class ControllerTest : public CourseTest {
 protected:
  // A run with a ship at y and its first frame done (ship registered, controller started).
  RushController* StartRun(float shipY = 0) {
    BuildRun();
    MakeShip(shipY);
    world_->Frame(0);
    return parts_.controller;
  }
  int Taken() const { return parts_.controller->RowsRequested(); }
};

TEST_F(ControllerTest, TheFirstFrameRegistersAndTakesTheOpeningRowHidden) {
  RushController* ctrl = StartRun();
  EXPECT_EQ(manager_->rushCtrl.Get(), ctrl);
  EXPECT_EQ(ctrl->playerCtrl.Get(), ship_) << "the ship registers before the controller takes it";
  EXPECT_TRUE(ctrl->rowCanMove);
  EXPECT_FLOAT_EQ(ctrl->speed, content_.spawn.speed);
  EXPECT_EQ(ctrl->rowIntervalCount, content_.spawn.rowIntervalCount);
  ASSERT_EQ(ctrl->Rows().size(), 1u);
  EXPECT_EQ(Taken(), 1);
  EXPECT_EQ(manager_->rowPassCount, 1);
  for (auto& c : ctrl->Rows()[0]->cells) {
    EXPECT_FALSE(c->gameObject()->activeSelf()) << "the opening row shows";
  }
}

TEST_F(ControllerTest, ARowIsTakenEveryTenUnitsOfTravel) {
  // speed 10, block unit 2, spacing 5: every 10 units, once a second.
  content_.spawn.speed = 10;
  content_.spawn.speedBoost = 0;
  // No test run reaches 1000 rows, so the spacing never tightens and the distances below stay
  // fixed.
  content_.spawn.riLvupNeedRow = 1000;
  content_.controller.rowInterval = 2;
  RushController* ctrl = StartRun();
  ctrl->rowInterval = 2;
  // Half a second is 5 of the 10 units, so nothing is due yet; the next half second completes the
  // spacing.
  world_->Frame(0.5f);
  EXPECT_EQ(Taken(), 1);
  world_->Frame(0.5f);
  EXPECT_EQ(Taken(), 2);
  BlockRow* second = ctrl->Rows()[1].Get();
  for (auto& c : second->cells) {
    EXPECT_TRUE(c->gameObject()->activeSelf()) << "a row taken into play shows";
  }
  // Four more seconds are 40 units, which is four rows on top of the two already taken.
  for (int s = 0; s < 4; ++s) Frames(10, 0.1f);
  EXPECT_EQ(Taken(), 6);
}

TEST_F(ControllerTest, TravelBeyondTheSpacingIsDropped) {
  content_.spawn.speed = 10;
  content_.spawn.speedBoost = 0;
  content_.spawn.riLvupNeedRow = 1000;
  RushController* ctrl = StartRun();
  ctrl->rowInterval = 2;  // spacing 10 units; the timer started at 100
  world_->Frame(9.95f);   // 99.5 travelled: 0.5 left
  EXPECT_EQ(Taken(), 1);
  world_->Frame(0.2f);    // 2 more: a row, and the timer restarts at 10 (the 1.5 beyond is lost)
  EXPECT_EQ(Taken(), 2);
  world_->Frame(0.95f);   // 9.5
  // This tells dropping from carrying over: had the 1.5 units been kept, only 8.5 would have been
  // needed and a third row would be out by now.
  EXPECT_EQ(Taken(), 2);
  world_->Frame(0.06f);
  EXPECT_EQ(Taken(), 3);
}

TEST_F(ControllerTest, WhileTheShipPressesABoxNothingMovesAndTheSpacingWaits) {
  content_.spawn.speedBoost = 0;
  content_.controller.rowInterval = 2;  // a row every second at speed 10
  RushController* ctrl = StartRun();
  Frames(15, 0.1f);       // 1.5 s: one row taken, half a spacing travelled
  ASSERT_EQ(Taken(), 2);
  std::vector<float> heights;
  for (size_t i = 0; i < ctrl->Rows().size(); ++i) heights.push_back(ctrl->Rows()[i]->transform().Position().y);
  // Set by hand here in place of a ship touching a box.
  ctrl->rowCanMove = false;
  Frames(30, 0.1f);
  EXPECT_EQ(Taken(), 2);
  for (size_t i = 0; i < heights.size(); ++i) {
    // Compared exactly, not within a tolerance, because a waiting row may not move at all.
    EXPECT_EQ(ctrl->Rows()[i]->transform().Position().y, heights[i]);
  }
  ctrl->rowCanMove = true;
  // The 5 units from before the stop plus 4 now make 9 of the 10 needed. Two more frames make 11
  // and bring the row; had the stop reset the spacing, those six frames would have covered only 6.
  Frames(4, 0.1f);
  EXPECT_EQ(Taken(), 2) << "the spacing started again instead of going on";
  Frames(2, 0.1f);
  EXPECT_EQ(Taken(), 3);
}

struct StepCase {
  const char* name;
  std::function<void(RushSpawn_SO&)> tune;
  std::function<float(const RushSpawn_SO&)> read;
  // Rows have to be in rising order and between 2 and 30: the test walks the list once with a
  // single index, and row 1 is taken before it starts.
  std::vector<std::pair<int, float>> atRow;  // value right after row p is taken
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DifficultySteps : public ControllerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DifficultySteps, RiseEverySoManyRowsAndStopAtTheirBound) {
  const StepCase& c = GetParam();
  content_.spawn.speedBoost = 0;
  // Each difficulty step is switched off before the case tunes its own: 5 is where the cell count
  // stops rising, and a growth or boost of 0 adds nothing. The case's tune has to run after these
  // lines, or they would overwrite it.
  content_.spawn.randomBlockCount = 5;
  content_.spawn.blockNumGrowth = 0;
  content_.spawn.riLvupNeedRow = 1000;
  c.tune(content_.spawn);
  RushController* ctrl = StartRun();
  size_t next = 0;
  // The opening row was row 1, so the first row taken by hand is row 2.
  for (int p = 2; p <= 30 && next < c.atRow.size(); ++p) {
    ASSERT_FALSE(ctrl->GenerateRow());
    ASSERT_EQ(Taken(), p);
    // Read straight after the row is taken and with no frame played, so a step has to take effect
    // inside GenerateRow.
    const float v = c.read(*ctrl->SpawnerData());
    if (c.atRow[next].first == p) {
      EXPECT_FLOAT_EQ(v, c.atRow[next].second) << c.name << " at row " << p;
      ++next;
    }
  }
  // Without this, a listed row that the loop never reached would pass unnoticed.
  EXPECT_EQ(next, c.atRow.size());
  // The authored record is untouched.
  const RushSpawn_SO& authored = *manager_->spawnerDataOrigin;
  RushSpawn_SO start = content_.spawn;
  EXPECT_EQ(authored.speed, start.speed);
  EXPECT_EQ(authored.minBlockNum, start.minBlockNum);
  EXPECT_EQ(authored.randomBlockCount, start.randomBlockCount);
  EXPECT_EQ(authored.rowIntervalCount, start.rowIntervalCount);
}

// The speed case goes 10, 12, 14 and then stops at 15, since 16 would exceed maxSpeed. The
// strength case adds 2.9 to a whole number and drops the fraction at each step: 12.9 becomes 12,
// then 14.9 becomes 14 and 16.9 becomes 16. Keeping the fraction would already give 15 at row 10.
// The spacing case counts down instead and stays at its floor of 3 from row 8 on.
INSTANTIATE_TEST_SUITE_P(
    Cases, DifficultySteps,
    ::testing::Values(
        StepCase{"speed",
                 [](RushSpawn_SO& s) { s.speed = 10; s.speedBoost = 2; s.maxSpeed = 15; s.speedLvupNeedRow = 3; },
                 [](const RushSpawn_SO& s) { return s.speed; },
                 {{2, 10}, {3, 12}, {5, 12}, {6, 14}, {8, 14}, {9, 15}, {12, 15}, {30, 15}}},
        StepCase{"spacing",
                 [](RushSpawn_SO& s) { s.rowIntervalCount = 5; s.minRowInterval = 3; s.riLvupNeedRow = 4; },
                 [](const RushSpawn_SO& s) { return static_cast<float>(s.rowIntervalCount); },
                 {{3, 5}, {4, 4}, {7, 4}, {8, 3}, {12, 3}, {30, 3}}},
        StepCase{"cellCount",
                 [](RushSpawn_SO& s) { s.randomBlockCount = 3; s.lvUpNeedRow = 10; },
                 [](const RushSpawn_SO& s) { return static_cast<float>(s.randomBlockCount); },
                 {{9, 3}, {10, 4}, {19, 4}, {20, 5}, {30, 5}}},
        StepCase{"strength",
                 [](RushSpawn_SO& s) { s.minBlockNum = 10; s.blockNumGrowth = 2.9f; s.blockGrowthNeedRow = 5; },
                 [](const RushSpawn_SO& s) { return static_cast<float>(s.minBlockNum); },
                 {{4, 10}, {5, 12}, {9, 12}, {10, 14}, {15, 16}}},
        StepCase{"noSpeedBoost",
                 [](RushSpawn_SO& s) { s.speed = 10; s.speedBoost = 0; s.speedLvupNeedRow = 1; },
                 [](const RushSpawn_SO& s) { return s.speed; },
                 {{2, 10}, {10, 10}, {30, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, TheNewSpeedMovesTheRowsAtOnce) {
  content_.spawn.speed = 10;
  content_.spawn.speedBoost = 5;
  content_.spawn.speedLvupNeedRow = 2;
  content_.controller.rowInterval = 1;  // spacing 5 units: a row after half a second
  RushController* ctrl = StartRun();
  BlockRow* first = ctrl->Rows()[0].Get();
  const float y0 = first->transform().Position().y;
  // The order within a frame matters here: the spacing runs out, the row raises the speed, and
  // then the rows move. The row already in play travels 7.5 units in this frame; moving first
  // would give 5.
  world_->Frame(0.5f);  // row 2 taken: speed 15 for this frame's move already
  EXPECT_EQ(Taken(), 2);
  EXPECT_FLOAT_EQ(first->transform().Position().y, y0 - 15 * 0.5f);
}

TEST_F(ControllerTest, ARowIsCountedOnceAsItPassesTheShip) {
  content_.spawn.speedBoost = 0;
  content_.spawn.riLvupNeedRow = 1000;
  RushController* ctrl = StartRun(100);
  BlockRow* first = ctrl->Rows()[0].Get();
  // From 200 to the ship at 100 at 10 units a second, a unit a frame. The pass test reads the
  // height before the frame's move: the frame that takes the row from 100 to 99 does not count
  // it yet, the next one does.
  Frames(101, 0.1f);
  ASSERT_FLOAT_EQ(first->transform().Position().y, 99.f);
  EXPECT_EQ(manager_->rowPass, 0);
  Frames(1, 0.1f);
  EXPECT_EQ(manager_->rowPass, 1);
  EXPECT_TRUE(first->isPass);
  // Another 50 units take the first row to about 48. The second row, taken around a height of 200,
  // is still above the ship at 100, so a higher count could only come from the first row.
  Run(5.f, 0.1f);
  EXPECT_EQ(manager_->rowPass, 1) << "one row counted twice";
}

TEST_F(ControllerTest, TheOldestRowLeavesFirstAndOneAFrame) {
  content_.spawn.speedBoost = 0;
  RushController* ctrl = StartRun();
  // Two rows in play, both put below the leave line (-20 - 6 x 20 = -140).
  ASSERT_FALSE(ctrl->GenerateRow());
  BlockRow* oldest = ctrl->Rows()[0].Get();
  BlockRow* next = ctrl->Rows()[1].Get();
  oldest->transform().SetPosition({0, -150, 0});
  next->transform().SetPosition({0, -145, 0});
  // Both rows are already below the line, yet one frame hands back only the front one. The second
  // has to wait for the next frame.
  world_->Frame(0.01f);
  EXPECT_EQ(manager_->rowOutCount, 1);
  ASSERT_EQ(ctrl->Rows().size(), 1u);
  EXPECT_EQ(ctrl->Rows()[0].Get(), next);
  EXPECT_EQ(Queued().back(), oldest) << "the row handed back is refilled and queued again";
  // The flag has to be cleared on the way back to the queue, or the row's next pass would not be
  // counted.
  EXPECT_FALSE(oldest->isPass);
  world_->Frame(0.01f);
  EXPECT_EQ(manager_->rowOutCount, 2);
  EXPECT_TRUE(ctrl->Rows().empty());
}

TEST_F(ControllerTest, ARefilledRowIsCountedAgainOnItsNextPass) {
  content_.queue.queueList = {EBlockRow::HalfLeft};
  content_.spawner.rowBase = 1;
  content_.spawn.speedBoost = 0;
  // 40 intervals of 20 units at speed 10 take 80 s, longer than the 48 s played here, so the timer
  // adds no row of its own.
  content_.spawn.rowIntervalCount = 40;  // no second row for 80 s
  content_.spawn.minRowInterval = 1;
  RushController* ctrl = StartRun(100);
  BlockRow* row = ctrl->Rows()[0].Get();
  // 36 s are 360 units, from 200 down to -160 if the row stayed; it crosses -140 after about 34 s.
  Run(36.f, 0.1f);  // 200 -> below -140: passed once, left, refilled, queued again
  EXPECT_EQ(manager_->rowPass, 1);
  EXPECT_EQ(manager_->rowOutCount, 1);
  EXPECT_EQ(Queued().back(), row);
  ASSERT_FALSE(ctrl->GenerateRow());  // back in play
  // 120 units bring the row from 200 to 80, past the ship at 100 but far from leaving.
  Run(12.f, 0.1f);
  EXPECT_EQ(manager_->rowPass, 2);
}

TEST_F(ControllerTest, ADeadShipStopsRowsTimerAndStones) {
  content_.spawn.speedBoost = 0;
  RushController* ctrl = StartRun();
  ctrl->rowInterval = 2;
  // Lets the lane run first, so that the values saved below come from rows and stones in motion.
  Frames(5, 0.1f);
  const float y = ctrl->Rows()[0]->transform().Position().y;
  const ff::Quaternion turn = ctrl->stoneRight[0]->transform.localRotation;
  const int taken = Taken();
  ship_->isDead = true;
  Frames(50, 0.1f);
  EXPECT_EQ(ctrl->Rows()[0]->transform().Position().y, y);
  EXPECT_EQ(ctrl->stoneRight[0]->transform.localRotation, turn);
  EXPECT_EQ(Taken(), taken);
}

TEST_F(ControllerTest, TheStonesTurnFiveDegreesASecondEvenWhileTheRowsWait) {
  RushController* ctrl = StartRun();
  ASSERT_FALSE(ctrl->stoneLeft.empty());
  ff::GameObject* stone = ctrl->stoneLeft[1].Get();
  const ff::Quaternion before = stone->transform.localRotation;
  ctrl->rowCanMove = false;
  Frames(60, 0.1f);  // 6 s
  // 6 s at 5 degrees a second make 30. The angle between two rotations has no direction or axis,
  // which is why the axis is checked separately below.
  const float angle = ff::Quaternion::Angle(before, stone->transform.localRotation);
  EXPECT_NEAR(angle, 30.f, 0.05f);
  const ff::Vector3 axis = before * ff::Vector3{1, 0, 0};
  // A turn about the stone's own x axis leaves that axis pointing the same way, so the dot product
  // of the old and new direction stays 1.
  EXPECT_NEAR(ff::Vector3::Dot(axis, stone->transform.localRotation * ff::Vector3{1, 0, 0}), 1.f, 1e-4f)
      << "not about its own x axis";
}

TEST_F(ControllerTest, LosingHidesEveryRowInPlayAndTheStones) {
  RushController* ctrl = StartRun();
  ASSERT_FALSE(ctrl->GenerateRow());
  // Called on the controller directly, so the rows are hidden at once, without going through the
  // end of a run in the manager.
  ctrl->PlayerLose();
  for (size_t i = 0; i < ctrl->Rows().size(); ++i) {
    EXPECT_FALSE(ctrl->Rows()[i]->gameObject()->activeSelf());
  }
  for (auto& s : ctrl->stoneRight) {
    EXPECT_FALSE(s->activeSelf());
  }
  for (auto& s : ctrl->stoneLeft) {
    EXPECT_FALSE(s->activeSelf());
  }
}

TEST_F(ControllerTest, TwoRunsInARowStartFromTheAuthoredValues) {
  content_.spawn.speedLvupNeedRow = 2;
  content_.spawn.lvUpNeedRow = 2;
  content_.spawn.blockGrowthNeedRow = 2;
  content_.spawn.riLvupNeedRow = 2;
  RushController* ctrl = StartRun();
  // With each step due every 2 rows, 40 rows give each value about twenty chances to rise or to
  // reach its bound.
  for (int i = 0; i < 40; ++i) {
    ASSERT_FALSE(ctrl->GenerateRow());
  }
  Frames(30, 0.1f);
  // Refers to the first run's record, so it is used only before the game over below; the second
  // run has another one.
  const RushSpawn_SO& raised = *manager_->spawnerData;
  ASSERT_GT(raised.speed, content_.spawn.speed);
  ASSERT_GT(raised.minBlockNum, content_.spawn.minBlockNum);
  ASSERT_GT(raised.randomBlockCount, content_.spawn.randomBlockCount);
  ASSERT_LT(raised.rowIntervalCount, content_.spawn.rowIntervalCount);
  ASSERT_GT(manager_->rowPassCount, 0);

  manager_->GameOver();
  // The rush game is gone only after a frame has been played, so the check on it has to follow
  // this line.
  Frames(1);
  EXPECT_FALSE(manager_->rushGame) << "the rush game outlived its run";
  EXPECT_TRUE(manager_->BlockQueue().empty());

  // Builds a new run, so parts_ and ship_ now name the new objects and ctrl from above must not be
  // used any more.
  RushController* second = StartRun();
  const RushSpawn_SO& fresh = *manager_->spawnerData;
  EXPECT_FLOAT_EQ(fresh.speed, content_.spawn.speed);
  EXPECT_EQ(fresh.minBlockNum, content_.spawn.minBlockNum);
  EXPECT_EQ(fresh.randomBlockCount, content_.spawn.randomBlockCount);
  EXPECT_EQ(fresh.rowIntervalCount, content_.spawn.rowIntervalCount);
  EXPECT_FLOAT_EQ(second->speed, content_.spawn.speed);
  EXPECT_EQ(second->rowIntervalCount, content_.spawn.rowIntervalCount);
  EXPECT_EQ(parts_.spawner->blockMinStrength, content_.spawn.minBlockNum);
  // The spawner holds one more than the record's count: a randomBlockCount of 3 gives 4 here.
  EXPECT_EQ(parts_.spawner->rrCellGrowth, content_.spawn.randomBlockCount + 1);
  EXPECT_EQ(manager_->rowPass, 0);
  EXPECT_EQ(manager_->rowPassCount, 1) << "only the opening row of the new run";
  EXPECT_EQ(manager_->rowOutCount, 0);
}

// ---- a stage run ----

TEST_F(ControllerTest, AStageAtLevelOneHandsOutFiftySevenRowsAndIsClearedWhenTheyHaveLeft) {
  // The stage flag has to be set before the run is built, because the run's distance is already
  // fixed when StartRun returns.
  MakeGameManager();
  gm_->isRushStage = true;
  ASSERT_EQ(gm_->GameLV(), 1);
  content_.spawn.speedBoost = 0;
  RushController* ctrl = StartRun();
  EXPECT_EQ(manager_->rushDistance, 57);
  // Starts at 1 for the opening row, which StartRun has already taken. The loop ends at the first
  // refused request, which rowPassCount counts too, hence 58 there and 57 here.
  int handedOut = 1;
  while (!ctrl->GenerateRow()) ++handedOut;
  EXPECT_EQ(handedOut, 57);
  EXPECT_EQ(manager_->rowPassCount, 58) << "the 58th request is refused";
  // Running out of rows does not end the stage: it is cleared by rows leaving, and all 57 are
  // still in play.
  EXPECT_FALSE(ship_->isDead);
  // Every row leaves; the 57th to leave clears the stage.
  int left = 0;
  // Rows leave from the front, one a frame, so only the first is pushed below the line each time.
  // The limit of 100 ends the loop if a row should fail to leave.
  while (!ctrl->Rows().empty() && left < 100) {
    ctrl->Rows()[0]->transform().SetPosition({0, -500, 0});
    world_->Frame(0.01f);
    ++left;
  }
  EXPECT_EQ(manager_->rowOutCount, 57);
  EXPECT_EQ(gm_->GameLV(), 2);
  EXPECT_TRUE(ship_->isDead) << "a cleared stage stops the lane";
}

}  // namespace
}  // namespace fftest
