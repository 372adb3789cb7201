// The pools: sized from the cadences and lifetimes so a prop never runs out, one log line and a
// skipped shot when a pool does run out, and no allocation once the shots go round.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/props/props_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

using Props::PropKind;
using Props::PropSettings;

class PropPoolTest : public PropsTest {};

// Every pool of a prop is as big as CopiesFor says and never refuses a shot, whatever the
// cadence (down to every step) and lifetime, with one step a frame or several.
TEST_F(PropPoolTest, PoolsSizedFromTheCadencesNeverRunOut) {
  struct Case {
    const char* name;
    float rate, lifetime, frame;
  };
  const Case cases[] = {
      {"every step", 0, 0.5f, kStep},
      {"a rate under a step", 0.005f, 1, kStep},
      {"a rate of whole steps", 0.25f, 1, kStep},
      {"a rate equal to the lifetime", 0.5f, 0.5f, kStep},
      {"long-lived shots", 0.3f, 4, kStep},
      {"frames of three steps", 0.1f, 1, 3 * kStep},
      {"frames of a third of a second", 0, 0.5f, 1.f / 3.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    content_.bullet.lifetime = content_.rocket.lifetime = content_.torpedo.lifetime = c.lifetime;
    PropSettings p;
    p.kind = PropKind::Ship02;
    p.position = {56, 60, 0};
    p.size = 8;
    p.fireRate = p.fireRateRocket = p.fireRateTorpedo = c.rate;
    Build(p);
    Props::PropPool* pools[] = {PoolOf("Bullet"), PoolOf("Rocket"), PoolOf("EF_Enemy_Gun_Light_01")};
    for (auto* pool : pools) ASSERT_TRUE(pool);
    EXPECT_EQ(pools[0]->Capacity(), Props::CopiesFor(c.rate, c.lifetime, 1, kStep));
    const int frames = static_cast<int>(4 * c.lifetime / c.frame) + 20;
    int most = 0;
    for (int i = 0; i < frames; ++i) {
      world_->Frame(c.frame);
      most = std::max(most, pools[0]->Out());
    }
    for (auto* pool : pools) {
      EXPECT_EQ(pool->Refused(), 0) << pool->gameObject()->name;
      EXPECT_GT(pool->Handed(), pool->Capacity()) << "the copies went round";
    }
    EXPECT_GE(most, pools[0]->Capacity() - 3) << "and the pool is not much bigger than the shots need";
  }
}

// The heavy ship's bullets come in bursts: its pool is sized for bursts and still never runs out.
TEST_F(PropPoolTest, BurstPoolsNeverRunOut) {
  struct Case {
    const char* name;
    int32_t fireCount;
    float rate, pause, lifetime;
  };
  const Case cases[] = {
      {"the shipped bursts", 4, 0.18f, 2.4f, 4},
      {"bursts longer than a lifetime", 20, 0.1f, 1, 0.5f},
      {"no pause", 5, 0.1f, 0, 2},
      {"a pause of a step", 3, 0, kStep, 1},
      {"single volleys", 2, 0.3f, 0.3f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    content_.bullet.lifetime = c.lifetime;
    PropSettings p;
    p.kind = PropKind::Ship03;
    p.position = {56, 60, 0};
    p.size = 8;
    p.fireCount = c.fireCount;
    p.fireRate = c.rate;
    p.fireCountTime = c.pause;
    p.fireRateBigBullets = p.fireRateRocket = p.fireRateTorpedo = p.fireRateTorpedoBig = 500;
    Build(p);
    Props::PropPool* bullets = PoolOf("Bullet");
    ASSERT_TRUE(bullets);
    EXPECT_EQ(bullets->Capacity(), Props::CopiesForBursts(c.rate, c.fireCount - 1, c.pause, c.lifetime, 2, kStep));
    EXPECT_LE(bullets->Capacity(), Props::CopiesFor(c.rate, c.lifetime, 2, kStep));
    int most = 0;
    for (int i = 0; i < 64 * 20; ++i) {
      Step();
      most = std::max(most, bullets->Out());
    }
    EXPECT_EQ(bullets->Refused(), 0);
    EXPECT_EQ(PoolOf("EF_Enemy_Gun_Light_01")->Refused(), 0);
    // Sized for gaps of at least a rate, the bursts' strict steps leave some copies unused.
    EXPECT_GE(3 * most, 2 * bullets->Capacity()) << "and the pool is not much bigger than the bursts need";
  }
}

TEST_F(PropPoolTest, AnExhaustedPoolSkipsTheShotAndSaysSoOnce) {
  const ff::Template shot = Props::ShotTemplate("Bullet", content_.bullet);
  auto* pool = world_->CreateObject("Pool", shots_)->AddComponent<Props::PropPool>();
  pool->Fill(shot, 3);
  ff::GameObject* ship = world_->CreateObject("Ship");
  auto* s = ship->AddComponent<EnemyShip_01>();
  s->Bullet.pool = pool;
  s->Bullet.prefab = shot;
  s->ShotSpawn01 = world_->CreateObject("ShotSpawn01", ship);
  s->ShotSpawn02 = world_->CreateObject("ShotSpawn02", ship);
  s->fireRate = 0;
  const size_t roots = world_->roots().size();
  ff::Log::StartCapture();
  Step(10);
  const auto lines = ff::Log::StopCapture();
  EXPECT_EQ(pool->Handed(), 3);
  EXPECT_EQ(pool->Refused(), 17);
  int said = 0;
  for (const auto& l : lines) said += l.find("copies are out") != std::string::npos;
  EXPECT_EQ(said, 1);
  EXPECT_EQ(world_->roots().size(), roots) << "a skipped shot clones nothing in its place";
}

TEST_F(PropPoolTest, CopiesForCountsTheShotsAliveAtOnce) {
  EXPECT_EQ(Props::CopiesFor(1, 3, 1, 0.02f), 5);      // floor(3.02 / 1) + 2
  EXPECT_EQ(Props::CopiesFor(0, 1, 1, kStep), 67);         // every step: floor(65 / 64 x 64) + 2
  EXPECT_EQ(Props::CopiesFor(0.01f, 1, 2, kStep), 134);    // no faster than a step, two guns
  EXPECT_EQ(Props::CopiesFor(5, 1, 2, 0.02f), 4);      // one out at a time, and the spares
  // Three volleys 0.25 apart, 2 s between bursts, shots out for 4 s: two bursts at most.
  EXPECT_EQ(Props::CopiesForBursts(0.25f, 3, 2, 4, 2, kStep), 2 * (6 + 1));
  EXPECT_EQ(Props::CopiesForBursts(0.25f, 3, 2, 0.5f, 2, kStep), 2 * (3 + 1));  // within one burst
  EXPECT_EQ(Props::CopiesForBursts(0.25f, 0, 2, 4, 2, kStep), 0);                // no volleys at all
}

// The shipped props, every pool gone round many times: a frame allocates nothing.
TEST_F(PropPoolTest, SteadyFramesAllocateNothing) {
  std::string error;
  ASSERT_TRUE(Props::LoadPropsContent(std::string(FF_SOURCE_DIR) + "/content", &content_, &error)) << error;
  world_->time().fixedDeltaTime = 0.02f;
  ff::GameObject* lane = Props::BuildLaneProps(props_, content_);
  ASSERT_TRUE(lane);
  for (int i = 0; i < 60 * 30; ++i) world_->Frame(1.f / 60.f);  // 30 s: the longest-lived shot is 9 s
  long handed = 0;
  std::vector<Props::PropPool*> pools;
  lane->GetComponentsInChildren<Props::PropPool>(pools, true);
  for (auto* p : pools) handed += p->Handed();
  const long before = AllocationCount();
  for (int i = 0; i < 60 * 20; ++i) world_->Frame(1.f / 60.f);
  const long allocations = AllocationCount() - before;
  long after = 0;
  for (auto* p : pools) {
    after += p->Handed();
    EXPECT_EQ(p->Refused(), 0) << p->gameObject()->name;
  }
  EXPECT_GT(after - handed, 100) << "the props kept firing";
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace fftest
