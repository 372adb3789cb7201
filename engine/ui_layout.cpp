/*
 * Arranges children in a grid of equal cells and scrolls content inside a masked viewport. The
 * grid hashes the values its layout depends on, and Refresh places the children again only when
 * that hash changes. The scroll view keeps a single offset, which drags, glides and ScrollTo
 * change and Apply clamps and writes to the content as a negative y. Drags add up their motion
 * within a frame, and LateUpdate turns it into the speed that carries the glide after release.
 */
#include "platform/ui_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/input.h"

namespace ff {
namespace {

// The result depends on the order of the values, so swapping two children changes the signature.
void Mix(uint64_t& h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}
void Mix(uint64_t& h, float v) { Mix(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(v))); }
void Mix(uint64_t& h, Vector2 v) {
  Mix(h, v.x);
  Mix(h, v.y);
}

// The root itself counts as inside, and a null object is never inside.
bool InSubtree(const GameObject* root, const GameObject* g) {
  for (; g; g = g->parent())
    if (g == root) return true;
  return false;
}

}  // namespace

// ---- grid ----

bool GridLayout::TakesCell(const GameObject* child) {
  // A child that fails this leaves no gap, because the next one takes its cell.
  return child->activeSelf() && !child->destroyPending() && child->GetComponent<RectTransform>();
}

int GridLayout::CellCount() const {
  int n = 0;
  for (const GameObject* ch : gameObject()->children()) n += TakesCell(ch);
  return n;
}

// With no fixed column count, fits as many as the inner width holds. One spacing is added because
// n cells have only n - 1 gaps: width 320, cells of 100 and spacing 10 give 330 / 110 = 3.
int GridLayout::ColumnCount(int count) const {
  int cols = columns;
  if (cols <= 0) {
    const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    float inner = (rt ? rt->Size().x : 0) - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    cols = step > 0 ? static_cast<int>(std::floor((inner + spacing.x) / step)) : 1;
  }
  cols = std::max(cols, 1);
  // Fewer children than columns shrink the block, so alignment centres the cells in use and not
  // the empty ones.
  return count > 0 ? std::min(cols, count) : cols;
}

Vector2 GridLayout::ContentSize(int count) const {
  int cols = ColumnCount(count);
  // Rounds up so a partly filled row counts: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
  int rows = count > 0 ? (count + cols - 1) / cols : 0;
  float w = count > 0 ? static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x : 0;
  float h = rows > 0 ? static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y : 0;
  return {padding.left + w + padding.right, padding.top + h + padding.bottom};
}

// Aligns the whole block of cells within the padded area, then finds the cell inside it. The
// result is measured from the grid's top left corner. A block larger than the area gets a negative
// shift unless it is aligned left or top.
Rect GridLayout::CellRect(int index, int count) const {
  int cols = ColumnCount(count);
  int rows = count > 0 ? (count + cols - 1) / cols : 1;
  Vector2 block = ContentSize(count);
  block = {block.x - padding.left - padding.right, block.y - padding.top - padding.bottom};
  const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  Vector2 size = rt ? rt->Size() : Vector2{block.x + padding.left + padding.right, block.y + padding.top + padding.bottom};
  Vector2 inner{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
  float hf = childHAlign == HAlign::Left ? 0.f : childHAlign == HAlign::Centre ? 0.5f : 1.f;
  float vf = childVAlign == VAlign::Top ? 0.f : childVAlign == VAlign::Middle ? 0.5f : 1.f;
  float x0 = padding.left + (inner.x - block.x) * hf;
  float y0 = padding.top + (inner.y - block.y) * vf;
  int col = index % cols, row = index / cols;
  // The other corners mirror the index. In 3 columns from the top right, index 3 has column 0 and
  // row 1, and moves to column 2.
  if (startCorner == Corner::TopRight || startCorner == Corner::BottomRight) col = cols - 1 - col;
  if (startCorner == Corner::BottomLeft || startCorner == Corner::BottomRight) row = rows - 1 - row;
  return {x0 + static_cast<float>(col) * (cellSize.x + spacing.x), y0 + static_cast<float>(row) * (cellSize.y + spacing.y),
          cellSize.x, cellSize.y};
}

uint64_t GridLayout::Signature() const {
  uint64_t h = 0x51ed270b27a1f3cbull;
  if (const RectTransform* rt = gameObject()->GetComponent<RectTransform>()) Mix(h, rt->Size());
  Mix(h, cellSize);
  Mix(h, spacing);
  Mix(h, Vector2{padding.left, padding.top});
  Mix(h, Vector2{padding.right, padding.bottom});
  Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(columns)));
  // Each setting gets its own bits, so no two combinations mix in the same value.
  Mix(h, (uint64_t{static_cast<uint8_t>(startCorner)} << 16) | (uint64_t{static_cast<uint8_t>(childHAlign)} << 8) |
             (uint64_t{static_cast<uint8_t>(childVAlign)} << 1) | uint64_t{fitHeight});
  for (const GameObject* ch : gameObject()->children()) {
    ObjectId id = ch->Id();
    // The generation is included so that a new object in a reused slot is noticed.
    Mix(h, (uint64_t{id.slot} << 32) | id.gen);
    Mix(h, uint64_t{TakesCell(ch)});
  }
  return h;
}

void GridLayout::Refresh() {
  if (laidOut_ && Signature() == signature_) return;
  Relayout();
}

void GridLayout::Relayout() {
  RectTransform* self = gameObject()->GetComponent<RectTransform>();
  const int count = CellCount();
  if (self && fitHeight) {
    // The height is settled before any cell is placed, since vertical alignment reads it. Adding
    // the difference to sizeDelta also works with stretched anchors, whose share of the parent
    // stays the same.
    float need = ContentSize(count).y;
    float have = self->Size().y;
    if (need != have) {
      self->sizeDelta.y += need - have;
      self->Layout();
    }
  }
  int i = 0;
  for (GameObject* ch : gameObject()->children()) {
    if (!TakesCell(ch)) continue;
    RectTransform* rt = ch->GetComponent<RectTransform>();
    Rect cell = CellRect(i++, count);
    // The child keeps its pivot, so the position is that of the pivot within the cell: a cell at x
    // = 110, 100 wide, with pivot 0.5 gives 160.
    rt->Place({0, 0}, {cell.x + rt->pivot.x * cell.w, cell.y + rt->pivot.y * cell.h}, {cell.w, cell.h}, rt->pivot);
  }
  // Taken last because fitting the height changes the grid's own size, which is part of the
  // signature. Taken earlier, it would make the next Refresh lay out again.
  signature_ = Signature();
  laidOut_ = true;
}

// ---- scroll view ----

ScrollView* ScrollView::Create(GameObject* parent, std::string name) {
  if (!parent) return nullptr;
  World& w = parent->world();
  GameObject* vp = w.CreateObject(std::move(name), parent);
  vp->AddComponent<RectTransform>();
  vp->AddComponent<UIImage>()->color = {0, 0, 0, 0};  // clear, but catches drags between rows
  vp->AddComponent<RectMask>();
  GameObject* c = w.CreateObject("Content", vp);
  auto* crt = c->AddComponent<RectTransform>();
  crt->sizeDelta = {0, 0};
  // The mask is already there, so Awake does not add another.
  auto* sv = vp->AddComponent<ScrollView>();
  sv->content = crt;
  return sv;
}

void ScrollView::Awake() {
  UiRect(gameObject());
  if (!gameObject()->GetComponent<RectMask>()) gameObject()->AddComponent<RectMask>();
}

// Prepares content once each time a different one is assigned: full viewport width, attached at
// the top, at the current offset.
RectTransform* ScrollView::Bound() {
  RectTransform* c = content.Get();
  if (c != bound_.Get()) {
    bound_ = Ref<RectTransform>(c);
    if (c) {
      // Read before the anchors change, because the size depends on them.
      float h = c->Size().y;
      c->anchorMin = {0, 0};
      c->anchorMax = {1, 0};
      c->pivot = {0.5f, 0};
      c->sizeDelta = {0, h};
      c->SetAnchoredPosition({0, -offset_});
    }
  }
  return c;
}

// Content 900 high in a view of 300 can scroll by 600. Shorter content, or a missing rectangle,
// gives 0.
float ScrollView::MaxScroll() const {
  const RectTransform* c = content.Get();
  const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  if (!c || !rt) return 0;
  return std::max(0.f, c->Size().y - rt->Size().y);
}

// Converts between screen distances and local units. A scale near zero becomes 1, since callers
// divide by it.
float ScrollView::Scale() const {
  float s = std::fabs(gameObject()->transform.LossyScale().y);
  return s > 1e-4f ? s : 1.f;
}

void ScrollView::Apply() {
  RectTransform* c = Bound();
  if (!c) return;
  offset_ = std::clamp(offset_, 0.f, MaxScroll());
  Vector2 at = c->anchoredPosition();
  if (at.y != -offset_) c->SetAnchoredPosition({at.x, -offset_});
}

void ScrollView::ScrollTo(float offset) {
  // Stops any glide, so LateUpdate does not move on from the new offset. A drag still in progress
  // can move the content, but ends without a fling because only OnBeginDrag starts tracking.
  velocity_ = 0;
  tracking_ = false;
  frameMove_ = 0;
  offset_ = offset;
  Apply();
}

void ScrollView::ScrollIntoView(const GameObject* row) {
  RectTransform* c = Bound();
  const RectTransform* vp = gameObject()->GetComponent<RectTransform>();
  if (!c || !vp || !row || row == c->gameObject() || !InSubtree(c->gameObject(), row)) return;
  const RectTransform* rrt = row->GetComponent<RectTransform>();
  if (!rrt) return;
  // Brings the rows up to date first, or the row's rectangle could be an old one.
  if (auto* grid = c->gameObject()->GetComponent<GridLayout>(); grid && grid->enabled()) grid->Refresh();
  Apply();
  const float s = Scale();
  Rect v = vp->ScreenRect(), r = rrt->ScreenRect();
  float top = (r.y - v.y) / s, bottom = top + r.h / s, view = v.h / s;
  float offset = offset_;
  // Moves just far enough to show the row. In a view of 300, a row from 280 to 340 scrolls by 40.
  // One from 50 to 450 does not fit, so it scrolls by 50 and shows its top.
  if (top < 0) offset += top;
  else if (bottom > view) offset += std::min(bottom - view, top);
  ScrollTo(offset);
}

void ScrollView::Update() {
  // A press on a moving list stops it; one on a list still visibly moving is not a tap on a row.
  if (velocity_ == 0 || dragging_ || !Input::GetPointerDown()) return;
  EventSystem* es = EventSystem::current();
  if (!es) return;
  const PointerEventData& p = es->pointer();
  if (!InSubtree(gameObject(), p.pointerPress) && p.pointerDrag != gameObject()) return;
  // The speed is in local units and is scaled to compare it on screen. A slower list stops as
  // well, but the tap still goes through.
  if (std::fabs(velocity_) * Scale() >= tapStopSpeed) es->CancelClick();
  velocity_ = 0;
}

void ScrollView::LateUpdate() {
  if (!Bound()) return;
  const float dt = gameObject()->world().time().unscaledDeltaTime;
  // From rest, a motion of 10 units in 0.02 seconds is a speed of 500, and the blend takes a fifth
  // of it, 100.
  if (tracking_) {
    // The fling speed follows the finger, smoothed over about a tenth of a second. Lifting the
    // finger is no motion of its own: a release frame without motion leaves the speed as is.
    if (dt > 0 && (dragging_ || frameMove_ != 0)) velocity_ += (frameMove_ / dt - velocity_) * std::min(1.f, dt * 10);
    frameMove_ = 0;
    // Tracking outlasts the drag by one pass, so motion from the release frame still counts
    // towards the fling.
    tracking_ = dragging_;
    // Released after holding still, or with no inertia wanted: no glide.
    if (!dragging_ && (decelerationRate <= 0 || std::fabs(velocity_) * Scale() < stopSpeed)) velocity_ = 0;
  } else if (velocity_ != 0 && dt > 0) {
    float to = offset_ + velocity_ * dt;
    float max = MaxScroll();
    if (to <= 0 || to >= max) velocity_ = 0;  // a fling stops at either end
    offset_ = std::clamp(to, 0.f, max);
    // The rate is the share of speed kept per second, whatever the frame rate: 0.25 over half a
    // second leaves half.
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
    if (std::fabs(velocity_) * Scale() < stopSpeed) velocity_ = 0;
  }
  Apply();  // also keeps the offset in range when the content shrank
}

void ScrollView::OnDisable() {
  dragging_ = tracking_ = false;
  velocity_ = frameMove_ = 0;
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
  dragging_ = tracking_ = true;
  velocity_ = frameMove_ = 0;
  // Starts from the current position and not the press, so the content does not jump by the drag
  // threshold.
  lastY_ = e.position.y;
}

void ScrollView::OnDrag(PointerEventData& e) {
  if (!dragging_ || !Bound()) return;
  float d = (e.position.y - lastY_) / Scale();
  lastY_ = e.position.y;
  float before = offset_;
  // Moving the finger up raises the offset: from y = 200 to 170 at scale 1 adds 30. Only the
  // clamped change is counted as motion, so pulling past an end builds up no speed.
  offset_ = std::clamp(offset_ - d, 0.f, MaxScroll());
  frameMove_ += offset_ - before;
  Apply();  // the content follows within the frame of the motion
}

// Tracking stays on for LateUpdate, which decides whether the content glides.
void ScrollView::OnEndDrag(PointerEventData&) { dragging_ = false; }

}  // namespace ff
