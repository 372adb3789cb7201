// A long run of the shipped course with the shipped ship pressing every box of the middle
// column: once the lane has settled, its frames allocate nothing (contacts, glow, sounds,
// shake, burst, tip), and a ship moved every frame adds none either.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/time.h"
#include "core/camera_rig.h"
#include "tests/rush/ship/ship_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

// Sends the ship a small move every frame, as a finger resting on the screen does (a move of
// no length is a stop for the animator).
class Tremble : public ff::Component {
 public:
  PlayerController* ship = nullptr;
  int ExecutionOrder() const override { return Script::order::Hud; }
  void Update() override {
    if (ship && !ship->isDead) ship->MoveToPoint({(++n % 2 == 0 ? 0.02f : -0.02f), 0, 0});
  }
  int n = 0;
};

class ShipSteady : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadRushContent(kShipped, &content_, &error)) << error;
    settings_ = content_.ship;
    MakeGameManager(14);  // the strongest ship, so rows keep going round while it presses
    world_->BeginBatch();
    ff::GameObject* rig = world_->CreateObject("CameraRig");
    rig->AddComponent<Script::CameraRig>();
    world_->EndBatch();
    AddCameraShake(rig, settings_);
    BuildRun();
    BuildShip();
    stats_->SetShield(1'000'000'000);
  }
};

TEST_F(ShipSteady, PressingFramesAllocateNothing) {
  world_->CreateObject("Finger", game_)->AddComponent<Tremble>()->ship = ship_;
  Run(240.f, 1.f / 60.f);  // warm up: the difficulty has settled and every row has gone round
  const int32_t shield = stats_->Shield();
  const int32_t out = manager_->rowOutCount;
  const long before = AllocationCount();
  Run(120.f, 1.f / 60.f);
  const long allocations = AllocationCount() - before;
  EXPECT_LT(stats_->Shield(), shield) << "the ship pressed boxes";
  EXPECT_GT(manager_->rowOutCount - out, 30) << "rows went round";
  EXPECT_FALSE(ship_->isDead);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace fftest
