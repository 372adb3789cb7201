#pragma once
// The rush manager: the long-lived bookkeeper of the rush mode, one instance in the game scene.
// The parts of a run (spawner, controller, ship) register with it; it keeps the queue of rows
// waiting at the top of the lane, hands rows to the controller, has the spawner refill the rows
// that left the lane, counts the rows of the run and keeps the run's working copy of the tuning.
//
// Built so far: the part the course calls (registration, the queue, the row counters, the
// stage's row limit and its clearing, the tuning copy and its reset, the course's share of the
// game over). Still to come with the rest of the rush mode: the lose routine, the rest of the
// win and the game over (analytics, interstitial, result popups, the best run "TopRow", the
// saves, the views), the camera shake and the quit hook.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/order.h"
#include "core/singleton.h"
#include "platform/scene.h"
#include "rush/course/row_queue.h"
#include "rush/course/rush_content.h"
#include "rush/course/rush_data.h"

namespace Rush {

class BlockRow;
class BlockSpawner;
class RushController;
class PlayerController;

class RushManager : public Singleton<RushManager> {
 public:
  // Fields in declared order.
  ff::Ref<ff::GameObject> rushGame;            // the current run's clone of the rush game
  BlockQueue_SO blockQueueData;                // editor: the opening row kinds
  std::shared_ptr<RushSpawn_SO> spawnerData;   // the run's working copy of the tuning
  std::shared_ptr<const RushSpawn_SO> spawnerDataOrigin;  // editor: the authored tuning; never changed
  ff::Ref<BlockSpawner> spawner;
  ff::Ref<RushController> rushCtrl;
  ff::Ref<PlayerController> player;
  int32_t playerShipLv = 0;                    // no rule uses it
  ff::Ref<ff::GameObject> map;                 // parent of the queued rows: the spawner's parent
  int32_t baseCount = 0;                       // the spawner's rowBase; no rule reads it
  int32_t rushDistance = 0;                    // rows of a stage: 2 x GameLV + 55
  int32_t rowPass = 0;                         // rows that passed the ship in this run
  std::vector<EBlockRow> rowType;              // the opening row kinds
  int32_t rowPassCount = 0;                    // rows handed out in this run, refused ones included
  int32_t rowOutCount = 0;                     // rows that left the bottom of the lane in this run
  float crashTimer = 0;                        // editor: copied into every cell; no rule reads it

  int ExecutionOrder() const override { return Script::order::RushManager; }
  // Single-instance rule; the counters at 0, the opening kinds and a fresh tuning copy (from
  // the installed content unless ApplyContent came first).
  void Awake() override;
  // The editor values: the authored tuning, the opening list, crashTimer.
  void ApplyContent(const RushContent& content);

  // spawnerData = a new copy of spawnerDataOrigin (field by field; the authored record is
  // untouched). At creation and at every game over, so every run starts from the authored values.
  void ResetSpawnerData();

  // Registration and the queue, for the course.
  void RegisterBlockSpawner(BlockSpawner* spawn);
  void RegisterRushController(RushController* ctrl);
  void RegisterPlayerController(PlayerController* playerCtrl);
  void RegisterRushGame(ff::GameObject* game);
  // rowType[row mod its length] (Empty for an empty list).
  EBlockRow GetRowType(int row) const;
  // Places the row at the spawner's position, clears isPass, parents it under map and queues it.
  void RegistBlockList(BlockRow* row);
  // The next queued row, or null once a stage has handed out all its rows. An empty queue
  // first has the spawner build a random row.
  BlockRow* GetBlockRow();
  // A row left the lane: its barrier goes, the spawner refills and requeues it; a stage whose
  // rows have all left is cleared (GameLV + 1, then PlayerWin).
  void RowOutBound(BlockRow* row);
  // Refreshes the HUD of the mode in force.
  void UpdateUI();

  // A cleared stage. So far only the course's part: the ship is dead, so the lane stops.
  void PlayerWin();
  // The end of a run: the best run and the resources saved, the counters and the tuning copy
  // reset, the queue emptied, the rush view hidden, the fade back to the merge mode started, the
  // run's parts forgotten and the rush game destroyed.
  void GameOver();

  // The most rows passed in any run: saved "TopRow", 0 when absent.
  int32_t TopRowPass();
  void SetTopRowPass(int32_t v);

  // Rows waiting in the queue (tests, the HUD).
  const RowQueue& BlockQueue() const { return blockQueue; }
  bool IsRushStage() const;

 private:
  RowQueue blockQueue;
  int32_t topRowPass = 0;
};

}  // namespace Rush
