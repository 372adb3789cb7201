/*
 * Gives each Routine sole ownership of its coroutine, destroyed on reassignment or destruction,
 * while the two awaiters note in the promise whether to resume next frame or at a given time.
 */
#include "platform/routine.h"

#include "platform/world.h"

namespace ff {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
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
  p.wakeTime = (w ? w->time().time : 0) + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().waitFrame = true;
}

}  // namespace ff
