/*
 * Computes anchored rectangles, gathers canvases in sort order and turns pointer samples into
 * hover, press, click, drag and drop calls. Positions are settled on demand: the screen queries
 * lay out the chain of parent rectangles first, and hit testing relies on that.
 * EventSystem::Update passes samples on in order, and Down, Move and Up each raycast, update the
 * hover and call the handlers they find. The press, click and drag targets are picked in Down and
 * kept until Up, and handlers share one event data object. Since a handler may destroy objects,
 * those targets are held through Ref and fetched again between calls.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "platform/input.h"
#include "engine/world_service.h"
#include "platform/log.h"
#include "platform/view.h"

namespace ff {

// ---- layout ----

RectTransform* UiRect(GameObject* go) {
  // A null object gives null. Otherwise a missing component is added, so a second call returns the
  // same one.
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

namespace {
// Looks only at the direct parent: a plain object in between cuts the chain, even if a grandparent
// has a RectTransform.
const RectTransform* ParentRect(const Component& c) {
  GameObject* p = c.gameObject()->parent();
  return p ? p->GetComponent<RectTransform>() : nullptr;
}
// Refreshes the local position of every linked rectangle, since a world position combines them all
// and one stale ancestor would shift the result.
void LayoutChain(const RectTransform* rt) {
  if (!rt) return;
  LayoutChain(ParentRect(*rt));
  rt->Layout();
}
}  // namespace

// Without a parent rectangle the screen stands in for it, so top-level anchors are fractions of
// the screen.
Vector2 RectTransform::ParentSize() const {
  if (const RectTransform* p = ParentRect(*this)) return p->Size();
  return {static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)};
}

// The anchors claim a share of the parent and sizeDelta is added to it. In a parent 200 wide,
// anchors 0.25 and 0.75 with sizeDelta 10 give 100 + 10 = 110; equal anchors leave just sizeDelta.
Vector2 RectTransform::Size() const {
  Vector2 ps = ParentSize();
  return {sizeDelta.x + (anchorMax.x - anchorMin.x) * ps.x, sizeDelta.y + (anchorMax.y - anchorMin.y) * ps.y};
}

// Finds the point that anchored_ is measured from, in the parent's local space, whose origin is
// the parent's pivot. For a parent 200 wide with pivot 0.5, anchors at 0 give -100, its left edge.
Vector2 RectTransform::AnchorReference() const {
  Vector2 ps = ParentSize();
  Vector2 origin{0, 0};
  if (const RectTransform* p = ParentRect(*this)) origin = {-p->pivot.x * ps.x, -p->pivot.y * ps.y};
  return {origin.x + ps.x * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
          origin.y + ps.y * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
}

// Notices a localPosition that was changed directly, by comparing it with the one Layout last
// wrote, and converts it into an anchored offset. With the reference at x = 100 and the object
// moved to 130, anchored_.x becomes 30.
void RectTransform::Adopt() const {
  const Vector3& lp = gameObject()->transform.localPosition;
  Vector2 local{lp.x, lp.y};
  // Before the first placement there is nothing written to compare with, so any position other
  // than zero counts as chosen from outside.
  if (placed_ ? !(local == written_) : !(local == Vector2{0, 0})) {
    Vector2 ref = AnchorReference();
    anchored_ = local - ref;
  }
  placed_ = true;
}

// Adopt has to run first, or a direct move would be overwritten by the old offset. Only x and y
// are written; z stays with whoever set it.
void RectTransform::Layout() const {
  Adopt();
  Vector2 ref = AnchorReference();
  Vector3& lp = gameObject()->transform.localPosition;
  lp.x = ref.x + anchored_.x;
  lp.y = ref.y + anchored_.y;
  written_ = {lp.x, lp.y};
}

Vector2 RectTransform::anchoredPosition() const {
  Adopt();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  Adopt();
  anchored_ = p;
  Layout();
}

void RectTransform::Place(Vector2 anchor, Vector2 anchoredPos, Vector2 size, Vector2 pivotAt) {
  anchorMin = anchorMax = anchor;
  pivot = pivotAt;
  sizeDelta = size;
  placed_ = true;
  // Recording the current position as our own keeps the Adopt inside Layout from taking an earlier
  // direct move for a new offset and replacing anchoredPos.
  written_ = {gameObject()->transform.localPosition.x, gameObject()->transform.localPosition.y};
  anchored_ = anchoredPos;
  Layout();
}

// The arguments are margins from the parent's edges. With a parent 300 wide, left 20 and right 10,
// the width is 300 - 30 = 270 and the centre moves by 5, so the rectangle spans 20 to 290.
void RectTransform::Stretch(float left, float top, float right, float bottom) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(left + right), -(top + bottom)};
  placed_ = true;
  written_ = {gameObject()->transform.localPosition.x, gameObject()->transform.localPosition.y};
  anchored_ = {(left - right) * 0.5f, (top - bottom) * 0.5f};
  Layout();
}

// The pivot is the local origin, so a width of 100 with pivot 0.5 starts at x = -50.
Rect RectTransform::LocalRect() const {
  Vector2 s = Size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// Transforms all four corners and takes their bounds, so a rotated rectangle yields the upright
// box around it, which is larger than the rectangle itself.
Rect RectTransform::ScreenRect() const {
  LayoutChain(this);
  Rect r = LocalRect();
  const Transform& t = gameObject()->transform;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  const float xs[2] = {r.x, r.x + r.w}, ys[2] = {r.y, r.y + r.h};
  for (float x : xs)
    for (float y : ys) {
      Vector3 p = t.TransformPoint({x, y, 0});
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  return {minX, minY, maxX - minX, maxY - minY};
}

Vector2 RectTransform::ScreenPosition() const {
  LayoutChain(this);
  Vector3 p = gameObject()->transform.Position();
  return {p.x, p.y};
}

// The ancestors are laid out first so the world position converts against current parents. Adopt
// then turns the result into an anchored offset, which later layouts keep.
void RectTransform::SetScreenPosition(Vector2 screen) {
  LayoutChain(this);
  Transform& t = gameObject()->transform;
  t.SetPosition({screen.x, screen.y, t.Position().z});
  Adopt();
}

void RectTransform::Awake() { Layout(); }

// ---- canvases ----

bool Canvas::IsRoot() const {
  // The search starts at the parent so that this canvas does not find itself.
  GameObject* p = gameObject()->parent();
  return !p || !p->GetComponentInParent<Canvas>();
}

// A parent decides the world; without one the current world is used, and null comes back if there
// is none.
Canvas* Canvas::Create(std::string name, int order, GameObject* parent) {
  World* w = parent ? &parent->world() : World::Current();
  if (!w) return nullptr;
  GameObject* go = w->CreateObject(std::move(name), parent);
  go->AddComponent<RectTransform>();
  auto* c = go->AddComponent<Canvas>();
  c->sortOrder = order;
  return c;
}

// A root canvas spans its whole parent area, the screen if no parent has a rectangle, with its
// origin in the corner. A nested canvas keeps the rectangle it was given. Either way the world
// gets an event system.
void Canvas::Awake() {
  RectTransform* rt = UiRect(gameObject());
  if (IsRoot()) {
    rt->pivot = {0, 0};
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    rt->SetAnchoredPosition({0, 0});
  }
  WorldService<EventSystem>::Ensure(gameObject()->world(), "EventSystem");
}

namespace {
// Walks depth first, and an inactive object hides its whole subtree. A nested canvas is listed
// only if it overrides sorting. A disabled canvas is not listed, yet still counts as a canvas
// above its children.
void CollectFrom(GameObject* go, bool underCanvas, std::vector<Canvas*>& out) {
  if (!go->activeSelf()) return;
  Canvas* c = go->GetComponent<Canvas>();
  if (c && c->enabled() && (!underCanvas || c->overrideSorting)) out.push_back(c);
  const auto& kids = go->children();
  for (size_t i = 0; i < kids.size(); ++i) CollectFrom(kids[i], underCanvas || c, out);
}
}  // namespace

void CollectCanvases(World& world, std::vector<Canvas*>& out) {
  out.clear();
  const auto& roots = world.roots();
  for (size_t i = 0; i < roots.size(); ++i)
    if (!roots[i]->destroyPending()) CollectFrom(roots[i], false, out);
  // Insertion sort: stable, and no scratch memory.
  for (size_t i = 1; i < out.size(); ++i) {
    // Orders 1, 0, 1 become 0, 1, 1, and the two ones keep their hierarchy order because only a
    // strictly greater order moves.
    Canvas* c = out[i];
    size_t j = i;
    while (j > 0 && out[j - 1]->sortOrder > c->sortOrder) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = c;
  }
}

// ---- button ----

bool Button::IsInteractable() const {
  // One enabled CanvasGroup that is not interactable, on this object or any ancestor, is enough to
  // block the button.
  if (!interactable) return false;
  for (const GameObject* g = gameObject(); g; g = g->parent())
    if (auto* grp = g->GetComponent<CanvasGroup>(); grp && grp->enabled() && !grp->interactable) return false;
  return true;
}

void Button::Awake() {
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
  ApplyTint();
}

void Button::ApplyTint() {
  if (!targetGraphic) return;
  // Disabled outranks pressed, so a button blocked in the middle of a press shows the disabled
  // tint.
  targetGraphic->stateTint = !IsInteractable() ? disabledTint : pressed_ ? pressedTint : Color::White();
}

void Button::LateUpdate() {
  // A press that turned into a drag or a scroll (or was cancelled) will not click: look released.
  if (pressed_)
    if (EventSystem* es = EventSystem::current(); es && !es->pointer().eligibleForClick) pressed_ = false;
  // Repeated every frame because a group further up can change without telling this button.
  ApplyTint();
}

void Button::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerDown(PointerEventData&) {
  pressed_ = IsInteractable();
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  ApplyTint();
}

// Only the pressed look ends here. The click is decided on release, so coming back before letting
// go can still click.
void Button::OnPointerExit(PointerEventData&) {
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

void Button::Click() {
  // Checked again because the button may have been blocked since the press, and because Click can
  // be called directly.
  if (!IsInteractable()) return;
  Ref<Button> self(this);
  // An action may add or clear actions: index, and stop if this button went away.
  for (size_t i = 0; self && i < onClick.size(); ++i)
    if (onClick[i]) onClick[i]();
  // The event goes out after the actions, and only if they left the button alive, since the name
  // and the world are read through it.
  if (self && !gameEvent.empty())
    WorldService<ViewSystem>::Ensure(gameObject()->world(), "ViewSystem")->Broadcast(gameEvent);
}

// ---- event system ----

namespace {

template <class I>
bool Handles(const GameObject* g) {
  for (const auto& c : g->components())
    if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return true;
  return false;
}

// Any one of the three drag interfaces is enough, so an object that only wants the end of a drag
// can still be the target.
bool HandlesDrag(const GameObject* g) {
  return Handles<IDragHandler>(g) || Handles<IBeginDragHandler>(g) || Handles<IEndDragHandler>(g);
}

// The nearest object wins, starting with from itself, so a press on a label reaches the button
// around it.
template <class I>
GameObject* FindHandler(GameObject* from) {
  for (GameObject* g = from; g; g = g->parent())
    if (Handles<I>(g)) return g;
  return nullptr;
}

GameObject* FindDragHandler(GameObject* from) {
  for (GameObject* g = from; g; g = g->parent())
    if (HandlesDrag(g)) return g;
  return nullptr;
}

// Every enabled handler on g; a handler may destroy or deactivate things as it goes.
template <class I, class Fn>
void Execute(GameObject* g, Fn fn) {
  if (!g) return;
  Ref<GameObject> keep(g);
  // The size is read anew and the object checked on each pass, since the previous handler may have
  // changed the component list or destroyed its owner.
  for (size_t i = 0; keep && i < g->components().size(); ++i) {
    Component* c = g->components()[i].get();
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<I*>(c)) fn(*h);
  }
}

// A null on either side gives false, which makes Hover treat leaving all UI as having no common
// ancestor.
bool IsAncestorOrSelf(const GameObject* a, const GameObject* of) {
  for (const GameObject* g = of; g; g = g->parent())
    if (g == a) return true;
  return false;
}
}  // namespace

EventSystem* EventSystem::current() { return WorldService<EventSystem>::Current(); }

EventSystem* EventSystem::Ensure() { return WorldService<EventSystem>::Ensure("EventSystem"); }

void EventSystem::Awake() { WorldService<EventSystem>::Claim(this, "EventSystem"); }

void EventSystem::OnDestroy() { WorldService<EventSystem>::Release(this); }

GameObject* EventSystem::Raycast(Vector2 p) const {
  World& w = gameObject()->world();
  CollectCanvases(w, canvasScratch_);
  // Canvases are visited from lowest to highest order and each match replaces the last, so the
  // final value is the topmost one.
  GameObject* hit = nullptr;
  auto visit = [&](GameObject& go, float, bool raycasts, const UiClip& clip) {
    if (!raycasts) return false;
    // Clipped away here: nothing in this subtree can be hit at p (the clip only shrinks below).
    // A modal popup's blocker covers the screen, but a popup never sits under a mask.
    if (!clip.Allows(p)) return false;
    for (const auto& c : go.components()) {
      Component* comp = c.get();
      if (auto* pop = dynamic_cast<Popup*>(comp)) {
        // A modal popup that is showing catches the pointer wherever it is; objects visited later
        // can still take the hit from it.
        if (pop->enabled() && pop->modal && pop->state() != View::State::Hidden) hit = &go;
      } else if (auto* g = dynamic_cast<Graphic*>(comp)) {
        if (!g->enabled() || !g->raycastTarget) continue;
        auto* rt = go.GetComponent<RectTransform>();
        // A custom graphic decides for itself and is asked even without a RectTransform, with an
        // empty rectangle. Other graphics need one that contains the point.
        if (auto* cg = dynamic_cast<CustomGraphic*>(g)) {
          if (cg->Catches(p, rt ? rt->ScreenRect() : Rect{})) hit = &go;
        } else if (rt && rt->ScreenRect().Contains(p)) {
          hit = &go;
        }
      }
    }
    return true;
  };
  for (Canvas* c : canvasScratch_) WalkCanvasTree(*c->gameObject(), c, 1.f, true, UiClip{}, visit);
  return hit;
}

bool EventSystem::IsPointerOverUI() const {
  return Input::PointerKnown() && Raycast(Input::PointerPosition()) != nullptr;
}

void EventSystem::Update() {
  // Going through every sample means a press and release within one frame still arrive as two
  // events.
  for (int i = 0; i < Input::SampleCount(); ++i) {
    const Input::PointerSample& s = Input::Sample(i);
    Process(static_cast<int>(s.kind), s.position);
  }
}

void EventSystem::Process(int kind, Vector2 p) {
  switch (static_cast<Input::PointerEventKind>(kind)) {
    case Input::PointerEventKind::Down: Down(p); break;
    case Input::PointerEventKind::Move: Move(p); break;
    case Input::PointerEventKind::Up: Up(p); break;
  }
}

// Sends exits from the old object upward and enters from the new one upward, both stopping at
// their nearest common ancestor. Moving from A/B/C to A/D exits C and B and enters D, while A
// hears nothing.
void EventSystem::Hover(GameObject* hit) {
  GameObject* old = hover_.Get();
  if (old == hit) return;
  GameObject* common = nullptr;
  for (GameObject* a = old; a; a = a->parent())
    if (IsAncestorOrSelf(a, hit)) {
      common = a;
      break;
    }
  data_.pointerEnter = hit;
  hover_ = Ref<GameObject>(hit);
  Ref<GameObject> keepHit(hit);
  Ref<GameObject> keepCommon(common);
  // A handler may destroy what it is on: take each next object before calling, by reference.
  for (GameObject* g = old; g && g != common;) {
    Ref<GameObject> next(g->parent());
    Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(data_); });
    g = next.Get();
  }
  // An exit handler may have destroyed the new object or the common ancestor. Without either, the
  // enter walk would have no valid start or end.
  if (!keepHit || (common && !keepCommon)) return;
  for (GameObject* g = hit; g && g != common;) {
    Ref<GameObject> next(g->parent());
    Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
    g = next.Get();
  }
}

void EventSystem::Down(Vector2 p) {
  // A second press without a release first ends the old one at its last position, so the earlier
  // target still gets its release.
  if (held_) Up(data_.position);
  GameObject* hit = Raycast(p);
  data_.delta = p - data_.position;
  data_.position = p;
  data_.pressPosition = p;
  data_.pointerCurrentRaycast = hit;
  data_.dragging = false;
  data_.eligibleForClick = true;
  Hover(hit);
  Ref<GameObject> keepHit(hit);
  GameObject* down = FindHandler<IPointerDownHandler>(hit);
  GameObject* click = FindHandler<IPointerClickHandler>(hit);
  GameObject* drag = FindDragHandler(hit);
  // With no down handler the click handler counts as pressed, so pointerPress still names the
  // object that may be clicked.
  press_ = Ref<GameObject>(down ? down : click);
  clickTarget_ = Ref<GameObject>(click);
  drag_ = Ref<GameObject>(drag);
  data_.pointerPress = press_.Get();
  data_.pointerDrag = drag_.Get();
  held_ = true;
  dragCandidate_ = drag != nullptr;
  if (down) Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::Move(Vector2 p) {
  GameObject* hit = Raycast(p);
  data_.delta = p - data_.position;
  data_.position = p;
  data_.pointerCurrentRaycast = hit;
  Hover(hit);
  if (!held_) return;
  // Fetched from the references again so that a target destroyed since the press reads as null.
  data_.pointerPress = press_.Get();
  data_.pointerDrag = drag_.Get();
  // Distance is measured from the press, not from the last motion. With a threshold of 10, a press
  // at x = 100 ignores 104 and starts dragging at 110. From then on the press can no longer click.
  if (!data_.dragging && dragCandidate_ && drag_ && (p - data_.pressPosition).Magnitude() >= dragThreshold) {
    data_.dragging = true;
    data_.eligibleForClick = false;
    Execute<IBeginDragHandler>(drag_.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
    // The handler may have stopped the dragged view from catching the pointer: look again
    // (enter and exit follow with the next motion).
    hit = Raycast(p);
    data_.pointerCurrentRaycast = hit;
  }
  if (data_.dragging && drag_) {
    data_.pointerCurrentRaycast = hit;
    Execute<IDragHandler>(drag_.Get(), [&](IDragHandler& h) { h.OnDrag(data_); });
  }
}

void EventSystem::Up(Vector2 p) {
  if (!held_) return;
  GameObject* hit = Raycast(p);
  data_.delta = p - data_.position;
  data_.position = p;
  data_.pointerCurrentRaycast = hit;
  data_.pointerPress = press_.Get();
  data_.pointerDrag = drag_.Get();
  Ref<GameObject> keepHit(hit);
  // Cleared before any handler runs, so a nested Up returns at once.
  held_ = false;
  if (press_) Execute<IPointerUpHandler>(press_.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
  // A click needs the release to resolve to the same click handler as the press. Pressing a
  // button's label and releasing on its icon counts, since both lead to the button.
  if (data_.eligibleForClick && !data_.dragging && clickTarget_ && keepHit &&
      FindHandler<IPointerClickHandler>(hit) == clickTarget_.Get())
    Execute<IPointerClickHandler>(clickTarget_.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
  // The drop comes before the end of the drag, so OnEndDrag can see what the drop did. The object
  // under the pointer is fetched again in between, as the drop may have destroyed it.
  if (data_.dragging) {
    if (keepHit)
      if (GameObject* drop = FindHandler<IDropHandler>(hit))
        Execute<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(data_); });
    data_.pointerCurrentRaycast = keepHit.Get();
    if (drag_) Execute<IEndDragHandler>(drag_.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
  }
  data_.dragging = false;
  data_.eligibleForClick = false;
  data_.pointerPress = nullptr;
  data_.pointerDrag = nullptr;
  press_.Reset();
  clickTarget_.Reset();
  drag_.Reset();
  dragCandidate_ = false;
  Hover(keepHit.Get());
}

}  // namespace ff
