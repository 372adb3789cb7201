#pragma once
// A fresh installation for each test of the game: its own data folder with a real preference
// store, its own world, and the game's class-level state as a new program has it. Every game
// fixture builds on this one and adds the parts of the scene its rung has.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/content_slot.h"
#include "core/game_content.h"
#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/save_manager.h"
#include "core/scene_content.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "tests/support/temp_dir.h"

namespace fftest {

using namespace Script;
using namespace Script::Merge;

// A level table of n levels with plain ships, a bag of `cells` cells (the first ones filled as
// given) and the shop offering every level.
inline std::shared_ptr<GameContent> MakeContent(int levels = 14, int cells = 12, std::vector<int> filled = {}) {
  auto c = std::make_shared<GameContent>();
  c->levelTable = std::make_shared<InventoryData_SO>();
  c->allItem = std::make_shared<AllItem>();
  c->lvBag = std::make_shared<InventoryData_SO>();
  c->shopBag = std::make_shared<InventoryData_SO>();
  for (int lv = 1; lv <= levels; ++lv) {
    auto ship = std::make_shared<Ship_SO>();
    ship->name = "Ship " + std::to_string(lv);
    ship->shipLv = lv;
    ship->shield = 10 * lv;
    ship->defence = lv;
    ship->force = 5 * lv;
    auto item = std::make_shared<ItemData_SO>();
    item->icon = "icon-" + std::to_string(lv);
    item->itemLv = lv;
    item->shipData = ship;
    c->levelTable->itemList.emplace_back(item);
    c->lvBag->itemList.emplace_back(item);
    c->shopBag->itemList.emplace_back(item);
    c->allItem->itemList.push_back(item);
    c->allItem->shipList.push_back(ship);
  }
  c->bag = std::make_shared<InventoryData_SO>();
  c->bag->itemList.resize(static_cast<size_t>(cells));
  for (size_t i = 0; i < filled.size() && i < c->bag->itemList.size(); ++i)
    if (filled[i] > 0) c->bag->itemList[i].item = c->levelTable->itemList[static_cast<size_t>(filled[i] - 1)].item;
  c->bagColumns = 4;
  c->interval = 1.f;
  c->rrHour = 0.25f;
  c->canEasyBuyLv = 2;
  c->minEasyBuyLv = 5;
  c->canGenerate = false;
  return c;
}

// The levels in a bag, 0 for an empty cell.
inline std::vector<int> LevelsOf(const InventoryData_SO& bag) {
  std::vector<int> out;
  for (const auto& c : bag.itemList) out.push_back(c.item ? c.item->itemLv : 0);
  return out;
}
// Fills the bag's cells in order with the table's items of those levels (0 or missing: empty).
inline void FillBag(InventoryData_SO& bag, const InventoryData_SO& table, const std::vector<int>& levels) {
  for (size_t i = 0; i < bag.itemList.size(); ++i) {
    const int lv = i < levels.size() ? levels[i] : 0;
    bag.itemList[i].item = lv > 0 ? table.itemList[static_cast<size_t>(lv - 1)].item : nullptr;
  }
}

class GameWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::Log::SetStderr(false);
    previousDataDir_ = ff::App::DataDir();
    ff::App::SetDataDir(dir_.path().string());
    OpenStore();
    FreshProgram();
    world_ = std::make_unique<ff::World>();
    world_->time().maximumDeltaTime = 1000.f;
    ff::Audio::ClearHistory();
  }
  void TearDown() override {
    world_.reset();
    FreshProgram();
    ff::SetPrefs(previous_);
    store_.reset();
    ff::App::SetDataDir(previousDataDir_);
    ff::Log::SetStderr(true);
  }

  // The class-level state of a program that has just started. A rung above adds its own.
  virtual void FreshProgram() {
    GameManager::ResetForTests();
    GameSettings::ResetForTests();
    ResetInstalledContent();
  }

  void OpenStore() {
    store_ = std::make_unique<ff::PrefStore>();
    ASSERT_TRUE(store_->Open(dir_.path().string()));
    ff::PrefStore* prev = ff::SetPrefs(store_.get());
    if (!previousSet_) {
      previous_ = prev;
      previousSet_ = true;
    }
  }

  // The program stops and starts again on the same data folder: class-level values go, the
  // store is reopened from disk.
  void Restart() {
    world_.reset();
    FreshProgram();
    ff::SetPrefs(previous_);
    store_.reset();
    OpenStore();
    world_ = std::make_unique<ff::World>();
    world_->time().maximumDeltaTime = 1000.f;
  }

  // Only the game state, its table loaded from the store.
  GameManager* MakeGameManager() {
    world_->BeginBatch();
    auto* gm = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    gm->ApplyContent(*content_);
    world_->EndBatch();
    return gm;
  }

  ff::test::TempDir dir_;
  std::string previousDataDir_;
  std::unique_ptr<ff::PrefStore> store_;
  ff::PrefStore* previous_ = nullptr;
  bool previousSet_ = false;
  std::unique_ptr<ff::World> world_;
  std::shared_ptr<GameContent> content_ = MakeContent();
};

}  // namespace fftest
