#pragma once
// What of the screen a new frame changes. The painter keeps a copy of the frame it painted last
// (its commands in painting order, their texts and meshes copied, since the draw list is
// refilled every frame), matches the next frame's commands against it in order, and repaints only
// where an unmatched command (changed, appeared or gone) may have touched: a few merged
// rectangles. A pixel outside them is covered by the same commands, in the same order, as last
// frame, so it keeps its value. Steady frames allocate nothing: every buffer keeps its capacity.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"

namespace ff::host {

// Output pixels [x0, x1) x [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  constexpr bool Empty() const { return x1 <= x0 || y1 <= y0; }
  constexpr int64_t Area() const { return Empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
  // The smallest box holding both; an empty box adds nothing.
  PixelBox Union(const PixelBox& o) const;
  PixelBox Intersect(const PixelBox& o) const;
  bool Overlaps(const PixelBox& o) const { return !Intersect(o).Empty(); }
  constexpr bool operator==(const PixelBox&) const = default;
};

// A handful of disjoint rectangles covering every box added. Boxes that overlap, or whose union
// costs little more than the two apart, become one; past kMaxBoxes the pair whose union adds the
// least area is merged. Each rectangle is a walk over the frame's commands, so fewer and a
// little larger is cheaper than many small ones.
class DamageRegion {
 public:
  static constexpr int kMaxBoxes = 6;
  // Two boxes merge when their union is at most this many pixels more than the two.
  static constexpr int64_t kMergeSlack = 64 * 64;

  DamageRegion() { boxes_.reserve(kMaxBoxes + 1); }
  void Clear() { boxes_.clear(); }
  void Add(PixelBox b);
  const std::vector<PixelBox>& boxes() const { return boxes_; }
  bool Empty() const { return boxes_.empty(); }
  int64_t Area() const;

 private:
  void MergeInto(size_t keep, size_t gone);
  void Settle();
  std::vector<PixelBox> boxes_;
};

// One frame's commands in painting order, with copies of what they show.
class FrameRecord {
 public:
  static constexpr uint32_t kUnmatched = UINT32_MAX;
  struct Entry {
    DrawKind kind = DrawKind::Quad;
    uint32_t source = 0;   // index of the command in the draw list's quads, texts or meshes
    uint32_t data = 0;     // index of the copy in this record
    PixelBox clip;         // where it may paint: the screen, or its clip on it (empty: nowhere)
    uint32_t version = 0;  // its texture's version when recorded (0: none)
    uint64_t hash = 0;
    Rect extent{};         // meshes: the bounds of their vertices, screen px (w < 0: none)
    bool bounded = false;  // bounds worked out
    PixelBox bounds;       // the pixels it may touch, within clip
    uint32_t match = kUnmatched;  // the same command in the other frame of a Match
  };

  void Clear();
  void AddQuad(uint32_t source, const QuadCommand& q, PixelBox clip, uint32_t version);
  void AddText(uint32_t source, const TextCommand& t, PixelBox clip);
  void AddMesh(uint32_t source, const DrawList& list, const MeshCommand& m, PixelBox clip, uint32_t version);

  std::vector<Entry>& entries() { return entries_; }
  const std::vector<Entry>& entries() const { return entries_; }
  const QuadCommand& QuadOf(const Entry& e) const { return quads_[e.data]; }
  // The copy of a text command; its view points into this record until its next Clear.
  TextCommand TextOf(const Entry& e) const;

  // Whether a (of this record) and b (of other) paint the same pixels wherever they paint.
  bool Same(const Entry& a, const FrameRecord& other, const Entry& b) const;

  size_t CapacityBytes() const;

 private:
  struct Mesh {
    TextureId texture = kNoTexture;
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
  };
  struct Text {
    TextCommand command;  // its view is left empty: the bytes are at offset, length
    size_t offset = 0, length = 0;
  };
  std::vector<Entry> entries_;
  std::vector<QuadCommand> quads_;
  std::vector<Text> texts_;
  std::string textBytes_;
  std::vector<Mesh> meshes_;
  std::vector<MeshVertex> vertices_;
  std::vector<uint32_t> indices_;
};

// Pairs the commands of before and after that are the same, in order (a command may have changed
// in place, appeared or gone between them): each entry's match names its partner, or is
// kUnmatched. Resynchronises after an insertion or removal of up to kLookahead commands;
// O(commands * kLookahead) at worst, O(commands) for a frame like the last.
void MatchFrames(FrameRecord& before, FrameRecord& after);
constexpr uint32_t kLookahead = 48;

}  // namespace ff::host
