// The window's renderer choice and frame pacing, as arithmetic (no display, no clock).
#include "host/sdl/window_policy.h"

#include <gtest/gtest.h>

namespace ff::host {
namespace {

TEST(RendererChoice, ACpuRasteriserGetsTheSoftwareRendererARealGpuKeepsGl) {
  struct Case {
    RendererMode mode;
    const char* gl;
    const char* pinned;
    bool software;
    const char* reasonMentions;
  } cases[] = {
      {RendererMode::Auto, "llvmpipe (LLVM 15.0.6, 256 bits)", "", true, "llvmpipe"},
      {RendererMode::Auto, "softpipe", "", true, "softpipe"},
      {RendererMode::Auto, "Mesa X11 swrast", "", true, "swrast"},
      {RendererMode::Auto, "Software Rasterizer", "", true, "Software Rasterizer"},
      {RendererMode::Auto, "LLVMPIPE", "", true, "LLVMPIPE"},
      {RendererMode::Auto, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "", false, "Intel"},
      {RendererMode::Auto, "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", "", false, "Radeon"},
      {RendererMode::Auto, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "", false, "NVIDIA"},
      {RendererMode::Auto, "", "", true, "no OpenGL"},
      {RendererMode::Gl, "llvmpipe (LLVM 15.0.6, 256 bits)", "", false, "--renderer gl"},
      {RendererMode::Software, "NVIDIA GeForce GTX 1060", "", true, "--renderer software"},
      {RendererMode::Auto, "NVIDIA GeForce GTX 1060", "software", true, "SDL_RENDER_DRIVER=software"},
      {RendererMode::Auto, "llvmpipe", "opengl", false, "SDL_RENDER_DRIVER=opengl"},
      {RendererMode::Software, "", "opengl", true, "--renderer software"},  // the option wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gl) + " / " + c.pinned);
    RendererChoice r = ChooseRenderer(c.mode, c.gl, c.pinned);
    EXPECT_EQ(r.software, c.software);
    EXPECT_NE(r.reason.find(c.reasonMentions), std::string::npos) << r.reason;
  }
}

TEST(FramePacing, TheRateIsTheDisplaysWithSixtyAsFallbackAndThirtyWithTheBatterySaver) {
  struct Case {
    int hz;
    bool saver;
    double rate;
  } cases[] = {{60, false, 60}, {144, false, 144}, {75, false, 75}, {0, false, 60},   {-1, false, 60},
               {5000, false, 60}, {60, true, 30},  {144, true, 30}, {0, true, 30},   {24, true, 24}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PacingRate(c.hz, c.saver), c.rate) << c.hz << " " << c.saver;
}

constexpr int64_t kMs = 1'000'000;

TEST(FramePacing, DeadlinesAreAbsoluteAndDoNotDriftOverLongRuns) {
  FramePacer p;
  const int64_t t0 = 5'000 * kMs;
  p.Reset(t0, 60);
  // Each frame ends a little early, at an uneven point of its period: the next deadline is
  // always the frame's slot from t0, never the end time plus a period.
  int64_t deadline = 0;
  for (int k = 1; k <= 216'000; ++k) {  // an hour at 60 fps
    const int64_t end = t0 + static_cast<int64_t>((k - 1) * 1e9 / 60) + (k % 7) * kMs;
    deadline = p.Next(end);
    ASSERT_GE(deadline, end);
    if (k % 1000 == 0) {
      ASSERT_NEAR(static_cast<double>(deadline - t0), k * 1e9 / 60, 1.0) << k;
    }
  }
  EXPECT_EQ(deadline - t0, 3'600'000 * kMs) << "exactly an hour later, to the nanosecond";
  EXPECT_EQ(p.resyncs(), 0u);
  // Not whole milliseconds: 16.666... ms apart.
  FramePacer q;
  q.Reset(0, 60);
  EXPECT_EQ(q.Next(0), 16'666'667);
  EXPECT_EQ(q.Next(0), 33'333'333);
  EXPECT_EQ(q.Next(0), 50'000'000);
}

TEST(FramePacing, ALateFrameStartsTheNextAtOnceWithoutABurstAfterIt) {
  FramePacer p;
  p.Reset(0, 60);
  EXPECT_EQ(p.Next(10 * kMs), 16'666'667);
  // The second frame takes 100 ms (a hitch): the third starts right away...
  const int64_t late = 16'666'667 + 100 * kMs;
  EXPECT_EQ(p.Next(late), late);
  EXPECT_EQ(p.resyncs(), 1u);
  // ...and the ones after it keep a full period each from there, not the five missed slots.
  int64_t end = late + 2 * kMs;
  int64_t d1 = p.Next(end);
  EXPECT_EQ(d1, late + 16'666'667);
  int64_t d2 = p.Next(d1 + 3 * kMs);
  EXPECT_EQ(d2 - d1, 16'666'666);
  // A frame that ends exactly on its deadline is on time.
  EXPECT_EQ(p.Next(d2 + 16'666'667), d2 + 16'666'667);
  EXPECT_EQ(p.resyncs(), 1u);
}

TEST(FramePacing, ANewRateCountsFromTheFrameUnderWay) {
  FramePacer p;
  p.Reset(0, 60);
  int64_t d = p.Next(1 * kMs);  // frame 1 starts at 16.67 ms
  p.SetRate(d + 2 * kMs, 30);   // the battery saver goes on during frame 1
  EXPECT_EQ(p.Next(d + 3 * kMs), d + 33'333'333);
  p.SetRate(0, 30);             // the same rate: nothing changes
  EXPECT_EQ(p.Next(d + 40 * kMs), d + 66'666'667);
  EXPECT_DOUBLE_EQ(p.rate(), 30);
}

}  // namespace
}  // namespace ff::host
