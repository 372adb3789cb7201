// The software painter's row loops: SIMD and plain lanes paint the same bytes, the blend is
// SDL's own to the bit, and a frame painted through the loops equals the same frame painted
// through SDL's blits.
#include "host/pixel_spans.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/renderer.h"
#include "host/text.h"
#include "platform/draw.h"

namespace ff::host {
namespace {

uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed;
}

// Every source alpha against every pair of colour values, and random alphas under, through
// SDL's own blit and through both lane kinds.
TEST(PixelSpans, BlendRowIsSdlsBlendBitForBit) {
  constexpr int kW = 4096, kH = 1024;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(src && sdl);
  ASSERT_EQ(src->pitch, kW * 4);
  ASSERT_EQ(sdl->pitch, kW * 4);
  auto* s = static_cast<uint32_t*>(src->pixels);
  auto* d = static_cast<uint32_t*>(sdl->pixels);
  uint32_t seed = 7;
  for (int i = 0; i < kW * kH; ++i) {
    // Alpha walks 0..255, the colour values walk every pair; the rest is noise.
    const uint32_t a = i & 255, v = (i >> 8) & 255, w = (i >> 16) & 63;
    const uint32_t r = Next(seed);
    s[i] = (a << 24) | (v << 16) | ((w * 4 + 3) << 8) | (r >> 24);
    d[i] = (((r >> 8) & 255) << 24) | ((w * 4) << 16) | (v << 8) | ((r >> 16) & 255);
  }
  std::vector<uint32_t> scalar(d, d + kW * kH), fast(d, d + kW * kH);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  ASSERT_EQ(SDL_BlitSurface(src, nullptr, sdl, nullptr), 0);
  for (int y = 0; y < kH; ++y) {
    // Odd lengths too: the tail past the last group of four.
    const int n = kW - (y % 7);
    px::BlendRow<px::ScalarLanes>(&scalar[static_cast<size_t>(y) * kW], &s[static_cast<size_t>(y) * kW], n);
    px::BlendRow<px::FastLanes>(&fast[static_cast<size_t>(y) * kW], &s[static_cast<size_t>(y) * kW], n);
    for (int x = n; x < kW; ++x) scalar[static_cast<size_t>(y) * kW + x] = fast[static_cast<size_t>(y) * kW + x] =
                                     d[static_cast<size_t>(y) * kW + x];
  }
  long scalarOff = 0, fastOff = 0;
  for (int i = 0; i < kW * kH; ++i) {
    scalarOff += scalar[i] != d[i];
    fastOff += fast[i] != d[i];
  }
  EXPECT_EQ(scalarOff, 0);
  EXPECT_EQ(fastOff, 0);
  SDL_FreeSurface(src);
  SDL_FreeSurface(sdl);
}

// A faded source (SDL's alpha modulation) over random targets, for fades across the range:
// SDL's own blit and both lane kinds agree to the bit.
TEST(PixelSpans, FadedBlendRowIsSdlsModulatedBlendBitForBit) {
  constexpr int kW = 1024, kH = 256;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(src && sdl);
  ASSERT_EQ(src->pitch, kW * 4);
  ASSERT_EQ(sdl->pitch, kW * 4);
  auto* s = static_cast<uint32_t*>(src->pixels);
  auto* d = static_cast<uint32_t*>(sdl->pixels);
  uint32_t seed = 11;
  for (int i = 0; i < kW * kH; ++i) {
    // Alpha walks 0..255 (runs of clear and solid pixels too), the colours are noise.
    const uint32_t a = (i >> 10) % 3 == 0 ? ((i >> 12) & 1) * 255u : static_cast<uint32_t>(i & 255);
    s[i] = (a << 24) | (Next(seed) >> 8);
  }
  const std::vector<uint32_t> under = [&] {
    std::vector<uint32_t> u(static_cast<size_t>(kW) * kH);
    for (auto& p : u) p = Next(seed);
    return u;
  }();
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  for (const uint32_t m : {1u, 2u, 77u, 128u, 200u, 254u}) {
    std::copy(under.begin(), under.end(), d);
    ASSERT_EQ(SDL_SetSurfaceAlphaMod(src, static_cast<Uint8>(m)), 0);
    ASSERT_EQ(SDL_BlitSurface(src, nullptr, sdl, nullptr), 0);
    std::vector<uint32_t> scalar = under, fast = under;
    for (int y = 0; y < kH; ++y) {
      const size_t row = static_cast<size_t>(y) * kW;
      const int n = kW - (y % 7);  // and the tail past the last group of four
      px::BlendRowFaded<px::ScalarLanes>(&scalar[row], &s[row], n, m);
      px::BlendRowFaded<px::FastLanes>(&fast[row], &s[row], n, m);
      for (int x = n; x < kW; ++x) scalar[row + x] = fast[row + x] = d[row + x];
    }
    long scalarOff = 0, fastOff = 0;
    for (int i = 0; i < kW * kH; ++i) {
      scalarOff += scalar[i] != d[i];
      fastOff += fast[i] != d[i];
    }
    EXPECT_EQ(scalarOff, 0) << "alpha " << m;
    EXPECT_EQ(fastOff, 0) << "alpha " << m;
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(sdl);
}

// Turned rows at several angles, scales, flips and tints, clipped on either side, over a
// noisy background, both blended and as a picture: SIMD and plain lanes agree byte for byte.
TEST(PixelSpans, TurnedRowsAreTheSameBytesWithAndWithoutSimd) {
  constexpr int kTex = 24;
  std::vector<uint32_t> tex(kTex * kTex);
  uint32_t seed = 3;
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x) {
      const uint32_t a = x < 3 || y < 3 ? 0 : x > 20 ? 255 : static_cast<uint32_t>((x * 37 + y * 11) & 255);
      tex[y * kTex + x] = (a << 24) | (Next(seed) >> 8);
    }
  struct Case {
    float degrees, scale;
    bool flipX, flipY;
    uint32_t tint;
    int skip;  // pixels left of a clip
  } cases[] = {
      {0.f, 1.f, false, false, 0xffffffffu, 0},   {30.f, 2.5f, false, false, 0xffffffffu, 0},
      {-45.f, 0.6f, true, false, 0x80ff40c0u, 3}, {90.f, 1.7f, false, true, 0xffffff80u, 0},
      {137.f, 4.f, true, true, 0x10203040u, 7},   {0.001f, 21.7f, false, false, 0xff81a89eu, 1},
      {359.f, 1.03f, false, false, 0xffffffffu, 0}, {200.f, 0.3f, true, false, 0xffffffffu, 2},
  };
  for (const Case& c : cases) {
    const float w = kTex * c.scale, h = kTex * 0.8f * c.scale;
    const double rad = c.degrees * 3.14159265358979323846 / 180.0;
    px::TurnedSource t;
    t.pixels = reinterpret_cast<const uint8_t*>(tex.data());
    t.pitch = kTex * 4;
    t.x0 = 2;
    t.y0 = 1;
    t.x1 = kTex - 1;
    t.y1 = kTex;
    t.hw = w * 0.5f;
    t.hh = h * 0.5f;
    t.cs = static_cast<float>(std::cos(rad));
    t.sn = static_cast<float>(std::sin(rad));
    const float du = static_cast<float>(t.x1 - t.x0) / w, dv = static_cast<float>(t.y1 - t.y0) / h;
    const float fx = c.flipX ? -1.f : 1.f, fy = c.flipY ? -1.f : 1.f;
    t.duf = static_cast<int32_t>(fx * t.cs * du * 65536.f);
    t.dvf = static_cast<int32_t>(-fy * t.sn * dv * 65536.f);
    t.tint = c.tint;
    const int span = static_cast<int>(std::ceil(w + h)) + 4;
    for (float row = -h * 0.7f; row < h * 0.7f; row += 0.73f) {
      const float start = -span * 0.5f;
      px::TurnedRowStart st{start * t.cs + row * t.sn, -start * t.sn + row * t.cs, 0, 0};
      st.uf = static_cast<int32_t>((static_cast<float>(t.x0) + (fx * st.lx + t.hw) * du - 0.5f) * 65536.f);
      st.vf = static_cast<int32_t>((static_cast<float>(t.y0) + (fy * st.ly + t.hh) * dv - 0.5f) * 65536.f);
      px::SkipTurned(t, st, c.skip);
      const int n = span - c.skip;
      std::vector<uint32_t> under(static_cast<size_t>(n));
      for (auto& p : under) p = Next(seed);
      std::vector<uint32_t> a = under, b = under, pa(static_cast<size_t>(n)), pb(static_cast<size_t>(n));
      px::TurnedRow<px::ScalarLanes, true>(t, st, a.data(), n);
      px::TurnedRow<px::FastLanes, true>(t, st, b.data(), n);
      px::TurnedRow<px::ScalarLanes, false>(t, st, pa.data(), n);
      px::TurnedRow<px::FastLanes, false>(t, st, pb.data(), n);
      ASSERT_EQ(a, b) << c.degrees << " deg, scale " << c.scale << ", row " << row;
      ASSERT_EQ(pa, pb) << c.degrees << " deg, scale " << c.scale << ", row " << row;
      // The picture blended later is the row blended at once.
      for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], px::BlendOverOne(pa[i], under[i])) << i;
    }
  }
}

// One turned pixel worked out on its own, texel by texel, clamped at the source rectangle: what
// the four-at-a-time row must paint, pixel for pixel.
uint32_t TurnedPixel(const px::TurnedSource& t, float lx, float ly, int32_t uf, int32_t vf, uint32_t under, bool blend,
                     bool& painted) {
  painted = false;
  const float ix = t.hw - std::fabs(lx) + 0.5f, iy = t.hh - std::fabs(ly) + 0.5f;
  if (ix <= 0 || iy <= 0) return under;
  const auto texel = [&](int x, int y) {
    x = std::clamp(x, t.x0, t.x1 - 1);
    y = std::clamp(y, t.y0, t.y1 - 1);
    uint32_t p;
    std::memcpy(&p, t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x * 4, 4);
    return p;
  };
  const int iu = uf >> 16, iv = vf >> 16;
  const uint32_t fu = static_cast<uint32_t>(uf >> 8) & 255, fv = static_cast<uint32_t>(vf >> 8) & 255;
  const uint32_t k[4] = {texel(iu, iv), texel(iu + 1, iv), texel(iu, iv + 1), texel(iu + 1, iv + 1)};
  uint32_t w[4] = {((256 - fu) * (256 - fv)) >> 8, (fu * (256 - fv)) >> 8, ((256 - fu) * fv) >> 8, 0};
  w[3] = 256 - w[0] - w[1] - w[2];
  uint32_t c[4];  // b, g, r, a
  for (int ch = 0; ch < 4; ++ch) {
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += ((k[i] >> (8 * ch)) & 255) * w[i];
    c[ch] = sum >> 8;
  }
  if (c[3] == 0) return under;
  c[3] = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(c[3]) * std::min(ix, 1.f) * std::min(iy, 1.f)));
  if (t.tint != 0xffffffffu) {
    const uint32_t tint[4] = {(t.tint >> 8) & 255, (t.tint >> 16) & 255, t.tint >> 24, t.tint & 255};
    for (int ch = 0; ch < 4; ++ch) {
      const uint32_t m = c[ch] * tint[ch] + 128;
      c[ch] = (m + (m >> 8)) >> 8;
    }
  }
  painted = true;
  const uint32_t p = c[3] << 24 | c[2] << 16 | c[1] << 8 | c[0];
  return blend ? px::BlendOverOne(p, under) : p;
}

// Tiny sprites and rows cut short: source rectangles of one to three texels and a larger one
// flush with the picture's right and bottom ends (a pair read past them would leave the
// picture), pixels whose texels straddle the rectangle's border, rows of every length from one
// to eleven starting on either side of the quad's edge. Both lane kinds paint what the pixel-by-
// pixel working gives.
TEST(PixelSpans, TurnedRowsOfTinySpritesAndShortRowsArePixelForPixel) {
  constexpr int kW = 7, kH = 6;
  std::vector<uint32_t> tex(kW * kH);
  uint32_t seed = 11;
  for (auto& p : tex) {
    const uint32_t a = (Next(seed) >> 24) % 3 == 0 ? 255 : Next(seed) >> 24;
    p = a << 24 | (Next(seed) >> 8);
  }
  struct Case {
    int x0, y0, x1, y1;
    float degrees, scale;
    uint32_t tint;
  } cases[] = {
      {3, 2, 4, 3, 0.f, 5.f, 0xffffffffu},    {6, 5, 7, 6, 30.f, 3.f, 0xffffffffu},  {2, 1, 4, 2, 17.f, 4.f, 0x80ff40c0u},
      {5, 0, 7, 3, -60.f, 2.5f, 0xffffffffu}, {0, 3, 3, 6, 91.f, 1.5f, 0xffffff80u}, {4, 3, 7, 6, 200.f, 3.3f, 0xffffffffu},
      {1, 1, 7, 6, 12.f, 1.f, 0x10203040u},   {0, 0, 7, 6, 45.f, 2.f, 0xffffffffu},  {6, 0, 7, 6, 270.f, 0.9f, 0xffffffffu},
  };
  long painted = 0;
  for (const Case& c : cases) {
    const int sw = c.x1 - c.x0, sh = c.y1 - c.y0;
    const float w = static_cast<float>(sw) * c.scale + 1.f, h = static_cast<float>(sh) * c.scale + 1.f;
    const double rad = c.degrees * 3.14159265358979323846 / 180.0;
    px::TurnedSource t;
    t.pixels = reinterpret_cast<const uint8_t*>(tex.data());
    t.pitch = kW * 4;
    t.x0 = c.x0;
    t.y0 = c.y0;
    t.x1 = c.x1;
    t.y1 = c.y1;
    t.hw = w * 0.5f;
    t.hh = h * 0.5f;
    t.cs = static_cast<float>(std::cos(rad));
    t.sn = static_cast<float>(std::sin(rad));
    const float du = static_cast<float>(sw) / w, dv = static_cast<float>(sh) / h;
    t.duf = static_cast<int32_t>(t.cs * du * 65536.f);
    t.dvf = static_cast<int32_t>(-t.sn * dv * 65536.f);
    t.tint = c.tint;
    const float reach = (w + h) * 0.5f + 2.f;
    for (float row = -reach; row < reach; row += 0.61f)
      for (int lead = 0; lead < 5; ++lead)
        for (int n = 1; n <= 11; ++n) {
          // Starting a few pixels before the quad's left edge along the row, or inside it.
          const float start = -reach + static_cast<float>(lead) * (reach / 2.f);
          px::TurnedRowStart st{start * t.cs + row * t.sn, -start * t.sn + row * t.cs, 0, 0};
          st.uf = static_cast<int32_t>((static_cast<float>(t.x0) + (st.lx + t.hw) * du - 0.5f) * 65536.f);
          st.vf = static_cast<int32_t>((static_cast<float>(t.y0) + (st.ly + t.hh) * dv - 0.5f) * 65536.f);
          std::vector<uint32_t> under(static_cast<size_t>(n));
          for (auto& p : under) p = Next(seed);
          std::vector<uint32_t> want = under, wantPic(static_cast<size_t>(n));
          px::TurnedRowStart s = st;
          for (int i = 0; i < n; ++i) {
            bool hit = false;
            want[i] = TurnedPixel(t, s.lx, s.ly, s.uf, s.vf, under[i], true, hit);
            wantPic[i] = TurnedPixel(t, s.lx, s.ly, s.uf, s.vf, 0, false, hit);
            painted += hit;
            px::SkipTurned(t, s, 1);
          }
          std::vector<uint32_t> a = under, b = under, pa(static_cast<size_t>(n)), pb(static_cast<size_t>(n));
          px::TurnedRow<px::ScalarLanes, true>(t, st, a.data(), n);
          px::TurnedRow<px::FastLanes, true>(t, st, b.data(), n);
          px::TurnedRow<px::ScalarLanes, false>(t, st, pa.data(), n);
          px::TurnedRow<px::FastLanes, false>(t, st, pb.data(), n);
          const auto where = [&] {
            return ::testing::Message() << "rect " << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " at "
                                        << c.degrees << " deg, row " << row << ", lead " << lead << ", n " << n;
          };
          ASSERT_EQ(a, want) << where();
          ASSERT_EQ(b, want) << where();
          ASSERT_EQ(pa, wantPic) << where();
          ASSERT_EQ(pb, wantPic) << where();
        }
  }
  EXPECT_GT(painted, 10000);  // the table reaches the sprites, not only the space around them
}

// Whole frames: opaque and translucent sprites, alpha ramps, tints, scaled and unscaled,
// turned at several angles and scales, flipped, half off the screen and clipped, painted
// through the row loops (SIMD and plain) and through SDL's blits alone: the same bytes.
class PaintedWays : public ::testing::Test {
 protected:
  void SetUp() override {
    TextureRegistry::Instance().Clear();
    ASSERT_TRUE(fonts.Open());
  }
  void TearDown() override { TextureRegistry::Instance().Clear(); }
  std::vector<uint8_t> Paint(const DrawList& list, bool own, bool scalar) {
    OffscreenTarget target(fonts);
    EXPECT_TRUE(target.ok());
    if (!target.ok()) return {};
    target.renderer().UseOwnSpans(own);
    target.renderer().UseScalarLanes(scalar);
    target.renderer().Paint(list);
    target.renderer().Paint(list);  // the second time from what was baked
    SDL_Surface* s = target.renderer().ReadPixels();
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    std::vector<uint8_t> px(static_cast<const uint8_t*>(s->pixels),
                            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(s->pitch) * s->h);
    SDL_FreeSurface(s);
    return px;
  }
  Fonts fonts;
};

TEST_F(PaintedWays, RowLoopsPaintWhatSdlsBlitsPaint) {
  constexpr int n = 40;
  std::vector<uint8_t> opaque(n * n * 4), ramp(n * n * 4), disc(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y * n + x) * 4;
      const uint8_t r = static_cast<uint8_t>(x * 6), g = static_cast<uint8_t>(y * 6), b = static_cast<uint8_t>(x ^ y);
      opaque[i] = ramp[i] = disc[i] = r;
      opaque[i + 1] = ramp[i + 1] = disc[i + 1] = g;
      opaque[i + 2] = ramp[i + 2] = disc[i + 2] = b;
      opaque[i + 3] = 255;
      ramp[i + 3] = static_cast<uint8_t>(x * 255 / (n - 1));
      const int dx = x - n / 2, dy = y - n / 2;
      disc[i + 3] = dx * dx + dy * dy < (n / 2) * (n / 2) ? 255 : 0;
    }
  const TextureId texOpaque = CreateTexture("opaque", n, n, opaque.data());
  const TextureId texRamp = CreateTexture("ramp", n, n, ramp.data());
  const TextureId texDisc = CreateTexture("disc", n, n, disc.data());
  struct Case {
    TextureId tex;
    Vector2 centre, size;
    float rotation;
    Color color;
    bool clipped;
  } cases[] = {
      {texOpaque, {100, 100}, {40, 40}, 0, {1, 1, 1, 1}, false},       // unscaled, copied
      {texOpaque, {300.5f, 100}, {40, 40}, 0, {1, 1, 1, 1}, false},    // off the pixel grid
      {texOpaque, {500, 100}, {97, 61}, 0, {1, 1, 1, 1}, false},       // scaled, baked
      {texOpaque, {700, 100}, {80, 80}, 0, {1, 0.5f, 0.2f, 1}, false},  // tinted, baked
      {texOpaque, {900, 100}, {80, 80}, 0, {1, 1, 1, 0.4f}, false},    // translucent
      {texRamp, {100, 300}, {40, 40}, 0, {1, 1, 1, 1}, false},         // alpha ramp, unscaled
      {texRamp, {300, 300}, {130, 70}, 0, {0.3f, 1, 1, 0.9f}, false},
      {texDisc, {500, 300}, {40, 40}, 0, {1, 1, 1, 1}, false},
      {texDisc, {5, 500}, {120, 120}, 0, {1, 1, 1, 1}, false},         // half off the left
      {texRamp, {1075, 1915}, {120, 90}, 0, {1, 1, 1, 1}, false},      // off the bottom right corner
      {texRamp, {200, 700}, {100, 60}, 33, {1, 1, 1, 1}, false},       // turned
      {texOpaque, {400, 700}, {160, 160}, -70, {1, 0.8f, 0.6f, 0.7f}, false},
      {texDisc, {600, 700}, {30, 90}, 181, {1, 1, 1, 1}, false},
      {texDisc, {800, 700}, {400, 400}, 0.00004f, {0.5f, 0.65f, 0.6f, 0.62f}, false},  // a glow
      {texRamp, {-10, 900}, {200, 100}, 45, {1, 1, 1, 1}, false},      // turned, off the left
      {texOpaque, {1080, 1100}, {150, 150}, 10, {1, 1, 1, 1}, false},  // off the right
      {texRamp, {300, 1300}, {-100, 80}, 0, {1, 1, 1, 1}, false},      // mirrored
      {texRamp, {540, 1300}, {200, 200}, 20, {1, 1, 1, 1}, true},      // turned, clipped
      {texOpaque, {540, 1500}, {300, 120}, 0, {1, 1, 1, 0.8f}, true},  // baked, clipped
      {texRamp, {780, 1300}, {40, 40}, 0, {1, 1, 1, 1}, true},         // unscaled, clipped
      {kNoTexture, {900, 1600}, {100, 50}, 25, {0.2f, 0.9f, 0.4f, 0.5f}, false},  // a turned plain quad
  };
  DrawList list;
  list.clearColor = {0.3f, 0.35f, 0.4f, 1};
  // A striped background, so blending shows against varied colours.
  for (int i = 0; i < 24; ++i) {
    QuadCommand q;
    q.centre = {540, 40.f + i * 80};
    q.size = {1080, 40};
    q.color = {static_cast<float>(i % 3) * 0.4f, static_cast<float>(i % 5) * 0.2f, 0.9f, 1};
    list.AddQuad(DrawLayer::World, q);
  }
  const Rect clip{480, 1240, 330, 300};
  for (const Case& c : cases) {
    QuadCommand q;
    q.texture = c.tex;
    q.centre = c.centre;
    q.size = c.size;
    q.rotation = c.rotation;
    q.color = c.color;
    if (c.clipped) {
      list.SetClip(clip);
      list.AddQuad(DrawLayer::World, q);
      list.ClearClip();
    } else {
      list.AddQuad(DrawLayer::World, q);
    }
  }
  const std::vector<uint8_t> sdl = Paint(list, false, false);
  const std::vector<uint8_t> fast = Paint(list, true, false);
  const std::vector<uint8_t> scalar = Paint(list, true, true);
  ASSERT_FALSE(sdl.empty());
  ASSERT_EQ(fast.size(), sdl.size());
  ASSERT_EQ(scalar.size(), sdl.size());
  size_t fastOff = 0, scalarOff = 0;
  for (size_t i = 0; i < sdl.size(); ++i) {
    fastOff += fast[i] != sdl[i];
    scalarOff += scalar[i] != sdl[i];
  }
  EXPECT_EQ(fastOff, 0u);
  EXPECT_EQ(scalarOff, 0u);
}

// Texts: opaque and fading, outlined, wrapped and aligned, clipped, over the screen's edges,
// painted from the glyph atlases by the row loops (SIMD and plain) and by SDL's blits: the same
// bytes.
TEST_F(PaintedWays, TextThroughTheRowLoopsIsWhatSdlsBlitsPaint) {
  struct Case {
    const char* text;
    Rect rect;
    float size, alpha, outline;
    bool wrap, clipped;
    HAlign h;
  } cases[] = {
      {"1,234,567 coins", {40, 60, 600, 80}, 48, 1, 0, false, false, HAlign::Left},
      {"+125", {600, 60, 300, 80}, 56, 0.45f, 0, false, false, HAlign::Centre},             // a rising label
      {"Level 12", {40, 200, 500, 100}, 64, 1, 4, false, false, HAlign::Centre},             // outlined
      {"Fading out", {540, 200, 500, 100}, 60, 0.3f, 3, false, false, HAlign::Right},        // both faded
      {"A longer line of words that wraps at the box's width, centred", {60, 400, 460, 400}, 40, 1, 0, true, false,
       HAlign::Centre},
      {"Right aligned lines\nand a second one", {560, 400, 460, 300}, 36, 0.8f, 0, false, false, HAlign::Right},
      {"Clipped by the list", {450, 1200, 500, 120}, 72, 1, 2, false, true, HAlign::Left},
      {"Clipped, fading", {450, 1330, 500, 120}, 72, 0.6f, 0, false, true, HAlign::Left},
      {"Off the left edge", {-120, 900, 500, 100}, 64, 1, 0, false, false, HAlign::Left},
      {"Off the bottom right", {800, 1870, 500, 100}, 64, 0.7f, 2, false, false, HAlign::Left},
      {"\xc3\x89t\xc3\xa9 \xe2\x82\xac", {40, 1600, 600, 100}, 50, 1, 0, false, false, HAlign::Left},
  };
  DrawList list;
  list.clearColor = {0.3f, 0.35f, 0.4f, 1};
  for (int i = 0; i < 24; ++i) {  // stripes under the text
    QuadCommand q;
    q.centre = {540, 40.f + i * 80};
    q.size = {1080, 40};
    q.color = {static_cast<float>(i % 3) * 0.4f, static_cast<float>(i % 5) * 0.2f, 0.9f, 1};
    list.AddQuad(DrawLayer::World, q);
  }
  const Rect clip{480, 1240, 330, 160};
  int n = 0;
  for (const Case& c : cases) {
    TextCommand t;
    t.text = c.text;
    t.rect = c.rect;
    t.fontSize = c.size;
    t.color = {n % 2 ? 1.f : 0.95f, 0.3f + 0.05f * n, 0.2f, c.alpha};
    t.outline = c.outline;
    t.outlineColor = {0.1f, 0.05f, 0.2f, 0.9f};
    t.wrap = c.wrap;
    t.hAlign = c.h;
    ++n;
    if (c.clipped) list.SetClip(clip);
    list.AddText(DrawLayer::Screen, t);
    if (c.clipped) list.ClearClip();
  }
  const std::vector<uint8_t> sdl = Paint(list, false, false);
  const std::vector<uint8_t> fast = Paint(list, true, false);
  const std::vector<uint8_t> scalar = Paint(list, true, true);
  ASSERT_FALSE(sdl.empty());
  ASSERT_EQ(fast.size(), sdl.size());
  ASSERT_EQ(scalar.size(), sdl.size());
  size_t fastOff = 0, scalarOff = 0, inked = 0;
  for (size_t i = 0; i < sdl.size(); ++i) {
    fastOff += fast[i] != sdl[i];
    scalarOff += scalar[i] != sdl[i];
  }
  // The text did show: no stripe is nearly as red as its ink.
  for (size_t i = 0; i + 3 < sdl.size(); i += 4) inked += sdl[i] > 230;
  EXPECT_GT(inked, 1000u);
  EXPECT_EQ(fastOff, 0u);
  EXPECT_EQ(scalarOff, 0u);
}

}  // namespace
}  // namespace ff::host

namespace ff::host {
namespace {

// A turn too small to move any corner of a large sprite by a 64th of a pixel paints as the
// upright sprite (baked once, not sampled every frame); a visible turn, a half turn included,
// does not, nor does a small sprite's.
TEST_F(PaintedWays, ATurnThatDoesNotShowIsPaintedUpright) {
  constexpr int n = 32;
  std::vector<uint8_t> glow(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y * n + x) * 4;
      glow[i] = static_cast<uint8_t>(x * 8);
      glow[i + 1] = static_cast<uint8_t>(y * 8);
      glow[i + 2] = 200;
      glow[i + 3] = static_cast<uint8_t>(std::max(0, 255 - 16 * (std::abs(x - n / 2) + std::abs(y - n / 2))));
    }
  const TextureId tex = CreateTexture("glow", n, n, glow.data());
  auto frame = [&](float rotation, float side) {
    DrawList list;
    list.clearColor = {0.1f, 0.1f, 0.3f, 1};
    QuadCommand q;
    q.texture = tex;
    q.centre = {540, 400};
    q.size = {side, side};
    q.rotation = rotation;
    q.color = {0.5f, 0.65f, 0.6f, 0.62f};
    list.AddQuad(DrawLayer::World, q);
    return Paint(list, true, false);
  };
  struct Case {
    float rotation, side;
    bool same;
  } cases[] = {{0.00004f, 500, true}, {-0.0009f, 500, true}, {360.f, 500, true}, {-720.00001f, 500, true},
               {0.01f, 500, false},   {180.f, 500, false},   {-180.f, 500, false}, {90.f, 500, false},
               // A particle's size: sampled as it is, whatever its turn.
               {0.00004f, 20, false}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> upright = frame(0, c.side);
    ASSERT_FALSE(upright.empty());
    EXPECT_EQ(frame(c.rotation, c.side) == upright, c.same) << c.rotation << " degrees, " << c.side << " px";
  }
}

}  // namespace
}  // namespace ff::host
