/*
 * Keeps a tree of objects with components, runs their callbacks frame by frame and takes them down
 * in stages. A new component goes to pending_ and is woken at once or when the open batch ends;
 * Integrate then merges it into live_, from which Frame starts and updates it. Destroy only
 * queues: EndOfFrame runs the last callbacks and moves the remains to grave lists, which the next
 * Integrate frees. Routines and invokes wait in slots that RunTimers works through by due time.
 * Scene changes requested during a frame happen at the start of a later one.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/main_thread.h"

namespace ff {

// ---------------------------------------------------------------------------------------------
// Object registry: slot + generation, so a stale reference never reads a freed object.
namespace {
// A slot is reused, but its generation moves on by one at release and again at the next Acquire.
// Slot 5 goes from generation 1 to 2 when released and to 3 when reused, so an old id {5, 1} no
// longer matches.
struct Registry {
  std::vector<uint32_t> gens;  // current generation per slot; odd = live
  std::vector<uint32_t> freeSlots;
  ObjectId Acquire() {
    uint32_t slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = static_cast<uint32_t>(gens.size());
      gens.push_back(0);
    }
    uint32_t& g = gens[slot];
    g += 1;
    if (g % 2 == 0) g += 1;  // live generations are odd
    return {slot, g};
  }
  // A second release of the same id is normal: destruction releases it early so that references go
  // dead, and ~Object does so again. By then the generation differs and the call does nothing,
  // even if the slot has a new user.
  void Release(ObjectId id) {
    if (id.slot < gens.size() && gens[id.slot] == id.gen) {
      gens[id.slot] += 1;  // even: dead
      freeSlots.push_back(id.slot);
    }
  }
  bool Alive(ObjectId id) const { return id.gen != 0 && id.slot < gens.size() && gens[id.slot] == id.gen; }
};
Registry& Reg() {
  static Registry r;
  return r;
}
// What Current() returns. A new world puts itself here and keeps the former one in previous_ for
// its destructor to restore.
World* g_current = nullptr;
}  // namespace

Object::Object() : id_(Reg().Acquire()) {}
Object::~Object() { Reg().Release(id_); }
bool Object::IsAlive(ObjectId id) { return Reg().Alive(id); }

// ---------------------------------------------------------------------------------------------
// Transform

Vector3 Transform::Position() const {
  // Nothing is cached, so each call climbs through the parents. Under an unrotated parent at x =
  // 10 with scale 2, a local x of 3 gives 10 + 2 * 3 = 16.
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  if (!p) return localPosition;
  return p->transform.TransformPoint(localPosition);
}

void Transform::SetPosition(Vector3 world) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  localPosition = p ? p->transform.InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  return p ? p->transform.Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  // The inverse must stand on the left, because Rotation() puts the parent first: parent *
  // (inverse * world) gives world again.
  localRotation = p ? p->transform.Rotation().Inverse() * world : world;
}

Vector3 Transform::LossyScale() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  return p ? Vector3::Scale(p->transform.LossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 d = Rotation().Inverse() * (world - Position());
  Vector3 s = LossyScale();
  // Undoes TransformPoint in reverse order: position, rotation, then scale. An axis scaled to 0
  // cannot be undone and yields 0 rather than a division by zero.
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

// ---------------------------------------------------------------------------------------------
// Routines

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The coroutine held so far would be lost if it were not destroyed here, and o is emptied so
    // that two Routines do not destroy the same one.
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.waitFrame = false;
  World* w = World::Current();
  // Measured in scaled game time. Waiting 2 seconds at time 1.5 sets 3.5, and RunTimers resumes
  // the routine in the first frame whose time has reached that.
  p.wakeTime = (w ? w->time().time : 0) + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().waitFrame = true;
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

// The component must already be attached, as owner_ is not tested here.
Transform& Component::transform() const { return owner_->transform; }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->world().OnEnabledChanged(this);
}

void Component::StartRoutine(Routine r) {
  // On this return r still owns the coroutine and destroys it on leaving scope. Once Release() has
  // handed out the handle, ScheduleRoutine is responsible for it.
  if (!owner_ || destroyed_) return;
  Routine::Handle h = r.Release();
  if (!h) return;
  owner_->world().ScheduleRoutine(h, this);
}

void Component::StopAllRoutines() {
  if (owner_) owner_->world().StopRoutines(this);
}

void Component::BindOperation(std::string name, std::function<void()> fn) {
  // A known name is overwritten in place, so the index that a waiting invoke holds stays right and
  // will call the new function.
  for (auto& op : ops_)
    if (op.first == name) {
      op.second = std::move(fn);
      return;
    }
  ops_.emplace_back(std::move(name), std::move(fn));
}

bool Component::HasOperation(std::string_view name) const {
  for (auto& op : ops_)
    if (op.first == name) return true;
  return false;
}

bool Component::CallOperation(std::string_view name) {
  for (auto& op : ops_)
    if (op.first == name) {
      // An operation bound to an empty function counts as found: nothing runs, yet the result is
      // true and no error is logged.
      if (op.second) op.second();
      return true;
    }
  Log::Error(std::string("no operation named \"") + std::string(name) + "\" on " +
             (owner_ ? owner_->name : std::string("?")));
  return false;
}

void Component::Invoke(std::string_view name, float delay) {
  if (!owner_) return;
  // The delay counts in scaled game time, so it stands still while timeScale is 0.
  owner_->world().ScheduleInvoke(this, name, owner_->world().time().time + delay);
}

void Component::CancelInvoke() {
  if (owner_) owner_->world().CancelInvokes(this);
}

bool Component::IsInvoking(std::string_view name) const {
  return owner_ && owner_->world().HasInvoke(this, name);
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->active_) return false;
  return !destroyed_;
}

void GameObject::SetActive(bool on) {
  if (active_ == on || destroyed_) return;
  bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  active_ = on;
  // Under an inactive parent nothing changes for the components, so only the flag is kept; it
  // takes effect when EnableTree comes down from the parent.
  if (parentActive) world_->OnActivationChanged(this, on);
}

void GameObject::SetParent(GameObject* p, bool worldPositionStays) {
  if (p == parent_ || p == this || destroyed_) return;
  for (GameObject* a = p; a; a = a->parent_)
    if (a == this) return;  // would make a cycle
  // Pose and activity are worked out through parent_, so they have to be read before the links
  // change.
  Vector3 wp = transform.Position();
  Quaternion wr = transform.Rotation();
  bool wasActive = ActiveInHierarchy();
  auto& from = parent_ ? parent_->children_ : world_->roots_;
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = p;
  (p ? p->children_ : world_->roots_).push_back(this);
  // Position and rotation in the world are restored, but localScale is left alone, so the object's
  // world size changes if the new parent is scaled differently.
  if (worldPositionStays) {
    transform.SetPosition(wp);
    transform.SetRotation(wr);
  }
  bool nowActive = ActiveInHierarchy();
  if (wasActive != nowActive) world_->OnActivationChanged(this, nowActive);
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  // Each part of the path must name a direct child of the object found before, and the first match
  // in sibling order is followed. Inactive children are found too. An empty path gives null, not
  // the object itself.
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
  // The object has already been taken out, so the index refers to the list without it. Among three
  // siblings an index of 9 becomes 2, the last place.
  i = std::clamp(i, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + i, this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner must be set before OnAttached, which may run Awake at once.
  raw->owner_ = this;
  components_.push_back(std::move(c));
  world_->OnAttached(raw);
}

// ---------------------------------------------------------------------------------------------
// Template

GameObject* Template::Clone(Vector3 position, Quaternion rotation, GameObject* parent) const {
  World* w = World::Current();
  if (!w || !recipe_) return nullptr;
  // While the batch is open no component is woken, so Awake runs only after the recipe has built
  // the whole tree and the pose below is set.
  w->BeginBatch();
  GameObject* root = w->CreateObject(name_, parent);
  recipe_(*root);
  root->transform.SetPosition(position);
  root->transform.SetRotation(rotation);
  w->EndBatch();
  return root;
}

GameObject* Template::CloneUnder(GameObject* parent) const {
  World* w = World::Current();
  if (!w || !recipe_) return nullptr;
  w->BeginBatch();
  GameObject* root = w->CreateObject(name_, parent);
  // Unlike Clone, this leaves the root with whatever local pose the recipe gave it.
  recipe_(*root);
  w->EndBatch();
  return root;
}

GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, GameObject* parent) {
  return t.Clone(position, rotation, parent);
}
void Destroy(GameObject* go, float delay) {
  if (go) go->world().Destroy(go, delay);
}
void DestroyImmediate(GameObject* go) {
  if (go) go->world().DestroyImmediate(go);
}
void DontDestroyOnLoad(GameObject* go) {
  if (go) go->world().DontDestroyOnLoad(go);
}

// ---------------------------------------------------------------------------------------------
// World

World::World() : previous_(g_current) { g_current = this; }

World::~World() {
  tearingDown_ = true;
  World* saved = g_current;
  // Callbacks triggered by the teardown must find this world through Current(), even if another
  // one was current.
  g_current = this;
  while (!roots_.empty()) DestroyNow(roots_.back());
  // Destroying a coroutine runs the destructors of its locals, so this happens while the destroyed
  // objects are still in memory.
  for (auto& r : routines_)
    if (r.h) r.h.destroy();
  routines_.clear();
  for (auto* g : graveObjects_) delete g;
  graveObjects_.clear();
  graveComponents_.clear();
  for (auto& fn : teardown_) fn();
  // If another world was current, it stays so; otherwise the world before this one comes back.
  g_current = (saved == this) ? previous_ : saved;
}

World* World::Current() { return g_current; }

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto* go = new GameObject();
  go->name = std::move(name);
  go->world_ = this;
  go->transform.owner_ = go;
  // A destroyed parent is ignored and the object becomes a root.
  if (parent && !parent->destroyed_) {
    go->parent_ = parent;
    parent->children_.push_back(go);
  } else {
    roots_.push_back(go);
  }
  return go;
}

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
  // Only the outermost EndBatch goes on to wake anything; one without a matching BeginBatch is
  // ignored.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  std::vector<Component*> batch;
  // The list is taken over first because waking can open batches of its own, which then fill an
  // empty batchWake_.
  batch.swap(batchWake_);
  std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
    if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
    return a->seq_ < b->seq_;
  });
  for (Component* c : batch) {
    // An Awake earlier in this loop may have destroyed a later entry. Its memory remains until
    // Integrate, so the flags can still be read.
    if (c->destroyed_ || !c->owner_ || c->owner_->destroyed_) continue;
    if (c->owner_->ActiveInHierarchy()) Wake(c);
  }
}

void World::OnAttached(Component* c) {
  // The running number breaks ties between equal execution orders, so components of one order run
  // in the sequence they were attached.
  c->seq_ = nextSeq_++;
  // Joins live_ only at the next Integrate: a component attached in the middle of a frame may wake
  // at once, but its Start and Update come no earlier than the following frame.
  pending_.push_back(c);
  if (batchDepth_ > 0)
    batchWake_.push_back(c);
  else if (c->owner_->ActiveInHierarchy())
    Wake(c);
}

void World::Wake(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    // Set before the call, so that a nested Wake from inside Awake does not run it again.
    c->awoken_ = true;
    c->Awake();
  }
  // Everything is tested afresh because Awake may have disabled, deactivated or destroyed the
  // component. A disabled component still gets Awake, but no OnEnable.
  if (!c->destroyed_ && c->enabled_ && !c->enabledCalled_ && c->owner_->ActiveInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

void World::OnEnabledChanged(Component* c) {
  if (c->destroyed_ || !c->owner_->ActiveInHierarchy()) return;
  if (c->enabled_) {
    if (batchDepth_ > 0 && !c->awoken_) {
      batchWake_.push_back(c);  // the batch wakes it with the rest of its tree
      return;
    }
    Wake(c);
  } else if (c->enabledCalled_) {
    // enabledCalled_ pairs the callbacks: OnDisable comes only after an OnEnable, and clearing the
    // flag first keeps a nested call from repeating it.
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void World::OnActivationChanged(GameObject* go, bool active) {
  if (active)
    EnableTree(go);
  else
    DisableTree(go);
}

void World::EnableTree(GameObject* go) {
  if (!go->active_ || go->destroyed_) return;
  if (batchDepth_ > 0) {
    // Woken or re-enabled when the batch ends, with the components built in it.
    for (auto& c : go->components_)
      if (!c->awoken_ || (c->enabled_ && !c->enabledCalled_)) batchWake_.push_back(c.get());
  } else {
    // Walks by index and rereads the size, since a callback may attach further components to this
    // object.
    for (size_t i = 0; i < go->components_.size(); ++i) Wake(go->components_[i].get());
  }
  for (size_t i = 0; i < go->children_.size(); ++i) EnableTree(go->children_[i]);
}

void World::DisableTree(GameObject* go) {
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    // Deactivation ends the routines for good; activating the object again does not resume them.
    // Waiting invokes are not cancelled and still fire.
    StopRoutines(c);
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < go->children_.size(); ++i)
    if (go->children_[i]->active_) DisableTree(go->children_[i]);
}

void World::Destroy(GameObject* go, float delay) {
  if (!go || go->destroyed_) return;
  if (delay > 0) {
    // Held as a Ref because the object may be destroyed by other means before the delay is over.
    delayedDestroys_.push_back({Ref<GameObject>(go), time_.time + delay});
    return;
  }
  // Keeps an object from being queued twice. The object stays fully usable until EndOfFrame.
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
  while (!go->children_.empty()) {
    // The last child goes first, and it is taken off the list here, hence unlink = false for the
    // nested call.
    GameObject* ch = go->children_.back();
    go->children_.pop_back();
    DestroyNow(ch, false);
  }
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    StopRoutines(c);
    CancelInvokes(c);
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  // A second pass, so that all components have gone through OnDisable before the first OnDestroy
  // runs. One that was never awoken gets no OnDestroy.
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    // References go dead here, well before the memory is freed.
    Reg().Release(c->Id());
    liveDirty_ = true;
  }
  if (unlink) {
    auto& list = go->parent_ ? go->parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), go), list.end());
  }
  go->parent_ = nullptr;
  Reg().Release(go->Id());
  // Not deleted yet, because live_, pending_ and callers further up the stack may still hold
  // pointers to the object or its components.
  graveObjects_.push_back(go);
}

void World::FreeObject(GameObject* go) { delete go; }

void World::ScheduleRoutine(Routine::Handle h, Component* owner) {
  RoutineSlot slot;
  slot.h = h;
  slot.owner = Ref<Component>(owner);
  slot.seq = nextSeq_++;
  // The first stretch runs at once below. Noting the current frame makes a NextFrame wait in it
  // last until frameCount has grown.
  slot.frame = time_.frameCount;
  // Saved and restored because a routine may start another one while it is running.
  Routine::Handle prev = currentRoutine;
  currentRoutine = h;
  h.resume();  // runs until its first wait
  currentRoutine = prev;
  if (h.done()) {
    h.destroy();
    return;
  }
  routines_.push_back(slot);
}

void World::StopRoutines(Component* c) {
  // Only marks the slot: the routine may be the very one that is running, and a running coroutine
  // cannot be destroyed. RunTimers clears it away later.
  for (auto& r : routines_)
    if (r.h && !r.cancelled && r.owner.Get() == c) r.cancelled = true;
}

void World::ScheduleInvoke(Component* c, std::string_view name, double due) {
  for (size_t i = 0; i < c->ops_.size(); ++i)
    if (c->ops_[i].first == name) {
      // Stores the position in ops_ instead of the function, so rebinding the name before the due
      // time changes what is called.
      invokes_.push_back({Ref<Component>(c), i, due, invokeSeq_++, false});
      return;
    }
  Log::Error(std::string("Invoke: no operation named \"") + std::string(name) + "\" on " + c->owner_->name);
}

void World::CancelInvokes(Component* c) {
  for (auto& iv : invokes_)
    if (iv.owner.Get() == c) iv.done = true;
}

bool World::HasInvoke(const Component* c, std::string_view name) const {
  for (auto& iv : invokes_)
    if (!iv.done && iv.owner.Get() == c && c->ops_[iv.op].first == name) return true;
  return false;
}

void World::Integrate() {
  // Free what was destroyed last frame; nothing refers to it any more.
  if (liveDirty_) {
    auto dead = [](Component* c) { return c == nullptr || c->destroyed_; };
    // Must come before the graves are emptied, because the test reads destroyed_ from components
    // that are freed just below.
    live_.erase(std::remove_if(live_.begin(), live_.end(), dead), live_.end());
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), dead), pending_.end());
    liveDirty_ = false;
  }
  for (auto* g : graveObjects_) FreeObject(g);
  graveObjects_.clear();
  graveComponents_.clear();
  if (!pending_.empty()) {
    auto less = [](const Component* a, const Component* b) {
      if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
      return a->seq_ < b->seq_;
    };
    std::stable_sort(pending_.begin(), pending_.end(), less);
    size_t mid = live_.size();
    live_.insert(live_.end(), pending_.begin(), pending_.end());
    // Both halves are already sorted by the same rule, so merging is enough. Orders 0, 5 in live_
    // and 0, 3 in pending_ become 0, 0, 3, 5, with the older component first among equals.
    std::inplace_merge(live_.begin(), live_.begin() + static_cast<long>(mid), live_.end(), less);
    pending_.clear();
  }
}

void World::RunStarts() {
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    // A component that is inactive or disabled now is passed over and gets its Start in the first
    // frame in which it is found active and enabled.
    if (!c->started_ && c->awoken_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
}

void World::RunTimers() {
  // Everything due is collected before anything runs, so whatever the callbacks schedule waits for
  // a later call. Slots are only appended in the meantime, which keeps the stored indexes right.
  dueScratch_.clear();
  const double now = time_.time;
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto& r = routines_[i];
    if (!r.h || r.cancelled) continue;
    auto& p = r.h.promise();
    // A frame wait ends once frameCount has passed the frame of the last resume; a timed wait ends
    // when its wake time is reached.
    if (p.waitFrame ? r.frame < time_.frameCount : p.wakeTime <= now)
      dueScratch_.push_back({p.waitFrame ? -1.0 : p.wakeTime, r.seq, 0, i});
  }
  for (size_t i = 0; i < invokes_.size(); ++i)
    if (!invokes_[i].done && invokes_[i].due <= now)
      dueScratch_.push_back({invokes_[i].due, invokes_[i].seq, 1, i});
  // Callbacks run by due time, not by kind: at time 1.3 an invoke due at 1.0 precedes a routine
  // due at 1.2. Frame waits carry -1 and so come first.
  std::sort(dueScratch_.begin(), dueScratch_.end(), [](const Due& a, const Due& b) {
    return a.t != b.t ? a.t < b.t : a.seq < b.seq;
  });
  for (size_t k = 0; k < dueScratch_.size(); ++k) {
    const Due d = dueScratch_[k];
    if (d.kind == 0) {
      RoutineSlot& r = routines_[d.index];
      Component* owner = r.owner.Get();
      // Checked again, since a callback earlier in this pass may have stopped the routine or
      // destroyed its owner.
      if (!r.h || r.cancelled || !owner) continue;
      Routine::Handle h = r.h;
      Routine::Handle prev = currentRoutine;
      currentRoutine = h;
      h.resume();
      currentRoutine = prev;
      RoutineSlot& again = routines_[d.index];  // the vector may have grown
      again.frame = time_.frameCount;
      if (h.done()) {
        h.destroy();
        again.h = {};
      }
    } else {
      InvokeSlot& iv = invokes_[d.index];
      if (iv.done) continue;
      // Marked before the call, so that inside it IsInvoking no longer counts this entry and a
      // repeated Invoke adds a new one.
      iv.done = true;
      Component* c = iv.owner.Get();
      if (!c || c->destroyed_) continue;
      size_t op = iv.op;
      if (op < c->ops_.size() && c->ops_[op].second) {
        auto fn = c->ops_[op].second;  // the call may rebind or schedule more
        fn();
      }
    }
  }
  // Drop finished or cancelled entries (not the one running, if any).
  for (auto& r : routines_)
    if (r.h && (r.cancelled || !r.owner) && r.h != currentRoutine) {
      r.h.destroy();
      r.h = {};
    }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineSlot& r) { return !r.h; }),
                  routines_.end());
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](const InvokeSlot& iv) { return iv.done || !iv.owner; }),
                 invokes_.end());
}

void World::EndOfFrame() {
  if (!delayedDestroys_.empty()) {
    for (auto& d : delayedDestroys_)
      if (GameObject* g = d.go.Get(); g && d.due <= time_.time) {
        // Only moves the object to destroyQueue_; no callback runs here, so the list being walked
        // does not change. The queue is emptied further down in the same call.
        Destroy(g, 0);
        d.go.Reset();
      }
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.go; }),
                           delayedDestroys_.end());
  }
  // Repeats until the queue stays empty, because OnDisable and OnDestroy may queue more. The swap
  // keeps those additions out of the list being walked.
  while (!componentDestroyQueue_.empty()) {
    scratchComponents_.clear();
    scratchComponents_.swap(componentDestroyQueue_);
    for (Component* c : scratchComponents_) {
      if (c->destroyed_) continue;
      GameObject* go = c->owner_;
      StopRoutines(c);
      CancelInvokes(c);
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      c->destroyed_ = true;
      if (c->awoken_) c->OnDestroy();
      Reg().Release(c->Id());
      liveDirty_ = true;
      auto& comps = go->components_;
      for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == c) {
          // Moved to the grave instead of freed, as live_ or pending_ still points to it until the
          // next Integrate.
          graveComponents_.push_back(std::move(comps[i]));
          comps.erase(comps.begin() + static_cast<long>(i));
          break;
        }
    }
  }
  while (!destroyQueue_.empty()) {
    scratchObjects_.clear();
    scratchObjects_.swap(destroyQueue_);
    for (size_t i = 0; i < scratchObjects_.size(); ++i) {
      GameObject* go = scratchObjects_[i];
      // Already freed with a destroyed ancestor? The grave keeps it valid until Integrate.
      if (!go->destroyed_) DestroyNow(go);
    }
  }
}

void World::Frame(float rawDelta) {
  inFrame_ = true;
  // Scene loads come before Integrate so that the components of a new scene join live_ and can
  // start in this same frame.
  StepSceneLoads();
  Integrate();

  float dt = rawDelta < 0 ? 0 : rawDelta;
  // A long stall is cut to maximumDeltaTime, which also limits the number of fixed steps below.
  // The unscaled times use the cut value too.
  if (dt > time_.maximumDeltaTime) dt = time_.maximumDeltaTime;
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.frameCount += 1;
  // Hooks see the new time but run before any Start or update of the frame.
  for (size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i](time_.deltaTime);

  RunStarts();

  accumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  // Spends the scaled time in whole steps and carries the rest over: with a step of 0.02, a frame
  // of 0.05 runs two steps and keeps 0.01. The small tolerance stops rounding from delaying a step
  // that is due, and may leave a tiny negative rest, which is reset to 0 after the loop.
  while (accumulator_ + 1e-7 >= step) {
    accumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    for (size_t i = 0; i < live_.size(); ++i) {
      Component* c = live_[i];
      if (c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
    }
    // Physics follows all FixedUpdate calls of the step, so it sees what they have set.
    if (physicsStep_) physicsStep_(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  if (accumulator_ < 0) accumulator_ = 0;

  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c->started_ && c->IsActiveAndEnabled()) c->Update();
  }
  // Timers and queued main-thread work run between Update and LateUpdate, so LateUpdate sees their
  // effects.
  RunTimers();
  RunMainThreadQueue();
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
  }
  EndOfFrame();
  inFrame_ = false;
}

void World::Quit() {
  Integrate();
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c->awoken_ && !c->destroyed_) c->OnApplicationQuit();
  }
  quitRequested_ = true;
}

void World::ApplicationPause(bool paused) {
  // Inside a frame Integrate must not run: it would change live_ under a loop that is walking it
  // and free objects whose callbacks may still be on the stack.
  if (!inFrame_) Integrate();
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && c->awoken_ && !c->destroyed_) c->OnApplicationPause(paused);
  }
}

size_t World::liveComponentCount() const {
  size_t n = 0;
  for (auto* c : live_)
    if (c && !c->destroyed_) ++n;
  // Pending components count as well, so the number is right between an attach and the next
  // Integrate.
  for (auto* c : pending_)
    if (c && !c->destroyed_) ++n;
  return n;
}

size_t World::liveObjectCount() const {
  size_t n = 0;
  // An explicit stack replaces recursion. Inactive objects are counted along with active ones.
  std::vector<const GameObject*> stack(roots_.begin(), roots_.end());
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    ++n;
    for (auto* ch : g->children()) stack.push_back(ch);
  }
  return n;
}

namespace {
GameObject* FindDescendant(const std::vector<GameObject*>& list, std::string_view name) {
  for (auto* g : list) {
    // An inactive object hides its whole subtree from the search.
    if (!g->ActiveInHierarchy()) continue;
    if (g->name == name) return g;
    if (auto* r = FindDescendant(g->children(), name)) return r;
  }
  return nullptr;
}
}  // namespace

GameObject* World::FindObject(std::string_view path) const {
  const std::vector<GameObject*>* scope = &roots_;
  GameObject* found = nullptr;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Each part may match at any depth below the previous one, unlike GameObject::Find, which
    // looks at direct children only. The first match is final: if the rest of the path is not
    // below it, the result is null.
    found = FindDescendant(*scope, part);
    if (!found) return nullptr;
    scope = &found->children();
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  // Pushing roots and children in reverse makes the stack yield them in scene order, parents
  // before children, so the first object with the tag in that order is returned.
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->ActiveInHierarchy() && g->tag == tag) return g;
    for (auto it = g->children().rbegin(); it != g->children().rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::RegisterScene(std::string name, std::function<void(World&)> build, int loadFrames) {
  for (auto& s : scenes_)
    if (s.name == name) {
      s.build = std::move(build);
      s.loadFrames = loadFrames;
      return;
    }
  scenes_.push_back({std::move(name), std::move(build), loadFrames < 1 ? 1 : loadFrames});
}

void World::ActivateScene(const SceneDef& def) {
  for (size_t i = roots_.size(); i-- > 0;) {
    // Callbacks run by DestroyNow may remove other roots, so the index can lie past the end by
    // now.
    if (i >= roots_.size()) continue;
    GameObject* r = roots_[i];
    if (!r->persistent_) DestroyNow(r);
  }
  activeScene_ = def.name;
  // Building in a batch holds back every Awake until the whole scene exists, so components can
  // find each other whatever the build order.
  BeginBatch();
  def.build(*this);
  EndBatch();
}

void World::LoadScene(std::string_view name) {
  for (auto& s : scenes_)
    if (s.name == name) {
      if (inFrame_) {
        auto load = std::make_shared<SceneLoad>();
        load->sceneName = s.name;
        // The counter starts at its target, so the next StepSceneLoads activates the scene without
        // any waiting frames.
        loads_.push_back({load, s.loadFrames});  // activates at the next integration point
      } else {
        ActivateScene(s);
      }
      return;
    }
  Log::Error(std::string("no scene named \"") + std::string(name) + "\"");
}

std::shared_ptr<SceneLoad> World::LoadSceneAsync(std::string_view name) {
  auto load = std::make_shared<SceneLoad>();
  load->sceneName = std::string(name);
  bool known = false;
  for (auto& s : scenes_)
    if (s.name == name) known = true;
  if (!known) {
    Log::Error(std::string("no scene named \"") + std::string(name) + "\"");
    // The returned load was never queued, so it makes no progress; the logged error is the only
    // sign of the unknown name.
    return load;
  }
  loads_.push_back({load, 0});
  return load;
}

void World::StepSceneLoads() {
  if (loads_.empty()) return;
  for (size_t i = 0; i < loads_.size(); ++i) {
    // A copy of the shared pointer, because activating a scene can request another load, and
    // growing loads_ would move its entries.
    auto load = loads_[i].first;
    int& frames = loads_[i].second;
    const SceneDef* def = nullptr;
    for (auto& s : scenes_)
      if (s.name == load->sceneName) def = &s;
    if (!def || load->isDone) continue;
    if (frames < def->loadFrames) {
      ++frames;
      // Waiting fills only the first 0.9: with three load frames the values are 0.3, 0.6 and 0.9.
      // It stays there until allowSceneActivation is set and reaches 1 once the scene is built.
      load->progress = 0.9f * static_cast<float>(frames) / static_cast<float>(def->loadFrames);
    }
    if (frames >= def->loadFrames) {
      load->progress = 0.9f;
      if (load->allowSceneActivation) {
        // Copied because the build function may register scenes, which can move the entries of
        // scenes_.
        SceneDef copy = *def;
        ActivateScene(copy);
        load->progress = 1.f;
        load->isDone = true;
      }
    }
  }
  loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](auto& l) { return l.first->isDone; }),
               loads_.end());
}

}  // namespace ff
