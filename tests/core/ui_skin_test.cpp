// The kit's look as pictures: each control is built as the screens build it, its frame's draw
// list painted here by a plain painter (nearest texel, tinted, blended over a grey ground), and
// the pixels are checked for what a player sees: rounded corners, a light top over a darker foot,
// a press that sinks the button, a locked look that dims it, a framed panel with its title band,
// a coin and a gem that read as such at counter size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "core/ui/kit.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

namespace kit = Script::UI::kit;
using ff::Color;
using ff::Rect;

constexpr float kDt = 1.f / 60.f;
const Color kGround{0.5f, 0.5f, 0.5f, 1};

// A painted patch of the screen, straight RGB.
struct Picture {
  Rect area;
  std::vector<Color> px;
  Color At(int x, int y) const {
    return px[static_cast<size_t>((y - static_cast<int>(area.y)) * static_cast<int>(area.w) + (x - static_cast<int>(area.x)))];
  }
  bool operator==(const Picture& o) const {
    for (size_t i = 0; i < px.size(); ++i)
      if (std::abs(px[i].r - o.px[i].r) > 1e-4f || std::abs(px[i].g - o.px[i].g) > 1e-4f ||
          std::abs(px[i].b - o.px[i].b) > 1e-4f)
        return false;
    return px.size() == o.px.size();
  }
};

float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
bool Same(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.01f; }

// The screen quads of list that fall in area, painted in order: each pixel whose centre lies in a
// quad takes the nearest texel of its source, times its tint, blended by alpha.
Picture Paint(const ff::DrawList& list, Rect area) {
  Picture pic{area, std::vector<Color>(static_cast<size_t>(area.w * area.h), kGround)};
  const ff::TextureRegistry& reg = ff::TextureRegistry::Instance();
  for (const ff::DrawItem& it : list.items()) {
    if (it.kind != ff::DrawKind::Quad || it.layer != ff::DrawLayer::Screen) continue;
    const ff::QuadCommand& q = list.quads()[it.index];
    EXPECT_EQ(q.rotation, 0) << "the kit's controls stand upright";
    const ff::TextureInfo* tex = q.texture ? reg.Get(q.texture) : nullptr;
    Rect src = q.source;
    if (tex && src.w <= 0) src = {0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height)};
    const float x0 = q.centre.x - q.size.x * 0.5f, y0 = q.centre.y - q.size.y * 0.5f;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); ++y)
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); ++x) {
        const float u = (x + 0.5f - x0) / q.size.x, v = (y + 0.5f - y0) / q.size.y;
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        Color c = q.color;
        if (tex) {
          const int tx = std::clamp(static_cast<int>(src.x + u * src.w), 0, tex->width - 1);
          const int ty = std::clamp(static_cast<int>(src.y + v * src.h), 0, tex->height - 1);
          const uint8_t* t = &tex->pixels[static_cast<size_t>((ty * tex->width + tx) * 4)];
          c = {c.r * t[0] / 255.f, c.g * t[1] / 255.f, c.b * t[2] / 255.f, c.a * t[3] / 255.f};
        }
        Color& d = pic.px[static_cast<size_t>((y - static_cast<int>(area.y)) * static_cast<int>(area.w) +
                                              (x - static_cast<int>(area.x)))];
        d = {d.r + (c.r - d.r) * c.a, d.g + (c.g - d.g) * c.a, d.b + (c.b - d.b) * c.a, 1};
      }
  }
  return pic;
}

// A texture boiled down to n x n by averaging (alpha-weighted colour): what a player sees of it
// at that size.
std::vector<Color> Shrunk(std::string_view name, int n) {
  kit::UiSprite(name);
  const ff::TextureInfo* t = ff::TextureRegistry::Instance().Get(ff::FindTexture(name));
  EXPECT_TRUE(t);
  std::vector<Color> out(static_cast<size_t>(n * n));
  if (!t) return out;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      int count = 0;
      for (int ty = y * t->height / n; ty < (y + 1) * t->height / n; ++ty)
        for (int tx = x * t->width / n; tx < (x + 1) * t->width / n; ++tx, ++count) {
          const uint8_t* p = &t->pixels[static_cast<size_t>((ty * t->width + tx) * 4)];
          const float al = p[3] / 255.f;
          r += p[0] / 255.f * al;
          g += p[1] / 255.f * al;
          b += p[2] / 255.f * al;
          a += al;
        }
      out[static_cast<size_t>(y * n + x)] = a > 0 ? Color{r / a, g / a, b / a, a / count} : Color::Clear();
    }
  return out;
}

// Colours told apart by a player: each channel in eight steps.
size_t DistinctColours(const std::vector<Color>& px) {
  std::set<int> seen;
  for (const Color& c : px)
    if (c.a > 0.9f)
      seen.insert(static_cast<int>(c.r * 7.99f) * 64 + static_cast<int>(c.g * 7.99f) * 8 + static_cast<int>(c.b * 7.99f));
  return seen.size();
}

class UiSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::TextureRegistry::Instance().Clear();
    canvas_ = ff::Canvas::Create("Screen")->gameObject();
  }
  void Frame() {
    ff::Input::BeginFrame(kDt);
    world_.Frame(kDt);
  }
  template <class F>
  void FrameWith(F feed) {
    ff::Input::BeginFrame(kDt);
    feed();
    world_.Frame(kDt);
  }
  Picture Shot(Rect area) {
    ff::BuildDrawList(world_, list_);
    return Paint(list_, area);
  }

  ff::World world_;
  ff::GameObject* canvas_ = nullptr;
  ff::DrawList list_;
};

TEST_F(UiSkinTest, AButtonIsRoundedLitFromAboveOnADarkerLipAndKeepsItsCornersAtAnySize) {
  const Color green = kit::kBuy;
  struct Case {
    const char* name;
    Rect r;
  } cases[] = {{"a square step", {100, 100, 126, 126}}, {"a claim", {100, 400, 600, 170}},
               {"the buy button", {100, 700, 500, 240}}};
  for (const Case& c : cases) kit::MakeButton(kit::Box(canvas_, c.name, c.r), green);
  Frame();
  Picture firstCorner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture pic = Shot({c.r.x - 4, c.r.y - 4, c.r.w + 8, c.r.h + 8});
    const int x0 = static_cast<int>(c.r.x), y0 = static_cast<int>(c.r.y);
    const int x1 = x0 + static_cast<int>(c.r.w) - 1, y1 = y0 + static_cast<int>(c.r.h) - 1;
    const int mx = (x0 + x1) / 2;
    // Rounded: every corner pixel is the ground behind; the middle of each edge is the button.
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}})
      EXPECT_TRUE(Same(pic.At(x, y), kGround)) << "corner " << x << "," << y;
    EXPECT_FALSE(Same(pic.At(mx, y0), kGround)) << "the top edge";
    EXPECT_FALSE(Same(pic.At(x0, (y0 + y1) / 2), kGround)) << "the left edge";
    // Lit from above: the body's top (under its rim) lighter than its foot, both its green.
    const Color top = pic.At(mx, y0 + 8), foot = pic.At(mx, y1 - 14), lip = pic.At(mx, y1 - 6);
    EXPECT_GT(Luma(top), Luma(foot) + 0.05f);
    EXPECT_GT(top.g, top.r * 2) << "green at the top";
    EXPECT_GT(foot.g, foot.r * 2) << "green at the foot";
    // The rim is darker than the body just inside it; the lip darker than the foot.
    EXPECT_LT(Luma(pic.At(x0, (y0 + y1) / 2)), Luma(pic.At(x0 + 10, (y0 + y1) / 2)) - 0.05f) << "a darker rim";
    EXPECT_LT(Luma(lip), Luma(foot) - 0.05f) << "the lip";
    // The corner's curve keeps its size whatever the button's size.
    Picture corner{{0, 0, 24, 24}, {}};
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) corner.px.push_back(pic.At(x0 + x, y0 + y));
    if (firstCorner.px.empty()) firstCorner = corner;
    EXPECT_TRUE(corner == firstCorner) << "the top-left corner as on the first button";
  }
}

TEST_F(UiSkinTest, APressSinksTheButtonDarkerOntoItsLipAndTheReleaseBringsItBack) {
  const Rect r{200, 300, 500, 170};
  kit::MakeButton(kit::Box(canvas_, "button", r), kit::kVideo);
  Frame();
  const Rect area{r.x - 4, r.y - 4, r.w + 8, r.h + 8};
  const Picture released = Shot(area);
  const ff::Vector2 middle{r.x + r.w / 2, r.y + r.h / 2};
  FrameWith([&] { ff::Input::FeedPointerDown(middle); });
  const Picture pressed = Shot(area);
  const int mx = static_cast<int>(middle.x), y0 = static_cast<int>(r.y), y1 = static_cast<int>(r.y + r.h) - 1;
  EXPECT_FALSE(pressed == released);
  // Sunk: its top edge has come down, so the rows at the top show the ground now.
  EXPECT_FALSE(Same(released.At(mx, y0 + 1), kGround));
  EXPECT_TRUE(Same(pressed.At(mx, y0 + 1), kGround)) << "the top edge has sunk";
  // Darker all over its middle.
  EXPECT_LT(Luma(pressed.At(mx, y0 + 60)), Luma(released.At(mx, y0 + 60)) - 0.03f);
  // The shadow under it gone: the last rows below the lip are the ground.
  EXPECT_LT(Luma(released.At(mx, y1)), Luma(kGround) - 0.02f) << "a shadow under the released button";
  EXPECT_TRUE(Same(pressed.At(mx, y1), kGround)) << "no shadow under the pressed one";
  FrameWith([&] { ff::Input::FeedPointerUp(middle); });
  Frame();
  EXPECT_TRUE(Shot(area) == released) << "released again, the button stands as before";
}

TEST_F(UiSkinTest, TheLockedLookIsTheButtonsShapeDimmed) {
  const ff::TextureRegistry& reg = ff::TextureRegistry::Instance();
  // Both made before either is looked at: making a texture may move the registry's entries.
  const ff::TextureId upId = kit::UiSprite("ui-button").texture;
  const ff::TextureId lockedId = ff::FindTexture(kit::LockedLook());
  const ff::TextureInfo* up = reg.Get(upId);
  const ff::TextureInfo* locked = reg.Get(lockedId);
  ASSERT_TRUE(up && locked);
  ASSERT_EQ(up->width, locked->width);
  ASSERT_EQ(up->height, locked->height);
  size_t lit = 0;
  for (size_t i = 0; i < up->pixels.size(); i += 4) {
    EXPECT_EQ(locked->pixels[i + 3], up->pixels[i + 3]) << "the same shape";
    if (up->pixels[i + 3] < 255 || up->pixels[i] < 100) continue;
    ++lit;
    EXPECT_LE(locked->pixels[i], up->pixels[i] * 0.65f) << "dimmed";
  }
  EXPECT_GT(lit, up->pixels.size() / 8) << "most of the button is lit in its released look";
}

TEST_F(UiSkinTest, APanelIsFramedAndRoundedWithATitleBandEndingInAGoldRule) {
  const Rect r{60, 200, 900, 1200};
  kit::Frame(kit::Box(canvas_, "panel", r));
  Frame();
  const Picture pic = Shot(r);
  const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y), x1 = x0 + static_cast<int>(r.w) - 1;
  const int mx = x0 + 450;
  EXPECT_TRUE(Same(pic.At(x0, y0), kGround) && Same(pic.At(x1, y0), kGround)) << "rounded";
  const Color band = pic.At(mx, y0 + 80), body = pic.At(mx, y0 + 600);
  const Color rule = pic.At(mx, y0 + static_cast<int>(kit::kTitleBand) - 2);
  EXPECT_GT(Luma(band), Luma(body) + 0.03f) << "the title band lighter than the panel";
  EXPECT_TRUE(rule.r > 0.7f && rule.g > 0.55f && rule.b < 0.45f) << "a gold rule under the band";
  EXPECT_GT(Luma(pic.At(x0 + 4, y0 + 600)), Luma(body) + 0.1f) << "a lit rim along the edge";
  EXPECT_TRUE(Same(body, kit::kPanel)) << "the panel's own blue";
}

TEST_F(UiSkinTest, TheCoinAtCounterSizeIsAGoldDiscWithARimAStruckMarkAndAShine) {
  constexpr int n = 40;
  const std::vector<Color> coin = Shrunk("ui-coin", n);
  auto at = [&](int x, int y) { return coin[static_cast<size_t>(y * n + x)]; };
  EXPECT_EQ(at(0, 0).a, 0) << "round";
  EXPECT_GT(at(20, 20).a, 0.99f);
  // Gold: red over green over blue everywhere it is opaque.
  for (const Color& c : coin)
    if (c.a > 0.9f) {
      EXPECT_TRUE(c.r >= c.g && c.g > c.b) << c.r << " " << c.g << " " << c.b;
    }
  EXPECT_GE(DistinctColours(coin), 8u) << "not a flat disc";
  // The rim (its outer ring) darker than the face.
  float rim = 0, face = 0;
  int rims = 0, faces = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(x + 0.5f - n / 2.f, y + 0.5f - n / 2.f) / (n / 2.f);
      if (d > 0.87f && d < 0.94f) rim += Luma(at(x, y)), ++rims;
      if (d < 0.6f) face += Luma(at(x, y)), ++faces;
    }
  EXPECT_LT(rim / rims, face / faces - 0.1f) << "a darker rim";
  // A shine: some of the face nearly white.
  EXPECT_TRUE(std::any_of(coin.begin(), coin.end(), [](Color c) { return c.a > 0.9f && c.b > 0.55f; })) << "a shine";
}

TEST_F(UiSkinTest, TheGemAtCounterSizeIsCutNotRoundWithFacetsAndASparkle) {
  constexpr int n = 40;
  const std::vector<Color> gem = Shrunk("ui-gem", n);
  auto width = [&](int y) {
    int w = 0;
    for (int x = 0; x < n; ++x) w += gem[static_cast<size_t>(y * n + x)].a > 0.5f;
    return w;
  };
  int top = 0, bottom = n - 1;
  while (top < n && width(top) == 0) ++top;
  while (bottom > top && width(bottom) == 0) --bottom;
  const int h = bottom - top + 1;
  ASSERT_GT(h, n / 2);
  int widest = 0, widestRow = top;
  for (int y = top; y <= bottom; ++y)
    if (width(y) > widest) widest = width(y), widestRow = y;
  // Cut: a flat table on top, wide; a point below, narrow; the widest part (the girdle) high up.
  // A disc would be alike at both ends, widest in the middle.
  EXPECT_GT(width(top + 1), widest / 3) << "a flat table";
  EXPECT_LT(width(bottom - 1), widest / 5) << "a point";
  EXPECT_LT(widestRow - top, h / 3) << "the girdle high up";
  // Blue facets of several shades, and a sparkle.
  for (const Color& c : gem)
    if (c.a > 0.9f) {
      EXPECT_GE(c.b, c.r) << "blue";
    }
  EXPECT_GE(DistinctColours(gem), 6u) << "facets of several shades";
  EXPECT_TRUE(std::any_of(gem.begin(), gem.end(), [](Color c) { return c.a > 0.9f && Luma(c) > 0.85f; }));
}

}  // namespace
