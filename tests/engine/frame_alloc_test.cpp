#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/physics.h"
#include "platform/scene.h"

// Counts heap allocations so a test can show the frame loop makes none in steady state.
namespace {
std::atomic<long> g_allocs{0};
}
// Read by allocation tests in other files of this executable (tests/engine/alloc_count.h).
namespace fftest {
long AllocationCount() { return g_allocs.load(); }
}  // namespace fftest
// Every plain form is replaced so allocation and release always pair (sanitizers check this).
namespace {
void* Counted(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
}  // namespace
void* operator new(std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class Mover : public ff::Component {
 public:
  void FixedUpdate() override { transform().localPosition.y -= 0.01f; }
  void Update() override { transform().localPosition.x += 0.001f; }
  void LateUpdate() override {}
};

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
    go->AddComponent<ff::BoxCollider>()->isTrigger = (i % 2) == 0;
  }
  auto* ship = world.CreateObject("ship");
  ship->AddComponent<ff::BoxCollider>();
  ship->AddComponent<ff::Rigidbody>();
  auto* ticker = world.CreateObject("t")->AddComponent<Ticker>();
  for (int i = 0; i < 30; ++i) world.Frame(1.f / 60);  // warm up: lists and scratch reach size
  long before = g_allocs.load();
  for (int i = 0; i < 300; ++i) world.Frame(1.f / 60);
  EXPECT_EQ(g_allocs.load() - before, 0);
  EXPECT_GT(ticker->ticks, 40);
}

}  // namespace
