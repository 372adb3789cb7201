#pragma once
// Layout helpers for the screen UI: a grid that places its children (the bag's slots, the shop's
// rows) and a vertical scroll view that clips its content (a list longer than the screen).
// Coordinates as in platform/ui.h: screen pixels, y down, rectangles from their top-left.
#include <cstdint>
#include <string>

#include "platform/ui.h"

namespace ff {

enum class Corner : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };

struct Padding {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Padding&) const = default;
};

// Places the RectTransforms of its active children in cells, row by row: the i-th active child
// (in child order) goes to column i % columns and row i / columns, both counted from
// startCorner. Each child is anchored at the grid's top-left and sized cellSize; its pivot is
// kept. When the cells take less room than the padded rectangle, the block of them sits in it
// by childHAlign / childVAlign. Children without a RectTransform, inactive ones and ones being
// destroyed take no cell.
//
// It lays out again only when something it depends on changed (the children, their active
// state, its own size, its fields): checked in its LateUpdate, after the game's components, and
// once more just before painting; Relayout() forces it. So a child moved directly (a dragged
// view) stays where it was put until then.
class GridLayout : public Component {
 public:
  static constexpr int kOrder = 2000;  // after the game's components have changed the children

  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Padding padding{};
  int columns = 0;  // 0: as many as fit the padded width (at least one)
  Corner startCorner = Corner::TopLeft;
  HAlign childHAlign = HAlign::Left;
  VAlign childVAlign = VAlign::Top;
  bool fitHeight = false;  // keep its own height at what the rows need (a scroll view's content)

  /// Columns a grid of count cells uses at the current width (at least 1); O(depth), any time.
  int ColumnCount(int count) const;
  /// Width and height that hold count cells with the padding; O(depth), any time.
  Vector2 ContentSize(int count) const;
  /// Cell index of count, in the grid's own units from its rectangle's top-left; O(depth), any
  /// time.
  Rect CellRect(int index, int count) const;
  /// Children that take a cell now; O(children), any time.
  int CellCount() const;
  /// Lays the children out if anything changed since the last layout; O(children), no allocation.
  void Refresh();
  /// Lays the children out now, changed or not (puts a dragged child back); O(children).
  void Relayout();

  int ExecutionOrder() const override { return kOrder; }
  void OnEnable() override { Refresh(); }
  void LateUpdate() override { Refresh(); }

 private:
  static bool TakesCell(const GameObject* child);
  uint64_t Signature() const;
  uint64_t signature_ = 0;
  bool laidOut_ = false;
};

// A vertical scroll view. Put it on the viewport: an object with a RectTransform and, so that
// drags in the gaps between rows scroll too, a raycast-target image (Create builds both). The
// content (a child) is anchored to the viewport's top and full width; its height is the
// list's (a GridLayout with fitHeight keeps it). The viewport clips the content (a RectMask is
// added in Awake), so rows scrolled out of view neither paint nor catch the pointer.
//
// A press that moves EventSystem::dragThreshold px becomes a scroll (unless a row handles
// drags itself): the content follows the finger's vertical motion from there, never past
// either end, and the row under the finger is not clicked. After the release the content keeps the finger's speed and slows down
// (decelerationRate), stopping at the ends. A new press on the view stops a fling; when the
// view was still moving visibly, that press does not click either.
class ScrollView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  static constexpr int kOrder = GridLayout::kOrder + 1;  // after the content's grid set its height

  Ref<RectTransform> content;     // a child of this object; anchored by the view when first seen
  float decelerationRate = 0.135f;  // share of a fling's speed left after one second; 0: none
  float stopSpeed = 20;             // px/s below which a fling stops
  float tapStopSpeed = 200;         // px/s from which a press that stops a fling does not click

  /// A viewport named name under parent, with a clear catch-all image, a mask, this and a child
  /// "Content"; place the viewport's RectTransform afterwards. Parent must be a UI object.
  static ScrollView* Create(GameObject* parent, std::string name);

  /// How far the content is scrolled, in the view's units: 0 at the top, MaxScroll() at the end; O(1).
  float ScrollOffset() const { return offset_; }
  /// Content height minus viewport height, at least 0; O(depth).
  float MaxScroll() const;
  /// Current fling speed in the view's units per second (positive: towards the end); O(1).
  float Velocity() const { return velocity_; }
  /// True while a finger is scrolling it (from the drag's start to its release); O(1).
  bool IsDragging() const { return dragging_; }
  /// Scrolls to offset (clamped) at once and stops a fling; any time, O(depth).
  void ScrollTo(float offset);
  /// ScrollTo(0): the first row at the top.
  void ScrollToTop() { ScrollTo(0); }
  /// ScrollTo(MaxScroll()): the last row at the bottom.
  void ScrollToBottom() { ScrollTo(MaxScroll()); }
  /// The least scroll that shows row (in the content) whole, its top when it is taller than the
  /// view; nothing for an object outside the content. O(depth); lays out a content grid first.
  void ScrollIntoView(const GameObject* row);

  int ExecutionOrder() const override { return kOrder; }
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  RectTransform* Bound();  // content, anchored on first sight; nullptr without one
  float Scale() const;     // screen px per view unit, vertically
  void Apply();
  Ref<RectTransform> bound_;
  float offset_ = 0;
  float velocity_ = 0;
  float frameMove_ = 0;  // moved by the finger this frame, for the fling speed
  float lastY_ = 0;
  bool dragging_ = false;
  bool tracking_ = false;  // speed follows the finger (dragging, or released this frame)
};

}  // namespace ff
