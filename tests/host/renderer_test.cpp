/*
 * Paints draw lists into an offscreen target and checks the result by reading pixels back, or by
 * reading the counters of uploads, bakes and cache hits. A test fills the fixture's list with
 * commands in the 1080x1920 logical space, paints it, samples the returned surface and frees it.
 * Textures come from a process-wide registry, which the fixture clears around each test so that
 * ids and versions do not leak between them. The letterbox arithmetic is tested without a
 * renderer, and once more through a landscape target where logical and pixel coordinates differ.
 */
#include "host/renderer.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cmath>
#include <functional>

namespace ff::host {
namespace {

// Ints rather than bytes, so that a failed expectation prints numbers and not characters. Alpha is
// dropped because the checks look only at the final colour.
struct Rgb {
  int r, g, b;
};

// gtest builds a new fixture for each test, so the list starts empty and the target is fresh. The
// fonts are declared before the target that is built on them, so they also outlive it if the
// members are destroyed in order.
class RendererTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs, so TearDown has to cope
  // with a target that was never made.
  void SetUp() override {
    TextureRegistry::Instance().Clear();
    ASSERT_TRUE(fonts.Open());
    target = std::make_unique<OffscreenTarget>(fonts);
    ASSERT_TRUE(target->ok());
  }
  // The target goes first, while the registry whose textures it drew still holds its entries. The
  // reset does nothing if SetUp stopped early.
  void TearDown() override {
    target.reset();
    TextureRegistry::Instance().Clear();
  }
  // Takes surface pixels, not logical coordinates; the two agree on the default target but not on
  // a letterboxed one. Rows are stepped by pitch because they may be padded past width * 4. There
  // is no bounds check, so callers must stay inside the surface.
  Rgb At(SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;  // RGBA32
    return {p[0], p[1], p[2]};
  }
  // The caller owns the surface: it must check it for null and release it with SDL_FreeSurface.
  // The list is left as it is, so painting again repeats the same commands until clear() is
  // called.
  SDL_Surface* PaintAndRead() {
    target->renderer().Paint(list);
    return target->renderer().ReadPixels();
  }
  // Makes an opaque texture of one colour, so a sampled pixel depends on tint and coverage and not
  // on where in the texture it falls. Calling it again with the same name replaces the pixels
  // under the same id, which the upload test relies on.
  TextureId Solid(const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = r;
      px[i + 1] = g;
      px[i + 2] = b;
      px[i + 3] = 255;
    }
    return CreateTexture(name, w, h, px.data());
  }

  Fonts fonts;
  std::unique_ptr<OffscreenTarget> target;
  DrawList list;
};

TEST(Letterbox, FitsThePortraitScreenAndMapsBothWays) {
  struct Case {
    int w, h;
    float scale, offX, offY;
  } cases[] = {
      {1080, 1920, 1, 0, 0},      // exact
      {540, 960, 0.5f, 0, 0},     // half
      {1920, 1080, 0.5625f, 656, 0},  // landscape window: bars left and right
      {1080, 2400, 1, 0, 240},    // tall phone: bars top and bottom
  };
  // For 1920x1080 the height decides: 1080 / 1920 = 0.5625, the screen becomes 607.5 pixels wide,
  // and half of the remaining 1312.5 is 656.25. The expected 656 shows that the offset is a whole
  // pixel.
  for (const auto& c : cases) {
    Letterbox b = Letterbox::Fit(c.w, c.h);
    EXPECT_FLOAT_EQ(b.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(b.offX, c.offX) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(b.offY, c.offY) << c.w << "x" << c.h;
    // The centre goes to pixels and back, with a small tolerance for float rounding in the scale
    // and its inverse.
    Vector2 p = b.ToLogical(b.ToPixel({540, 960}));
    EXPECT_NEAR(p.x, 540, 1e-3);
    EXPECT_NEAR(p.y, 960, 1e-3);
  }
  // A point in a bar maps outside the logical screen.
  EXPECT_LT(Letterbox::Fit(1920, 1080).ToLogical({10, 500}).x, 0);
}

TEST_F(RendererTest, QuadsAreTintedRotatedAndFilled) {
  TextureId white = Solid("white", 8, 8, 255, 255, 255);
  QuadCommand q;
  q.texture = white;
  q.centre = {200, 200};
  q.size = {200, 100};
  q.color = Color::Rgb(0xff0000);
  list.AddQuad(DrawLayer::World, q);
  QuadCommand plain;  // no texture: a coloured shape
  plain.centre = {600, 200};
  plain.size = {100, 100};
  plain.color = Color::Rgb(0x00ff00);
  list.AddQuad(DrawLayer::World, plain);
  QuadCommand rot = plain;  // 200x40 turned upright
  rot.centre = {200, 700};
  // Turned by 90 degrees about its centre, it covers x 180..220 and y 600..800. So (200, 620) is
  // lit only if it turned, and (280, 700) only if it did not.
  rot.size = {200, 40};
  rot.rotation = 90;
  rot.color = Color::Rgb(0x0000ff);
  list.AddQuad(DrawLayer::World, rot);
  QuadCommand bar = q;  // a progress bar half full from the left
  bar.centre = {540, 1200};
  bar.size = {400, 50};
  // The bar spans x 340..740, so half of it from the left ends at 540. The samples at 400 and 680
  // lie well to either side of that edge.
  bar.fill = 0.5f;
  bar.color = Color::Rgb(0xffff00);
  list.AddQuad(DrawLayer::Screen, bar);

  SDL_Surface* s = PaintAndRead();
  ASSERT_TRUE(s);
  EXPECT_GT(At(s, 200, 200).r, 240);
  EXPECT_LT(At(s, 200, 200).g, 10);
  EXPECT_GT(At(s, 600, 200).g, 240);
  EXPECT_LT(At(s, 50, 50).r + At(s, 50, 50).g, 10);          // background
  EXPECT_GT(At(s, 200, 620).b, 240);                          // inside the turned quad
  EXPECT_LT(At(s, 280, 700).b, 10);                           // where it lay before turning
  EXPECT_GT(At(s, 400, 1200).r, 240);                         // filled half
  EXPECT_LT(At(s, 680, 1200).r, 10);                          // empty half
  SDL_FreeSurface(s);
}

TEST_F(RendererTest, LaterLayersPaintOverEarlierOnesWhateverTheOrderOfAdding) {
  // The commands are added from the top layer down, the reverse of painting order, so painting in
  // the order of adding would leave only the big blue quad visible. The half widths are 50, 150
  // and 300, so the samples at 0, 120 and 250 from the centre each hit a different quad.
  QuadCommand top;
  top.centre = {540, 960};
  top.size = {100, 100};
  top.color = Color::Rgb(0xff0000);
  list.AddQuad(DrawLayer::Toast, top);
  QuadCommand under = top;
  under.size = {300, 300};
  under.color = Color::Rgb(0x00ff00);
  list.AddQuad(DrawLayer::Screen, under);
  QuadCommand world = top;
  world.size = {600, 600};
  world.color = Color::Rgb(0x0000ff);
  list.AddQuad(DrawLayer::World, world);
  SDL_Surface* s = PaintAndRead();
  ASSERT_TRUE(s);
  EXPECT_GT(At(s, 540, 960).r, 240);
  EXPECT_GT(At(s, 540 + 120, 960).g, 240);
  EXPECT_GT(At(s, 540 + 250, 960).b, 240);
  SDL_FreeSurface(s);
}

TEST_F(RendererTest, TextIsDrawnInsideItsRectWithItsColour) {
  TextCommand t;
  t.text = "HELLO";
  t.fontSize = 120;
  t.color = Color::Rgb(0x00ffff);
  t.rect = {0, 400, 1080, 200};
  t.hAlign = HAlign::Centre;
  list.AddText(DrawLayer::Screen, t);
  SDL_Surface* s = PaintAndRead();
  ASSERT_TRUE(s);
  int cyan = 0, outside = 0;
  for (int y = 0; y < 1920; y += 2)
    for (int x = 0; x < 1080; x += 2) {
      Rgb p = At(s, x, y);
      // Strict bounds count only solid cyan strokes, while the looser green test below also
      // catches faint antialiased edges that stray above or below the rect. Sampling every other
      // pixel both ways sees about a quarter of them, so 500 hits stand for roughly 2000 lit
      // pixels.
      bool lit = p.g > 200 && p.b > 200 && p.r < 60;
      if (lit && y >= 400 && y < 600 && x > 200 && x < 880) ++cyan;
      if (p.g > 60 && (y < 400 || y >= 600)) ++outside;
    }
  EXPECT_GT(cyan, 500);
  EXPECT_EQ(outside, 0);
  SDL_FreeSurface(s);
}

TEST_F(RendererTest, TexturesUploadOnceAndAgainWhenTheirVersionChanges) {
  TextureId id = Solid("tile", 4, 4, 255, 0, 0);
  QuadCommand q;
  q.texture = id;
  q.centre = {540, 960};
  q.size = {100, 100};
  list.AddQuad(DrawLayer::World, q);
  Renderer& r = target->renderer();
  r.Paint(list);
  r.Paint(list);
  // The second paint must find the texture already uploaded. The count is cumulative, so it reads
  // 2 after the pixels change, not 1 again.
  EXPECT_EQ(r.UploadCount(), 1u);
  Solid("tile", 4, 4, 0, 0, 255);  // same name: same id, new pixels
  SDL_Surface* s = PaintAndRead();
  EXPECT_EQ(r.UploadCount(), 2u);
  ASSERT_TRUE(s);
  EXPECT_GT(At(s, 540, 960).b, 240);
  EXPECT_LT(At(s, 540, 960).r, 10);
  SDL_FreeSurface(s);
}

TEST_F(RendererTest, SoftwareBakesAScaledTintedSpriteOncePerLook) {
  Renderer& r = target->renderer();
  // Bake counts are only meaningful on the software path, so the test stops here on any other.
  ASSERT_TRUE(r.Software());
  TextureId id = Solid("grey", 4, 4, 200, 200, 200);
  QuadCommand q;
  q.texture = id;
  q.centre = {540, 960};
  q.size = {300, 300};
  q.color = {1, 0.5f, 0, 1};
  list.AddQuad(DrawLayer::World, q);
  for (int i = 0; i < 3; ++i) r.Paint(list);
  EXPECT_EQ(r.BakeCount(), 1u) << "a steady frame bakes nothing new";
  SDL_Surface* s = r.ReadPixels();
  ASSERT_TRUE(s);
  Rgb p = At(s, 540, 960);
  // The tint multiplies each channel: 200 * 1, 200 * 0.5 and 200 * 0 give 200, 100 and 0. The
  // tolerance of 2 allows for rounding.
  EXPECT_NEAR(p.r, 200, 2);
  EXPECT_NEAR(p.g, 100, 2);
  EXPECT_NEAR(p.b, 0, 2);
  // A 300 wide sprite reaches 150 from its centre, so 160 must be black and 140 still fully
  // coloured.
  EXPECT_LT(At(s, 540 + 160, 960).r, 10);  // the scaled edge is where it should be
  EXPECT_NEAR(At(s, 540 + 140, 960).r, 200, 2);
  SDL_FreeSurface(s);
  list.clear();
  q.color.a = 0.5f;  // a fade: the same bake, its alpha applied as it is copied
  list.AddQuad(DrawLayer::World, q);
  r.Paint(list);
  r.Paint(list);
  EXPECT_EQ(r.BakeCount(), 1u) << "a fade bakes nothing new";
  s = r.ReadPixels();
  ASSERT_TRUE(s);
  // Alpha 0.5 over the black background halves the tinted 200 and 100 to 100 and 50.
  EXPECT_NEAR(At(s, 540, 960).r, 100, 3);  // half over black
  EXPECT_NEAR(At(s, 540, 960).g, 50, 3);
  SDL_FreeSurface(s);
  list.clear();
  q.color = {0, 0.5f, 1, 1};  // another colour: another look, baked once more
  list.AddQuad(DrawLayer::World, q);
  r.Paint(list);
  r.Paint(list);
  EXPECT_EQ(r.BakeCount(), 2u);
  s = r.ReadPixels();
  ASSERT_TRUE(s);
  EXPECT_NEAR(At(s, 540, 960).b, 200, 2);
  EXPECT_NEAR(At(s, 540, 960).r, 0, 2);
  SDL_FreeSurface(s);
}

TEST_F(RendererTest, MeshesAndBadInputDrawWithoutCrashing) {
  MeshVertex* v = nullptr;
  uint32_t* idx = nullptr;
  // AddMesh hands back pointers through which the caller fills in the vertices and indices. The
  // second call overwrites both pointers, so the first triangle has to be written completely
  // before it.
  list.AddMesh(DrawLayer::World, kNoTexture, 3, 3, &v, &idx);
  v[0] = {{100, 1500}, Color::Rgb(0xff00ff), {}};
  v[1] = {{500, 1500}, Color::Rgb(0xff00ff), {}};
  v[2] = {{300, 1800}, Color::Rgb(0xff00ff), {}};
  idx[0] = 0;
  idx[1] = 1;
  idx[2] = 2;
  list.AddMesh(DrawLayer::World, kNoTexture, 3, 3, &v, &idx);  // an index out of range: skipped
  for (int i = 0; i < 3; ++i) v[i] = {{0, 0}, Color::White(), {}};
  idx[0] = 0;
  idx[1] = 7;
  idx[2] = 2;
  QuadCommand unknown;  // a texture nobody made: nothing, not a white block
  unknown.texture = 999;
  unknown.centre = {900, 900};
  unknown.size = {100, 100};
  list.AddQuad(DrawLayer::World, unknown);
  SDL_Surface* s = PaintAndRead();
  ASSERT_TRUE(s);
  // At y 1600 the triangle spans about x 167..433, so x 300 is well inside. Seeing it proves that
  // the bad mesh and the unknown texture did not stop the rest of the list from painting.
  EXPECT_GT(At(s, 300, 1600).r, 240);
  EXPECT_GT(At(s, 300, 1600).b, 240);
  EXPECT_LT(At(s, 900, 900).g, 10);
  SDL_FreeSurface(s);
}

// Lit pixels (any channel over 60) inside and outside a box, sampling every other pixel.
struct Spill {
  int inside = 0, outside = 0;
};
// The box is half open: its right and bottom edges count as outside, as in an SDL_Rect. Sampling
// starts at the area's corner and skips every second column and row, so a fully lit 400x400 box
// gives 40000 counts. The area must lie within the surface.
Spill Count(SDL_Surface* s, const SDL_Rect& box, const SDL_Rect& area) {
  Spill n;
  for (int y = area.y; y < area.y + area.h; y += 2)
    for (int x = area.x; x < area.x + area.w; x += 2) {
      const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      if (p[0] <= 60 && p[1] <= 60 && p[2] <= 60) continue;
      bool in = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      ++(in ? n.inside : n.outside);
    }
  return n;
}

TEST_F(RendererTest, ClippedCommandsPaintOnlyInsideTheirClip) {
  TextureId tex = Solid("tile", 8, 8, 255, 255, 255);
  // A viewport at x 200..600, y 400..800 with every kind of command crossing its edges.
  const Rect view{200, 400, 400, 400};
  // Each case adds one command that reaches past the viewport, without touching the clip, so the
  // loop can run it both clipped and unclipped. The rotated quad, for one, extends about 350 from
  // its centre on each axis, past the viewport's 200.
  struct Case {
    const char* what;
    std::function<void(DrawList&)> add;
  } cases[] = {
      {"plain rectangle", [](DrawList& l) {
         QuadCommand q;
         q.centre = {400, 600};
         q.size = {800, 800};
         l.AddQuad(DrawLayer::Screen, q);
       }},
      {"scaled textured sprite", [&](DrawList& l) {
         QuadCommand q;
         q.texture = tex;
         q.centre = {400, 600};
         q.size = {700, 700};
         q.color = {1, 0.5f, 0.5f, 1};
         l.AddQuad(DrawLayer::Screen, q);
       }},
      {"rotated quad", [](DrawList& l) {
         QuadCommand q;
         q.centre = {400, 600};
         q.size = {900, 100};
         q.rotation = 45;
         l.AddQuad(DrawLayer::Screen, q);
       }},
      {"text", [](DrawList& l) {
         TextCommand t;
         t.text = "WWWWWWWWWWWW";
         t.fontSize = 120;
         t.rect = {0, 500, 1080, 200};
         l.AddText(DrawLayer::Screen, t);
       }},
      {"mesh", [](DrawList& l) {
         MeshVertex* v = nullptr;
         uint32_t* idx = nullptr;
         l.AddMesh(DrawLayer::Screen, kNoTexture, 3, 3, &v, &idx);
         v[0] = {{0, 300}, Color::White(), {}};
         v[1] = {{900, 300}, Color::White(), {}};
         v[2] = {{400, 1000}, Color::White(), {}};
         idx[0] = 0;
         idx[1] = 1;
         idx[2] = 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.clear();
    list.SetClip(view);
    c.add(list);
    SDL_Surface* s = PaintAndRead();
    ASSERT_TRUE(s);
    Spill n = Count(s, {200, 400, 400, 400}, {0, 0, 1080, 1920});
    EXPECT_GT(n.inside, 1000);
    EXPECT_EQ(n.outside, 0);
    SDL_FreeSurface(s);
    // The same unclipped does spill: the case is a real test of the clip.
    list.clear();
    // Nothing calls ClearClip here, so the expected spill also depends on clear() dropping the
    // clip along with the commands.
    c.add(list);
    s = PaintAndRead();
    ASSERT_TRUE(s);
    EXPECT_GT(Count(s, {200, 400, 400, 400}, {0, 0, 1080, 1920}).outside, 100);
    SDL_FreeSurface(s);
  }
}

TEST_F(RendererTest, ClipsFollowTheLetterboxAndEndWithTheirRun) {
  // A landscape window: the 1080x1920 screen scaled to 0.5625 with bars left and right.
  OffscreenTarget wide(fonts, 1920, 1080);
  ASSERT_TRUE(wide.ok());
  Letterbox box = wide.renderer().letterbox();
  ASSERT_FLOAT_EQ(box.scale, 0.5625f);
  QuadCommand big;
  big.centre = {540, 960};
  big.size = {4000, 4000};
  big.color = Color::Rgb(0xff0000);
  list.SetClip({200, 400, 400, 400});
  list.AddQuad(DrawLayer::Screen, big);
  list.SetClip({0, 0, 0, 0});  // empty: nothing shows
  // An empty clip must not be taken for no clip: this quad is larger than the screen and would
  // turn the whole of it green.
  QuadCommand green = big;
  green.color = Color::Rgb(0x00ff00);
  list.AddQuad(DrawLayer::Screen, green);
  list.ClearClip();
  QuadCommand small;  // unclipped again, over the bottom
  small.centre = {540, 1800};
  small.size = {200, 100};
  small.color = Color::Rgb(0x0000ff);
  list.AddQuad(DrawLayer::Screen, small);
  wide.renderer().Paint(list);
  SDL_Surface* s = wide.renderer().ReadPixels();
  ASSERT_TRUE(s);
  Vector2 a = box.ToPixel({200, 400}), b = box.ToPixel({600, 800});
  // Rounds the corner and the size the way the clip is expected to land on pixels. With an offset
  // of 656, x 200 maps to 656 + 112.5 = 768.5, which rounds to 769, and the 400 logical units
  // become 225 pixels, giving 225x225 at (769, 225).
  SDL_Rect red{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
               static_cast<int>(std::lround(b.x - a.x)), static_cast<int>(std::lround(b.y - a.y))};
  int redIn = 0, redOut = 0, green_ = 0;
  // Scans every pixel, bars included, because a clip that is one pixel off or a quad leaking into
  // the bars would slip past sparse samples.
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) {
      Rgb p = At(s, x, y);
      if (p.g > 128) ++green_;
      if (p.r < 128) continue;
      bool in = x >= red.x && x < red.x + red.w && y >= red.y && y < red.y + red.h;
      ++(in ? redIn : redOut);
    }
  EXPECT_EQ(redIn, red.w * red.h) << "the whole clip is covered";
  EXPECT_EQ(redOut, 0);
  EXPECT_EQ(green_, 0);
  Vector2 c = box.ToPixel({540, 1800});
  EXPECT_GT(At(s, static_cast<int>(c.x), static_cast<int>(c.y)).b, 240) << "a command after ClearClip paints";
  SDL_FreeSurface(s);
}

TEST_F(RendererTest, BestFitTextShrinksToItsRectButNotBelowItsMinimum) {
  // Sixteen letters in a 400 wide rect leave 25 pixels each, far too few at size 100 or 90. A
  // minimum of 0 turns the shrinking off, so that case spills at full size.
  struct Case {
    const char* what;
    const char* text;
    float minSize;
    bool fits;       // nothing lit outside the rect
    int minHeight;   // lit rows at least this tall (the size it settled on)
  } cases[] = {
      {"short text keeps its size", "GO", 40, true, 70},
      {"long text shrinks to fit", "HHHHHHHHHHHHHHHH", 20, true, 15},
      {"no best fit: spills", "HHHHHHHHHHHHHHHH", 0, false, 70},
      {"the minimum wins over fitting", "HHHHHHHHHHHHHHHH", 90, false, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.clear();
    TextCommand t;
    t.text = c.text;
    t.fontSize = 100;
    t.minFontSize = c.minSize;
    t.color = Color::Rgb(0xffffff);
    t.rect = {340, 900, 400, 120};
    list.AddText(DrawLayer::Screen, t);
    SDL_Surface* s = PaintAndRead();
    ASSERT_TRUE(s);
    // These starting values make the height -1921 when nothing is lit, so a blank frame fails the
    // height check instead of passing as text that fits.
    int top = 1920, bottom = -1, outside = 0;
    for (int y = 0; y < 1920; ++y)
      for (int x = 0; x < 1080; ++x) {
        if (At(s, x, y).r < 100) continue;
        if (x < 340 || x >= 740 || y < 900 || y >= 1020) ++outside;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    // Works both ways: cases that should fit need no lit pixel outside, and the others must really
    // spill.
    EXPECT_EQ(outside == 0, c.fits) << outside;
    EXPECT_GE(bottom - top, c.minHeight);
    SDL_FreeSurface(s);
  }
}

TEST_F(RendererTest, ScreenshotIsAPngFile) {
  std::string path = ::testing::TempDir() + "/renderer_test_shot.png";
  // Removes a file left by an earlier run, which could otherwise pass for a fresh screenshot.
  std::remove(path.c_str());
  target->renderer().Paint(list);
  ASSERT_TRUE(target->renderer().SavePng(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  // A PNG file starts with an eight byte signature whose second to fourth bytes are the letters
  // PNG. The buffer is zeroed, so a short read cannot match by chance.
  EXPECT_EQ(sig[1], 'P');
  EXPECT_EQ(sig[2], 'N');
  EXPECT_EQ(sig[3], 'G');
  std::remove(path.c_str());
}

TEST_F(RendererTest, TextCacheReusesLabelsAndStaysBounded) {
  SDL_Renderer* sdl = target->renderer().sdl();
  // Holds at most 4 labels. As a local it is gone before TearDown destroys the renderer it was
  // given.
  TextCache cache(sdl, fonts, 4);
  // The colour is packed as RGBA with alpha in the lowest byte, so 0xffffff10 differs from the
  // default only in alpha.
  auto get = [&](const char* text, uint32_t rgba = 0xffffffff) { return cache.Get({text, 30, rgba}); };
  TextCache::Label a = get("alpha");
  EXPECT_TRUE(a.texture);
  EXPECT_GT(a.w, 0);
  EXPECT_EQ(get("alpha").texture, a.texture);
  EXPECT_EQ(get("alpha", 0xffffff10).texture, a.texture);  // another alpha: same label
  EXPECT_NE(get("alpha", 0xff0000ff).texture, a.texture);  // another colour: its own
  EXPECT_EQ(cache.hits(), 2u);
  for (const char* t : {"b", "c", "d", "e", "f"}) get(t);
  EXPECT_EQ(cache.size(), 4u);
  cache.Get({"alpha", 30, 0xffffffff});  // evicted long ago: rendered again
  // The misses are white alpha, red alpha, the five letters b to f, and alpha again after its
  // eviction: 1 + 1 + 5 + 1 = 8.
  EXPECT_EQ(cache.misses(), 8u);
  EXPECT_FALSE(cache.Get({"", 30, 0xffffffff}).texture);  // empty text draws nothing
}

}  // namespace
}  // namespace ff::host
