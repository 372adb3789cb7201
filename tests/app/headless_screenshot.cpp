// A headless screenshot goes through the window's drawing code; its pixels show the host demo's
// text and sprites (--scene Demo).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/png_pixels.h"
#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

using test::Pixel;

const std::vector<std::string> kDemo = {"--scene", "Demo"};

bool NearWhite(Pixel p) { return p.r > 220 && p.g > 220 && p.b > 220; }
bool Background(Pixel p) { return p.r == 0x1b && p.g == 0x22 && p.b == 0x30; }

TEST(HeadlessScreenshot, ShowsTextAndSpritesByTheirColours) {
  test::TempDir dir;
  const std::string shot = dir.File("demo.png");
  auto r = test::RunScript(dir.path().string(), "frames 3\nscreenshot " + shot + "\n", kDemo);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  test::PngPixels png(shot);
  ASSERT_TRUE(png.ok()) << shot;
  ASSERT_EQ(png.width(), 1080);
  ASSERT_EQ(png.height(), 1920);

  // The title: white glyphs inside its box, the camera's background around them.
  int lit = png.Count(40, 60, 1040, 160, NearWhite);
  EXPECT_GT(lit, 2000);
  EXPECT_LT(lit, 40000) << "a solid block, not text";
  EXPECT_TRUE(Background(png.At(20, 20)));
  EXPECT_EQ(png.Count(20, 300, 300, 330, NearWhite), 0);

  // The world sprite (a warm disc at 540, 384): orange at its centre, background past its rim.
  Pixel planet = png.At(540, 384);
  EXPECT_GT(planet.r, 220);
  EXPECT_GT(planet.g, 120);
  EXPECT_LT(planet.g, 200);
  EXPECT_LT(planet.b, 110);
  EXPECT_TRUE(Background(png.At(540 - 160, 384)));

  // The UI sprite (the ship at 300, 900): light hull and a cyan cockpit on the panel's blue.
  Pixel hull = png.At(300, 944), cockpit = png.At(300, 872), panel = png.At(120, 900);
  EXPECT_GT(hull.r, 190);
  EXPECT_GT(hull.g, 190);
  EXPECT_GT(hull.b, 200);
  EXPECT_LT(cockpit.r, 130);
  EXPECT_GT(cockpit.b, 220);
  EXPECT_EQ(panel.r, 0x2a);
  EXPECT_EQ(panel.g, 0x35);
  EXPECT_EQ(panel.b, 0x50);
}

TEST(HeadlessScreenshot, ShowsWhatTheScriptChanged) {
  test::TempDir dir;
  const std::string before = dir.File("before.png"), after = dir.File("after.png");
  auto r = test::RunScript(dir.path().string(), "frames 2\nscreenshot " + before +
                                                     "\ntap demoButton\nframes 20\nscreenshot " + after + "\n",
                           kDemo);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  test::PngPixels a(before), b(after);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  // The popup's panel now covers the ship's cockpit; the dim veils the rest.
  EXPECT_GT(a.At(300, 872).b, 220);
  Pixel popup = b.At(300, 872);
  EXPECT_EQ(popup.r, 0x24);
  EXPECT_EQ(popup.g, 0x30);
  EXPECT_EQ(popup.b, 0x4a);
  EXPECT_LT(b.At(20, 20).b, a.At(20, 20).b);
}

TEST(HeadlessScreenshot, AnUnwritablePathFailsItsLine) {
  test::TempDir dir;
  auto r = test::RunScript(dir.path().string(), "frames 1\nscreenshot /nonexistent-dir/x.png\n");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("script line 2: cannot write"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ff
