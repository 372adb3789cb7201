// A run with the enemy props, as the headless host paints it at 1080x1920: the ships and the
// turret at the lane's sides with their shots flying down the side strips, none of it in the
// lane where the boxes come. FF_WRITE_SCREENSHOTS=<folder> writes the picture there (docs/
// keeps rush_props.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/app/game_run.h"
#include "tests/app/png_pixels.h"

namespace ff {
namespace {

using test::Pixel;

// The props' crimson trim and red eyes (shots and flashes are warmer or paler).
bool Crimson(Pixel p) { return p.r > 140 && p.g < 80 && p.b > 40 && p.b < 120 && p.r > 2 * p.b; }

TEST(PropsScreenshot, ARunWithPropsAtTheSides) {
  test::TempDir dir;
  std::string folder = dir.path().string();
  if (const char* want = std::getenv("FF_WRITE_SCREENSHOTS"); want && *want) folder = want;
  const std::string shot = folder + "/rush_props.png";
  auto r = test::RunGame(dir, "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\nseconds 10\nscreenshot " + shot + "\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  test::PngPixels png(shot);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 1080);
  ASSERT_EQ(png.height(), 1920);
  // The side strips below the HUD's band and above the hint: the props are there, on both sides.
  EXPECT_GT(png.Count(0, 260, 110, 1800, Crimson), 600) << "the props on the left";
  EXPECT_GT(png.Count(970, 260, 1080, 1800, Crimson), 600) << "the props on the right";
  // Nothing of theirs in the lane, under the HUD or over the hint.
  EXPECT_EQ(png.Count(120, 250, 960, 1920, Crimson), 0) << "the lane is the boxes' alone";
  EXPECT_EQ(png.Count(0, 0, 1080, 240, Crimson), 0) << "the HUD's band";
  // The run itself reads as before: the boxes of the row beside the ship, the stones.
  auto box = [](Pixel p) { return p.r > 200 && p.g > 185 && p.b > 110 && p.b < 200; };
  auto stone = [](Pixel p) { return p.r > 110 && std::abs(p.r - p.b) < 25 && std::abs(p.r - p.g) < 25; };
  EXPECT_GT(png.Count(640, 1240, 970, 1390, box), 20000);
  EXPECT_GT(png.Count(0, 250, 120, 1800, stone), 5000) << "the stones along the left edge";
}

}  // namespace
}  // namespace ff
