// Painting only what changed must give the very pixels of a full repaint: frames painted one
// after another with PaintChanges are compared byte for byte with the same frames painted whole
// on a second target, for a table of changes between frames and at several output sizes, and
// on the real merge screen, with and without the kept layer under the changing commands. A still
// frame repaints nothing; steady frames allocate nothing.
#include "host/damage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/game_scene_frame.h"
#include "host/renderer.h"
#include "host/text.h"
#include "tests/support/alloc_count.h"

namespace ff::host {
namespace {

// Where two surfaces of the same size differ: how many pixels, and the first.
struct Difference {
  // Counts up to the full surface; x and y stay -1 when the surfaces are equal.
  long pixels = 0;
  int x = -1, y = -1;
};
// Both surfaces must have the same size and four bytes a pixel; neither is checked here. Rows are
// stepped by each surface's own pitch, which may be wider than its pixels.
Difference Compare(const SDL_Surface* a, const SDL_Surface* b) {
  Difference d;
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
    const auto* rb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
    // Equal rows, the usual case, are passed over in one comparison; the pixels are looked at
    // singly only in a row that differs.
    if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) == 0) continue;
    for (int x = 0; x < a->w; ++x)
      if (ra[x] != rb[x]) {
        // The count is tested before it goes up, so the position is stored for the first differing
        // pixel alone, in reading order.
        if (d.pixels++ == 0) {
          d.x = x;
          d.y = y;
        }
      }
  }
  return d;
}

// Boxes are given as x0, y0, x1, y1. The neighbours four pixels apart show that closeness is
// enough to merge. In the last case the added box 90 to 410 overlaps both earlier ones, so the
// union has to be checked against the remaining boxes again until one box, 0 to 500, is left.
TEST(DamageRegion, MergesWhatOverlapsOrSitsCloseAndKeepsAFewDisjointBoxes) {
  struct Case {
    const char* what;
    std::vector<PixelBox> add;
    std::vector<PixelBox> want;  // in any order
  } cases[] = {
      {"nothing", {}, {}},
      {"an empty box adds nothing", {{10, 10, 10, 50}, {5, 5, 4, 9}}, {}},
      {"one", {{10, 20, 30, 40}}, {{10, 20, 30, 40}}},
      {"overlapping boxes become their union", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {{0, 0, 150, 150}}},
      {"close neighbours become one", {{0, 0, 100, 100}, {104, 0, 200, 100}}, {{0, 0, 200, 100}}},
      {"far apart they stay two", {{0, 0, 100, 100}, {600, 900, 700, 1000}}, {{0, 0, 100, 100}, {600, 900, 700, 1000}}},
      {"a union reaching a third box takes it in",
       {{0, 0, 100, 100}, {400, 0, 500, 100}, {90, 0, 410, 100}},
       {{0, 0, 500, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamageRegion r;
    for (const PixelBox& b : c.add) r.Add(b);
    // With equal counts and distinct wanted boxes, finding each wanted box below proves the two
    // sets equal, whatever their order.
    ASSERT_EQ(r.boxes().size(), c.want.size());
    for (const PixelBox& w : c.want)
      EXPECT_NE(std::find(r.boxes().begin(), r.boxes().end(), w), r.boxes().end())
          << w.x0 << "," << w.y0 << " " << w.x1 << "," << w.y1;
  }
}

TEST(DamageRegion, ManyScatteredBoxesMergeIntoAtMostAFewThatCoverThemAll) {
  DamageRegion r;
  std::vector<PixelBox> added;
  for (int i = 0; i < 40; ++i) {
    // The multipliers scatter the corners while keeping the test repeatable: box 1 starts at
    // 397,613, box 2 at 794,1226 and box 3 wraps round to 191,39.
    const int x = (i * 397) % 1000, y = (i * 613) % 1800;
    added.push_back({x, y, x + 20 + i, y + 30});
    r.Add(added.back());
  }
  ASSERT_LE(r.boxes().size(), static_cast<size_t>(DamageRegion::kMaxBoxes));
  for (const PixelBox& a : added) {
    // The shared areas add up to the box's own area when it is covered once throughout. A gap
    // makes the sum smaller, and two region boxes overlapping inside it make the sum larger.
    int64_t covered = 0;
    for (const PixelBox& b : r.boxes()) covered += a.Intersect(b).Area();
    EXPECT_EQ(covered, a.Area()) << "a box left out or counted twice";
  }
  // The sums above see overlaps only inside the added boxes; a merged box also takes in space
  // between them, so the pairs are checked directly.
  for (size_t i = 0; i < r.boxes().size(); ++i)
    for (size_t j = i + 1; j < r.boxes().size(); ++j) EXPECT_FALSE(r.boxes()[i].Overlaps(r.boxes()[j]));
}

// A screen with every kind of command the painter knows, and the things a frame changes.
struct Look {
  Vector2 sprite{300, 420};  // a scaled, tinted sprite that moves
  std::string label = "Coins 1,200";
  float labelDrop = 0;       // the outlined label moves down
  bool banner = true;        // a strip that may go
  bool popup = false;        // a small panel over the screen
  float turn = 20;           // a turned sprite's angle
  Vector2 turnAt{760, 500};  // its centre
  float turnGrow = 1;        // its size, times
  Color stripe = Color::Rgb(0x5a4a8a);  // a band under it, of the commands before it
  float scroll = 0;          // the content of a clipped list
  float viewH = 300;         // that list's viewport
  float meshShift = 0;       // the world's triangles
  // A new clear colour reaches the whole picture, which makes it the change that has to be painted
  // whole.
  Color clear = Color::Rgb(0x203040);
};

// Gives the painter tests a texture, the fonts and Build, which turns a Look into a draw list.
// Tests compare a target painted by changes with one painted whole from the same list.
class PaintChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is shared by the process, so it is emptied before and after each test to keep
    // the textures of one out of another.
    TextureRegistry::Instance().Clear();
    ASSERT_TRUE(fonts.Open());
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        uint8_t* p = &px[(y * 64 + x) * 4];
        // 63 * 4 is 252, so the gradients fit a byte without wrapping. Neighbouring texels differ,
        // which makes a sampling position that is slightly off show up in the comparison.
        p[0] = static_cast<uint8_t>(x * 4);
        p[1] = static_cast<uint8_t>(y * 4);
        p[2] = static_cast<uint8_t>((x ^ y) * 4);
        // Opaque within 30 texels of the centre and translucent outside, so one texture exercises
        // both kinds of pixel.
        p[3] = static_cast<uint8_t>((x - 32) * (x - 32) + (y - 32) * (y - 32) < 900 ? 255 : 90);
      }
    art = CreateTexture("art", 64, 64, px.data());
  }
  void TearDown() override { TextureRegistry::Instance().Clear(); }

  // The list depends on the Look alone: an unchanged Look gives equal commands, which is what the
  // cases with nothing changed rest on. The order of the calls matters, since later commands of a
  // layer lie over earlier ones.
  void Build(const Look& k, DrawList& l) {
    l.clear();
    l.clearColor = k.clear;
    QuadCommand ground;
    ground.centre = {540, 1400};
    ground.size = {1080, 1000};
    ground.color = Color::Rgb(0x305030);
    l.AddQuad(DrawLayer::World, ground);
    MeshVertex* v = nullptr;
    uint32_t* idx = nullptr;
    // AddMesh hands back where the vertices and indices go. They are filled in before the next
    // call, which puts new addresses in the same two pointers.
    l.AddMesh(DrawLayer::World, kNoTexture, 3, 3, &v, &idx);  // opaque
    v[0] = {{100 + k.meshShift, 1200}, Color::Rgb(0xc04040), {}};
    v[1] = {{600 + k.meshShift, 1250}, Color::Rgb(0x40c040), {}};
    v[2] = {{330 + k.meshShift, 1700}, Color::Rgb(0x4040c0), {}};
    idx[0] = 0;
    idx[1] = 1;
    idx[2] = 2;
    l.AddMesh(DrawLayer::World, kNoTexture, 4, 6, &v, &idx);  // translucent
    // Shifts against the first mesh: with a shift of 45 that one goes right and this one left, so
    // the change has to cover the old and new places of both.
    v[0] = {{500 - k.meshShift, 1100}, {1, 1, 0, 0.3f}, {}};
    v[1] = {{900 - k.meshShift, 1100}, {1, 0, 1, 0.7f}, {}};
    v[2] = {{900 - k.meshShift, 1500}, {0, 1, 1, 0.5f}, {}};
    v[3] = {{520 - k.meshShift, 1480}, {1, 1, 1, 0.2f}, {}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::copy(quad, quad + 6, idx);
    l.AddMesh(DrawLayer::World, art, 3, 3, &v, &idx);  // textured
    // This mesh stays put, so it is repainted just where another change reaches it.
    v[0] = {{700, 1600}, Color::White(), {0, 0}};
    v[1] = {{1000, 1650}, Color::White(), {1, 0}};
    v[2] = {{760, 1880}, {1, 1, 1, 0.8f}, {0.5f, 1}};
    idx[0] = 0;
    idx[1] = 1;
    idx[2] = 2;

    QuadCommand sprite;
    sprite.texture = art;
    sprite.centre = k.sprite;
    // 64 texels stretched to 173 and 151 give uneven scales of about 2.70 and 2.36. A partial
    // repaint must sample the same texels as a whole one, however its box cuts the sprite.
    sprite.size = {173, 151};
    sprite.color = {1, 0.8f, 0.6f, 0.9f};
    l.AddQuad(DrawLayer::Screen, sprite);
    // What lies under the turned sprite: a panel that stays and a band that may change.
    QuadCommand panel;
    panel.centre = {760, 500};
    // Wide enough to hold the turned sprite at first: 300 by 220 at 20 degrees needs a box of
    // about 357 by 309. At 0.8 alpha the panel must be painted over the right background, and
    // exactly once.
    panel.size = {420, 360};
    panel.color = {0.2f, 0.25f, 0.3f, 0.8f};
    l.AddQuad(DrawLayer::Screen, panel);
    QuadCommand band = panel;
    band.size = {440, 60};
    band.color = k.stripe;
    l.AddQuad(DrawLayer::Screen, band);
    // Copied for the texture; place, size, angle and tint are all replaced, so moving the plain
    // sprite leaves this one alone.
    QuadCommand turned = sprite;
    turned.centre = k.turnAt;
    turned.size = {300 * k.turnGrow, 220 * k.turnGrow};
    turned.rotation = k.turn;
    turned.color = Color::White();
    l.AddQuad(DrawLayer::Screen, turned);
    QuadCommand mirrored = sprite;
    mirrored.centre = {820, 860};
    mirrored.flipX = true;
    l.AddQuad(DrawLayer::Screen, mirrored);
    QuadCommand bar;
    bar.centre = {540, 80};
    bar.size = {1000, 110};
    bar.color = {0, 0, 0, 0.45f};
    l.AddQuad(DrawLayer::Screen, bar);
    QuadCommand meter = bar;
    meter.size = {600, 40};
    meter.color = Color::Rgb(0xf2c94c);
    meter.fill = 0.37f;
    l.AddQuad(DrawLayer::Screen, meter);
    TextCommand money;
    money.text = k.label;
    money.fontSize = 64;
    money.rect = {40, 30 + k.labelDrop, 600, 100};
    money.hAlign = HAlign::Left;
    // The outline reaches beyond the letters, so the damage of a moved label has to include it, or
    // a rim of the old text would stay behind.
    money.outline = 10;
    money.outlineColor = Color::Rgb(0x101010);
    l.AddText(DrawLayer::Screen, money);
    TextCommand about;
    about.text = "A long line of words that wraps inside its box, centred";
    about.fontSize = 40;
    about.rect = {560, 1000, 400, 300};
    about.wrap = true;
    about.color = {1, 1, 1, 0.8f};
    l.AddText(DrawLayer::Screen, about);
    // A scroll view: rows crossing its edges, clipped.
    l.SetClip({100, 600, 400, k.viewH});
    for (int i = 0; i < 5; ++i) {
      QuadCommand row;
      row.centre = {300, 560 + 90.f * i + k.scroll};
      row.size = {440, 80};
      // Opaque and translucent rows alternate; painting a translucent one twice over the same
      // pixels would change its colour.
      row.color = i % 2 ? Color::Rgb(0x446688) : Color{0.9f, 0.9f, 0.9f, 0.6f};
      l.AddQuad(DrawLayer::Screen, row);
      TextCommand name;
      name.text = i % 2 ? "Row odd" : "Row even";
      name.fontSize = 48;
      name.rect = {120, 530 + 90.f * i + k.scroll, 360, 60};
      name.color = Color::Rgb(0x101820);
      l.AddText(DrawLayer::Screen, name);
    }
    // Without this the strip and the popup would be cut to the list's view; the strip, at y 1780
    // to 1920, would vanish altogether.
    l.ClearClip();
    if (k.banner) {
      QuadCommand strip;
      strip.centre = {540, 1850};
      strip.size = {1080, 140};
      strip.color = Color::Rgb(0x1f9d55);
      l.AddQuad(DrawLayer::Screen, strip);
      TextCommand call;
      call.text = "Play now";
      call.fontSize = 56;
      call.rect = {0, 1790, 1080, 120};
      l.AddText(DrawLayer::Screen, call);
    }
    if (k.popup) {
      QuadCommand panel;
      // Spans 260 to 820 by 550 to 970, over part of the list and of the turned sprite. When the
      // sprite changes beneath it, the popup has to be painted again on top.
      panel.centre = {540, 760};
      panel.size = {560, 420};
      panel.color = {0.1f, 0.1f, 0.15f, 0.92f};
      l.AddQuad(DrawLayer::Screen, panel);
      QuadCommand badge = sprite;
      badge.centre = {540, 700};
      badge.rotation = -12;
      l.AddQuad(DrawLayer::Screen, badge);
      TextCommand title;
      title.text = "Reward!";
      title.fontSize = 72;
      title.rect = {260, 560, 560, 100};
      title.outline = 3;
      l.AddText(DrawLayer::Screen, title);
    }
    TextCommand toast;
    toast.text = "Saved";
    toast.fontSize = 44;
    // With no width or height the text's extent comes from its letters, so its damage cannot be
    // taken from the rect.
    toast.rect = {540, 1650, 0, 0};  // aligned about a point
    l.AddText(DrawLayer::Toast, toast);
  }

  Fonts fonts;
  TextureId art = kNoTexture;
};

TEST_F(PaintChangesTest, EachFrameEqualsAFullRepaintByteForByte) {
  // How much of the picture the frame repaints: all of it, less than half, or none.
  enum class Expect { Whole, Part, Nothing };
  // What the kept layer under the changing commands does in the frame (Any: not checked).
  enum class Layer { Any, Restored, Built, Unused };
  // The rows form one sequence: each change adds to the Look left by the rows before it, and each
  // frame is painted over the last. Moving or removing a row therefore alters what the later ones
  // test.
  struct Frame {
    const char* what;
    std::function<void(Look&)> change;
    Expect expect;
    Layer layer = Layer::Any;
  } frames[] = {
      {"the first frame", [](Look&) {}, Expect::Whole},
      {"nothing changed", [](Look&) {}, Expect::Nothing},
      {"one sprite moved", [](Look& k) { k.sprite = {330, 470}; }, Expect::Part},
      {"a text changed", [](Look& k) { k.label = "Coins 1,250"; }, Expect::Part},
      {"an outlined text moved", [](Look& k) { k.labelDrop = 60; }, Expect::Part},
      {"a sprite turned", [](Look& k) { k.turn = 27.5f; }, Expect::Part},
      {"commands removed", [](Look& k) { k.banner = false; }, Expect::Part},
      {"a popup opened", [](Look& k) { k.popup = true; }, Expect::Part},
      {"nothing changed under the popup", [](Look&) {}, Expect::Nothing},
      {"a clipped list scrolled", [](Look& k) { k.scroll = -37; }, Expect::Part},
      {"a clip grew, its commands unchanged", [](Look& k) { k.viewH = 340; }, Expect::Part},
      {"meshes moved", [](Look& k) { k.meshShift = 45; }, Expect::Part},
      {"the popup closed and the banner came back", [](Look& k) {
         k.popup = false;
         k.banner = true;
       }, Expect::Part},
      {"two changes far apart", [](Look& k) {
         k.sprite = {300, 420};
         k.label = "Coins 9";
       }, Expect::Part},
      {"the sprite turned: the layer under it is kept", [](Look& k) { k.turn = 31; }, Expect::Part, Layer::Built},
      {"it turned again: its box comes from the layer", [](Look& k) { k.turn = 36; }, Expect::Part,
       Layer::Restored},
      {"it turned and a command under it changed", [](Look& k) {
         // The band lies under the turned sprite, so the kept layer no longer matches and must be
         // built anew; restoring it would bring the old stripe back.
         k.turn = 40;
         k.stripe = Color::Rgb(0x8a4a5a);
       }, Expect::Part, Layer::Built},
      {"it moved a little, inside the layer", [](Look& k) {
         // A step of 10 across and 8 down keeps the sprite's box inside the kept layer, which can
         // therefore be used again.
         k.turn = 44;
         k.turnAt = {770, 508};
       }, Expect::Part, Layer::Restored},
      {"it moved out of the layer", [](Look& k) {
         // 70 to the left and 132 down takes the sprite past the layer's edge, where it holds no
         // pixels to restore.
         k.turn = 48;
         k.turnAt = {700, 640};
       }, Expect::Part, Layer::Built},
      {"it turned back in place", [](Look& k) { k.turn = 44; }, Expect::Part, Layer::Restored},
      {"it grew past the layer", [](Look& k) {
         // At 1.35 times the size the sprite is 405 by 297, and its box no longer fits the layer
         // built for the smaller one.
         k.turn = 40;
         k.turnGrow = 1.35f;
       }, Expect::Part, Layer::Built},
      {"a popup opened over it as it turned", [](Look& k) {
         k.turn = 36;
         k.popup = true;
       }, Expect::Part, Layer::Any},
      {"it turned under the popup", [](Look& k) { k.turn = 32; }, Expect::Part, Layer::Restored},
      {"and again, the popup painted over the layer", [](Look& k) { k.turn = 28; }, Expect::Part,
       Layer::Restored},
      {"the popup closed", [](Look& k) { k.popup = false; }, Expect::Part, Layer::Any},
      {"a full change", [](Look& k) { k.clear = Color::Rgb(0x402020); }, Expect::Whole, Layer::Unused},
      {"nothing changed after it", [](Look&) {}, Expect::Nothing, Layer::Unused},
      {"it turned after a whole frame: the old layer is gone", [](Look& k) { k.turn = 24; }, Expect::Part,
       Layer::Built},
  };
  struct Size {
    int w, h;
  } sizes[] = {{1080, 1920}, {540, 960}, {1000, 1500}};  // native, half, letterboxed at an odd scale
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    // New targets for each size: the first frame then has no earlier one to compare with, which is
    // why its row expects a whole repaint.
    OffscreenTarget changes(fonts, size.w, size.h), whole(fonts, size.w, size.h);
    ASSERT_TRUE(changes.ok() && whole.ok());
    Look look;
    DrawList list;
    // The area of the picture without the letterbox bars. At 1000x1500 the scale is 1500 / 1920 =
    // 0.78125, so the picture is about 844 wide and the rest is bars.
    const int64_t screen = changes.renderer().letterbox().ScreenRect().w *
                           int64_t{changes.renderer().letterbox().ScreenRect().h};
    for (const Frame& f : frames) {
      SCOPED_TRACE(f.what);
      f.change(look);
      Build(look, list);
      // The counters run on for the renderer's life, so they are read before the paint and
      // subtracted after it.
      const size_t restores = changes.renderer().LayerRestores(), builds = changes.renderer().LayerBuilds();
      const bool painted = changes.renderer().PaintChanges(list);
      // Painted whole even when nothing changed, so the second target always holds the right
      // picture for the present Look.
      whole.renderer().Paint(list);
      const size_t restored = changes.renderer().LayerRestores() - restores,
                   built = changes.renderer().LayerBuilds() - builds;
      switch (f.layer) {
        case Layer::Any: break;
        case Layer::Restored:
          // One frame may restore from the layer more than once, so the number is left open; what
          // matters is that nothing was built.
          EXPECT_GT(restored, 0u);
          EXPECT_EQ(built, 0u);
          break;
        case Layer::Built: EXPECT_EQ(built, 1u); break;
        case Layer::Unused:
          EXPECT_EQ(restored, 0u);
          EXPECT_EQ(built, 0u);
          break;
      }
      const DamageRegion& damage = changes.renderer().damage();
      switch (f.expect) {
        case Expect::Nothing:
          EXPECT_FALSE(painted);
          EXPECT_TRUE(damage.Empty());
          break;
        case Expect::Part:
          EXPECT_TRUE(painted);
          EXPECT_GT(damage.Area(), 0);
          EXPECT_LT(damage.Area() * 2, screen) << "painted whole: the case would prove nothing";
          break;
        case Expect::Whole:
          EXPECT_TRUE(painted);
          EXPECT_EQ(damage.Area(), screen);
          break;
      }
      // Takes in the whole surface, letterbox bars included.
      const Difference d = Compare(changes.surface(), whole.surface());
      EXPECT_EQ(d.pixels, 0) << "first at " << d.x << "," << d.y;
    }
  }
}

TEST_F(PaintChangesTest, WhatElseDrawsOverTheOutputMakesTheNextFrameWhole) {
  OffscreenTarget changes(fonts), whole(fonts);
  ASSERT_TRUE(changes.ok() && whole.ok());
  Look look;
  DrawList list;
  Build(look, list);
  Renderer& r = changes.renderer();
  // Puts a first frame down. Without it the next paint would be whole anyway and the cases would
  // show nothing.
  r.PaintChanges(list);
  struct Case {
    const char* what;
    std::function<void()> over;
  } cases[] = {
      {"the veil", [&] { r.PaintVeil("Paused"); }},
      {"forgotten", [&] { r.Forget(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.over();
    EXPECT_TRUE(r.PaintChanges(list));  // the same list: only a repaint brings the frame back
    EXPECT_EQ(r.damage().Area(), int64_t{kScreenWidth} * kScreenHeight);
    whole.renderer().Paint(list);
    EXPECT_EQ(Compare(changes.surface(), whole.surface()).pixels, 0);
  }
}

TEST_F(PaintChangesTest, ATextureWithNewPixelsIsRepainted) {
  OffscreenTarget changes(fonts), whole(fonts);
  ASSERT_TRUE(changes.ok() && whole.ok());
  Look look;
  DrawList list;
  Build(look, list);
  changes.renderer().PaintChanges(list);
  std::vector<uint8_t> red(64 * 64 * 4, 255);
  // Clears green and blue and steps over red and alpha, leaving an opaque red texture.
  for (size_t i = 1; i < red.size(); i += 4) red[i] = red[i + 1] = 0;
  ASSERT_EQ(CreateTexture("art", 64, 64, red.data()), art);  // the same id, a new version
  // The Look is the same, so the new texture version is the sole difference the painter can
  // notice.
  Build(look, list);
  EXPECT_TRUE(changes.renderer().PaintChanges(list));
  EXPECT_GT(changes.renderer().damage().Area(), 0);
  whole.renderer().Paint(list);
  EXPECT_EQ(Compare(changes.surface(), whole.surface()).pixels, 0);
}

TEST_F(PaintChangesTest, SteadyFramesAllocateNothing) {
  OffscreenTarget target(fonts);
  ASSERT_TRUE(target.ok());
  // Two frames painted in turn: each differs from the last in a moved sprite and a new label.
  Look a, b;
  b.sprite = {350, 480};
  b.label = "Coins 1,201";
  b.turn = 33;
  // Both lists are built before the counting starts, so that building them is not counted as
  // painting.
  DrawList first, second;
  Build(a, first);
  Build(b, second);
  Renderer& r = target.renderer();
  // Warms up first: what the painter sets up once and keeps is in place before the counts are
  // read. The tenth frame paints the second list, so the counted run starts with the first and
  // differs from the frame before it.
  for (int i = 0; i < 10; ++i) r.PaintChanges(i % 2 ? second : first);
  const size_t restores = r.LayerRestores();
  const long news = fftest::AllocationCount(), mallocs = fftest::MallocCount();
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(r.PaintChanges(i % 2 ? second : first));
    ASSERT_FALSE(r.damage().Empty());
    EXPECT_LT(r.damage().Area() * 2, int64_t{kScreenWidth} * kScreenHeight);
  }
  // The run above ended on the second list, at i = 19, so painting it again finds no change.
  EXPECT_FALSE(r.PaintChanges(second));  // and a still one
  // The checks in the loop fall within the count too, so a passing one must not allocate either.
  EXPECT_EQ(fftest::AllocationCount() - news, 0);
  EXPECT_GE(r.LayerRestores() - restores, 20u) << "the turned sprite's box should come from the kept layer";
  // Plain mallocs can be counted only in some builds; elsewhere the test relies on the count of
  // news alone.
  if (fftest::MallocCounted()) {
    EXPECT_EQ(fftest::MallocCount() - mallocs, 0);
  }
}

// The real merge screen: the ship turning, a rising label of every cell, then the shop opening
// over it; every frame painted over the last equals the frame painted whole.
TEST(PaintChangesGame, TheMergeScreenFrameByFrameEqualsFullRepaints) {
  // Tells SDL not to back a window's surface with 3D acceleration. It is set before the game frame
  // and the targets are made.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  ffbench::MergeFrame f;
  Fonts fonts;
  ASSERT_TRUE(fonts.Open());
  OffscreenTarget changes(fonts), whole(fonts);
  ASSERT_TRUE(changes.ok() && whole.ok());
  int partial = 0;
  // An ASSERT inside the lambda returns from the lambda, not from the test: a differing frame ends
  // its batch, and the test goes on to the next step.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      f.Step();
      f.BuildList();
      // Both renderers get the very same list, so a difference can only come from how they paint
      // it.
      changes.renderer().PaintChanges(f.list());
      whole.renderer().Paint(f.list());
      // Adds one for each frame whose damage is smaller than the screen; a still frame, with no
      // damage, counts as well.
      partial += changes.renderer().damage().Area() < int64_t{kScreenWidth} * kScreenHeight;
      const Difference d = Compare(changes.surface(), whole.surface());
      ASSERT_EQ(d.pixels, 0) << "frame " << i << ", first at " << d.x << "," << d.y;
    }
  };
  frames(40);
  // Read between the two batches, so that the last check speaks for the frames under the shop
  // alone.
  const size_t restores = changes.renderer().LayerRestores();
  ASSERT_TRUE(f.OpenShop());
  frames(20);
  // Out of 60 frames in both batches, whereas the restores checked next come from the first 40.
  EXPECT_GT(partial, 30) << "most frames should have been painted in part";
  EXPECT_GT(restores, 20u) << "the turning ship's box should come from the kept layer";
  EXPECT_GT(changes.renderer().LayerRestores(), restores) << "and still under the shop";
}

}  // namespace
}  // namespace ff::host
