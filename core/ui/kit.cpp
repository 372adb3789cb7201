#include "core/ui/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace Script::UI::kit {

using ff::Color;
using ff::GameObject;
using ff::Rect;

namespace {

// Antialiased disc or ring, white, tinted by the image's colour.
void MakeRoundTexture(std::string_view name, bool ring) {
  constexpr int n = 96;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 255);
  const float r = n * 0.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      float a = std::clamp(r - d, 0.f, 1.f);
      if (ring) a = std::min(a, std::clamp(d - (r - 12), 0.f, 1.f));
      px[static_cast<size_t>((y * n + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(a * 255));
    }
  ff::CreateTexture(name, n, n, px.data());
}

// A gear: eight square-ish teeth on a wheel with a hole, white, antialiased.
void MakeGearTexture(std::string_view name) {
  constexpr int n = 96;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 255);
  const float c = n * 0.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x + 0.5f - c, dy = y + 0.5f - c;
      const float d = std::hypot(dx, dy);
      const float tooth = std::clamp(std::cos(8 * std::atan2(dy, dx)) * 3 + 0.5f, 0.f, 1.f);
      const float outer = 35 + 12 * tooth;
      const float a = std::min(std::clamp(outer - d, 0.f, 1.f), std::clamp(d - 14, 0.f, 1.f));
      px[static_cast<size_t>((y * n + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(a * 255));
    }
  ff::CreateTexture(name, n, n, px.data());
}

// Distance from p to the segment ab.
float Segment(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay;
  const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.f, 1.f);
  return std::hypot(px - ax - vx * t, py - ay - vy * t);
}

// A hand pointing up with its index finger, its tip at the top centre: white with a dark
// outline, so it reads on light and dark alike.
void MakeHandTexture(std::string_view name) {
  constexpr int n = 128;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      // Signed distance of the union of the finger, the folded fingers, the thumb and the palm.
      float d = Segment(fx, fy, 64, 16, 64, 76) - 13;
      d = std::min(d, Segment(fx, fy, 81, 64, 81, 80) - 11);
      d = std::min(d, Segment(fx, fy, 97, 70, 97, 84) - 10);
      d = std::min(d, Segment(fx, fy, 50, 88, 32, 70) - 11);
      const float bx = std::max(std::abs(fx - 78) - 18, 0.f), by = std::max(std::abs(fy - 96) - 14, 0.f);
      d = std::min(d, std::hypot(bx, by) - 12);
      const float fill = std::clamp(-d - 5, 0.f, 1.f);   // white inside the outline
      const float alpha = std::clamp(-d + 0.5f, 0.f, 1.f);
      const auto i = static_cast<size_t>((y * n + x) * 4);
      const auto v = static_cast<uint8_t>(std::lround(30 + fill * 225));
      px[i] = px[i + 1] = px[i + 2] = v;
      px[i + 3] = static_cast<uint8_t>(std::lround(alpha * 255));
    }
  ff::CreateTexture(name, n, n, px.data());
}

constexpr std::string_view kLocked = "ui-locked";
constexpr std::string_view kButtonUp = "ui-button";
constexpr std::string_view kButtonDown = "ui-button-down";
constexpr std::string_view kPlate = "ui-plate";
constexpr std::string_view kPanelLook = "ui-panel";

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255)); }

// Signed distance from p to a rectangle with rounded corners of radius r (negative inside).
float RoundedBox(float px, float py, float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float qx = std::abs(px - cx) - ((x1 - x0) * 0.5f - r), qy = std::abs(py - cy) - ((y1 - y0) * 0.5f - r);
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// The button's three looks share one shape and one set of slices: released (the body standing
// on its darker lip, over a soft shadow), pressed (the body sunk kButtonSink px onto the lip,
// darker, no shadow) and locked (the released look dimmed). Grey, tinted by the image's colour:
// the top of the body is the colour itself, the bottom darker, the rim and the lip darker still.
enum class ButtonState { Up, Down, Locked };
constexpr int kButtonW = 64, kButtonH = 100;
constexpr float kButtonRadius = 20, kButtonLip = 6, kButtonSoft = 4, kButtonSink = 4;

void MakeButtonTexture(std::string_view name, ButtonState state) {
  std::vector<uint8_t> px(static_cast<size_t>(kButtonW * kButtonH * 4), 0);
  const float base = kButtonH - kButtonLip - kButtonSoft;  // the released body's bottom
  const float top = state == ButtonState::Down ? kButtonSink : 0;
  const float bottom = top + base;
  const float dim = state == ButtonState::Locked ? 150.f / 255 : state == ButtonState::Down ? 0.86f : 1.f;
  for (int y = 0; y < kButtonH; ++y)
    for (int x = 0; x < kButtonW; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float d = RoundedBox(fx, fy, 0, top, kButtonW, bottom, kButtonRadius);
      const float body = Clamp01(0.5f - d);
      // The lip: the same shape standing kButtonLip px lower, the body's side seen from the front.
      const float lip = Clamp01(0.5f - RoundedBox(fx, fy, 0, kButtonLip, kButtonW, base + kButtonLip, kButtonRadius));
      float shadow = 0;
      if (state != ButtonState::Down)
        shadow = 0.4f * Clamp01((1.5f - RoundedBox(fx, fy, 2, kButtonLip, kButtonW - 2, kButtonH, kButtonRadius)) / 4);
      // A glossy upper half over a darker lower one, a lit line under the top rim, a dark rim.
      const float t = (fy - top) / (bottom - top);
      float v = t < 0.46f ? 1.f - 0.05f * t / 0.46f : 0.84f - 0.14f * (t - 0.46f) / 0.54f;
      if (-d > 2.5f && -d < 4.5f && t < 0.3f) v = 1;
      v = v + (0.4f - v) * Clamp01(d + 3.f);
      // Under the body: the lip's dark colour over the shadow's black.
      const float under = lip + shadow * (1 - lip);
      const float underV = under > 0 ? 0.38f * lip / under : 0;
      const float a = body + under * (1 - body);
      const float value = a > 0 ? (v * body + underV * under * (1 - body)) / a : 0;
      const auto i = static_cast<size_t>((y * kButtonW + x) * 4);
      px[i] = px[i + 1] = px[i + 2] = Byte(value * dim);
      px[i + 3] = Byte(a);
    }
  ff::CreateTexture(name, kButtonW, kButtonH, px.data());
}

// A rounded plate for cells and rows: grey, tinted, a slight shade from top to bottom and a rim.
constexpr int kPlateN = 48;
constexpr float kPlateRadius = 16;

void MakePlateTexture(std::string_view name) {
  std::vector<uint8_t> px(static_cast<size_t>(kPlateN * kPlateN * 4), 0);
  for (int y = 0; y < kPlateN; ++y)
    for (int x = 0; x < kPlateN; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float d = RoundedBox(fx, fy, 0, 0, kPlateN, kPlateN, kPlateRadius);
      float v = 1.f - 0.16f * fy / kPlateN;
      if (-d > 2 && -d < 3.5f && fy < kPlateN * 0.4f) v = 1.1f;  // a lit line under the top rim
      v = v + (0.55f - v) * Clamp01(d + 2.5f);
      const auto i = static_cast<size_t>((y * kPlateN + x) * 4);
      // Tinted by colours that may be dark already: the lit line may light them a little.
      px[i] = px[i + 1] = px[i + 2] = Byte(v / 1.1f);
      px[i + 3] = Byte(0.5f - d);
    }
  ff::CreateTexture(name, kPlateN, kPlateN, px.data());
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A popup's frame in its own colours (shown untinted): a dark outer line, a lit rim, a lighter
// title band across the top ending in a gold rule, the panel's blue beneath.
constexpr int kPanelW = 128, kPanelH = 240;
constexpr float kPanelRadius = 36, kBandH = 156;

void MakePanelTexture(std::string_view name) {
  std::vector<uint8_t> px(static_cast<size_t>(kPanelW * kPanelH * 4), 0);
  const Color edge = Color::Rgb(0x060a14), rim = Color::Rgb(0x4d6fa8), band = Color::Rgb(0x22345a),
              body = kPanel, deep = Color::Rgb(0x101a2e), rule = Color::Rgb(0xe2b44a);
  for (int y = 0; y < kPanelH; ++y)
    for (int x = 0; x < kPanelW; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float d = RoundedBox(fx, fy, 0, 0, kPanelW, kPanelH, kPanelRadius);
      Color c;
      if (fy < kBandH - 3) c = Mix(band, body, 0.35f * fy / kBandH);
      else if (fy < kBandH) c = rule;
      else if (fy < kBandH + 2) c = edge;
      else c = Mix(body, deep, Clamp01((fy - (kPanelH - 44)) / 44));
      c = Mix(c, rim, Clamp01(d + 7.5f));   // the rim, 5 px
      c = Mix(c, edge, Clamp01(d + 2.5f));  // its dark outer line
      const auto i = static_cast<size_t>((y * kPanelW + x) * 4);
      px[i] = Byte(c.r);
      px[i + 1] = Byte(c.g);
      px[i + 2] = Byte(c.b);
      px[i + 3] = Byte(0.5f - d);
    }
  ff::CreateTexture(name, kPanelW, kPanelH, px.data());
}

// Paints a picture of n x n in its own colours, each pixel the mean of 4 x 4 samples of
// shade(x, y) (x, y in 0..1 over the picture), so every edge is smooth.
template <class Shade>
void MakeShadedTexture(std::string_view name, int n, Shade shade) {
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 0);
  constexpr int k = 4;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
          const Color c = shade((x + (i + 0.5f) / k) / n, (y + (j + 0.5f) / k) / n);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      const auto at = static_cast<size_t>((y * n + x) * 4);
      if (a > 0) {
        px[at] = Byte(r / a);
        px[at + 1] = Byte(g / a);
        px[at + 2] = Byte(b / a);
      }
      px[at + 3] = Byte(a / (k * k));
    }
  ff::CreateTexture(name, n, n, px.data());
}

// A gold coin: a dark rim, a raised lip, a face lit from the top left with a star struck in it
// and a shine across its upper left.
Color Coin(float u, float v) {
  const float x = u * 2 - 1, y = v * 2 - 1, d = std::hypot(x, y);
  if (d > 0.96f) return Color::Clear();
  const Color rim = Color::Rgb(0x8a5a0c), lip = Color::Rgb(0xf6c83a), face = Color::Rgb(0xf2b62c),
              lit = Color::Rgb(0xffe58a), deep = Color::Rgb(0xc98714);
  if (d > 0.86f) return rim;
  // The lip catches the light at the top left and falls into shadow at the bottom right.
  const float light = Clamp01(0.5f - 0.5f * (x + y) / std::max(d, 0.01f) * 0.7f);
  if (d > 0.72f) return Mix(deep, lip, light);
  if (d > 0.66f) return Mix(rim, deep, 0.5f);  // the groove inside the lip
  Color c = Mix(face, lit, Clamp01(0.55f - 0.6f * (x + y)));
  // The star: five points; raised, so lit on its top-left edges and shaded on the others.
  const float a = std::atan2(y, x) + 1.5707963f, seg = 6.2831853f / 5;
  const float m = std::fmod(a + 6.2831853f * 2 + seg * 0.5f, seg) - seg * 0.5f;
  const float star = 0.5f * (0.42f + 0.58f * std::pow(std::abs(std::cos(m * 2.5f)), 6.f));
  if (d < star) {
    // Its edges: lit where they face the top left, in shade where they face away.
    const float edge = Clamp01((star - d) / 0.1f);
    const float side = -(x + y) / std::max(d, 0.01f);
    c = Mix(side > 0 ? Color::Rgb(0xfff3c0) : rim, Color::Rgb(0xe9a21c), edge);
  }
  // The shine: a soft white streak across the upper left.
  const float shine = Clamp01(1 - std::abs(x + y + 0.9f) / 0.18f) * Clamp01((0.66f - d) / 0.15f);
  return Mix(c, Color::White(), 0.7f * shine);
}

// A cut gem seen from the side: a flat table, a crown of bevelled facets, a pavilion narrowing to
// the point below; each facet its own shade of blue, a dark outline and a sparkle.
Color Gem(float u, float v) {
  const float x = u * 2 - 1, y = v * 2 - 1;
  constexpr float tableY = -0.62f, tableX = 0.42f, girdleY = -0.18f, girdleX = 0.92f, tipY = 0.9f;
  const float ax = std::abs(x);
  // Inside: above the girdle the crown widens from the table; below it the pavilion narrows.
  float inside;
  if (y < girdleY) {
    const float half = tableX + (girdleX - tableX) * (y - tableY) / (girdleY - tableY);
    inside = std::min(half - ax, y - tableY);
  } else {
    const float half = girdleX * (tipY - y) / (tipY - girdleY);
    inside = (half - ax) * 0.75f;
  }
  if (inside < 0) return Color::Clear();
  Color c;
  if (y < girdleY) {
    // The table, then the crown's facets: a light one each side of it, the outer ones deeper.
    const float reach = (ax - tableX * 0.5f) / (girdleX - tableX * 0.5f) - (y - tableY) / (girdleY - tableY) * 0.2f;
    if (y < tableY + 0.16f && ax < tableX - 0.06f) c = Color::Rgb(0xd8f8ff);
    else if (reach < 0.35f) c = x < 0 ? Color::Rgb(0xa8eeff) : Color::Rgb(0x6fd0f4);
    else c = x < 0 ? Color::Rgb(0x7ddcff) : Color::Rgb(0x3a9fd8);
  } else {
    // The pavilion: facets fanning from the point, alternating light and dark.
    const float fan = x / std::max(tipY - y, 0.05f);
    const int k = static_cast<int>(std::floor((fan + 0.86f) / 0.344f));
    static const unsigned shades[] = {0x2f86c8, 0x5ccaf0, 0x1e6aa8, 0x3fa6dc, 0x175a92};
    c = Color::Rgb(shades[std::clamp(k, 0, 4)]);
  }
  if (std::abs(y - girdleY) < 0.03f) c = Color::Rgb(0xe6fbff);  // the girdle's bright edge
  if (inside < 0.07f) c = Color::Rgb(0x0d3560);                 // the outline
  // The sparkle on the crown's left facet.
  const float sx = x + 0.45f, sy = y + 0.38f;
  const float spark = std::max(Clamp01(1 - std::abs(sx) / 0.035f) * Clamp01(1 - std::abs(sy) / 0.22f),
                               Clamp01(1 - std::abs(sy) / 0.035f) * Clamp01(1 - std::abs(sx) / 0.22f));
  return Mix(c, Color::White(), spark);
}

// Follows its button's press: the pressed look while a finger is down on it, the released one
// otherwise. Another look set on the image (the locked one of a video button) is left alone.
class PressLook : public ff::Component {
 public:
  void Awake() override {
    image_ = gameObject()->GetComponent<ff::UIImage>();
    button_ = gameObject()->GetComponent<ff::Button>();
    up_ = UiSprite(kButtonUp);
    down_ = UiSprite(kButtonDown);
  }
  void LateUpdate() override {
    if (!image_ || !button_) return;
    if (image_->sprite && image_->sprite != up_ && image_->sprite != down_) return;
    image_->sprite = button_->IsPressed() ? down_ : up_;
  }

 private:
  ff::UIImage* image_ = nullptr;
  ff::Button* button_ = nullptr;
  ff::Sprite up_, down_;
};

}  // namespace

ff::Sprite UiSprite(std::string_view name) {
  ff::TextureRegistry& reg = ff::TextureRegistry::Instance();
  if (reg.Find(name) == ff::kNoTexture) {
    if (name == "ui-disc")
      MakeRoundTexture(name, false);
    else if (name == "ui-ring")
      MakeRoundTexture(name, true);
    else if (name == kLocked)
      MakeButtonTexture(name, ButtonState::Locked);
    else if (name == kButtonUp)
      MakeButtonTexture(name, ButtonState::Up);
    else if (name == kButtonDown)
      MakeButtonTexture(name, ButtonState::Down);
    else if (name == kPlate)
      MakePlateTexture(name);
    else if (name == kPanelLook)
      MakePanelTexture(name);
    else if (name == "ui-coin")
      MakeShadedTexture(name, 96, Coin);
    else if (name == "ui-gem")
      MakeShadedTexture(name, 96, Gem);
    else if (name == "ui-gear")
      MakeGearTexture(name);
    else if (name == "ui-hand")
      MakeHandTexture(name);
  }
  return reg.SpriteOf(name);
}


GameObject* Box(GameObject* parent, std::string name, Rect r) {
  GameObject* go = parent->world().CreateObject(std::move(name), parent);
  go->AddComponent<ff::RectTransform>()->Place({0, 0}, {r.x + r.w * 0.5f, r.y + r.h * 0.5f}, {r.w, r.h});
  return go;
}

GameObject* Stretched(GameObject* parent, std::string name, float inset) {
  GameObject* go = parent->world().CreateObject(std::move(name), parent);
  go->AddComponent<ff::RectTransform>()->Stretch(inset, inset, inset, inset);
  return go;
}

ff::UIImage* Image(GameObject* go, Color colour, bool raycast) {
  auto* img = go->AddComponent<ff::UIImage>();
  img->color = colour;
  img->raycastTarget = raycast;
  return img;
}

ff::UIText* Text(GameObject* go, std::string text, float size, Color colour, ff::HAlign h) {
  auto* t = go->AddComponent<ff::UIText>();
  t->text = std::move(text);
  t->fontSize = size;
  t->minFontSize = std::max(32.f, size * 0.75f);
  t->color = colour;
  t->hAlign = h;
  t->outline = 2;
  t->outlineColor = Color{0, 0, 0, 0.8f};
  return t;
}

ff::UIText* Label(GameObject* parent, std::string name, std::string text, float size, Color colour) {
  return Text(Stretched(parent, std::move(name)), std::move(text), size, colour);
}

ff::Button* MakeButton(GameObject* go, Color colour) {
  ff::UIImage* img = Image(go, colour, true);
  img->sprite = UiSprite(kButtonUp);
  img->slice = kButtonSlice;
  ff::Button* button = go->AddComponent<ff::Button>();
  go->AddComponent<PressLook>();
  return button;
}

ff::UIImage* Plate(GameObject* go, Color colour, bool raycast) {
  ff::UIImage* img = Image(go, colour, raycast);
  img->sprite = UiSprite(kPlate);
  img->slice = kPlateSlice;
  return img;
}

ff::UIImage* Frame(GameObject* go) {
  ff::UIImage* img = Image(go, Color::White(), true);
  img->sprite = UiSprite(kPanelLook);
  img->slice = kPanelSlice;
  return img;
}

std::string LockedLook() {
  UiSprite(kLocked);
  return std::string(kLocked);
}

}  // namespace Script::UI::kit
