#include "rush/course/rush_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/input.h"
#include "platform/time.h"
#include "rush/course/block_row.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/player_controller.h"

namespace Rush {

namespace {
// Strengths are 32-bit: a drawn strength reaches 2 x minBlockNum and a high-strength box ten
// times that (the most the content allows), so the strength steps stop here.
constexpr int64_t kMaxMinBlockNum = 100'000'000;
}  // namespace

void RushController::Start() {
  RushManager* manager = RushManager::Instance();
  if (manager) {
    manager->RegisterRushController(this);
    spawnerData = manager->spawnerData;
  }
  rowCanMove = true;
  // The opening row joins without being shown: its cells stay hidden (a full row's never were).
  if (manager)
    if (BlockRow* row = manager->GetBlockRow()) rows.push_back(ff::Ref<BlockRow>(row));
  rowPass = 1;
  rowSpawnTimer = rowInterval * static_cast<float>(rowIntervalCount);
  UpdateSpawnData();
}

void RushController::Update() {
  if (auto* ship = playerCtrl.Get(); ship && ship->isDead) return;
  const float dt = ff::Time::deltaTime();
  for (auto& stone : stoneRight)
    if (auto* s = stone.Get()) s->transform.Rotate(ff::Vector3{5.f * dt, 0, 0});
  for (auto& stone : stoneLeft)
    if (auto* s = stone.Get()) s->transform.Rotate(ff::Vector3{5.f * dt, 0, 0});
  if (rowCanMove) {
    rowSpawnTimer -= speed * dt;
    if (rowSpawnTimer <= 0) {
      // The travel beyond the spacing is dropped: the next row counts from here.
      rowSpawnTimer = rowInterval * static_cast<float>(rowIntervalCount);
      if (!isOver) isOver = GenerateRow();
    }
    BlockMove();
  }
  if (ff::App::Debug() && ff::Input::GetKeyDown("R")) PlayerLose();
}

bool RushController::GenerateRow() {
  rowPass += 1;
  RushManager* manager = RushManager::Instance();
  BlockRow* row = manager ? manager->GetBlockRow() : nullptr;
  if (!row) return true;
  row->BlockSetOn();
  row->BarrierSetOn();
  rows.push_back(ff::Ref<BlockRow>(row));
  RushLvCheck();
  return false;
}

void RushController::BlockMove() {
  const float dt = ff::Time::deltaTime();
  PlayerController* ship = playerCtrl.Get();
  const float shipY = ship ? ship->transform().Position().y : 0.f;
  const float leaveY = transform().Position().y - 6.f * rowInterval;
  bool left = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    BlockRow* row = rows[i].Get();
    if (!row) continue;
    ff::Transform& t = row->transform();
    ff::Vector3 p = t.Position();
    // The pass test reads the height before this frame's move, the leave test the one after.
    if (!row->isPass && ship && p.y < shipY) {
      row->isPass = true;
      RowPass();
    }
    p.y -= speed * dt;
    t.SetPosition(p);
    if (p.y < leaveY) left = true;
  }
  // At most one row leaves per frame, and always the oldest.
  if (left && !rows.empty()) {
    ff::Ref<BlockRow> oldest = rows.pop_front();
    if (RushManager* manager = RushManager::Instance())
      if (BlockRow* row = oldest.Get()) manager->RowOutBound(row);
  }
}

void RushController::RowPass() {
  if (RushManager* manager = RushManager::Instance()) {
    manager->rowPass += 1;
    manager->UpdateUI();
  }
}

void RushController::RushLvCheck() {
  if (!spawnerData) return;
  if (speedBoost > 0 && speed < spawnerData->maxSpeed) SpeedCheck();
  if (spawnerData->randomBlockCount < 5) RowLvCheck();
  BlockStrenthCheck();
  BlockIntervalCheck();
  UpdateSpawnData();
}

void RushController::SpeedCheck() {
  if (rowPass % spawnerData->speedLvupNeedRow == 0)
    spawnerData->speed = std::min(spawnerData->maxSpeed, speed + speedBoost);
}

void RushController::RowLvCheck() {
  if (rowPass % spawnerData->lvUpNeedRow == 0) spawnerData->randomBlockCount += 1;
}

void RushController::BlockStrenthCheck() {
  if (rowPass % spawnerData->blockGrowthNeedRow != 0) return;
  const int64_t grown = int64_t{spawnerData->minBlockNum} + static_cast<int64_t>(std::trunc(spawnerData->blockNumGrowth));
  spawnerData->minBlockNum = static_cast<int32_t>(std::min(grown, kMaxMinBlockNum));
}

void RushController::BlockIntervalCheck() {
  if (rowPass % spawnerData->riLvupNeedRow == 0)
    spawnerData->rowIntervalCount = std::max(spawnerData->rowIntervalCount - 1, spawnerData->minRowInterval);
}

void RushController::UpdateSpawnData() {
  if (!spawnerData) return;
  rowIntervalCount = spawnerData->rowIntervalCount;
  speed = spawnerData->speed;
}

void RushController::PlayerLose() {
  for (size_t i = 0; i < rows.size(); ++i)
    if (BlockRow* row = rows[i].Get()) row->gameObject()->SetActive(false);
  for (auto& stone : stoneRight)
    if (auto* s = stone.Get()) s->SetActive(false);
  for (auto& stone : stoneLeft)
    if (auto* s = stone.Get()) s->SetActive(false);
}

}  // namespace Rush
