#pragma once
// The rush manager: the long-lived bookkeeper of the rush mode, one instance in the game scene.
// The parts of a run (spawner, controller, ship) register with it; it keeps the queue of rows
// waiting at the top of the lane, hands rows to the controller, has the spawner refill the rows
// that left the lane, counts the rows of the run and keeps the run's working copy of the tuning.
// It ends a run (the lose routine when the shield is spent, the win when a stage's rows have
// all left), sends the run's analytics events, asks for the interstitial whose callback opens
// the result popup, and once the player leaves the popup tears the run down (GameOver) and
// sends the game back to the merge mode. It keeps the best run ("TopRow").
//
// A run ends once: the lose routine and the win each end it only if it has not ended, the
// result popup opens once per run, and a game over after a game over does nothing until a new
// run comes. A stage's result says cleared exactly when the stage level was raised.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/order.h"
#include "core/singleton.h"
#include "platform/scene.h"
#include "platform/tween.h"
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
  // Editor: the camera shake played while the ship presses a box. Unset, the first feedback
  // player on the camera holder (CameraRig) or below it is taken.
  ff::Ref<ff::FeedbackPlayer> feedback;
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

  // The lose routine, which the ship's stats run when the shield is spent: the ship's end, a
  // wait of 0.7 s, the lane hidden, "Character Die" and the run-count events, the interstitial
  // (its callback opens the result popup), "Show Ad Int", the run counter raised. Does nothing
  // once the run has ended.
  ff::Routine PlayerLose();
  // A cleared stage: the ship's end at once, the same events ("Show Ad Int" before the
  // interstitial is asked for), the run counter raised. Does nothing once the run has ended.
  void PlayerWin();
  // The result popup of the run that ended: "StageOver" for a stage (cleared when the stage
  // level was raised), "RushFinish" for an endless run. Once per run; nothing before its end.
  void OpenEndPopup();
  // An ad failure callback: the result popup all the same.
  void InsertAdFail() { OpenEndPopup(); }
  // The end of a run, when the player leaves the result popup: the best run and the resources
  // saved, the counters and the tuning copy reset, the rush view hidden, the fade back to the
  // merge mode started, the HUD's player let go, the queue emptied, the run's parts forgotten
  // and the rush game destroyed. A second one does nothing (see the top of this file).
  void GameOver();
  // Plays the camera shake.
  void CameraShake();
  // Quitting mid-run keeps a new best.
  void OnApplicationQuit() override;

  // The most rows passed in any run: saved "TopRow", 0 when absent.
  int32_t TopRowPass();
  void SetTopRowPass(int32_t v);

  // Rows waiting in the queue (tests, the HUD).
  const RowQueue& BlockQueue() const { return blockQueue; }
  bool IsRushStage() const;
  // The run has ended (lose routine or win) and not yet been torn down.
  bool RunEnded() const { return runEnded_; }
  // This stage run raised the stage level.
  bool StageCleared() const { return stageCleared_; }

 private:
  Script::ContentIntake<RushContent> content_;
  // A new run: its ending, its popup and its game over are still to come.
  void BeginRun();
  // The events and the interstitial of a run that ended; win: "Show Ad Int" before the ad.
  void EndRun(bool win);
  ff::FeedbackPlayer* Feedback();

  RowQueue blockQueue;
  int32_t topRowPass = 0;
  bool runEnded_ = false;      // the lose routine or the win has ended this run
  bool stageCleared_ = false;  // this run raised the stage level
  bool popupOpened_ = false;   // this run's result popup has been asked for
  bool gameOverDone_ = false;  // a game over ran and no run has begun since
};

}  // namespace Rush
