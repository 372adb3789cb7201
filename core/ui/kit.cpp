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

// A flat grey: tinted by the image's colour it shows that colour dimmed.
void MakeLockedTexture(std::string_view name) {
  constexpr int n = 8;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 150);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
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

}  // namespace

ff::Sprite UiSprite(std::string_view name) {
  ff::TextureRegistry& reg = ff::TextureRegistry::Instance();
  if (reg.Find(name) == ff::kNoTexture) {
    if (name == "ui-disc")
      MakeRoundTexture(name, false);
    else if (name == "ui-ring")
      MakeRoundTexture(name, true);
    else if (name == kLocked)
      MakeLockedTexture(name);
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
  Image(go, colour, true);
  return go->AddComponent<ff::Button>();
}

std::string LockedLook() {
  UiSprite(kLocked);
  return std::string(kLocked);
}

}  // namespace Script::UI::kit
