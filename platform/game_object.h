#pragma once
// Scene objects: a named node of the scene tree holding a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/transform.h"

namespace ff {

class World;

/// A node of the scene tree. Made by World::CreateObject (or a Template), owned by its world;
/// the pointer is valid until the object is destroyed: hold it across frames through a Ref.
/// Main thread only; every call may be made inside hooks.
class GameObject : public Object {
 public:
  std::string name;
  std::string tag;
  Transform transform;

  ~GameObject() override;

  World& world() const { return *world_; }
  bool activeSelf() const { return active_; }
  /// Active itself and every ancestor, and not destroyed. Cached per object: O(1) unless a
  /// switch or parent above it changed since.
  bool ActiveInHierarchy() const;
  /// Activation runs OnEnable (and the first Awake) below it at once, deactivation OnDisable;
  /// inside a batch being built, the enables wait for the batch's end.
  void SetActive(bool on);
  /// Wake while inactive: the components of this object and below it get Awake as they would
  /// if it were active (with their batch, when added, when the objects above activate) though
  /// it stays inactive, so they can register; OnEnable waits until it is activated, Start until
  /// they are first enabled. How a view authored hidden is built (Component::StartsHidden).
  /// Switching it on for an inactive object wakes what may wake below it now (or at the batch's
  /// end); switching it off wakes nothing back to sleep.
  void SetWakeWhileInactive(bool on);
  bool wakeWhileInactive() const { return wakeWhileInactive_; }

  GameObject* parent() const { return parent_; }
  /// Keeps the world position unless worldPositionStays is false; a move that would make a
  /// cycle is ignored.
  void SetParent(GameObject* p, bool worldPositionStays = true);
  size_t ChildCount() const { return children_.size(); }
  GameObject* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<GameObject*>& children() const { return children_; }
  /// Direct child by name, or a path "A/B/C" of direct children; inactive ones too, not ones
  /// already destroyed. nullptr for an empty or unmatched path. O(children along the path).
  GameObject* Find(std::string_view nameOrPath) const;
  /// Index among its parent's children (or the world's roots); O(siblings).
  int SiblingIndex() const;
  /// Moves it to index i, clamped to the list; O(siblings). In the UI later
  /// siblings paint on top.
  void SetSiblingIndex(int i);

  /// A new T owned by this object. Awake (and OnEnable) run inside this call when the object
  /// is active and no batch is being built, else when the batch ends or the object activates.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// First component of type T that is not destroyed, or nullptr. A dynamic_cast per component.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  /// This object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  /// This object, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// Appends to out (which it does not clear); same walk as GetComponentInChildren.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (auto* ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  /// Also lists components Destroy was called on, until the end of the frame. Iterate by index
  /// if a hook may add components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Destroy was called and the end of the frame has not come yet.
  bool destroyPending() const { return destroyPending_; }

 private:
  friend class World;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);
  // A change of this object's own switch or parent: its cached ActiveInHierarchy and those below
  // it are stale. Marks down to the objects already marked (below a marked one all are).
  void HierarchyChanged();
  // Active itself and every ancestor (destroyed or not), brought up to date from the first
  // marked ancestor down.
  bool ChainActive() const;
  World* world_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool wakeWhileInactive_ = false;
  bool persistent_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  // ChainActive as last worked out, valid while not marked.
  mutable bool chainActive_ = false;
  mutable bool activeStale_ = true;
};

}  // namespace ff
