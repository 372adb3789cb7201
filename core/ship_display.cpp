#include "core/ship_display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/camera_rig.h"
#include "core/art/ship_art.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/log.h"

namespace Script::ShipDisplay {

namespace {

using ff::Color;
using ff::Vector3;

constexpr float kPi = 3.14159265358979f;
constexpr float kFieldOfView = 30;  // degrees, vertical: little perspective distortion
constexpr float kDistance = 20;     // camera to display centre, world units
// How far above the ship's plane the camera sees it at rest. With the display's tilt the view
// swings between kElevation - 26 and kElevation + 26 degrees as it turns: always from above.
constexpr float kElevation = 42;
constexpr float kBackdropDistance = 120;
constexpr float kFirstYaw = 150;

constexpr const char* kGlowTexture = "fx-glow";
constexpr const char* kBackdropTexture = "merge-backdrop";

float Rad(float deg) { return deg * kPi / 180.f; }

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

ff::Sprite Glow() {
  if (ff::TextureId id = ff::FindTexture(kGlowTexture)) return {id, {}};
  constexpr int n = 64;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      const float d = std::min(1.f, std::sqrt(dx * dx + dy * dy));
      const float a = (1 - d) * (1 - d);
      px[static_cast<size_t>((y * n + x) * 4 + 3)] = Byte(a);
    }
  return {ff::CreateTexture(kGlowTexture, n, n, px.data()), {}};
}

// Deep space: indigo at the top to near black below, a faint blue-violet glow where the ship
// is shown, sparse stars. A quarter of the screen's size; the same at every start.
ff::Sprite Backdrop() {
  if (ff::TextureId id = ff::FindTexture(kBackdropTexture)) return {id, {}};
  constexpr int w = 270, h = 480;
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  uint32_t seed = 0x2545f491u;
  const float cx = kScreenCentre.x / 4, cy = kScreenCentre.y / 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float t = static_cast<float>(y) / (h - 1);
      const float dx = (static_cast<float>(x) - cx) / 150.f, dy = (static_cast<float>(y) - cy) / 90.f;
      const float glow = std::exp(-(dx * dx + dy * dy));
      float r = 0.085f - 0.06f * t + 0.10f * glow;
      float g = 0.10f - 0.065f * t + 0.09f * glow;
      float b = 0.22f - 0.15f * t + 0.22f * glow;
      seed = seed * 1664525u + 1013904223u;
      if ((seed >> 22) < 4) {
        const float v = 0.45f + static_cast<float>((seed >> 12) & 255) / 255.f * 0.5f;
        r = g = v;
        b = std::min(1.f, v + 0.1f);
      }
      uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
      p[0] = Byte(r);
      p[1] = Byte(g);
      p[2] = Byte(b);
      p[3] = 255;
    }
  return {ff::CreateTexture(kBackdropTexture, w, h, px.data()), {}};
}

// The model's reach about the turning axis, in model units.
float Radius(const ff::Mesh& mesh) {
  float r = 0;
  for (const Vector3& v : mesh.vertices) r = std::max(r, std::sqrt(v.x * v.x + v.z * v.z));
  return r;
}

constexpr float kHalfHeight = ff::kScreenHeight * 0.5f;

// The angle between the camera's axis and its line to the display's centre, which is seen
// above the middle of the screen.
float AxisAngle() {
  return std::atan((kHalfHeight - kScreenCentre.y) / kHalfHeight * std::tan(Rad(kFieldOfView * 0.5f)));
}

// Screen pixels per world unit at the display's centre.
float DisplayPixelsPerUnit() {
  const float focal = kHalfHeight / std::tan(Rad(kFieldOfView * 0.5f));
  return focal / (kDistance * std::cos(AxisAngle()));
}

}  // namespace

ff::Sprite GlowSprite() { return Glow(); }

void Repaint(ff::GameObject* display, const Merge::InventoryData_SO* levels) {
  if (!display || !levels) return;
  for (size_t i = 0; i < levels->itemList.size() && i < display->ChildCount(); ++i) {
    const Merge::ItemRef& item = levels->itemList[i].item;
    auto* renderer = display->GetChild(i)->GetComponent<ff::MeshRenderer>();
    if (!item || !item->shipData || !renderer) continue;
    renderer->mesh = Merge::ShipArt::BuildMesh(item->shipData->look, static_cast<int>(i) + 1);
  }
}

ff::GameObject* BuildDisplay(ff::World& world, const Merge::InventoryData_SO* levels) {
  world.BeginBatch();
  ff::GameObject* display = world.CreateObject("ShipRender");
  // The first look is a three-quarter view from above, nose towards the player; the turn goes
  // on from there.
  display->transform.SetEulerAngles({kTilt, kFirstYaw, 0});
  if (!levels) {
    ff::Log::Info("ship display: no level table, no models");
    world.EndBatch();
    return display;
  }
  const auto material = std::make_shared<ff::Material>("ShipLit", Color::White(), ff::Material::Shader::Lit);
  const float ppu = DisplayPixelsPerUnit();
  const ff::Sprite glow = Glow();
  for (size_t i = 0; i < levels->itemList.size(); ++i) {
    const Merge::ItemRef& item = levels->itemList[i].item;
    const int level = static_cast<int>(i) + 1;
    ff::GameObject* model = world.CreateObject("Ship" + std::to_string(level), display);
    model->SetActive(false);  // the scene controller shows the player's one
    if (!item || !item->shipData) {
      ff::Log::Info("ship display: level " + std::to_string(level) + " has no ship; its model is empty");
      continue;
    }
    const Merge::ShipLook& look = item->shipData->look;
    std::shared_ptr<ff::Mesh> mesh = Merge::ShipArt::BuildMesh(look, level);
    const float radius = std::max(Radius(*mesh), 0.1f);
    const float shownPx = kRadiusPx * std::pow(radius, kGrowth);
    const float scale = shownPx / (ppu * radius);
    model->transform.localScale = {scale, scale, scale};
    auto* renderer = model->AddComponent<ff::MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->material = material;

    const Merge::ShipArt::Aura aura = Merge::ShipArt::AuraOf(look, level);
    ff::GameObject* points = world.CreateObject("BoostPoint", model);
    for (size_t k = 0; k < aura.exhausts.size(); ++k)
      world.CreateObject("Anchor" + std::to_string(k), points)->transform.localPosition = aura.exhausts[k];
    if (aura.halo) {
      ff::GameObject* halo = world.CreateObject("Aura", model);
      auto* sprite = halo->AddComponent<ff::SpriteRenderer>();
      sprite->sprite = glow;
      const float side = aura.radius * 2.4f;
      sprite->size = {side, side};
      sprite->color = aura.color;
      sprite->sortingOrder = -1;  // behind the ship at every angle
    }
  }
  world.EndBatch();
  return display;
}

ff::Template BoostTemplate() {
  return ff::Template("Boost", [](ff::GameObject& root) {
    auto* fx = root.AddComponent<ff::ParticleEffect>();
    fx->sprite = Glow();
    fx->maxParticles = 32;
    fx->burstCount = 4;
    fx->emissionRate = 40;
    fx->loop = true;
    fx->duration = 1;
    fx->lifetime = 0.4f;
    fx->lifetimeJitter = 0.25f;
    fx->speedMin = 0.1f;
    fx->speedMax = 0.5f;
    fx->spreadDegrees = 360;
    fx->startSize = 0.32f;
    fx->endSize = 0.05f;
    fx->startColor = Color{1.f, 0.93f, 0.75f, 0.95f};
    fx->endColor = Color{1.f, 0.45f, 0.15f, 0.f};
    fx->sortingOrder = 0;  // with the ship: in front of the hull or behind it as the ship turns
  });
}

ff::Camera* BuildCamera(ff::World& world) {
  world.BeginBatch();
  ff::GameObject* rig = world.CreateObject("CameraRig");
  rig->tag = "MainCamera";
  const float elevation = Rad(kElevation);
  rig->transform.localPosition = {0, kDistance * std::sin(elevation), -kDistance * std::cos(elevation)};
  rig->transform.SetEulerAngles({kElevation + AxisAngle() * 180.f / kPi, 0, 0});
  auto* cam = rig->AddComponent<ff::Camera>();
  cam->orthographic = false;
  cam->fieldOfView = kFieldOfView;
  cam->nearClip = 0.5f;
  cam->farClip = 400;
  cam->backgroundColor = Color::Rgb(0x070a14);
  rig->AddComponent<CameraRig>();

  ff::GameObject* back = world.CreateObject("backdrop", rig);
  back->transform.localPosition = {0, 0, kBackdropDistance};
  auto* sprite = back->AddComponent<ff::SpriteRenderer>();
  sprite->sprite = Backdrop();
  const float height = 2 * kBackdropDistance * std::tan(Rad(kFieldOfView * 0.5f)) * 1.02f;
  sprite->size = {height * ff::kScreenWidth / ff::kScreenHeight, height};
  sprite->sortingOrder = -100;
  world.EndBatch();
  return cam;
}

}  // namespace Script::ShipDisplay
