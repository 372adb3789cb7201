#pragma once
// The rush ship as scene objects, built from the ship's editor values (rush/ship/ship_content.h):
//
//   PlayerShip            Rigidbody (dynamic, moved by tweens only), BoxCollider (trigger),
//                         Animator (float "speed", trigger "stopMove"), CharacterStats,
//                         PlayerController
//     Model               shipTranform: the ship model's clone goes here and banks into moves
//       ShipModel         the level's generated model, nose up the lane, with
//         BoostPoint      one child per exhaust, where flame and exhaust particles are cloned
//     Shield              the shield bubble (cloned at set-up): a Fresnel rim whose
//                         "_FresnelPower" brightens while boxes are pressed
//     ShieldTip           the shield number, just clear of the bubble
//     ContactBurst        the sparks where the ship meets a box
//     Explosion           shown where the ship was lost
//
// The rush game's template builds this inside its own recipe, next to the course.
#include "core/catalogue/item_data.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "rush/ship/ship_content.h"

namespace Rush {

class PlayerController;

// The level's generated model, its longest side modelSize, nose along +y (up the lane) and top
// towards the camera, with "BoostPoint" and its exhaust points.
ff::Template ShipModelTemplate(const Script::Merge::Ship_SO& ship, float modelSize);
// The shield bubble: a Fresnel rim glow of the shield colour, "_FresnelPower" at rest.
ff::Template ShieldTemplate(const ShipSettings& s);
// An exhaust flame and its particles, cloned at each exhaust point.
ff::Template BoostFlameTemplate();
ff::Template BoostParticlesTemplate();

// Builds "PlayerShip" under parent as one batch (its components wake with their fields set;
// the stats read the current ship then). Returns its controller.
PlayerController* BuildPlayerShip(ff::GameObject* parent, const ShipSettings& s);

// The camera shake on the camera's object (the rush manager finds it there when it sits on the
// camera holder, or takes it as its feedback).
ff::FeedbackPlayer* AddCameraShake(ff::GameObject* camera, const ShipSettings& s);

}  // namespace Rush
