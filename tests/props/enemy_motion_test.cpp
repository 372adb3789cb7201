// The props that move on their own: the bobbing prop, the swaying tower, the projectile flying
// ahead through its Rigidbody and its end after its lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/props/props_fixture.h"

namespace fftest {
namespace {

constexpr float kPi = 3.14159265f;

class EnemyMotionTest : public PropsTest {};

TEST_F(EnemyMotionTest, ARandomMoverBobsAlongTheDiagonalWithinItsAmplitude) {
  ff::GameObject* go = world_->CreateObject("Bobber");
  const ff::Vector3 start{-56, 30, 2};
  go->transform.SetPosition(start);
  auto* bob = go->AddComponent<EnemyRandomMover>();
  bob->amplitude = 2;
  bob->timeMove = 1.7f;
  float most = 0;
  for (int i = 0; i < 64 * 8; ++i) {
    Step();
    const ff::Vector3 d = go->transform.Position() - start;
    ASSERT_LE(std::fabs(d.x), 2.f + 1e-4f) << i;
    ASSERT_NEAR(d.x, d.y, 1e-5f) << i;  // one offset on every axis (up to the rounding of each sum)
    ASSERT_NEAR(d.x, d.z, 1e-5f) << i;
    // Exactly the rule: amplitude x sin(t x timeMove) off its start.
    ASSERT_NEAR(d.x, 2 * std::sin(static_cast<float>(Now()) * 1.7f), 1e-4f) << i;
    most = std::max(most, std::fabs(d.x));
  }
  EXPECT_GT(most, 1.99f) << "it reaches its amplitude";
  EXPECT_EQ(bob->myPosition, start);
}

// The yaw is a running sum of amplitude x sin(t x timeMove) per step: it swings from the start
// to one side, about 2 x amplitude / (timeMove x step) degrees at the peak, and back at the
// end of each period. The vertical axis stays where it was, for an upright tower and for one
// stood up on a tilted mount (as the lane's is).
TEST_F(EnemyMotionTest, ATowerSwaysAboutItsVerticalAxisAndReturns) {
  const ff::Quaternion mounts[] = {ff::Quaternion::AngleAxis(30, {0, 1, 0}),
                                   ff::Quaternion::AngleAxis(25, {0, 0, 1}) * ff::Quaternion::AngleAxis(-90, {1, 0, 0})};
  for (const ff::Quaternion& mount : mounts) {
    Fresh();
    ff::GameObject* base = world_->CreateObject("Mount");
    base->transform.SetRotation(mount);
    ff::GameObject* turret = world_->CreateObject("Turret", base);
    auto* tower = turret->AddComponent<EnemyTower_01>();
    tower->amplitude = 0.35f;
    tower->timeMove = 2 * kPi;  // one swing a second
    Step();
    const ff::Quaternion start = tower->Originalrotation;
    EXPECT_LT(ff::Quaternion::Angle(start, mount), 0.01f) << "its rotation on its first frame";
    const ff::Vector3 up = base->transform.Up();
    float peak = 0;
    for (int i = 1; i <= 64; ++i) {
      Step();
      const ff::Quaternion now = turret->transform.Rotation();
      ASSERT_LT(std::acos(std::clamp(ff::Vector3::Dot(turret->transform.Up(), up), -1.f, 1.f)) * 180 / kPi, 0.05f)
          << "it turns only about its vertical axis, step " << i;
      const float yaw = ff::Quaternion::Angle(start, now);
      peak = std::max(peak, yaw);
      if (i == 32) {
        EXPECT_NEAR(yaw, 2 * 0.35f / (2 * kPi * kStep), 1.f) << "the peak, half a period in";
      }
    }
    EXPECT_NEAR(peak, 2 * 0.35f / (2 * kPi * kStep), 1.f);
    EXPECT_LT(ff::Quaternion::Angle(start, turret->transform.Rotation()), 0.5f) << "back after a whole period";
    EXPECT_NEAR(tower->myRotation.x, 0, 1e-5f);
    EXPECT_NEAR(tower->myRotation.z, 0, 1e-5f);
  }
}

// A projectile gets forward x speed on its first frame and then goes where physics carries it.
TEST_F(EnemyMotionTest, AProjectileFliesAlongItsForwardAxisAtItsSpeed) {
  const ff::Quaternion facings[] = {
      ff::Quaternion::AngleAxis(180, {0, 0, 1}) * ff::Quaternion::AngleAxis(-90, {1, 0, 0}),  // down the lane
      ff::Quaternion::AngleAxis(-90, {1, 0, 0}),                                               // up the lane
      ff::Quaternion::AngleAxis(90, {0, 1, 0}),                                                // along +x
      ff::Quaternion::AngleAxis(30, {0, 0, 1}) * ff::Quaternion::AngleAxis(90, {1, 0, 0}),     // slanted
  };
  content_.bullet.speed = 32;
  content_.bullet.lifetime = 5;
  const ff::Template shot = Props::ShotTemplate("Bullet", content_.bullet);
  for (const ff::Quaternion& facing : facings) {
    Fresh();
    const ff::Vector3 from{56, 100, 0};
    ff::GameObject* go = ff::Instantiate(shot, from, facing);
    const ff::Vector3 forward = facing * ff::Vector3{0, 0, 1};
    auto* body = go->GetComponent<ff::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->bodyType, ff::BodyType::Kinematic);
    EXPECT_NEAR(body->Velocity().x, forward.x * 32, 1e-3f);
    EXPECT_NEAR(body->Velocity().y, forward.y * 32, 1e-3f);
    Step(64);
    const ff::Vector3 moved = go->transform.Position() - from;
    EXPECT_NEAR(moved.x, forward.x * 32, 1e-2f) << "a second at 32 units a second";
    EXPECT_NEAR(moved.y, forward.y * 32, 1e-2f);
    EXPECT_EQ(go->tag, Props::kShotTag);
  }
}

// Lifetime 3: the copy is out until 3 s after the shot and back in its pool (inactive, under
// the pool again) from then; a plain clone is destroyed then.
TEST_F(EnemyMotionTest, AShotIsGoneItsLifetimeAfterItWasFired) {
  content_.bullet.lifetime = 3;
  const ff::Template shot = Props::ShotTemplate("Bullet", content_.bullet);
  auto* pool = world_->CreateObject("Pool", shots_)->AddComponent<Props::PropPool>();
  pool->Fill(shot, 2);
  Step(10);
  const double fired = Now();
  ff::GameObject* copy = pool->Take({56, 100, 0}, {}, nullptr);
  ff::GameObject* plain = ff::Instantiate(shot, {-56, 100, 0});
  ff::Ref<ff::GameObject> plainRef(plain);
  ASSERT_TRUE(copy);
  EXPECT_EQ(pool->Out(), 1);
  Step(3 * 64 - 1);
  EXPECT_DOUBLE_EQ(Now(), fired + 3 - kStep);
  EXPECT_TRUE(copy->activeSelf()) << "still flying a step before its time";
  EXPECT_TRUE(plainRef) << "the plain clone too";
  Step();
  EXPECT_DOUBLE_EQ(Now(), fired + 3);
  EXPECT_FALSE(copy->activeSelf()) << "back 3 s after the shot";
  EXPECT_EQ(copy->parent(), pool->gameObject());
  EXPECT_EQ(pool->Out(), 0);
  EXPECT_EQ(pool->Free(), 2);
  EXPECT_FALSE(plainRef) << "the clone is destroyed at the end of that frame";
  // Taken again, it lives a whole lifetime again.
  ff::GameObject* again = pool->Take({56, 100, 0}, {}, nullptr);
  ASSERT_TRUE(again);
  Step(3 * 64 - 1);
  EXPECT_TRUE(again->activeSelf());
  Step();
  EXPECT_FALSE(again->activeSelf());
}

}  // namespace
}  // namespace fftest
