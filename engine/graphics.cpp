/*
 * Holds material parameters, computes lit colours on the CPU, builds box and sphere meshes, and
 * runs a particle emitter. The meshes wind their triangles clockwise as seen from outside, and
 * RecalculateNormals depends on that winding. Particles live in a fixed pool whose first alive_
 * entries are the living ones: Play and Update add to the end through Emit, and Update ages, moves
 * and removes them.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"
#include "platform/ui.h"

namespace ff {

bool Material::HasFloat(std::string_view param) const {
  for (auto& [k, v] : floats_)
    if (k == param) return true;
  return false;
}

float Material::GetFloat(std::string_view param, float fallback) const {
  for (auto& [k, v] : floats_)
    if (k == param) return v;
  return fallback;
}

void Material::SetFloat(std::string_view param, float value) {
  for (auto& [k, v] : floats_)
    if (k == param) {
      v = value;
      return;
    }
  floats_.emplace_back(std::string(param), value);
}

Color Renderer::EffectiveColor() const {
  if (!material) return color;
  const Color& m = material->color;
  // Multiplied per channel, so a half-transparent renderer with a half-transparent material ends
  // up at alpha 0.25.
  return {color.r * m.r, color.g * m.g, color.b * m.b, color.a * m.a};
}

// ---- meshes ----

namespace {
Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vector3 Normalized(Vector3 v) {
  float m = v.Magnitude();
  // A vector of almost no length gives zero instead of a division that blows up.
  return m > 1e-12f ? v / m : Vector3{0, 0, 0};
}
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

// Lights one facet from fixed directions; normal and toCamera are expected to have unit length.
// The diffuse factor runs from 0.45 facing away from the key light to 1 facing it. Channels are
// not clamped, so a white facet with a full glint can exceed 1.
Color ShadeLit(Color albedo, Vector3 normal, Vector3 toCamera, float emission) {
  // Towards the key light: up, left and in front of the viewer.
  static const Vector3 kKey = Normalized({-0.45f, 0.6f, -0.65f});
  const float key = std::max(0.f, Dot(normal, kKey));
  const float k = 0.45f + 0.55f * key;
  // Half-way vector of a light and a viewer straight ahead: a glint on facets turned to both.
  static const Vector3 kHalf = Normalized(kKey + Vector3{0, 0, -1});
  float spec = std::max(0.f, Dot(normal, kHalf));
  spec *= spec;
  spec *= spec;
  spec *= spec;  // ^8
  spec *= spec;  // ^16
  spec *= 0.22f;
  // Rim: facets seen edge-on pick up a cool back light, which lifts the silhouette off a dark
  // background.
  float rim = 1.f - std::clamp(Dot(normal, toCamera), 0.f, 1.f);
  rim = rim * rim * rim * 0.5f;
  const float e = std::clamp(emission, 0.f, 1.f);
  auto channel = [&](float a, float rimTint) {
    float lit = a * k + spec + rim * rimTint * (0.45f + 0.55f * a);
    // Emission blends from the lit colour to the plain albedo, so at 1 the light has no effect.
    return lit * (1.f - e) + a * e;
  };
  return {channel(albedo.r, 0.75f), channel(albedo.g, 0.85f), channel(albedo.b, 1.f), albedo.a};
}

// Sums the face normals at each vertex and normalises at the end. The cross product's length grows
// with the triangle's area, so larger faces weigh more. Vertices shared between faces come out
// smooth, and one that no valid triangle uses keeps a zero normal.
void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{0, 0, 0});
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Clockwise front faces seen from -z: the outward normal is (b - a) x (c - a) with y up.
    Vector3 n = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) n = Normalized(n);
}

// The optional arrays must be empty or have one entry per vertex, and the indices must form whole
// triangles within the vertex array.
bool Mesh::Valid() const {
  size_t n = vertices.size();
  if (!normals.empty() && normals.size() != n) return false;
  if (!colors.empty() && colors.size() != n) return false;
  if (!uv.empty() && uv.size() != n) return false;
  if (!emission.empty() && emission.size() != n) return false;
  if (triangles.size() % 3 != 0) return false;
  for (uint32_t i : triangles)
    if (i >= n) return false;
  return true;
}

// s is the full size, halved here to reach the corners from the centre. Faces do not share
// corners, which keeps their normals flat: 24 vertices and 36 indices.
std::shared_ptr<Mesh> Mesh::Box(Vector3 s) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = s * 0.5f;
  // Each face: normal, and two axes u, v with u x v = -normal so that corners go clockwise
  // when seen from outside.
  struct Face { Vector3 n, u, v; };
  const Face faces[6] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Face& f : faces) {
    uint32_t base = static_cast<uint32_t>(m->vertices.size());
    const float cu[4] = {-1, -1, 1, 1}, cv[4] = {-1, 1, 1, -1};
    for (int k = 0; k < 4; ++k) {
      Vector3 p = Vector3::Scale(f.n, h) + Vector3::Scale(f.u * cu[k], h) + Vector3::Scale(f.v * cv[k], h);
      m->vertices.push_back(p);
      m->normals.push_back(f.n);
      // The second coordinate is flipped so that the face's upper edge gets 0.
      m->uv.push_back({(cu[k] + 1) * 0.5f, 1 - (cv[k] + 1) * 0.5f});
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->triangles.push_back(base + i);
  }
  return m;
}

// Builds a grid of stacks + 1 rows by slices + 1 columns. The last column repeats the first one's
// positions with u at 1, so the texture can close around the seam. With 8 slices and 4 stacks that
// is 45 vertices and 64 triangles, those with two corners on a pole having no area.
std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
  auto m = std::make_shared<Mesh>();
  slices = std::max(3, slices);
  stacks = std::max(2, stacks);
  const float pi = 3.14159265358979f;
  for (int j = 0; j <= stacks; ++j) {
    float phi = pi * static_cast<float>(j) / static_cast<float>(stacks);  // from the top
    for (int i = 0; i <= slices; ++i) {
      float th = 2 * pi * static_cast<float>(i) / static_cast<float>(slices);
      Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      m->vertices.push_back(n * radius);
      m->normals.push_back(n);
      m->uv.push_back({static_cast<float>(i) / static_cast<float>(slices), static_cast<float>(j) / static_cast<float>(stacks)});
    }
  }
  uint32_t row = static_cast<uint32_t>(slices + 1);
  for (uint32_t j = 0; j < static_cast<uint32_t>(stacks); ++j)
    for (uint32_t i = 0; i < static_cast<uint32_t>(slices); ++i) {
      uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      // Clockwise seen from outside (y up, looking along +z from the front).
      m->triangles.insert(m->triangles.end(), {a, b, c, b, d, c});
    }
  return m;
}

// ---- particles ----

void ParticleEffect::Awake() {
  maxParticles = std::clamp(maxParticles, 1, 4096);
  pool_.resize(static_cast<size_t>(maxParticles));
  // Mixes the id's slot into the seed, so that effects in different slots do not emit identical
  // patterns.
  rng_ ^= static_cast<uint32_t>(Id().slot * 2654435761u);
}

void ParticleEffect::Resize() {
  // Only between bursts: a changed pool size takes effect at the next Play with nothing alive.
  size_t want = static_cast<size_t>(std::clamp(maxParticles, 1, 4096));
  if (alive_ == 0 && pool_.size() != want) pool_.resize(want);
}

void ParticleEffect::OnEnable() {
  if (playOnEnable) {
    // Play returns early while emitting, so the flag is cleared to make enabling restart the
    // effect. Particles still alive are kept.
    emitting_ = false;
    Play();
  }
}

void ParticleEffect::Play() {
  if (emitting_) return;
  Resize();
  emitting_ = true;
  elapsed_ = 0;
  emitDebt_ = 0;
  Emit(burstCount);
}

// Living particles play out their lives, so IsPlaying stays true until the last is gone.
void ParticleEffect::Stop() { emitting_ = false; }

void ParticleEffect::Clear() { alive_ = 0; }

bool ParticleEffect::IsPlaying() const { return emitting_ || alive_ > 0; }

// Adds up to n particles and drops what the pool cannot hold: with 95 of 100 alive, asking for 10
// adds 5.
void ParticleEffect::Emit(int n) {
  auto rnd = [this] {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeping 24 bits makes the value exact in a float and below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
  };
  Vector3 origin = gameObject()->transform.Position();
  // Under a canvas y points down the screen; keep "up" meaning up on screen.
  bool yDown = gameObject()->GetComponentInParent<Canvas>() != nullptr;
  const float d2r = 3.14159265358979f / 180.f;
  for (int k = 0; k < n && alive_ < static_cast<int>(pool_.size()); ++k) {
    Particle& p = pool_[static_cast<size_t>(alive_++)];
    // The spread is centred on the direction: 90 degrees with a spread of 30 gives angles from 75
    // to 105.
    float ang = (directionDegrees + (rnd() - 0.5f) * spreadDegrees) * d2r;
    float sp = speedMin + (speedMax - speedMin) * rnd();
    p.position = origin;
    p.velocity = {std::cos(ang) * sp, (yDown ? -1.f : 1.f) * std::sin(ang) * sp, 0};
    p.age = 0;
    // A lifetime of 2 with jitter 0.25 gives 1.5 to 2.5 seconds; the floor keeps a life above
    // zero.
    p.life = std::max(0.01f, lifetime * (1 + (rnd() * 2 - 1) * lifetimeJitter));
    p.rotation = rnd() * 360;
    p.spin = (rnd() - 0.5f) * 360;
  }
}

void ParticleEffect::Update() {
  float dt = Time::deltaTime();
  if (emitting_) {
    elapsed_ += dt;
    if (emissionRate > 0) {
      emitDebt_ += emissionRate * dt;
      int n = static_cast<int>(emitDebt_);
      // The fraction carries over, so low rates work at any frame rate: 50 per second over 0.05 s
      // is 2.5, which emits 2 now and keeps 0.5.
      emitDebt_ -= static_cast<float>(n);
      Emit(n);
    }
    if (elapsed_ >= duration) {
      if (loop) {
        // Keeps the overshoot, so the loop period does not drift with frame length.
        elapsed_ -= duration;
        Emit(burstCount);
      } else {
        emitting_ = false;
      }
    }
  }
  for (int i = 0; i < alive_;) {
    Particle& p = pool_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.life) {
      // The last living particle fills the gap, and i stays put because that particle has not been
      // updated yet. The pool's order is therefore not kept.
      p = pool_[static_cast<size_t>(--alive_)];
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
}

}  // namespace ff
