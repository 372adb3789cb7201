#pragma once
// The player's ship in the rush: its look (model, shield bubble, exhaust), its moves on the
// orders of the touch control, its contacts with the cells coming down the lane, the shield
// glow, and its part of the end of a run.
//
// Contacts. The ship's object carries a dynamic Rigidbody (never moved by velocity: tweens
// place it) and a trigger; each cell's trigger is on a direct child of the cell, tagged "Block".
// A box entering the trigger is listed once in `targets` and stops the rows (`rowCanMove`);
// every frame each listed box loses strength at Force x dmgSpeed a second while the shield
// loses dmgSpeed a second per listed box, both through their accumulators; a box that dies
// lets the rows go again, leaves the list and is never listed again. A listed cell that stops
// being touchable (hidden, destroyed, switched off) leaves the list before it can cost
// anything. An energy cell pays its number once. The contact ends after the frame's updates
// once the list is empty. Barriers and cells of other kinds are ignored.
//
// Moves. MoveToPoint(move) takes a displacement (the HUD's move vector). A line cast through
// triggers from the ship, reaching at least 6 units sideways, stops the ship 6 units off the
// surface of a barrier or cell it would cross; the result is clamped to x -45..45,
// y -15..175 and reached by a tween over one frame.
//
// Order: the stats take the ship's numbers at creation, then this component clones the model
// and the shield bubble. On its first frame the ship enters itself as the rush manager's
// player and registers with the rush HUD (the view manager's, by its type), before the rush
// controller registers; disabled, it stops taking the HUD's moves.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/order.h"
#include "core/catalogue/item_data.h"
#include "platform/animator.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "rush/course/block_cell.h"
#include "rush/ship/character_stats.h"

namespace Rush {

class RushController;

class PlayerController : public ff::Component {
 public:
  // Fields in declared order; the templates and objects are set by the ship's template.
  std::vector<ff::Ref<ff::ParticleEffect>> overEffect;  // shown where the ship was lost
  ff::Ref<ff::ParticleEffect> ps;         // the contact burst
  ff::Template boostPs;                   // exhaust particles, cloned at each exhaust point
  ff::Template boostPrefab;               // exhaust flame, cloned at each exhaust point
  ff::Template shieldPrefab;              // the shield bubble; its mesh material has "_FresnelPower"
  ff::Ref<ff::GameObject> shipTranform;   // parent of the ship model's clone
  ff::Ref<ff::TextRenderer> shieldTip;    // the shield number beside the ship
  ff::Ref<CharacterStats> stats;          // this ship's numbers (the one on this object if unset)
  ff::Ref<ff::Animator> shipAnimator;     // float "speed", trigger "stopMove"
  bool onMove = false;   // a finger is down (set by the HUD), and after each move order
  bool canWalk = true;   // contacts and move orders are ignored while false
  bool isDead = false;   // the run has ended for the ship; the lane stands still
  float dmgSpeed = 0;    // editor: damage rate per second of a contact
  std::vector<ff::Ref<BlockCell>> targets;  // the boxes touched, in order of first contact
  // Editor: the model of a ship whose data carries none (the level table's ships are drawn
  // from their look); without it such a ship flies with no model.
  std::function<ff::Template(const Script::Merge::Ship_SO&)> modelFor;

  int ExecutionOrder() const override { return Script::order::PlayerShip; }
  // Set-up: animator, model, shield bubble and its material, exhaust points, rigid body.
  void Awake() override;
  // First frame: the rush manager's player, the HUD's, the shield number, the exhaust.
  void Start() override;
  void OnDisable() override;
  // Contact steps, glow fade, the end of each contact burst.
  void Update() override;
  // Ends the contact once no box is listed.
  void LateUpdate() override;
  void OnTriggerEnter(ff::Collider& other) override;
  void OnTriggerExit(ff::Collider& other) override;

  // One move order: move is a displacement, not a target point.
  void MoveToPoint(ff::Vector3 move);
  // Where a move ends after the obstacle test (before the play area's clamp).
  ff::Vector3 CheckColliderPointX(ff::Vector3 move);
  // The point clamped to the play area (z unchanged).
  static ff::Vector3 CheckBorder(ff::Vector3 point);
  // The same as CheckBorder; nothing calls it.
  static ff::Vector3 CheckPointWalkAble(ff::Vector3 point) { return CheckBorder(point); }

  // The ship's part of the end of a run: it disappears, its contact ends; PlayerLose also
  // shows the loss effects. Both set isDead.
  void GameOver();
  void PlayerLose();
  void PlayerWin();

  // The current glow ("_FresnelPower" of the bubble) and its resting value.
  float FresnelPower() const { return tempffPower; }
  float RestingFresnelPower() const { return ffOriPower; }
  bool InContact() const { return isCollid; }
  ff::GameObject* ShipModel() const { return shipObj.Get(); }
  ff::GameObject* ShieldBubble() const { return shieldObj.Get(); }
  const ff::MaterialPtr& ShieldMaterial() const { return ffMat; }

 private:
  void InitShipEffect();
  // One frame of pressing one box; true when the box died.
  bool CollidBox(BlockCell& cell);
  void CollidEnergy(int32_t strength);
  void EndCollidBox();
  void StartCollidEffct(ff::Vector3 pos);
  void StopCollidEffect();
  void SetForceFieldMat(float power);
  void UpdateUI();
  // Drops listed cells that can no longer be touched (hidden, destroyed, switched off, no
  // longer a box) before they cost anything.
  void DropUntouchable();
  bool Listed(const BlockCell* cell) const;
  RushController* Controller() const;
  static void PlaySound(const char* name);

  ff::Ref<ff::GameObject> boostTransform;  // the model's "BoostPoint"; may be absent
  ff::Ref<ff::GameObject> shieldObj;
  ff::Ref<ff::GameObject> shipObj;
  ff::Ref<ff::Rigidbody> rb;
  ff::MaterialPtr ffMat;       // the bubble's own material instance
  float ffOriPower = 0;        // resting glow
  float tempffPower = 0;       // current glow
  float shieldMatReduce = 0;   // glow fade rate, per second
  bool isCollid = false;
  std::vector<uint8_t> died_;  // scratch of the contact step: which listed boxes died
  float lean_ = 0;             // look only: the model banks into sideways moves
};

}  // namespace Rush
