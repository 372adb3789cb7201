// The painter: walks a world after its frame and fills the draw list.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/registry.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/view.h"

namespace ff {
namespace {

// Turns a world into draw commands in three stages: what the cameras see, then the canvases, then
// the toast, tagged World, Screen and Toast. BuildDrawList orders the cameras, and for each one
// PaintCamera collects visible components, sorts them and hands them to the drawing function for
// their type. Canvases go through WalkCanvasTree instead, which carries alpha and clip down the
// tree while the visitor in PaintCanvas lays out and paints each object. The working lists sit in
// one shared Scratch, so a build must finish before another begins.
constexpr float kW = kScreenWidth, kH = kScreenHeight;

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
Vector3 Normalized(Vector3 v) {
  float m = v.Magnitude();
  return m > 1e-12f ? v / m : Vector3{0, 0, 0};
}
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Wrap180(float d) {
  d = std::fmod(d, 360.f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

struct WorldItem {
  Component* c;
  int order;
  float depth;
  uint32_t seq;
};

// Working lists kept between frames so that their storage is reused. Some hold raw pointers, so
// they are refilled before they are read. DrawMesh may overwrite projected, shaded and tris while
// PaintCamera is still looping over items, because the two share no list.
struct Scratch {
  std::vector<Camera*> cameras;
  std::vector<WorldItem> items;
  std::vector<Canvas*> canvases;
  std::vector<Vector3> projected;
  std::vector<Color> shaded;
  std::vector<std::pair<float, uint32_t>> tris;
};

Scratch& S() {
  static Scratch s;
  return s;
}

// ---- world layer ----

void CollectWorld(GameObject* go, const Camera& cam, std::vector<WorldItem>& out) {
  if (!go->activeSelf() || go->destroyPending()) return;
  // Looked for in a pass of its own, so a canvas listed after a renderer still keeps that renderer
  // out of the world layer. A disabled canvas stops the walk as well, since enabled() is not
  // asked.
  for (const auto& c : go->components()) {
    Component* comp = c.get();
    if (dynamic_cast<Canvas*>(comp)) return;  // the UI layer paints this subtree
  }
  for (const auto& c : go->components()) {
    Component* comp = c.get();
    if (!comp->enabled()) continue;
    int order = 0, layer = -1;
    if (auto* r = dynamic_cast<Renderer*>(comp)) {
      order = r->sortingOrder;
      layer = r->layer;
    } else if (auto* p = dynamic_cast<ParticleEffect*>(comp)) {
      if (p->AliveCount() == 0) continue;
      order = p->sortingOrder;
      layer = p->layer;
    } else {
      continue;
    }
    if (layer < 0 || layer > 31 || !(cam.cullingMask & (1u << layer))) continue;
    float depth = cam.ToView(go->transform.Position()).z;
    if (depth < cam.nearClip || depth > cam.farClip) {
      if (!dynamic_cast<MeshRenderer*>(comp)) continue;  // a mesh is clipped per triangle
    }
    out.push_back({comp, order, depth, static_cast<uint32_t>(out.size())});
  }
  const auto& kids = go->children();
  for (size_t i = 0; i < kids.size(); ++i) CollectWorld(kids[i], cam, out);
}

// Tests the circle around the quad, which holds at whatever angle it is turned. A 30 by 40 quad
// has a radius of 25, so with its centre at x = -20 it still reaches x = 5 and is kept.
bool OnScreen(Vector2 centre, Vector2 size) {
  float r = 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
  return centre.x + r >= 0 && centre.x - r <= kW && centre.y + r >= 0 && centre.y - r <= kH;
}

// The angle is negated because world y points up and screen y points down. An object at 30 degrees
// under a camera at 10 gives -20.
float ScreenRotation(const Camera& cam, const Transform& t) {
  return Wrap180(-(t.EulerAngles().z - cam.gameObject()->transform.EulerAngles().z));
}

void DrawSprite(const Camera& cam, const SpriteRenderer& sr, float depth, DrawList& out) {
  const Transform& t = sr.gameObject()->transform;
  Vector3 sc = cam.WorldToScreenPoint(t.Position());
  float ppu = cam.PixelsPerUnit(depth);
  Vector3 ls = t.LossyScale();
  QuadCommand q;
  q.texture = sr.sprite.texture;
  q.source = sr.sprite.source;
  if (!q.texture && sr.material) {
    q.texture = sr.material->texture.texture;
    q.source = sr.material->texture.source;
  }
  q.centre = {sc.x, sc.y};
  q.size = {std::fabs(sr.size.x * ls.x) * ppu, std::fabs(sr.size.y * ls.y) * ppu};
  if (!OnScreen(q.centre, q.size)) return;
  q.rotation = ScreenRotation(cam, t);
  q.color = sr.EffectiveColor();
  // The size above has lost the sign of the scale, so a negative scale becomes a flip here. Two
  // mirrors cancel: flipX together with a negative x scale draws the picture unflipped.
  q.flipX = sr.flipX != (ls.x < 0);
  q.flipY = sr.flipY != (ls.y < 0);
  if (q.color.a <= 0) return;
  out.AddQuad(DrawLayer::World, q);
}

void DrawWorldText(const Camera& cam, const TextRenderer& tr, float depth, DrawList& out) {
  if (tr.text.empty()) return;
  const Transform& t = tr.gameObject()->transform;
  Vector3 sc = cam.WorldToScreenPoint(t.Position());
  float ppu = cam.PixelsPerUnit(depth);
  Vector3 ls = t.LossyScale();
  TextCommand c;
  c.text = tr.text;
  c.fontSize = tr.fontSize * std::fabs(ls.y) * ppu;
  c.color = tr.EffectiveColor();
  float w = tr.size.x * std::fabs(ls.x) * ppu, h = tr.size.y * std::fabs(ls.y) * ppu;
  c.rect = {sc.x - w * 0.5f, sc.y - h * 0.5f, w, h};
  c.hAlign = tr.hAlign;
  c.vAlign = tr.vAlign;
  c.outline = tr.outline * ppu;
  c.outlineColor = tr.outlineColor;
  c.passing = true;  // in perspective: every distance a size of its own
  if (c.fontSize < 1 || c.color.a <= 0 || !OnScreen({sc.x, sc.y}, {std::max(w, c.fontSize * 4), std::max(h, c.fontSize)}))
    return;
  out.AddText(DrawLayer::World, c);
}

// Projects and shades every vertex, then keeps the triangles that pass the near and facing tests,
// sorts them far to near and copies them out in that order. The sort alone decides what covers
// what within the mesh, as the vertices written carry no depth.
void DrawMesh(const Camera& cam, const MeshRenderer& mr, DrawList& out) {
  const Mesh* mesh = mr.mesh.get();
  if (!mesh || mesh->vertices.empty() || mesh->triangles.empty()) return;
  if (!mesh->Valid()) return;  // checked again each frame: meshes are small and may be edited
  Scratch& s = S();
  const Transform& t = mr.gameObject()->transform;
  const size_t n = mesh->vertices.size();
  s.projected.resize(n);
  s.shaded.resize(n);
  Color base = mr.EffectiveColor();
  Material::Shader shader = mr.material ? mr.material->shader : Material::Shader::Unlit;
  float power = mr.material ? mr.material->GetFloat("_FresnelPower", 1.f) : 1.f;
  // The mesh's and the camera's placements once per mesh: each vertex then goes through the
  // same operations TransformPoint and WorldToScreenPoint apply, so the same bits.
  const Vector3 pos = t.Position();
  const Quaternion rot = t.Rotation();
  const Vector3 scale = t.LossyScale();
  const Transform& camT = cam.gameObject()->transform;
  const Quaternion camRot = camT.Rotation();
  const Quaternion camInv = camRot.Inverse();
  const Vector3 camPos = camT.Position();
  const float orthoPpu = cam.orthographic ? cam.PixelsPerUnit(0) : 0;
  const float focal = cam.orthographic ? 0 : CameraFocalPixels(cam);
  bool hasNormals = !mesh->normals.empty();
  bool hasEmission = !mesh->emission.empty();
  for (size_t i = 0; i < n; ++i) {
    Vector3 wp = pos + rot * Vector3::Scale(scale, mesh->vertices[i]);
    if (cam.pixelSpace) {
      s.projected[i] = wp;
    } else {
      Vector3 v = camInv * (wp - camPos);
      // With a positive nearClip, the clamp keeps a vertex at or behind the camera from dividing
      // by zero or flipping over. The unclamped v.z is what gets stored, so the near test further
      // down still drops that vertex's triangles.
      float ppu = cam.orthographic ? orthoPpu : focal / std::max(v.z, cam.nearClip);
      s.projected[i] = {kW * 0.5f + v.x * ppu, kH * 0.5f - v.y * ppu, v.z};
    }
    Color c = mesh->colors.empty() ? base : Mul(base, mesh->colors[i]);
    if (hasNormals && shader != Material::Shader::Unlit) {
      Vector3 nw = Normalized(rot * mesh->normals[i]);
      Vector3 toCam = cam.orthographic ? camRot * Vector3{0, 0, -1} : Normalized(camPos - wp);
      if (shader == Material::Shader::Lit) {
        c = ShadeLit(c, nw, toCam, hasEmission ? mesh->emission[i] : 0.f);
      } else {
        // rim is 0 where the surface faces the camera and 1 where it is seen edge on; the absolute
        // value treats both sides alike. With power 1 the alpha is scaled by 0.075 face on and by
        // 0.325 at the edge.
        float rim = 1 - std::fabs(Dot(nw, toCam));
        float glow = std::clamp(power * 0.25f * (0.3f + rim * rim), 0.f, 1.f);
        c.a *= glow;
      }
    }
    s.shaded[i] = c;
  }
  s.tris.clear();
  const auto& tri = mesh->triangles;
  for (size_t k = 0; k + 2 < tri.size(); k += 3) {
    const Vector3& a = s.projected[tri[k]];
    const Vector3& b = s.projected[tri[k + 1]];
    const Vector3& c = s.projected[tri[k + 2]];
    if (a.z < cam.nearClip || b.z < cam.nearClip || c.z < cam.nearClip) continue;
    // Twice the signed area. Corners (0,0), (10,0), (0,10) run clockwise on the screen and give
    // 100; swapping the last two gives -100. An area of 0 is dropped too unless the mesh is double
    // sided.
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!mesh->doubleSided && area <= 0) continue;  // clockwise on a y-down screen is front
    s.tris.push_back({(a.z + b.z + c.z) / 3.f, static_cast<uint32_t>(k)});
  }
  if (s.tris.empty()) return;
  // Farthest average depth first, so nearer triangles cover them. Equal depths fall back to the
  // position in the mesh, an order std::sort would not preserve by itself.
  std::sort(s.tris.begin(), s.tris.end(), [](const auto& x, const auto& y) {
    return x.first != y.first ? x.first > y.first : x.second < y.second;
  });
  TextureId tex = mr.material ? mr.material->texture.texture : kNoTexture;
  MeshVertex* verts = nullptr;
  uint32_t* idx = nullptr;
  out.AddMesh(DrawLayer::World, tex, static_cast<uint32_t>(n), static_cast<uint32_t>(s.tris.size() * 3), &verts, &idx);
  for (size_t i = 0; i < n; ++i) {
    verts[i].position = {s.projected[i].x, s.projected[i].y};
    verts[i].color = s.shaded[i];
    verts[i].uv = mesh->uv.empty() ? Vector2{0, 0} : mesh->uv[i];
  }
  for (size_t k = 0; k < s.tris.size(); ++k) {
    uint32_t f = s.tris[k].second;
    idx[k * 3] = tri[f];
    idx[k * 3 + 1] = tri[f + 1];
    idx[k * 3 + 2] = tri[f + 2];
  }
}

// Particles through a camera, or (cam == nullptr) in canvas pixels.
void DrawParticles(const Camera* cam, const ParticleEffect& pe, float alpha, DrawLayer layer, DrawList& out) {
  const auto& ps = pe.particles();
  for (int i = 0; i < pe.AliveCount(); ++i) {
    const ParticleEffect::Particle& p = ps[static_cast<size_t>(i)];
    // f runs from 0 at birth to 1 at the end of life. A size going from 10 to 2 is 8 at age 1 of
    // 4. A life of zero or less takes the end values and avoids the division.
    float f = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
    float size = pe.startSize + (pe.endSize - pe.startSize) * f;
    Color c{pe.startColor.r + (pe.endColor.r - pe.startColor.r) * f, pe.startColor.g + (pe.endColor.g - pe.startColor.g) * f,
            pe.startColor.b + (pe.endColor.b - pe.startColor.b) * f, pe.startColor.a + (pe.endColor.a - pe.startColor.a) * f};
    c.a *= alpha;
    if (c.a <= 0 || size <= 0) continue;
    QuadCommand q;
    q.texture = pe.sprite.texture;
    q.source = pe.sprite.source;
    q.rotation = p.rotation;
    q.color = c;
    if (cam) {
      Vector3 sc = cam->WorldToScreenPoint(p.position);
      // Dropped here because PixelsPerUnit clamps its distance, so a particle behind the camera
      // would still get a size.
      if (sc.z < cam->nearClip) continue;
      float px = size * cam->PixelsPerUnit(sc.z);
      q.centre = {sc.x, sc.y};
      q.size = {px, px};
    } else {
      q.centre = {p.position.x, p.position.y};
      q.size = {size, size};
    }
    if (!OnScreen(q.centre, q.size)) continue;
    out.AddQuad(layer, q);
  }
}

void PaintCamera(World& world, const Camera& cam, DrawList& out) {
  Scratch& s = S();
  s.items.clear();
  const auto& roots = world.roots();
  for (size_t i = 0; i < roots.size(); ++i) CollectWorld(roots[i], cam, s.items);
  // sortingOrder outranks distance: order 1 at depth 50 paints over order 0 at depth 5. seq
  // settles what is left, so equal items keep their hierarchy order, which std::sort does not
  // promise by itself.
  std::sort(s.items.begin(), s.items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;  // far first
    return a.seq < b.seq;
  });
  for (const WorldItem& it : s.items) {
    if (auto* sr = dynamic_cast<SpriteRenderer*>(it.c)) DrawSprite(cam, *sr, it.depth, out);
    else if (auto* tr = dynamic_cast<TextRenderer*>(it.c)) DrawWorldText(cam, *tr, it.depth, out);
    else if (auto* mr = dynamic_cast<MeshRenderer*>(it.c)) DrawMesh(cam, *mr, out);
    else if (auto* pe = dynamic_cast<ParticleEffect*>(it.c)) DrawParticles(&cam, *pe, 1.f, DrawLayer::World, out);
  }
}

// ---- screen layer ----

// Centre, size and angle of a rectangle on the screen (rotation kept, unlike ScreenRect).
void Placement(const RectTransform& rt, Vector2& centre, Vector2& size, float& rotation) {
  // The centre comes from the local rectangle, since the object's position need not lie in its
  // middle. A rectangle from (0,0), 100 by 40, at scale 2 and unrotated has its centre 100 right
  // of and 40 below the object and measures 200 by 80.
  Rect r = rt.LocalRect();
  const Transform& t = rt.gameObject()->transform;
  Vector3 c = t.TransformPoint({r.x + r.w * 0.5f, r.y + r.h * 0.5f, 0});
  Vector3 ls = t.LossyScale();
  centre = {c.x, c.y};
  size = {std::fabs(r.w * ls.x), std::fabs(r.h * ls.y)};
  rotation = Wrap180(t.EulerAngles().z);
}

// Whether a quad can show inside clip at all (a rotated one by its bounding circle).
bool MayShow(const QuadCommand& q, const UiClip& clip) {
  if (!clip.on) return true;
  Vector2 half = q.rotation == 0 ? Vector2{q.size.x * 0.5f, q.size.y * 0.5f}
                                 : Vector2{1, 1} * (0.5f * std::sqrt(q.size.x * q.size.x + q.size.y * q.size.y));
  return !Intersect(clip.rect, {q.centre.x - half.x, q.centre.y - half.y, half.x * 2, half.y * 2}).Empty();
}

// A nine-slice picture as up to nine quads: the corners at their size, the edges stretched along
// them, the middle both ways. The cuts fall on whole screen pixels, so the pieces meet without a
// seam.
void DrawSliced(const QuadCommand& whole, const SliceBorder& b, const RectTransform& rt, const UiClip& clip,
                DrawList& out) {
  Rect src = whole.source;
  if (src.w <= 0 || src.h <= 0) {
    const TextureInfo* tex = rt.gameObject()->world().Service<TextureRegistry>().Get(whole.texture);
    if (!tex) return;
    src = {0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height)};
  }
  const Vector3 ls = rt.gameObject()->transform.LossyScale();
  const float sx = std::fabs(ls.x), sy = std::fabs(ls.y);
  float l = b.left * sx, r = b.right * sx, t = b.top * sy, bt = b.bottom * sy;
  // A rectangle narrower (shorter) than its two edges shrinks them alike.
  if (l + r > whole.size.x) {
    // Borders of 30 and 30 in a width of 40 give k = 2/3 and so 20 each, which leaves no middle.
    const float k = whole.size.x / (l + r);
    l *= k;
    r *= k;
  }
  if (t + bt > whole.size.y) {
    const float k = whole.size.y / (t + bt);
    t *= k;
    bt *= k;
  }
  const float x0 = std::round(whole.centre.x - whole.size.x * 0.5f), x3 = std::round(whole.centre.x + whole.size.x * 0.5f);
  const float y0 = std::round(whole.centre.y - whole.size.y * 0.5f), y3 = std::round(whole.centre.y + whole.size.y * 0.5f);
  const float xs[4] = {x0, std::round(x0 + l), std::round(x3 - r), x3};
  const float ys[4] = {y0, std::round(y0 + t), std::round(y3 - bt), y3};
  const float us[4] = {src.x, src.x + b.left, src.x + src.w - b.right, src.x + src.w};
  const float vs[4] = {src.y, src.y + b.top, src.y + src.h - b.bottom, src.y + src.h};
  QuadCommand q = whole;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
      // Skips cells that have no extent on the screen or in the source: a middle squeezed out by
      // the corners, or an edge whose border is 0.
      if (w <= 0 || h <= 0 || us[i + 1] <= us[i] || vs[j + 1] <= vs[j]) continue;
      q.centre = {xs[i] + w * 0.5f, ys[j] + h * 0.5f};
      q.size = {w, h};
      q.source = {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]};
      if (MayShow(q, clip)) out.AddQuad(DrawLayer::Screen, q);
    }
}

void DrawImage(const UIImage& img, const RectTransform& rt, float alpha, const UiClip& clip, DrawList& out) {
  QuadCommand q;
  Placement(rt, q.centre, q.size, q.rotation);
  q.color = WithAlpha(Mul(img.color, img.stateTint), alpha);
  if (q.color.a <= 0 || q.size.x <= 0 || q.size.y <= 0) return;
  q.texture = img.sprite.texture;
  q.source = img.sprite.source;
  q.fill = std::clamp(img.fillAmount, 0.f, 1.f);
  q.fillDirection = img.fillDirection;
  if (q.fill <= 0) return;
  if (img.preserveAspect && img.sprite.source.w > 0 && img.sprite.source.h > 0) {
    // Fits the picture inside the rectangle around the same centre. For a square sprite in 200 by
    // 100 the rectangle is the wider shape, 2 against 1, so the width shrinks to 100.
    float aspect = img.sprite.source.w / img.sprite.source.h;
    if (q.size.x / q.size.y > aspect) q.size.x = q.size.y * aspect;
    else q.size.y = q.size.x / aspect;
  }
  if (!MayShow(q, clip)) return;  // a row scrolled out of view
  // Slicing places upright pieces and copies fill to each of them, so it needs an unrotated,
  // completely filled image. Anything else is stretched as one quad.
  if (img.slice.Any() && q.texture != kNoTexture && q.rotation == 0 && q.fill >= 1 && !img.preserveAspect) {
    DrawSliced(q, img.slice, rt, clip, out);
    return;
  }
  out.AddQuad(DrawLayer::Screen, q);
}

void DrawUiText(const UIText& txt, const RectTransform& rt, float alpha, DrawList& out) {
  if (txt.text.empty()) return;
  Vector2 centre, size;
  float rot;
  Placement(rt, centre, size, rot);
  TextCommand c;
  c.text = txt.text;
  const float scale = std::fabs(rt.gameObject()->transform.LossyScale().y);
  c.fontSize = txt.fontSize * scale;
  c.passing = std::fabs(scale - 1) > 1e-3f;  // scaled by an animation (a pop, a pulse)
  c.color = WithAlpha(Mul(txt.color, txt.stateTint), alpha);
  if (c.color.a <= 0 || c.fontSize < 1) return;
  c.rect = {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
  c.hAlign = txt.hAlign;
  c.vAlign = txt.vAlign;
  c.wrap = txt.wrap;
  c.outline = txt.outline;
  c.outlineColor = WithAlpha(txt.outlineColor, alpha);
  // The floor scales with the text but is held at or below its size: at scale 0.5, size 40 and
  // minimum 50 become 20 and 25, and the minimum is then cut to 20.
  if (txt.minFontSize > 0)
    c.minFontSize = std::min(c.fontSize, txt.minFontSize * scale);
  out.AddText(DrawLayer::Screen, c);
}

void PaintCanvas(Canvas& canvas, DrawList& out) {
  auto visit = [&out](GameObject& go, float alpha, bool, const UiClip& clip) {
    // Set anew for each object, because a clip stays in force until changed: after a masked
    // subtree, a sibling outside the mask must switch it off again.
    if (clip.on) {
      if (clip.rect.Empty()) return false;  // clipped away entirely
      out.SetClip(clip.rect);
    } else {
      out.ClearClip();
    }
    // A first pass over the components settles layout before the graphics paint, so an image
    // listed ahead of its RectTransform still finds rt set and laid out.
    RectTransform* rt = nullptr;
    for (const auto& c : go.components()) {
      Component* comp = c.get();
      if (auto* r = dynamic_cast<RectTransform*>(comp)) {
        rt = r;
        rt->Layout();
      } else if (auto* grid = dynamic_cast<GridLayout*>(comp)) {
        if (grid->enabled()) grid->Refresh();  // children added since the frame's LateUpdate
      } else if (auto* p = dynamic_cast<Popup*>(comp)) {
        if (p->enabled() && p->modal && p->state() != View::State::Hidden) {
          QuadCommand q;
          q.centre = {kW * 0.5f, kH * 0.5f};
          q.size = {kW, kH};
          q.color = WithAlpha(p->dimColor, alpha);
          if (q.color.a > 0) out.AddQuad(DrawLayer::Screen, q);
        }
      }
    }
    if (alpha <= 0) return false;  // a faded-out subtree paints nothing
    // Later components paint over earlier ones. Images and texts need a rectangle and are skipped
    // without one; particles do not, and a CustomGraphic then gets a default Rect.
    for (const auto& c : go.components()) {
      Component* comp = c.get();
      if (!comp->enabled()) continue;
      if (auto* img = dynamic_cast<UIImage*>(comp)) {
        if (rt) DrawImage(*img, *rt, alpha, clip, out);
      } else if (auto* txt = dynamic_cast<UIText*>(comp)) {
        if (rt) DrawUiText(*txt, *rt, alpha, out);
      } else if (auto* pe = dynamic_cast<ParticleEffect*>(comp)) {
        DrawParticles(nullptr, *pe, alpha, DrawLayer::Screen, out);
      } else if (auto* cg = dynamic_cast<CustomGraphic*>(comp)) {
        cg->Paint(out, rt ? rt->ScreenRect() : Rect{}, alpha);
        if (clip.on) out.SetClip(clip.rect);  // whatever clip Paint set ends with it
        else out.ClearClip();
      }
    }
    return true;
  };
  // Passing the canvas as root keeps the walk from stopping at it: a canvas with overrideSorting
  // would otherwise be taken for a nested one and skipped.
  WalkCanvasTree(*canvas.gameObject(), &canvas, 1.f, true, UiClip{}, visit);
  out.ClearClip();
}

// A toast's words keep this far inside each end of its plate, and shrink no smaller than this.
constexpr float kToastPad = 40;
constexpr float kToastMinFont = 32;

void PaintToast(World& world, DrawList& out) {
  ViewSystem* vs = nullptr;
  for (GameObject* r : world.roots())
    if ((vs = r->GetComponent<ViewSystem>()) && vs->enabled()) break;
  if (!vs) return;
  ViewSystem::ToastState t = vs->CurrentToast();
  if (!t.visible || t.alpha <= 0) return;
  // Counts characters in UTF-8 text by leaving out continuation bytes, those of the form 10xxxxxx.
  // The two bytes of é, C3 and A9, count once.
  size_t glyphs = 0;
  for (unsigned char ch : t.text) glyphs += (ch & 0xC0) != 0x80;
  const float font = 44;
  // Allows 26.4 pixels a glyph plus padding at both ends: 10 glyphs give 80 + 264 = 344. The cap
  // leaves 40 pixels free on each side of the screen.
  float w = std::min(kW - 80, 2 * kToastPad + font * 0.6f * static_cast<float>(glyphs));
  QuadCommand q;
  q.centre = {kW * 0.5f, kH * 0.78f};
  q.size = {w, font * 2.2f};
  q.color = {0.08f, 0.08f, 0.1f, 0.85f * t.alpha};
  out.AddQuad(DrawLayer::Toast, q);
  TextCommand c;
  c.text = t.text;
  c.fontSize = font;
  // The plate's width is a guess from the glyph count and stops at the screen's: words longer
  // than that guess shrink to keep inside the plate's padding rather than run past its ends.
  c.minFontSize = kToastMinFont;
  c.color = {1, 1, 1, t.alpha};
  c.rect = {q.centre.x - w * 0.5f + kToastPad, q.centre.y - q.size.y * 0.5f, w - 2 * kToastPad, q.size.y};
  out.AddText(DrawLayer::Toast, c);
}

}  // namespace

void BuildDrawList(World& world, DrawList& out) {
  out.clear();
  Scratch& s = S();
  s.cameras.clear();
  for (Camera* c : CameraRegistry(world))
    if (!c->pixelSpace && c->IsActiveAndEnabled()) s.cameras.push_back(c);
  // Cameras of equal depth keep their enabling order: depths 1, 0, 1 become 0 followed by the two
  // 1s as they came. Higher depths are painted later.
  for (size_t i = 1; i < s.cameras.size(); ++i) {  // stable insertion sort by depth
    Camera* c = s.cameras[i];
    size_t j = i;
    while (j > 0 && s.cameras[j - 1]->depth > c->depth) {
      s.cameras[j] = s.cameras[j - 1];
      --j;
    }
    s.cameras[j] = c;
  }
  // Only the first camera in the sorted order supplies the background. Without a camera the clear
  // colour is black, and the canvases and toast still paint.
  out.clearColor = s.cameras.empty() ? Color::Black() : s.cameras.front()->backgroundColor;
  for (size_t i = 0; i < s.cameras.size(); ++i) PaintCamera(world, *s.cameras[i], out);

  CollectCanvases(world, s.canvases);
  for (size_t i = 0; i < s.canvases.size(); ++i) PaintCanvas(*s.canvases[i], out);

  PaintToast(world, out);
}

}  // namespace ff
