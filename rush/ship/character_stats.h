#pragma once
// The ship's numbers for one run, taken at its creation from the ship the merge mode has
// unlocked (or from basicShip when the game state has none), and the shield damage rule.
#include <cstdint>

#include "core/order.h"
#include "core/catalogue/item_data.h"
#include "platform/scene.h"

namespace Rush {

class CharacterStats : public ff::Component {
 public:
  // Fields in declared order.
  Script::Merge::ShipRef basicShip;     // editor: the ship used when no current ship data exists
  Script::Merge::ShipRef shipData;      // the current ship as the game state handed it out
  Script::Merge::ShipRef shipTempData;  // own copy of whichever of the two was used

  // Before the ship's controller in every pass: the controller's set-up clones this ship's model.
  int ExecutionOrder() const override { return Script::order::PlayerShip - 1; }
  // Reads the current ship, falls back to basicShip, copies shield, defence and force.
  void Awake() override;

  int32_t Shield() const { return shield; }
  void SetShield(int32_t v) { shield = v; }
  int32_t Force() const { return force; }
  void SetForce(int32_t v) { force = v; }
  int32_t Ability() const { return ability; }
  void SetAbility(int32_t v) { ability = v; }
  int32_t Defence() const { return defence; }
  void SetDefence(int32_t v) { defence = v; }
  // Shield damage not yet charged.
  float PendingDamage() const { return getDmg; }

  // Adds dmg to the pending damage and takes its whole part off the shield. A spent shield
  // takes no more, so the end of the run starts once.
  void GetDamage(float dmg);
  // A spent shield ("shield N" logged) starts the rush manager's lose routine as a routine of
  // this component.
  void CheckDeath();
  // Adds heal to the shield (kept within 32 bits); nothing calls it.
  void GetHeal(int32_t heal);

 private:
  int32_t shield = 0;
  int32_t force = 0;
  int32_t ability = 0;  // never set from the ship data; read by no rule
  int32_t defence = 0;  // read by no rule
  float getDmg = 0;
};

// a + b within 32 bits (a shield topped up by energy never wraps).
int32_t AddShield(int32_t a, int32_t b);

}  // namespace Rush
