/*
 * Carries a rush run from the registration of its parts to its teardown. Rows circulate: the
 * spawner queues them, GetBlockRow hands them to the controller, and RowOutBound returns them to
 * the spawner for refilling while counting them towards a stage's end. Losing and winning both go
 * through EndRun, whose ad callback leads to OpenEndPopup, and GameOver then drops the parts. Four
 * flags, rearmed by BeginRun, keep each of these endings from running twice. Registration must
 * come after Awake has made the tuning copy, because the registering methods read it unchecked.
 */
#include "rush/course/rush_manager.h"

#include "ads/ad_manager.h"
#include "ads/tracking_proxy.h"
#include "core/camera_rig.h"
#include "core/game_manager.h"
#include "core/popup_manager.h"
#include "core/save_manager.h"
#include "core/ui_manager.h"
#include "core/ui/feedback.h"
#include "platform/log.h"
#include "platform/view.h"
#include "rush/course/block_row.h"
#include "rush/course/block_spawner.h"
#include "rush/course/rush_controller.h"
#include "rush/ship/player_controller.h"
#include "rush/ship/rush_ui.h"

namespace Rush {

void RushManager::Awake() {
  if (!RegisterSingleton()) return;
  content_.TakeInstalled(this, &RushManager::ApplyContent);
  rowPass = 0;
  rowOutCount = 0;
  rowType = blockQueueData.queueList;
  ResetSpawnerData();
}

void RushManager::ApplyContent(const RushContent& content) {
  spawnerDataOrigin = std::make_shared<const RushSpawn_SO>(content.spawn);
  blockQueueData = content.queue;
  rowType = blockQueueData.queueList;
  crashTimer = content.crashTimer;
  ResetSpawnerData();
  content_.MarkApplied();
}

// Replaces the whole object rather than editing it, so numbers already copied into a spawner or
// controller stay as they were. With no authored record the copy is default-built, all zeros, and
// the pointer is still not null.
void RushManager::ResetSpawnerData() {
  spawnerData = spawnerDataOrigin ? std::make_shared<RushSpawn_SO>(*spawnerDataOrigin) : std::make_shared<RushSpawn_SO>();
}

bool RushManager::IsRushStage() const {
  const auto* gm = Script::GameManager::Instance();
  return gm && gm->isRushStage;
}

// A null spawner only clears the reference; map and baseCount keep their last values.
void RushManager::RegisterBlockSpawner(BlockSpawner* spawn) {
  spawner = spawn;
  if (!spawn) return;
  spawn->rrCellMin = spawnerData->minBlockCount;
  spawn->rrCellGrowth = spawnerData->randomBlockCount + 1;
  spawn->rrLvUpNeed = spawnerData->lvUpNeedRow;
  baseCount = spawn->rowBase;
  map = spawn->gameObject()->parent();
}

// Starts the run's counters and flags even when ctrl is null.
void RushManager::RegisterRushController(RushController* ctrl) {
  rushCtrl = ctrl;
  if (ctrl) {
    ctrl->speed = spawnerData->speed;
    ctrl->speedBoost = spawnerData->speedBoost;
    ctrl->rowIntervalCount = spawnerData->rowIntervalCount;
    // The controller gets whichever ship is registered at this moment; RegisterPlayerController
    // does not pass a later one on.
    ctrl->playerCtrl = player;
  }
  rowPassCount = 0;
  rowPass = 0;
  auto* gm = Script::GameManager::Instance();
  // Level 1 gives 57 rows and level 10 gives 75. Without a game manager the level counts as 1.
  rushDistance = (gm ? gm->GameLV() : 1) * 2 + 55;
  BeginRun();
  if (RushUI* hud = RushUI::Current()) hud->UpdateText();
}

void RushManager::RegisterPlayerController(PlayerController* playerCtrl) { player = playerCtrl; }

void RushManager::RegisterRushGame(ff::GameObject* game) {
  rushGame = game;
  if (game) BeginRun();
}

void RushManager::BeginRun() {
  runEnded_ = false;
  stageCleared_ = false;
  popupOpened_ = false;
  gameOverDone_ = false;
}

EBlockRow RushManager::GetRowType(int row) const {
  // Guards the line below: an empty list would mean a modulo by zero, and a negative row would
  // turn into a huge index.
  if (rowType.empty() || row < 0) return EBlockRow::Empty;
  // With a list of 4 kinds, row 6 takes entry 2.
  return rowType[static_cast<size_t>(row) % rowType.size()];
}

void RushManager::RegistBlockList(BlockRow* row) {
  if (!row) return;
  if (BlockSpawner* s = spawner.Get()) row->transform().SetPosition(s->transform().Position());
  row->isPass = false;
  if (ff::GameObject* parent = map.Get()) row->gameObject()->SetParent(parent, true);
  blockQueue.push_back(ff::Ref<BlockRow>(row));
}

BlockRow* RushManager::GetBlockRow() {
  // Counted before anything can refuse, which the limit below relies on: at level 1 it is (1 + 28)
  // * 2 = 58, so calls 1 to 57 may get a row and call 58 gets null.
  rowPassCount += 1;
  if (blockQueue.empty())
    if (BlockSpawner* s = spawner.Get()) s->GenerateRandomRow();
  // A stage hands out 2 x GameLV + 55 rows, the opening row included.
  if (IsRushStage()) {
    // Needs no null check, since IsRushStage is true only when the game manager exists.
    auto* gm = Script::GameManager::Instance();
    if (rowPassCount >= (gm->GameLV() + 28) * 2) return nullptr;
  }
  // An entry whose row no longer exists is dropped and the next one tried, so null comes out only
  // when the queue runs dry.
  while (!blockQueue.empty()) {
    ff::Ref<BlockRow> row = blockQueue.pop_front();
    if (BlockRow* r = row.Get()) return r;
  }
  return nullptr;
}

void RushManager::RowOutBound(BlockRow* row) {
  if (!row) return;
  row->HideBarrier();
  if (BlockSpawner* s = spawner.Get()) s->ReGenerateRow(row, row->type);
  rowOutCount += 1;
  // A run lost first is not cleared by its last rows leaving after all.
  if (IsRushStage() && !runEnded_) {
    auto* gm = Script::GameManager::Instance();
    if (rowOutCount >= gm->GameLV() * 2 + 55) {
      gm->SetGameLV(gm->GameLV() + 1);
      // Saved with the level raised, not only at the game over after the popup: a kill while
      // the popup is up keeps the run's rows. (An endless run's best waits for its popup, which
      // tells a new best from the old one.)
      if (TopRowPass() < rowPass) SetTopRowPass(rowPass);
      // Set before PlayerWin, because the ad callback may open the popup at once and the popup
      // reads this flag. PlayerWin then marks the run ended, so later rows cannot raise the level
      // again.
      stageCleared_ = true;
      PlayerWin();
    }
  }
}

void RushManager::UpdateUI() {
  if (auto* ui = Script::UIManager::Instance()) ui->UpdateUI();
}

ff::Routine RushManager::PlayerLose() {
  if (runEnded_) co_return;
  // Set before the wait, so a last row leaving during the 0.7 s cannot turn the loss into a win.
  runEnded_ = true;
  if (PlayerController* ship = player.Get()) ship->PlayerLose();
  // The routine belongs to the ship's stats; the manager is checked again after the wait.
  const ff::Ref<RushManager> self(this);
  co_await ff::WaitForSeconds(0.7f);
  if (!self) co_return;
  if (RushController* ctrl = rushCtrl.Get()) ctrl->PlayerLose();
  Script::UI::PlaySound("Lose");
  EndRun(false);
}

void RushManager::PlayerWin() {
  if (runEnded_) return;
  runEnded_ = true;
  if (PlayerController* ship = player.Get()) {
    ship->GameOver();
    ship->isDead = true;
  }
  Script::UI::PlaySound("Win");
  EndRun(true);
}

void RushManager::EndRun(bool win) {
  auto* gm = Script::GameManager::Instance();
  // Read once, before the counter is raised at the end, so all events of this run carry the same
  // number.
  const int32_t n = gm ? gm->RushPlayTime() : 1;
  const std::string number = std::to_string(n);
  const Script::Merge::ShipRef ship = gm ? gm->PlayerData() : nullptr;
  const int32_t rank = ship ? ship->shipLv : 0;
  Tracking::TrackingProxy::Track("Character Die", "number:" + number + "   rank:" + std::to_string(rank) +
                                                      "   distance:" + std::to_string(rowPass));
  // Sent for runs 1 to 5, then 10, 15, 20 and so on.
  if (n < 5 || n % 5 == 0) Tracking::TrackingProxy::Track("Level_Archieved_" + number, "");
  // The popup opens from the ad's callback, at once when no ad can be shown.
  auto open = [self = ff::Ref<RushManager>(this)] {
    if (RushManager* m = self.Get()) m->OpenEndPopup();
  };
  if (win) {
    Tracking::TrackingProxy::Track("Show Ad Int", "number" + number);
    Monetize::AdManager::ShowInterstitial(open);
  } else {
    Monetize::AdManager::ShowInterstitial(open);
    Tracking::TrackingProxy::Track("Show Ad Int", "number" + number);
  }
  if (gm) gm->SetRushPlayTime(n + 1);
}

void RushManager::OpenEndPopup() {
  if (!runEnded_ || popupOpened_) return;
  popupOpened_ = true;
  auto* popups = Script::PopupManager::Instance();
  if (!popups) {
    ff::Log::Info("RushManager: no popup manager; the run's result has nowhere to show");
    return;
  }
  if (IsRushStage())
    popups->OpenRushStageFinishPopup(rowPass, stageCleared_);
  else
    popups->OpenRushFinishPopup(rowPass);
}

// The found player is kept in feedback; while none is found, each call searches again.
ff::FeedbackPlayer* RushManager::Feedback() {
  if (ff::FeedbackPlayer* f = feedback.Get()) return f;
  if (auto* rig = Script::CameraRig::Instance()) feedback = rig->gameObject()->GetComponentInChildren<ff::FeedbackPlayer>(true);
  return feedback.Get();
}

void RushManager::CameraShake() {
  if (ff::FeedbackPlayer* f = Feedback()) f->PlayFeedbacks();
}

void RushManager::OnApplicationQuit() {
  if (TopRowPass() < rowPass) SetTopRowPass(rowPass);
  if (auto* gm = Script::GameManager::Instance()) gm->StopSound();
}

int32_t RushManager::TopRowPass() {
  // Reads the save on each call, so the field is only a copy of the last value read or written.
  topRowPass = Script::SaveManager::GetInt(Script::keys::TopRow);
  return topRowPass;
}

void RushManager::SetTopRowPass(int32_t v) {
  topRowPass = v;
  Script::SaveManager::Save(v, Script::keys::TopRow.name);
}

void RushManager::GameOver() {
  auto* ui = Script::UIManager::Instance();
  // Two exits of one popup (a double tap, a claim and a back) end the run once: after a game
  // over only a new run, or the rush mode shown again, makes another one do anything.
  if (gameOverDone_ && !(ui && ui->currentType == Script::UIType::rush)) {
    ff::Log::Info("RushManager: the run is already over; this game over does nothing");
    return;
  }
  gameOverDone_ = true;
  // rowPass is left alone here, as the best-run check below still needs it; RegisterRushController
  // zeroes it for the next run.
  rowOutCount = 0;
  if (TopRowPass() < rowPass) SetTopRowPass(rowPass);
  auto* gm = Script::GameManager::Instance();
  if (gm) gm->SaveResources();
  ResetSpawnerData();
  if (ff::View* view = ui ? ui->rushView.Get() : nullptr) view->Hide();
  if (gm) {
    gm->gameMsg = "StartMerge";
    gm->CheckGameMsg("EndRush");
  }
  if (PlayerController* ship = player.Get()) ship->canWalk = false;
  if (RushUI* hud = RushUI::Current()) hud->UnRegisterPlayer();
  // Leaving the rush type also closes the guard at the top: a repeated call now finds
  // gameOverDone_ set and returns.
  if (ui) ui->currentType = Script::UIType::start;
  blockQueue.clear();
  // The references go only after the ship and the HUD have been told, since those steps reach the
  // ship through player.
  rushCtrl = nullptr;
  spawner = nullptr;
  player = nullptr;
  if (ff::GameObject* game = rushGame.Get()) ff::Destroy(game);
  rushGame = nullptr;
}

}  // namespace Rush
