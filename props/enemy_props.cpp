/*
 * Drives enemy props from their engine hooks: ships fire, a tower sways, a mover bobs, and
 * projectiles launch and expire. A ship's physics step compares the time with one next-fire value
 * per weapon and sends due shots through Props::Shoot, which takes a pooled copy or clones the
 * template. The copy's OnEnable then sets its velocity and starts its lifetime, which the pool
 * polls through Due.
 */
#include "props/enemy_props.h"

#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace {

// The cadences are single precision, so the time they are compared with is too.
float Now() { return static_cast<float>(ff::Time::time()); }

// A shot, then its muzzle flash as a child of the ship.
void ShotWithFlash(const PropShot& shot, const PropShot& flash, const ff::Ref<ff::GameObject>& spawn, ff::GameObject* ship) {
  Props::Shoot(shot, spawn, nullptr);
  Props::Shoot(flash, spawn, ship);
}

}  // namespace

namespace Props {

ff::GameObject* Shoot(const PropShot& shot, const ff::Ref<ff::GameObject>& spawn, ff::GameObject* parent) {
  ff::GameObject* at = spawn.Get();
  if (!at) return nullptr;
  const ff::Vector3 p = at->transform.Position();
  const ff::Quaternion r = at->transform.Rotation();
  // A pool's answer is final: with all its copies out the shot is skipped, not cloned, so the
  // pool's size bounds the copies in play.
  if (PropPool* pool = shot.pool.Get()) return pool->Take(p, r, parent);
  if (!shot.prefab) return nullptr;
  return ff::Instantiate(shot.prefab, p, r, parent);
}

}  // namespace Props

// ---- ships ----

void EnemyShip_01::FixedUpdate() {
  const float t = Now();
  if (t > nextFire) {
    // Counted from now, not from the missed due time, so a late step fires one volley and does not
    // catch up.
    nextFire = t + fireRate;
    ShotWithFlash(Bullet, EF_Enemy_Gun_Light_01, ShotSpawn01, gameObject());
    ShotWithFlash(Bullet, EF_Enemy_Gun_Light_01, ShotSpawn02, gameObject());
  }
}

void EnemyShip_02::FixedUpdate() {
  const float t = Now();
  if (t > nextFire) {
    nextFire = t + fireRate;
    ShotWithFlash(Bullet, EF_Enemy_Gun_Light_01, ShotSpawn01, gameObject());
  }
  if (t > nextFireRocket) {
    nextFireRocket = t + fireRateRocket;
    Props::Shoot(Rocket, ShotSpawnRocket01, nullptr);
  }
  if (t > nextFireTorpedo) {
    nextFireTorpedo = t + fireRateTorpedo;
    Props::Shoot(Torpedo, ShotSpawnTorpedo01, nullptr);
  }
}

void EnemyShip_03::Start() { shoots = fireCount; }

void EnemyShip_03::FixedUpdate() {
  const float t = Now();
  ff::GameObject* ship = gameObject();
  // The burst is over: wait fireCountTime, then a new burst of fireCount - 1 volleys.
  if (shoots <= 1 && t > nextFire) {
    // With fireCount 4, shoots runs 4, 3, 2, 1 for three volleys. The refill waits out the last
    // fireRate and then adds fireCountTime, so both separate the bursts. A fireCount of 1 or less
    // never fires these guns.
    shoots = fireCount;
    nextFire = t + fireCountTime;
  }
  if (t > nextFire && shoots > 1) {
    shoots -= 1;
    nextFire = t + fireRate;
    ShotWithFlash(Bullet, EF_Enemy_Gun_Light_01, ShotSpawn01, ship);
    ShotWithFlash(Bullet, EF_Enemy_Gun_Light_01, ShotSpawn02, ship);
  }
  if (t > nextFireBig) {
    nextFireBig = t + fireRateBigBullets;
    ShotWithFlash(BulletBig, EF_Enemy_Gun_Light_01, ShotSpawn03, ship);
    ShotWithFlash(BulletBig, EF_Enemy_Gun_Light_01, ShotSpawn04, ship);
  }
  if (t > nextFireRocket) {
    nextFireRocket = t + fireRateRocket;
    ShotWithFlash(Rocket, EF_Enemy_Gun_Light_01, ShotSpawnRocket01, ship);
    ShotWithFlash(Rocket, EF_Enemy_Gun_Light_01, ShotSpawnRocket02, ship);
  }
  if (t > nextFireTorpedo) {
    nextFireTorpedo = t + fireRateTorpedo;
    Props::Shoot(Torpedo, ShotSpawnTorpedo01, nullptr);
    Props::Shoot(Torpedo, ShotSpawnTorpedo02, nullptr);
  }
  if (t > nextFireTorpedoBig) {
    nextFireTorpedoBig = t + fireRateTorpedoBig;
    Props::Shoot(TorpedoBig, ShotSpawnTorpedoBig01, nullptr);
    Props::Shoot(TorpedoBig, ShotSpawnTorpedoBig02, nullptr);
  }
}

// ---- motion ----

void EnemyTower_01::Start() {
  const ff::Quaternion q = transform().Rotation();
  myRotation = {q.x, q.y, q.z};
  Originalrotation = q;
}

void EnemyTower_01::FixedUpdate() {
  const ff::Quaternion q = Originalrotation.Inverse() * transform().Rotation();
  myRotation.x = q.x;
  myRotation.z = q.z;
  // No delta time enters the sum, so the swing depends on the step length: about 2 x amplitude /
  // (step x timeMove) degrees, or 50 for amplitude 1, timeMove 2 and steps of 0.02 s.
  myRotation.y += amplitude * std::sin(Now() * timeMove);
  transform().SetRotation(Originalrotation * ff::Quaternion::Euler(myRotation));
}

void EnemyRandomMover::Start() { myPosition = transform().Position(); }

void EnemyRandomMover::Update() {
  const float s = amplitude * std::sin(Now() * timeMove);
  // Offset from the saved start rather than the current position, so it cannot drift, and any
  // other move is overwritten.
  transform().SetPosition(myPosition + ff::Vector3{s, s, s});
}

// The velocity is fixed here from the current forward axis, so the rotation must be set before
// activation, as PropPool::Take does.
void EnemyMover::OnEnable() {
  if (auto* body = gameObject()->GetComponent<ff::Rigidbody>()) {
    body->SetVelocity(transform().Forward() * speed);
  } else if (!warned_) {
    warned_ = true;
    ff::Log::Error("EnemyMover on \"" + gameObject()->name + "\": no Rigidbody to carry it");
  }
}

void EnemyDestroyByTime::OnEnable() {
  appeared_ = ff::Time::time();
  // PropPool::Fill sets pooled inside its batch, before this hook can run; otherwise a copy would
  // be queued for destruction.
  if (!pooled) ff::Destroy(gameObject(), lifetime);
}

bool EnemyDestroyByTime::Due() const { return ff::Time::time() >= appeared_ + static_cast<double>(lifetime); }

void EnemyDestroyByTime::LateUpdate() {
  // Its pool releases it when due; with the pool gone first there is nothing to go back to.
  if (pooled && !pool && Due()) ff::Destroy(gameObject());
}
