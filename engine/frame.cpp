// The frame loop: integration, starts, physics steps, updates, timers and end-of-frame destroys.
#include "platform/world.h"

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "engine/current_world.h"
#include "platform/main_thread.h"

namespace ff {

// Runs the routine up to its first wait straight away and stores it only if it is still
// unfinished. The sequence number is taken before the resume, so a routine started from inside
// this one gets a later number. The previous current routine is saved because such starts nest.
void World::ScheduleRoutine(Routine::Handle h, Component* owner) {
  RoutineSlot slot;
  slot.h = h;
  slot.owner = Ref<Component>(owner);
  slot.seq = nextSeq_++;
  slot.frame = time_.frameCount;
  Routine::Handle prev = currentRoutine_;
  currentRoutine_ = h;
  h.resume();  // runs until its first wait
  currentRoutine_ = prev;
  if (h.done()) {
    h.destroy();
    return;
  }
  routines_.push_back(slot);
}

void World::StopRoutines(Component* c) {
  // Only marks the slots: the caller may be one of these routines, and a coroutine must be
  // suspended before it can be destroyed. RunTimers frees them later.
  for (auto& r : routines_)
    if (r.h && !r.cancelled && r.owner.Get() == c) r.cancelled = true;
}

void World::ScheduleInvoke(Component* c, std::string_view name, double due) {
  for (size_t i = 0; i < c->ops_.size(); ++i)
    if (c->ops_[i].first == name) {
      // Stores the operation's index, not its name. That holds because BindOperation replaces in
      // place or appends. Invoking one name twice makes two separate entries.
      invokes_.push_back({Ref<Component>(c), i, due, invokeSeq_++, false});
      return;
    }
  Log::Error(std::string("Invoke: no operation named \"") + std::string(name) + "\" on " + c->owner_->name);
}

void World::CancelInvokes(Component* c) {
  // Marks rather than erases, because RunTimers may be working through a list of indices into
  // invokes_.
  for (auto& iv : invokes_)
    if (iv.owner.Get() == c) iv.done = true;
}

bool World::HasInvoke(const Component* c, std::string_view name) const {
  for (auto& iv : invokes_)
    if (!iv.done && iv.owner.Get() == c && c->ops_[iv.op].first == name) return true;
  return false;
}

// Lower execution order goes first; equal orders fall back to the sequence number, which keeps the
// order stable from frame to frame.
bool World::RunsBefore(const Component* a, const Component* b) {
  const int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
  return oa != ob ? oa < ob : a->seq_ < b->seq_;
}

// Brings the component lists up to date between frames. Dead pointers leave live_ and pending_
// before the graves are emptied, because the comparisons below would otherwise read freed
// components.
void World::Integrate() {
  // Free what was destroyed last frame; nothing refers to it any more.
  if (liveDirty_) {
    auto dead = [](Component* c) { return c == nullptr || c->destroyed_; };
    live_.erase(std::remove_if(live_.begin(), live_.end(), dead), live_.end());
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), dead), pending_.end());
    liveDirty_ = false;
  }
  for (auto* g : graveObjects_) FreeObject(g);
  graveObjects_.clear();
  graveComponents_.clear();
  if (!pending_.empty()) {
    std::stable_sort(pending_.begin(), pending_.end(), RunsBefore);
    size_t mid = live_.size();
    live_.insert(live_.end(), pending_.begin(), pending_.end());
    // The merge needs both halves sorted by the same rule: live orders 0 and 10 with a pending 5
    // give 0, 5, 10.
    std::inplace_merge(live_.begin(), live_.begin() + static_cast<long>(mid), live_.end(), RunsBefore);
    pending_.clear();
  }
}

void World::RunStarts() {
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (!c->started_ && c->awoken_ && c->IsActiveAndEnabled()) {
      // Set before the call, so a nested pass would not start it again. A component enabled after
      // this pass waits for a later frame's starts, and the update loops skip it until then.
      c->started_ = true;
      c->Start();
    }
  }
}

// Lists what is due first, then sorts and runs it, so timers added by the callbacks wait for a
// later pass. Frame waits get time -1 and thus run ahead of timed entries, which go by due time
// and then by sequence number.
void World::RunTimers() {
  dueScratch_.clear();
  const double now = time_.time;
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto& r = routines_[i];
    if (!r.h || r.cancelled) continue;
    auto& p = r.h.promise();
    // A frame wait begun in frame 7 is not due until frame 8, even if the routine was started
    // earlier in the same frame's Update.
    if (p.waitFrame ? r.frame < time_.frameCount : p.wakeTime <= now)
      dueScratch_.push_back({p.waitFrame ? -1.0 : p.wakeTime, r.seq, 0, i});
  }
  for (size_t i = 0; i < invokes_.size(); ++i)
    if (!invokes_[i].done && invokes_[i].due <= now)
      dueScratch_.push_back({invokes_[i].due, invokes_[i].seq, 1, i});
  std::sort(dueScratch_.begin(), dueScratch_.end(), [](const Due& a, const Due& b) {
    return a.t != b.t ? a.t < b.t : a.seq < b.seq;
  });
  for (size_t k = 0; k < dueScratch_.size(); ++k) {
    const Due d = dueScratch_[k];
    if (d.kind == 0) {
      RoutineSlot& r = routines_[d.index];
      Component* owner = r.owner.Get();
      if (!r.h || r.cancelled || !owner) continue;
      Routine::Handle h = r.h;
      Routine::Handle prev = currentRoutine_;
      currentRoutine_ = h;
      h.resume();
      currentRoutine_ = prev;
      RoutineSlot& again = routines_[d.index];  // the vector may have grown
      again.frame = time_.frameCount;
      if (h.done()) {
        h.destroy();
        again.h = {};
      }
    } else {
      InvokeSlot& iv = invokes_[d.index];
      if (iv.done) continue;
      // Marked before the call, so an operation that invokes itself again leaves just the new
      // entry pending. After the call iv may dangle, as invokes_ can grow.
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
    if (r.h && (r.cancelled || !r.owner) && r.h != currentRoutine_) {
      r.h.destroy();
      r.h = {};
    }
  // Erasing shifts the indices held in dueScratch_, so it has to wait until that list is finished.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineSlot& r) { return !r.h; }),
                  routines_.end());
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](const InvokeSlot& iv) { return iv.done || !iv.owner; }),
                 invokes_.end());
}

// Carries out the destroys asked for during the frame. Each queue is swapped into a scratch list
// and the loop repeats until the queue is empty, so destroys queued by the callbacks are handled
// in the same pass.
void World::EndOfFrame() {
  if (!delayedDestroys_.empty()) {
    for (auto& d : delayedDestroys_)
      if (GameObject* g = d.go.Get(); g && d.due <= time_.time) {
        Destroy(g, 0);
        d.go.Reset();
      }
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.go; }),
                           delayedDestroys_.end());
  }
  while (!componentDestroyQueue_.empty()) {
    scratchComponents_.clear();
    scratchComponents_.swap(componentDestroyQueue_);
    for (Component* c : scratchComponents_) {
      if (c->destroyed_) continue;
      GameObject* go = c->owner_;
      DestroyComponents(go, c);
      auto& comps = go->components_;
      for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == c) {
          // Moved to the grave instead of freed, because live_ still holds the raw pointer until
          // Integrate removes it.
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
  current_world::RunningScope running(this);
  inFrame_ = true;
  StepSceneLoads();
  Integrate();

  float dt = rawDelta > 0 ? rawDelta : 0;  // a negative or NaN delta is no time at all
  // Limits the catch-up after a stall: with a maximum of 0.1, a raw delta of 0.5 counts as 0.1,
  // for the unscaled clock too.
  if (dt > time_.maximumDeltaTime) dt = time_.maximumDeltaTime;
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.frameCount += 1;
  for (size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i](time_.deltaTime);

  RunStarts();

  accumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  // Pays the frame's time off in fixed steps and carries the rest over: a delta of 0.05 with a
  // step of 0.02 runs two steps and leaves 0.01. The tolerance lets a sum that rounding left just
  // short of a step still count, and the small negative remainder is reset below. The step must be
  // positive for the loop to end.
  while (accumulator_ + 1e-7 >= step) {
    accumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    for (size_t i = 0; i < live_.size(); ++i) {
      Component* c = live_[i];
      // Checked per component at the moment of the call, since an earlier callback in this loop
      // may have disabled or destroyed it.
      if (c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
    }
    if (physicsStep_) physicsStep_(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  if (accumulator_ < 0) accumulator_ = 0;

  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c->started_ && c->IsActiveAndEnabled()) c->Update();
  }
  RunTimers();
  RunMainThreadQueue(*this);
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
  }
  EndOfFrame();
  inFrame_ = false;
}

void World::Quit() {
  current_world::RunningScope running(this);
  // Brings pending components into live_, so they hear about the quit too. Disabled components are
  // also told, as long as they have awoken.
  Integrate();
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c->awoken_ && !c->destroyed_) c->OnApplicationQuit();
  }
  quitRequested_ = true;
}

void World::ApplicationPause(bool paused) {
  current_world::RunningScope running(this);
  // Within a frame the loops above walk live_ by index, so merging and freeing here would shift
  // entries under them.
  if (!inFrame_) Integrate();
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && c->awoken_ && !c->destroyed_) c->OnApplicationPause(paused);
  }
}

}  // namespace ff
