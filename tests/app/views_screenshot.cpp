// The views and moments that came with the settings and the first-run hint, as the headless host
// renders them at 1080x1920: the settings popup, the hand over the first pair and then over the
// buy button, the pause of a run, the free ship, the toasts of a top-level pair and of the host's
// M and B keys, and the run buttons naming the ship that will fly. Each picture is checked for
// what proves the view is on screen: its texts, where its parts sit, and what it changed of the
// screen beneath. No check leans on a button's or panel's exact colour: the kit may restyle them.
// FF_WRITE_SCREENSHOTS=<folder> writes the pictures there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "merge/ui/authoring.h"
#include "tests/app/game_run.h"
#include "tests/app/png_pixels.h"

namespace ff {
namespace {

using test::Lines;
using test::Pixel;
namespace layout = Script::Merge::UI::authoring;

std::string ShotDir(const test::TempDir& dir) {
  if (const char* want = std::getenv("FF_WRITE_SCREENSHOTS"); want && *want) return want;
  return dir.path().string();
}

// [x0, x1) x [y0, y1) in screen pixels.
struct Box {
  int x0, y0, x1, y1;
  int Area() const { return (x1 - x0) * (y1 - y0); }
};

bool Close(Pixel a, Pixel b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
bool Bright(Pixel p) { return p.r > 225 && p.g > 225 && p.b > 225; }
bool Gold(Pixel p) { return p.r > 200 && p.g > 150 && p.b < 110; }

// The merge screen's places, from its layout: the centre of a bag cell, the buy button.
int CellX(int cell) { return static_cast<int>(layout::kBagArea.x + (layout::kCell + layout::kGap) * static_cast<float>(cell % 4) + layout::kCell / 2); }
int CellY(int cell) { return static_cast<int>(layout::kBagArea.y + (layout::kCell + layout::kGap) * static_cast<float>(cell / 4) + layout::kCell / 2); }
const int kRowY = static_cast<int>(layout::kBagArea.y + layout::kBagArea.h + 20);
const Box kBuyButton{290, kRowY, 790, kRowY + 240};
const Box kRunButtons[2] = {{40, kRowY + 260, 525, kRowY + 396}, {555, kRowY + 260, 1040, kRowY + 396}};
// The toast's plate, as the engine lays it: centred at 78 % of the height, 97 px tall, at most
// the screen less 40 px each side.
const Box kToast{40, 1449, 1040, 1547};

// Pixels of box where the two pictures differ.
int Changed(const test::PngPixels& a, const test::PngPixels& b, Box r, int tol = 24) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) n += Close(a.At(x, y), b.At(x, y), tol) ? 0 : 1;
  return n;
}
// The smallest box holding every pixel of `within` where the two pictures differ (empty: none).
Box ChangedBounds(const test::PngPixels& a, const test::PngPixels& b, Box within, int tol = 24) {
  Box out{within.x1, within.y1, within.x0, within.y0};
  for (int y = within.y0; y < within.y1; ++y)
    for (int x = within.x0; x < within.x1; ++x)
      if (!Close(a.At(x, y), b.At(x, y), tol)) {
        out.x0 = std::min(out.x0, x);
        out.y0 = std::min(out.y0, y);
        out.x1 = std::max(out.x1, x + 1);
        out.y1 = std::max(out.y1, y + 1);
      }
  return out;
}

// The topmost of the changes in `within` (a fingertip): its row, and the middle of what changed
// in the 12 rows from it. y < 0: nothing changed.
struct Point {
  int x = -1, y = -1;
};
Point TopChange(const test::PngPixels& a, const test::PngPixels& b, Box within, int tol) {
  Point top;
  for (int y = within.y0; y < within.y1 && top.y < 0; ++y)
    for (int x = within.x0; x < within.x1; ++x)
      if (!Close(a.At(x, y), b.At(x, y), tol)) top.y = y;
  if (top.y < 0) return top;
  long sum = 0, n = 0;
  for (int y = top.y; y < std::min(within.y1, top.y + 12); ++y)
    for (int x = within.x0; x < within.x1; ++x)
      if (!Close(a.At(x, y), b.At(x, y), tol)) {
        sum += x;
        ++n;
      }
  top.x = static_cast<int>(sum / n);
  return top;
}

// A popup's panel is on screen at exactly `panel`: a band just inside each edge, past the frame's
// rim, is one colour (the panel's or its title band's, whatever the kit makes them), the band
// just outside is mostly something else. Corners are left out, so a rounded or framed panel
// passes as well as a flat one.
void ExpectPanelAt(const test::PngPixels& png, Box panel, const char* what) {
  SCOPED_TRACE(what);
  auto share = [&](Box band, Pixel fill) {
    return static_cast<double>(png.Count(band.x0, band.y0, band.x1, band.y1, [&](Pixel p) { return Close(p, fill, 10); })) /
           band.Area();
  };
  const int mx = (panel.x1 - panel.x0) / 5, my = (panel.y1 - panel.y0) / 5;
  struct Edge {
    const char* name;
    Box in, out;
  };
  const Edge edges[] = {
      {"left", {panel.x0 + 10, panel.y0 + my, panel.x0 + 20, panel.y1 - my}, {panel.x0 - 16, panel.y0 + my, panel.x0 - 6, panel.y1 - my}},
      {"right", {panel.x1 - 20, panel.y0 + my, panel.x1 - 10, panel.y1 - my}, {panel.x1 + 6, panel.y0 + my, panel.x1 + 16, panel.y1 - my}},
      {"top", {panel.x0 + mx, panel.y0 + 10, panel.x1 - mx, panel.y0 + 20}, {panel.x0 + mx, panel.y0 - 16, panel.x1 - mx, panel.y0 - 6}},
      {"bottom", {panel.x0 + mx, panel.y1 - 20, panel.x1 - mx, panel.y1 - 10}, {panel.x0 + mx, panel.y1 + 6, panel.x1 - mx, panel.y1 + 16}},
  };
  for (const Edge& e : edges) {
    const Pixel fill = png.At((e.in.x0 + e.in.x1) / 2, (e.in.y0 + e.in.y1) / 2);
    EXPECT_GT(share(e.in, fill), 0.85) << "the panel's " << e.name << " edge, inside";
    EXPECT_LT(share(e.out, fill), 0.5) << "the panel's " << e.name << " edge ends there";
  }
}

class ViewsTest : public ::testing::Test {
 protected:
  std::string Shot(const char* name) const { return ShotDir(dir_) + "/" + name; }
  // Each picture's own run in its own data folder; pictures land in one place.
  std::string Scratch(const char* name) const { return (dir_.path() / name).string(); }
  test::TempDir dir_;
};

TEST_F(ViewsTest, TheSettingsPopup) {
  const std::string shot = Shot("settings.png");
  auto r = test::RunGame(dir_, "until MergeUI 4\ntap settingsBtn\nuntil Settings 1\nseconds 0.5\nscreenshot " + shot +
                                   "\ntext Settings/panel/title\ntext Settings/panel/music/value\n"
                                   "text Settings/panel/sound/value\ntext Settings/panel/largerText/switch/label\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0], "Settings");
  EXPECT_EQ(out[1], "100%");
  EXPECT_EQ(out[2], "100%");
  EXPECT_EQ(out[3], "Off");

  test::PngPixels png(shot);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 1080);
  // 940 x 1260, centred across and lifted 80 px clear of the banner's strip.
  const Box panel{70, 250, 1010, 1510};
  ExpectPanelAt(png, panel, "the settings");
  EXPECT_GT(png.Count(110, 280, 500, 400, Gold), 1500) << "the title";
  // Every row's label at the left, in its own 170 px band, and its value or switch at the right.
  for (int row = 0; row < 6; ++row) {
    const int top = panel.y0 + 190 + 170 * row;
    SCOPED_TRACE(row);
    EXPECT_GT(png.Count(110, top + 15, 580, top + 155, Bright), 400) << "the row's label";
    EXPECT_GT(png.Count(panel.x0 + 520, top + 22, panel.x0 + 922, top + 148, [](Pixel p) { return Bright(p) || Gold(p); }), 300)
        << "its value and buttons, or its switch's word";
    EXPECT_EQ(png.Count(panel.x1 - 14, top, panel.x1 - 4, top + 170, Bright), 0) << "nothing runs past the panel's edge";
  }
  // The screen beneath is dimmed: the money counter and the run buttons' gold lose their shine.
  EXPECT_EQ(png.Count(40, 30, 540, 120, Gold), 0) << "the money counter, dimmed";
  EXPECT_EQ(png.Count(40, kRunButtons[0].y0, 1040, kRunButtons[0].y1, Gold), 0) << "the run buttons, dimmed";
}

// The hand points with its fingertip, the top centre of its picture; the hint changes nothing on
// screen but the hand and its bubble: the same screen for a player who finished the hint on this
// device is the reference.
struct HintCase {
  const char* name;
  const char* shot;
  const char* moves;  // script lines once the merge screen is up
  const char* words;  // the bubble's words
  int tipX0, tipX1;   // the fingertip travels between these on the line...
  int tipY;           // ...at this height
  int bubbleTop;      // the bubble's top: 10 px under the pair, or above the buy button
  Box clear;          // what the hand must leave in sight
};

TEST_F(ViewsTest, TheFirstRunHintPointsAtThePairThenAtTheBuyButton) {
  constexpr int kHand = 130, kBubbleW = 680, kBubbleH = 126;
  // The two runs paint the same frames: any difference at all is the hint's (its skip button
  // may be near the colour of the cells beneath).
  constexpr int kSame = 2;
  // On the buy button, the fingertip goes to the ship's picture at its left end: the hand
  // beneath keeps off the word and the price.
  const int buyX = kBuyButton.x0 + (kBuyButton.y1 - kBuyButton.y0) / 2, buyY = (kBuyButton.y0 + kBuyButton.y1) / 2;
  const HintCase cases[] = {
      // Partway through a drag from the first item of the starting pair to the second.
      {"the first merge", "first_run_hint.png", "seconds 0.7\n", "Drag a ship onto its twin", CellX(0), CellX(1),
       CellY(0), CellY(0) + static_cast<int>(layout::kCell / 2) + 10, {0, 0, 0, 0}},
      // The merge made and the unlock popup claimed: the hand goes to the buy button.
      {"the first purchase", "first_run_hint_buy.png", "drag Slot0 Slot1\nuntil NewLock 1\nframes 15\ntap claimBtn\nseconds 0.6\n",
       "Tap Buy for a new ship", buyX, buyX, buyY, kBuyButton.y0 - 10 - kBubbleH,
       {kBuyButton.x0 + 210, kBuyButton.y0 + 30, kBuyButton.x0 + 480, kBuyButton.y0 + 210}},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shot = Shot(c.shot);
    const std::string plain = Scratch((std::string("plain_") + c.shot).c_str());
    test::TempDir fresh, done;
    auto hinted = test::RunGame(fresh, std::string("until MergeUI 4\n") + c.moves + "screenshot " + shot +
                                           "\nactive firstRunHint/hand\ntext firstRunHint/bubble/words\n");
    ASSERT_EQ(hinted.exitCode, 0) << hinted.err;
    Lines out = hinted.OutLines();
    ASSERT_EQ(out.size(), 2u) << hinted.out;
    EXPECT_EQ(out[0], "true");
    EXPECT_EQ(out[1], c.words);
    test::WriteSave(done, {{"FirstRunHint", 2}});
    auto without = test::RunGame(done, std::string("until MergeUI 4\n") + c.moves + "screenshot " + plain +
                                           "\nactive firstRunHint\n");
    ASSERT_EQ(without.exitCode, 0) << without.err;
    ASSERT_EQ(without.OutLines().size(), 1u) << without.out;
    ASSERT_EQ(without.OutLines()[0], "false");

    test::PngPixels png(shot), ref(plain);
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(ref.ok());
    // The fingertip: the topmost change near the target, at the target's height and on its line.
    // (Down to just above the bubble under a pair.)
    const Box near{c.tipX0 - kHand, c.tipY - 60, c.tipX1 + kHand, c.tipY + kHand - 20};
    const Box hand = ChangedBounds(png, ref, near, kSame);
    ASSERT_LT(hand.x0, hand.x1) << "no hand near its target";
    const Point tip = TopChange(png, ref, near, kSame);
    EXPECT_NEAR(tip.y, c.tipY, 12) << "the fingertip's height";
    EXPECT_GE(tip.x, c.tipX0 - 12) << "the fingertip, left of its line";
    EXPECT_LE(tip.x, c.tipX1 + 12) << "the fingertip, right of its line";
    EXPECT_LE(hand.x1 - hand.x0, kHand) << "one hand";
    EXPECT_EQ(Changed(png, ref, c.clear, kSame), 0) << "the buy button's word and price stay in sight";
    // The bubble, centred across the screen, its words readable inside it.
    const Box band{0, c.bubbleTop + 14, 1080, c.bubbleTop + kBubbleH - 4};
    const Box bubble = ChangedBounds(png, ref, band, kSame);
    ASSERT_LT(bubble.x0, bubble.x1) << "no bubble";
    EXPECT_NEAR((bubble.x0 + bubble.x1) / 2, 540, 8) << "the bubble, centred";
    EXPECT_NEAR(bubble.x1 - bubble.x0, kBubbleW, 12) << "the bubble's width";
    EXPECT_GT(png.Count(bubble.x0, band.y0, bubble.x0 + 480, band.y1, Bright), 1500) << "the words";
    // Nothing else below the turning ship changed: every change lies in the hand's or the bubble's rows.
    const Box below{0, static_cast<int>(layout::kBagArea.y), 1080, static_cast<int>(layout::kBannerTop)};
    const Box all = ChangedBounds(png, ref, below, kSame);
    EXPECT_GE(all.y0, std::min(c.tipY, c.bubbleTop) - 2);
    EXPECT_LE(all.y1, std::max(c.tipY + kHand, c.bubbleTop + kBubbleH) + 2);
    EXPECT_GE(all.x0, std::min(c.tipX0 - kHand / 2, 540 - kBubbleW / 2) - 2);
    EXPECT_LE(all.x1, std::max(c.tipX1 + kHand / 2, 540 + kBubbleW / 2) + 2);
  }
}

// A returning player with the top level's pair in the bag (slots 0 and 2), flying the top ship;
// the hint finished long ago.
void WriteTopPair(const test::TempDir& dir) {
  test::WriteSave(dir, {{"FirstPlay", 1},
                        {"Money", std::string("5000")},
                        {"TopLv", 13},
                        {"PlayerShip", 14},
                        {"MergeBag", std::string("14,0,14,0,0,0,0,0,0,0,0,0,")}});
}

// A toast: a plate centred across the screen at its fixed height, as wide as its words want,
// the words inside it; nothing else on the screen below the turning ship changes.
struct ToastCase {
  const char* name;
  const char* shot;
  const char* act;     // the script lines that raise it
  size_t glyphs;       // its words' length, which sets the plate's width
  const char* key;     // a saved switch the act turns on, or null
};

TEST_F(ViewsTest, ToastsOverTheMergeScreen) {
  const ToastCase cases[] = {
      // Two top-level ships dropped together exchange places and say why nothing merged.
      {"a top-level pair", "top_level.png", "drag Slot0 Slot2\n", std::string_view("Top level: these ships cannot merge any further").size(), nullptr},
      {"the M key", "mute_toast.png", "key M\n", std::string_view("Sound off").size(), "Muted"},
      {"the B key", "battery_toast.png", "key B\n", std::string_view("Battery saver on: 30 fps").size(), "BatterySaver"},
  };
  for (const ToastCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    WriteTopPair(dir);
    const std::string before = Scratch((std::string("before_") + c.shot).c_str()), shot = Shot(c.shot);
    auto r = test::RunGame(dir, std::string("until MergeUI 4\nseconds 0.5\nscreenshot ") + before + "\n" + c.act +
                                    "frames 12\nscreenshot " + shot + "\nprefs\ntext Slot0\ntext Slot2\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Lines out = r.OutLines();
    ASSERT_EQ(out.size(), 3u) << r.out;
    if (c.key) {
      EXPECT_EQ(test::Saved(out[0])[c.key], 1);
    }
    EXPECT_EQ(out[1], "14") << "the pair stays apart";
    EXPECT_EQ(out[2], "14");

    test::PngPixels png(shot), ref(before);
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(ref.ok());
    const Box below{0, static_cast<int>(layout::kBagArea.y), 1080, 1920};
    const Box changed = ChangedBounds(png, ref, below);
    ASSERT_LT(changed.x0, changed.x1) << "no toast";
    const int want = std::min(1000, 80 + static_cast<int>(26.4 * static_cast<double>(c.glyphs)));
    const Box plate{540 - want / 2, kToast.y0, 540 + want / 2, kToast.y1};
    // The plate, and nothing past it: its words do not run beyond its ends.
    EXPECT_NEAR(changed.x0, plate.x0, 4) << "the plate's left end";
    EXPECT_NEAR(changed.x1, plate.x1, 4) << "the plate's right end";
    EXPECT_GE(changed.y0, plate.y0 - 2) << "nothing above the toast changed";
    EXPECT_LE(changed.y1, plate.y1 + 2) << "nothing below the toast changed";
    // Its words are there and keep clear of the plate's ends.
    EXPECT_GT(png.Count(plate.x0, plate.y0, plate.x1, plate.y1, Bright), 40 * static_cast<int>(c.glyphs)) << "the words";
    EXPECT_EQ(png.Count(plate.x0, plate.y0 + 10, plate.x0 + 16, plate.y1 - 10, Bright), 0) << "the words' left end";
    EXPECT_EQ(png.Count(plate.x1 - 16, plate.y0 + 10, plate.x1, plate.y1 - 10, Bright), 0) << "the words' right end";
  }
}

// The way on for a stuck player: an empty bag and less money than the 184 the buy button asks.
TEST_F(ViewsTest, TheFreeShipButton) {
  auto play = [](const test::TempDir& dir, const char* money, const std::string& shot) {
    test::WriteSave(dir, {{"FirstPlay", 1},
                          {"Money", std::string(money)},
                          {"TopLv", 0},
                          {"PlayerShip", 1},
                          {"Cheap", 1},
                          {"BuyCount", std::string("7,0,0,0,0,0,0,0,0,0,0,0,0,0,")},
                          {"MergeBag", std::string("0,0,0,0,0,0,0,0,0,0,0,0,")}});
    return test::RunGame(dir, "until MergeUI 4\nseconds 0.5\nscreenshot " + shot + "\ntext buyMoneyText\n");
  };
  test::TempDir stuck, rich;
  const std::string shot = Shot("free_ship.png"), priced = Scratch("priced.png");
  auto r = play(stuck, "148", shot);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.OutLines().size(), 1u) << r.out;
  EXPECT_EQ(r.OutLines()[0], "Free ship");
  auto p = play(rich, "1000", priced);
  ASSERT_EQ(p.exitCode, 0) << p.err;
  ASSERT_EQ(p.OutLines().size(), 1u) << p.out;
  EXPECT_EQ(p.OutLines()[0], "184");

  test::PngPixels png(shot), ref(priced);
  ASSERT_TRUE(png.ok());
  ASSERT_TRUE(ref.ok());
  // The button's picture is the level-1 ship either way; only its price line differs.
  const Box icon{kBuyButton.x0 + 20, kBuyButton.y0 + 30, kBuyButton.x0 + 200, kBuyButton.y0 + 210};
  const Box price{kBuyButton.x0 + 210, kBuyButton.y0 + 120, kBuyButton.x0 + 480, kBuyButton.y0 + 210};
  EXPECT_EQ(Changed(png, ref, icon), 0) << "the level-1 ship on the button";
  EXPECT_GT(Changed(png, ref, price), 500) << "the price line";
  const Box buyRow{0, kBuyButton.y0, 1080, kBuyButton.y1};
  const Box changed = ChangedBounds(png, ref, buyRow);
  EXPECT_GE(changed.x0, price.x0) << "nothing left of the price line changed";
  EXPECT_LE(changed.x1, price.x1) << "\"Free ship\" stays inside the button's price box";
  EXPECT_GT(png.Count(price.x0, price.y0, price.x1, price.y1, Gold), 1000) << "the words, in gold as a price is";
}

// A run's pause, over the lane standing still.
TEST_F(ViewsTest, ThePausedRun) {
  test::TempDir dir;
  test::WriteTopShipAtStageOne(dir);
  const std::string shot = Shot("paused.png");
  auto r = test::RunGame(dir, "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\nseconds 3\nkey Escape\n"
                              "until Paused 1\nseconds 0.5\nscreenshot " + shot +
                              "\ntext Paused/panel/title\ntext Paused/panel/resumeBtn/label\ntext Paused/panel/leaveBtn/label\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "Paused");
  EXPECT_EQ(out[1], "Resume");
  EXPECT_EQ(out[2], "Leave run");

  test::PngPixels png(shot);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 1080);
  // 840 x 760, centred on the screen.
  const Box panel{120, 580, 960, 1340};
  ExpectPanelAt(png, panel, "the pause");
  EXPECT_GT(png.Count(panel.x0 + 40, panel.y0 + 50, panel.x1 - 40, panel.y0 + 170, Gold), 2000) << "the title";
  const Pixel fill = png.At(panel.x0 + 12, (panel.y0 + panel.y1) / 2);
  auto marked = [&](Box b) { return png.Count(b.x0, b.y0, b.x1, b.y1, [&](Pixel p) { return !Close(p, fill, 12); }); };
  const Box resume{panel.x0 + 120, panel.y0 + 230, panel.x0 + 720, panel.y0 + 400};
  const Box leave{panel.x0 + 190, panel.y0 + 520, panel.x0 + 650, panel.y0 + 660};
  EXPECT_GT(marked(resume), resume.Area() * 8 / 10) << "the resume button";
  EXPECT_GT(png.Count(resume.x0, resume.y0, resume.x1, resume.y1, Bright), 1500) << "its word";
  EXPECT_GT(marked(leave), leave.Area() * 8 / 10) << "the leave button, apart below it";
  const Box between{resume.x0, resume.y1 + 20, resume.x1, leave.y0 - 20};
  EXPECT_EQ(marked(between), 0) << "the gap a thumb going for Resume lands in";
  // The run beneath is dimmed: its rows counter no longer shines.
  EXPECT_EQ(png.Count(440, 80, 640, 200, Bright), 0) << "the rows counter, dimmed";
}

// The run buttons name the ship that will fly: a merge that makes a higher ship changes both.
TEST_F(ViewsTest, TheRunButtonsShowTheShipThatWillFly) {
  test::TempDir dir;
  test::WriteMidGameSave(dir);
  const std::string before = Scratch("runs_before.png"), shot = Shot("run_buttons.png");
  auto r = test::RunGame(dir, "until MergeUI 4\nseconds 0.5\nscreenshot " + before +
                                  "\ntext forceText\ntext startRushStage/flyPower\ntext startRushBtn/flyPower\n"
                                  "drag Slot0 Slot8\nuntil NewLock 1\nseconds 0.5\ntap NewLock/panel/claimBtn\nseconds 0.6\n"
                                  "screenshot " + shot +
                                  "\ntext forceText\ntext startRushStage/flyPower\ntext startRushBtn/flyPower\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 6u) << r.out;
  for (size_t at : {size_t{0}, size_t{3}}) {
    ASSERT_EQ(out[at].rfind("Power: ", 0), 0u) << out[at];
    const std::string power = "Power " + out[at].substr(7);
    EXPECT_EQ(out[at + 1], power) << "the stage run";
    EXPECT_EQ(out[at + 2], power) << "the endless run";
  }
  EXPECT_GT(std::stoi(out[3].substr(7)), std::stoi(out[0].substr(7))) << "the level-8 ship is stronger";

  test::PngPixels png(shot), ref(before);
  ASSERT_TRUE(png.ok());
  ASSERT_TRUE(ref.ok());
  for (const Box& run : kRunButtons) {
    const Box icon{run.x0 + 12, run.y0 + 16, run.x0 + 116, run.y0 + 120};
    const Box power{run.x0 + 120, run.y0 + 80, run.x0 + 470, run.y0 + 128};
    const Box name{run.x0 + 120, run.y0 + 8, run.x0 + 470, run.y0 + 80};
    EXPECT_GT(Changed(png, ref, icon), 400) << "the new ship's picture";
    EXPECT_GT(Changed(png, ref, power), 100) << "its power";
    EXPECT_GT(png.Count(power.x0, power.y0, power.x1, power.y1, Gold), 300) << "the power, in gold";
    EXPECT_EQ(Changed(png, ref, name), 0) << "the run's name stays";
    const Box right{run.x0 + 470, run.y0, run.x1, run.y1};
    EXPECT_EQ(png.Count(right.x0, right.y0, right.x1, right.y1, Gold), 0) << "the power keeps inside the button";
  }
}

}  // namespace
}  // namespace ff
