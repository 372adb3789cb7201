/*
 * Lends out prebuilt copies of a template by switching them on and off. Fill lists the copies in
 * all_, with each one's lifetime component at the same index in lives_, and stacks the inactive
 * ones in free_. Take pops from that stack; ReleaseDue finds expired copies and has Release push
 * them back. The active flag decides whether a copy is out, so entries in free_ are checked again
 * when used.
 */
#include "props/prop_pool.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "props/enemy_props.h"

namespace Props {

void PropPool::Fill(const ff::Template& t, int count) {
  if (!t || count <= 0) return;
  ff::World& world = gameObject()->world();
  world.BeginBatch();
  for (int i = 0; i < count; ++i) {
    ff::GameObject* copy = t.CloneUnder(gameObject());
    if (!copy) break;
    // Its components wake with the batch but stay off until the copy is handed out.
    copy->SetActive(false);
    copy->SetWakeWhileInactive(true);
    auto* life = copy->GetComponent<EnemyDestroyByTime>();
    if (life) {
      life->pool = this;
      life->pooled = true;
    } else if (!warned_) {
      // Take shares this flag, so a pool that has reported this no longer logs running out.
      warned_ = true;
      ff::Log::Error("PropPool \"" + gameObject()->name + "\": \"" + t.name() +
                     "\" has no EnemyDestroyByTime, so its copies never come back");
    }
    all_.emplace_back(copy);
    // Added even when null, to keep the indexes in step with all_.
    lives_.emplace_back(life);
  }
  world.EndBatch();
  free_.reserve(all_.size());
  // Pushed in reverse so the first copy made is on top: of three, Take hands out index 0 first.
  for (auto it = all_.rbegin(); it != all_.rend(); ++it)
    if (ff::GameObject* g = it->Get(); g && !g->activeSelf()) free_.push_back(*it);
}

ff::GameObject* PropPool::Take(ff::Vector3 position, ff::Quaternion rotation, ff::GameObject* parent) {
  while (!free_.empty()) {
    ff::GameObject* copy = free_.back().Get();
    free_.pop_back();
    if (!copy || copy->activeSelf()) continue;  // destroyed with a ship it was lent to, or out
    if (parent && copy->parent() != parent) copy->SetParent(parent, false);
    copy->transform.SetPosition(position);
    copy->transform.SetRotation(rotation);
    // Comes after the parent and pose are set, because EnemyMover takes its direction of flight
    // when the copy is enabled.
    copy->SetActive(true);
    ++handed_;
    return copy;
  }
  ++refused_;
  if (!warned_) {
    warned_ = true;
    ff::Log::Info("PropPool \"" + gameObject()->name + "\": all " + std::to_string(Capacity()) +
                  " copies are out; shots are skipped until one comes back");
  }
  return nullptr;
}

void PropPool::Release(ff::GameObject* copy) {
  if (!copy || !copy->activeSelf()) return;
  copy->SetActive(false);
  if (copy->parent() != gameObject()) copy->SetParent(gameObject(), false);
  free_.emplace_back(copy);
}

void PropPool::ReleaseDue() {
  // Release changes free_ but not all_, so the indexes hold while copies go back.
  for (size_t i = 0; i < all_.size(); ++i) {
    ff::GameObject* copy = all_[i].Get();
    if (!copy || !copy->activeSelf()) continue;
    if (EnemyDestroyByTime* life = lives_[i].Get(); life && life->Due()) Release(copy);
  }
}

int PropPool::Capacity() const {
  int n = 0;
  for (const auto& r : all_) n += r ? 1 : 0;
  return n;
}

int PropPool::Free() const {
  int n = 0;
  for (const auto& r : free_)
    if (ff::GameObject* g = r.Get(); g && !g->activeSelf()) ++n;
  return n;
}

int CopiesFor(float interval, float lifetime, int guns, float fixedStep) {
  const double step = fixedStep > 0 ? fixedStep : 0.02;
  // Keeps the divisor above zero when interval is 0.
  const double gap = std::max<double>(interval, step);
  const double perGun = std::floor((std::max(lifetime, 0.f) + step) / gap) + 2;
  return static_cast<int>(std::min(perGun * std::max(guns, 0), 1e6));
}

int CopiesForBursts(float interval, int volleys, float pause, float lifetime, int guns, float fixedStep) {
  if (volleys <= 0 || guns <= 0) return 0;
  const double step = fixedStep > 0 ? fixedStep : 0.02;
  const double gap = std::max<double>(interval, step);
  const double period = volleys * gap + std::max<double>(pause, step);
  const double window = std::max(lifetime, 0.f) + step;
  const double steady = std::floor(window / gap) + 1;
  const double bursts = (std::floor(window / period) + 1) * volleys;
  // With interval 0.1, 3 volleys, pause 2, lifetime 1 and step 0.02, steady is 11 but bursts is 3,
  // giving 4 per gun.
  const double perGun = std::min(steady, bursts) + 1;
  return static_cast<int>(std::min(perGun * guns, 1e6));
}

}  // namespace Props
