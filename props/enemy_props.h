#pragma once
// The enemy props: scenery that acts on its own from the moment its object exists. Nothing in
// the game calls them and no rule reads them.
//
//   EnemyShip_01/02/03  fire volleys of projectiles (and muzzle flashes) from their spawn
//                       points on fixed cadences, checked at every physics step
//   EnemyTower_01       sways about its vertical axis
//   EnemyRandomMover    bobs along the diagonal (1, 1, 1) around its starting position
//   EnemyMover          on a projectile: flies straight ahead through its Rigidbody
//   EnemyDestroyByTime  on a projectile or flash: gone lifetime seconds after it appeared
//
// Times are game time in single precision (what the cadence fields hold); every comparison of
// the time with a next-fire time is strict, so a cadence of 0 fires at every step in which the
// time has moved on. The timers start at 0: a prop fires at its first physics step.
//
// A projectile's or flash's life starts when it appears: at its clone, or when a pool hands the
// copy out (OnEnable). That is when EnemyMover gives it its speed and EnemyDestroyByTime starts
// counting; a pooled copy goes back to its pool instead of being destroyed.
#include <cstdint>

#include "platform/scene.h"
#include "platform/template.h"
#include "props/prop_pool.h"

// What a launcher fires: the template, and the pool of copies made for it when the prop was
// built (a shot takes one from there; only without a pool does it clone the template).
struct PropShot {
  ff::Template prefab;
  ff::Ref<Props::PropPool> pool;
};

namespace Props {
// One shot: a copy of shot at spawn's world position and rotation, under parent (null: no
// parent). Null when nothing was fired (no spawn point, no template, the pool all out).
ff::GameObject* Shoot(const PropShot& shot, const ff::Ref<ff::GameObject>& spawn, ff::GameObject* parent);
}  // namespace Props

class EnemyShip_01 : public ff::Component {
 public:
  PropShot Bullet;
  PropShot EF_Enemy_Gun_Light_01;  // the muzzle flash
  ff::Ref<ff::GameObject> ShotSpawn01, ShotSpawn02;
  float fireRate = 0;  // seconds between volleys

  void FixedUpdate() override;

 private:
  float nextFire = 0;
};

class EnemyShip_02 : public ff::Component {
 public:
  PropShot Bullet, Rocket, Torpedo;
  PropShot EF_Enemy_Gun_Light_01;
  ff::Ref<ff::GameObject> ShotSpawn01, ShotSpawnRocket01, ShotSpawnTorpedo01;
  float fireRate = 0, fireRateRocket = 0, fireRateTorpedo = 0;

  void FixedUpdate() override;

 private:
  float nextFire = 0, nextFireRocket = 0, nextFireTorpedo = 0;
};

class EnemyShip_03 : public ff::Component {
 public:
  PropShot Bullet, BulletBig, Rocket, Torpedo, TorpedoBig;
  PropShot EF_Enemy_Gun_Light_01;
  ff::Ref<ff::GameObject> ShotSpawn01, ShotSpawn02;  // bullet guns
  ff::Ref<ff::GameObject> ShotSpawn03, ShotSpawn04;  // big-bullet guns
  ff::Ref<ff::GameObject> ShotSpawnRocket01, ShotSpawnRocket02;
  ff::Ref<ff::GameObject> ShotSpawnTorpedo01, ShotSpawnTorpedo02;
  ff::Ref<ff::GameObject> ShotSpawnTorpedoBig01, ShotSpawnTorpedoBig02;
  float fireRate = 0;       // between bullet volleys within a burst
  int32_t fireCount = 0;    // a burst has fireCount - 1 volleys
  float fireCountTime = 0;  // pause between bursts
  float fireRateBigBullets = 0, fireRateRocket = 0, fireRateTorpedo = 0, fireRateTorpedoBig = 0;

  void Start() override;
  void FixedUpdate() override;

  int32_t Shoots() const { return shoots; }

 private:
  float nextFire = 0, nextFireBig = 0, nextFireRocket = 0, nextFireTorpedo = 0, nextFireTorpedoBig = 0;
  int32_t shoots = 0;  // bullet volleys left in the burst, plus one
};

// Each physics step adds amplitude x sin(t x timeMove) degrees to the yaw, so the yaw is a
// running sum of sine steps: it swings from the start to one side and back at the frequency
// timeMove, as wide as the step rate makes it. The tilt (x and z) fed back each step is the
// current rotation's relative to Originalrotation: 0 for a sway about the vertical axis, so a
// tower stood up on a tilted mount sways about its own vertical axis like an upright one.
class EnemyTower_01 : public ff::Component {
 public:
  ff::Vector3 myRotation{};      // the working angles, degrees
  float timeMove = 0;            // angular frequency of the sway, radians per second
  float amplitude = 0;           // degrees added per physics step at the sway's peak
  ff::Quaternion Originalrotation{};  // the rotation on its first frame

  void Start() override;
  void FixedUpdate() override;
};

class EnemyRandomMover : public ff::Component {
 public:
  ff::Vector3 myPosition{};  // the starting position (world)
  float timeMove = 0;        // radians per second
  float amplitude = 0;       // world units

  void Start() override;
  void Update() override;
};

class EnemyMover : public ff::Component {
 public:
  float speed = 0;  // world units per second, along the object's forward (+z) axis

  void OnEnable() override;

 private:
  bool warned_ = false;
};

class EnemyDestroyByTime : public ff::Component {
 public:
  float lifetime = 0;  // seconds
  // The pool its copy goes back to; set by PropPool::Fill. Without one the object is destroyed.
  ff::Ref<Props::PropPool> pool;
  bool pooled = false;

  void OnEnable() override;
  // A copy whose pool has gone is destroyed when due.
  void LateUpdate() override;

  // Its lifetime has run out (the time now is at least lifetime after it appeared).
  bool Due() const;

 private:
  double appeared_ = 0;
};
