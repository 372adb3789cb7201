#pragma once
// Components: the behaviour attached to scene objects. The order of their hooks is written at
// the top of platform/scene.h.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace ff {

class GameObject;
class Transform;
class World;
class Collider;

/// Behaviour on a scene object. Made by GameObject::AddComponent, owned by its object, freed by
/// the world after World::Destroy; hold one across frames through a Ref. Main thread only.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  /// The object it is attached to (set before Awake; never null in a hook).
  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  /// Runs OnEnable/OnDisable at once when the object is active (at the end of a batch being built).
  void SetEnabled(bool on);
  /// Enabled, not destroyed, and its object active in the hierarchy; O(depth).
  bool IsActiveAndEnabled() const;

  /// Lower runs first in every pass; ties keep creation order. Must not change once attached.
  virtual int ExecutionOrder() const { return 0; }
  /// Asked once, before this component first wakes (for one built in a batch: when the batch
  /// ends, before anything of it wakes; else when its object may first wake). True authors its object hidden: inactive, and waking
  /// while inactive (GameObject::SetWakeWhileInactive). A View answers its startHidden.
  virtual bool StartsHidden() const { return false; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  /// The host paused (true: focus lost, minimised, sent to the background) or resumed (false)
  /// the game; between two frames, for every woken live component, inactive ones too.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

  /// Runs r at once up to its first wait, then from the timer pass. Routines stop when the
  /// component is destroyed or its object is deactivated. Ignored once destroyed.
  void StartRoutine(Routine r);
  /// Stops every routine of this component; the running one finishes its current step.
  void StopAllRoutines();

  /// Named operations: what editor bindings (buttons, animation ends) and Invoke call.
  /// Binding an existing name replaces its function. O(operations); allocates for a new name.
  void BindOperation(std::string name, std::function<void()> fn);
  /// Calls it now; false (and a log line) if unknown.
  bool CallOperation(std::string_view name);
  bool HasOperation(std::string_view name) const;
  /// Calls the named operation after delay seconds of game time (if still alive then); an
  /// unknown name is logged and dropped.
  void Invoke(std::string_view name, float delay);
  /// Cancels every pending Invoke of this component.
  void CancelInvoke();
  /// A pending Invoke of name; O(pending Invokes of the world).
  bool IsInvoking(std::string_view name) const;

  /// Start has run.
  bool started() const { return started_; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  uint64_t seq_ = 0;  // creation order
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool askedHidden_ = false;    // StartsHidden has been asked
  bool destroyed_ = false;
  std::vector<std::pair<std::string, std::function<void()>>> ops_;
};

}  // namespace ff
