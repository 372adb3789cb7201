/*
 * Checks how the live bag is restored, saved, filled, shown in a grid and paid out by the
 * inventory manager, and how the debug handler touches bag and views. The store and the content
 * have to be ready before the scene is built, because the managers read both while they wake at
 * the end of the batch. The base fixture takes its scene from the merge recipe, while the grid
 * fixture assembles its own managers around a grid that already exists. Expectations compare
 * levels per cell, the income total, the stored text and captured log lines.
 */
#include <gtest/gtest.h>

#include "merge/game_test.h"
#include "merge/ui/item_container.h"
#include "platform/input.h"
#include "platform/view.h"
#include "tests/merge/economy_fixture.h"

namespace fftest {
namespace {

class InventoryManagerTest : public EconomyTest {
 protected:
  // Starts the merge scene on what the store holds.
  void Start(int cells, std::vector<int> authored, const char* savedBag) {
    // The authored list may be shorter than the bag: 4 cells with {1, 1} give the levels 1, 1, 0,
    // 0.
    content_ = MakeContent(14, cells, std::move(authored));
    // Null and "" are different cases: null leaves the key absent, so the authored bag loads
    // without complaint, while "" stores an empty text that goes through the parser and is logged.
    // The save must come before BuildScene, which is when the bag is read.
    if (savedBag) SaveManager::Save(std::string(savedBag), "MergeBag");
    BuildScene();
  }
};

TEST_F(InventoryManagerTest, WithoutASavedBagTheAuthoredBagIsLiveAndNothingIsWritten) {
  Start(4, {1, 1}, nullptr);
  EXPECT_EQ(BagLevels(), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_FALSE(SaveManager::HasKey("MergeBag"));
  EXPECT_NE(inv_->tempbag, content_->bag) << "a working copy";
  EXPECT_EQ(inv_->itemIcons.size(), 14u);
  // Icons are indexed by level minus one, so index 2 holds the icon of level 3.
  EXPECT_EQ(inv_->itemIcons[2], "icon-3");
}

// The bag as loaded, saved and loaded again after a restart: the saved text has one level per
// cell (0 for empty), and the bag's income is totalled at load.
struct BagRoundTripCase {
  const char* name;
  int cells;
  std::vector<int> authored;
  const char* saved;  // null: no saved bag
  // Levels expected right after the load, and again after the save and restart.
  std::vector<int> loaded;
  // Every cell is followed by a comma, the last one included.
  const char* resaved;
  int64_t income;
};

class BagRoundTrip : public InventoryManagerTest, public ::testing::WithParamInterface<BagRoundTripCase> {};

// The same case is loaded twice: first from the case's own text or authored bag, then from what
// SaveData wrote. The authored bag is supplied again the second time, so a save that lost its
// zeros would show up as authored items coming back.
TEST_P(BagRoundTrip, LoadSaveAndLoadAgain) {
  const BagRoundTripCase& c = GetParam();
  Start(c.cells, c.authored, c.saved);
  EXPECT_EQ(BagLevels(), c.loaded);
  EXPECT_EQ(gm_->AllItemReward(), c.income);
  EXPECT_EQ(inv_->GetAllItemGenerate(), c.income);
  inv_->SaveData();
  EXPECT_EQ(SaveManager::GetString("MergeBag"), c.resaved);
  EXPECT_TRUE(inv_->mergeBag.empty()) << "the save buffer is emptied";
  // SaveData must commit by itself, since nothing else flushes the store before the restart.
  EXPECT_FALSE(store_->Dirty());
  Restart();
  content_ = MakeContent(14, c.cells, c.authored);
  BuildScene();
  EXPECT_EQ(BagLevels(), c.loaded) << "after a restart";
  EXPECT_EQ(gm_->AllItemReward(), c.income);
}

// Income is the sum over filled cells, with level 1 giving 25 and level 2 giving 51. "2,2,1,0,"
// therefore totals 51 + 51 + 25 = 127. In saved_zero_empties_authored a stored 0 wins over an
// authored item, leaving only the middle cell's 25.
INSTANTIATE_TEST_SUITE_P(
    Bags, BagRoundTrip,
    ::testing::Values(BagRoundTripCase{"saved_levels", 3, {}, "2,0,1,", {2, 0, 1}, "2,0,1,", 51 + 25},
                      BagRoundTripCase{"empty_bag", 4, {}, nullptr, {0, 0, 0, 0}, "0,0,0,0,", 0},
                      BagRoundTripCase{"authored_bag_unsaved", 4, {1, 1}, nullptr, {1, 1, 0, 0}, "1,1,0,0,", 50},
                      BagRoundTripCase{"saved_zero_empties_authored", 3, {1, 1, 1}, "0,1,0,", {0, 1, 0}, "0,1,0,", 25},
                      BagRoundTripCase{"income_totalled", 4, {}, "2,2,1,0,", {2, 2, 1, 0}, "2,2,1,0,", 127},
                      BagRoundTripCase{"top_levels", 3, {1}, "14,0,13,", {14, 0, 13}, "14,0,13,", 233472 + 115711}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene may list its managers in any order: the game state and the level table still come
// before the bag is restored, and the buy button's level after both.
TEST_F(InventoryManagerTest, SceneOrderOfTheManagersDoesNotMatter) {
  content_ = MakeContent(14, 3);
  SaveManager::Save(std::string("2,0,3,"), "MergeBag");
  // The second entry belongs to level 2, so that level starts with 4 purchases.
  SaveManager::Save(std::string("0,4,0,0,0,0,0,0,0,0,0,0,0,0,"), "BuyCount");
  SaveManager::Save(2, "TopLv");
  SaveManager::Save(2, "Cheap");
  // The components are added with the inventory manager first and the game state last, the reverse
  // of what loading needs. Keeping them in one batch lets all of them exist, with their content
  // applied, before any wakes.
  world_->BeginBatch();
  inv_ = world_->CreateObject("InventoryManager")->AddComponent<InventoryManager>();
  inv_->ApplyContent(*content_);
  mc_ = world_->CreateObject("MergeController")->AddComponent<MergeController>();
  mc_->ApplyContent(*content_);
  mm_ = world_->CreateObject("MergeManager")->AddComponent<MergeManager>();
  ui_ = world_->CreateObject("UIManager")->AddComponent<UIManager>();
  gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
  gm_->ApplyContent(*content_);
  world_->EndBatch();
  // The saved buy button level is taken up in Start, so it can be checked only after a frame; the
  // bag is already loaded when the batch ends.
  FirstFrame();
  EXPECT_EQ(BagLevels(), (std::vector<int>{2, 0, 3}));
  EXPECT_EQ(gm_->AllItemReward(), 51 + 103);
  EXPECT_EQ(GameManager::TopShipLv(), 2);
  ASSERT_TRUE(mc_->normalCell);
  EXPECT_EQ(mc_->normalCell->itemLv, 2);
  // The base price of 1882 plus 4 times 12 % of it is 1882 + 903.36, cut to 2785. The argument is
  // the table index, one below the level.
  EXPECT_EQ(Table().ItemNeedMoney(1), 2785) << "level 2 after 4 purchases";
}

// Saved bags this program never writes: each cell that cannot be read keeps the authored
// content, with a log line naming "MergeBag"; every readable cell loads as saved.
struct BadBagCase {
  const char* name;
  const char* saved;
  std::vector<int> expected;
  // A part of the message that must occur in the same line as the "MergeBag: " prefix.
  const char* expectLog;
};

class BadSavedBag : public InventoryManagerTest, public ::testing::WithParamInterface<BadBagCase> {};

TEST_P(BadSavedBag, UnreadableCellsKeepTheAuthoredContent) {
  const BadBagCase& c = GetParam();
  // Capture starts before the scene is built because the messages are written during the load.
  ff::Log::StartCapture();
  // Authored level 3 in every cell makes a kept cell recognisable, as none of the saved texts
  // contains a 3.
  Start(4, {3, 3, 3, 3}, c.saved);
  const auto lines = ff::Log::StopCapture();
  EXPECT_EQ(BagLevels(), c.expected);
  bool found = false;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test.
  for (const auto& l : lines) found = found || (l.rfind("MergeBag: ", 0) == 0 && l.find(c.expectLog) != std::string::npos);
  EXPECT_TRUE(found) << "a MergeBag line saying " << c.expectLog;
}

// Entries and cells are numbered from 1 in the log: the "x" in "2,x,1,0," is entry 2, which is
// index 1 here. Level 15 is rejected because the table ends at 14, and 1.5 is rejected rather than
// cut to 1. With "2,0," the first two cells load and cells 3 and 4 keep their authored 3.
INSTANTIATE_TEST_SUITE_P(
    Cells, BadSavedBag,
    ::testing::Values(BadBagCase{"letters", "2,x,1,0,", {2, 3, 1, 0}, "entry 2 (\"x\") is not a level"},
                      BadBagCase{"empty_entry", "2,,1,0,", {2, 3, 1, 0}, "entry 2 (\"\") is not a level"},
                      BadBagCase{"fraction", "2,1.5,1,0,", {2, 3, 1, 0}, "is not a level"},
                      BadBagCase{"above_table", "2,15,1,0,", {2, 3, 1, 0}, "above the level table"},
                      BadBagCase{"fewer_entries", "2,0,", {2, 0, 3, 3}, "cells 3 and up keep"},
                      BadBagCase{"empty_text", "", {3, 3, 3, 3}, "cells 1 and up keep"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InventoryManagerTest, TheBagIsFullWhenNoCellOfTheLiveBagIsFree) {
  EXPECT_FALSE(BagIsFull()) << "no inventory manager";
  Start(3, {}, nullptr);
  SetBag({1, 2, 0});
  EXPECT_FALSE(BagIsFull());
  SetBag({1, 2, 3});
  EXPECT_TRUE(BagIsFull());
}

// Five entries for three cells: the surplus 7 and 9 are ignored. The -1 reads as an empty cell, so
// the authored item there is not kept, and 14 is still inside the table.
TEST_F(InventoryManagerTest, ExtraEntriesAndNegativeLevelsAreNotErrors) {
  ff::Log::StartCapture();
  Start(3, {1, 1, 1}, "2,-1,14,7,9,");
  const auto lines = ff::Log::StopCapture();
  EXPECT_EQ(BagLevels(), (std::vector<int>{2, 0, 14}));
  for (const auto& l : lines) EXPECT_EQ(l.find("MergeBag"), std::string::npos) << l;
}

TEST_F(InventoryManagerTest, AddNewItemFillsTheFirstFreeCellAndRetotalsTheIncome) {
  Start(3, {1}, nullptr);
  ASSERT_EQ(gm_->AllItemReward(), 25);
  // GetItemNext takes a table index, so 1 yields the level-2 item and the total becomes 25 + 51 =
  // 76.
  EXPECT_TRUE(inv_->AddNewItem(inv_->GetItemNext(1)));
  EXPECT_EQ(BagLevels(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(gm_->AllItemReward(), 76) << "a reward computed right after a purchase counts the new item";
  EXPECT_TRUE(inv_->AddNewItem(inv_->GetItemNext(0)));
  EXPECT_EQ(gm_->AllItemReward(), 76 + 25);
  // A total that no bag can produce: if the refused purchase below recounted the income, it would
  // replace this -1 with 101.
  gm_->SetAllItemReward(-1);
  EXPECT_FALSE(inv_->AddNewItem(inv_->GetItemNext(0)));
  EXPECT_EQ(gm_->AllItemReward(), -1) << "a purchase that found no room changes nothing";
}

// EndDrag only records the target slot; the record lasts until ClearDragInfor drops the flag and
// both slots. The same slot serves as origin and target here, as when an item is dropped where it
// was picked up.
TEST_F(InventoryManagerTest, EndingADragAlwaysClearsTheRecord) {
  Start(2, {}, nullptr);
  ff::GameObject* go = world_->CreateObject("Slot");
  auto* slot = go->AddComponent<UI::ItemSlot>();
  inv_->BeginDrag(slot);
  EXPECT_TRUE(inv_->onDragItem);
  EXPECT_EQ(inv_->dragInfo.originSlot.Get(), slot);
  inv_->EndDrag(slot);
  EXPECT_EQ(inv_->dragInfo.targetSlot.Get(), slot);
  inv_->ClearDragInfor();
  EXPECT_FALSE(inv_->onDragItem);
  EXPECT_FALSE(inv_->dragInfo.originSlot);
  EXPECT_FALSE(inv_->dragInfo.targetSlot);
}

// The bag grid: slots built from a template, each with a view and a highlight object.
class InventoryGridTest : public InventoryManagerTest {
 protected:
  // The grid gets a batch of its own, before the managers, so that it exists when the inventory
  // manager wakes and binds the bag to it.
  void SetUp() override {
    InventoryManagerTest::SetUp();
    content_ = MakeContent(14, 5);
    SaveManager::Save(std::string("3,1,3,0,2,"), "MergeBag");
    world_->BeginBatch();
    ff::GameObject* gridObject = world_->CreateObject("BagGrid");
    grid_ = gridObject->AddComponent<UI::ItemContainer>();
    // The highlight is a child of the slot and starts inactive, so any lit slot in a test was lit
    // by the code under test.
    grid_->slotPrefab = ff::Template("Slot", [](ff::GameObject& root) {
      auto* slot = root.AddComponent<UI::ItemSlot>();
      slot->itemUI = ff::Ref<UI::ItemUI>(root.AddComponent<UI::ItemUI>());
      ff::GameObject* hl = root.world().CreateObject("DragOver", &root);
      hl->SetActive(false);
      slot->dragOver = ff::Ref<ff::GameObject>(hl);
    });
    world_->EndBatch();
    BuildSceneWithGrid();
  }
  // Builds only the managers the grid needs, without the merge recipe. The inherited hud_, ui_,
  // popups_ and merge_ stay null, so tests on this fixture must not use them.
  void BuildSceneWithGrid() {
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    gm_->ApplyContent(*content_);
    mm_ = world_->CreateObject("MergeManager")->AddComponent<MergeManager>();
    mc_ = world_->CreateObject("MergeController")->AddComponent<MergeController>();
    inv_ = world_->CreateObject("InventoryManager")->AddComponent<InventoryManager>();
    inv_->ApplyContent(*content_);
    // Has to be set inside the batch: no test here binds the grid by hand, so the manager must
    // find it while waking.
    inv_->bagContainer = ff::Ref<UI::ItemContainer>(grid_);
    world_->EndBatch();
  }
  // Highlight state of each slot in cell order, for comparison with a whole expected row.
  std::vector<bool> Lit() {
    std::vector<bool> out;
    for (auto& s : grid_->slots) out.push_back(s->dragOver->activeSelf());
    return out;
  }
  UI::ItemContainer* grid_ = nullptr;
};

TEST_F(InventoryGridTest, GridShowsTheLiveBag) {
  ASSERT_EQ(grid_->slots.size(), 5u);
  EXPECT_EQ(grid_->data, inv_->tempbag);
  EXPECT_EQ(grid_->slots[4]->itemUI->Index, 4);
  EXPECT_EQ(grid_->slots[4]->itemUI->item->itemLv, 2);
  EXPECT_FALSE(grid_->slots[3]->itemUI->item);
  grid_->slots[0]->transform().localPosition = {3, 4, 5};
  EXPECT_EQ(inv_->GetItemslotPos(0), ff::Vector3(3, 4, 5));
}

// The saved bag is 3, 1, 3, 0, 2, so level 3 lights cells 0 and 2. Hiding skips slots without an
// item, which keeps the pointer's own highlight on empty slot 3.
TEST_F(InventoryGridTest, SameLevelHighlight) {
  inv_->ShowSameLvEffect(3);
  EXPECT_EQ(Lit(), (std::vector<bool>{true, false, true, false, false}));
  grid_->slots[3]->dragOver->SetActive(true);  // the pointer over the empty slot
  inv_->HideSameLvEffect();
  EXPECT_EQ(Lit(), (std::vector<bool>{false, false, false, true, false})) << "empty slots are left as they are";
}

TEST_F(InventoryGridTest, ShopBindsItsOwnGridToTheLiveShopList) {
  world_->BeginBatch();
  auto* shop = world_->CreateObject("ShopGrid")->AddComponent<UI::ItemContainer>();
  shop->slotPrefab = grid_->slotPrefab;
  world_->EndBatch();
  inv_->ShowShop(shop);
  EXPECT_EQ(inv_->shopContainer.Get(), shop);
  EXPECT_EQ(shop->data, inv_->tempShopBag);
  // The shop has one slot per level of the table, independent of the bag's 5 cells.
  ASSERT_EQ(shop->slots.size(), 14u);
  EXPECT_EQ(shop->slots[13]->itemUI->item->itemLv, 14);
}

TEST_F(InventoryGridTest, BagCountLogsTheFilledCells) {
  ff::Log::StartCapture();
  inv_->BagCount();
  // Four of the five cells are filled; the number logged is not the size of the bag.
  EXPECT_TRUE(ff::Log::Captured("Load bag4"));
  ff::Log::StopCapture();
}

// The counters start at 0.5, 0, 1 and 2 and drop by 0.5 per call. After the first call they are 0,
// -0.5, 0.5 and 1.5, so cell 0 gives 25. After the second, cells 0 and 2 are both at or below
// zero, and the result is the later cell's 51, not the sum of 76. Nothing resets a spent counter.
// No frame is run, so the fixture's per-frame generator leaves the counters alone.
TEST_F(InventoryManagerTest, SecondGeneratorCountsDownAndKeepsFindingSpentCells) {
  Start(4, {1, 0, 2, 1}, nullptr);
  world_->time().fixedDeltaTime = 0.5f;
  Bag().itemList[0].generateCount = 0.5f;
  Bag().itemList[2].generateCount = 1.0f;
  Bag().itemList[3].generateCount = 2.0f;
  world_->time().inFixedStep = true;
  // Equal to the fixed step, so the countdown is 0.5 whichever of the two is read.
  world_->time().deltaTime = 0.5f;
  EXPECT_EQ(inv_->GenerateResources(), 25) << "only cell 0 reaches zero";
  EXPECT_EQ(inv_->GenerateResources(), 51) << "cell 0 again, then cell 2: the last one counts";
  EXPECT_FLOAT_EQ(Bag().itemList[1].generateCount, -1.f) << "an empty cell runs down too";
}

TEST_F(InventoryManagerTest, DebugHandlerIsInactiveWithoutDebug) {
  Start(3, {}, nullptr);
  ff::App::SetDebug(false);
  ff::GameObject* merge = world_->CreateObject("MergeUI");
  auto* t = world_->CreateObject("GameTest")->AddComponent<GameTest>();
  t->cell = Table().itemList[4].item;
  // Called directly to show that the method itself adds nothing when debug is off, not merely that
  // the key goes unheard.
  t->AddTestItem();
  EXPECT_FALSE(t->enabled());
  EXPECT_TRUE(merge->activeSelf());
  EXPECT_EQ(BagLevels(), (std::vector<int>{0, 0, 0}));
}

TEST_F(InventoryManagerTest, DebugHandlerHidesTheViewsThroughTheViewSystem) {
  Start(3, {}, nullptr);
  ff::App::SetDebug(true);
  std::vector<ff::View*> views;
  for (const char* name : {"StartUI", "MergeUI"}) {
    // The object's name differs from the view's name, so a search by object name would miss these
    // panels; they can be hidden only through viewName.
    auto* v = world_->CreateObject(std::string("Panel ") + name)->AddComponent<ff::View>();
    v->viewName = name;
    // Without an animation a single frame is enough for the view to count as hidden.
    v->animation = ff::View::Animation::None;
    views.push_back(v);
  }
  world_->CreateObject("GameTest")->AddComponent<GameTest>();
  world_->Frame(0.1f);
  for (ff::View* v : views) EXPECT_FALSE(v->IsShown()) << v->viewName;
  // The debug switch belongs to the application and not to this scene, so it is put back for
  // whatever runs next.
  ff::App::SetDebug(false);
}

TEST_F(InventoryManagerTest, DebugHandlerAddsALevelOneCopyAndHidesTheViews) {
  Start(3, {}, nullptr);
  ff::App::SetDebug(true);
  ff::GameObject* start = world_->CreateObject("StartUI");
  ff::GameObject* merge = world_->CreateObject("MergeUI");
  // Copying the catalogue copies only its pointers. Entry 1 of both lists is therefore replaced by
  // a copy of its own before anything is renamed, or the handler would write into the shared
  // content.
  auto all = std::make_shared<AllItem>(*content_->allItem);
  auto renamed = std::make_shared<ItemData_SO>(*all->itemList[1]);
  renamed->name = "Debug Two";
  all->itemList[1] = renamed;
  all->shipList[1] = std::make_shared<Ship_SO>(*all->shipList[1]);
  // The batch delays the handler's waking until allcells and cell are set, since the views are
  // hidden and the ship names filled in as it wakes.
  world_->BeginBatch();
  auto* t = world_->CreateObject("GameTest")->AddComponent<GameTest>();
  t->allcells = all;
  t->cell = Table().itemList[4].item;
  world_->EndBatch();
  EXPECT_FALSE(start->activeSelf());
  EXPECT_FALSE(merge->activeSelf());
  EXPECT_EQ(all->shipList[1]->name, "Debug Two");
  EXPECT_EQ(all->shipList[0]->name, "Ship 1") << "an item without a name leaves its ship's";
  ff::Input::FeedKeyDown("A");
  // The key press is handled within this frame; the release follows so that the key does not stay
  // down for later frames.
  world_->Frame(0.1f);
  ff::Input::FeedKeyUp("A");
  EXPECT_EQ(BagLevels(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(Bag().itemList[0].item->icon, "icon-5") << "a copy of the authored entry, at level 1";
  // The table's entry keeps level 5, which shows that the level was lowered on the copy alone.
  EXPECT_EQ(Table().itemList[4].item->itemLv, 5);
  ff::App::SetDebug(false);
}

}  // namespace
}  // namespace fftest
