/*
 * Passes a component's requests on to the world its owner lives in, which does the actual
 * scheduling of routines and delayed calls. Named operations sit in a small list: BindOperation
 * fills it, CallOperation runs an entry at once, and Invoke has the world run it later, so a name
 * must be bound before it is invoked.
 */
#include "platform/component.h"

#include <string>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/world.h"

namespace ff {

Component::~Component() = default;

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
  if (!owner_ || destroyed_) return;
  // Ownership moves to the world, which destroys the coroutine once it is done or dropped.
  Routine::Handle h = r.Release();
  if (!h) return;
  owner_->world().ScheduleRoutine(h, this);
}

void Component::StopAllRoutines() {
  if (owner_) owner_->world().StopRoutines(this);
}

void Component::BindOperation(std::string name, std::function<void()> fn) {
  for (auto& op : ops_)
    if (op.first == name) {
      // Replacing in place keeps the entry's index, which pending invokes store, so they run the
      // new function.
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
      if (op.second) op.second();
      return true;
    }
  Log::Error(std::string("no operation named \"") + std::string(name) + "\" on " +
             (owner_ ? owner_->name : std::string("?")));
  return false;
}

void Component::Invoke(std::string_view name, float delay) {
  if (!owner_) return;
  // Due on the scaled clock: at time scale 0.5, a delay of 2 lasts 4 unscaled seconds.
  owner_->world().ScheduleInvoke(this, name, owner_->world().time().time + delay);
}

void Component::CancelInvoke() {
  if (owner_) owner_->world().CancelInvokes(this);
}

bool Component::IsInvoking(std::string_view name) const {
  return owner_ && owner_->world().HasInvoke(this, name);
}

}  // namespace ff
