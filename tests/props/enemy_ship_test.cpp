// The ships' cadences, checked at every physics step against the game time with strict
// comparisons: bursts of EnemyShip_03, the weapons of EnemyShip_02 and EnemyShip_01, where the
// shots appear and how they face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/props/props_fixture.h"

namespace fftest {
namespace {

using Props::PropKind;
using Props::PropSettings;

PropSettings Ship(PropKind kind) {
  PropSettings p;
  p.kind = kind;
  p.position = {56, 60, 0};
  p.size = 8;
  return p;
}

class EnemyShipTest : public PropsTest {};

struct BurstCase {
  const char* name;
  int32_t fireCount;
  float fireRate, fireCountTime;
  int volleysPerBurst;  // fireCount - 1, or none
};

// A burst is fireCount - 1 double volleys, each fireRate (and at most a step) after the one
// before; the next burst's first volley comes fireRate + fireCountTime after the burst's last
// (the wait for the burst to end, then the pause), give or take a step each.
TEST_F(EnemyShipTest, Ship03FiresBurstsOfFireCountLessOneDoubleVolleys) {
  const BurstCase cases[] = {
      {"four, 0.2 apart, 2 s pause", 4, 0.2f, 2.f, 3},
      {"two: single volleys", 2, 0.3f, 0.5f, 1},
      {"a rate of whole steps (0.25)", 3, 0.25f, 1.f, 2},
      {"six, no pause", 6, 0.1f, 0.f, 5},
      {"one: never", 1, 0.2f, 2.f, 0},
      {"zero: never", 0, 0.2f, 2.f, 0},
  };
  for (const BurstCase& bc : cases) {
    SCOPED_TRACE(bc.name);
    Fresh();
    PropSettings p = Ship(PropKind::Ship03);
    p.fireCount = bc.fireCount;
    p.fireRate = bc.fireRate;
    p.fireCountTime = bc.fireCountTime;
    // The other weapons as slow as can be: they fire once at the start and not again.
    p.fireRateBigBullets = p.fireRateRocket = p.fireRateTorpedo = p.fireRateTorpedoBig = 500;
    Build(p);
    Volleys bullets(PoolOf("Bullet"));
    if (bc.volleysPerBurst == 0) {
      EXPECT_EQ(bullets.pool, nullptr) << "no bullet can fire, so no copies are made";
      Step(64 * 10);
      const long flashes = PoolOf("EF_Enemy_Gun_Light_01")->Handed();
      EXPECT_EQ(flashes, 4) << "only the big bullets' and rockets' first volleys flashed";
      continue;
    }
    ASSERT_TRUE(bullets.pool);
    for (int i = 0; i < 64 * 12; ++i) {
      Step();
      bullets.Watch(Now());
    }
    ASSERT_GE(bullets.times.size(), static_cast<size_t>(3 * bc.volleysPerBurst));
    for (long n : bullets.counts) EXPECT_EQ(n, 2) << "both guns fire in every volley";
    EXPECT_DOUBLE_EQ(bullets.times[0], kStep) << "the first volley at the first step";
    for (size_t i = 1; i < bullets.times.size(); ++i) {
      const double gap = bullets.times[i] - bullets.times[i - 1];
      const bool newBurst = i % static_cast<size_t>(bc.volleysPerBurst) == 0;
      const double least = newBurst ? bc.fireRate + bc.fireCountTime : bc.fireRate;
      const double most = least + (newBurst ? 2 : 1) * kStep;
      EXPECT_GT(gap, least - 1e-6) << "volley " << i;
      EXPECT_LE(gap, most + 1e-6) << "volley " << i;
    }
  }
}

// Strict comparisons: with a rate of exactly 16 steps every weapon's next volley waits for the
// 17th step.
TEST_F(EnemyShipTest, ACadenceOfWholeStepsWaitsOneStepMore) {
  struct Weapon {
    PropKind kind;
    const char* pool;
    long guns;
  };
  const Weapon weapons[] = {
      {PropKind::Ship01, "Bullet", 2},     {PropKind::Ship02, "Bullet", 1},     {PropKind::Ship02, "Rocket", 1},
      {PropKind::Ship02, "Torpedo", 1},    {PropKind::Ship03, "Bullet", 2},     {PropKind::Ship03, "BulletBig", 2},
      {PropKind::Ship03, "Rocket", 2},     {PropKind::Ship03, "Torpedo", 2},    {PropKind::Ship03, "TorpedoBig", 2},
  };
  for (const Weapon& w : weapons) {
    SCOPED_TRACE(std::string(Props::KindName(w.kind)) + " " + w.pool);
    Fresh();
    PropSettings p = Ship(w.kind);
    p.fireRate = p.fireRateRocket = p.fireRateTorpedo = 0.25f;
    p.fireRateBigBullets = p.fireRateTorpedoBig = 0.25f;
    p.fireCount = 1000;  // one long burst
    Build(p);
    Volleys shots(PoolOf(w.pool));
    ASSERT_TRUE(shots.pool);
    for (int i = 0; i < 64 * 2; ++i) {
      Step();
      shots.Watch(Now());
    }
    ASSERT_GE(shots.times.size(), 3u);
    EXPECT_DOUBLE_EQ(shots.times[0], kStep);
    EXPECT_DOUBLE_EQ(shots.times[1] - shots.times[0], 17 * kStep);
    EXPECT_DOUBLE_EQ(shots.times[2] - shots.times[1], 17 * kStep);
    for (long n : shots.counts) EXPECT_EQ(n, w.guns);
  }
  Fresh();
  PropSettings p = Ship(PropKind::Ship01);
  p.fireRate = 0.25f;
  Build(p);
  Step(64);
  EXPECT_EQ(PoolOf("EF_Enemy_Gun_Light_01")->Handed(), PoolOf("Bullet")->Handed()) << "a flash with every bullet";
}

TEST_F(EnemyShipTest, Ship02WithARocketRateOfZeroFiresARocketAtEveryStep) {
  PropSettings p = Ship(PropKind::Ship02);
  p.fireRate = 0.5f;
  p.fireRateRocket = 0;
  p.fireRateTorpedo = 1.f;
  Build(p);
  Props::PropPool* rockets = PoolOf("Rocket");
  ASSERT_TRUE(rockets);
  for (int i = 1; i <= 40; ++i) {
    Step();
    EXPECT_EQ(rockets->Handed(), i) << "step " << i;
  }
  EXPECT_EQ(PoolOf("Bullet")->Handed(), 2) << "at the first step and 0.5 s (and a step) later";
  EXPECT_EQ(PoolOf("Torpedo")->Handed(), 1);
  EXPECT_EQ(PoolOf("EF_Enemy_Gun_Light_01")->Handed(), 2) << "only the bullet flashes";
}

// A step in which the game time has not moved on fires no rocket, even at a rate of 0.
TEST_F(EnemyShipTest, NoRocketWhileTheTimeStandsStill) {
  PropSettings p = Ship(PropKind::Ship02);
  p.fireRate = p.fireRateTorpedo = 100;
  p.fireRateRocket = 0;
  auto* ship = Build(p)->GetComponent<EnemyShip_02>();
  Step();
  Props::PropPool* rockets = PoolOf("Rocket");
  ASSERT_EQ(rockets->Handed(), 1);
  ship->FixedUpdate();  // the same time as that step
  EXPECT_EQ(rockets->Handed(), 1);
  world_->time().time += 1e-4;  // however little the time moved on
  ship->FixedUpdate();
  ship->FixedUpdate();
  EXPECT_EQ(rockets->Handed(), 2) << "one rocket for the time that moved on, none for the repeat";
}

// Each weapon keeps its own cadence.
TEST_F(EnemyShipTest, Ship03OtherWeaponsFireSteadilyBesideTheBursts) {
  PropSettings p = Ship(PropKind::Ship03);
  p.fireCount = 4;
  p.fireRate = 0.2f;
  p.fireCountTime = 2;
  p.fireRateBigBullets = 0.5f;
  p.fireRateRocket = 1;
  p.fireRateTorpedo = 1.5f;
  p.fireRateTorpedoBig = 3;
  Build(p);
  Step(64 * 4);  // 4 s: the first volley of each at the first step
  // A rate r fires at 1/64, then every ceil(r*64 + 1) steps or so: count the volleys in 4 s.
  auto volleys = [](float rate) {
    int n = 0;
    float next = 0;
    for (int k = 1; k <= 64 * 4; ++k) {
      const float t = static_cast<float>(k) / 64.f;
      if (t > next) {
        next = t + rate;
        ++n;
      }
    }
    return n;
  };
  EXPECT_EQ(PoolOf("BulletBig")->Handed(), 2 * volleys(0.5f));
  EXPECT_EQ(PoolOf("Rocket")->Handed(), 2 * volleys(1));
  EXPECT_EQ(PoolOf("Torpedo")->Handed(), 2 * volleys(1.5f));
  EXPECT_EQ(PoolOf("TorpedoBig")->Handed(), 2 * volleys(3));
  EXPECT_EQ(PoolOf("Bullet")->Handed(), 2 * 6) << "two bursts of three volleys in 4 s";
  const long flashes = PoolOf("EF_Enemy_Gun_Light_01")->Handed();
  EXPECT_EQ(flashes, PoolOf("Bullet")->Handed() + PoolOf("BulletBig")->Handed() + PoolOf("Rocket")->Handed())
      << "bullets, big bullets and rockets flash; torpedoes do not";
}

// A shot appears at its launcher's world position facing where it faces, with no parent (the
// pool's holder stays at the origin); its flash appears there too, as a child of the ship.
TEST_F(EnemyShipTest, ShotsAppearAtTheirLaunchersAndFlashesStayWithTheShip) {
  PropSettings p = Ship(PropKind::Ship01);
  p.fireRate = 100;
  ff::GameObject* root = Build(p);
  auto* ship = root->GetComponent<EnemyShip_01>();
  Step();
  const auto shots = Out(PoolOf("Bullet"));
  ASSERT_EQ(shots.size(), 2u);
  ff::GameObject* spawns[] = {ship->ShotSpawn01.Get(), ship->ShotSpawn02.Get()};
  for (ff::GameObject* spawn : spawns) {
    bool found = false;
    for (ff::GameObject* s : shots) {
      // It has flown one step since: back along its forward axis by a step's travel.
      const ff::Vector3 was = s->transform.Position() - s->transform.Forward() * (content_.bullet.speed * kStep);
      if (ff::Vector3::Distance(was, spawn->transform.Position()) < 1e-3f) {
        found = true;
        EXPECT_LT(ff::Quaternion::Angle(s->transform.Rotation(), spawn->transform.Rotation()), 0.01f);
      }
    }
    EXPECT_TRUE(found) << spawn->name;
  }
  int flashes = 0;
  for (ff::GameObject* c : root->children())
    if (c->name == "EF_Enemy_Gun_Light_01" && c->activeSelf()) {
      ++flashes;
      const bool atSpawn = ff::Vector3::Distance(c->transform.Position(), spawns[0]->transform.Position()) < 1e-3f ||
                           ff::Vector3::Distance(c->transform.Position(), spawns[1]->transform.Position()) < 1e-3f;
      EXPECT_TRUE(atSpawn);
    }
  EXPECT_EQ(flashes, 2);
  EXPECT_NEAR(ship->ShotSpawn01->transform.Forward().y, -1.f, 1e-5f) << "the ship faces down the lane";
}

}  // namespace
}  // namespace fftest
