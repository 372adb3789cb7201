#pragma once
// One cell of a rush row: a box with a strength number, or an energy pickup with an energy
// number, and the barrier pieces that can stand beside it. The numbers live in the texts the
// player reads, so what the lane shows is what the rules use.
//
// The cell's trigger is a BoxCollider tagged "Block" on a direct child of the cell (the ship
// takes the cell from the collider's parent). It is switched off whenever touching the cell
// must have no effect: a box that died (so it costs no shield and stops no sideways move), an
// energy cell once it has been picked up (so it pays once), a kind that is neither box nor
// energy. A hidden cell (in the queue, a row that left) has its whole object switched off.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "rush/course/rush_data.h"

namespace Rush {

class BlockCell : public ff::Component {
 public:
  // Fields in declared order. Objects, texts, effects and materials are set by the template.
  int32_t Index = 0;                        // column 0..4; full rows keep the template's value
  ff::Ref<ff::TextRenderer> strengthText;   // holds the strength
  BlockType type = BlockType::Box;
  int32_t tier = 0;                         // no rule reads it
  float getDmg = 0;                         // damage not yet taken off the strength
  ff::Ref<ff::TextRenderer> energyText;     // holds the energy number
  ff::Ref<ff::GameObject> box;              // the box's look (its number is under it)
  ff::Ref<ff::GameObject> boxCube;          // the box body; its renderer's material shows the colour
  ff::Ref<ff::GameObject> energy;           // the energy pickup's look
  ff::Ref<ff::GameObject> brObj;            // holder of the barrier pieces
  // Barrier pieces: even positions stand on the cell's right side, odd ones on its left, so a
  // cell at the left edge (column 0) shows only right-hand pieces and one at the right edge
  // (column 4) only left-hand ones: never a barrier against the lane's wall.
  std::vector<ff::Ref<ff::GameObject>> barriers;
  ff::Ref<ff::ParticleEffect> crashEffect;  // played when the box is destroyed
  bool isDead = false;                      // set by the ship when its contact destroys the box
  ff::Ref<ff::ParticleEffect> boxCollidEffect;  // hidden at creation; nothing shows it
  std::vector<ff::MaterialPtr> mats;        // strength colours, rising strength; at least one
  // The same steps in the colour-blind-safe palette, shown while GameSettings::ColourBlind();
  // only when there are as many as mats.
  std::vector<ff::MaterialPtr> safeMats;
  // The trigger tagged "Block" on the direct child; see the top of this file.
  ff::Ref<ff::Collider> blockCollider;

  void Awake() override;

  // The number in strengthText (-1 without a text or a number there).
  int32_t Strength() const;
  // Writes the decimal text, then the colour of the new strength (on every write).
  void SetStrength(int32_t value);
  // The number in energyText (5 without a text).
  int32_t EnergyCount() const;
  void SetEnergyCount(int32_t value);

  // The colour step of the strength against the current ship's force F: the largest k below
  // the number of colours with strength >= 5 x F x k (0 for a negative strength). Each step is
  // five times the ship's force, so the colour tells how long the box holds against this ship.
  int GetMatIndex() const;
  // Shows the look of the kind: box or energy; any other kind shows nothing.
  void ChangeType(BlockType t);
  // Adds dmg to the accumulator and takes its whole part off the strength; true when the box is
  // destroyed.
  bool GetDamage(float dmg);
  // Strength 0 or below: hides the box, plays the crash effect, switches the trigger off; true.
  bool CheckDeath();
  void StartCrashEffct();

  // Whether touching the cell counts now: the trigger is on and the cell is shown.
  bool Touchable() const;
  // The ship touched the cell (from the trigger): an energy cell is spent at its first touch.
  void Touched();
  // Back to what a fresh clone of the template is: its column, numbers, texts and their look,
  // colour, a box shown with its trigger on, no damage pending, energy look, barrier pieces and
  // their holder hidden, no burst in flight, the object shown. For a full row taken into the
  // queue again and a spare cell taken by a growing row.
  void ResetToTemplate();

  // The current ship's force, which the colour steps follow (0 without a ship).
  static int32_t ShipForce();

 private:
  void SetTouchable(bool on);
  void StyleStrength(int32_t value);
  void ApplyLook(const ff::MaterialPtr& mat, int32_t value);

  ff::Ref<ff::GameObject> showObj;  // the look shown now: box or energy
  float crashTimer = 0;             // from the rush manager; no rule reads it
  // The template's values as the cell woke, for ResetToTemplate.
  std::string templateStrength;
  std::string templateEnergy;
  float strengthFontSize = 0;
  ff::Color templateTextColor, templateOutlineColor;
  ff::MaterialPtr templateMat;
  int32_t templateIndex = 0;
  int32_t templateTier = 0;
};

// On the cell's collider object, which alone hears the trigger calls of that collider.
class BlockTrigger : public ff::Component {
 public:
  ff::Ref<BlockCell> cell;
  void OnTriggerEnter(ff::Collider& other) override;
};

}  // namespace Rush
