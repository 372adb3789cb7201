// The ship's moves: a displacement per order, reached in one frame; barriers and cells it would
// slide into stop it 6 units off their surface; the play area's bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/rush/ship/ship_fixture.h"

namespace fftest {
namespace {

class MoveTest : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    MakeGameManager(2);
    EmptyLane();
  }
  // One order, then the frame in which its tween completes.
  ff::Vector3 Move(ff::Vector3 move) {
    ship_->MoveToPoint(move);
    Step();
    return ShipAt();
  }
};

TEST_F(MoveTest, AnOrderIsADisplacementReachedInOneFrame) {
  BuildShip();
  ASSERT_EQ(ShipAt(), settings_.position);
  EXPECT_EQ(Move({3, -2, 0}), (ff::Vector3{3, 18, 0}));
  EXPECT_EQ(Move({-1.5f, 4, 0}), (ff::Vector3{1.5f, 22, 0}));
  EXPECT_TRUE(ship_->onMove);
  // Physics keeps the body where the tween put it.
  Step(3);
  EXPECT_EQ(ShipAt(), (ff::Vector3{1.5f, 22, 0}));
}

TEST_F(MoveTest, ATinyMoveStopsTheAnimatorAndStillMoves) {
  BuildShip();
  ff::Animator* anim = ship_->shipAnimator.Get();
  ASSERT_TRUE(anim);
  ship_->MoveToPoint({2.5f, 0, 0});
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 2.5f) << "the lateral part, signed";
  Step();
  ship_->MoveToPoint({-0.75f, 0, 0});
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), -0.75f);
  Step();
  Step(5);
  ASSERT_GT(anim->StateTime(), 0.f);
  // Length 0.05: a stop for the animator (its state starts again); the speed keeps its last
  // value, and the ship still moves by the move.
  const ff::Vector3 before = ShipAt();
  ship_->MoveToPoint({0.03f, 0.04f, 0});
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), -0.75f);
  Step();
  EXPECT_EQ(anim->CurrentState(), "Fly");
  EXPECT_EQ(anim->StateTime(), 0.f) << "stopMove was fired";
  const ff::Vector3 after = ShipAt();
  EXPECT_NEAR(after.x - before.x, 0.03f, 1e-5f);
  EXPECT_NEAR(after.y - before.y, 0.04f, 1e-5f);
}

TEST_F(MoveTest, NoMoveWhileTheShipCannotWalk) {
  BuildShip();
  ship_->canWalk = false;
  ship_->onMove = false;
  EXPECT_EQ(Move({10, 10, 0}), settings_.position);
  EXPECT_FALSE(ship_->onMove);
}

struct BorderCase {
  const char* name;
  ff::Vector3 from, move, expected;
};
void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.name; }

class BorderTest : public MoveTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BorderTest, TheShipStaysInThePlayArea) {
  const BorderCase& c = GetParam();
  settings_.position = c.from;
  BuildShip();
  EXPECT_EQ(Move(c.move), c.expected);
  EXPECT_EQ(PlayerController::CheckPointWalkAble(c.from + c.move), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, BorderTest,
    ::testing::Values(BorderCase{"right", {40, 20, 0}, {10, 0, 0}, {45, 20, 0}},
                      BorderCase{"left", {-40, 20, 0}, {-30, 1, 0}, {-45, 21, 0}},
                      BorderCase{"bottom", {0, -10, 0}, {0, -10, 0}, {0, -15, 0}},
                      BorderCase{"top", {0, 170, 0}, {2, 20, 0}, {2, 175, 0}},
                      BorderCase{"corner", {44, 174, 0}, {20, 20, 0}, {45, 175, 0}},
                      BorderCase{"inside", {0, 0, 0}, {45, 175, 0}, {45, 175, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The obstacle test, against a barrier bar 2 wide and 40 high (x from its centre - 1 to + 1).
struct ObstacleCase {
  const char* name;
  float barrierX;        // centre of the bar
  ff::Vector3 move;
  ff::Vector3 expected;  // from the ship at (0, 20)
};
void PrintTo(const ObstacleCase& c, std::ostream* os) { *os << c.name; }

class ObstacleTest : public MoveTest, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(ObstacleTest, StopsSixUnitsOffTheSurfaceItWouldCross) {
  const ObstacleCase& c = GetParam();
  MakeBarrier({c.barrierX, 20, 0}, {2, 40});
  BuildShip();
  const ff::Vector3 end = Move(c.move);
  EXPECT_NEAR(end.x, c.expected.x, 1e-3f);
  EXPECT_NEAR(end.y, c.expected.y, 1e-3f);
  EXPECT_EQ(end.z, 0.f) << "the ship keeps its depth";
}

INSTANTIATE_TEST_SUITE_P(
    Barriers, ObstacleTest,
    ::testing::Values(
        // Dragged sideways into a bar whose left side is at x 14: 6 units off it.
        ObstacleCase{"dragged_right_into_a_barrier", 15, {30, 0, 0}, {8, 20, 0}},
        ObstacleCase{"dragged_left_into_a_barrier", -15, {-25, 0, 0}, {-8, 20, 0}},
        // A diagonal drag: stopped where its line meets the bar, 6 off it.
        ObstacleCase{"dragged_up_and_right", 15, {28, 14, 0}, {8, 27, 0}},
        // A purely vertical move next to a bar 5 units to the left: the cast looks 6 to the left,
        // meets the bar's right side at x -5 and puts the ship 6 off it.
        ObstacleCase{"vertical_move_beside_a_barrier_on_the_left", -6, {0, 3, 0}, {1, 22.5f, 0}},
        // The same bar 5 units to the right is not looked for by a vertical move.
        ObstacleCase{"vertical_move_beside_a_barrier_on_the_right", 6, {0, 3, 0}, {0, 23, 0}},
        // A small rightward move still looks 6 units to the right.
        ObstacleCase{"small_move_towards_a_near_barrier", 6, {1, 0, 0}, {-1, 20, 0}},
        // Out of reach: the move is made as given.
        ObstacleCase{"barrier_out_of_reach", 40, {20, 0, 0}, {20, 20, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveTest, ASideMoveIntoABoxStopsOffItAndADeadBoxStopsNothing) {
  // A box to the right of the ship, level with it (its left side at x 11).
  BlockCell* box = MakeCell({20, 20, 0});
  BuildShip();
  EXPECT_NEAR(Move({25, 0, 0}).x, 5.f, 1e-3f);
  // The box dies: it no longer blocks a sideways move.
  box->SetStrength(0);
  ASSERT_TRUE(box->CheckDeath());
  EXPECT_NEAR(Move({25, 0, 0}).x, 30.f, 1e-3f);
}

TEST_F(MoveTest, OtherCollidersDoNotStopAMove) {
  ff::GameObject* other = MakeBarrier({15, 20, 0}, {2, 40});
  other->tag = "Decor";
  BuildShip();
  EXPECT_NEAR(Move({30, 0, 0}).x, 30.f, 1e-3f);
}

TEST_F(MoveTest, ABarrierPieceOfTheLaneStopsASidewaysDrag) {
  // A cell in the next column right with its left-hand pieces showing: the pieces hang in the
  // gap between the columns, level with the ship.
  BlockCell* cell = MakeCell({20, 30, 0});
  cell->brObj->SetActive(true);
  for (size_t i = 1; i < cell->barriers.size(); i += 2) cell->barriers[i]->SetActive(true);
  BuildShip();
  ff::RaycastHit hit;
  ASSERT_TRUE(ff::Physics::Linecast(ShipAt(), ShipAt() + ff::Vector3{30, 0, 0}, hit, true));
  ASSERT_EQ(hit.tag(), "Barrier");
  const float surface = hit.point.x;
  EXPECT_LT(surface, 11.f) << "the barrier stands in the gap, before the box";
  EXPECT_NEAR(Move({30, 0, 0}).x, surface - 6, 1e-3f);
}

}  // namespace
}  // namespace fftest
