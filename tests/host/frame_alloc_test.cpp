// A steady host frame (input, the world's frame, the draw list, painting) allocates nothing.
#include <gtest/gtest.h>

#include "host/demo_scene.h"
#include "host/renderer.h"
#include "host/session.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/log.h"
#include "tests/support/alloc_count.h"
#include "tests/support/temp_dir.h"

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
    long before = fftest::AllocationCount(), cBefore = fftest::MallocCount();
    const size_t glyphs = target.renderer().text().rasterised();
    for (int i = 0; i < 120; ++i) frame();  // two seconds: the clock label changes twice
    EXPECT_EQ(fftest::AllocationCount() - before, 0);
    if (fftest::MallocCounted()) {
      // In C too, only a digit the clock shows for the first time allocates: SDL_ttf rasterising
      // it once into the atlas (FreeType, its surface).
      const size_t newGlyphs = target.renderer().text().rasterised() - glyphs;
      EXPECT_LE(fftest::MallocCount() - cBefore, static_cast<long>(40 * newGlyphs)) << newGlyphs << " new glyphs";
    }
    EXPECT_GT(list.items().size(), 10u) << "the demo was drawn";
  }
  Log::CloseFile();
}

}  // namespace
}  // namespace ff::host
