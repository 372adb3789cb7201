#pragma once
// The merge scene's managers on a fresh installation (tests/core/game_world_fixture.h), built by
// the merge mode's own recipe (merge/merge_scene.h) without its HUD, from a content made here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "core/popup_manager.h"
#include "core/ui_manager.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "merge/merge_scene.h"
#include "merge/ui/item_container.h"
#include "merge/ui/merge_ui.h"
#include "tests/core/game_world_fixture.h"

namespace fftest {

using namespace Script;
using namespace Script::Merge;
// The bag's views; Script::UI holds the game's popups.
namespace UI = Script::Merge::UI;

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

// Runs the per-frame money generation of the live bag, as the merge scene controller does with
// the holder the scene hands it: the inventory manager shows each payout.
class BagGenerator : public ff::Component {
 public:
  void Update() override {
    if (auto* inv = InventoryManager::Instance(); inv && inv->tempbag) inv->tempbag->GenerateResources(inv);
  }
};

class EconomyTest : public GameWorldTest {
 protected:
  void FreshProgram() override {
    GameWorldTest::FreshProgram();
    Monetize::AdManager::ResetForTests();
  }

  // The game state and the merge scene's managers, created in one batch as a scene build does;
  // a recording HUD in place of the merge HUD unless withHud_ is off.
  void BuildScene() {
    world_->BeginBatch();
    BuildManagers();
    if (withHud_) {
      hud_ = world_->CreateObject("MergeHud")->AddComponent<RecordingHud>();
      ui_->mergeUI = ff::Ref<ff::Component>(hud_);
    }
    world_->CreateObject("Generator")->AddComponent<BagGenerator>();
    world_->EndBatch();
  }

  // Inside an open batch: the game state, the view and popup managers, then the merge mode's
  // managers from its recipe, taking this test's content before they wake.
  void BuildManagers() {
    gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    gm_->ApplyContent(*content_);
    ui_ = world_->CreateObject("UIManager")->AddComponent<UIManager>();
    popups_ = world_->CreateObject("PopupManager")->AddComponent<CountingPopups>();
    merge_ = std::make_unique<MergeScene>(*world_);
    mm_ = merge_->parts().manager;
    mc_ = merge_->parts().controller;
    mc_->ApplyContent(*content_);
    inv_ = merge_->parts().inventory;
    inv_->ApplyContent(*content_);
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
  std::vector<int> BagLevels() { return LevelsOf(Bag()); }
  void SetBag(std::vector<int> levels) { FillBag(Bag(), Table(), levels); }

  bool withHud_ = true;

  GameManager* gm_ = nullptr;
  UIManager* ui_ = nullptr;
  CountingPopups* popups_ = nullptr;
  std::unique_ptr<MergeScene> merge_;  // the merge mode's recipe, its steps run so far
  MergeManager* mm_ = nullptr;
  MergeController* mc_ = nullptr;
  InventoryManager* inv_ = nullptr;
  RecordingHud* hud_ = nullptr;
};

}  // namespace fftest
