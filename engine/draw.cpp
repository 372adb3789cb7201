/*
 * Collects drawing commands, reduces partly filled quads to plain ones, and keeps textures by
 * name. A draw list is an ordered run of items over one array per kind of command; an item holds
 * its layer, its index in that array and the clip in force when it was added, so SetClip must come
 * before the commands it is meant for. Texture ids are one-based positions in the registry that
 * Instance picks for the current world.
 */
#include "platform/draw.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"
#include "platform/scene.h"

namespace ff {

void DrawList::clear() {
  items_.clear();
  quads_.clear();
  texts_.clear();
  meshes_.clear();
  vertices_.clear();
  indices_.clear();
  clips_.clear();
  clip_ = 0;
}

void DrawList::SetClip(const Rect& r) {
  // Runs of commands under one mask share one entry.
  if (!clips_.empty() && clips_.back() == r) {
    // One-based, since 0 means no clip has been set since clear. Only the last entry is compared,
    // so setting A, B, A stores three entries.
    clip_ = static_cast<uint32_t>(clips_.size());
    return;
  }
  clips_.push_back(r);
  clip_ = static_cast<uint32_t>(clips_.size());
}

void DrawList::AddQuad(DrawLayer layer, const QuadCommand& q) {
  items_.push_back({DrawKind::Quad, layer, static_cast<uint32_t>(quads_.size()), clip_});
  quads_.push_back(q);
}

void DrawList::AddText(DrawLayer layer, const TextCommand& t) {
  items_.push_back({DrawKind::Text, layer, static_cast<uint32_t>(texts_.size()), clip_});
  texts_.push_back(t);
}

// Reserves room that the caller then fills through the two pointers. They and the returned
// reference point into growing arrays, so they must be used before the next AddMesh, which may
// move the storage.
MeshCommand& DrawList::AddMesh(DrawLayer layer, TextureId texture, uint32_t vertexCount,
                               uint32_t indexCount, MeshVertex** vertices, uint32_t** indices) {
  items_.push_back({DrawKind::Mesh, layer, static_cast<uint32_t>(meshes_.size()), clip_});
  MeshCommand m;
  m.texture = texture;
  m.firstVertex = static_cast<uint32_t>(vertices_.size());
  m.vertexCount = vertexCount;
  m.firstIndex = static_cast<uint32_t>(indices_.size());
  m.indexCount = indexCount;
  vertices_.resize(vertices_.size() + vertexCount);
  indices_.resize(indices_.size() + indexCount);
  *vertices = vertices_.data() + m.firstVertex;
  *indices = indices_.data() + m.firstIndex;
  meshes_.push_back(m);
  return meshes_.back();
}

size_t DrawList::CapacityBytes() const {
  // Counts capacity, not size, so storage kept after clear is still included.
  return items_.capacity() * sizeof(DrawItem) + quads_.capacity() * sizeof(QuadCommand) +
         texts_.capacity() * sizeof(TextCommand) + meshes_.capacity() * sizeof(MeshCommand) +
         vertices_.capacity() * sizeof(MeshVertex) + indices_.capacity() * sizeof(uint32_t) +
         clips_.capacity() * sizeof(Rect);
}

// Bakes a partial fill into size, centre and source, so the result can be drawn as a full quad.
// With width 100, fill 0.25 and LeftToRight, the cut is 75: the width becomes 25 and the centre
// moves by -37.5, which keeps the left edge at -50 from the old centre.
QuadCommand ResolveFill(const QuadCommand& q, int texW, int texH) {
  QuadCommand r = q;
  r.fill = 1;
  float f = std::clamp(q.fill, 0.f, 1.f);
  if (f >= 1) return r;
  Rect src = q.source;
  // An empty source stands for the whole texture and needs real numbers before it can be cut.
  if (src.w <= 0 || src.h <= 0) src = {0, 0, static_cast<float>(texW), static_cast<float>(texH)};
  // Work in the quad's own frame (before rotation): which side stays, and how far the centre moves.
  float dx = 0, dy = 0;
  switch (q.fillDirection) {
    case FillDirection::LeftToRight:
    case FillDirection::RightToLeft: {
      // A flipped quad shows its source mirrored, so the side that stays on screen comes from the
      // opposite side of the source.
      bool fromLeft = (q.fillDirection == FillDirection::LeftToRight) != q.flipX;
      float cut = q.size.x * (1 - f);
      r.size.x = q.size.x * f;
      dx = (q.fillDirection == FillDirection::LeftToRight ? -cut : cut) * 0.5f;
      float sw = src.w * f;
      if (!fromLeft) src.x += src.w - sw;
      src.w = sw;
      break;
    }
    case FillDirection::TopToBottom:
    case FillDirection::BottomToTop: {
      bool fromTop = (q.fillDirection == FillDirection::TopToBottom) != q.flipY;
      float cut = q.size.y * (1 - f);
      r.size.y = q.size.y * f;
      dy = (q.fillDirection == FillDirection::TopToBottom ? -cut : cut) * 0.5f;
      float sh = src.h * f;
      if (!fromTop) src.y += src.h - sh;
      src.h = sh;
      break;
    }
  }
  // Rotate the offset clockwise on screen (y down).
  float rad = q.rotation * 3.14159265358979f / 180.f;
  float c = std::cos(rad), s = std::sin(rad);
  r.centre = {q.centre.x + dx * c - dy * s, q.centre.y + dx * s + dy * c};
  r.source = src;
  return r;
}

TextureRegistry& TextureRegistry::Instance() {
  if (World* w = World::Current()) return w->Service<TextureRegistry>();
  static TextureRegistry detached;  // outside any world; no world ever sees it
  return detached;
}

// Creating under an existing name replaces the pixels but keeps the id, so holders of the id see
// the new image; the raised versions reveal the change. The buffer must hold w * h * 4 bytes.
TextureId TextureRegistry::CreateTexture(std::string_view name, int w, int h, const uint8_t* rgba) {
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || !rgba) {
    Log::Error("texture \"" + std::string(name) + "\": bad size " + std::to_string(w) + "x" +
               std::to_string(h) + (rgba ? "" : " or no pixels") + ", not created");
    return kNoTexture;
  }
  size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  TextureInfo* t = nullptr;
  for (auto& e : textures_)
    if (e.name == name) t = &e;
  if (!t) {
    textures_.push_back({});
    t = &textures_.back();
    t->id = static_cast<TextureId>(textures_.size());
    t->name = std::string(name);
  }
  t->width = w;
  t->height = h;
  t->pixels.assign(rgba, rgba + bytes);
  t->version += 1;
  version_ += 1;
  return t->id;
}

TextureId TextureRegistry::Find(std::string_view name) const {
  for (auto& e : textures_)
    if (e.name == name) return e.id;
  return kNoTexture;
}

const TextureInfo* TextureRegistry::Get(TextureId id) const {
  if (id == kNoTexture || id > textures_.size()) return nullptr;
  return &textures_[id - 1];
}

Sprite TextureRegistry::SpriteOf(std::string_view name) const {
  Sprite s;
  if (auto id = Find(name); const TextureInfo* t = Get(id)) {
    s.texture = id;
    s.source = {0, 0, static_cast<float>(t->width), static_cast<float>(t->height)};
  }
  return s;
}

// Ids start again from 1 afterwards, so an id kept from before may come to name another texture.
// The version still moves forward.
void TextureRegistry::Clear() {
  textures_.clear();
  version_ += 1;
}

}  // namespace ff
