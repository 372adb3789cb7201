// The run's background: handed to the HUD at the rush game's creation, scrolled while the ship
// is in control, each tile that leaves at the bottom put back on top; the shipped tiles keep
// the lane's view covered for a whole run, join without a seam and stay darker than every box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "rush/course/rush_content.h"
#include "tests/rush/ship/hud_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

// Scrolls background tiles under a registered run and follows their world positions, then reads
// the floor texture's pixels. The fixture prepares the HUD and the run but no tiles: each
// scrolling test builds them with BuildRushBg or hands its own to the HUD. Tiles stand still until
// StartControl registers the ship and stop again when it is unregistered. World y grows upwards
// here, so scrolling lowers it and recycling raises it.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

class BackgroundTest : public HudTest {
 protected:
  // The order matters: StartRun registers the run with the rush manager that BuildHud creates, and
  // leaves in game_ the parent the tiles are built under. Control is not started, so tests can
  // look at the tiles at rest.
  void SetUp() override {
    HudTest::SetUp();
    BuildHud();
    ShowRush();
    StartRun();
  }
  float Y(ff::GameObject* go) const { return go->transform.Position().y; }
  ff::GameObject* Tile(int i) const { return Find("RushGame/RushBg/Tile" + std::to_string(i)); }
};

TEST_F(BackgroundTest, TheRushGameHandsItsTilesAndMarkersToTheHud) {
  Rush::RushBgSettings s;
  s.tiles = 3;
  s.topTileY = 270;
  s.outY = -150;
  Rush::RushBg* bg = Rush::BuildRushBg(game_, s);
  ASSERT_TRUE(bg);
  ASSERT_EQ(hud_->backGround.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hud_->backGround[static_cast<size_t>(i)].Get(), Tile(i));
    // With the top at 270 the three tiles stand at 270, 70 and -130, which keeps the lowest above
    // the -150 marker.
    EXPECT_FLOAT_EQ(Y(Tile(i)), 270.f - 200.f * static_cast<float>(i)) << "top tile first, 200 apart";
  }
  EXPECT_EQ(hud_->topBg.Get(), Tile(0));
  EXPECT_EQ(hud_->topPos.Get(), Find("RushGame/RushBg/topPos"));
  EXPECT_EQ(hud_->outPos.Get(), Find("RushGame/RushBg/outPos"));
  EXPECT_FLOAT_EQ(Y(hud_->outPos.Get()), -150.f);
  auto* sprite = Tile(0)->GetComponent<ff::SpriteRenderer>();
  ASSERT_TRUE(sprite);
  EXPECT_LT(sprite->sortingOrder, 0) << "under the lane's stones, boxes and numbers";
  // Tiles are 200 apart, so a sprite less than 200 high would leave a strip uncovered.
  EXPECT_GE(sprite->size.y, 200.f) << "no gap between two tiles";
}

TEST_F(BackgroundTest, TilesScrollOnlyWhileTheShipIsInControl) {
  Rush::BuildRushBg(game_);
  hud_->bgSpeed = 30;
  // Held back from its first frame, the ship has not taken control.
  shipCtrl_->SetEnabled(false);
  Frames(10);
  EXPECT_FLOAT_EQ(Y(Tile(0)), 270.f) << "before the ship is in control";
  StartControl();
  Frames(10);
  EXPECT_NEAR(Y(Tile(0)), 270.f - 30.f * 10 * kDt, 1e-3f);
  EXPECT_NEAR(Y(Tile(2)), -130.f - 30.f * 10 * kDt, 1e-3f);
  const float stopped = Y(Tile(0));
  hud_->UnRegisterPlayer();
  Frames(10);
  EXPECT_FLOAT_EQ(Y(Tile(0)), stopped) << "the run is over";
}

TEST_F(BackgroundTest, TilesThatLeaveInOneFrameStackAboveTheTopOne) {
  auto make = [&](const char* name, float y) {
    ff::GameObject* go = world_->CreateObject(name, game_);
    go->transform.SetPosition({0, y, 5});
    return go;
  };
  ff::GameObject* a = make("A", 100);
  ff::GameObject* b = make("B", -300);
  // One unit lower than B, so both are past the -200 marker in the same frame and the second must
  // stack on the first, not on the same spot.
  ff::GameObject* c = make("C", -301);
  // Placing a tile from this marker would give 250 instead of 300, so the expected heights tell
  // the two ways apart.
  ff::GameObject* top = make("top", 50);  // the marker is not where the top tile is
  ff::GameObject* out = make("out", -200);
  hud_->SetBg({a, b, c});
  hud_->setBgStartEnd(top, out);
  // No scrolling, so any change in height comes from recycling alone.
  hud_->bgSpeed = 0;
  StartControl();
  Frame();
  EXPECT_FLOAT_EQ(Y(a), 100.f);
  EXPECT_FLOAT_EQ(Y(b), 300.f) << "200 above the old top tile";
  EXPECT_FLOAT_EQ(Y(c), 500.f) << "200 above the first";
  EXPECT_EQ(hud_->topBg.Get(), c);
  // The marker follows the last tile stacked, from 50 to 500.
  EXPECT_FLOAT_EQ(Y(top), 500.f);
}

TEST_F(BackgroundTest, AnEmptyHandOverIsRefusedWithALine) {
  ff::Log::StartCapture();
  hud_->SetBg({});
  EXPECT_TRUE(ff::Log::Captured("SetBg"));
  ff::Log::StopCapture();
  EXPECT_TRUE(hud_->backGround.empty());
  StartControl();
  Frames(3);  // nothing to scroll, nothing breaks
  EXPECT_FALSE(hud_->topBg);
}

// The camera of the lane (content/README.md): half-height 110 about y 70.
constexpr float kViewBottom = -40, kViewTop = 180;

TEST_F(BackgroundTest, TheShippedTilesCoverTheLanesViewForAWholeRun) {
  Rush::RushHudContent c;
  std::string error;
  ASSERT_TRUE(Rush::LoadRushHudContent(kShipped, &c, &error)) << error;
  Rush::BuildRushBg(game_, c.background);
  hud_->bgSpeed = c.hud.bgSpeed;
  StartControl();
  // The view is 220 units high, so at 1080x1920 it is 123.75 wide; a narrower tile would show bare
  // sides.
  EXPECT_GE(c.background.tileWidth, (kViewTop - kViewBottom) * 1080.f / 1920.f) << "the view's width";
  std::vector<float> ys;
  for (int f = 0; f < 60 * 300; ++f) {  // five minutes, longer than the longest endless run
    Frame();
    ys.clear();
    for (auto& t : hud_->backGround) ys.push_back(Y(t.Get()));
    // Recycling changes which tile is lowest, so the heights are sorted before the ends and the
    // neighbours are compared.
    std::sort(ys.begin(), ys.end());
    ASSERT_EQ(ys.size(), 3u);
    // A tile reaches 100 units either side of its centre, so the lowest centre may be no higher
    // than 60 and the highest no lower than 80.
    ASSERT_LE(ys.front() - 100, kViewBottom) << "frame " << f << ": the bottom of the view is bare";
    ASSERT_GE(ys.back() + 100, kViewTop) << "frame " << f << ": the top of the view is bare";
    for (size_t i = 1; i < ys.size(); ++i)
      ASSERT_NEAR(ys[i] - ys[i - 1], 200.f, 0.01f) << "frame " << f << ": tiles drifted apart";
    // Guards against tiles being put on top too eagerly, which would pass the coverage checks
    // while the stack climbs.
    ASSERT_LT(ys.back(), kViewTop + 600) << "frame " << f << ": tiles run away upwards";
  }
  EXPECT_LT(Y(Tile(0)), 270.f) << "it did scroll";
}

TEST_F(BackgroundTest, ScrollingAndSteeringAllocateNothing) {
  Rush::BuildRushBg(game_);
  hud_->bgSpeed = 40;
  StartControl();
  RecordMoves();
  Down({300, 1500});
  // The key stays down together with the finger, so both ways of steering run in the counted
  // frames.
  ff::Input::FeedKeyDown("Right");
  for (int i = 0; i < 120; ++i) Move({300.f + static_cast<float>(i % 40) * 10.f, 1500});  // warm up, tiles recycled
  const int before = moves_;
  // Read after the warm-up, so buffers that grow on first use are not counted.
  const long allocations = AllocationCount();
  for (int i = 0; i < 600; ++i) Move({300.f + static_cast<float>(i % 40) * 10.f, 1500});
  EXPECT_EQ(AllocationCount() - allocations, 0);
  // The finger moves in each of the 600 frames; at one move a frame it alone could not exceed 600,
  // so the key must have contributed.
  EXPECT_GT(moves_ - before, 600) << "finger and key moves were sent";
}

// ---- the picture ----

float Luminance(float r, float g, float b) {
  // The standard sRGB decoding to linear light, needed before the channels can be weighted. A
  // channel of 0.5 becomes about 0.214, so comparing raw values would misjudge dark colours.
  auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}

TEST_F(BackgroundTest, TheFloorJoinsWithoutASeamAndStaysDarkerThanEveryBox) {
  Rush::BuildRushBg(game_);
  const ff::TextureRegistry& reg = ff::TextureRegistry::Instance();
  const ff::TextureInfo* tex = reg.Get(reg.Find("rush_floor"));
  ASSERT_TRUE(tex);
  const int w = tex->width, h = tex->height;
  // Four bytes a texel, row after row, scaled to 0..1; callers pass c from 0 to 2 and leave the
  // fourth byte out.
  auto px = [&](int x, int y, int c) { return tex->pixels[static_cast<size_t>((y * w + x) * 4 + c)] / 255.f; };
  // The mean absolute difference per colour channel between two rows, so the limits do not depend
  // on the texture's width.
  auto rowDiff = [&](int y0, int y1) {
    float d = 0;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) d += std::fabs(px(x, y0, c) - px(x, y1, c));
    return d / static_cast<float>(w * 3);
  };
  // The bottom row of one tile meets the top row of the next below it.
  EXPECT_LT(rowDiff(0, h - 1), 0.01f);
  // The seam must differ less than a third as much as the first row does from the middle one. The
  // tiny addend keeps the strict comparison true when both differences are zero.
  EXPECT_LT(rowDiff(0, h - 1) * 3, rowDiff(0, h / 2) + 1e-6f) << "no closer than any two rows would be";

  // Across the lane the floor is darker than the darkest strength colour, and stars are specks.
  Rush::RushContent course;
  std::string error;
  ASSERT_TRUE(Rush::LoadRushContent(kShipped, &course, &error)) << error;
  float darkest = 1;
  for (const ff::Color& col : course.cell.colours) darkest = std::min(darkest, Luminance(col.r, col.g, col.b));
  // The texture's width is spread over 124 world units, centred on the lane.
  const float unitsPerTexel = 124.f / static_cast<float>(w);
  double sum = 0;
  int n = 0, bright = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The half moves from the texel's edge to its centre. At 248 texels, one is 0.5 units wide
      // and the first centre lies at -61.75.
      const float ux = (static_cast<float>(x) + 0.5f) * unitsPerTexel - 62.f;
      // Leaves out the margins beside the lane, where the floor may be brighter.
      if (std::fabs(ux) > 45) continue;
      const float l = Luminance(px(x, y, 0), px(x, y, 1), px(x, y, 2));
      sum += l;
      ++n;
      bright += l >= darkest;
    }
  EXPECT_LT(sum / n, darkest * 0.5) << "the lane's floor against the darkest box";
  EXPECT_LT(static_cast<double>(bright) / n, 0.02) << "stars in the lane are few and small";
}

}  // namespace
}  // namespace fftest
