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

#include "core/content_section.h"
#include "platform/math.h"

namespace Rush {

// Where the ship's own moves keep it: x across the lane, y along it.
inline constexpr float kShipMinX = -45.f, kShipMaxX = 45.f;
inline constexpr float kShipMinY = -15.f, kShipMaxY = 175.f;

// stats.basicShip (CharacterStats.basicShip): the ship used when the game state has none to hand
// out. The members keep the names the ship's build reads; the file names them as the ship data does.
#define FF_SHIP_BASIC_FIELDS(X)                                                                          \
  X(std::string, basicName, "name", "Sparrow", Script::NonEmptyText(), "the fallback ship's name")        \
  X(int32_t, basicShipLv, "shipLv", 1, Script::IntIn(1, 1000), "its level")                             \
  X(int32_t, basicShield, "shield", 30, Script::IntIn(1, kMaxShipStat), "its shield")                    \
  X(int32_t, basicForce, "force", 10, Script::IntIn(1, kMaxShipStat), "its force")                       \
  X(int32_t, basicDefence, "defence", 2, Script::IntIn(0, kMaxShipStat), "its defence")

// controller (PlayerController).
#define FF_SHIP_CONTROLLER_FIELDS(X)                                                                          \
  X(float, dmgSpeed, 10, Script::NumberIn(0.01, 1000), "damage rate per second of a contact")                  \
  X(ff::Vector3, position, (ff::Vector3{0, 20, 0}), Script::PairIn(-10000, 10000), "where the ship starts a run") \
  X(ff::Vector2, triggerSize, (ff::Vector2{10, 12}), Script::PairIn(0.1, 1000),                                 \
    "the ship's trigger: what touches boxes and energy")                                                        \
  X(float, modelSize, 14, Script::NumberIn(0.1, 1000), "the model's longest side, world units")                \
  X(float, shieldRadius, 10, Script::NumberIn(0.1, 1000), "the shield bubble around the model")                 \
  X(ff::Color, shieldColour, ff::Color::Rgb(0x5fd8ff), Script::HexColour(), "the bubble's colour")              \
  X(float, fresnelPower, 1.2f, Script::NumberIn(0.01, 4), "\"_FresnelPower\" of the bubble at rest")            \
  X(ff::Vector3, shieldTipOffset, (ff::Vector3{0, -17, 0}), Script::PairIn(-1000, 1000),                        \
    "the shield number, below the ship")                                                                        \
  X(float, shieldTipSize, 6, Script::NumberIn(0.1, 1000), "its line height, world units")

// cameraShake (RushManager.feedback): the camera shake played while the ship presses a box.
#define FF_SHIP_SHAKE_FIELDS(X)                                                                         \
  X(float, shakeDuration, "duration", 0.12f, Script::NumberIn(0.01, 5), "seconds of a shake")            \
  X(float, shakeAmplitude, "amplitude", 0.6f, Script::NumberIn(0, 20), "world units")                    \
  X(float, shakeFrequency, "frequency", 30, Script::NumberIn(0.1, 200), "shakes per second")

inline constexpr int64_t kMaxShipStat = 1'000'000'000;

struct ShipBasicSettings {
  FF_CONTENT_KEYED_SECTION(FF_SHIP_BASIC_FIELDS)
};
struct ShipControllerSettings {
  FF_CONTENT_SECTION(FF_SHIP_CONTROLLER_FIELDS)
};
struct ShipShakeSettings {
  FF_CONTENT_KEYED_SECTION(FF_SHIP_SHAKE_FIELDS)
};

// The three sections side by side, each member under its own name.
struct ShipSettings : ShipBasicSettings, ShipControllerSettings, ShipShakeSettings {};

// Reads and validates dir/rush_ship.json into *out (when given). On failure *error holds the
// one line to show ("<path>: <field>: <what>").
bool ReadShipContent(const std::string& dir, ShipSettings* out, std::string* error);

}  // namespace Rush
