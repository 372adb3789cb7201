// The components of the game scene take the installed content at creation: the game state, the
// merge managers and the debug aid, made the way a scene file makes them.
#include <gtest/gtest.h>

#include "core/game_content.h"
#include "merge/game_test.h"
#include "platform/app.h"
#include "tests/merge/economy_fixture.h"

namespace fftest {
namespace {

// The components that read the authored values at creation, made the way a scene file makes
// them: nothing hands them their content but the one installed.
class InstalledContentTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    installed_ = MakeContent(6, 8, {2, 1, 0, 6});
    installed_->interval = 2.5f;
    installed_->rrHour = 0.5f;
    installed_->canEasyBuyLv = 1;
    installed_->minEasyBuyLv = 3;
    installed_->canGenerate = true;
    installed_->shopBag->itemList.resize(4);
    InstallContent(installed_);
    ff::App::SetDebug(true);  // the debug handler reads the catalogue only in a debug run
  }
  void TearDown() override {
    ff::App::SetDebug(false);
    EconomyTest::TearDown();
  }
  // Builds the components; applied, when set, is handed over before their creation.
  void Build(const GameContent* applied) {
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    mm_ = world_->CreateObject("MergeManager")->AddComponent<MergeManager>();
    mc_ = world_->CreateObject("MergeController")->AddComponent<MergeController>();
    inv_ = world_->CreateObject("InventoryManager")->AddComponent<InventoryManager>();
    debug_ = world_->CreateObject("GameTest")->AddComponent<GameTest>();
    if (applied) {
      gm_->ApplyContent(*applied);
      mc_->ApplyContent(*applied);
      inv_->ApplyContent(*applied);
      debug_->allcells = applied->allItem;
    }
    world_->EndBatch();
  }
  // What each component took, in one line per component.
  void ExpectTook(const GameContent& c) {
    EXPECT_EQ(gm_->interval, c.interval);
    EXPECT_EQ(gm_->rrHour, c.rrHour);
    EXPECT_EQ(gm_->canEasyBuyLv, c.canEasyBuyLv);
    EXPECT_EQ(gm_->minEasyBuyLv, c.minEasyBuyLv);
    EXPECT_EQ(gm_->allCellTypeOrigin, c.levelTable);
    EXPECT_EQ(GameManager::MaxItemLv, static_cast<int32_t>(c.levelTable->itemList.size()) - 1);
    ASSERT_TRUE(gm_->allCellType);
    EXPECT_EQ(gm_->allCellType->itemList.size(), c.levelTable->itemList.size()) << "the working table";
    EXPECT_EQ(mc_->canGenerate, c.canGenerate);
    EXPECT_EQ(inv_->bag, c.bag);
    EXPECT_EQ(inv_->shopBag, c.shopBag);
    EXPECT_EQ(inv_->lvBag, c.lvBag);
    ASSERT_TRUE(inv_->tempbag);
    EXPECT_EQ(inv_->tempbag->itemList.size(), c.bag->itemList.size()) << "the live bag is a copy of the authored one";
    EXPECT_EQ(inv_->tempShopBag->itemList.size(), c.shopBag->itemList.size());
    EXPECT_EQ(inv_->itemIcons.size(), c.lvBag->itemList.size());
    EXPECT_EQ(debug_->allcells, c.allItem);
    EXPECT_EQ(debug_->cell, c.allItem->itemList.front());
  }
  std::shared_ptr<GameContent> installed_;
  GameTest* debug_ = nullptr;
};

TEST_F(InstalledContentTest, ComponentsTakeTheInstalledContentAtCreation) {
  Build(nullptr);
  ExpectTook(*installed_);
  EXPECT_EQ(BagLevels(), (std::vector<int>{2, 1, 0, 6, 0, 0, 0, 0}));
  ASSERT_EQ(inv_->itemIcons.size(), 6u);
  EXPECT_EQ(inv_->itemIcons[5], "icon-6");
}

TEST_F(InstalledContentTest, ContentHandedOverBeforeCreationWins) {
  Build(content_.get());
  ExpectTook(*content_);
}

TEST_F(InstalledContentTest, NothingInstalledLeavesTheBuiltInValues) {
  InstallContent(nullptr);
  EXPECT_EQ(InstalledContent(), nullptr);
  Build(nullptr);
  EXPECT_EQ(gm_->interval, 5.f);
  EXPECT_FALSE(gm_->allCellTypeOrigin);
  EXPECT_FALSE(mc_->canGenerate);
  EXPECT_TRUE(inv_->tempbag->itemList.empty());
  EXPECT_TRUE(inv_->itemIcons.empty());
  EXPECT_FALSE(debug_->cell);
}

}  // namespace
}  // namespace fftest
