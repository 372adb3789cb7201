// The rush manager's end of a run: the lose routine and its wait, the win, their analytics
// events and the interstitial whose callback opens the result popup, the best run, the game over
// back to the merge mode; each run ends once, and the next one starts from the authored values.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ui_manager.h"
#include "tests/rush/ship/ship_fixture.h"

namespace fftest {
namespace {

using EventList = std::vector<std::pair<std::string, std::string>>;

class ManagerTest : public ShipTest {
 protected:
  // The shield runs out now: the stats start the lose routine.
  void Lose() {
    stats_->SetShield(1);
    stats_->GetDamage(1.5f);
    ASSERT_LE(stats_->Shield(), 0);
  }
  // A row object to hand back as having left the lane.
  BlockRow* LooseRow() { return world_->CreateObject("Row", game_)->AddComponent<BlockRow>(); }
};

TEST_F(ManagerTest, ALossWaitsThenSendsItsEventsAsksForTheAdAndCountsTheRun) {
  MakeGameManager(4);
  Script::SaveManager::Save(3, "RushPlayTime");
  MakePopupManager();
  HoldInterstitials();
  EmptyLane();
  BuildShip();
  Step();
  manager_->rowPass = 12;
  Lose();
  // At once: the ship is gone and the lane stops; nothing is sent yet.
  EXPECT_TRUE(ship_->isDead);
  EXPECT_TRUE(manager_->RunEnded());
  EXPECT_TRUE(Events().empty());
  ff::GameObject* stone = world_->CreateObject("Stone", game_);
  ctrl_->stoneLeft.emplace_back(stone);
  Run(0.6f, kStep);
  EXPECT_TRUE(Events().empty()) << "the wait is 0.7 s";
  EXPECT_TRUE(stone->activeSelf());
  Run(0.15f, kStep);
  EXPECT_FALSE(stone->activeSelf()) << "the lane is hidden after the wait";
  const EventList expected{{"Character Die", "number:3   rank:4   distance:12"},
                        {"Level_Archieved_3", ""},
                        {"Show Ad Int", "number3"}};
  EXPECT_EQ(Events(), expected);
  ASSERT_EQ(adAskedAfterEvents_, (std::vector<size_t>{2})) << "the interstitial comes between the run-count events";
  EXPECT_EQ(Script::SaveManager::GetInt("RushPlayTime"), 4);
  // The result popup waits for the ad.
  EXPECT_TRUE(Shown<RushFinishPopup>("RushFinish").empty());
  pendingAds_[0]();
  auto shown = Shown<RushFinishPopup>("RushFinish");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->passRow, 12);
  EXPECT_EQ(shown[0]->newScoreText->text, "12");
  // The ad layer calling back again, or reporting a failure, opens nothing more.
  pendingAds_[0]();
  manager_->InsertAdFail();
  EXPECT_EQ(Shown<RushFinishPopup>("RushFinish").size(), 1u);
}

// Runs 1 to 5 and every fifth send "Level_Archieved_" with their number.
TEST_F(ManagerTest, RunCountEventsGoOutForTheFirstRunsAndEveryFifth) {
  MakeGameManager(1);
  struct Case {
    int32_t run;
    bool sent;
  } cases[] = {{1, true}, {2, true}, {4, true}, {5, true}, {6, false}, {9, false}, {10, true}, {11, false}, {25, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    Script::SaveManager::Save(c.run, "RushPlayTime");
    EmptyLane();
    BuildShip();
    Step();
    const size_t before = Events().size();
    Lose();
    Run(1.f, kStep);
    const EventList events = Events();
    ASSERT_GE(events.size(), before + 2);
    const std::string number = std::to_string(c.run);
    EventList mine(events.begin() + static_cast<std::ptrdiff_t>(before), events.end());
    EventList expected{{"Character Die", "number:" + number + "   rank:1   distance:0"}};
    if (c.sent) expected.emplace_back("Level_Archieved_" + number, "");
    expected.emplace_back("Show Ad Int", "number" + number);
    EXPECT_EQ(mine, expected);
    EXPECT_EQ(Script::SaveManager::GetInt("RushPlayTime"), c.run + 1);
    manager_->GameOver();
    Step();
  }
}

TEST_F(ManagerTest, AStageAtLevelOneHandsOutFiftySevenRowsAndAStrongShipClearsIt) {
  MakeGameManager(14);  // force 70, shield 140: boxes of this course last a frame or two
  gm_->isRushStage = true;
  ASSERT_EQ(gm_->GameLV(), 1);
  content_.spawn.speed = content_.spawn.maxSpeed = 100;
  content_.spawn.speedBoost = 0;
  content_.spawn.rowIntervalCount = content_.spawn.minRowInterval = 3;
  MakePopupManager();
  HoldInterstitials();
  BuildRun();
  BuildShip();
  int frames = 0;
  while (pendingAds_.empty() && frames < 64 * 120) {
    Step();
    ++frames;
  }
  ASSERT_EQ(pendingAds_.size(), 1u) << "the stage ended";
  EXPECT_GT(stats_->Shield(), 0) << "won, not lost";
  EXPECT_EQ(manager_->rushDistance, 57);
  EXPECT_EQ(manager_->rowPassCount, 58) << "57 rows handed out, the 58th refused";
  EXPECT_EQ(manager_->rowOutCount, 57);
  EXPECT_EQ(manager_->rowPass, 57);
  EXPECT_EQ(gm_->GameLV(), 2);
  EXPECT_EQ(Script::SaveManager::GetInt("GameLv"), 2);
  EXPECT_TRUE(manager_->StageCleared());
  EXPECT_TRUE(ship_->isDead) << "the lane stops";
  EXPECT_FALSE(ship_->ShipModel()->activeSelf()) << "the ship disappears at once";
  // A win: no wait, and "Show Ad Int" goes out before the ad is asked for.
  const EventList expected{{"Character Die", "number:1   rank:14   distance:57"},
                        {"Level_Archieved_1", ""},
                        {"Show Ad Int", "number1"}};
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(adAskedAfterEvents_, (std::vector<size_t>{3}));
  EXPECT_EQ(Script::SaveManager::GetInt("RushPlayTime"), 2);
  pendingAds_[0]();
  auto stage = Shown<RecordingStagePopup>("StageOver");
  ASSERT_EQ(stage.size(), 1u);
  EXPECT_EQ(stage[0]->outcome, "Success;");
  EXPECT_TRUE(Shown<RushFinishPopup>("RushFinish").empty());
  // The lane stays as it was when the stage ended.
  const int32_t out = manager_->rowOutCount;
  Step(64);
  EXPECT_EQ(manager_->rowOutCount, out);
}

// Cleared on the result popup exactly when the stage level went up.
struct StageCase {
  const char* name;
  int32_t rowPass;       // rows that passed the ship
  int32_t rowsOut;       // rows that left the lane before the end
  bool lost;             // the shield ran out
  bool lastRowLeaves;    // then the 57th row leaves
  bool cleared;
};
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

class StageEnd : public ManagerTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageEnd, SaysClearedExactlyWhenTheStageLevelWasRaised) {
  const StageCase& c = GetParam();
  MakeGameManager(2);
  gm_->isRushStage = true;
  MakePopupManager();
  EmptyLane();
  BuildShip();
  Step();
  ASSERT_EQ(manager_->rushDistance, 57);
  manager_->rowPass = c.rowPass;
  manager_->rowOutCount = c.rowsOut;
  if (c.lost) Lose();
  if (c.lastRowLeaves) manager_->RowOutBound(LooseRow());
  Run(1.f, kStep);
  EXPECT_EQ(gm_->GameLV(), c.cleared ? 2 : 1);
  EXPECT_EQ(manager_->StageCleared(), c.cleared);
  auto stage = Shown<RecordingStagePopup>("StageOver");
  ASSERT_EQ(stage.size(), 1u);
  EXPECT_EQ(stage[0]->outcome, c.cleared ? "Success;" : "Fail;");
  EXPECT_EQ(Named("Character Die"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, StageEnd,
    ::testing::Values(StageCase{"the_last_row_leaves", 57, 56, false, true, true},
                      StageCase{"lost_after_forty_rows", 40, 30, true, false, false},
                      // Every row went past the ship, but it was lost before the last one left.
                      StageCase{"lost_with_every_row_passed", 57, 56, true, false, false},
                      // Lost, and then the last row leaves: the run is over, nothing is raised.
                      StageCase{"lost_then_the_last_row_leaves", 57, 56, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, ALossAndAWinCannotBothEndARun) {
  MakeGameManager(1);
  MakePopupManager();
  EmptyLane();
  BuildShip();
  Step();
  // Lost first: the win that comes during the wait does nothing.
  Lose();
  manager_->PlayerWin();
  Run(1.f, kStep);
  EXPECT_EQ(Named("Character Die"), 1);
  EXPECT_EQ(Named("Show Ad Int"), 1);
  EXPECT_EQ(Script::SaveManager::GetInt("RushPlayTime"), 2);
  EXPECT_EQ(Shown<RushFinishPopup>("RushFinish").size(), 1u);
  manager_->GameOver();
  Step();

  // Won first: a shield spent afterwards starts no lose routine.
  EmptyLane();
  BuildShip();
  Step();
  manager_->PlayerWin();
  EXPECT_TRUE(ship_->isDead);
  stats_->SetShield(1);
  stats_->GetDamage(1.5f);
  ff::GameObject* stone = world_->CreateObject("Stone", game_);
  ctrl_->stoneLeft.emplace_back(stone);
  Run(1.f, kStep);
  EXPECT_TRUE(stone->activeSelf()) << "a won lane stays in view";
  EXPECT_EQ(Named("Character Die"), 2);
  EXPECT_EQ(Script::SaveManager::GetInt("RushPlayTime"), 3);
  EXPECT_EQ(Shown<RushFinishPopup>("RushFinish").size(), 2u) << "one for each run";
}

TEST_F(ManagerTest, ASecondGameOverDoesNothing) {
  MakeGameManager(1);
  std::vector<std::string> broadcast;
  ff::ViewSystem::Instance()->AddListener("", [&](std::string_view e) { broadcast.emplace_back(e); });
  RecordingRushHud* hud = MakeRecordingHud();
  auto released = [hud] { return std::count(hud->calls.begin(), hud->calls.end(), "release"); };
  EmptyLane();
  BuildShip();
  Step();
  manager_->rowPass = 12;
  Lose();
  Run(1.f, kStep);
  manager_->GameOver();
  EXPECT_EQ(Script::SaveManager::GetInt("TopRow"), 12);
  EXPECT_EQ(broadcast, (std::vector<std::string>{"Fade"}));
  EXPECT_EQ(released(), 1);
  EXPECT_FALSE(manager_->rushGame);
  // A double tap, or the popup's other button: nothing more happens.
  manager_->rowPass = 30;
  gm_->gameMsg = "Something";
  manager_->GameOver();
  Step();
  EXPECT_EQ(Script::SaveManager::GetInt("TopRow"), 12);
  EXPECT_EQ(broadcast.size(), 1u);
  EXPECT_EQ(released(), 1);
  EXPECT_EQ(gm_->gameMsg, "Something");
  // A new run's game over works again.
  EmptyLane();
  BuildShip();
  Step();
  manager_->rowPass = 40;
  manager_->GameOver();
  EXPECT_EQ(broadcast.size(), 2u);
  EXPECT_EQ(Script::SaveManager::GetInt("TopRow"), 40);
}

TEST_F(ManagerTest, WithTheViewManagerTheRushModeDecidesWhetherAGameOverActs) {
  MakeGameManager(1);
  world_->BeginBatch();
  auto* ui = world_->CreateObject("UIManager")->AddComponent<Script::UIManager>();
  world_->EndBatch();
  std::vector<std::string> broadcast;
  ff::ViewSystem::Instance()->AddListener("", [&](std::string_view e) { broadcast.emplace_back(e); });
  EmptyLane();
  BuildShip();
  ui->currentType = Script::UIType::rush;
  manager_->GameOver();
  EXPECT_EQ(ui->currentType, Script::UIType::start);
  manager_->GameOver();
  EXPECT_EQ(broadcast.size(), 1u) << "during the fade back it does nothing";
  // The rush mode shown again (even with no rush game to clone): its way back works.
  ui->currentType = Script::UIType::rush;
  manager_->GameOver();
  EXPECT_EQ(broadcast.size(), 2u);
}

TEST_F(ManagerTest, TwoRunsInARowStartFromTheAuthoredValues) {
  MakeGameManager(3);
  content_.spawn.speedLvupNeedRow = 2;
  content_.spawn.blockGrowthNeedRow = 2;
  content_.spawn.riLvupNeedRow = 2;
  content_.spawn.lvUpNeedRow = 2;
  MakePopupManager();
  BuildRun();
  BuildShip();
  const int32_t authoredShield = stats_->Shield();
  ASSERT_EQ(authoredShield, 30);
  for (int i = 0; i < 30; ++i) parts_.controller->GenerateRow();
  Run(20.f, kStep);
  ASSERT_GT(manager_->spawnerData->speed, content_.spawn.speed);
  ASSERT_LT(stats_->Shield(), authoredShield) << "the first run pressed boxes";
  ship_->MoveToPoint({20, 30, 0});
  Step();
  Lose();
  Run(1.f, kStep);
  const ff::Ref<ff::GameObject> first(game_);
  manager_->GameOver();
  Step();
  ASSERT_FALSE(first) << "the first run's game is gone";

  BuildRun();
  BuildShip();
  EXPECT_EQ(stats_->Shield(), authoredShield);
  EXPECT_FLOAT_EQ(stats_->PendingDamage(), 0.f);
  EXPECT_EQ(ShipAt(), settings_.position);
  EXPECT_FALSE(ship_->isDead);
  EXPECT_TRUE(ship_->canWalk);
  EXPECT_TRUE(ship_->targets.empty());
  EXPECT_FLOAT_EQ(ship_->FresnelPower(), settings_.fresnelPower);
  EXPECT_FALSE(manager_->RunEnded());
  EXPECT_EQ(manager_->player.Get(), ship_);
  const RushSpawn_SO& fresh = *manager_->spawnerData;
  EXPECT_FLOAT_EQ(fresh.speed, content_.spawn.speed);
  EXPECT_EQ(fresh.minBlockNum, content_.spawn.minBlockNum);
  EXPECT_EQ(fresh.rowIntervalCount, content_.spawn.rowIntervalCount);
  EXPECT_EQ(fresh.randomBlockCount, content_.spawn.randomBlockCount);
  EXPECT_FLOAT_EQ(parts_.controller->speed, content_.spawn.speed);
  EXPECT_EQ(manager_->rowPass, 0);
  EXPECT_EQ(manager_->rowPassCount, 1);
  EXPECT_EQ(manager_->rowOutCount, 0);
  EXPECT_TRUE(parts_.controller->rowCanMove);
}

TEST_F(ManagerTest, TheBestRunIsKeptAtGameOverAndAtQuit) {
  MakeGameManager(1);
  struct Run {
    int32_t rows;
    int32_t best;
  } runs[] = {{12, 12}, {9, 12}, {12, 12}, {13, 13}};
  for (const auto& r : runs) {
    EmptyLane();
    BuildShip();
    Step();
    manager_->rowPass = r.rows;
    manager_->GameOver();
    EXPECT_EQ(Script::SaveManager::GetInt("TopRow"), r.best);
    Step();
  }
  // Quitting in the middle of a better run keeps it; a worse one changes nothing.
  EmptyLane();
  BuildShip();
  Step();
  manager_->rowPass = 20;
  EXPECT_EQ(manager_->TopRowPass(), 13) << "never changed during a run";
  world_->Quit();
  EXPECT_EQ(Script::SaveManager::GetInt("TopRow"), 20);
  manager_->rowPass = 5;
  world_->Quit();
  EXPECT_EQ(Script::SaveManager::GetInt("TopRow"), 20);
}

TEST_F(ManagerTest, TheShipMeetsTheHudBeforeTheControllerRegisters) {
  MakeGameManager(1);
  RecordingRushHud* hud = MakeRecordingHud();
  const std::vector<std::string>& calls = hud->calls;
  hud->onRegister = [&](PlayerController& ship) {
    EXPECT_EQ(manager_->player.Get(), &ship) << "already the manager's player";
    EXPECT_FALSE(manager_->rushCtrl) << "before the controller takes its ship";
  };
  EmptyLane();
  BuildShip();
  EXPECT_EQ(calls, (std::vector<std::string>{"register", "text"}));
  EXPECT_EQ(hud->player.Get(), ship_->gameObject()) << "the view manager's HUD took the ship";
  EXPECT_TRUE(hud->HasMouseAction()) << "and sends it its moves";
  EXPECT_EQ(ctrl_->playerCtrl.Get(), ship_) << "the controller took the ship from the manager";
  manager_->GameOver();
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"register", "text", "release", "remove"}))
      << "the HUD lets go at game over; the ship leaves with its run";
  EXPECT_FALSE(hud->player);
  EXPECT_FALSE(hud->HasMouseAction()) << "the gone ship takes no moves";
}

}  // namespace
}  // namespace fftest
