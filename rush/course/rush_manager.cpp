#include "rush/course/rush_manager.h"

#include "core/game_manager.h"
#include "core/save_manager.h"
#include "core/ui_manager.h"
#include "platform/log.h"
#include "platform/view.h"
#include "rush/course/block_row.h"
#include "rush/course/block_spawner.h"
#include "rush/course/rush_controller.h"
#include "rush/ship/player_controller.h"

namespace Rush {

void RushManager::Awake() {
  if (!RegisterSingleton()) return;
  if (!spawnerDataOrigin)
    if (const RushContent* content = InstalledRushContent()) ApplyContent(*content);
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
}

void RushManager::ResetSpawnerData() {
  spawnerData = spawnerDataOrigin ? std::make_shared<RushSpawn_SO>(*spawnerDataOrigin) : std::make_shared<RushSpawn_SO>();
}

bool RushManager::IsRushStage() const {
  const auto* gm = Script::GameManager::Instance();
  return gm && gm->isRushStage;
}

void RushManager::RegisterBlockSpawner(BlockSpawner* spawn) {
  spawner = spawn;
  if (!spawn) return;
  spawn->rrCellMin = spawnerData->minBlockCount;
  spawn->rrCellGrowth = spawnerData->randomBlockCount + 1;
  spawn->rrLvUpNeed = spawnerData->lvUpNeedRow;
  baseCount = spawn->rowBase;
  map = spawn->gameObject()->parent();
}

void RushManager::RegisterRushController(RushController* ctrl) {
  rushCtrl = ctrl;
  if (ctrl) {
    ctrl->speed = spawnerData->speed;
    ctrl->speedBoost = spawnerData->speedBoost;
    ctrl->rowIntervalCount = spawnerData->rowIntervalCount;
    ctrl->playerCtrl = player;
  }
  rowPassCount = 0;
  rowPass = 0;
  auto* gm = Script::GameManager::Instance();
  rushDistance = (gm ? gm->GameLV() : 1) * 2 + 55;
  // The rush HUD's counters are refreshed here once the HUD exists.
}

void RushManager::RegisterPlayerController(PlayerController* playerCtrl) { player = playerCtrl; }

void RushManager::RegisterRushGame(ff::GameObject* game) { rushGame = game; }

EBlockRow RushManager::GetRowType(int row) const {
  if (rowType.empty() || row < 0) return EBlockRow::Empty;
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
  rowPassCount += 1;
  if (blockQueue.empty())
    if (BlockSpawner* s = spawner.Get()) s->GenerateRandomRow();
  // A stage hands out 2 x GameLV + 55 rows, the opening row included.
  if (IsRushStage()) {
    auto* gm = Script::GameManager::Instance();
    if (rowPassCount >= (gm->GameLV() + 28) * 2) return nullptr;
  }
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
  if (IsRushStage()) {
    auto* gm = Script::GameManager::Instance();
    if (rowOutCount >= gm->GameLV() * 2 + 55) {
      gm->SetGameLV(gm->GameLV() + 1);
      PlayerWin();
    }
  }
}

void RushManager::UpdateUI() {
  if (auto* ui = Script::UIManager::Instance()) ui->UpdateUI();
}

void RushManager::PlayerWin() {
  // The ship's own end (it disappears) comes with the ship; its isDead stops the lane now.
  if (PlayerController* ship = player.Get()) ship->isDead = true;
}

int32_t RushManager::TopRowPass() {
  topRowPass = Script::SaveManager::GetInt("TopRow", 0);
  return topRowPass;
}

void RushManager::SetTopRowPass(int32_t v) {
  topRowPass = v;
  Script::SaveManager::Save(v, "TopRow");
}

void RushManager::GameOver() {
  if (TopRowPass() < rowPass) SetTopRowPass(rowPass);
  auto* gm = Script::GameManager::Instance();
  if (gm) gm->SaveResources();
  rowOutCount = 0;
  ResetSpawnerData();
  if (PlayerController* ship = player.Get()) ship->canWalk = false;
  blockQueue.clear();
  auto* ui = Script::UIManager::Instance();
  if (ff::View* view = ui ? ui->rushView.Get() : nullptr) view->Hide();
  if (gm) {
    gm->gameMsg = "StartMerge";
    gm->CheckGameMsg("EndRush");
  }
  if (ui) ui->currentType = Script::UIType::start;
  rushCtrl = nullptr;
  spawner = nullptr;
  player = nullptr;
  if (ff::GameObject* game = rushGame.Get()) ff::Destroy(game);
  rushGame = nullptr;
}

}  // namespace Rush
