#include "props/props_build.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace Props {

namespace {

// Props stand beside the stones (1) and under the boxes; shots fly over the stones, flashes
// over the shots. Nothing of a prop ever overlaps a box.
constexpr int kOrderProp = 1;
constexpr int kOrderShot = 2;
constexpr int kOrderFlash = 3;

// Model space as the ship art's: nose along +z, top along +y, unit length along z. A quarter
// turn about x puts the top towards the camera and a half turn about z the nose down the lane.
ff::Quaternion DownTheLane() {
  return ff::Quaternion::AngleAxis(180, {0, 0, 1}) * ff::Quaternion::AngleAxis(-90, {1, 0, 0});
}
// Undoes the quarter turn for a sprite on a shot, so it lies in the lane with its top along the
// shot's forward axis.
ff::Quaternion FlatInTheLane() { return ff::Quaternion::AngleAxis(90, {1, 0, 0}); }

// ---- meshes: bevelled plates, flat-shaded ----

struct P2 {
  float x, z;
};

class MeshMaker {
 public:
  MeshMaker() : mesh_(std::make_shared<ff::Mesh>()) { mesh_->doubleSided = true; }

  // A raised plate over a convex outline (x, z): a bevel from y0 at the outline up to y1 at
  // the outline shrunk by inset, and a flat top. Mirrored about x = 0 when mirror is set.
  void Plate(std::vector<P2> outline, float y0, float y1, float inset, ff::Color edge, ff::Color top, float glow = 0,
             bool mirror = false) {
    for (int side = 0; side < (mirror ? 2 : 1); ++side) {
      std::vector<P2> o = outline;
      if (side == 1) {
        for (auto& p : o) p.x = -p.x;
        std::reverse(o.begin(), o.end());
      }
      P2 c{0, 0};
      for (const auto& p : o) c = {c.x + p.x / static_cast<float>(o.size()), c.z + p.z / static_cast<float>(o.size())};
      const size_t n = o.size();
      for (size_t i = 0; i < n; ++i) {
        const P2 a = o[i], b = o[(i + 1) % n];
        const ff::Vector3 A{a.x, y0, a.z}, B{b.x, y0, b.z};
        const ff::Vector3 Ai{c.x + (a.x - c.x) * (1 - inset), y1, c.z + (a.z - c.z) * (1 - inset)};
        const ff::Vector3 Bi{c.x + (b.x - c.x) * (1 - inset), y1, c.z + (b.z - c.z) * (1 - inset)};
        Tri(A, B, Bi, edge, glow);
        Tri(A, Bi, Ai, edge, glow);
        Tri({c.x, y1, c.z}, Ai, Bi, top, glow);
      }
    }
  }

  std::shared_ptr<ff::Mesh> Done() { return mesh_; }

 private:
  // Facing up (+y), whichever way the points wind.
  void Tri(ff::Vector3 a, ff::Vector3 b, ff::Vector3 c, ff::Color col, float glow) {
    ff::Vector3 n = ff::Vector3::Cross(b - a, c - a).Normalized();
    if (n.y < 0) n = -n;
    if (n == ff::Vector3{}) n = {0, 1, 0};
    const uint32_t base = static_cast<uint32_t>(mesh_->vertices.size());
    for (const ff::Vector3& v : {a, b, c}) {
      mesh_->vertices.push_back(v);
      mesh_->normals.push_back(n);
      mesh_->colors.push_back(col);
      mesh_->emission.push_back(glow);
    }
    for (uint32_t k = 0; k < 3; ++k) mesh_->triangles.push_back(base + k);
  }
  std::shared_ptr<ff::Mesh> mesh_;
};

const ff::Color kHull = ff::Color::Rgb(0x6b6f84);
const ff::Color kHullDark = ff::Color::Rgb(0x34374a);
const ff::Color kTrim = ff::Color::Rgb(0xc8344e);
const ff::Color kTrimDark = ff::Color::Rgb(0x7a1f33);
const ff::Color kEye = ff::Color::Rgb(0xff3b30);
const ff::Color kEngine = ff::Color::Rgb(0xff7a3a);

void Eye(MeshMaker& m, float z, float r, float y) {
  m.Plate({{0, z + r}, {r * 0.6f, z}, {0, z - r}, {-r * 0.6f, z}}, y, y + 0.02f, 0.4f, kEye, kEye, 1);
}
void Engines(MeshMaker& m, float x, float z, float w) {
  m.Plate({{x + w, z}, {x + w, z + w}, {x - w, z + w}, {x - w, z}}, 0.04f, 0.08f, 0.3f, kEngine, kEngine, 1, x != 0);
}

ff::MeshPtr Ship01Mesh() {
  MeshMaker m;
  m.Plate({{0.08f, 0.14f}, {0.46f, -0.2f}, {0.46f, -0.36f}, {0.1f, -0.3f}}, 0, 0.05f, 0.3f, kTrimDark, kTrim, 0, true);
  m.Plate({{0, 0.5f}, {0.12f, 0.18f}, {0.13f, -0.38f}, {0.08f, -0.48f}, {-0.08f, -0.48f}, {-0.13f, -0.38f}, {-0.12f, 0.18f}},
          0.02f, 0.13f, 0.35f, kHullDark, kHull);
  Eye(m, 0.16f, 0.07f, 0.14f);
  Engines(m, 0.05f, -0.5f, 0.035f);
  return m.Done();
}

ff::MeshPtr Ship02Mesh() {
  MeshMaker m;
  m.Plate({{0.15f, 0.16f}, {0.44f, -0.06f}, {0.46f, -0.32f}, {0.18f, -0.3f}}, 0, 0.05f, 0.3f, kTrimDark, kTrim, 0, true);
  m.Plate({{0, 0.5f}, {0.17f, 0.3f}, {0.2f, -0.3f}, {0.12f, -0.5f}, {-0.12f, -0.5f}, {-0.2f, -0.3f}, {-0.17f, 0.3f}},
          0.02f, 0.14f, 0.35f, kHullDark, kHull);
  // The rocket pod on the right wing, the torpedo tube on the left.
  m.Plate({{0.3f, 0.24f}, {0.4f, 0.24f}, {0.4f, -0.12f}, {0.3f, -0.12f}}, 0.05f, 0.12f, 0.3f, kHullDark, kHull);
  m.Plate({{-0.26f, 0.14f}, {-0.34f, 0.14f}, {-0.34f, -0.16f}, {-0.26f, -0.16f}}, 0.05f, 0.11f, 0.3f, kTrimDark, kTrim);
  Eye(m, 0.2f, 0.08f, 0.15f);
  Engines(m, 0.07f, -0.52f, 0.04f);
  return m.Done();
}

ff::MeshPtr Ship03Mesh() {
  MeshMaker m;
  m.Plate({{0.15f, -0.08f}, {0.42f, -0.34f}, {0.4f, -0.48f}, {0.15f, -0.4f}}, 0, 0.05f, 0.3f, kTrimDark, kTrim, 0, true);
  m.Plate({{0, 0.5f}, {0.15f, 0.42f}, {0.17f, -0.4f}, {0.1f, -0.5f}, {-0.1f, -0.5f}, {-0.17f, -0.4f}, {-0.15f, 0.42f}},
          0.02f, 0.15f, 0.3f, kHullDark, kHull);
  // The hammerhead: a gun bar across the bow.
  m.Plate({{0.46f, 0.32f}, {0.46f, 0.16f}, {-0.46f, 0.16f}, {-0.46f, 0.32f}}, 0.06f, 0.13f, 0.25f, kTrimDark, kTrim);
  Eye(m, 0.02f, 0.09f, 0.16f);
  Engines(m, 0.07f, -0.52f, 0.04f);
  Engines(m, 0.3f, -0.5f, 0.03f);
  return m.Done();
}

std::vector<P2> Ring(float r, int n, float turn = 0) {
  std::vector<P2> out;
  for (int i = 0; i < n; ++i) {
    const float a = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

ff::MeshPtr TowerBaseMesh() {
  MeshMaker m;
  m.Plate(Ring(0.42f, 8, 0.3927f), 0, 0.08f, 0.2f, kHullDark, ff::Color::Rgb(0x4a4e60));
  return m.Done();
}

ff::MeshPtr TurretMesh() {
  MeshMaker m;
  m.Plate({{0.05f, 0.58f}, {0.05f, 0}, {-0.05f, 0}, {-0.05f, 0.58f}}, 0.16f, 0.24f, 0.3f, kHullDark, kHull);
  m.Plate(Ring(0.26f, 8, 0.3927f), 0.08f, 0.22f, 0.3f, kTrimDark, kTrim);
  Eye(m, 0, 0.08f, 0.23f);
  return m.Done();
}

// ---- pictures ----

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// A glowing streak, its nose at the top of the picture: a white-hot core, a tail that fades.
ff::TextureId StreakTexture() {
  if (auto id = ff::FindTexture("prop_streak")) return id;
  constexpr int w = 16, h = 64;
  std::vector<uint8_t> px(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w * 2 - 1;  // across, -1..1
      const float v = (y + 0.5f) / h;          // 0 at the nose, 1 at the tail
      const float width = v < 0.15f ? std::sqrt(v / 0.15f) : 1.f;  // a rounded nose
      const float d = std::fabs(u) / std::max(width, 0.05f);
      const float core = std::exp(-d * d * 5.f);
      const float a = std::clamp((1 - d) * 2.f, 0.f, 1.f) * std::pow(1 - v, 0.6f);
      uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
      p[0] = p[1] = p[2] = Byte(0.55f + 0.45f * core);
      p[3] = Byte(a);
    }
  return ff::CreateTexture("prop_streak", w, h, px.data());
}

// A muzzle flash: a round glow with a four-pointed star.
ff::TextureId FlashTexture() {
  if (auto id = ff::FindTexture("prop_flash")) return id;
  constexpr int n = 32;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
      const float r = std::sqrt(u * u + v * v);
      const float star = std::max(std::exp(-std::fabs(u) * 14) , std::exp(-std::fabs(v) * 14)) * std::clamp(1 - r, 0.f, 1.f);
      const float glow = std::clamp(1 - r, 0.f, 1.f);
      const float a = std::clamp(glow * glow + star, 0.f, 1.f);
      uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
      p[0] = p[1] = p[2] = Byte(0.7f + 0.3f * std::clamp(star + glow * glow, 0.f, 1.f));
      p[3] = Byte(a);
    }
  return ff::CreateTexture("prop_flash", n, n, px.data());
}

ff::GameObject* Child(ff::GameObject& parent, const std::string& name, ff::Vector3 local = {}) {
  ff::GameObject* go = parent.world().CreateObject(name, &parent);
  go->transform.localPosition = local;
  return go;
}

ff::MeshRenderer* Model(ff::GameObject& go, ff::MeshPtr mesh, const ff::MaterialPtr& mat) {
  auto* mr = go.AddComponent<ff::MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->material = mat;
  mr->sortingOrder = kOrderProp;
  return mr;
}

ff::MaterialPtr PropMaterial() {
  static const auto mat = std::make_shared<ff::Material>("enemy prop", ff::Color::White(), ff::Material::Shader::Lit);
  return mat;
}

// A launcher at a model-space point of the ship (scaled by its size), facing where the ship
// faces. The ship's own object is not scaled, so a flash parented to it keeps its size.
ff::Ref<ff::GameObject> Spawn(ff::GameObject& ship, float size, const char* name, ff::Vector3 at) {
  return ff::Ref<ff::GameObject>(Child(ship, name, at * size));
}

// The model on a child of its own, scaled to the prop's size.
void ShipModel(ff::GameObject& ship, float size, ff::MeshPtr mesh) {
  ff::GameObject* model = Child(ship, "Model");
  model->transform.localScale = {size, size, size};
  Model(*model, std::move(mesh), PropMaterial());
}

// A pool of count copies of t, under shots, named after the prop and the shot.
PropShot Pool(ff::GameObject* shots, const std::string& owner, const char* what, const ff::Template& t, int count) {
  // A launcher that can never fire gets nothing at all, so no shot is ever cloned outside a pool.
  PropShot shot;
  if (count <= 0) return shot;
  shot.prefab = t;
  auto* pool = Child(*shots, owner + " " + what)->AddComponent<PropPool>();
  pool->Fill(t, count);
  shot.pool = pool;
  return shot;
}

}  // namespace

ff::Template ShotTemplate(const char* name, const ShotSettings& s) {
  const ff::TextureId tex = StreakTexture();
  return ff::Template(name, [s, tex](ff::GameObject& root) {
    root.tag = kShotTag;
    auto* body = root.AddComponent<ff::Rigidbody>();
    body->bodyType = ff::BodyType::Kinematic;
    auto* box = root.AddComponent<ff::BoxCollider>();
    box->isTrigger = true;
    box->size = {s.width, s.length};
    root.AddComponent<EnemyMover>()->speed = s.speed;
    root.AddComponent<EnemyDestroyByTime>()->lifetime = s.lifetime;
    ff::GameObject* look = Child(root, "Look");
    look->transform.localRotation = FlatInTheLane();
    auto* sprite = look->AddComponent<ff::SpriteRenderer>();
    sprite->sprite = {tex, {}};
    sprite->size = {s.width * 2.2f, s.length};
    sprite->color = s.colour;
    sprite->sortingOrder = kOrderShot;
  });
}

ff::Template FlashTemplate(const FlashSettings& s) {
  const ff::TextureId tex = FlashTexture();
  return ff::Template("EF_Enemy_Gun_Light_01", [s, tex](ff::GameObject& root) {
    root.AddComponent<EnemyDestroyByTime>()->lifetime = s.lifetime;
    ff::GameObject* look = Child(root, "Look");
    look->transform.localRotation = FlatInTheLane();
    auto* sprite = look->AddComponent<ff::SpriteRenderer>();
    sprite->sprite = {tex, {}};
    sprite->size = {s.size, s.size};
    sprite->color = s.colour;
    sprite->sortingOrder = kOrderFlash;
  });
}

ff::GameObject* BuildProp(ff::GameObject* parent, ff::GameObject* shots, const PropsContent& c, const PropSettings& p,
                          float step) {
  if (!parent || !shots) return nullptr;
  ff::World& world = parent->world();
  world.BeginBatch();
  const std::string name = KindName(p.kind);
  ff::GameObject* root = Child(*parent, name);
  root->transform.SetPosition(p.position);
  const PoolPlan plan = PlanPools(c, p, step);
  const std::string owner = name + "@" + std::to_string(static_cast<int>(p.position.x)) + "," +
                            std::to_string(static_cast<int>(p.position.y));

  if (p.kind == PropKind::Tower01) {
    // The base stands up towards the camera and faces where the barrel starts; the turret
    // sways on it about its own vertical axis.
    root->transform.SetRotation(ff::Quaternion::AngleAxis(p.facing, {0, 0, 1}) * DownTheLane());
    root->transform.localScale = {p.size, p.size, p.size};
    Model(*root, TowerBaseMesh(), PropMaterial());
    ff::GameObject* turret = Child(*root, "Turret");
    Model(*turret, TurretMesh(), PropMaterial());
    auto* tower = turret->AddComponent<EnemyTower_01>();
    tower->timeMove = p.timeMove;
    tower->amplitude = p.amplitude;
  } else {
    root->transform.SetRotation(DownTheLane());
    const ff::Template flash = FlashTemplate(c.flash);
    const PropShot flashes = Pool(shots, owner, "EF_Enemy_Gun_Light_01", flash, plan.flash);
    if (p.kind == PropKind::Ship01) {
      ShipModel(*root, p.size, Ship01Mesh());
      auto* ship = root->AddComponent<EnemyShip_01>();
      ship->Bullet = Pool(shots, owner, "Bullet", ShotTemplate("Bullet", c.bullet), plan.bullet);
      ship->EF_Enemy_Gun_Light_01 = flashes;
      ship->ShotSpawn01 = Spawn(*root, p.size, "ShotSpawn01", {0.3f, 0.06f, -0.02f});
      ship->ShotSpawn02 = Spawn(*root, p.size, "ShotSpawn02", {-0.3f, 0.06f, -0.02f});
      ship->fireRate = p.fireRate;
    } else if (p.kind == PropKind::Ship02) {
      ShipModel(*root, p.size, Ship02Mesh());
      auto* ship = root->AddComponent<EnemyShip_02>();
      ship->Bullet = Pool(shots, owner, "Bullet", ShotTemplate("Bullet", c.bullet), plan.bullet);
      ship->Rocket = Pool(shots, owner, "Rocket", ShotTemplate("Rocket", c.rocket), plan.rocket);
      ship->Torpedo = Pool(shots, owner, "Torpedo", ShotTemplate("Torpedo", c.torpedo), plan.torpedo);
      ship->EF_Enemy_Gun_Light_01 = flashes;
      ship->ShotSpawn01 = Spawn(*root, p.size, "ShotSpawn01", {0, 0.1f, 0.5f});
      ship->ShotSpawnRocket01 = Spawn(*root, p.size, "ShotSpawnRocket01", {0.35f, 0.1f, 0.24f});
      ship->ShotSpawnTorpedo01 = Spawn(*root, p.size, "ShotSpawnTorpedo01", {-0.3f, 0.1f, 0.14f});
      ship->fireRate = p.fireRate;
      ship->fireRateRocket = p.fireRateRocket;
      ship->fireRateTorpedo = p.fireRateTorpedo;
    } else {
      ShipModel(*root, p.size, Ship03Mesh());
      auto* ship = root->AddComponent<EnemyShip_03>();
      ship->Bullet = Pool(shots, owner, "Bullet", ShotTemplate("Bullet", c.bullet), plan.bullet);
      ship->BulletBig = Pool(shots, owner, "BulletBig", ShotTemplate("BulletBig", c.bulletBig), plan.bulletBig);
      ship->Rocket = Pool(shots, owner, "Rocket", ShotTemplate("Rocket", c.rocket), plan.rocket);
      ship->Torpedo = Pool(shots, owner, "Torpedo", ShotTemplate("Torpedo", c.torpedo), plan.torpedo);
      ship->TorpedoBig = Pool(shots, owner, "TorpedoBig", ShotTemplate("TorpedoBig", c.torpedoBig), plan.torpedoBig);
      ship->EF_Enemy_Gun_Light_01 = flashes;
      ship->ShotSpawn01 = Spawn(*root, p.size, "ShotSpawn01", {0.1f, 0.1f, 0.5f});
      ship->ShotSpawn02 = Spawn(*root, p.size, "ShotSpawn02", {-0.1f, 0.1f, 0.5f});
      ship->ShotSpawn03 = Spawn(*root, p.size, "ShotSpawn03", {0.42f, 0.1f, 0.32f});
      ship->ShotSpawn04 = Spawn(*root, p.size, "ShotSpawn04", {-0.42f, 0.1f, 0.32f});
      ship->ShotSpawnRocket01 = Spawn(*root, p.size, "ShotSpawnRocket01", {0.28f, 0.1f, 0.3f});
      ship->ShotSpawnRocket02 = Spawn(*root, p.size, "ShotSpawnRocket02", {-0.28f, 0.1f, 0.3f});
      ship->ShotSpawnTorpedo01 = Spawn(*root, p.size, "ShotSpawnTorpedo01", {0.18f, 0.05f, 0.1f});
      ship->ShotSpawnTorpedo02 = Spawn(*root, p.size, "ShotSpawnTorpedo02", {-0.18f, 0.05f, 0.1f});
      ship->ShotSpawnTorpedoBig01 = Spawn(*root, p.size, "ShotSpawnTorpedoBig01", {0.3f, 0.05f, -0.3f});
      ship->ShotSpawnTorpedoBig02 = Spawn(*root, p.size, "ShotSpawnTorpedoBig02", {-0.3f, 0.05f, -0.3f});
      ship->fireRate = p.fireRate;
      ship->fireCount = p.fireCount;
      ship->fireCountTime = p.fireCountTime;
      ship->fireRateBigBullets = p.fireRateBigBullets;
      ship->fireRateRocket = p.fireRateRocket;
      ship->fireRateTorpedo = p.fireRateTorpedo;
      ship->fireRateTorpedoBig = p.fireRateTorpedoBig;
    }
  }
  if (p.mover.on) {
    auto* bob = root->AddComponent<EnemyRandomMover>();
    bob->timeMove = p.mover.timeMove;
    bob->amplitude = p.mover.amplitude;
  }
  world.EndBatch();
  return root;
}

ff::GameObject* BuildLaneProps(ff::GameObject* parent, const PropsContent& content) {
  if (!parent) return nullptr;
  ff::World& world = parent->world();
  world.BeginBatch();
  ff::GameObject* props = Child(*parent, "Props");
  ff::GameObject* shots = Child(*props, "Shots");
  const float step = world.time().fixedDeltaTime;
  for (const PropSettings& p : content.props) BuildProp(props, shots, content, p, step);
  world.EndBatch();
  return props;
}

}  // namespace Props
