// The game's screens as the headless host renders them at 1080x1920: the loading screen, the
// merge screen with a mixed bag, a drag in progress, the shop and the unlock popup. Each picture
// is checked for what a player must see in it. FF_WRITE_SCREENSHOTS=<folder> writes them there
// (docs/ keeps the copies the README shows).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
bool Gold(Pixel p) { return p.r > 200 && p.g > 150 && p.b < 110; }

class ScreensTest : public ::testing::Test {
 protected:
  std::string Shot(const char* name) const { return ShotDir(dir_) + "/" + name; }
  test::TempDir dir_;
};

TEST_F(ScreensTest, TheLoadingScreen) {
  const std::string shot = Shot("loading.png");
  auto r = test::RunGame(dir_, "frames 50\nscreenshot " + shot + "\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  test::PngPixels png(shot);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 1080);
  ASSERT_EQ(png.height(), 1920);
  // The title, the bar partly filled from the left, its percentage.
  EXPECT_GT(png.Count(100, 690, 980, 830, Bright), 8000) << "the title";
  EXPECT_TRUE(Near(png.At(130, 1480), 0x48, 0xc6, 0xff)) << "the bar's filled part";
  EXPECT_TRUE(Near(png.At(940, 1480), 0x0b, 0x10, 0x20)) << "the bar's empty part";
  EXPECT_GT(png.Count(440, 1540, 640, 1620, Bright), 500) << "the percentage";
}

TEST_F(ScreensTest, TheMergeScreenItsDragTheShopAndTheUnlockPopup) {
  // A player some minutes in: level 7 reached, a mixed bag with a pair of 7s to merge.
  test::WriteMidGameSave(dir_);
  const std::string merge = Shot("merge.png"), drag = Shot("drag.png"), shop = Shot("shop.png"),
                    unlock = Shot("unlock.png");
  // Slot1 (a 5) is lifted and held over Slot5 below it; it goes back where it came from.
  auto r = test::RunGame(dir_,
                         "until MergeUI 4\nseconds 0.5\nscreenshot " + merge +
                             "\n"
                             "down 412.5 717\nmove 420 760\nmove 425 820\nmove 425 880\nmove 420 930\nmove 415 960\n"
                             "screenshot " + drag +
                             "\nmove 412.5 717\nup 412.5 717\n"
                             // The shop scrolled by a finger far enough to show the first locked rows.
                             "tap shopButton\nuntil Row13 1\nseconds 0.5\n"
                             "down 300 1500\nmove 300 1440\nmove 300 1380\nmove 300 1320\nmove 300 1260\nup 300 1260\n"
                             "seconds 1.5\nscreenshot " + shop +
                             "\ntap closeBtn\nseconds 0.5\n"
                             "drag Slot0 Slot8\nuntil NewLock 1\nseconds 0.5\nscreenshot " + unlock + "\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;

  {
    test::PngPixels png(merge);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 1080);
    EXPECT_GT(png.Count(40, 30, 540, 120, Gold), 800) << "the money counter";
    EXPECT_GT(png.Count(340, 180, 740, 560, Gold), 6000) << "the gold ship of level 7 on the turntable";
    EXPECT_GT(png.Count(40, 170, 340, 250, Bright), 1000) << "the ship's name";
    // Every filled cell shows its icon; the empty last one is bare.
    for (int cell : {0, 1, 4, 9}) {
      const int x = 40 + 255 * (cell % 4), y = 600 + 255 * (cell / 4);
      EXPECT_GT(png.Count(x + 40, y + 40, x + 200, y + 200, [](Pixel p) { return p.r > 150 || p.b > 180; }), 800)
          << "cell " << cell;
    }
    EXPECT_EQ(png.Count(805 + 40, 1110 + 40, 805 + 200, 1110 + 200, [](Pixel p) { return p.r > 150; }), 0);
    EXPECT_TRUE(Shade(png.At(310, 1390), 0x1f, 0x9d, 0x55)) << "the buy button";
    // The skin: the buy button (290..790 x 1364..1604) rounded, so its corner shows the screen
    // behind; lit from above, its top lighter than its foot; standing on a darker lip.
    EXPECT_FALSE(Shade(png.At(291, 1365), 0x1f, 0x9d, 0x55)) << "the buy button's rounded corner";
    const Pixel top = png.At(540, 1380), foot = png.At(540, 1585), lip = png.At(540, 1597);
    EXPECT_GT(top.g, foot.g + 20) << "the buy button lit from above";
    EXPECT_TRUE(Shade(foot, 0x1f, 0x9d, 0x55) && Shade(lip, 0x1f, 0x9d, 0x55)) << "its foot and lip, its green";
    EXPECT_GT(foot.g, lip.g + 20) << "the lip darker than the body";
  }
  {
    test::PngPixels png(drag);
    ASSERT_TRUE(png.ok());
    // The same-level hint rings the other 5 (Slot2's ring at its edge), the drop hint the slot
    // under the finger; the origin is empty.
    auto ring = [](Pixel p) { return p.r > 230 && p.g > 200 && p.b < 140; };
    EXPECT_GT(png.Count(560, 605, 770, 625, ring), 60) << "Slot2's highlight";
    EXPECT_GT(png.Count(300, 850, 530, 870, ring), 30) << "the highlight of the slot under the finger";
    EXPECT_GT(png.Count(300, 840, 530, 1090, [](Pixel p) { return p.b > 200 && p.g > 200; }), 1500)
        << "the lifted item follows the finger";
    EXPECT_EQ(png.Count(315, 640, 510, 820, [](Pixel p) { return p.b > 200 && p.g > 200; }), 0)
        << "Slot1's item is lifted away";
  }
  {
    test::PngPixels png(shop);
    ASSERT_TRUE(png.ok());
    // The panel starts under the status bar (the money and gems stay in sight), 100 px lower than
    // the whole-height panel it replaced.
    EXPECT_GT(png.Count(60, 200, 400, 300, Gold), 500) << "the title";
    // Scrolled down to level 5 (20 gems), the video row, the highest level reached and the
    // locked rows beneath.
    EXPECT_TRUE(Shade(png.At(855, 477), 0x1f, 0x9d, 0x55)) << "the top row's buy button";
    EXPECT_GT(png.Count(280, 495, 700, 550, [](Pixel p) { return p.b > 220 && p.r < 160; }), 100)
        << "a gem price in the gems' blue";
    // No ad service in these pictures: the video button shows its locked look, not the video orange.
    EXPECT_TRUE(Shade(png.At(855, 707), 0x3e, 0x2a, 0x1c)) << "the video button, locked";
    EXPECT_GT(png.Count(720, 910, 990, 970, Bright), 200) << "the highest level reached says why it has no button";
    EXPECT_TRUE(Shade(png.At(735, 1170), 0x2c, 0x35, 0x50)) << "a locked row's plate";
    EXPECT_GT(png.Count(740, 1140, 960, 1200, Bright), 300) << "its word";
  }
  {
    test::PngPixels png(unlock);
    ASSERT_TRUE(png.ok());
    EXPECT_GT(png.Count(200, 240, 880, 340, Gold), 1500) << "the title";
    EXPECT_GT(png.Count(340, 360, 740, 760, Gold), 3000) << "the new ship's picture";
    EXPECT_TRUE(Shade(png.At(200, 1200), 0x1f, 0x9d, 0x55)) << "the claim";
    EXPECT_TRUE(Shade(png.At(900, 1200), 0x3a, 0x25, 0x18)) << "the video claim, locked (no ad service)";
  }
}

TEST_F(ScreensTest, ARunInProgress) {
  // A new player's first endless run, the ship left where it starts: ten seconds in, the ship
  // has just broken the box ahead of it and the rest of that row passes beside it.
  const std::string shot = Shot("rush_run.png");
  auto r = test::RunGame(dir_, "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\nseconds 10\nscreenshot " + shot +
                                   "\ntext newPass\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.OutLines().size(), 1u) << r.out;
  EXPECT_EQ(r.OutLines()[0], "2") << "rows have passed the ship";
  test::PngPixels png(shot);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 1080);
  auto box = [](Pixel p) { return p.r > 200 && p.g > 185 && p.b > 110 && p.b < 200; };
  auto cyan = [](Pixel p) { return p.b > p.r + 40 && p.g > p.r + 30; };
  auto stone = [](Pixel p) { return p.r > 110 && std::abs(p.r - p.b) < 25 && std::abs(p.r - p.g) < 25; };
  EXPECT_GT(png.Count(440, 80, 640, 200, Bright), 1000) << "the rows counter";
  EXPECT_GT(png.Count(640, 1240, 970, 1390, box), 20000) << "the boxes of the row beside the ship";
  EXPECT_GT(png.Count(420, 1290, 660, 1500, cyan), 3000) << "the ship's shield";
  EXPECT_GT(png.Count(280, 370, 440, 510, cyan), 8000) << "an energy cell";
  EXPECT_GT(png.Count(0, 250, 120, 1800, stone), 5000) << "the stones along the left edge";
  EXPECT_GT(png.Count(340, 1650, 740, 1740, Bright), 500) << "the hint to steer";
  EXPECT_EQ(png.Count(200, 1480, 420, 1580, [](Pixel p) { return Shade(p, 0x1f, 0x9d, 0x55); }), 0)
      << "no merge screen under the run";
}

}  // namespace
}  // namespace ff
