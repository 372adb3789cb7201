// The ground's part of the scenes (core/ground_scene.h): what each piece creates, in which order,
// and how the pieces hold each other. The order is the scenes' own: the scene controller's
// creation loads the state the others read.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/camera_rig.h"
#include "core/ground_scene.h"
#include "tests/core/scene_ground_fixture.h"

namespace fftest {
namespace {

using GroundSceneTest = SceneGroundTest;

// Lists the root objects in the order the world holds them, so that one comparison checks which
// objects were created, in what order, and that no others were.
std::vector<std::string> RootNames(const ff::World& world) {
  std::vector<std::string> out;
  for (const ff::GameObject* r : world.roots()) out.push_back(r->name);
  return out;
}

TEST_F(GroundSceneTest, TheGameStateIsTheSaveManagerThenTheGameManagerWithItsSink) {
  std::vector<std::pair<std::string, std::string>> sent;
  world_->BeginBatch();
  // The sink only records name and value, which lets the test compare the complete list of events
  // afterwards.
  GameManager* gm = Script::BuildGameState(*world_, [&](const std::string& n, const std::string& v) { sent.emplace_back(n, v); });
  gm->ApplyContent(*content_);
  world_->EndBatch();
  EXPECT_EQ(RootNames(*world_), (std::vector<std::string>{"SaveManager", "GameManager"}));
  EXPECT_EQ(GameManager::Instance(), gm);
  ASSERT_TRUE(gm->track);
  // Half an hour away is reported in whole minutes, 0.5 * 60 = 30, and as a single event.
  gm->GetReturnRward(0.5f);
  EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{"Offline Reward", "mins:30"}}));
}

TEST_F(GroundSceneTest, TheSceneGroundComesInTheScenesOrderAndHoldsItsDisplay) {
  // Three levels instead of the fixture's usual 14, so that the count of ship models below must
  // come from this table. The content is replaced before the game state is built.
  content_ = MakeContent(3);
  BuildGameState();
  world_->BeginBatch();
  const SceneGround ground = BuildSceneGround(*world_, content_.get());
  world_->EndBatch();
  // The first two roots come from BuildGameState and the other five from BuildSceneGround, which
  // adds to the world after them.
  EXPECT_EQ(RootNames(*world_), (std::vector<std::string>{"SaveManager", "GameManager", "GameController", "ShipRender",
                                                           "CameraRig", "UIManager", "PopupManager"}));
  ASSERT_TRUE(ground.controller);
  EXPECT_EQ(gm_->gameCtrl.Get(), ground.controller) << "the scene controller woke and took its place";
  EXPECT_EQ(ground.controller->shipRender.Get(), ground.stage.shipRender);
  EXPECT_TRUE(ground.controller->boostPrefab);
  EXPECT_EQ(ground.stage.shipRender->ChildCount(), 3u) << "a model per level of the table";
  ASSERT_TRUE(ground.stage.camera);
  // The pieces handed back must be the same objects that the class-level instances give, since
  // code elsewhere can reach them by either way.
  EXPECT_EQ(CameraRig::Instance()->gameObject(), ground.stage.camera->gameObject());
  EXPECT_EQ(UIManager::Instance(), ground.ui);
  EXPECT_EQ(PopupManager::Instance(), ground.popups);
  EXPECT_EQ(ground.controller->Bag(), nullptr) << "the bag is the mode's to hand over";
}

TEST_F(GroundSceneTest, WithoutContentTheDisplayIsEmpty) {
  BuildGameState();
  world_->BeginBatch();
  const SceneGround ground = BuildSceneGround(*world_, nullptr);
  world_->EndBatch();
  ASSERT_TRUE(ground.stage.shipRender);
  // Null content still yields the ship display object, linked to the controller but with no models
  // under it, so its users need no null check for the object itself.
  EXPECT_EQ(ground.stage.shipRender->ChildCount(), 0u);
  EXPECT_EQ(ground.controller->shipRender.Get(), ground.stage.shipRender);
}

}  // namespace
}  // namespace fftest
