#pragma once
// Drives the lane of a run: takes rows from the rush manager's queue at a spacing measured in
// distance travelled, moves every row in play down the lane, notes each row that passes the
// ship, hands the lowest row that left the bottom back to the manager, and raises the
// difficulty one step of each kind every so many rows. It also turns the stones along the
// lane's sides. Its position marks the bottom of the lane: a row leaves 6 block units below it.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/order.h"
#include "platform/scene.h"
#include "rush/course/row_queue.h"
#include "rush/course/rush_data.h"

namespace Rush {

class BlockRow;
class PlayerController;

class RushController : public ff::Component {
 public:
  // Fields in declared order ("editor": set from the content).
  bool rowCanMove = false;        // rows advance only while true; the ship clears it while it presses a box
  float speed = 0;                // current row speed, units per second
  float speedBosstInterval = 0;   // no rule uses it
  float speedBoost = 0;           // speed step, from the tuning when the controller registers
  int32_t rowIntervalCount = 0;   // current row spacing, in block units
  float rowInterval = 0;          // editor: the block unit, world units
  ff::Ref<ff::GameObject> stoneGroupR;               // editor; no rule uses it
  std::vector<ff::Ref<ff::GameObject>> stoneRight;   // editor: stones along the right side
  std::vector<ff::Ref<ff::GameObject>> stoneLeft;    // editor: stones along the left side
  ff::Ref<ff::GameObject> topR, topL;                // editor; no rule uses them
  EPlayerStats playerAction = EPlayerStats::Stay;    // no rule uses it
  ff::Ref<PlayerController> playerCtrl;              // the ship, set by the rush manager

  int ExecutionOrder() const override { return Script::order::RushController; }
  // First frame: registers, takes the opening row (hidden), starts the spacing.
  void Start() override;
  // Every frame: stones, spawn timer, row movement.
  void Update() override;

  // The spacing in world units (rowInterval x rowIntervalCount); writing sets rowInterval.
  float RowInterval() const { return rowInterval * static_cast<float>(rowIntervalCount); }
  void SetRowInterval(float v) { rowInterval = v; }

  // Takes one row into play; true when the manager refused one (a stage handed out all its rows).
  bool GenerateRow();
  // Moves the rows, notes passes, hands back the lowest row that left.
  void BlockMove();
  // Counts a passed row with the manager.
  void RowPass();
  // The difficulty steps, run each time a row is taken into play.
  void RushLvCheck();
  void SpeedCheck();
  void RowLvCheck();
  void BlockStrenthCheck();
  void BlockIntervalCheck();
  // rowIntervalCount and speed from the tuning copy.
  void UpdateSpawnData();
  // Hides every row in play and every stone.
  void PlayerLose();
  void PlayerWin() {}

  // The rows in play, oldest (lowest) first (tests, the HUD).
  const RowQueue& Rows() const { return rows; }
  // Rows requested in this run, the opening row counted as 1.
  int32_t RowsRequested() const { return rowPass; }
  bool IsOver() const { return isOver; }
  const std::shared_ptr<RushSpawn_SO>& SpawnerData() const { return spawnerData; }

 private:
  RowQueue rows;
  std::shared_ptr<RushSpawn_SO> spawnerData;
  float rowSpawnTimer = 0;     // travel left until the next row is taken
  int32_t rowPass = 0;
  bool isOver = false;         // the manager refused a row: no more are asked for
};

}  // namespace Rush
