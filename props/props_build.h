#pragma once
// The enemy props as scene objects, drawn like the rest of the lane (seen from above): faceted
// ships and a turret in gunmetal with crimson trim and glowing red parts, so they never read as
// the player's bronze-to-gold ships, and their shots as glowing streaks (warm reds and violets,
// never the cyan of an energy cell). Ships face down the lane and fire down their side strip.
//
//   Props                  the lane's props, under the rush game (BuildLaneProps)
//     Shots                the pools: every projectile copy lives here, in or out of use, so
//                          none outlives the rush game's clone
//       <ship> Bullet ...  one PropPool per projectile kind and one for the flashes of a ship
//     EnemyShip_01 ...     a ship: model, spawn points (children), its component, its bob
//     EnemyTower_01        a mount (the base, stood up towards the camera) holding the turret
//       Turret             EnemyTower_01 with its head and barrel
//
// Projectiles: tag "EnemyShot", a kinematic Rigidbody with a trigger box, EnemyMover and
// EnemyDestroyByTime. Kinematic bodies never touch the course's static cells and barriers, and
// the ship's trigger handlers listen only to "Block": nothing in the game reacts to them.
#include "platform/scene.h"
#include "platform/template.h"
#include "props/enemy_props.h"
#include "props/props_content.h"

namespace Props {

inline constexpr const char* kShotTag = "EnemyShot";

// A projectile and a muzzle flash as their pools clone them.
ff::Template ShotTemplate(const char* name, const ShotSettings& s);
ff::Template FlashTemplate(const FlashSettings& s);

// One prop under parent, its pools under shots (which must not move), as one batch; the pools
// are sized for physics steps of fixedStep. Returns the prop's root object.
ff::GameObject* BuildProp(ff::GameObject* parent, ff::GameObject* shots, const PropsContent& content,
                          const PropSettings& prop, float fixedStep);

// "Props" with its "Shots" holder and every prop of content, under parent (the rush game).
ff::GameObject* BuildLaneProps(ff::GameObject* parent, const PropsContent& content);

}  // namespace Props
