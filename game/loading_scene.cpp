#include "game/loading_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/firebase_manager.h"
#include "ads/max_ad.h"
#include "ads/tracking_proxy.h"
#include "core/ground_scene.h"
#include "game/scene_controller.h"
#include "platform/draw.h"
#include "platform/ui.h"

namespace Script {

namespace {

constexpr const char* kBackdrop = "loading_backdrop";
constexpr const char* kShipMark = "loading_ship";
constexpr const char* kGlow = "loading_glow";

// A night sky from deep blue at the top to near black at the bottom, with small stars of
// varied brightness; a quarter of the screen's size, so each star is a soft dot of a few pixels.
ff::Sprite Backdrop() {
  if (ff::TextureId id = ff::FindTexture(kBackdrop)) return {id, {}};
  constexpr int w = 270, h = 480;
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  uint32_t seed = 0x9e3779b9u;  // fixed: the backdrop is the same at every start
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float t = static_cast<float>(y) / (h - 1);
      uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<uint8_t>(24 - 18 * t);
      p[1] = static_cast<uint8_t>(38 - 28 * t);
      p[2] = static_cast<uint8_t>(78 - 60 * t);
      p[3] = 255;
      seed = seed * 1664525u + 1013904223u;
      if ((seed >> 22) < 3) {
        const auto v = static_cast<uint8_t>(110 + ((seed >> 12) & 127));
        p[0] = p[1] = v;
        p[2] = static_cast<uint8_t>(std::min(255, v + 30));
      }
    }
  return {ff::CreateTexture(kBackdrop, w, h, px.data()), {}};
}

// Whether (x, y) (-1..1, y down) lies on the ship seen from above, nose up: a long hull, swept
// wings, two tail fins.
bool OnShip(float x, float y) {
  const float ax = std::abs(x);
  if ((x * x) / (0.16f * 0.16f) + ((y - 0.02f) * (y - 0.02f)) / (0.86f * 0.86f) <= 1) return true;
  // The wings: swept back from the hull's middle, their trailing edge cut straight.
  if (y > -0.22f + ax * 0.75f && y < 0.5f && ax < 0.88f && y < 0.36f + ax * 0.2f) return true;
  // The fins at the tail.
  return y > 0.5f + (ax - 0.1f) * 0.9f && y < 0.86f && ax < 0.36f && ax > 0.08f;
}

// The ship over the title: a dark hull rimmed in light, a lit canopy and a flame behind, in the
// colours of the night around it.
ff::Sprite ShipMark() {
  if (ff::TextureId id = ff::FindTexture(kShipMark)) return {id, {}};
  constexpr int n = 256, k = 2;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 0);
  const ff::Color hull = ff::Color::Rgb(0x18264a), rim = ff::Color::Rgb(0x7fe8ff), canopy = ff::Color::Rgb(0xbff6ff),
                  flame = ff::Color::Rgb(0xff8a2a), core = ff::Color::Rgb(0xffe28a);
  auto mix = [](ff::Color a, ff::Color b, float t) {
    return ff::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
  };
  for (int py = 0; py < n; ++py)
    for (int px_ = 0; px_ < n; ++px_) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
          const float x = (px_ + (i + 0.5f) / k) / n * 2 - 1, y = (py + (j + 0.5f) / k) / n * 2 - 1;
          ff::Color c{0, 0, 0, 0};
          // The ship a little smaller than the picture and higher in it, leaving room for the flame.
          const float sx = x * 1.15f, sy = (y + 0.14f) * 1.15f;
          if (OnShip(sx, sy)) {
            constexpr float e = 0.035f;  // the rim's width
            const bool edge = !OnShip(sx + e, sy) || !OnShip(sx - e, sy) || !OnShip(sx, sy + e) || !OnShip(sx, sy - e);
            c = edge ? rim : mix(hull, rim, std::clamp(0.25f - 0.3f * (x + y), 0.f, 0.35f));
            const float cy = (sy + 0.38f) / 0.2f, cx = sx / 0.075f;
            if (cx * cx + cy * cy < 1) c = mix(canopy, rim, std::max(0.f, cy));
          } else if (y > 0.6f && std::abs(x) < 0.11f * (1 - y) / 0.4f) {
            // The flame under the tail, white-hot at its root, fading out behind.
            const float t = std::clamp((y - 0.6f) / 0.38f, 0.f, 1.f);
            c = mix(core, flame, t);
            c.a = 0.95f * (1 - t * t);
          }
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      uint8_t* p = &px[static_cast<size_t>((py * n + px_) * 4)];
      if (a > 0) {
        p[0] = static_cast<uint8_t>(std::lround(255 * r / a));
        p[1] = static_cast<uint8_t>(std::lround(255 * g / a));
        p[2] = static_cast<uint8_t>(std::lround(255 * b / a));
      }
      p[3] = static_cast<uint8_t>(std::lround(255 * a / (k * k)));
    }
  return {ff::CreateTexture(kShipMark, n, n, px.data()), {}};
}

// A soft round glow, white, brightest in the middle: tinted, it lights the title from behind.
ff::Sprite Glow() {
  if (ff::TextureId id = ff::FindTexture(kGlow)) return {id, {}};
  constexpr int n = 128;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(x + 0.5f - n * 0.5f, y + 0.5f - n * 0.5f) / (n * 0.5f);
      const float a = std::clamp(1 - d, 0.f, 1.f);
      px[static_cast<size_t>((y * n + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(255 * a * a));
    }
  return {ff::CreateTexture(kGlow, n, n, px.data()), {}};
}

ff::GameObject* Element(const char* name, ff::GameObject* parent, ff::Vector2 centre, ff::Vector2 size) {
  ff::GameObject* go = parent->world().CreateObject(name, parent);
  ff::UiRect(go)->Place({0, 0}, centre, size);
  return go;
}

ff::UIImage* Plate(ff::GameObject* go, unsigned rgb, float alpha = 1) {
  auto* img = go->AddComponent<ff::UIImage>();
  img->color = ff::Color::Rgb(rgb, alpha);
  img->raycastTarget = false;
  return img;
}

ff::UIText* Label(ff::GameObject* parent, const char* name, const char* text, float size, ff::Vector2 centre,
                  ff::Vector2 box, unsigned rgb) {
  auto* t = Element(name, parent, centre, box)->AddComponent<ff::UIText>();
  t->text = text;
  t->fontSize = size;
  t->color = ff::Color::Rgb(rgb);
  return t;
}

}  // namespace

SceneController* BuildLoadingScene(ff::World& world) {
  world.BeginBatch();
  BuildGameState(world, &Tracking::TrackingProxy::Track);
  // The adapter shares the facade's object, so it lives on with it into the game scene.
  ff::GameObject* ads = world.CreateObject("AdManager");
  ads->AddComponent<Monetize::AdManager>();
  ads->AddComponent<Monetize::MaxAd>();
  world.CreateObject("FirebaseManager")->AddComponent<Tracking::FirebaseManager>();

  ff::GameObject* root = ff::Canvas::Create("LoadingCanvas")->gameObject();
  ff::GameObject* back = world.CreateObject("backdrop", root);
  ff::UiRect(back)->Stretch();
  Plate(back, 0xffffff)->sprite = Backdrop();

  // The name a player remembers: large and warm over a cool glow, under the ship it is about,
  // standing off the sky on a deep shadow.
  Plate(Element("glow", root, {540, 700}, {1100, 640}), 0x3f7fff, 0.45f)->sprite = Glow();
  Plate(Element("ship", root, {540, 520}, {300, 300}), 0xffffff)->sprite = ShipMark();
  ff::UIText* shadow = Label(root, "titleShadow", "Fleetforge", 168, {540, 772}, {1060, 220}, 0x02040a);
  shadow->outline = 12;
  shadow->outlineColor = ff::Color::Rgb(0x02040a, 0.85f);
  ff::UIText* title = Label(root, "title", "Fleetforge", 168, {540, 760}, {1060, 220}, 0xfff8e6);
  title->outline = 7;
  title->outlineColor = ff::Color::Rgb(0xd9861c);
  Plate(Element("rule", root, {540, 872}, {520, 6}), 0xffd23f);
  Label(root, "tagline", "Merge ships. Rush the boxes.", 48, {540, 930}, {1000, 80}, 0x9fb4d6);

  // The bar: a dark track, the fill over it, a thin light rim under both.
  constexpr ff::Vector2 kBar{840, 56};
  ff::GameObject* rim = Element("barRim", root, {540, 1480}, {kBar.x + 12, kBar.y + 12});
  Plate(rim, 0x4a6a9c);
  ff::GameObject* track = Element("barTrack", root, {540, 1480}, kBar);
  Plate(track, 0x0b1020);
  ff::GameObject* fill = Element("img", root, {540, 1480}, kBar);
  ff::UIImage* bar = Plate(fill, 0x48c6ff);
  bar->fillAmount = 0;
  bar->fillDirection = ff::FillDirection::LeftToRight;
  ff::UIText* percent = Label(root, "loadText", "0%", 56, {540, 1580}, {400, 90}, 0xf2f5fa);

  auto* controller = world.CreateObject("SceneController")->AddComponent<SceneController>();
  controller->img = ff::Ref<ff::UIImage>(bar);
  controller->loadText = ff::Ref<ff::UIText>(percent);
  world.EndBatch();
  return controller;
}

void RegisterLoadingScene(ff::World& world) {
  world.RegisterScene(kLoadingScene, [](ff::World& w) { BuildLoadingScene(w); }, 0);
}

}  // namespace Script
