#pragma once
// A fresh installation for each test: its own data folder with a real preference store, its own
// world, the class-level game state reset, and the merge scene built from a content made here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "core/game_manager.h"
#include "core/popup_manager.h"
#include "core/save_manager.h"
#include "core/ui_manager.h"
#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "merge/ui/item_container.h"
#include "merge/ui/merge_ui.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "tests/support/temp_dir.h"

namespace fftest {

using namespace Script;
using namespace Script::Merge;
// The bag's views; Script::UI holds the game's popups.
namespace UI = Script::Merge::UI;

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

// Counts what the economy asks of the popups.
class CountingPopups : public PopupManager {
 public:
  void OpenMergeNew() override { ++mergeNewOpened; }
  int mergeNewOpened = 0;
};

// Records what the economy asks of the merge HUD.
class RecordingHud : public UI::MergeUI {
 public:
  void UpdateUI() override { ++updates; }
  void UpdateNormalCellUI() override { ++normalCellUpdates; }
  void CreateGetMoneyEffect(ff::Vector3 position, int32_t money) override {
    effectPositions.push_back(position);
    effects.push_back(money);
  }
  // Room for n labels, so that recording them does not allocate.
  void Reserve(size_t n) {
    effects.reserve(n);
    effectPositions.reserve(n);
  }
  int updates = 0;
  int normalCellUpdates = 0;
  std::vector<int32_t> effects;            // the amount of each "+money" label
  std::vector<ff::Vector3> effectPositions;  // where each was shown
};

// Runs the per-frame money generation of the live bag, as the merge scene controller does.
class BagGenerator : public ff::Component {
 public:
  void Update() override {
    if (auto* inv = InventoryManager::Instance(); inv && inv->tempbag) inv->tempbag->GenerateResources();
  }
};

class EconomyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::Log::SetStderr(false);
    previousDataDir_ = ff::App::DataDir();
    ff::App::SetDataDir(dir_.path().string());
    OpenStore();
    ResetStatics();
    world_ = std::make_unique<ff::World>();
    world_->time().maximumDeltaTime = 1000.f;
    ff::Audio::ClearHistory();
  }
  void TearDown() override {
    world_.reset();
    ResetStatics();
    ff::SetPrefs(previous_);
    store_.reset();
    ff::App::SetDataDir(previousDataDir_);
    ff::Log::SetStderr(true);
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

  static void ResetStatics() {
    GameManager::ResetForTests();
    UIManager::ClearSlot();
    PopupManager::ClearSlot();
    MergeManager::ClearSlot();
    MergeController::ClearSlot();
    InventoryManager::ClearSlot();
    Monetize::AdManager::ResetForTests();
    InstallContent(nullptr);
  }

  // The program stops and starts again on the same data folder: class-level values go, the
  // store is reopened from disk.
  void Restart() {
    world_.reset();
    ResetStatics();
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

  // The game state and the merge scene's managers, created in one batch as a scene build does.
  void BuildScene() {
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    gm_->ApplyContent(*content_);
    ui_ = world_->CreateObject("UIManager")->AddComponent<UIManager>();
    popups_ = world_->CreateObject("PopupManager")->AddComponent<CountingPopups>();
    mm_ = world_->CreateObject("MergeManager")->AddComponent<MergeManager>();
    mc_ = world_->CreateObject("MergeController")->AddComponent<MergeController>();
    mc_->ApplyContent(*content_);
    inv_ = world_->CreateObject("InventoryManager")->AddComponent<InventoryManager>();
    inv_->ApplyContent(*content_);
    if (withHud_) {
      hud_ = world_->CreateObject("MergeHud")->AddComponent<RecordingHud>();
      ui_->mergeUI = ff::Ref<UI::MergeUI>(hud_);
    }
    world_->CreateObject("Generator")->AddComponent<BagGenerator>();
    world_->EndBatch();
  }

  // The first frame: Start of every component.
  void FirstFrame() { world_->Frame(0); }

  // Where BindGrid puts slot i on the screen.
  static ff::Vector3 SlotPos(size_t i) {
    return {100.f + 230.f * static_cast<float>(i % 4), 900.f + 250.f * static_cast<float>(i / 4), 0.f};
  }
  // The bag grid the merge HUD builds: one slot per cell of the live bag, each with its view
  // and its highlight, slot i at SlotPos(i) under a grid object that is itself moved.
  UI::ItemContainer* BindGrid() {
    world_->BeginBatch();
    ff::GameObject* gridObject = world_->CreateObject("BagGrid");
    gridObject->transform.localPosition = {40, 60, 0};
    auto* grid = gridObject->AddComponent<UI::ItemContainer>();
    grid->slotPrefab = ff::Template("Slot", [](ff::GameObject& root) {
      auto* slot = root.AddComponent<UI::ItemSlot>();
      slot->itemUI = ff::Ref<UI::ItemUI>(root.AddComponent<UI::ItemUI>());
      ff::GameObject* hl = root.world().CreateObject("DragOver", &root);
      hl->SetActive(false);
      slot->dragOver = ff::Ref<ff::GameObject>(hl);
    });
    world_->EndBatch();
    inv_->bagContainer = ff::Ref<UI::ItemContainer>(grid);
    grid->SetItemListData(inv_->tempbag);
    for (size_t i = 0; i < grid->slots.size(); ++i)
      grid->slots[i]->transform().localPosition = SlotPos(i) - ff::Vector3{40, 60, 0};
    return grid;
  }

  InventoryData_SO& Table() { return *gm_->allCellType; }
  InventoryData_SO& Bag() { return *inv_->tempbag; }
  // The levels in the live bag, 0 for an empty cell.
  std::vector<int> BagLevels() {
    std::vector<int> out;
    for (auto& c : Bag().itemList) out.push_back(c.item ? c.item->itemLv : 0);
    return out;
  }
  void SetBag(std::vector<int> levels) {
    for (size_t i = 0; i < Bag().itemList.size(); ++i) {
      int lv = i < levels.size() ? levels[i] : 0;
      Bag().itemList[i].item = lv > 0 ? Table().itemList[static_cast<size_t>(lv - 1)].item : nullptr;
    }
  }

  ff::test::TempDir dir_;
  std::string previousDataDir_;
  std::unique_ptr<ff::PrefStore> store_;
  ff::PrefStore* previous_ = nullptr;
  bool previousSet_ = false;
  std::unique_ptr<ff::World> world_;
  std::shared_ptr<GameContent> content_ = MakeContent();
  bool withHud_ = true;

  GameManager* gm_ = nullptr;
  UIManager* ui_ = nullptr;
  CountingPopups* popups_ = nullptr;
  MergeManager* mm_ = nullptr;
  MergeController* mc_ = nullptr;
  InventoryManager* inv_ = nullptr;
  RecordingHud* hud_ = nullptr;
};

}  // namespace fftest
