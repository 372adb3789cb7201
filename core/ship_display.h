#pragma once
// The merge mode's ship display, in the world layer: a turntable "ShipRender" with one model per
// ship level (child L-1 shows level L, named "Ship" + L), each one generated mesh under a Lit
// material, with a "BoostPoint" child holding an anchor per engine nozzle and, for the crystal
// and glowing tiers, a halo behind it; the engine boost the scene controller clones onto each
// anchor; a star backdrop; and the camera that sees the display through the merge HUD's clear
// band in the upper half of the screen.
//
// The display rests at the tilt ShipRenderUI eases it back to (26 degrees about x) and turns
// about the world's vertical axis. The camera looks down on it steeply enough that the top of
// the ship faces it at every angle of the turn. Models grow with their level, though less than
// in proportion, so the first ships are not lost in the display and the last still fit it.
#include "core/catalogue/inventory_data.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Script::ShipDisplay {

// Where the display's centre appears on the 1080x1920 screen: the middle of the HUD's clear band
// between the ship's name and its power and shield, left of the house-ad panel.
inline constexpr ff::Vector2 kScreenCentre{540, 372};
// Screen radius, in pixels, of a model of radius 1 about the turning axis; a model of radius r
// is shown with radius kRadiusPx * r^kGrowth.
inline constexpr float kRadiusPx = 110;
inline constexpr float kGrowth = 0.38f;
// The display's x angle at rest, degrees; the ship preview eases it back there.
inline constexpr float kTilt = 26;

// The display under the world's root: one model per level of the table, in level order (a
// level without a ship keeps its place with an empty model, logged). levels may be null: an
// empty display.
ff::GameObject* BuildDisplay(ff::World& world, const Merge::InventoryData_SO* levels);
// Builds each model's mesh again in the palette now in force (GameSettings::ColourBlind), keeping
// its object, scale and anchors; a model without a ship stays empty.
void Repaint(ff::GameObject* display, const Merge::InventoryData_SO* levels);

// A soft white disc fading to nothing at its rim ("fx-glow"), for glows and sparks to tint;
// made in the current world's registry on first use.
ff::Sprite GlowSprite();

// The engine boost: a small looping glow of particles at its anchor, in world space, so that
// the turning ship draws a short trail. One per anchor of the shown model.
ff::Template BoostTemplate();

// The camera holder "CameraRig" (tagged "MainCamera", with the CameraRig marker), placed for
// the display built by BuildDisplay at the world's origin, and the star backdrop behind it.
ff::Camera* BuildCamera(ff::World& world);

}  // namespace Script::ShipDisplay
