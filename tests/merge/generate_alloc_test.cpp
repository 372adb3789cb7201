// The merge mode's frame must not allocate: money generation and its payouts run every frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/merge/economy_fixture.h"

namespace {
std::atomic<long> g_allocs{0};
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

namespace fftest {
namespace {

using GenerateAllocTest = EconomyTest;

TEST_F(GenerateAllocTest, FramesWithPayoutsAllocateNothing) {
  content_ = MakeContent(14, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  content_->interval = 0.5f;
  BuildScene();
  FirstFrame();
  hud_->effects.reserve(4096);  // the recording itself must not count
  for (int i = 0; i < 10; ++i) world_->Frame(0.1f);  // warm up: every cell has paid once
  const long before = g_allocs.load();
  for (int i = 0; i < 50; ++i) world_->Frame(0.1f);
  EXPECT_EQ(g_allocs.load() - before, 0);
  EXPECT_GE(hud_->effects.size(), 12u * 10);
}

}  // namespace
}  // namespace fftest
