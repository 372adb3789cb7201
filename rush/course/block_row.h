#pragma once
// One row of the rush lane: its cells (children of the row object), its kind, whether the ship
// has passed it, and which of its cells carries the row's barrier. Rows are built once and go
// round the lane for the whole run: queued hidden at the top, taken into play, handed back when
// they leave the bottom, refilled and queued again.
#include <cstdint>
#include <vector>

#include "platform/scene.h"
#include "rush/course/block_cell.h"
#include "rush/course/rush_data.h"

namespace Rush {

class BlockRow : public ff::Component {
 public:
  bool isPass = false;                     // the ship has passed it; cleared when it is queued
  EBlockRow type = EBlockRow::Empty;       // kept through every refill
  std::vector<ff::Ref<BlockCell>> cells;   // in the order the spawner placed them
  // Cells of this row switched off and not listed, waiting for a growing random row: the ones a
  // random row is made with for its growth, and the one a refilled five-cell random row no
  // longer lists (it is refilled with four and never grows again). Never shown, never touched
  // while here; the spawner keeps them (block_spawner.h).
  std::vector<ff::Ref<BlockCell>> spareCells;

  void Awake() override;

  // Picks the barrier cell and shows up to brCount of its pieces (none at the lane's wall).
  void GenerateBarrier(int brCount);
  // Shows the barrier cell's holder (the row enters play).
  void BarrierSetOn();
  // Hides the barrier cell's holder and every one of its pieces (the row left the lane).
  void HideBarrier();
  // Hides every listed cell's whole object.
  void HideBlcok();
  // Shows every listed cell.
  void BlockSetOn();
  // Turns one cell, drawn at random, into an energy cell with a number from [min, max); the
  // others become boxes.
  void GenerateEnergy(int min, int max);
  // Visits the cells and changes nothing; no rule calls it.
  void SetCellSize();

  // Position in cells of the barrier cell (0 until a barrier is generated).
  int32_t BrIndex() const { return brIndex; }

 private:
  BlockCell* BarrierCell() const;
  int32_t brIndex = 0;
};

}  // namespace Rush
