#pragma once
// Copies of a prop's projectile or muzzle flash, made once when the prop is built and handed
// out shot by shot, so firing allocates nothing. A copy comes back when its EnemyDestroyByTime
// runs out; copies still out when the pool's object goes are destroyed with whatever holds
// them (the pool object itself for projectiles, the ship for flashes).
#include <vector>

#include "platform/scene.h"
#include "platform/template.h"

class EnemyDestroyByTime;

namespace Props {

class PropPool : public ff::Component {
 public:
  // Builds count inactive copies of t under this object, in one batch. Each copy's
  // EnemyDestroyByTime is told to come back here. Meant for build time: it allocates.
  void Fill(const ff::Template& t, int count);

  // A free copy at the world position and rotation given, active, under parent (null: left
  // under the pool's object, which stays put, so it moves as if it had no parent). Null when
  // every copy is out: the shot is skipped, logged once per pool.
  ff::GameObject* Take(ff::Vector3 position, ff::Quaternion rotation, ff::GameObject* parent = nullptr);
  // Back under the pool's object, inactive. A copy already free is left alone.
  void Release(ff::GameObject* copy);

  // The copies whose EnemyDestroyByTime has run out go back, at every physics step and after
  // every frame's updates (a copy's own hooks wait for its first frame; the pool's run always).
  void FixedUpdate() override { ReleaseDue(); }
  void LateUpdate() override { ReleaseDue(); }

  int Capacity() const;  // copies alive, free or out
  int Free() const;
  int Out() const { return Capacity() - Free(); }
  long Handed() const { return handed_; }   // shots served since the pool was filled
  long Refused() const { return refused_; } // shots skipped for want of a copy

 private:
  void ReleaseDue();
  std::vector<ff::Ref<ff::GameObject>> all_;
  // Each copy's EnemyDestroyByTime (empty when it has none), looked up once: the due check runs
  // every step and frame over every copy.
  std::vector<ff::Ref<EnemyDestroyByTime>> lives_;
  std::vector<ff::Ref<ff::GameObject>> free_;  // a stack; reserved to all_'s size
  long handed_ = 0;
  long refused_ = 0;
  bool warned_ = false;
};

// How many copies a launcher's shots keep alive at once: shots at least interval apart (and one
// physics step, which is the most often a prop fires), each out for lifetime plus at most a step
// before its copy is back, two spare for rounding; times the guns firing together.
int CopiesFor(float interval, float lifetime, int guns, float fixedStep);
// The same for bursts of volleys volleys, interval apart, with pause between bursts (a burst
// starts at least volleys x interval + pause after the one before): no more than CopiesFor, and
// far fewer when the pause is long against the lifetime.
int CopiesForBursts(float interval, int volleys, float pause, float lifetime, int guns, float fixedStep);

}  // namespace Props
