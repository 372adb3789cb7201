// The ship's numbers: taken from the current ship (or the basic ship), the shield damage
// accumulator, the spent shield that starts the end of the run once.
#include <gtest/gtest.h>

#include <limits>

#include "tests/rush/ship/ship_fixture.h"

namespace fftest {
namespace {

class StatsTest : public ShipTest {};

TEST_F(StatsTest, TakesTheNumbersOfTheCurrentShip) {
  MakeGameManager(3);  // level 3: shield 30, force 15, defence 3
  EmptyLane();
  BuildShip();
  EXPECT_EQ(stats_->Shield(), 30);
  EXPECT_EQ(stats_->Force(), 15);
  EXPECT_EQ(stats_->Defence(), 3);
  EXPECT_EQ(stats_->Ability(), 0) << "never set from the ship data";
  ASSERT_TRUE(stats_->shipData);
  ASSERT_TRUE(stats_->shipTempData);
  EXPECT_NE(stats_->shipTempData.get(), stats_->shipData.get()) << "a copy of its own";
  EXPECT_EQ(stats_->shipTempData->shipLv, 3);
  // Damage to this run's numbers never reaches the level table.
  stats_->SetShield(1);
  EXPECT_EQ(gm_->PlayerData()->shield, 30);
}

TEST_F(StatsTest, FallsBackToTheBasicShipWithoutShipData) {
  // No game state at all, then a game state whose table is empty.
  for (bool withGame : {false, true}) {
    SCOPED_TRACE(withGame ? "empty level table" : "no game state");
    FreshProgram();
    if (withGame) {
      world_->BeginBatch();
      gm_ = world_->CreateObject("GameManager")->AddComponent<Script::GameManager>();
      world_->EndBatch();
      ASSERT_EQ(gm_->PlayerData(), nullptr);
    }
    manager_ = nullptr;
    EmptyLane();
    BuildShip();
    EXPECT_EQ(stats_->Shield(), settings_.basicShield);
    EXPECT_EQ(stats_->Force(), settings_.basicForce);
    EXPECT_EQ(stats_->Defence(), settings_.basicDefence);
    ASSERT_TRUE(stats_->shipTempData);
    EXPECT_EQ(stats_->shipTempData->name, settings_.basicName);
    EXPECT_NE(stats_->shipTempData.get(), stats_->basicShip.get());
    EXPECT_TRUE(ship_->ShipModel()) << "the basic ship is drawn too";
    world_->DestroyImmediate(game_);
  }
}

// The accumulator: the whole part of the sum is charged, the fraction dropped once the sum
// passes 1 (a sum of exactly 1 is charged and kept).
struct DamageCase {
  const char* name;
  int32_t shield;
  std::vector<float> hits;
  std::vector<int32_t> shieldAfter;  // after each hit
  float pendingAtEnd;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class StatsDamage : public ShipTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StatsDamage, ChargesTheWholePartOfTheSum) {
  const DamageCase& c = GetParam();
  MakeGameManager(1);
  EmptyLane();
  BuildShip();
  stats_->SetShield(c.shield);
  for (size_t i = 0; i < c.hits.size(); ++i) {
    stats_->GetDamage(c.hits[i]);
    EXPECT_EQ(stats_->Shield(), c.shieldAfter[i]) << "after hit " << i + 1;
  }
  EXPECT_FLOAT_EQ(stats_->PendingDamage(), c.pendingAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, StatsDamage,
    ::testing::Values(
        // 0.3 s frames at a rate of 1: 0.3, 0.6, 0.9 wait; 1.2 charges 1 and starts again.
        DamageCase{"fractions_pass_one", 10, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, {10, 10, 10, 9, 9}, 0.3f},
        // Exactly 1 is charged and kept, so the next half charges again.
        DamageCase{"exactly_one_is_kept", 10, {0.5f, 0.5f, 0.5f, 0.5f}, {10, 9, 8, 8}, 0.5f},
        DamageCase{"whole_hits", 10, {2.f, 3.f}, {8, 5}, 0.f},
        DamageCase{"fraction_beyond_a_point_is_dropped", 10, {1.75f, 0.5f}, {9, 9}, 0.5f},
        DamageCase{"nothing_for_a_spent_shield", 0, {5.f, 5.f}, {0, 0}, 0.f},
        DamageCase{"overkill_stops_below_zero", 2, {7.f, 1.f}, {-5, -5}, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatsTest, ASpentShieldStartsTheLoseRoutineOnce) {
  MakeGameManager(1);
  EmptyLane();
  BuildShip();
  stats_->SetShield(1);
  ff::Log::StartCapture();
  // Shield 1, rate 1, frames of 0.3 s: the fourth step spends it.
  for (int i = 0; i < 3; ++i) stats_->GetDamage(0.3f);
  EXPECT_FALSE(manager_->RunEnded());
  stats_->GetDamage(0.3f);
  const auto lines = ff::Log::StopCapture();
  EXPECT_EQ(stats_->Shield(), 0);
  EXPECT_FLOAT_EQ(stats_->PendingDamage(), 0.f) << "the accumulator starts again";
  EXPECT_TRUE(ff::Log::Captured("shield 0"));
  EXPECT_TRUE(manager_->RunEnded()) << "the lose routine has begun";
  EXPECT_TRUE(ship_->isDead);
  // More damage is refused, and a second death check starts nothing new.
  stats_->GetDamage(5.f);
  stats_->CheckDeath();
  Run(1.f, kStep);
  int shieldLines = 0;
  for (const auto& l : lines) shieldLines += l.rfind("shield ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(shieldLines, 1);
  int dies = 0;
  for (const auto& e : Events()) dies += e.first == "Character Die" ? 1 : 0;
  EXPECT_EQ(dies, 1) << "one run, one end";
}

TEST_F(StatsTest, HealAndEnergyNeverWrapTheShield) {
  MakeGameManager(1);
  EmptyLane();
  BuildShip();
  stats_->GetHeal(7);
  EXPECT_EQ(stats_->Shield(), 17);
  stats_->SetShield(std::numeric_limits<int32_t>::max() - 1);
  stats_->GetHeal(5);
  EXPECT_EQ(stats_->Shield(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(AddShield(-3, 5), 2);
  EXPECT_EQ(AddShield(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace fftest
