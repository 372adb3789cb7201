#pragma once
// A fresh installation for each course test: its own data folder and preference store, its own
// world with physics, the class-level state cleared, the one generator seeded, and a rush
// manager with a tuning made here (each test changes what it is about).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/save_manager.h"
#include "core/ui_manager.h"
#include "core/game_content.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "rush/course/block_cell.h"
#include "rush/course/block_row.h"
#include "rush/course/block_spawner.h"
#include "rush/course/course_build.h"
#include "rush/course/rush_content.h"
#include "rush/course/rush_controller.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/player_controller.h"
#include "tests/merge/economy_fixture.h"
#include "tests/support/temp_dir.h"

namespace fftest {

using namespace Rush;

// A small, round tuning: easy to reason about in a test.
inline RushContent MakeRushContent() {
  RushContent c;
  RushSpawn_SO& s = c.spawn;
  s.minBlockCount = 1;
  s.randomBlockCount = 2;
  s.lvUpNeedRow = 10;
  s.minBlockNum = 10;
  s.blockNumGrowth = 2;
  s.blockGrowthNeedRow = 5;
  s.blockNumRatio = 2;
  s.blockStrengthBosst = 1.5f;
  s.minEnergy = 3;
  s.maxEnergy = 6;
  s.energyRow = 3;
  s.speed = 10;
  s.maxSpeed = 20;
  s.speedBoost = 1;
  s.speedLvupNeedRow = 3;
  s.rowIntervalCount = 5;
  s.minRowInterval = 2;
  s.riLvupNeedRow = 4;
  s.dmgspeed = 1;
  c.queue.queueList = {EBlockRow::HalfLeft, EBlockRow::Random};
  c.spawner.colCount = 5;
  c.spawner.rowBase = 4;
  c.spawner.position = {0, 200, 0};
  c.spawner.columnX = {-40, -20, 0, 20, 40};
  c.spawner.eRowBrCount = 2;
  c.spawner.rRowBrCount = 2;
  c.spawner.hRowBrCount = 1;
  c.controller.position = {0, -20, 0};
  c.controller.rowInterval = 20;
  c.controller.stonesPerSide = 3;
  c.controller.stoneX = 55;
  c.controller.stoneSpacing = 20;
  c.cell.size = 18;
  c.cell.strength = 12;
  c.cell.energy = 5;
  c.cell.barrierPieces = 6;
  c.cell.colours = {ff::Color::Rgb(0xfbeaa5), ff::Color::Rgb(0xf5b455), ff::Color::Rgb(0xe06a2c),
                    ff::Color::Rgb(0x581646)};
  c.crashTimer = 0.5f;
  return c;
}

class CourseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::Log::SetStderr(false);
    previousDataDir_ = ff::App::DataDir();
    ff::App::SetDataDir(dir_.path().string());
    store_ = std::make_unique<ff::PrefStore>();
    ASSERT_TRUE(store_->Open(dir_.path().string()));
    previousStore_ = ff::SetPrefs(store_.get());
    ResetStatics();
    world_ = std::make_unique<ff::World>();
    world_->time().maximumDeltaTime = 1000.f;
    ff::Physics::Enable(*world_);
    ff::Random::Seed(20240611);
  }
  void TearDown() override {
    world_.reset();
    ResetStatics();
    ff::SetPrefs(previousStore_);
    store_.reset();
    ff::App::SetDataDir(previousDataDir_);
    ff::Log::SetStderr(true);
  }
  static void ResetStatics() {
    Script::GameManager::ResetForTests();
    Script::UIManager::ClearSlot();
    RushManager::ClearSlot();
    Script::ResetInstalledContent();
  }

  // The game state with a plain level table: the ship of level L has force 5 x L.
  Script::GameManager* MakeGameManager(int shipLevel = 1) {
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<Script::GameManager>();
    gm_->ApplyContent(*MakeContent());
    world_->EndBatch();
    Script::SaveManager::Save(shipLevel, "PlayerShip");
    return gm_;
  }

  RushManager* MakeManager() {
    world_->BeginBatch();
    manager_ = world_->CreateObject("RushManager")->AddComponent<RushManager>();
    manager_->ApplyContent(content_);
    world_->EndBatch();
    return manager_;
  }

  // The rush game of one run: its clone root and the course in it (the opening rows queued).
  CourseParts BuildRun() {
    if (!manager_) MakeManager();
    game_ = world_->CreateObject("RushGame");
    manager_->RegisterRushGame(game_);
    parts_ = BuildCourse(game_, content_);
    return parts_;
  }

  // The ship's stand-in at height y, in the run (it enters itself as the player on its first frame).
  PlayerController* MakeShip(float y = 0) {
    ff::GameObject* go = world_->CreateObject("PlayerShip", game_);
    go->transform.SetPosition({0, y, 0});
    ship_ = go->AddComponent<PlayerController>();
    return ship_;
  }

  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) world_->Frame(dt);
  }
  // Frames until t seconds of game time have passed.
  void Run(float seconds, float dt = 1.f / 60.f) { Frames(static_cast<int>(seconds / dt + 0.5f), dt); }

  // Rows waiting in the manager's queue, oldest first.
  std::vector<BlockRow*> Queued() const {
    std::vector<BlockRow*> out;
    const RowQueue& q = manager_->BlockQueue();
    for (size_t i = 0; i < q.size(); ++i) out.push_back(q[i].Get());
    return out;
  }
  static std::vector<int> Columns(const BlockRow& row) {
    std::vector<int> out;
    for (auto& c : row.cells) out.push_back(c->Index);
    return out;
  }

  ff::test::TempDir dir_;
  std::string previousDataDir_;
  std::unique_ptr<ff::PrefStore> store_;
  ff::PrefStore* previousStore_ = nullptr;
  std::unique_ptr<ff::World> world_;
  RushContent content_ = MakeRushContent();
  Script::GameManager* gm_ = nullptr;
  RushManager* manager_ = nullptr;
  ff::GameObject* game_ = nullptr;
  CourseParts parts_;
  PlayerController* ship_ = nullptr;
};

// A ship that keeps to the contact rules: it lists the boxes entering its trigger, stops the
// rows while it presses one, wears the listed boxes down and pays for it in shield, takes an
// energy cell's number. Enough to show what a cell does to whoever touches it.
class TouchingShip : public ff::Component {
 public:
  int32_t shield = 100;
  int32_t force = 10;
  float dmgSpeed = 1;
  float getDmg = 0;
  int enters = 0;
  std::vector<ff::Ref<BlockCell>> targets;

  void OnTriggerEnter(ff::Collider& other) override {
    if (other.tag() != "Block") return;
    BlockCell* cell = other.gameObject()->parent() ? other.gameObject()->parent()->GetComponent<BlockCell>() : nullptr;
    if (!cell) return;
    ++enters;
    if (cell->type == BlockType::Energy) {
      if (auto* e = cell->energy.Get()) e->SetActive(false);
      shield += cell->EnergyCount();
    } else if (cell->type == BlockType::Box) {
      targets.emplace_back(cell);
      if (auto* ctrl = Controller()) ctrl->rowCanMove = false;
    }
  }
  void OnTriggerExit(ff::Collider& other) override {
    if (other.tag() != "Block") return;
    BlockCell* cell = other.gameObject()->parent() ? other.gameObject()->parent()->GetComponent<BlockCell>() : nullptr;
    if (!cell || cell->type != BlockType::Box) return;
    for (size_t i = 0; i < targets.size(); ++i)
      if (targets[i].Get() == cell) {
        targets.erase(targets.begin() + static_cast<long>(i));
        break;
      }
  }
  void Update() override {
    const float dt = ff::Time::deltaTime();
    for (size_t i = 0; i < targets.size();) {
      BlockCell* cell = targets[i].Get();
      const bool died = !cell || cell->GetDamage(dt * static_cast<float>(force) * dmgSpeed);
      Charge(dt * dmgSpeed);
      if (died) {
        if (cell) cell->isDead = true;
        if (auto* ctrl = Controller()) ctrl->rowCanMove = true;
        targets.erase(targets.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  void LateUpdate() override {
    if (targets.empty())
      if (auto* ctrl = Controller()) ctrl->rowCanMove = true;
  }

 private:
  void Charge(float dmg) {
    if (shield <= 0) return;
    const float sum = getDmg + dmg;
    const auto whole = static_cast<int32_t>(sum);
    if (whole > 0) shield -= whole;
    getDmg = sum > 1.0f ? 0 : sum;
  }
  static RushController* Controller() {
    auto* m = RushManager::Instance();
    return m ? m->rushCtrl.Get() : nullptr;
  }
};

// The ship's body as physics sees it: a dynamic body with a trigger, and the touching rules.
inline TouchingShip* AddShipBody(ff::GameObject* go, ff::Vector2 size = {10, 10}) {
  auto* body = go->AddComponent<ff::Rigidbody>();
  body->bodyType = ff::BodyType::Dynamic;
  auto* trigger = go->AddComponent<ff::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = size;
  return go->AddComponent<TouchingShip>();
}

}  // namespace fftest
