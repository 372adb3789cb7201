#include "rush/course/course_build.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/draw.h"
#include "platform/physics.h"
#include "rush/course/block_cell.h"
#include "rush/course/block_row.h"
#include "rush/course/block_spawner.h"
#include "rush/course/rush_controller.h"

namespace Rush {

namespace {

// ---- generated pictures (white or grey, tinted by their renderer) ----

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

void Put(std::vector<uint8_t>& px, int n, int x, int y, float v, float a) {
  uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
  p[0] = p[1] = p[2] = Byte(v);
  p[3] = Byte(a);
}

// Coverage of a rounded rectangle (half sizes hx, hy, corner radius r) at pixel centre (u, v)
// measured from the middle, with a one-pixel soft edge; also the distance inside the outline.
float RoundedRect(float u, float v, float hx, float hy, float r, float* inside) {
  const float qx = std::fabs(u) - (hx - r), qy = std::fabs(v) - (hy - r);
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;  // < 0 inside
  *inside = -d;
  return std::clamp(0.5f - d, 0.f, 1.f);
}

// A box seen from above: a dark rim that keeps neighbouring boxes of one colour apart, a light
// bevel on the upper left and a shaded one on the lower right.
ff::TextureId BoxTexture() {
  if (auto id = ff::FindTexture("rush_box")) return id;
  constexpr int n = 64;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = x + 0.5f - n / 2.f, v = y + 0.5f - n / 2.f;
      float inside = 0;
      const float a = RoundedRect(u, v, n / 2.f, n / 2.f, 9, &inside);
      float shade = 0.92f;
      if (inside < 2.5f) shade = 0.3f;                                        // rim
      else if (inside < 7 && (u + v) < 0) shade = 1.0f;                       // lit bevel
      else if (inside < 7) shade = 0.74f;                                     // shaded bevel
      Put(px, n, x, y, shade, a);
    }
  return ff::CreateTexture("rush_box", n, n, px.data());
}

// An energy pickup: a bright disc in a darker ring, round so it never reads as a box.
ff::TextureId OrbTexture() {
  if (auto id = ff::FindTexture("rush_orb")) return id;
  constexpr int n = 64;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = x + 0.5f - n / 2.f, v = y + 0.5f - n / 2.f;
      const float r = std::sqrt(u * u + v * v);
      const float a = std::clamp(n / 2.f - 0.5f - r, 0.f, 1.f);
      const float shade = r > n / 2.f - 6 ? 0.45f : 1.0f - 0.15f * (r / (n / 2.f));
      Put(px, n, x, y, shade, a);
    }
  return ff::CreateTexture("rush_orb", n, n, px.data());
}

// A barrier bar with diagonal hazard stripes.
constexpr int kBarWidth = 16, kBarHeight = 192;

ff::TextureId BarTexture() {
  if (auto id = ff::FindTexture("rush_bar")) return id;
  constexpr int w = kBarWidth, h = kBarHeight;
  std::vector<uint8_t> px(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x < 2 || x >= w - 2 || y < 2;
      const bool stripe = ((x + y) / 8) % 2 == 0;
      uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
      p[0] = p[1] = p[2] = Byte(edge ? 0.15f : stripe ? 1.0f : 0.22f);
      p[3] = 255;
    }
  return ff::CreateTexture("rush_bar", w, h, px.data());
}

// A rough faceted stone: a coarse sphere lit by its faces.
ff::MeshPtr StoneMesh() {
  auto mesh = ff::Mesh::Sphere(1.f, 7, 5);
  mesh->normals.clear();
  return mesh;
}

ff::GameObject* Child(ff::GameObject& parent, const char* name, ff::Vector3 local = {}) {
  ff::GameObject* go = parent.world().CreateObject(name, &parent);
  go->transform.localPosition = local;
  return go;
}

ff::TextRenderer* Text(ff::GameObject& go, float size, float fontSize, int order) {
  auto* t = go.AddComponent<ff::TextRenderer>();
  t->fontSize = fontSize;
  t->size = {size, size};
  t->sortingOrder = order;
  t->outline = fontSize * 0.05f;
  return t;
}

constexpr int kOrderStone = 1;
constexpr int kOrderBox = 2;
constexpr int kOrderBarrier = 3;
constexpr int kOrderText = 4;

}  // namespace

std::vector<ff::MaterialPtr> MakeStrengthMaterials(const CellSettings& cell) {
  std::vector<ff::MaterialPtr> mats;
  for (size_t i = 0; i < cell.colours.size(); ++i)
    mats.push_back(std::make_shared<ff::Material>("strength-" + std::to_string(i), cell.colours[i]));
  return mats;
}

ff::Template MakeRowTemplate() {
  return ff::Template("BlockRow", [](ff::GameObject& root) { root.AddComponent<BlockRow>(); });
}

ff::Color SafeStrengthColour(size_t i, size_t n) {
  // Five stops of a perceptually even blue-yellow-green ramp, light to dark.
  static const ff::Color stops[] = {ff::Color::Rgb(0xfde725), ff::Color::Rgb(0x5ec962), ff::Color::Rgb(0x21918c),
                                    ff::Color::Rgb(0x3b528b), ff::Color::Rgb(0x440154)};
  constexpr size_t kStops = std::size(stops);
  if (n <= 1) return stops[0];
  const float at = static_cast<float>(std::min(i, n - 1)) * static_cast<float>(kStops - 1) / static_cast<float>(n - 1);
  const size_t lo = std::min(static_cast<size_t>(at), kStops - 2);
  const float t = at - static_cast<float>(lo);
  const ff::Color& a = stops[lo];
  const ff::Color& b = stops[lo + 1];
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

std::vector<ff::MaterialPtr> MakeSafeStrengthMaterials(size_t n) {
  std::vector<ff::MaterialPtr> mats;
  for (size_t i = 0; i < n; ++i)
    mats.push_back(std::make_shared<ff::Material>("strength-safe-" + std::to_string(i), SafeStrengthColour(i, n)));
  return mats;
}

ff::Template MakeCellTemplate(const CellSettings& settings, std::vector<ff::MaterialPtr> mats) {
  std::vector<ff::MaterialPtr> safe = MakeSafeStrengthMaterials(mats.size());
  const ff::TextureId boxTex = BoxTexture();
  const ff::TextureId orbTex = OrbTexture();
  const ff::TextureId barTex = BarTexture();
  return ff::Template("BlockCell", [settings, mats, safe, boxTex, orbTex, barTex](ff::GameObject& root) {
    const float s = settings.size;
    auto* cell = root.AddComponent<BlockCell>();
    cell->mats = mats;
    cell->safeMats = safe;

    ff::GameObject* box = Child(root, "Box");
    ff::GameObject* cube = Child(*box, "Cube");
    auto* body = cube->AddComponent<ff::SpriteRenderer>();
    body->sprite = {boxTex, {}};
    body->size = {s, s};
    body->sortingOrder = kOrderBox;
    if (!mats.empty()) body->material = mats.front();
    ff::GameObject* number = Child(*box, "Strength", {0, 0, -0.1f});
    auto* strength = Text(*number, s, s * 0.5f, kOrderText);
    strength->text = std::to_string(settings.strength);
    strength->color = ff::Color::Rgb(0x1a1420);
    strength->outlineColor = ff::Color::Rgb(0xffffff, 0.5f);

    ff::GameObject* energy = Child(root, "Energy");
    auto* orb = Child(*energy, "Orb")->AddComponent<ff::SpriteRenderer>();
    orb->sprite = {orbTex, {}};
    orb->size = {s * 0.86f, s * 0.86f};
    orb->color = ff::Color::Rgb(0x3fe0ff);
    orb->sortingOrder = kOrderBox;
    auto* count = Text(*Child(*energy, "Count", {0, 0, -0.1f}), s, s * 0.46f, kOrderText);
    count->text = std::to_string(settings.energy);
    count->color = ff::Color::Rgb(0x03202a);
    count->outline = 0;
    energy->SetActive(false);

    // Pieces stand in the gaps beside the cell and hang from its top edge towards the ship, one
    // wall per side: even positions on the right, odd on the left. The pairs are one, two and
    // three lengths long, the later pairs shorter (later pieces show more often), so whichever
    // pieces show, each side reads as one wall growing out of its box.
    ff::GameObject* holder = Child(root, "Barriers");
    const int pairs = (settings.barrierPieces + 1) / 2;
    const float pieceLength = s * 0.8f;
    const float wallX = s * 0.5f + s * 0.055f;  // the middle of the gap between two columns
    const float wallWidth = s * 0.11f;
    for (int i = 0; i < settings.barrierPieces; ++i) {
      const float side = i % 2 == 0 ? 1.f : -1.f;
      const int lengths = pairs - i / 2;
      const float length = pieceLength * static_cast<float>(lengths);
      ff::GameObject* piece = Child(*holder, "Piece", {side * wallX, s * 0.5f - length * 0.5f, 0});
      piece->tag = "Barrier";
      auto* bar = piece->AddComponent<ff::SpriteRenderer>();
      // The stripes keep their spacing whatever the length: each piece shows the top of the picture.
      bar->sprite = {barTex, {0, 0, kBarWidth, kBarHeight * static_cast<float>(lengths) / static_cast<float>(pairs)}};
      bar->size = {wallWidth * 1.4f, length};
      bar->color = ff::Color::Rgb(0xffd23f);
      bar->sortingOrder = kOrderBarrier;
      auto* wall = piece->AddComponent<ff::BoxCollider>();
      wall->isTrigger = true;
      wall->size = {wallWidth, length};
      piece->SetActive(false);
      cell->barriers.emplace_back(piece);
    }
    holder->SetActive(false);

    ff::GameObject* trigger = Child(root, "Collider");
    trigger->tag = "Block";
    auto* collider = trigger->AddComponent<ff::BoxCollider>();
    collider->isTrigger = true;
    collider->size = {s, s};
    trigger->AddComponent<BlockTrigger>()->cell = cell;

    auto* crash = Child(root, "Crash", {0, 0, -0.2f})->AddComponent<ff::ParticleEffect>();
    crash->playOnEnable = false;
    crash->maxParticles = 20;
    crash->burstCount = 16;
    crash->duration = 0.05f;
    crash->lifetime = 0.45f;
    crash->speedMin = s * 0.8f;
    crash->speedMax = s * 2.2f;
    crash->startSize = s * 0.22f;
    crash->endSize = s * 0.04f;
    crash->startColor = ff::Color::Rgb(0xfff1c1);
    crash->endColor = ff::Color::Rgb(0xff7a2f, 0);
    auto* touch = Child(root, "Touch", {0, -s * 0.5f, -0.2f})->AddComponent<ff::ParticleEffect>();
    touch->playOnEnable = false;
    touch->maxParticles = 8;
    touch->burstCount = 6;

    cell->strengthText = strength;
    cell->energyText = count;
    cell->box = box;
    cell->boxCube = cube;
    cell->energy = energy;
    cell->brObj = holder;
    cell->crashEffect = crash;
    cell->boxCollidEffect = touch;
    cell->blockCollider = collider;
  });
}

CourseParts BuildCourse(ff::GameObject* parent, const RushContent& content) {
  CourseParts parts;
  if (!parent) return parts;
  ff::World& world = parent->world();
  world.BeginBatch();
  ff::GameObject* map = world.CreateObject("Course", parent);
  parts.map = map;

  const SpawnerSettings& sp = content.spawner;
  ff::GameObject* spawnerObject = Child(*map, "BlockSpawner");
  spawnerObject->transform.SetPosition(sp.position);
  auto* spawner = spawnerObject->AddComponent<BlockSpawner>();
  spawner->blockRow = MakeRowTemplate();
  spawner->blockPrefab = MakeCellTemplate(content.cell, MakeStrengthMaterials(content.cell));
  spawner->colCount = sp.colCount;
  spawner->rowBase = sp.rowBase;
  spawner->eRowBrCount = sp.eRowBrCount;
  spawner->sRowBrCount = sp.sRowBrCount;
  spawner->rRowBrCount = sp.rRowBrCount;
  spawner->hRowBrCount = sp.hRowBrCount;
  for (size_t c = 0; c < sp.columnX.size(); ++c) {
    ff::GameObject* point = Child(*spawnerObject, "SpawnPoint");
    point->transform.SetPosition({sp.columnX[c], sp.position.y, sp.position.z});
    spawner->spawnerPos.emplace_back(point);
  }
  parts.spawner = spawner;

  const ControllerSettings& ct = content.controller;
  ff::GameObject* controllerObject = Child(*map, "RushController");
  controllerObject->transform.SetPosition(ct.position);
  auto* controller = controllerObject->AddComponent<RushController>();
  controller->rowInterval = ct.rowInterval;
  ff::MeshPtr stone = StoneMesh();
  auto stoneMat = std::make_shared<ff::Material>("stone", ff::Color::Rgb(0x7d8290), ff::Material::Shader::Lit);
  ff::GameObject* right = Child(*map, "StonesRight");
  ff::GameObject* left = Child(*map, "StonesLeft");
  controller->stoneGroupR = right;
  for (int side = 0; side < 2; ++side) {
    ff::GameObject* group = side == 0 ? right : left;
    auto& list = side == 0 ? controller->stoneRight : controller->stoneLeft;
    const float x = (side == 0 ? 1.f : -1.f) * ct.stoneX;
    for (int k = 0; k < ct.stonesPerSide; ++k) {
      ff::GameObject* go = Child(*group, "Stone");
      go->transform.SetPosition({x, ct.position.y + ct.stoneSpacing * static_cast<float>(k), 2});
      // Each stone its own shape and starting turn, from its place alone (no random draw: the
      // course's generator is for the rules).
      const float wobble = static_cast<float>((k * 7 + side * 3) % 5);
      go->transform.localScale = {3.2f + 0.3f * wobble, 4.0f + 0.4f * static_cast<float>((k * 3 + side) % 4), 3.0f};
      go->transform.SetLocalEulerAngles({37.f * static_cast<float>(k), 0, 19.f * static_cast<float>(k + side)});
      auto* mr = go->AddComponent<ff::MeshRenderer>();
      mr->mesh = stone;
      mr->material = stoneMat;
      mr->sortingOrder = kOrderStone;
      list.emplace_back(go);
    }
  }
  parts.controller = controller;
  world.EndBatch();
  return parts;
}

}  // namespace Rush
