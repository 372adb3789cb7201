#include "game/loading_scene.h"

#include <algorithm>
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

  Label(root, "title", "FLEETFORGE", 128, {540, 760}, {1000, 170}, 0xf2f5fa)->outline = 4;
  Label(root, "tagline", "Merge ships. Rush the boxes.", 48, {540, 880}, {1000, 80}, 0x9fb4d6);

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
