// The bag-full check the merge screen's purchases share (core/ui/feedback.h): it reads the live
// bag through the ground's view of it, the one handed to the scene controller first.
#include <gtest/gtest.h>

#include "core/ui/feedback.h"
#include "tests/core/scene_ground_fixture.h"

namespace fftest {
namespace {

using FeedbackTest = SceneGroundTest;

// A bag of the given levels (0: an empty cell), on its own object.
FakeBag* MakeBag(ff::World& world, const GameContent& content, std::vector<int> levels) {
  auto* holder = world.CreateObject("OtherBag")->AddComponent<FakeBag>();
  holder->bag = std::make_shared<Merge::InventoryData_SO>();
  for (int lv : levels) {
    Merge::InventoryItem cell;
    if (lv > 0) cell.item = content.levelTable->itemList[static_cast<size_t>(lv - 1)].item;
    holder->bag->itemList.push_back(cell);
  }
  return holder;
}

TEST_F(FeedbackTest, TheBagIsFullWhenNoCellIsFree) {
  EXPECT_FALSE(Merge::UI::BagIsFull()) << "no bag at all";
  MakeBag(*world_, *content_, {1, 2, 0});
  EXPECT_FALSE(Merge::UI::BagIsFull());
  world_->DestroyImmediate(world_->FindObject("OtherBag"));
  MakeBag(*world_, *content_, {1, 2, 3});
  EXPECT_TRUE(Merge::UI::BagIsFull()) << "a bag in the world with no scene controller";
}

TEST_F(FeedbackTest, TheBagHandedToTheSceneControllerIsTheOneRead) {
  MakeBag(*world_, *content_, {1, 1, 1});  // full, but not the scene's
  BuildGround();                           // the scene's bag: two items in twelve cells
  EXPECT_FALSE(Merge::UI::BagIsFull());
  for (auto& cell : bag_->bag->itemList) cell.item = content_->levelTable->itemList[0].item;
  EXPECT_TRUE(Merge::UI::BagIsFull());
}

}  // namespace
}  // namespace fftest
