// The rush game's template as a rush button clones it: the course, the ship and the background
// in one tree with the lane's camera, which is the main camera and the HUD's for as long as the
// run exists, and hands the screen back to the merge camera when the run is destroyed.
// Inside a run the finger and the keys steer the ship, and the lane's barrier pieces stop its
// moves 6 units off their face.
#include <gtest/gtest.h>

#include <string>

#include "core/camera_rig.h"
#include "platform/physics.h"
#include "platform/template.h"
#include "rush/course/block_cell.h"
#include "rush/course/block_row.h"
#include "rush/course/block_spawner.h"
#include "rush/course/rush_content.h"
#include "rush/course/rush_controller.h"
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


// Steering a run as the game clones it: the shipped ship, the finger read through the lane
// camera, the desktop's keys, and a row of the run's own course with its barrier pieces showing. The rows are held still so the test can place one beside the ship.
class RunSteeringTest : public RushGameTest {
 protected:
  static constexpr float kPxPerLaneUnit = 1920.f / (2 * Rush::kLaneCameraHalfHeight);

  void SetUp() override {
    RushGameTest::SetUp();
    ShowRush();
    rush_->spawnerData->speed = 0;
    game_ = CloneRun();
    Frames(2);
    ship_ = game_->Find("PlayerShip");
    ASSERT_TRUE(ship_);
    shipCtrl_ = ship_->GetComponent<Rush::PlayerController>();
    ASSERT_TRUE(hud_->CanCtrl()) << "the run's ship took the finger";
    ASSERT_TRUE(rush_->rushCtrl);
    rush_->rushCtrl->speed = 0;
    ASSERT_FALSE(rush_->rushCtrl->Rows().empty()) << "the opening row is in play";
  }

  // One cell of the row in play, alone in it, moved to `at`, with the barrier pieces of one side
  // showing (the right side's are the even ones, the left side's the odd ones).
  Rush::BlockCell* CellWithWall(ff::Vector3 at, bool rightSide) {
    Rush::BlockRow* row = rush_->rushCtrl->Rows()[0].Get();
    Rush::BlockCell* cell = nullptr;
    for (auto& ref : row->cells) {
      if (!cell && ref && ref->type == Rush::BlockType::Box) cell = ref.Get();
      else if (ref) ref->gameObject()->SetActive(false);
    }
    EXPECT_TRUE(cell);
    if (!cell) return nullptr;
    cell->gameObject()->SetActive(true);
    cell->transform().SetPosition(at);
    cell->brObj->SetActive(true);
    for (size_t i = rightSide ? 0 : 1; i < cell->barriers.size(); i += 2) cell->barriers[i]->SetActive(true);
    return cell;
  }
  // The x of the wall's face towards the ship: the longest piece of that side (the first).
  static float WallFace(Rush::BlockCell* cell, bool rightSide) {
    ff::GameObject* piece = cell->barriers[rightSide ? 0 : 1].Get();
    const auto* wall = piece->GetComponent<ff::BoxCollider>();
    const float x = piece->transform.Position().x;
    return rightSide ? x + wall->size.x / 2 : x - wall->size.x / 2;
  }
  // A finger put down on the lane, held past the touch threshold, moved once by (dx, dy) screen
  // px, held until the ship's tween has landed, and lifted.
  void Slide(float dx, float dy) {
    const ff::Vector2 from{540, 1600};
    Down(from);
    Frames(3);
    Move(from + ff::Vector2{dx, dy});
    Frames(2);
    Up(from + ff::Vector2{dx, dy});
    Frame();
  }
  ff::Vector3 ShipAt() const { return ship_->transform.Position(); }
};

TEST_F(RunSteeringTest, AShipDraggedSidewaysIntoAWallStopsSixUnitsOffIt) {
  const ff::Vector3 start = ShipAt();
  // A box in the next column to the right, its left-hand wall hanging down beside the ship.
  Rush::BlockCell* cell = CellWithWall({start.x + 20, start.y + 10, 0}, false);
  ASSERT_TRUE(cell);
  Frame();
  const float face = WallFace(cell, false);
  ASSERT_GT(face, start.x + 6) << "the wall stands beyond the cast's least reach";
  RecordMoves();
  Slide(30 * kPxPerLaneUnit, 0);  // far past the wall
  ASSERT_GE(moves_, 1);  // the held frames after the slide send nothing more: zero moves
  EXPECT_GT(moved_.x, face - start.x) << "the finger asked for more than the room there is";
  EXPECT_NEAR(ShipAt().x, face - 6, 1e-3f);
  EXPECT_NEAR(ShipAt().y, start.y, 1e-3f);
  // Pushing on does not creep closer.
  Slide(10 * kPxPerLaneUnit, 0);
  EXPECT_NEAR(ShipAt().x, face - 6, 1e-3f);
}

TEST_F(RunSteeringTest, AVerticalSlideBesideAWallFiveUnitsLeftEndsSixUnitsOffIt) {
  const ff::Vector3 start = ShipAt();
  // A box up and to the left whose right-hand wall's face is 5 units left of the ship.
  Rush::BlockCell* cell = CellWithWall({start.x - 20, start.y + 10, 0}, true);
  ASSERT_TRUE(cell);
  const float shift = start.x - 5 - WallFace(cell, true);
  cell->transform().SetPosition(cell->transform().Position() + ff::Vector3{shift, 0, 0});
  Frame();
  const float face = WallFace(cell, true);
  ASSERT_NEAR(face, start.x - 5, 1e-4f);
  RecordMoves();
  Slide(0, -4 * kPxPerLaneUnit);  // straight up the lane
  ASSERT_GE(moves_, 1);  // the held frames after the slide send nothing more: zero moves
  ASSERT_EQ(moved_.x, 0.f) << "a purely vertical move";
  ASSERT_GT(moved_.y, 4.f);
  // The cast looks 6 to the left, meets the face 5/6 of the way along, and the ship is put 6
  // units off it: 1 unit right of where it was, and 5/6 of the way up.
  EXPECT_NEAR(ShipAt().x, face + 6, 1e-3f);
  EXPECT_NEAR(ShipAt().y, start.y + moved_.y * 5 / 6, 1e-3f);
}

TEST_F(RunSteeringTest, ArrowKeysAndADSteerTheRunsShipAtTheKeySpeed) {
  const ff::Vector3 start = ShipAt();
  const float perFrame = hud_->keySpeed * kDt;
  struct Case {
    const char* key;
    int frames;
    float dx, dy;
  } cases[] = {{"A", 20, -1, 0}, {"D", 20, 1, 0}, {"Left", 10, -1, 0}, {"Right", 10, 1, 0}, {"Up", 12, 0, 1}, {"Down", 12, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const ff::Vector3 before = ShipAt();
    KeyDown(c.key);
    Frames(c.frames - 1);
    EXPECT_TRUE(shipCtrl_->onMove) << "a held key moves the ship as a finger does";
    KeyUp(c.key);
    Frame();  // the last order's tween lands
    EXPECT_FALSE(shipCtrl_->onMove);
    EXPECT_NEAR(ShipAt().x - before.x, c.dx * perFrame * static_cast<float>(c.frames), 1e-3f);
    EXPECT_NEAR(ShipAt().y - before.y, c.dy * perFrame * static_cast<float>(c.frames), 1e-3f);
  }
  EXPECT_NEAR(ShipAt().x, start.x, 1e-3f) << "there and back again";
  // Held long enough, a key takes the ship to the lane's edge and no further.
  KeyDown("D");
  Frames(90);
  KeyUp("D");
  Frame();
  EXPECT_NEAR(ShipAt().x, 45.f, 1e-3f);
}

}  // namespace
}  // namespace fftest
