// The test ads as the headless host renders them at 1080x1920 with --ads ready: the banner under
// the merge screen, the interstitial after a run, and a rewarded video counting down. Each picture
// is checked for what a player must see in it. FF_WRITE_SCREENSHOTS=<folder> writes them there
// (docs/ keeps the copies the README shows).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/app/game_run.h"
#include "tests/app/png_pixels.h"

namespace ff {
namespace {

using test::Pixel;

std::string ShotDir(const test::TempDir& dir) {
  if (const char* want = std::getenv("FF_WRITE_SCREENSHOTS"); want && *want) return want;
  return dir.path().string();
}

bool Near(Pixel p, int r, int g, int b, int tol = 12) {
  return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}
// The colour as the skin shows it, lit at the top of a control or shaded towards its foot and
// lip: the same hue at between a third of its brightness and the colour itself.
bool Shade(Pixel p, int r, int g, int b, int tol = 14) {
  const double k = (p.r * r + p.g * g + p.b * b) / static_cast<double>(r * r + g * g + b * b);
  return k >= 0.3 && k <= 1.08 && std::abs(p.r - r * k) <= tol && std::abs(p.g - g * k) <= tol &&
         std::abs(p.b - b * k) <= tol;
}
bool Bright(Pixel p) { return p.r > 225 && p.g > 225 && p.b > 225; }
bool Warm(Pixel p) { return p.r > 200 && p.g > 100 && p.b < 200 && p.r > p.b + 40; }
bool Badge(Pixel p) { return Near(p, 0xf2, 0xc9, 0x4c, 16); }

class AdScreensTest : public ::testing::Test {
 protected:
  std::string Shot(const char* name) const { return ShotDir(dir_) + "/" + name; }
  // A player some minutes in, as the merge screenshots show one.
  void MidGameSave() {
    test::WriteMidGameSave(dir_);
  }
  test::TempDir dir_;
};

TEST_F(AdScreensTest, TheBannerUnderTheMergeScreenAndAVideoCountingDown) {
  MidGameSave();
  const std::string banner = Shot("ads_banner.png"), video = Shot("ads_rewarded.png");
  auto r = test::RunGame(dir_,
                         "until MergeUI 6\nseconds 1\nscreenshot " + banner +
                             "\ndrag Slot0 Slot8\nuntil NewLock 1\nseconds 0.5\ntap rvClaim\nseconds 2\nscreenshot " +
                             video + "\ntext AdOverlay/countdown\n",
                         test::kNow, {"--ads", "ready"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.OutLines(), test::Lines{"Reward in 3 s"}) << r.out;
  {
    test::PngPixels png(banner);
    ASSERT_TRUE(png.ok());
    ASSERT_EQ(png.width(), 1080);
    ASSERT_EQ(png.height(), 1920);
    // The strip: white across the bottom, its "Ad" mark at the left, the creative in the middle.
    EXPECT_TRUE(Bright(png.At(100, 1900)) && Bright(png.At(1000, 1900)) && Bright(png.At(540, 1795)));
    EXPECT_GT(png.Count(12, 1802, 76, 1842, Badge), 1500) << "the Ad mark";
    EXPECT_GT(png.Count(160, 1802, 920, 1908, Warm), 30000) << "the creative";
    // The game above it is untouched.
    EXPECT_TRUE(Shade(png.At(310, 1390), 0x1f, 0x9d, 0x55)) << "the buy button";
    EXPECT_FALSE(Bright(png.At(540, 1780))) << "nothing of the banner above its strip";
    // Both rush buttons whole above the strip, down to their bottom edge.
    for (int x : {60, 1020}) {
      EXPECT_TRUE(Shade(png.At(x, 1640), 0xd6, 0x3a, 0x4f)) << x << ": a rush button's top";
      EXPECT_TRUE(Shade(png.At(x, 1752), 0xd6, 0x3a, 0x4f)) << x << ": its bottom, clear of the banner";
    }
  }
  {
    test::PngPixels png(video);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(Near(png.At(540, 1800), 0x0d, 0x11, 0x17)) << "the whole screen is the ad's, popup and banner hidden";
    EXPECT_TRUE(Near(png.At(60, 1900), 0x0d, 0x11, 0x17)) << "the banner is under the overlay";
    EXPECT_GT(png.Count(100, 370, 980, 1250, Warm), 400000) << "the creative";
    EXPECT_GT(png.Count(140, 1380, 940, 1510, Bright), 3000) << "the countdown";
    EXPECT_TRUE(Badge(png.At(200, 1572))) << "the progress bar, filled from the left";
    EXPECT_TRUE(Near(png.At(900, 1572), 0x2b, 0x32, 0x40)) << "its rest still to play";
    EXPECT_TRUE(Near(png.At(920, 60), 0x2b, 0x32, 0x40)) << "the close button";
    EXPECT_GT(png.Count(930, 70, 1010, 150, Bright), 300) << "its X";
  }
}

TEST_F(AdScreensTest, TheInterstitialAfterARun) {
  const std::string shot = Shot("ads_interstitial.png");
  auto r = test::RunGame(dir_,
                         "until MergeUI 6\nseconds 1\ntap startRushBtn\nuntil AdOverlay 80\nseconds 2.2\n"
                         "screenshot " + shot + "\nactive AdOverlay/countdown\n",
                         test::kNow, {"--ads", "ready"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.OutLines(), test::Lines{"false"}) << r.out;
  test::PngPixels png(shot);
  ASSERT_TRUE(png.ok());
  EXPECT_TRUE(Near(png.At(540, 1800), 0x0d, 0x11, 0x17)) << "full screen, over the lane and the banner";
  EXPECT_GT(png.Count(100, 370, 980, 1250, Warm), 400000) << "the creative";
  EXPECT_GT(png.Count(140, 660, 940, 800, Bright), 5000) << "its title";
  EXPECT_GT(png.Count(40, 60, 150, 130, Badge), 5000) << "the Ad mark";
  EXPECT_TRUE(Near(png.At(920, 60), 0x2b, 0x32, 0x40)) << "the close button, after two seconds";
  EXPECT_EQ(png.Count(140, 1380, 940, 1510, Bright), 0) << "no countdown";
}

}  // namespace
}  // namespace ff
