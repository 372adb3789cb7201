#pragma once
// This thread's current-world order (engine-internal): claims stacked in the order they were
// made, the top one naming the current world. A claim leaves from anywhere in the stack when it
// ends, so World::Current() is always a live world or none whatever order worlds die in.
#include "platform/world.h"

namespace ff::current_world {

void Push(World::CurrentClaim& c, World* w);
void Withdraw(World::CurrentClaim& c);
// Every claim naming w: a destroyed world is never current again.
void WithdrawAll(World* w);
World* Top();

// The world is current while it runs its frame, its quit or its teardown.
class RunningScope {
 public:
  explicit RunningScope(World* w) { Push(claim_, w); }
  ~RunningScope() { Withdraw(claim_); }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  World::CurrentClaim claim_;
};

}  // namespace ff::current_world
