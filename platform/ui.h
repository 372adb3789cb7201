#pragma once
// The screen UI layer: canvases, rectangles with anchors, images, texts, buttons, and the
// pointer events that reach them.
//
// Canvas space is screen pixels: x right, y DOWN, origin at the top-left of the 1080x1920
// logical screen. A root Canvas (one with no Canvas above it; keep its ancestors at the origin)
// covers the whole screen, so the world position of any object under it is its position on the
// screen, and a pixel-space Camera (platform/camera.h) converts pointer positions to it as is.
//
// Layout (RectTransform): anchors and pivot are fractions of the parent's rectangle measured
// from its top-left (0,0) to its bottom-right (1,1). The size is sizeDelta plus the anchors'
// spread times the parent's size; the anchored position is the pivot's offset from the anchor
// reference point. Moving the object's transform directly (a drag, a tween) is taken over as
// the new anchored position. The object's scale scales its rectangle about the pivot.
//
// Painting order: root canvases (and nested canvases with overrideSorting) by rising
// sortOrder, then scene order; inside a canvas, depth first in child order, each object's
// graphics before its children (a CustomGraphic paints itself there too). Later is on top.
//
// Clipping (RectMask): an object with an enabled RectMask paints itself and its subtree only
// inside its screen rectangle (nested masks intersect), and the parts cut away do not catch
// the pointer either. Scroll views (platform/ui_layout.h) clip their content with one.
//
// Pointer events (EventSystem): the topmost graphic under the pointer that is a raycast target,
// active and enabled, not under a CanvasGroup that blocks raycasts, and not clipped away at
// that point, is "the object under the pointer". Each event goes to the nearest object from
// there upwards (itself first) that has a component handling it; every handling component of
// that object gets it.
//
// Dragging a view over others: give the dragged view a CanvasGroup and set blocksRaycasts to
// false in OnBeginDrag (true again in OnEndDrag). The object under the pointer is found again
// right after OnBeginDrag, so every OnDrag, the OnDrop and OnEndDrag see what lies under the
// dragged view (the slot it is dropped on), never the view itself.
//   press:   OnPointerDown
//   move:    OnPointerExit / OnPointerEnter as the pointer crosses objects (to the objects left
//            or entered and their ancestors up to the common one); once the pressed pointer has
//            moved dragThreshold px: OnBeginDrag, then OnDrag on every move, to the object the
//            drag began on
//   release: OnPointerUp (to the pressed object), OnPointerClick (only when released over the
//            pressed object and no drag began), OnDrop (to the object under the pointer, during
//            a drag), OnEndDrag (to the dragged object)
//
// Main thread only, like every component. ScreenRect, ScreenPosition and SetScreenPosition lay
// out the chain of parents first: O(depth^2) (depth: the objects above); the other layout
// calls are O(depth). None allocates.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace ff {

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};

  /// Takes over a direct move of the transform first.
  Vector2 anchoredPosition() const;
  /// Writes the transform's local position at once (x and y; z is kept).
  void SetAnchoredPosition(Vector2 p);
  /// Anchor both corners at a and take this size: the common fixed-size element. Laid out at once.
  void Place(Vector2 anchor, Vector2 anchoredPos, Vector2 size, Vector2 pivotAt = {0.5f, 0.5f});
  /// Stretch over the parent, inset by the given margins (left, top, right, bottom), pivot at the
  /// centre. Laid out at once.
  void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

  /// Unscaled, in the parent's units (without a parent RectTransform: the whole screen).
  Vector2 Size() const;
  /// About the pivot, in own units.
  Rect LocalRect() const;
  /// On screen, scaled; the axis-aligned box around it when rotated.
  Rect ScreenRect() const;
  /// Where the pivot is on the screen.
  Vector2 ScreenPosition() const;
  /// Moves the pivot there (z kept) and takes it as the new anchored position.
  void SetScreenPosition(Vector2 screen);

  /// Brings the transform's local position in line with the layout (the painter calls it every
  /// frame, parents first; queries above do it on their own). Writes the transform though const.
  void Layout() const;

  void Awake() override;

 private:
  Vector2 ParentSize() const;
  Vector2 AnchorReference() const;  // in the parent's local units
  void Adopt() const;               // take over a direct move of the transform
  mutable Vector2 anchored_{};
  mutable Vector2 written_{};
  mutable bool placed_ = false;
};

/// go's RectTransform, added if it has none (waking as AddComponent does); nullptr for a null go.
RectTransform* UiRect(GameObject* go);

class Canvas : public Component {
 public:
  int sortOrder = 0;
  bool overrideSorting = false;  // a nested canvas painted in its own sortOrder

  /// No Canvas on any ancestor. O(depth).
  bool IsRoot() const;
  /// An object with a RectTransform and a Canvas, in parent's world (or the current one) at the
  /// root or under parent; full screen once awake when it is a root canvas. The world owns it;
  /// nullptr outside any world.
  static Canvas* Create(std::string name, int sortOrder = 0, GameObject* parent = nullptr);

  /// Makes a root canvas cover the screen and ensures its world has an EventSystem.
  void Awake() override;
};

/// Fades and gates a subtree: alpha multiplies, interactable and blocksRaycasts are and-ed.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

/// Clips the painting and the pointer hits of its object and subtree to the object's screen
/// rectangle (axis-aligned). Needs a RectTransform on the same object (without one it clips
/// nothing).
class RectMask : public Component {};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Multiplied into color by the painter; set by a Button for its state.
  Color stateTint = Color::White();
};

// The edges of a nine-slice picture, in texels of its sprite. Each edge keeps its size on the
// screen (times the object's scale; shrunk alike when the rectangle is smaller than two edges)
// and the middle stretches, so one rounded picture frames a control of any size.
struct SliceBorder {
  float left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool Any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

class UIImage : public Graphic {
 public:
  Sprite sprite;                 // empty: a plain rectangle of the colour
  SliceBorder slice;             // none: the sprite stretches as a whole. Used only on an
                                 // unturned, unfilled picture that keeps no aspect
  float fillAmount = 1;          // 0..1; below 1 crops the image (a progress bar)
  FillDirection fillDirection = FillDirection::LeftToRight;
  bool preserveAspect = false;   // fit the sprite inside the rectangle
};

class UIText : public Graphic {
 public:
  UIText() { raycastTarget = false; }
  std::string text;
  float fontSize = 42;           // px, scaled with the object
  HAlign hAlign = HAlign::Centre;
  VAlign vAlign = VAlign::Middle;
  bool wrap = false;
  float outline = 0;
  Color outlineColor = Color::Black();
  // Best fit: > 0 lets the text shrink from fontSize down to this size (px) to fit its
  // rectangle; the host picks the largest size that fits.
  float minFontSize = 0;
};

/// A graphic that paints itself (a web page, a widget of the host's): the painter calls Paint at
/// the object's place in the tree, after the object's other graphics and before its children,
/// so what is painted later (children, popups) covers it. screenRect is the object's rectangle
/// on the screen (empty when it has no RectTransform), alpha the product of the CanvasGroups
/// above. When Paint is called the draw list clips to the masks above (DrawList::CurrentClip);
/// Paint may narrow that with SetClip, and the painter puts it back afterwards. Add commands to
/// the Screen layer only; do not change the scene. It catches the pointer like any Graphic
/// (raycastTarget, active, enabled, not masked away), over the points Catches accepts. Main
/// thread.
class CustomGraphic : public Graphic {
 public:
  virtual void Paint(DrawList& out, const Rect& screenRect, float alpha) = 0;
  /// Whether the pointer at screen hits it; screenRect as for Paint. Default: inside the rectangle.
  virtual bool Catches(Vector2 screen, const Rect& screenRect) const { return screenRect.Contains(screen); }
};

struct PointerEventData {
  Vector2 position{};                // screen px now
  Vector2 delta{};                   // since the previous pointer event
  Vector2 pressPosition{};
  GameObject* pointerCurrentRaycast = nullptr;  // the object under the pointer now, or none
  GameObject* pointerPress = nullptr;   // the object that took the press
  GameObject* pointerDrag = nullptr;    // the object being dragged
  GameObject* pointerEnter = nullptr;   // the object the pointer is over (enter/exit)
  bool dragging = false;
  bool eligibleForClick = false;
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData&) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };
struct IDropHandler { virtual ~IDropHandler() = default; virtual void OnDrop(PointerEventData&) = 0; };

// A clickable control. Clicks run every onClick action in order, and broadcast gameEvent to
// the view system when it is set. A button that is not interactable (or sits under a
// CanvasGroup that is not) still catches the pointer but does not click. While held it shows
// pressedTint from the frame of the press; it lets go of that look when the pointer leaves it,
// is released, or the press stops being a tap (a drag or a scroll began, or the click was
// cancelled).
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerExitHandler {
 public:
  bool interactable = true;
  std::vector<std::function<void()>> onClick;
  std::string gameEvent;
  Graphic* targetGraphic = nullptr;  // tinted by state; default: the graphic on this object
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.55f, 0.55f, 0.55f, 0.7f};

  void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
  void RemoveAllListeners() { onClick.clear(); }
  /// Own flag and every enabled CanvasGroup on it and above. O(depth).
  bool IsInteractable() const;
  /// Held down now, by a press that may still click (what pressedTint shows).
  bool IsPressed() const { return pressed_; }
  /// Runs the click as if tapped (if interactable), inside this call: the actions in order
  /// (stopping if one destroys the button), then gameEvent to the view system of the button's
  /// world (made there when missing).
  void Click();

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override;
  void OnPointerClick(PointerEventData&) override;
  void OnPointerExit(PointerEventData&) override;

 private:
  void ApplyTint();
  bool pressed_ = false;
};

/// Turns the frame's pointer samples (platform/input.h) into UI events. One per world (a second
/// one disables itself); made by the first Canvas when none exists. Runs before the game's
/// components in each frame; the handlers run inside its Update.
class EventSystem : public Component {
 public:
  static constexpr int kOrder = -2000;
  float dragThreshold = 16;  // px the pressed pointer must move before a drag begins

  /// Of the current world, or nullptr.
  static EventSystem* current();
  /// current(), made on a persistent object if missing; null only outside any world.
  static EventSystem* Ensure();

  /// The object under a screen point (see above), or nullptr; a modal Popup not hidden catches
  /// every point (what paints above it still wins). Walks every active canvas object: O(UI objects), no allocation
  /// once warm. Any time on the main thread.
  GameObject* Raycast(Vector2 screen) const;
  /// A Raycast at the last pointer position; false before any position was fed.
  bool IsPointerOverUI() const;
  /// The state of the current (or last) press, updated by each pointer event; valid while the
  /// event system lives.
  const PointerEventData& pointer() const { return data_; }
  /// The object that gets the drag events of the press in progress: set at the press, before
  /// the drag threshold is crossed too; nullptr when no press is held or nothing under it drags.
  GameObject* dragging() const { return drag_.Get(); }
  /// The press in progress (if any) will not click when released; O(1), any time. A scroll view
  /// calls it when a press stops a fling.
  void CancelClick() { data_.eligibleForClick = false; }

  int ExecutionOrder() const override { return kOrder; }
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  /// Processes one sample at once, handlers included (Update does it for the frame's samples).
  /// kind is an Input::PointerEventKind; any other value is ignored.
  void Process(int kind, Vector2 position);

 private:
  void Down(Vector2 p);
  void Move(Vector2 p);
  void Up(Vector2 p);
  void Hover(GameObject* hit);
  mutable std::vector<Canvas*> canvasScratch_;
  PointerEventData data_;
  Ref<GameObject> press_, clickTarget_, drag_, hover_;
  bool held_ = false;
  bool dragCandidate_ = false;
};

}  // namespace ff
