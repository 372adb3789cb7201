#pragma once
// Views, popups, game events and toasts.
//
// A View is a UI subtree shown and hidden as one, with a short fade-and-scale animation. A
// hidden view's object is inactive; showing activates it first. Views register with the
// ViewSystem by viewName when they wake (Awake), hidden or not.
//
// Hidden views and their components' hooks:
//   - A view authored hidden (startHidden set in a recipe or a scene build) is inactive from the
//     start. It and every component under it get Awake with the build, so they can register and
//     the view is found by events and by GetView; none of them is enabled: no OnEnable and no
//     OnDisable runs for a view that has not been shown, and Start waits for the first show.
//   - OnEnable runs at each Show, before the show animation starts (alpha still 0); Start on
//     the next frame, the first time only.
//   - OnDisable runs at each Hide once it is hidden: when the hide animation ends (the view
//     stays on screen, enabled, while it fades), at once for an instant hide.
//   - A view shown at build wakes and is enabled with the build.
//   - A view marked startHidden outside any batch has already woken shown by then: it hides
//     itself at its first frame, so what was enabled under it meanwhile gets OnDisable there.
//
// Game events are named texts broadcast to the views: each view shows on the events in its
// showOnEvents and hides on those in its hideOnEvents; reactions configured on the ViewSystem
// show and hide views by name; listeners get every event they subscribed to.
//
// Popups are registered as templates by name and fetched as a fresh copy each time, on the
// popup layer (a canvas above every view), authored hidden as above: awake, not enabled until
// Show(); Hide() disables and then destroys it once its animation ends. A modal popup dims the
// screen behind it and catches every press outside its own controls. A popup fading out still
// stops presses on it (and acts on none), so a quick second tap never lands on what lies under it.
//
// Animations run in unscaled time, stepped by the ViewSystem's Update. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ff {

class ViewSystem;

class View : public Component {
 public:
  enum class State : uint8_t { Hidden, Showing, Shown, Hiding };
  enum class Animation : uint8_t { None, Fade, FadeScale };

  std::string viewName;  // defaults to the object's name
  std::vector<std::string> showOnEvents;
  std::vector<std::string> hideOnEvents;
  bool startHidden = false;  // authored hidden: set it before the build's batch ends (see above)
  Animation animation = Animation::FadeScale;
  float showSeconds = 0.2f;
  float hideSeconds = 0.15f;
  // Run when a show or hide animation has finished (the fade view starts the mode switch there).
  std::vector<std::function<void()>> onShown;
  std::vector<std::function<void()>> onHidden;

  /// Activates the object first (OnEnable under it runs inside this call when it is then
  /// active in the hierarchy), then animates in; with instant, no animation or
  /// showSeconds <= 0 it is shown, and onShown has run, on return.
  /// Nothing while already shown (or showing, unless instant).
  void Show(bool instant = false);
  /// Animates out, then deactivates the object and runs onHidden; at once (inside this call)
  /// when instant, without animation, hideSeconds <= 0 or not active in the hierarchy.
  /// Nothing while already hidden (or hiding, unless instant).
  void Hide(bool instant = false);
  bool IsShown() const { return state_ == State::Showing || state_ == State::Shown; }
  bool IsAnimating() const { return state_ == State::Showing || state_ == State::Hiding; }
  State state() const { return state_; }
  /// Its CanvasGroup's alpha; 1 before Awake.
  float alpha() const;

  int ExecutionOrder() const override { return -1400; }
  bool StartsHidden() const override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Advanced by the ViewSystem, in unscaled time; callbacks of an ending animation run inside.
  void Step(float dt);

 protected:
  virtual bool IsPopup() const { return false; }
  virtual void Finished(bool shown);

 private:
  friend class ViewSystem;
  void Apply(float shownFraction);
  void SetHidden();  // hidden state, no animation or callbacks (the object's activation aside)
  CanvasGroup* group_ = nullptr;
  Vector3 baseScale_{1, 1, 1};
  State state_ = State::Shown;
  float t_ = 0;
  bool registered_ = false;
  bool touched_ = false;  // shown or hidden by code: startHidden no longer applies
};

/// A popup fetched by ViewSystem::GetPopup. With destroyOnHide, the end of its hide destroys it
/// (at the end of that frame): hold it through a Ref.
class Popup : public View {
 public:
  std::string popupName;       // the name it was fetched by
  bool destroyOnHide = true;
  bool modal = true;
  Color dimColor{0, 0, 0, 0.6f};

 protected:
  bool IsPopup() const override { return true; }
  void Finished(bool shown) override;
};

class ViewSystem : public Component {
 public:
  static constexpr int kOrder = -1500;
  static constexpr int kPopupSortOrder = 1000;

  /// The current world's, made on a persistent object when missing. Outside any world it logs
  /// and aborts the process: call it only where a world runs.
  static ViewSystem* Instance();
  /// The current world's, or nullptr when missing (or outside any world).
  static ViewSystem* current();

  /// Views call these themselves (Awake and OnDestroy); O(views).
  void RegisterView(View* v);
  void UnregisterView(View* v);
  /// The first registered view of that name, or nullptr; O(views). Valid until that view is
  /// destroyed: hold it through a Ref.
  View* GetView(std::string_view name) const;
  /// False, and an info log line, for an unknown name.
  bool ShowView(std::string_view name, bool instant = false);
  bool HideView(std::string_view name, bool instant = false);

  /// The same name again replaces the template; an empty template is logged and ignored.
  void RegisterPopup(std::string name, Template popupTemplate);
  bool HasPopup(std::string_view name) const;
  /// A fresh clone (a new tree each call: allocates), hidden, on the popup layer, owned by the
  /// world; nullptr (and a log line) for an unknown name, nullptr outside any world.
  Popup* GetPopup(std::string_view name);
  /// A canvas above every view (sortOrder kPopupSortOrder) under this object, made on first use.
  GameObject* popupLayer();
  /// Popups on the layer shown or showing, not being destroyed. O(popups).
  int ShownPopupCount() const;

  /// On event, hide the views named in hide, then show those in show (unknown names logged
  /// when the event comes). Reactions add up; nothing replaces one.
  void AddEventReaction(std::string event, std::vector<std::string> show, std::vector<std::string> hide);
  /// fn gets every broadcast of event ("" = every event) from inside Broadcast; returns an id > 0.
  int AddListener(std::string event, std::function<void(std::string_view)> fn);
  /// An unknown id does nothing; safe inside a broadcast (the listener gets no further call).
  void RemoveListener(int id);
  /// Runs everything the event triggers inside this call: the views (each hides, then shows,
  /// in registration order), the reactions, then the listeners in the order added (one added
  /// meanwhile waits for the next event). Nested broadcasts are fine but copy the view list
  /// (allocating). O(views + reactions + listeners).
  void Broadcast(std::string_view event);

  /// Toasts: short messages over everything, one at a time, queued (one showing and three
  /// waiting; a fifth drops the oldest waiting one). Shown at least 0.3 s, in unscaled time.
  void Toast(std::string text, float seconds = 2);
  struct ToastState {
    std::string_view text;
    float alpha = 0;
    bool visible = false;
  };
  /// The toast showing now; its text is valid until the next Toast or frame.
  ToastState CurrentToast() const;

  int ExecutionOrder() const override { return kOrder; }
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  struct Reaction {
    std::string event;
    std::vector<std::string> show, hide;
  };
  struct Listener {
    int id;
    std::string event;
    std::function<void(std::string_view)> fn;
  };
  struct PopupDef {
    std::string name;
    Template tmpl;
  };
  struct ToastItem {
    std::string text;
    float seconds = 0;
  };
  friend class View;
  void Animate(View* v);
  std::vector<Ref<View>> views_;
  std::vector<Ref<View>> viewScratch_;
  std::vector<Ref<View>> animating_;
  std::vector<Reaction> reactions_;
  std::vector<Listener> listeners_;
  int broadcastDepth_ = 0;
  std::vector<PopupDef> popups_;
  Ref<GameObject> popupLayer_;
  static constexpr int kToastQueue = 4;
  ToastItem toasts_[kToastQueue];
  int toastHead_ = 0, toastCount_ = 0;
  float toastTime_ = 0;
  int nextListener_ = 1;
};

}  // namespace ff
