// A steady host frame (input, the world's frame, the draw list, painting) allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/demo_scene.h"
#include "host/renderer.h"
#include "host/session.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/log.h"
#include "tests/support/temp_dir.h"

namespace {
std::atomic<long> g_allocs{0};
void* Counted(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
}  // namespace
// Every plain form is replaced so allocation and release always pair.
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

namespace ff::host {
namespace {

TEST(HostFrame, ASteadyFrameOfTheDemoAllocatesNothing) {
  ff::test::TempDir dir;
  Options o;
  o.headless = true;
  o.dataDir = dir.path().string();
  GameSetup setup;
  setup.registerScenes = RegisterDemoScene;
  setup.firstScene = kDemoScene;
  std::string err;
  {
    Session session;
    ASSERT_TRUE(session.Start(o, setup, err)) << err;
    Fonts fonts;
    fonts.Open();
    OffscreenTarget target(fonts);
    ASSERT_TRUE(target.ok());
    DrawList list;
    auto frame = [&] {
      Input::BeginFrame(1 / 60.f);
      Input::FeedPointerMove({60, 1880});  // hovering bare screen
      session.Frame(1 / 60.f);
      BuildDrawList(session.world(), list);
      target.renderer().Paint(list);
    };
    for (int i = 0; i < 90; ++i) frame();  // the scene loads, textures upload, labels render
    long before = g_allocs.load();
    for (int i = 0; i < 120; ++i) frame();  // two seconds: the clock label changes twice
    EXPECT_EQ(g_allocs.load() - before, 0);
    EXPECT_GT(list.items().size(), 10u) << "the demo was drawn";
  }
  Log::CloseFile();
}

}  // namespace
}  // namespace ff::host
