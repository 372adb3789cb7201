#pragma once
// The editor values of the rush ship, read from rush_ship.json in the content folder with the
// rest of the rush content (rush/course/rush_content.h): the fallback ship of the stats, the
// ship's damage rate, where it starts, its trigger, the size of its model and shield bubble,
// the shield glow at rest, the shield number beside it, and the camera shake played while it
// presses a box. Validated whole like the other content files: a wrong type, a missing or
// unknown field, or a value out of range refuses the content with one line naming the file
// and the field. The reasons for the values are in content/README.md.
#include <cstdint>
#include <string>

#include "platform/math.h"

namespace Rush {

// Where the ship's own moves keep it: x across the lane, y along it.
inline constexpr float kShipMinX = -45.f, kShipMaxX = 45.f;
inline constexpr float kShipMinY = -15.f, kShipMaxY = 175.f;

struct ShipSettings {
  // CharacterStats.basicShip: the ship used when the game state has none to hand out.
  std::string basicName = "Sparrow";
  int32_t basicShipLv = 1;
  int32_t basicShield = 30;
  int32_t basicForce = 10;
  int32_t basicDefence = 2;
  // PlayerController.
  float dmgSpeed = 10;                // damage rate per second of a contact
  ff::Vector3 position{0, 20, 0};     // where the ship starts a run
  ff::Vector2 triggerSize{10, 12};    // the ship's trigger: what touches boxes and energy
  float modelSize = 14;               // the model's longest side, world units
  float shieldRadius = 10;            // the shield bubble around the model
  ff::Color shieldColour = ff::Color::Rgb(0x5fd8ff);
  float fresnelPower = 1.2f;          // "_FresnelPower" of the bubble at rest
  ff::Vector3 shieldTipOffset{0, -17, 0};  // the shield number, below the ship
  float shieldTipSize = 6;            // its line height, world units
  // RushManager.feedback: the camera shake.
  float shakeDuration = 0.12f;
  float shakeAmplitude = 0.6f;        // world units
  float shakeFrequency = 30;          // shakes per second
};

// Reads and validates dir/rush_ship.json into *out (when given). On failure *error holds the
// one line to show ("<path>: <field>: <what>").
bool ReadShipContent(const std::string& dir, ShipSettings* out, std::string* error);

}  // namespace Rush
