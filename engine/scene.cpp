// The world's lifecycle: construction, teardown, object creation and destroys.
#include "platform/scene.h"

#include <algorithm>
#include <vector>

#include "engine/current_world.h"
#include "engine/object_registry.h"

namespace ff {

namespace current_world {
namespace {
// Keeps each thread's stack of current worlds and runs the creation and destruction of a world's
// objects. The stack is a doubly linked list threaded through the claims themselves, so one can
// leave from the middle. Destroy only queues a request; DestroyNow does the work, taking children
// first, then the object's components through DestroyComponents, and moves the object to
// graveObjects_. Its memory outlives the call, so a hook that destroys its own object can still
// return into it.
thread_local World::CurrentClaim* t_top = nullptr;
}  // namespace

void Push(World::CurrentClaim& c, World* w) {
  c.world = w;
  c.above = nullptr;
  c.below = t_top;
  if (t_top) t_top->above = &c;
  t_top = &c;
}

// Unlinks c from wherever it stands: with A, B, C from the bottom, removing B joins A and C.
// Clearing c afterwards makes a second call do nothing.
void Withdraw(World::CurrentClaim& c) {
  if (!c.world) return;
  if (c.above)
    c.above->below = c.below;
  else
    t_top = c.below;
  if (c.below) c.below->above = c.above;
  c = {};
}

void WithdrawAll(World* w) {
  for (World::CurrentClaim* c = t_top; c;) {
    World::CurrentClaim* below = c->below;
    if (c->world == w) Withdraw(*c);
    c = below;
  }
}

World* Top() { return t_top ? t_top->world : nullptr; }
}  // namespace current_world

// ---------------------------------------------------------------------------------------------
// World

World::World() { current_world::Push(created_, this); }

// Routine handles are destroyed before the grave is emptied, so objects they refer to still have
// their memory. The teardown functions run while services_ is still filled.
World::~World() {
  tearingDown_ = true;
  current_world::RunningScope running(this);
  while (!roots_.empty()) DestroyNow(roots_.back());
  for (auto& r : routines_)
    if (r.h) r.h.destroy();
  routines_.clear();
  for (auto* g : graveObjects_) delete g;
  graveObjects_.clear();
  graveComponents_.clear();
  for (auto& fn : teardown_) fn();
  services_.Clear();  // after the objects: their OnDestroy may still use a service
  current_world::WithdrawAll(this);
}

World* World::Current() { return current_world::Top(); }

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto* go = new GameObject();
  go->name = std::move(name);
  go->world_ = this;
  go->transform.owner_ = go;
  if (parent && !parent->destroyed_) {
    go->parent_ = parent;  // a new object starts stale: nothing to mark
    parent->children_.push_back(go);
  } else {
    roots_.push_back(go);
  }
  return go;
}

void World::Destroy(GameObject* go, float delay) {
  if (!go || go->destroyed_) return;
  // Due at the world's time plus delay: 2.5 asked at time 10 gives 12.5. destroyPending_ stays
  // unset, so a plain Destroy can still come sooner.
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<GameObject>(go), time_.time + delay});
    return;
  }
  if (go->destroyPending_) return;
  go->destroyPending_ = true;
  destroyQueue_.push_back(go);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  componentDestroyQueue_.push_back(c);
}

void World::DestroyImmediate(GameObject* go) {
  if (go && !go->destroyed_) DestroyNow(go);
}

void World::DontDestroyOnLoad(GameObject* go) {
  while (go && go->parent_) go = go->parent_;
  if (go) go->persistent_ = true;
}

void World::DestroyNow(GameObject* go, bool unlink) {
  if (go->destroyed_) return;
  go->destroyed_ = true;  // children see a dead parent; re-entrant destroys stop here
  // Queued destroys must not outlive the object's memory.
  if (go->destroyPending_)
    destroyQueue_.erase(std::remove(destroyQueue_.begin(), destroyQueue_.end(), go), destroyQueue_.end());
  if (!componentDestroyQueue_.empty())
    componentDestroyQueue_.erase(
        std::remove_if(componentDestroyQueue_.begin(), componentDestroyQueue_.end(),
                       [go](Component* c) { return c->owner_ == go; }),
        componentDestroyQueue_.end());
  // Each child is taken off the list before it is destroyed, hence unlink is false, and the list
  // is reread each round because hooks may change it.
  while (!go->children_.empty()) {
    GameObject* ch = go->children_.back();
    go->children_.pop_back();
    DestroyNow(ch, false);
  }
  DestroyComponents(go, nullptr);
  if (unlink) {
    auto& list = go->parent_ ? go->parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), go), list.end());
  }
  go->parent_ = nullptr;
  go->HierarchyChanged();
  ReleaseObjectId(go->Id());
  graveObjects_.push_back(go);
}

// Ends all components of go, or just the one passed as only. The OnDisable calls form a pass of
// their own, so an OnDestroy finds its siblings already disabled.
void World::DestroyComponents(GameObject* go, Component* only) {
  // Index loops: a hook may add components to go.
  auto& comps = go->components_;
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (c->destroyed_ || (only && c != only)) continue;
    StopRoutines(c);
    CancelInvokes(c);
    // The flag drops before the hook runs, so a destroy from inside OnDisable cannot call it
    // twice.
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (c->destroyed_ || (only && c != only)) continue;  // an OnDisable may have destroyed it
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    ReleaseObjectId(c->Id());
    liveDirty_ = true;
  }
}

void World::FreeObject(GameObject* go) { delete go; }

size_t World::liveComponentCount() const {
  size_t n = 0;
  for (auto* c : live_)
    if (c && !c->destroyed_) ++n;
  for (auto* c : pending_)
    if (c && !c->destroyed_) ++n;
  return n;
}

// Walks with its own stack, so a deep tree cannot exhaust the call stack. Inactive objects and
// those queued for destruction count; destroyed ones have left the tree.
size_t World::liveObjectCount() const {
  size_t n = 0;
  std::vector<const GameObject*> stack(roots_.begin(), roots_.end());
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    ++n;
    for (auto* ch : g->children()) stack.push_back(ch);
  }
  return n;
}

// ---------------------------------------------------------------------------------------------
// Shorthands on the object's world

void Destroy(GameObject* go, float delay) {
  if (go) go->world().Destroy(go, delay);
}
void DestroyImmediate(GameObject* go) {
  if (go) go->world().DestroyImmediate(go);
}
void DontDestroyOnLoad(GameObject* go) {
  if (go) go->world().DontDestroyOnLoad(go);
}

}  // namespace ff
