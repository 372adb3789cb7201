// The frame loop makes no heap allocation in steady state.
#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/scene.h"
#include "tests/support/alloc_count.h"

namespace {

class Mover : public ff::Component {
 public:
  void FixedUpdate() override { transform().localPosition.y -= 0.01f; }
  void Update() override { transform().localPosition.x += 0.001f; }
  void LateUpdate() override {}
};

// Keeps a coroutine waiting and resuming, so that the wait itself is part of what is measured.
class Ticker : public ff::Component {
 public:
  void Start() override { StartRoutine(Tick()); }
  ff::Routine Tick() {
    for (;;) {
      co_await ff::WaitForSeconds(0.1f);
      ++ticks;
    }
  }
  int ticks = 0;
};

TEST(FrameLoop, SteadyStateFramesAllocateNothing) {
  ff::World world;
  ff::Physics::Enable(world);
  for (int i = 0; i < 200; ++i) {
    auto* go = world.CreateObject("row");
    go->AddComponent<Mover>();
    // Half the boxes are triggers and half are solid, so both kinds take part in the measured
    // frames.
    go->AddComponent<ff::BoxCollider>()->isTrigger = (i % 2) == 0;
  }
  auto* ship = world.CreateObject("ship");
  ship->AddComponent<ff::BoxCollider>();
  ship->AddComponent<ff::Rigidbody>();
  auto* ticker = world.CreateObject("t")->AddComponent<Ticker>();
  for (int i = 0; i < 30; ++i) world.Frame(1.f / 60);  // warm up: lists and scratch reach size
  long before = fftest::AllocationCount();
  for (int i = 0; i < 300; ++i) world.Frame(1.f / 60);
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
  // All 330 frames last 5.5 s, enough for over 40 waits of 0.1 s even when each is rounded up to
  // whole frames. The check shows that the routine kept running and the zero was not won by
  // idling.
  EXPECT_GT(ticker->ticks, 40);
}

}  // namespace
