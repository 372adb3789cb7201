// The rush game's template as a rush button clones it: the course, the ship and the background
// in one tree with the lane's camera, which is the main camera and the HUD's for as long as the
// run exists, and hands the screen back to the merge camera when the run is destroyed.
#include <gtest/gtest.h>

#include <string>

#include "core/camera_rig.h"
#include "platform/template.h"
#include "rush/course/block_spawner.h"
#include "rush/course/rush_content.h"
#include "rush/ship/player_controller.h"
#include "rush/ship/rush_game.h"
#include "tests/rush/ship/hud_fixture.h"

namespace fftest {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

class RushGameTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    Script::CameraRig::ClearSlot();
    std::string error;
    ASSERT_TRUE(Rush::LoadRushContent(kShipped, &content_, &error)) << error;
    BuildHud();
    rush_->ApplyContent(content_);
    // The merge screen's camera in place of the fixture's.
    world_->DestroyImmediate(camera_->gameObject());
    world_->BeginBatch();
    ff::GameObject* rig = world_->CreateObject("CameraRig");
    rig->tag = "MainCamera";
    mergeCam_ = rig->AddComponent<ff::Camera>();
    mergeCam_->orthographic = false;
    rig->AddComponent<Script::CameraRig>();
    world_->EndBatch();
    Frame();
  }
  void TearDown() override {
    Script::CameraRig::ClearSlot();
    HudTest::TearDown();
  }
  ff::GameObject* CloneRun() {
    ff::GameObject* game = Rush::RushGameTemplate(&content_).Clone();
    rush_->RegisterRushGame(game);
    return game;
  }

  Rush::RushContent content_;
  ff::Camera* mergeCam_ = nullptr;
};

TEST_F(RushGameTest, ACloneHoldsTheWholeRunAndTheLaneCameraWhileItLives) {
  ASSERT_EQ(ff::Camera::main(), mergeCam_);
  for (int run = 0; run < 2; ++run) {  // the second run takes the camera over again
    ff::GameObject* game = CloneRun();
    ASSERT_TRUE(game);
    Frame();
    ff::GameObject* ship = game->Find("PlayerShip");
    ASSERT_TRUE(ship) << run;
    EXPECT_TRUE(ship->GetComponent<Rush::PlayerController>());
    EXPECT_TRUE(game->GetComponentInChildren<Rush::BlockSpawner>()) << "the course";
    EXPECT_TRUE(game->GetComponentInChildren<Rush::RushBg>()) << "the background";
    ASSERT_TRUE(rush_->spawner) << "the course registered with the manager";
    EXPECT_FALSE(rush_->BlockQueue().empty()) << "the opening rows are queued";

    ff::GameObject* camObj = game->Find("LaneCamera");
    ASSERT_TRUE(camObj);
    auto* lane = camObj->GetComponent<ff::Camera>();
    ASSERT_TRUE(lane);
    EXPECT_EQ(ff::Camera::main(), lane) << run << ": the lane is seen through its own camera";
    EXPECT_FALSE(mergeCam_->enabled()) << "the merge camera paints nothing during the run";
    EXPECT_FLOAT_EQ(lane->orthographicSize, Rush::kLaneCameraHalfHeight);
    EXPECT_FLOAT_EQ(camObj->transform.Position().y, Rush::kLaneCameraY);
    EXPECT_EQ(hud_->rushCam.Get(), lane) << "the finger is read through the lane's camera";
    EXPECT_EQ(rush_->feedback.Get(), camObj->GetComponent<ff::FeedbackPlayer>()) << "the shake moves the lane camera";

    ff::Destroy(game);
    Frame();
    EXPECT_TRUE(mergeCam_->enabled()) << run << ": the merge camera is back with the run gone";
    EXPECT_EQ(ff::Camera::main(), mergeCam_);
    EXPECT_FALSE(hud_->rushCam) << "no stale camera is left to the HUD";
  }
}

TEST_F(RushGameTest, AMergeCameraAlreadyOffStaysOffAfterTheRun) {
  mergeCam_->SetEnabled(false);
  ff::GameObject* game = CloneRun();
  Frame();
  ff::Destroy(game);
  Frame();
  EXPECT_FALSE(mergeCam_->enabled()) << "only a camera the run switched off is switched back on";
}

}  // namespace
}  // namespace fftest
