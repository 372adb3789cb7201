/*
 * Records what a frame draws, finds which draws differ from another frame's, and merges pixel
 * boxes into a short list. The Add methods of a FrameRecord copy each command, with its text or
 * mesh data, and give it a hash. MatchFrames then walks two filled records side by side and links
 * equal entries through Same, which tries the hash first and the copied data after it. Entries
 * index into their own record's buffers, so they mean nothing once that record is cleared.
 * DamageRegion stands apart from this: it takes boxes one by one and keeps them disjoint and few.
 */
#include "host/damage.h"

#include <algorithm>
#include <cstring>

#include "host/lru.h"

namespace ff::host {

PixelBox PixelBox::Union(const PixelBox& o) const {
  if (o.Empty()) return *this;
  if (Empty()) return o;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

// Boxes that merely touch share no pixel: [0, 10) and [10, 20) give x0 = x1 = 10, which is empty.
// Each empty result becomes the zero box, so two of them compare equal whatever they came from.
PixelBox PixelBox::Intersect(const PixelBox& o) const {
  PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  return r.Empty() ? PixelBox{} : r;
}

int64_t DamageRegion::Area() const {
  int64_t a = 0;
  for (const PixelBox& b : boxes_) a += b.Area();
  return a;
}

// Removes by moving the last box into the gap, so indices from gone on change their meaning. keep
// must be below gone: were keep the last box, the grown union would be moved or dropped.
void DamageRegion::MergeInto(size_t keep, size_t gone) {
  boxes_[keep] = boxes_[keep].Union(boxes_[gone]);
  boxes_[gone] = boxes_.back();
  boxes_.pop_back();
}

// Each merge shortens the list by one, so this ends. The search restarts after a merge because the
// indices have shifted and the grown box has to be tried against the others again.
void DamageRegion::Settle() {
  // A grown box may now reach others: merge until none overlaps or sits close.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < boxes_.size() && !merged; ++i)
      for (size_t j = i + 1; j < boxes_.size() && !merged; ++j) {
        const PixelBox& p = boxes_[i];
        const PixelBox& q = boxes_[j];
        // Two 100x100 boxes side by side with a 40 px gap have a union of 24000, 4000 more than
        // their 20000, and merge; at 41 px the excess is 4100, above 4096, and they stay apart.
        // Overlap is tested on its own because a long flat box crossing a tall thin one has a
        // union far over the slack, yet the boxes must stay disjoint.
        if (p.Overlaps(q) || p.Union(q).Area() - p.Area() - q.Area() <= kMergeSlack) {
          MergeInto(i, j);
          merged = true;
        }
      }
  }
}

void DamageRegion::Add(PixelBox b) {
  if (b.Empty()) return;
  boxes_.push_back(b);
  Settle();
  // The constructor reserves one box more than kMaxBoxes for the moment between the push and this
  // merge. bi stays below bj throughout, as MergeInto needs.
  while (boxes_.size() > static_cast<size_t>(kMaxBoxes)) {
    size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < boxes_.size(); ++i)
      for (size_t j = i + 1; j < boxes_.size(); ++j) {
        const int64_t cost = boxes_[i].Union(boxes_[j]).Area() - boxes_[i].Area() - boxes_[j].Area();
        if (cost < best) {
          best = cost;
          bi = i;
          bj = j;
        }
      }
    MergeInto(bi, bj);
    Settle();  // the union may reach a third box
  }
}

namespace {

// Hashes the bit pattern, not the value: 0.0f and -0.0f compare equal but hash apart, so such a
// pair counts as changed. That costs a repaint, never a stale pixel.
uint64_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
void Mix(uint64_t& h, float a, float b) { HashMix(h, (Bits(a) << 32) | Bits(b)); }
void Mix(uint64_t& h, const Color& c) {
  Mix(h, c.r, c.g);
  Mix(h, c.b, c.a);
}
void Mix(uint64_t& h, const Rect& r) {
  Mix(h, r.x, r.y);
  Mix(h, r.w, r.h);
}
void Mix(uint64_t& h, const PixelBox& b) {
  // The casts to uint32_t keep a negative coordinate in its own half: -1 becomes 0xFFFFFFFF
  // instead of spreading its sign over the other value.
  HashMix(h, (uint64_t{static_cast<uint32_t>(b.x0)} << 32) | static_cast<uint32_t>(b.y0));
  HashMix(h, (uint64_t{static_cast<uint32_t>(b.x1)} << 32) | static_cast<uint32_t>(b.y1));
}

bool SameQuad(const QuadCommand& a, const QuadCommand& b) {
  return a.texture == b.texture && a.source == b.source && a.centre == b.centre && a.size == b.size &&
         a.rotation == b.rotation && a.color == b.color && a.fill == b.fill && a.fillDirection == b.fillDirection &&
         a.flipX == b.flipX && a.flipY == b.flipY;
}

// Leaves out the text itself, since a recorded command's view is empty; Same compares the bytes.
bool SameTextLook(const TextCommand& a, const TextCommand& b) {
  return a.fontSize == b.fontSize && a.color == b.color && a.rect == b.rect && a.hAlign == b.hAlign &&
         a.vAlign == b.vAlign && a.wrap == b.wrap && a.outline == b.outline && a.outlineColor == b.outlineColor &&
         a.minFontSize == b.minFontSize;
}

bool SameVertex(const MeshVertex& a, const MeshVertex& b) {
  return a.position == b.position && a.color == b.color && a.uv == b.uv;
}

}  // namespace

void FrameRecord::Clear() {
  entries_.clear();
  quads_.clear();
  texts_.clear();
  textBytes_.clear();
  meshes_.clear();
  vertices_.clear();
  indices_.clear();
}

void FrameRecord::AddQuad(uint32_t source, const QuadCommand& q, PixelBox clip, uint32_t version) {
  Entry e;
  e.kind = DrawKind::Quad;
  e.source = source;
  e.data = static_cast<uint32_t>(quads_.size());
  e.clip = clip;
  e.version = version;
  uint64_t h = q.texture;
  // The version stands in for the texture's contents: the same texture id with new pixels must not
  // match.
  HashMix(h, version);
  Mix(h, clip);
  Mix(h, q.source);
  Mix(h, q.centre.x, q.centre.y);
  Mix(h, q.size.x, q.size.y);
  Mix(h, q.rotation, q.fill);
  Mix(h, q.color);
  HashMix(h, (static_cast<uint64_t>(q.fillDirection) << 2) | (q.flipX ? 2u : 0u) | (q.flipY ? 1u : 0u));
  e.hash = h;
  quads_.push_back(q);
  entries_.push_back(e);
}

void FrameRecord::AddText(uint32_t source, const TextCommand& t, PixelBox clip) {
  Entry e;
  e.kind = DrawKind::Text;
  e.source = source;
  e.data = static_cast<uint32_t>(texts_.size());
  e.clip = clip;
  uint64_t h = 0x7e57;
  Mix(h, clip);
  Mix(h, t.rect);
  Mix(h, t.fontSize, t.outline);
  Mix(h, t.minFontSize, 0);
  Mix(h, t.color);
  Mix(h, t.outlineColor);
  HashMix(h, (static_cast<uint64_t>(t.hAlign) << 8) | (static_cast<uint64_t>(t.vAlign) << 1) | (t.wrap ? 1u : 0u));
  HashMix(h, std::hash<std::string_view>{}(t.text));
  e.hash = h;
  // Only offset and length are kept, as textBytes_ may move when it grows and the caller's text
  // does not outlive its draw list. The offset has to be taken before the append.
  Text copy{t, textBytes_.size(), t.text.size()};
  copy.command.text = {};
  textBytes_.append(t.text);
  texts_.push_back(copy);
  entries_.push_back(e);
}

void FrameRecord::AddMesh(uint32_t source, const DrawList& list, const MeshCommand& m, PixelBox clip,
                          uint32_t version) {
  Entry e;
  e.kind = DrawKind::Mesh;
  e.source = source;
  e.data = static_cast<uint32_t>(meshes_.size());
  e.clip = clip;
  e.version = version;
  const auto& verts = list.vertices();
  const auto& idx = list.indices();
  // A mesh whose ranges run past the buffers paints nothing; it is kept with no data.
  const bool valid = m.firstVertex + m.vertexCount <= verts.size() && m.firstIndex + m.indexCount <= idx.size();
  Mesh copy{m.texture, static_cast<uint32_t>(vertices_.size()), valid ? m.vertexCount : 0,
            static_cast<uint32_t>(indices_.size()), valid ? m.indexCount : 0};
  uint64_t h = m.texture;
  HashMix(h, version);
  Mix(h, clip);
  HashMix(h, (uint64_t{copy.vertexCount} << 32) | copy.indexCount);
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (uint32_t i = 0; i < copy.vertexCount; ++i) {
    const MeshVertex& v = verts[m.firstVertex + i];
    vertices_.push_back(v);
    // uv stays out of the hash; a change in uv alone is caught by SameVertex.
    Mix(h, v.position.x, v.position.y);
    Mix(h, v.color);
    minX = std::min(minX, v.position.x);
    minY = std::min(minY, v.position.y);
    maxX = std::max(maxX, v.position.x);
    maxY = std::max(maxY, v.position.y);
  }
  for (uint32_t i = 0; i < copy.indexCount; ++i) {
    indices_.push_back(idx[m.firstIndex + i]);
    HashMix(h, idx[m.firstIndex + i]);
  }
  // Vertices at (10, 20) and (30, 60) give {10, 20, 20, 40}. A single vertex has width 0, so -1 is
  // what marks a mesh without any.
  e.extent = copy.vertexCount > 0 ? Rect{minX, minY, maxX - minX, maxY - minY} : Rect{0, 0, -1, -1};
  e.hash = h;
  meshes_.push_back(copy);
  entries_.push_back(e);
}

TextCommand FrameRecord::TextOf(const Entry& e) const {
  const Text& t = texts_[e.data];
  TextCommand c = t.command;
  c.text = std::string_view(textBytes_).substr(t.offset, t.length);
  return c;
}

// Differing hashes settle it cheaply; equal ones still need the full comparison, so a collision
// cannot hide a change. source is ignored, since an insertion elsewhere shifts it.
bool FrameRecord::Same(const Entry& a, const FrameRecord& other, const Entry& b) const {
  if (a.hash != b.hash || a.kind != b.kind || !(a.clip == b.clip) || a.version != b.version) return false;
  switch (a.kind) {
    case DrawKind::Quad:
      return SameQuad(quads_[a.data], other.quads_[b.data]);
    case DrawKind::Text: {
      const Text& x = texts_[a.data];
      const Text& y = other.texts_[b.data];
      return SameTextLook(x.command, y.command) && x.length == y.length &&
             std::string_view(textBytes_).substr(x.offset, x.length) ==
                 std::string_view(other.textBytes_).substr(y.offset, y.length);
    }
    case DrawKind::Mesh: {
      const Mesh& x = meshes_[a.data];
      const Mesh& y = other.meshes_[b.data];
      if (x.texture != y.texture || x.vertexCount != y.vertexCount || x.indexCount != y.indexCount) return false;
      for (uint32_t i = 0; i < x.vertexCount; ++i)
        if (!SameVertex(vertices_[x.firstVertex + i], other.vertices_[y.firstVertex + i])) return false;
      return std::equal(indices_.begin() + x.firstIndex, indices_.begin() + x.firstIndex + x.indexCount,
                        other.indices_.begin() + y.firstIndex);
    }
  }
  return false;
}

size_t FrameRecord::CapacityBytes() const {
  return entries_.capacity() * sizeof(Entry) + quads_.capacity() * sizeof(QuadCommand) +
         texts_.capacity() * sizeof(Text) + textBytes_.capacity() + meshes_.capacity() * sizeof(Mesh) +
         vertices_.capacity() * sizeof(MeshVertex) + indices_.capacity() * sizeof(uint32_t);
}

// Both cursors only move forward, so a command that changed its place in the order counts as
// changed. What remains when one list ends stays unmatched.
void MatchFrames(FrameRecord& before, FrameRecord& after) {
  auto& b = before.entries();
  auto& a = after.entries();
  for (auto& e : b) e.match = FrameRecord::kUnmatched;
  for (auto& e : a) e.match = FrameRecord::kUnmatched;
  const size_t nb = b.size(), na = a.size();
  size_t i = 0, j = 0;
  while (i < nb && j < na) {
    if (before.Same(b[i], after, a[j])) {
      b[i].match = static_cast<uint32_t>(j);
      a[j].match = static_cast<uint32_t>(i);
      ++i;
      ++j;
      continue;
    }
    // The nearest place the two run together again: commands added before b[i], or b's removed
    // before a[j]. The shorter skip wins; neither found is a command changed in place.
    size_t skipA = 0, skipB = 0;
    // With before A B C and after A X B C, B meets X, finds itself one further on, and skipA = 1
    // leaves X unmatched.
    for (size_t k = 1; k <= kLookahead && j + k < na; ++k)
      if (before.Same(b[i], after, a[j + k])) {
        skipA = k;
        break;
      }
    // Stops short of skipA, so a skipB found here is the strictly shorter one and a tie goes to
    // skipA.
    for (size_t k = 1; k <= kLookahead && i + k < nb && (skipA == 0 || k < skipA); ++k)
      if (before.Same(b[i + k], after, a[j])) {
        skipB = k;
        break;
      }
    if (skipB > 0) {
      i += skipB;
    } else if (skipA > 0) {
      j += skipA;
    } else {
      ++i;
      ++j;
    }
  }
}

}  // namespace ff::host
