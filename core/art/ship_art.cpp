#include "core/art/ship_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/game_settings.h"
#include "core/save_manager.h"
#include "platform/draw.h"
#include "platform/log.h"

namespace Script::Merge::ShipArt {
namespace {

using ff::Color;
using ff::Quaternion;
using ff::Vector2;
using ff::Vector3;


Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---- materials ----

struct Palette {
  Color hull, trim, dark, glass, glow, light;
  float trimEmission = 0;  // the glowing tier lights its trim
  float sparkle = 0;       // facet to facet brightness spread (crystal)
};

// The colour-blind-safe tiers: hulls far apart in lightness and along the blue-yellow axis
// (vermilion, pale grey, yellow, sky blue, deep indigo with a mauve trim), trims that never rest
// on red against green; the crystal's sparkle and the last tier's glow stay.
Palette SafePaletteOf(int tier) {
  switch (std::clamp(tier, 0, 4)) {
    case 0:
      return {Color::Rgb(0xd55e00), Color::Rgb(0x3a1a00), Color::Rgb(0x2a1c14), Color::Rgb(0x8fdcff),
              Color::Rgb(0xffa040), Color::Rgb(0xffd27a), 0, 0};
    case 1:
      return {Color::Rgb(0xdfe3ea), Color::Rgb(0x0072b2), Color::Rgb(0x262c38), Color::Rgb(0x8ee8ff),
              Color::Rgb(0x56c8ff), Color::Rgb(0xbff0ff), 0, 0};
    case 2:
      return {Color::Rgb(0xf0e442), Color::Rgb(0x2a2010), Color::Rgb(0x3a2210), Color::Rgb(0xa8f4ff),
              Color::Rgb(0xfff07a), Color::Rgb(0xfff4c0), 0, 0};
    case 3:
      return {Color::Rgb(0x56b4e9), Color::Rgb(0x0b2f6b), Color::Rgb(0x10203e), Color::Rgb(0xffffff),
              Color::Rgb(0x9ffcff), Color::Rgb(0xe8ffff), 0.25f, 0.16f};
    default:
      return {Color::Rgb(0x24164f), Color::Rgb(0xcc79a7), Color::Rgb(0x120a24), Color::Rgb(0xffe6a0),
              Color::Rgb(0xcc79a7), Color::Rgb(0xfff0ff), 0.85f, 0.08f};
  }
}

Palette PaletteOf(int tier) {
  if (Script::GameSettings::ColourBlind()) return SafePaletteOf(tier);
  switch (std::clamp(tier, 0, 4)) {
    case 0:  // bronze
      return {Color::Rgb(0xc07a3e), Color::Rgb(0x5a3418), Color::Rgb(0x2a1c14), Color::Rgb(0x8fdcff),
              Color::Rgb(0xff8a2a), Color::Rgb(0xffd27a), 0, 0};
    case 1:  // silver
      return {Color::Rgb(0xc9ced8), Color::Rgb(0x2f5fa8), Color::Rgb(0x262c38), Color::Rgb(0x8ee8ff),
              Color::Rgb(0x56c8ff), Color::Rgb(0xbff0ff), 0, 0};
    case 2:  // gold
      return {Color::Rgb(0xf6c441), Color::Rgb(0xa3221c), Color::Rgb(0x3a2210), Color::Rgb(0xa8f4ff),
              Color::Rgb(0xffe07a), Color::Rgb(0xfff4c0), 0, 0};
    case 3:  // crystal
      return {Color::Rgb(0x9be8ff), Color::Rgb(0x7a52f0), Color::Rgb(0x1d2e58), Color::Rgb(0xffffff),
              Color::Rgb(0x9ffcff), Color::Rgb(0xe8ffff), 0.25f, 0.16f};
    default:  // beyond: dark violet plates, glowing gold trim
      return {Color::Rgb(0x5a2c9a), Color::Rgb(0xffc850), Color::Rgb(0x1a0d2e), Color::Rgb(0xffe6a0),
              Color::Rgb(0xff5ad8), Color::Rgb(0xfff0ff), 0.85f, 0.08f};
  }
}

struct Paint {
  Color color;
  float emission = 0;
  bool underside = true;  // darker when facing down
  bool sparkle = true;
};

// ---- mesh building ----

// Builds the right half (x >= 0) of the ship; Mirror() adds the left half.
class Builder {
 public:
  explicit Builder(float sparkle) : sparkle_(sparkle) {}

  // A triangle facing away from `outward` is turned round, so parts can be described by their
  // corners without minding the winding.
  void Tri(Vector3 a, Vector3 b, Vector3 c, const Paint& p, Vector3 outward) {
    Vector3 n = Cross(b - a, c - a);
    float len = n.Magnitude();
    if (len < 1e-7f) return;  // degenerate (a collapsed ring)
    if (Dot(n, outward) < 0) {
      std::swap(b, c);
      n = -n;
    }
    n = n / len;
    Color col = p.color;
    if (p.underside) col = Scaled(col, 1.f - 0.5f * std::max(0.f, -n.y));
    if (p.sparkle && sparkle_ > 0) {
      // A fixed pattern over the facets: cut-stone glints without any randomness.
      uint32_t h = static_cast<uint32_t>(mesh.triangles.size() / 3) * 2654435761u;
      h ^= h >> 15;
      float f = static_cast<float>(h & 255) / 255.f;
      col = Scaled(col, 1.f - sparkle_ + 2.f * sparkle_ * f);
    }
    for (Vector3 v : {a, b, c}) {
      mesh.triangles.push_back(static_cast<uint32_t>(mesh.vertices.size()));
      mesh.vertices.push_back(v);
      mesh.normals.push_back(n);
      mesh.colors.push_back(col);
      mesh.emission.push_back(p.emission);
    }
  }
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, const Paint& p, Vector3 outward) {
    Tri(a, b, c, p, outward);
    Tri(a, c, d, p, outward);
  }

  // Rings of points around an axis parallel to z through (cx, cy), each ring in the same
  // order; neighbouring rings are joined by quads. `paint(i, j)` colours the band between ring
  // i and i + 1 from point j to j + 1.
  template <class PaintFn>
  void Loft(const std::vector<std::vector<Vector3>>& rings, float cx, float cy, PaintFn paint) {
    for (size_t i = 0; i + 1 < rings.size(); ++i)
      for (size_t j = 0; j + 1 < rings[i].size(); ++j) {
        Vector3 a = rings[i][j], b = rings[i][j + 1], c = rings[i + 1][j + 1], d = rings[i + 1][j];
        Vector3 mid = (a + b + c + d) * 0.25f;
        Quad(a, b, c, d, paint(i, j), {mid.x - cx, mid.y - cy, 0});
      }
  }
  // A ring closed by a fan from `centre`, facing `outward`.
  void Cap(const std::vector<Vector3>& ring, Vector3 centre, const Paint& p, Vector3 outward) {
    for (size_t j = 0; j + 1 < ring.size(); ++j) Tri(centre, ring[j], ring[j + 1], p, outward);
  }

  void Mirror() {
    const size_t n = mesh.vertices.size();
    for (size_t i = 0; i < n; i += 3) {
      for (size_t k : {i, i + 2, i + 1}) {  // reversed: a mirror turns the winding round
        Vector3 v = mesh.vertices[k], nv = mesh.normals[k];
        mesh.triangles.push_back(static_cast<uint32_t>(mesh.vertices.size()));
        mesh.vertices.push_back({-v.x, v.y, v.z});
        mesh.normals.push_back({-nv.x, nv.y, nv.z});
        mesh.colors.push_back(mesh.colors[k]);
        mesh.emission.push_back(mesh.emission[k]);
      }
    }
  }

  ff::Mesh mesh;

 private:
  float sparkle_;
};

// Points on the unit circle, clockwise from the top, for rings of 6 or 8 sides. Built from
// square roots, which every build rounds the same way, so the mesh bytes never depend on how a
// compiler or libm evaluates sine and cosine.
Vector2 CirclePoint(int k, int sides) {
  const float h = 0.5f, s3 = std::sqrt(3.f) * 0.5f, s2 = std::sqrt(0.5f);
  static const Vector2 six[6] = {{0, 1}, {s3, h}, {s3, -h}, {0, -1}, {-s3, -h}, {-s3, h}};
  static const Vector2 eight[8] = {{0, 1}, {s2, s2}, {1, 0}, {s2, -s2}, {0, -1}, {-s2, -s2}, {-1, 0}, {-s2, s2}};
  k %= sides;
  return sides == 6 ? six[k] : eight[k];
}

// A closed ring of 6 or 8 points around (cx, cy) at z, from the top, going round once (the first
// point repeated at the end).
std::vector<Vector3> Ring(float cx, float cy, float z, float rx, float ry, int sides) {
  std::vector<Vector3> r;
  for (int k = 0; k <= sides; ++k) {
    Vector2 u = CirclePoint(k, sides);
    r.push_back({cx + rx * u.x, cy + ry * u.y, z});
  }
  return r;
}

// The right half of an 8-sided ring around the centre line: top to bottom.
std::vector<Vector3> HalfRing(float cy, float z, float rx, float ry) {
  std::vector<Vector3> r;
  for (int k = 0; k <= 4; ++k) {
    Vector2 u = CirclePoint(k, 8);
    r.push_back({k == 0 || k == 4 ? 0.f : rx * u.x, cy + ry * u.y, z});
  }
  return r;
}

struct Shape {
  ff::Mesh mesh;
  std::vector<Vector3> exhausts;
  float reach = 0;  // farthest vertex from the origin
};

// The main wings' outline. Neighbouring levels take different ones, so that a merge shows a
// new outline in the bag and not a longer copy of the ship before.
enum class Planform {
  Straight,  // short sweep, broad tips
  Swept,     // raked back, narrow tips
  Delta,     // a long root tapering to a point at the tail
  Forward,   // set back on the hull, tips swept ahead of the roots
  Cranked,   // an inner panel and a more raked outer one
};

// What the level adds beyond its look: the look's four numbers size the hull, count the wing
// pairs and the drives and pick the material; the parts below tell one level's outline from its
// neighbours'. Levels past the table keep the last row.
struct Form {
  Planform wing;
  bool dorsal;    // one fin on the centre line
  bool twinFins;  // a canted pair near the tail
  bool strakes;   // blades running forward from the wing roots
  bool tipFins;   // fins at the wing tips
  bool prongs;    // a pair of prongs past the nose
  bool spine;     // a row of blades down the deck
  bool ring;      // a ring around the hull's middle
  float nose;     // nose length, times the usual
};

Form FormOf(int level) {
  using W = Planform;
  static const Form kForms[] = {
      {W::Swept, false, false, false, false, false, false, false, 1.f},   // 1 a bare dart
      {W::Straight, false, false, false, false, false, false, false, 1.f},  // 2
      {W::Swept, true, false, false, false, false, false, false, 1.f},      // 3
      {W::Delta, true, false, false, false, false, false, false, 1.f},     // 4
      {W::Forward, true, false, false, false, false, false, false, 1.25f},  // 5
      {W::Swept, false, true, false, false, false, false, false, 1.2f},      // 6
      {W::Delta, true, false, true, false, false, false, false, 0.9f},      // 7
      {W::Forward, false, true, false, false, false, false, false, 1.2f},   // 8
      {W::Cranked, false, true, true, false, false, false, false, 1.f},     // 9
      {W::Delta, true, false, true, true, false, false, false, 1.f},        // 10
      {W::Forward, false, true, false, true, false, false, false, 1.2f},    // 11
      {W::Cranked, false, true, true, true, false, false, false, 1.2f},      // 12
      {W::Delta, false, true, false, true, true, true, false, 1.f},         // 13
      {W::Cranked, false, true, true, true, true, true, true, 1.05f},       // 14
  };
  constexpr int kCount = static_cast<int>(sizeof(kForms) / sizeof(kForms[0]));
  return kForms[std::clamp(level, 1, kCount) - 1];
}

// Where the parts go, all from the look and the level.
struct Plan {
  int level, segments, pairs, engines, tier;
  float g;          // overall growth with the level
  float W, H;       // hull half width and half height
  float segLen;     // one hull module
  float bodyEnd;    // z of the nose's base (the tail is at 0)
  float noseLen;
  Form form;
};

Plan PlanOf(const ShipLook& look, int level) {
  Plan p;
  p.level = std::clamp(level, 1, 99);
  p.segments = std::clamp(look.hullSegments, 1, 12);
  p.pairs = std::clamp((look.wings + 1) / 2, 0, 4);
  p.engines = std::clamp(look.engines, 1, 4);
  p.tier = std::clamp(look.colourTier, 0, 4);
  p.g = 1.f + 0.05f * static_cast<float>(p.level - 1);
  p.W = 0.34f * p.g;
  p.H = 0.23f * p.g;
  p.segLen = 0.62f + 0.015f * static_cast<float>(p.level);
  p.bodyEnd = 0.3f + static_cast<float>(p.segments) * p.segLen;
  p.form = FormOf(p.level);
  p.noseLen = (0.8f + 0.05f * static_cast<float>(p.level)) * p.form.nose;
  return p;
}

// The hull cross-section, right half, top to keel: a flat deck, a chine, a narrower keel.
constexpr Vector2 kProfile[] = {{0, 1},         {0.3f, 0.98f},    {0.7f, 0.8f},  {1, 0.22f},
                                {0.86f, -0.38f}, {0.46f, -0.76f}, {0, -0.84f}};

struct Station {
  float z, w, h, y;  // z, half width, half height, centre height
  bool trim;         // the band from this station to the next is trim
};

std::vector<Vector3> ProfileRing(const Station& s) {
  std::vector<Vector3> r;
  for (const Vector2& q : kProfile) r.push_back({q.x * s.w, s.y + q.y * s.h, s.z});
  return r;
}

Shape Build(const ShipLook& look, int level) {
  const Plan P = PlanOf(look, level);
  const Palette pal = PaletteOf(P.tier);
  Builder b(pal.sparkle);
  const Paint hull{pal.hull};
  const Paint trim{pal.trim, pal.trimEmission, pal.trimEmission == 0, false};
  const Paint dark{pal.dark, 0, true, false};
  const Paint glass{pal.glass, 0.6f, false, false};
  const Paint glow{pal.glow, 1.f, false, false};
  const Paint light{pal.light, 0.9f, false, false};
  std::vector<Vector3> exhausts;

  // ---- hull: a loft from the tail plate to the nose tip ----
  std::vector<Station> st;
  st.push_back({0, P.W * 0.8f, P.H * 0.82f, 0, true});
  for (int i = 0; i < P.segments; ++i) {
    float z0 = 0.3f + static_cast<float>(i) * P.segLen;
    // A gentle spindle: the modules nearer the middle are a little wider.
    float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(P.segments);
    float w = P.W * (0.93f + 0.28f * t * (1 - t));
    st.push_back({z0, w * 0.84f, P.H * 0.9f, 0, true});
    st.push_back({z0 + 0.1f * P.segLen, w, P.H, 0, false});
    st.push_back({z0 + 0.9f * P.segLen, w, P.H, 0, true});
  }
  st.push_back({P.bodyEnd, P.W * 0.84f, P.H * 0.9f, 0, false});
  st.push_back({P.bodyEnd + 0.38f * P.noseLen, P.W * 0.7f, P.H * 0.74f, -0.04f * P.H, false});
  st.push_back({P.bodyEnd + 0.74f * P.noseLen, P.W * 0.36f, P.H * 0.46f, -0.1f * P.H, false});
  st.push_back({P.bodyEnd + P.noseLen, 0, 0, -0.14f * P.H, false});
  std::vector<std::vector<Vector3>> rings;
  for (const Station& s : st) rings.push_back(ProfileRing(s));
  b.Loft(rings, 0, 0, [&](size_t i, size_t j) -> Paint {
    if (st[i].trim) return trim;
    if (j == 0 && i + 4 < st.size()) return trim;  // a stripe down the spine of every module
    return hull;
  });
  // The tail plate.
  b.Cap(rings.front(), {0, 0, 0}, dark, {0, 0, -1});

  // Deck height at z, for parts that sit on top.
  auto deckY = [&](float z) {
    for (size_t i = 0; i + 1 < st.size(); ++i)
      if (z <= st[i + 1].z) {
        float t = (z - st[i].z) / std::max(1e-4f, st[i + 1].z - st[i].z);
        float y0 = st[i].y + st[i].h, y1 = st[i + 1].y + st[i + 1].h;
        return y0 + (y1 - y0) * std::clamp(t, 0.f, 1.f);
      }
    return st.back().y;
  };

  // ---- windows: one lit strip on each module's upper side ----
  for (int i = 0; i < P.segments; ++i) {
    const Station& s = st[static_cast<size_t>(2 + 3 * i)];
    float za = s.z + 0.12f * P.segLen, zb = s.z + 0.5f * P.segLen;
    Vector3 p0{kProfile[2].x * s.w, kProfile[2].y * s.h, 0}, p1{kProfile[3].x * s.w, kProfile[3].y * s.h, 0};
    Vector3 out = Cross(p1 - p0, {0, 0, 1});  // the facet's outward direction
    out = out / out.Magnitude();
    Vector3 u0 = p0 + (p1 - p0) * 0.25f + out * 0.012f, u1 = p0 + (p1 - p0) * 0.62f + out * 0.012f;
    b.Quad({u0.x, u0.y, za}, {u0.x, u0.y, zb}, {u1.x, u1.y, zb}, {u1.x, u1.y, za}, light, out);
  }

  // ---- canopy: a faceted glass blister where the last module meets the nose ----
  {
    const float cz0 = P.bodyEnd - 0.55f * P.segLen, cz3 = P.bodyEnd + 0.5f * P.noseLen;
    const float cw = P.W * 0.46f, ch = P.H * 0.55f;
    const float zs[] = {cz0, cz0 + (cz3 - cz0) * 0.3f, cz0 + (cz3 - cz0) * 0.7f, cz3};
    const float ks[] = {0.45f, 1.f, 0.8f, 0.2f};
    std::vector<std::vector<Vector3>> cr;
    for (int k = 0; k < 4; ++k) {
      float y = deckY(zs[k]) - 0.04f * P.H;
      float kk = ks[k];
      cr.push_back({{0, y + ch * kk, zs[k]}, {cw * 0.55f * kk, y + ch * 0.8f * kk, zs[k]}, {cw * kk, y, zs[k]}});
    }
    float cyMid = deckY(zs[1]);
    b.Loft(cr, 0, cyMid - ch, [&](size_t, size_t) { return glass; });
    b.Cap(cr.front(), {0, cr.front()[2].y, zs[0]}, glass, {0, 0, -1});
    b.Cap(cr.back(), {0, cr.back()[2].y, zs[3]}, glass, {0, 0, 1});
  }

  // ---- wings ----
  struct WingSpec {
    float rootX, rootY, zLead, chord, span, sweep, tipChord, thick, dihedral;
  };
  auto wing = [&](const WingSpec& w, bool tipLight) {
    auto section = [&](float x, float y, float zl, float c, float t) {
      // Leading edge, a narrow front facet, the upper ridge, trailing edge, lower ridge.
      return std::vector<Vector3>{{x, y, zl},     {x, y + 0.55f * t, zl - 0.12f * c}, {x, y + t, zl - 0.45f * c},
                                  {x, y, zl - c}, {x, y - 0.4f * t, zl - 0.45f * c}};
    };
    std::vector<Vector3> r = section(w.rootX, w.rootY, w.zLead, w.chord, w.thick);
    std::vector<Vector3> t = section(w.rootX + w.span, w.rootY + w.span * w.dihedral, w.zLead - w.sweep, w.tipChord,
                                     w.thick * 0.4f);
    b.Quad(r[0], r[1], t[1], t[0], trim, {0, 1, 0.6f});  // a trim-coloured leading edge
    b.Quad(r[1], r[2], t[2], t[1], hull, {0, 1, 0.1f});
    b.Quad(r[2], r[3], t[3], t[2], Paint{Scaled(pal.hull, 0.9f)}, {0, 1, -0.3f});
    b.Quad(r[3], r[4], t[4], t[3], hull, {0, -1, -0.3f});
    b.Quad(r[4], r[0], t[0], t[4], hull, {0, -1, 0.3f});
    b.Tri(t[0], t[1], t[2], tipLight ? light : trim, {1, 0, 0});
    b.Tri(t[0], t[2], t[3], tipLight ? light : trim, {1, 0, 0});
    b.Tri(t[0], t[3], t[4], tipLight ? light : trim, {1, 0, 0});
  };
  const Form& F = P.form;
  const float mainSpan = 0.7f + 0.42f * P.g + 0.07f * static_cast<float>(P.segments);
  const float body = P.bodyEnd - 0.3f;  // the modules' length
  // Every outline reaches out as far, so the ship's width grows with the level alone.
  const float reach = 1.2f * mainSpan;
  WingSpec mainWing{P.W * 0.8f, -0.15f * P.H, 0, 0, reach, 0, 0, 0.09f * P.g, 0.06f};
  WingSpec outer{};
  const bool cranked = F.wing == Planform::Cranked && P.pairs >= 1;
  switch (F.wing) {
    case Planform::Straight:
      mainWing.zLead = 0.3f + 0.7f * body;
      mainWing.chord = 0.3f + 0.5f * body;
      mainWing.sweep = 0.2f * mainWing.chord;
      mainWing.tipChord = 0.6f * mainWing.chord;
      mainWing.dihedral = 0.03f;
      break;
    case Planform::Swept:
      mainWing.zLead = 0.3f + 0.8f * body;
      mainWing.chord = 0.25f + 0.5f * body;
      mainWing.sweep = 1.1f * mainWing.chord;
      mainWing.tipChord = 0.28f * mainWing.chord;
      break;
    case Planform::Delta:
      mainWing.zLead = 0.3f + 0.92f * body;
      mainWing.chord = 0.3f + 0.86f * body;
      mainWing.sweep = 0.9f * mainWing.chord;
      mainWing.tipChord = 0.1f * mainWing.chord;
      mainWing.dihedral = 0.02f;
      break;
    case Planform::Forward:
      mainWing.zLead = 0.3f + 0.42f * body;
      mainWing.chord = 0.25f + 0.42f * body;
      mainWing.sweep = -0.8f * mainWing.chord;
      mainWing.tipChord = 0.45f * mainWing.chord;
      mainWing.dihedral = 0.1f;
      break;
    case Planform::Cranked:
      mainWing.zLead = 0.3f + 0.72f * body;
      mainWing.chord = 0.25f + 0.5f * body;
      mainWing.span = 0.62f * reach;
      mainWing.sweep = 0.62f * mainWing.chord;
      mainWing.tipChord = 0.3f * mainWing.chord;
      outer = {mainWing.rootX + mainWing.span, mainWing.rootY + mainWing.span * mainWing.dihedral,
               mainWing.zLead - mainWing.sweep, mainWing.tipChord, reach - mainWing.span, 0, 0,
               mainWing.thick * 0.4f, 0.12f};
      outer.sweep = 1.2f * outer.chord;
      outer.tipChord = 0.45f * outer.chord;
      break;
  }
  if (P.pairs >= 1) wing(mainWing, !cranked);
  if (cranked) wing(outer, true);
  if (F.wing == Planform::Forward && P.pairs >= 1) {  // a spike under each tip, pointing past it
    const float r = 0.07f * P.g;
    const float x = mainWing.rootX + mainWing.span - r, y = mainWing.rootY + mainWing.span * mainWing.dihedral - r;
    const float zTip = mainWing.zLead - mainWing.sweep;
    const float z0 = zTip - mainWing.tipChord, z1 = zTip + 0.45f * body;
    const std::vector<std::vector<Vector3>> spike = {Ring(x, y, z0, r, r, 6), Ring(x, y, z1, 0.f, 0.f, 6)};
    b.Loft(spike, x, y, [&](size_t, size_t j) { return j % 2 == 0 ? trim : hull; });
    b.Cap(spike.front(), {x, y, z0}, dark, {0, 0, -1});
  }
  const WingSpec& tipWing = cranked ? outer : mainWing;
  // Strakes run forward from the main wings' roots along the hull.
  if (F.strakes && P.pairs >= 1) {
    const float y = mainWing.rootY + 0.3f * mainWing.thick, t = 0.03f * P.g;
    const float zA = mainWing.zLead - 0.1f * mainWing.chord, zB = P.bodyEnd - 0.2f * P.segLen;
    const float xIn = P.W * 0.85f, xOut = P.W + 0.16f + 0.14f * P.g;
    Vector3 a{xIn, y, zB}, c{xOut, y, zA}, d{xIn, y, zA};
    b.Tri(a, c, d, hull, {0, 1, 0});
    b.Tri(a + Vector3{0, -t, 0}, c + Vector3{0, -t, 0}, d + Vector3{0, -t, 0}, hull, {0, -1, 0});
    b.Quad(a, c, c + Vector3{0, -t, 0}, a + Vector3{0, -t, 0}, trim, {1, 0, 0.6f});
  }
  if (P.pairs >= 2) {  // canards where the nose begins
    float c = 0.4f + 0.08f * static_cast<float>(P.segments);
    wing({P.W * 0.7f, 0.05f * P.H, P.bodyEnd + 0.35f * P.noseLen, c, mainSpan * 0.55f, 0.7f * c, 0.35f * c,
          0.07f * P.g, 0.05f},
         false);
  }
  if (P.pairs >= 3) {  // tail planes raised in a V, reaching back past the tail
    float c = 0.45f + 0.18f * (P.bodyEnd - 0.3f);
    wing({P.W * 0.6f, 0.3f * P.H, 0.1f + c * 0.45f, c, 0.6f + 0.35f * P.g, 1.1f * c, 0.35f * c, 0.07f * P.g, 0.42f},
         false);
  }
  if (P.pairs >= 4) {  // upper blades, swept forward past the main wings' tips
    float c = 0.3f + 0.2f * (P.bodyEnd - 0.3f);
    wing({P.W * 0.55f, 0.75f * P.H, 0.3f + 0.6f * (P.bodyEnd - 0.3f), c, mainSpan * 1.15f, -0.6f * c, 0.4f * c,
          0.06f * P.g, 0.12f},
         true);
  }

  // ---- engines ----
  auto pod = [&](float cx, float cy, float zBack, float len, float r, bool centre) {
    // Nozzle at the back, a long body, a blunt cone at the front.
    const float zs[] = {zBack, zBack + 0.12f * len, zBack + 0.72f * len, zBack + 0.9f * len, zBack + len};
    const float ks[] = {0.82f, 1.f, 1.f, 0.72f, 0.22f};
    std::vector<std::vector<Vector3>> pr;
    for (int k = 0; k < 5; ++k)
      pr.push_back(centre ? HalfRing(cy, zs[k], r * ks[k], r * ks[k]) : Ring(cx, cy, zs[k], r * ks[k], r * ks[k], 8));
    b.Loft(pr, cx, cy, [&](size_t i, size_t j) -> Paint {
      if (i == 0) return dark;
      if (i == 2) return trim;
      return (j % 2 == 0) ? hull : Paint{Scaled(pal.hull, 0.86f)};
    });
    // The glowing nozzle: a dark lip and a bright recessed core.
    std::vector<Vector3> core;
    for (const Vector3& v : pr.front()) core.push_back({cx + (v.x - cx) * 0.72f, cy + (v.y - cy) * 0.72f, zBack + 0.02f});
    for (size_t j = 0; j + 1 < core.size(); ++j)
      b.Quad(pr.front()[j], pr.front()[j + 1], core[j + 1], core[j], dark, {0, 0, -1});
    b.Cap(core, {cx, cy, zBack + 0.04f}, glow, {0, 0, -1});
    exhausts.push_back({cx, cy, zBack});
  };
  const float podR = 0.12f + 0.045f * P.g;
  const bool tailEngine = P.engines != 2;
  if (tailEngine) {
    // Alone it is the ship's only drive; between side pods it is the big main drive.
    float r = P.H * (P.engines == 1 ? 0.62f : 0.95f);
    float out = P.engines == 1 ? 0.32f : 0.6f;
    pod(0, -0.05f * P.H, -out, out + 0.4f, r, true);
  } else {  // a closed vent on the tail plate
    std::vector<Vector3> vent = HalfRing(0, -0.01f, P.W * 0.35f, P.H * 0.3f);
    b.Cap(vent, {0, 0, -0.01f}, Paint{Scaled(pal.glow, 0.5f), 0.5f, false, false}, {0, 0, -1});
  }
  if (P.engines >= 2) {  // side pods along the rear of the hull
    float len = 0.55f + 0.45f * P.bodyEnd;
    pod(P.W * 0.92f + podR * 0.7f, -0.12f * P.H, -0.28f, std::min(len, P.bodyEnd + 0.1f), podR, false);
  }
  if (P.engines >= 4 && P.pairs >= 1) {  // pods hung under the main wings
    // Nearer the root under a delta, whose outer panel is too narrow to carry a pod.
    float f = P.form.wing == Planform::Delta ? 0.4f : 0.55f;
    float x = mainWing.rootX + f * mainWing.span;
    float chordAt = mainWing.chord + (mainWing.tipChord - mainWing.chord) * f;
    float zl = mainWing.zLead - f * mainWing.sweep;
    float y = mainWing.rootY + f * mainWing.span * mainWing.dihedral - podR * 0.55f;
    // A delta's chord is long enough to hold the pod, nozzle at its trailing edge.
    const bool delta = P.form.wing == Planform::Delta;
    float len = chordAt * (delta ? 1.1f : 2.f);
    pod(x, y, zl - chordAt - (delta ? 0.f : 0.3f * len), len, podR * 1.05f, false);
  }

  // ---- fins ----
  auto fin = [&](float x, float yBase, float zLead, float chord, float height, float sweep, float cant, float thick,
                 bool centre) {
    Vector3 rl{x, yBase, zLead}, rt{x, yBase, zLead - chord};
    Vector3 tl{x + cant * height, yBase + height, zLead - sweep}, tt{x + cant * height, yBase + height, zLead - sweep - 0.45f * chord};
    Vector3 side{1, -cant, 0};  // the fin's right face
    side = side / side.Magnitude();
    Vector3 o = side * (thick * 0.5f), ot = side * (thick * 0.2f);
    b.Quad(rl + o, rt + o, tt + ot, tl + ot, hull, side);
    b.Quad(tl + ot, tt + ot, tt, tl, trim, {0, 1, 0});  // the fin's top edge
    b.Quad(rl + o, tl + ot, tl, rl, trim, {0, 0, 1});   // the leading edge
    if (!centre) {
      b.Quad(rl - o, rt - o, tt - ot, tl - ot, hull, -side);
      b.Quad(tl - ot, tt - ot, tt, tl, trim, {0, 1, 0});
      b.Quad(rl - o, tl - ot, tl, rl, trim, {0, 0, 1});
    }
  };
  const float finH = 0.32f + 0.07f * P.g;
  const float finChord = 0.32f + 0.12f * P.bodyEnd;
  if (F.dorsal) fin(0, P.H * 0.95f, 0.3f + finChord, finChord, finH, finChord * 0.7f, 0, 0.05f, true);
  if (F.twinFins)
    fin(P.W * 0.5f, P.H * 0.85f, 0.25f + finChord, finChord, finH * 1.1f, finChord * 0.75f, 0.38f, 0.05f, false);
  if (F.tipFins && P.pairs >= 1) {
    float x = tipWing.rootX + tipWing.span, y = tipWing.rootY + tipWing.span * tipWing.dihedral;
    float zl = tipWing.zLead - tipWing.sweep;
    fin(x, y - 0.35f * finH, zl + 0.1f, tipWing.tipChord * 1.6f, finH * 1.5f, tipWing.tipChord * 1.1f, 0.12f, 0.05f,
        false);
  }
  if (F.prongs) {  // prongs reaching past the nose
    const float x = P.W * 0.72f, y = -0.05f * P.H;
    const float z0 = P.bodyEnd - 0.4f * P.segLen, z1 = P.bodyEnd + P.noseLen * 1.05f;
    const float r = 0.07f * P.g;
    std::vector<std::vector<Vector3>> pr = {Ring(x, y, z0, r, r, 6), Ring(x + 0.04f, y, z0 + (z1 - z0) * 0.6f, r, r, 6),
                                            Ring(x, y, z1, 0.f, 0.f, 6)};
    b.Loft(pr, x, y, [&](size_t i, size_t) { return i == 0 ? trim : Paint{pal.trim, std::max(0.4f, pal.trimEmission), false, false}; });
    b.Cap(pr.front(), {x, y, z0}, trim, {0, 0, -1});
  }
  if (F.spine) {  // a row of blades down the deck, tallest amidships
    const float zBack = 0.35f + finChord, zFront = P.bodyEnd - 0.6f * P.segLen;
    const int blades = 3 + P.segments / 3;
    const float step = (zFront - zBack) / static_cast<float>(blades);
    for (int k = 0; k < blades; ++k) {
      const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(blades);
      const float z = zBack + step * (static_cast<float>(k) + 0.9f);
      fin(0, deckY(z) - 0.05f * P.H, z, 0.8f * step, finH * (0.55f + 1.4f * t * (1 - t)), 0.7f * step, 0, 0.045f,
          true);
    }
  }
  if (F.ring) {  // a ring around the hull ahead of the wings, held by a strut on each side
    const float z0 = 0.3f + 0.8f * body, z1 = z0 + 0.36f * P.segLen;
    const float rx = P.W * 2.6f, ry = P.H * 3.f, t = 0.16f * P.g;
    const std::vector<Vector3> o0 = HalfRing(0, z0, rx, ry), o1 = HalfRing(0, z1, rx, ry);
    const std::vector<Vector3> i0 = HalfRing(0, z0, rx - t, ry - t), i1 = HalfRing(0, z1, rx - t, ry - t);
    const Paint band{pal.trim, std::max(0.5f, pal.trimEmission), false, false};
    for (size_t j = 0; j + 1 < o0.size(); ++j) {
      const Vector3 mo = (o0[j] + o0[j + 1]) * 0.5f, mi = (i0[j] + i0[j + 1]) * 0.5f;
      b.Quad(o0[j], o0[j + 1], o1[j + 1], o1[j], hull, {mo.x, mo.y, 0});
      b.Quad(i0[j], i0[j + 1], i1[j + 1], i1[j], dark, {-mi.x, -mi.y, 0});
      b.Quad(o1[j], o1[j + 1], i1[j + 1], i1[j], band, {0, 0, 1});
      b.Quad(o0[j], o0[j + 1], i0[j + 1], i0[j], band, {0, 0, -1});
    }
    // The strut: a flat bar from the hull's side to the ring's.
    const float xa = P.W * 0.9f, xb = rx - 0.5f * t, h = 0.05f * P.g, za = z0 + 0.03f, zb = z1 - 0.03f;
    b.Quad({xa, h, za}, {xb, h, za}, {xb, h, zb}, {xa, h, zb}, hull, {0, 1, 0});
    b.Quad({xa, -h, za}, {xb, -h, za}, {xb, -h, zb}, {xa, -h, zb}, dark, {0, -1, 0});
    b.Quad({xa, h, zb}, {xb, h, zb}, {xb, -h, zb}, {xa, -h, zb}, trim, {0, 0, 1});
    b.Quad({xa, h, za}, {xb, h, za}, {xb, -h, za}, {xa, -h, za}, trim, {0, 0, -1});
  }

  b.Mirror();

  Shape s;
  s.mesh = std::move(b.mesh);
  // Centre along z: the turntable spins the model about its middle.
  float zMin = 1e9f, zMax = -1e9f;
  for (const Vector3& v : s.mesh.vertices) {
    zMin = std::min(zMin, v.z);
    zMax = std::max(zMax, v.z);
  }
  const float shift = -0.5f * (zMin + zMax);
  for (Vector3& v : s.mesh.vertices) {
    v.z += shift;
    s.reach = std::max(s.reach, v.Magnitude());
  }
  for (Vector3& e : exhausts) {
    e.z += shift;
    s.exhausts.push_back(e);
    if (e.x != 0) s.exhausts.push_back({-e.x, e.y, e.z});
  }
  return s;
}

// ---- icon painting ----

// Straight-alpha colour c composited over pixel d.
void Over(uint8_t* d, Color c) {
  float a = std::clamp(c.a, 0.f, 1.f);
  if (a <= 0) return;
  float da = d[3] / 255.f;
  float keep = da * (1 - a);
  float oa = a + keep;
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  d[0] = byte((c.r * a + d[0] / 255.f * keep) / oa);
  d[1] = byte((c.g * a + d[1] / 255.f * keep) / oa);
  d[2] = byte((c.b * a + d[2] / 255.f * keep) / oa);
  d[3] = byte(oa);
}

// A soft elliptical glow: full at the centre, nothing at the rim.
void PaintGlow(std::vector<uint8_t>& px, Vector2 c, Vector2 r, Color col) {
  const int n = kIconSize;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - c.x) / r.x, dy = (static_cast<float>(y) + 0.5f - c.y) / r.y;
      float d2 = dx * dx + dy * dy;
      if (d2 >= 1) continue;
      float f = (1 - d2) * (1 - d2);
      Over(&px[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4], {col.r, col.g, col.b, col.a * f});
    }
}

// A tapering streak from a to b, width w at a, fading towards b.
void PaintStreak(std::vector<uint8_t>& px, Vector2 a, Vector2 b, float w, Color col) {
  const int n = kIconSize;
  Vector2 ab = b - a;
  float len2 = ab.x * ab.x + ab.y * ab.y;
  if (len2 < 1) return;
  // Only the pixels near the segment.
  const int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x) - w)), x1 = std::min(n, static_cast<int>(std::max(a.x, b.x) + w) + 1);
  const int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y) - w)), y1 = std::min(n, static_cast<int>(std::max(a.y, b.y) + w) + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      float t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2;
      if (t < 0 || t > 1) continue;
      Vector2 q = a + ab * t;
      float d = (p - q).Magnitude();
      float half = 0.5f * w * (1 - 0.7f * t);
      if (d >= half) continue;
      float f = (1 - d / half) * (1 - t);
      Over(&px[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4], {col.r, col.g, col.b, col.a * f});
    }
}

// A dark rim a few pixels wide around everything opaque, so the ship reads on any cell colour.
void PaintOutline(std::vector<uint8_t>& px, int radius, Color col) {
  const int n = kIconSize;
  std::vector<uint8_t> a(static_cast<size_t>(n) * n);
  for (size_t i = 0; i < a.size(); ++i) a[i] = px[i * 4 + 3];
  std::vector<std::pair<int, int>> disc;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (dx * dx + dy * dy <= radius * radius) disc.push_back({dx, dy});
  // Each pixel with some cover spreads it over the disc around it.
  std::vector<uint8_t> spread(a.size(), 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const uint8_t v = a[static_cast<size_t>(y) * n + static_cast<size_t>(x)];
      if (v == 0) continue;
      for (auto [dx, dy] : disc) {
        int xx = x + dx, yy = y + dy;
        if (xx < 0 || yy < 0 || xx >= n || yy >= n) continue;
        uint8_t& s = spread[static_cast<size_t>(yy) * n + static_cast<size_t>(xx)];
        s = std::max(s, v);
      }
    }
  // Behind what is there: paint the rim under the existing pixels.
  for (size_t i = 0; i < a.size(); ++i) {
    float ra = col.a * spread[i] / 255.f;
    if (ra <= 0) continue;
    uint8_t under[4] = {static_cast<uint8_t>(std::lround(col.r * 255)), static_cast<uint8_t>(std::lround(col.g * 255)),
                        static_cast<uint8_t>(std::lround(col.b * 255)), static_cast<uint8_t>(std::lround(ra * 255))};
    uint8_t* d = &px[i * 4];
    Color top{d[0] / 255.f, d[1] / 255.f, d[2] / 255.f, d[3] / 255.f};
    Over(under, top);
    std::copy(under, under + 4, d);
  }
}

}  // namespace

std::shared_ptr<ff::Mesh> BuildMesh(const ShipLook& look, int level) {
  return std::make_shared<ff::Mesh>(Build(look, level).mesh);
}

namespace {
Aura AuraOfShape(const Shape& s, const ShipLook& look, int level) {
  const Plan P = PlanOf(look, level);
  const Palette pal = PaletteOf(P.tier);
  Aura a;
  a.exhausts = s.exhausts;
  if (P.tier >= 2) {
    a.trail = 0.5f + 0.25f * static_cast<float>(P.tier - 1);
    a.trailColor = {pal.glow.r, pal.glow.g, pal.glow.b, 0.75f};
  }
  if (P.tier >= 3) {
    a.halo = true;
    Color c = P.tier >= 4 ? Mix(pal.glow, pal.trim, 0.35f) : pal.hull;
    a.color = {c.r, c.g, c.b, P.tier >= 4 ? 0.62f : 0.45f};
    a.radius = s.reach * 1.08f;
  }
  return a;
}
}  // namespace

Aura AuraOf(const ShipLook& look, int level) { return AuraOfShape(Build(look, level), look, level); }

Quaternion IconRotation() {
  // Yaw about the ship's own up first, then pitch so that the top faces the viewer.
  return Quaternion::AngleAxis(-56, {1, 0, 0}) * Quaternion::AngleAxis(-24, {0, 1, 0});
}

std::vector<uint8_t> RenderIcon(const ShipLook& look, int level, bool glow) {
  const int n = kIconSize;
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
  Shape s = Build(look, level);
  const Aura aura = AuraOfShape(s, look, level);
  const Quaternion q = IconRotation();

  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const Vector3& v : s.mesh.vertices) {
    Vector3 p = q * v;
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Bigger ships fill more of the icon, though less than in proportion, so that the first
  // ones stay readable: the largest shipped ship spans about 6.5 units in this view.
  const float extent = std::max({x1 - x0, y1 - y0, 1e-3f});
  const float fill = std::clamp(0.86f * std::pow(extent / 6.5f, 0.3f), 0.5f, 0.88f);
  const float ppu = fill * static_cast<float>(n) / extent;
  ff::MeshPictureView view;
  view.rotation = q;
  view.pixelsPerUnit = ppu;
  view.centre = {0.5f * static_cast<float>(n) - 0.5f * (x0 + x1) * ppu, 0.5f * static_cast<float>(n) + 0.5f * (y0 + y1) * ppu};
  auto toPx = [&](Vector3 v) {
    Vector3 p = q * v;
    return Vector2{view.centre.x + p.x * ppu, view.centre.y - p.y * ppu};
  };

  // The ship on its own layer first, rimmed, then laid over its glow.
  std::vector<uint8_t> ship(px.size(), 0);
  ff::PaintMeshPicture(s.mesh, view, n, n, ship.data());
  PaintOutline(ship, 2, {0.03f, 0.03f, 0.06f, 0.7f});

  if (glow && aura.halo) {
    Vector2 c{0.5f * static_cast<float>(n), 0.5f * static_cast<float>(n)};
    float r = 0.5f * static_cast<float>(n) * 0.98f;
    PaintGlow(px, c, {r, r}, aura.color);
  }
  if (glow && aura.trail > 0) {
    const Vector3 back = Vector3{0, 0, -1} * aura.trail;
    for (const Vector3& e : aura.exhausts)
      PaintStreak(px, toPx(e), toPx(e + back), 0.16f * ppu + 6, aura.trailColor);
  }
  for (size_t i = 0; i < px.size(); i += 4)
    Over(&px[i], {ship[i] / 255.f, ship[i + 1] / 255.f, ship[i + 2] / 255.f, ship[i + 3] / 255.f});
  return px;
}

namespace {

// The items that get an icon, in the catalogue's order; the others are named in the log.
std::vector<const ItemData_SO*> IconItems(const AllItem& items, bool log) {
  std::vector<const ItemData_SO*> out;
  for (const ItemRef& item : items.itemList) {
    if (!item) continue;
    if (item->icon.empty()) {
      if (log) ff::Log::Error("ship art: level " + std::to_string(item->itemLv) + " has no icon name, no icon made");
      continue;
    }
    if (!item->shipData) {
      if (log)
        ff::Log::Error("ship art: level " + std::to_string(item->itemLv) + " (icon \"" + item->icon +
                       "\") has no ship, no icon made");
      continue;
    }
    out.push_back(item.get());
  }
  return out;
}

// FNV-1a, 64 bits.
struct KeyHash {
  uint64_t h = 0xcbf29ce484222325ull;
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  }
  void Add(int64_t v) { Add(&v, sizeof v); }
};

uint64_t KeyOf(const std::vector<const ItemData_SO*>& icons) {
  KeyHash k;
  k.Add(kIconArtVersion);
  k.Add(kIconSize);
  k.Add(Script::GameSettings::ColourBlind() ? 1 : 0);
  k.Add(static_cast<int64_t>(icons.size()));
  for (const ItemData_SO* item : icons) {
    const ShipLook& look = item->shipData->look;
    k.Add(item->itemLv);
    k.Add(look.hullSegments);
    k.Add(look.wings);
    k.Add(look.engines);
    k.Add(look.colourTier);
  }
  return k.h;
}

// The pixels' check: eight bytes a step, so reading the cache stays a small part of a start.
uint64_t PixelsHash(const uint8_t* p, size_t n) {
  uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// The cache file: a header, then every icon's pixels in the items' order.
constexpr char kMagic[8] = {'F', 'F', 'S', 'H', 'I', 'P', 'I', 'C'};
struct CacheHeader {
  char magic[8];
  uint32_t artVersion;
  uint32_t iconSize;
  uint32_t count;
  uint32_t zero;
  uint64_t key;
  uint64_t pixelsHash;
};
constexpr size_t kIconBytes = static_cast<size_t>(kIconSize) * kIconSize * 4;

// The icons' pixels from a cache file, or false when it is not exactly the cache of these icons.
bool FromCache(const std::vector<uint8_t>& file, uint64_t key, size_t count) {
  CacheHeader h;
  if (file.size() != sizeof h + count * kIconBytes) return false;
  std::memcpy(&h, file.data(), sizeof h);
  return std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.artVersion == kIconArtVersion &&
         h.iconSize == static_cast<uint32_t>(kIconSize) && h.count == count && h.zero == 0 && h.key == key &&
         h.pixelsHash == PixelsHash(file.data() + sizeof h, count * kIconBytes);
}

}  // namespace

uint64_t IconCacheKey(const AllItem& items) { return KeyOf(IconItems(items, false)); }

int RegisterIcons(const AllItem& items, IconCache cache) {
  const std::vector<const ItemData_SO*> icons = IconItems(items, true);
  const uint64_t key = KeyOf(icons);
  std::vector<uint8_t> file;
  bool cached = cache == IconCache::dataFolder && Script::SaveManager::ReadDataFile(kIconCacheFile, file) &&
                FromCache(file, key, icons.size());
  if (!cached) {
    if (cache == IconCache::dataFolder && !file.empty())
      ff::Log::Info(std::string("ship art: ") + kIconCacheFile + " is stale or damaged; painting the icons again");
    CacheHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.artVersion = kIconArtVersion;
    h.iconSize = static_cast<uint32_t>(kIconSize);
    h.count = static_cast<uint32_t>(icons.size());
    h.key = key;
    file.assign(sizeof h + icons.size() * kIconBytes, 0);
    for (size_t i = 0; i < icons.size(); ++i) {
      const std::vector<uint8_t> px = RenderIcon(icons[i]->shipData->look, icons[i]->itemLv);
      std::copy(px.begin(), px.end(), file.begin() + static_cast<std::ptrdiff_t>(sizeof h + i * kIconBytes));
    }
    h.pixelsHash = PixelsHash(file.data() + sizeof h, icons.size() * kIconBytes);
    std::memcpy(file.data(), &h, sizeof h);
    if (cache == IconCache::dataFolder && !Script::SaveManager::WriteDataFile(kIconCacheFile, file))
      ff::Log::Info(std::string("ship art: ") + kIconCacheFile + " could not be written; the icons are painted each start");
  }
  int made = 0;
  for (size_t i = 0; i < icons.size(); ++i)
    if (ff::CreateTexture(icons[i]->icon, kIconSize, kIconSize, file.data() + sizeof(CacheHeader) + i * kIconBytes) !=
        ff::kNoTexture)
      ++made;
  return made;
}

}  // namespace Script::Merge::ShipArt
