// Text from glyph atlases: the same layout SDL_ttf gives a whole label, the font's kerning,
// no allocation for a label that changes every frame, and a bounded atlas.
#include "host/text.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/renderer.h"
#include "tests/support/alloc_count.h"

namespace ff::host {
namespace {

class TextPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fonts.Open());
    target = std::make_unique<OffscreenTarget>(fonts);
    ASSERT_TRUE(target->ok());
  }
  // What SDL_ttf renders for the same block as one surface.
  SDL_Surface* Reference(const TextPainter::Block& b) {
    TTF_Font* f = fonts.At(b.px);
    TTF_SetFontOutline(f, b.outline);
    SDL_Surface* s = nullptr;
    const bool block = b.wrap > 0 || std::string_view(b.text).find('\n') != std::string_view::npos;
    text.assign(b.text);
    if (block) {
      TTF_SetFontWrappedAlign(f, b.align);
      s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(b.wrap));
    } else {
      s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    }
    TTF_SetFontOutline(f, 0);
    return s;
  }
  SDL_Surface* Clear() {
    SDL_Surface* s = target->surface();
    SDL_FillRect(s, nullptr, 0xff000000u);
    return s;
  }
  int Lit(SDL_Surface* s, int x, int y) {  // the red channel of the offscreen picture (ARGB)
    return (reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x] >> 16) & 255;
  }

  Fonts fonts;
  std::unique_ptr<OffscreenTarget> target;
  std::string text;
};

TEST_F(TextPainterTest, BlocksTakeTheSizeSdlTtfGivesTheWholeLabel) {
  // Texts without kerning pairs, where SDL_ttf (which does not kern) and the atlas agree.
  struct Case {
    const char* text;
    int px, wrap, align, outline;
  } cases[] = {
      {"1,234,567", 42, 0, 0, 0},
      {"Hello jg", 42, 0, 0, 0},    // a descender and a glyph starting left of its pen
      {"$ 12.5K", 42, 0, 0, 0},     // a glyph reaching past its advance
      {"Hello", 42, 0, 0, 3},       // an outline adds its width on every side
      {"1,234,567", 17, 0, 0, 0},
      {"Merge two ships of a level to get the next one", 42, 400, 0, 0},
      {"Merge two ships of a level to get the next one", 42, 400, 1, 0},
      {"short", 42, 400, 0, 0},     // one left line: its own width
      {"short", 42, 400, 2, 0},     // aligned: the wrap width
      {"a\nbb", 42, 0, 1, 0},       // lines by '\n' only
      {"a\n\nb", 42, 400, 0, 0},    // an empty line counts
      {"a\nbb\n", 42, 400, 0, 0},   // a last '\n' opens no line
      {"one two  three", 42, 150, 0, 0},
      {"HHHHHHHHHHHH", 42, 150, 0, 0},  // a word wider than the line breaks between letters
      {"HH HH HH", 42, 100, 0, 3},
  };
  TextPainter& p = target->renderer().text();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " wrap " + std::to_string(c.wrap) + " align " + std::to_string(c.align));
    TextPainter::Block b{c.text, c.px, c.wrap, c.align, c.outline};
    SDL_Surface* ref = Reference(b);
    ASSERT_TRUE(ref);
    TextPainter::Size size = p.Measure(b);
    EXPECT_EQ(size.w, ref->w);
    EXPECT_EQ(size.h, ref->h);
    SDL_FreeSurface(ref);
  }
}

TEST_F(TextPainterTest, GlyphsLandWhereSdlTtfPutsThem) {
  struct Case {
    const char* text;
    int wrap, align;
  } cases[] = {{"1,234,567 Hello jg", 0, 0}, {"Sell unused ships in the bin", 300, 1}, {"Hold on it in the bag", 150, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // SDL_ttf does not kern: texts without kerning pairs, so that the two agree.
    int kerning = 0;
    for (const char* t = c.text; t[0] && t[1]; ++t) kerning += std::abs(TTF_GetFontKerningSizeGlyphs32(fonts.At(42), t[0], t[1]));
    ASSERT_EQ(kerning, 0);
    TextPainter::Block b{c.text, 42, c.wrap, c.align, 0};
    SDL_Surface* ref = Reference(b);
    ASSERT_TRUE(ref);
    SDL_Surface* s = Clear();
    target->renderer().text().Draw(b, 10, 20);
    SDL_RenderFlush(target->renderer().sdl());
    long diff = 0, ink = 0;
    for (int y = 0; y < ref->h; ++y)
      for (int x = 0; x < ref->w; ++x) {
        const int want = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(ref->pixels) + y * ref->pitch)[x] >> 24;
        ink += want;
        diff += std::abs(want - Lit(s, x + 10, y + 20));
      }
    EXPECT_GT(ink, 100000);
    EXPECT_LT(static_cast<double>(diff) / static_cast<double>(ink), 0.02) << "the same glyphs in the same places";
    SDL_FreeSurface(ref);
  }
}

TEST_F(TextPainterTest, KerningPairsFromTheFontAreApplied) {
  TTF_Font* f = fonts.At(42);
  const int k = TTF_GetFontKerningSizeGlyphs32(f, 'A', 'V');
  ASSERT_LT(k, 0) << "DejaVu Sans kerns AV";
  TextPainter& p = target->renderer().text();
  const int unkerned = p.Measure({"A", 42}).w + p.Measure({"V", 42}).w;
  EXPECT_EQ(p.Measure({"AV", 42}).w, unkerned + k);
  EXPECT_EQ(p.Measure({"AVAVA", 42}).w, p.Measure({"A", 42}).w * 3 + p.Measure({"V", 42}).w * 2 + 4 * k);
}

TEST_F(TextPainterTest, AChangingLabelAllocatesNothingOnceItsGlyphsAreIn) {
  TextPainter& p = target->renderer().text();
  std::string label;
  label.reserve(64);
  auto draw = [&](int n) {
    label.assign("Money ");
    char digits[16];
    int len = std::snprintf(digits, sizeof digits, "%d", n);
    label.append(digits, static_cast<size_t>(len));
    p.Draw({label, 64, 0, 0, 3, 0x000000}, 97, 97, 128);  // its outline, half transparent
    p.Draw({label, 64, 0, 0, 0, 0xffd24a}, 100, 100);
    p.Draw({label, 64, 0, 0, 0, 0xffd24a}, 100, 300, 90);  // the same, fading out
  };
  for (int i = 0; i < 10; ++i) draw(i * 1111111);  // every digit once
  const size_t glyphs = p.rasterised();
  const long cxx = fftest::AllocationCount(), c = fftest::MallocCount();
  for (int i = 0; i < 2000; ++i) {
    draw(i * 7919);
    SDL_RenderFlush(target->renderer().sdl());
  }
  EXPECT_EQ(p.rasterised(), glyphs);
  EXPECT_EQ(fftest::AllocationCount() - cxx, 0);
  if (fftest::MallocCounted()) {
    EXPECT_EQ(fftest::MallocCount() - c, 0);
  }
}

TEST_F(TextPainterTest, AFullAtlasIsRefilledAndStillDrawsRight) {
  TextPainter& p = target->renderer().text();
  // More distinct glyphs than an atlas keeps: Latin Extended, Greek and Cyrillic.
  std::string all;
  for (uint32_t cp = 0x100; cp < 0x100 + 1100; ++cp) {
    all += static_cast<char>(0xC0 | (cp >> 6));
    all += static_cast<char>(0x80 | (cp & 0x3F));
  }
  for (size_t at = 0; at < all.size(); at += 40) p.Draw({std::string_view(all).substr(at, 40), 20}, 0, 0);
  EXPECT_GE(p.refills(), 1u);
  EXPECT_LE(p.bytes(), size_t{96} << 20);
  // After the refill a label still draws its own glyphs.
  SDL_Surface* s = Clear();
  p.Draw({"HHHH", 20}, 50, 50);
  SDL_RenderFlush(target->renderer().sdl());
  int lit = 0;
  for (int y = 50; y < 80; ++y)
    for (int x = 50; x < 120; ++x) lit += Lit(s, x, y) > 200;
  EXPECT_GT(lit, 100);
}

// Sizes in passing: the ladder.

TEST(TextLadder, EachSizeTakesTheStepAboveIt) {
  struct Case {
    int px, step;
  } cases[] = {
      {0, 2},   {1, 2},     {8, 9},     {11, 12},   {12, 14},   {13, 14},   {14, 16},   {39, 40},
      {40, 45}, {44, 45},   {45, 51},   {100, 108}, {137, 154}, {299, 311}, {300, 311}, {311, 350},
      {511, 558}, {512, 558}, {900, 558},  // past the largest size: as the largest
  };
  for (const Case& c : cases) EXPECT_EQ(TextPainter::LadderStep(c.px), c.step) << c.px << " px";
  // Every size: a step above it, at most about an eighth above (one pixel below the geometric part).
  for (int px = 1; px <= 512; ++px) {
    const int step = TextPainter::LadderStep(px);
    EXPECT_GT(step, px);
    EXPECT_LE(step, px < TextPainter::kLadderLinear ? px + 1 : static_cast<int>(px * 1.125) + 1) << px << " px";
    EXPECT_GE(step, TextPainter::LadderStep(px - 1)) << "steps only climb";
  }
}

// A box number coming down the course: every size from 8 to 160 px (the largest a rush shows at
// 1080 x 1920), with its outline, drawn at places across the screen and past its edges.
void PaintEverySize(TextPainter& p, const std::string& label, int dx) {
  for (int px = 8; px <= 160; ++px) {
    const int outline = std::max(1, px / 20);
    const float x = static_cast<float>((px * 37 + dx) % 1300) - 150, y = static_cast<float>((px * 53) % 2100) - 100;
    p.Draw({label, px, 0, 0, outline, 0x000000, true}, x - outline, y - outline, 180);
    p.Draw({label, px, 0, 0, 0, 0xffffff, true}, x, y);
  }
}

size_t StepsBetween(int from, int to) {
  size_t steps = 0;
  for (int px = from; px <= to; ++px)
    steps += px == from || TextPainter::LadderStep(px) != TextPainter::LadderStep(px - 1);
  return steps;
}

TEST_F(TextPainterTest, EverySizeInPassingDrawsFromABoundedSetOfAtlases) {
  TextPainter& p = target->renderer().text();
  ASSERT_EQ(StepsBetween(8, 300), 30u);
  for (int to : {160, 300}) {
    SCOPED_TRACE("every size from 8 to " + std::to_string(to));
    const size_t steps = StepsBetween(8, to);
    p.Clear();
    for (int round = 0; round < 3; ++round)
      for (int px = 8; px <= to; ++px) p.Draw({"0123456789", px, 0, 0, 0, 0xffffff, true}, 10, 10);
    EXPECT_EQ(p.atlases(), steps) << "one atlas per step";
    // With its outline (as wide as a twentieth of the size, rounded): an outline atlas or two
    // per step, as rounding at the asked size puts some sizes of a step one pixel apart. Up to
    // 160 px they all stay; up to 300 px, as many as the byte budget holds.
    for (int round = 0; round < 3; ++round)
      for (int px = 8; px <= to; ++px) {
        p.Draw({"0123456789", px, 0, 0, std::max(1, px / 20), 0x000000, true}, 10, 10, 180);
        p.Draw({"0123456789", px, 0, 0, 0, 0xffffff, true}, 10, 10);
      }
    EXPECT_LE(p.atlases(), 3 * steps);
    if (to == 160) {
      EXPECT_GE(p.atlases(), 2 * steps);
    }
    EXPECT_LE(p.bytes(), size_t{96} << 20);
  }
}

TEST_F(TextPainterTest, TheGlyphCacheNeverGrowsOnceEverySizeWasDrawn) {
  TextPainter& p = target->renderer().text();
  // No digit drawn yet: a new atlas takes every glyph of a number at once. (As long a label as
  // those below, so that the renderer's queue has grown to take them.)
  PaintEverySize(p, "--------", 0);
  SDL_RenderFlush(target->renderer().sdl());
  std::string label;
  label.reserve(32);
  const size_t glyphs = p.rasterised(), atlases = p.atlases();
  const long cxx = fftest::AllocationCount(), c = fftest::MallocCount();
  for (int round = 0; round < 8; ++round) {
    label.assign(round % 2 ? "-" : "");
    for (int d = 0; d < 5; ++d) label += static_cast<char>('0' + (round * 3 + d * 7) % 10);
    if (round == 5) label += 'K';
    PaintEverySize(p, label, round * 11);
    SDL_RenderFlush(target->renderer().sdl());
  }
  EXPECT_EQ(p.rasterised(), glyphs);
  EXPECT_EQ(p.atlases(), atlases);
  EXPECT_EQ(fftest::AllocationCount() - cxx, 0);
  if (fftest::MallocCounted()) {
    EXPECT_EQ(fftest::MallocCount() - c, 0) << "drawing shrunk glyphs, inside the screen and across its edges";
  }
}

TEST_F(TextPainterTest, AShrunkTextKeepsTheSizeAndInkOfItsOwnSize) {
  TextPainter& p = target->renderer().text();
  auto ink = [&](const TextPainter::Block& b) {
    SDL_Surface* s = Clear();
    p.Draw(b, 20, 20);
    SDL_RenderFlush(target->renderer().sdl());
    long sum = 0;
    for (int y = 0; y < 700; ++y)
      for (int x = 0; x < 1060; ++x) sum += Lit(s, x, y);
    return sum;
  };
  const char* texts[] = {"1234", "-567", "Best run 89", "Merge two ships of a level"};
  for (int px : {9, 17, 26, 40, 44, 71, 150, 299}) {
    for (const char* t : texts) {
      SCOPED_TRACE(std::string(t) + " at " + std::to_string(px) + " px");
      const TextPainter::Block exact{t, px}, shrunk{t, px, 0, 0, 0, 0xFFFFFF, true};
      const TextPainter::Size a = p.Measure(exact), b = p.Measure(shrunk);
      // Small sizes are hinted to whole pixels each: their shapes and advances differ more.
      const int slack = px < 20 ? 10 : 25;
      EXPECT_NEAR(b.w, a.w, 2 + a.w / slack);
      EXPECT_NEAR(b.h, a.h, 2 + a.h / slack);
      const double want = static_cast<double>(ink(exact)), got = static_cast<double>(ink(shrunk));
      EXPECT_NEAR(got / want, 1.0, px < 20 ? 0.25 : 0.1) << "the same glyphs, shrunk to the asked size";
    }
  }
  // A wrapped block wraps at the width asked, in the same places.
  const TextPainter::Block exact{"Merge two ships of a level to get the next one", 40, 400, 1, 0};
  TextPainter::Block shrunk = exact;
  shrunk.ladder = true;
  EXPECT_EQ(p.Measure(shrunk).w, 400);
  EXPECT_NEAR(p.Measure(shrunk).h, p.Measure(exact).h, 4);
}

}  // namespace
}  // namespace ff::host
