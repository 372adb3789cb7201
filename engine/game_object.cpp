/*
 * Maintains the tree of game objects: parent links, sibling order, lookup by path, and whether an
 * object is active given its ancestors. That last answer is cached per object; changes only mark
 * it stale down the tree, and ChainActive recomputes it on demand. Changes that alter the
 * effective state are then reported to the world, which also holds the list of parentless objects.
 */
#include "platform/game_object.h"

#include <algorithm>

#include "platform/world.h"

namespace ff {

GameObject::~GameObject() = default;

void GameObject::HierarchyChanged() {
  if (activeStale_) return;  // and so is everything below it
  activeStale_ = true;
  for (GameObject* ch : children_) ch->HierarchyChanged();
}

bool GameObject::ChainActive() const {
  if (!activeStale_) return chainActive_;
  // The stale ones above form an unbroken run up to a fresh one (or the root): work them out
  // from the top of that run down, a chunk at a time on very deep chains.
  constexpr int kChunk = 64;
  const GameObject* run[kChunk];
  int n = 0;
  const GameObject* g = this;
  for (; g && g->activeStale_ && n < kChunk; g = g->parent_) run[n++] = g;
  // Null means the run reached the root, which has nothing above it to switch it off. If the chunk
  // filled up first, g is still stale and the recursion settles the part above.
  bool on = g ? g->ChainActive() : true;
  // Entries run from this object upward, so going backwards settles parents before children; a
  // fresh object then has no stale ancestor, which HierarchyChanged's early return relies on.
  for (int i = n - 1; i >= 0; --i) {
    on = on && run[i]->active_;
    run[i]->chainActive_ = on;
    run[i]->activeStale_ = false;
  }
  return on;
}

bool GameObject::ActiveInHierarchy() const { return !destroyed_ && ChainActive(); }

void GameObject::SetActive(bool on) {
  if (active_ == on || destroyed_) return;
  bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  active_ = on;
  HierarchyChanged();
  // Under an inactive parent the flag is stored, but the effective state stays off, so nothing is
  // reported.
  if (parentActive) world_->OnActivationChanged(this, on);
}

void GameObject::SetWakeWhileInactive(bool on) {
  if (wakeWhileInactive_ == on || destroyed_) return;
  wakeWhileInactive_ = on;
  if (on && !active_ && World::MayWake(this)) world_->WakeTree(this);
}

void GameObject::SetParent(GameObject* p, bool worldPositionStays) {
  if (p == parent_ || p == this || destroyed_) return;
  for (GameObject* a = p; a; a = a->parent_)
    if (a == this) return;  // would make a cycle
  // World pose and activity are read before relinking, as both can depend on the old parent.
  Vector3 wp = transform.Position();
  Quaternion wr = transform.Rotation();
  bool wasActive = ActiveInHierarchy();
  bool mayWakeBefore = World::MayWake(this);
  // Picked while parent_ still names the old parent; a null parent means the world's root list.
  auto& from = parent_ ? parent_->children_ : world_->roots_;
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = p;
  HierarchyChanged();
  (p ? p->children_ : world_->roots_).push_back(this);
  if (worldPositionStays) {
    transform.SetPosition(wp);
    transform.SetRotation(wr);
  }
  bool nowActive = ActiveInHierarchy();
  if (wasActive != nowActive)
    world_->OnActivationChanged(this, nowActive);
  else if (!nowActive && !mayWakeBefore && World::MayWake(this))
    world_->WakeTree(this);  // moved under a view authored hidden: wakes, still not enabled
}

// Each step takes the first undestroyed child of that name, inactive ones included, and does not
// go back to try a namesake. An empty path gives null, not this object.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto* ch : cur->children_)
      if (ch->name == part && !ch->destroyed_) {
        next = ch;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

int GameObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int i) {
  auto& list = parent_ ? parent_->children_ : world_->roots_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Clamped after removal, so i is the final position: among four siblings, 10 becomes 3, the last
  // place.
  i = std::clamp(i, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + i, this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner is set and the component stored before the world hears of it.
  raw->owner_ = this;
  components_.push_back(std::move(c));
  world_->OnAttached(raw);
}

}  // namespace ff
