// The window build under a virtual X display: it opens its window, draws the host's demo
// (--scene Demo) letterboxed and saves what the window showed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/renderer.h"
#include "tests/app/png_pixels.h"
#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

test::RunResult RunWindow(const test::TempDir& dir, const std::string& screen, const std::string& shot,
                          const std::string& extra = "") {
  // Under the sanitizers, leak checking is off for this child only: the X11 GL stack and D-Bus
  // keep allocations to the end of the process. Memory errors are still caught.
  std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                    "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s " +
                    test::ShellQuote("-screen 0 " + screen) + " " + test::ShellQuote(FF_BINARY) +
                    " --frames 30 --screenshot " + test::ShellQuote(shot) + " --data-dir " +
                    test::ShellQuote(dir.path().string()) + " --scene Demo" + extra;
  return test::RunShell(cmd, dir.path().string());
}

TEST(WindowScreenshot, TheWindowShowsTheDemoLetterboxed) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  // A landscape desktop and a portrait one: the window is portrait on both.
  for (const char* screen : {"1280x1024x24", "800x1280x24"}) {
    test::TempDir dir;
    const std::string shot = dir.File("window.png");
    auto r = RunWindow(dir, screen, shot);
    ASSERT_EQ(r.exitCode, 0) << screen << "\n" << r.err;
    EXPECT_NE(r.err.find("quit after 30 frames"), std::string::npos) << r.err;
    test::PngPixels png(shot);
    ASSERT_TRUE(png.ok()) << shot;
    EXPECT_GT(png.height(), png.width()) << screen;

    host::Letterbox box = host::Letterbox::Fit(png.width(), png.height());
    auto at = [&](float x, float y) {
      Vector2 p = box.ToPixel({x, y});
      return png.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    test::Pixel planet = at(540, 384), hull = at(300, 944), back = at(20, 1000);
    EXPECT_GT(planet.r, 200) << screen;
    EXPECT_LT(planet.b, 120) << screen;
    EXPECT_GT(hull.g, 180) << screen;
    EXPECT_NEAR(back.r, 0x1b, 3) << screen;
    EXPECT_NEAR(back.b, 0x30, 3) << screen;
    // The title is drawn in white at the window's scale.
    Vector2 t0 = box.ToPixel({40, 60}), t1 = box.ToPixel({1040, 160});
    int lit = png.Count(static_cast<int>(t0.x), static_cast<int>(t0.y), static_cast<int>(t1.x),
                        static_cast<int>(t1.y), [](test::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    EXPECT_GT(lit, 100) << screen;
  }
}

TEST(WindowScreenshot, AWideWindowGetsBarsLeftAndRight) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  test::TempDir dir;
  const std::string shot = dir.File("wide.png");
  auto r = RunWindow(dir, "1280x1024x24", shot, " --window 900x800");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  test::PngPixels png(shot);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 900);
  ASSERT_EQ(png.height(), 800);
  host::Letterbox box = host::Letterbox::Fit(900, 800);
  ASSERT_GT(box.offX, 100);
  auto black = [](test::Pixel p) { return p.r == 0 && p.g == 0 && p.b == 0; };
  int bars = static_cast<int>(box.offX) - 1;
  EXPECT_EQ(png.Count(0, 0, bars, 800, black), bars * 800);
  EXPECT_EQ(png.Count(900 - bars, 0, 900, 800, black), bars * 800);
  Vector2 c = box.ToPixel({540, 384});
  EXPECT_GT(png.At(static_cast<int>(c.x), static_cast<int>(c.y)).r, 200);  // the planet, scaled down
}

}  // namespace
}  // namespace ff
