// The merge mode's recipe: the HUD it builds is its managers' (the bag's grid and drag layer
// the inventory manager's before it wakes, the house-ad panel the merge manager's), and the
// burst of a merge sits hidden over the HUD's effects, the merge controller's to replay.
#include <gtest/gtest.h>

#include "crosspromo/ui_ads.h"
#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

using MergeSceneTest = ScreenTest;

TEST_F(MergeSceneTest, TheHudItBuildsIsWiredToItsManagersBeforeTheyWake) {
  BuildScreen();
  const MergeSceneParts& parts = merge_->parts();
  EXPECT_EQ(parts.manager, MergeManager::Instance());
  EXPECT_EQ(parts.controller, MergeController::Instance());
  EXPECT_EQ(parts.inventory, InventoryManager::Instance());
  ASSERT_TRUE(parts.hud.bagGrid);
  EXPECT_EQ(inv_->bagContainer.Get(), parts.hud.bagGrid);
  EXPECT_EQ(inv_->dragCanvas.Get(), parts.hud.dragCanvas);
  EXPECT_EQ(mm_->uiads.Get(), parts.hud.uiads);
  // The inventory manager filled the grid when it woke: one slot per cell of the live bag.
  EXPECT_EQ(parts.hud.bagGrid->slots.size(), Bag().itemList.size());
  EXPECT_EQ(ui_->Hud<UIx::MergeUI>(UIType::merge), parts.hud.hud) << "the HUD registered its view";
  EXPECT_EQ(parts.mergeEffect, nullptr) << "no burst until it is asked for";
}

TEST_F(MergeSceneTest, TheBurstIsTheMergeControllersHiddenOverTheHudsEffects) {
  BuildScreen();
  world_->BeginBatch();
  merge_->BuildEffect();
  world_->EndBatch();
  ff::ParticleEffect* fx = merge_->parts().mergeEffect;
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->gameObject()->name, "mergeEffect");
  EXPECT_EQ(fx->gameObject()->parent(), hudUi_->effectTransform.Get());
  EXPECT_FALSE(fx->gameObject()->activeSelf()) << "it plays when a merge activates it";
  EXPECT_EQ(mc_->mergeEffect.Get(), fx->gameObject());
}

TEST_F(MergeSceneTest, WithoutAHudThereIsNoBurst) {
  world_->BeginBatch();
  BuildManagers();
  merge_->BuildEffect();
  world_->EndBatch();
  EXPECT_EQ(merge_->parts().mergeEffect, nullptr);
  EXPECT_FALSE(mc_->mergeEffect);
}

}  // namespace
}  // namespace fftest
