#include "rush/course/rush_bg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ui_manager.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "rush/ship/rush_ui.h"

namespace Rush {

void RushBg::Awake() {
  const auto* ui = Script::UIManager::Instance();
  RushUI* hud = ui ? ui->Hud<::Rush::RushUI>(Script::UIType::rush) : nullptr;
  if (!hud) {
    ff::Log::Info("RushBg: no rush HUD to hand the background to; it stays still");
    return;
  }
  hud->SetBg(backGround);
  hud->setBgStartEnd(topPos.Get(), outPos.Get());
}

namespace {

constexpr float kTileHeight = RushUI::kTileStep;
constexpr int kTexelsPerUnit = 3;
constexpr float kPi = 3.14159265f;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

// A small integer hash, so the picture is the same on every start without touching the rules'
// random generator.
uint32_t Hash(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352du;
  v ^= v >> 15;
  v *= 0x846ca68bu;
  v ^= v >> 16;
  return v;
}
float Unit(uint32_t seed) { return static_cast<float>(Hash(seed) & 0xffffff) / static_cast<float>(0x1000000); }

// Deep space far below the lane: a dark blue-violet haze and small stars, darker and calmer
// across the lane (|x| < 49) so boxes and numbers stand out, with a faint glow along the lane's
// edges. Everything repeats every 200 units along y, so stacked tiles meet without a seam.
ff::TextureId FloorTexture(float width) {
  const std::string name = "rush_floor";
  if (auto id = ff::FindTexture(name)) return id;
  const int w = std::max(8, static_cast<int>(std::lround(width * kTexelsPerUnit)));
  const int h = static_cast<int>(kTileHeight) * kTexelsPerUnit;
  std::vector<float> rgb(static_cast<size_t>(w * h * 3));
  const float halfW = width * 0.5f;
  auto unitX = [&](float px) { return (px + 0.5f) / kTexelsPerUnit - halfW; };
  auto unitY = [&](float py) { return kTileHeight * 0.5f - (py + 0.5f) / kTexelsPerUnit; };  // top row is +100
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const float x = unitX(static_cast<float>(px)), y = unitY(static_cast<float>(py));
      const float a = 2 * kPi * y / kTileHeight;  // one turn per tile: periodic in y
      const float haze = 0.5f + 0.28f * std::sin(a + 0.045f * x + 1.3f) + 0.14f * std::sin(2 * a - 0.08f * x + 0.4f) +
                         0.08f * std::sin(3 * a + 0.13f * x + 2.1f);
      const float n = Smooth(0.35f, 0.95f, haze);
      const float lane = 1.f - Smooth(46.f, 52.f, std::fabs(x));        // 1 inside the lane
      const float edge = std::exp(-std::pow((std::fabs(x) - 50.5f) / 1.6f, 2.f));
      float r = 0.039f + n * 0.055f, g = 0.055f + n * 0.045f, b = 0.105f + n * 0.11f;
      const float dim = 1.f - 0.35f * lane;
      r *= dim, g *= dim, b *= dim;
      r += edge * 0.05f, g += edge * 0.09f, b += edge * 0.16f;
      float* p = &rgb[static_cast<size_t>((py * w + px) * 3)];
      p[0] = r, p[1] = g, p[2] = b;
    }
  // Stars, drawn into every copy of the period they touch so none is cut at a tile's edge.
  constexpr int kStars = 150;
  for (int i = 0; i < kStars; ++i) {
    const uint32_t s = static_cast<uint32_t>(i) * 4u;
    const float sx = (Unit(s) - 0.5f) * width;
    const float sy = (Unit(s + 1) - 0.5f) * kTileHeight;
    const float radius = 0.3f + 0.6f * Unit(s + 2) * Unit(s + 2);
    const bool inLane = std::fabs(sx) < 49.f;
    const float bright = (0.35f + 0.65f * Unit(s + 3)) * (inLane ? 0.45f : 1.f);
    const float tint = Unit(s + 3);
    for (float copy : {-kTileHeight, 0.f, kTileHeight}) {
      const float cy = sy + copy;
      const int x0 = static_cast<int>(std::floor((sx - radius - 1 + halfW) * kTexelsPerUnit));
      const int x1 = static_cast<int>(std::ceil((sx + radius + 1 + halfW) * kTexelsPerUnit));
      const int y0 = static_cast<int>(std::floor((kTileHeight * 0.5f - cy - radius - 1) * kTexelsPerUnit));
      const int y1 = static_cast<int>(std::ceil((kTileHeight * 0.5f - cy + radius + 1) * kTexelsPerUnit));
      for (int py = std::max(0, y0); py < std::min(h, y1); ++py)
        for (int px = std::max(0, x0); px < std::min(w, x1); ++px) {
          const float dx = unitX(static_cast<float>(px)) - sx, dy = unitY(static_cast<float>(py)) - cy;
          const float d = std::sqrt(dx * dx + dy * dy);
          const float k = bright * std::clamp(1.f - d / radius, 0.f, 1.f);
          if (k <= 0) continue;
          float* p = &rgb[static_cast<size_t>((py * w + px) * 3)];
          p[0] += k * (0.75f + 0.25f * tint), p[1] += k * 0.85f, p[2] += k;
        }
    }
  }
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  for (size_t i = 0, n = static_cast<size_t>(w * h); i < n; ++i) {
    px[i * 4 + 0] = Byte(rgb[i * 3 + 0]);
    px[i * 4 + 1] = Byte(rgb[i * 3 + 1]);
    px[i * 4 + 2] = Byte(rgb[i * 3 + 2]);
    px[i * 4 + 3] = 255;
  }
  return ff::CreateTexture(name, w, h, px.data());
}

}  // namespace

RushBg* BuildRushBg(ff::GameObject* parent, const RushBgSettings& settings) {
  if (!parent) return nullptr;
  ff::World& world = parent->world();
  world.BeginBatch();
  ff::GameObject* root = world.CreateObject("RushBg", parent);
  const ff::TextureId floor = FloorTexture(settings.tileWidth);
  auto* bg = root->AddComponent<RushBg>();
  const int tiles = std::max(1, settings.tiles);
  for (int i = 0; i < tiles; ++i) {
    ff::GameObject* tile = world.CreateObject("Tile" + std::to_string(i), root);
    tile->transform.SetPosition({0, settings.topTileY - kTileHeight * static_cast<float>(i), 5});
    auto* sprite = tile->AddComponent<ff::SpriteRenderer>();
    sprite->sprite = {floor, {}};
    // A hair taller than the step, so rounding never opens a line between two tiles.
    sprite->size = {settings.tileWidth, kTileHeight + 0.5f};
    sprite->sortingOrder = kBgSortingOrder;
    bg->backGround.emplace_back(tile);
  }
  ff::GameObject* top = world.CreateObject("topPos", root);
  top->transform.SetPosition({0, settings.topTileY, 5});
  ff::GameObject* out = world.CreateObject("outPos", root);
  out->transform.SetPosition({0, settings.outY, 5});
  bg->topPos = top;
  bg->outPos = out;
  world.EndBatch();
  return bg;
}

}  // namespace Rush
