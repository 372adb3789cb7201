// Shots passing through the ship and the cells of the lane change nothing in the game: the
// ship's trigger hears them and ignores their tag, and their kinematic bodies never touch the
// static cells, so the shield, the rows' stop, the strengths and the energy stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "props/props_build.h"
#include "props/props_content.h"
#include "tests/rush/ship/ship_fixture.h"

namespace fftest {
namespace {

// The tags of what touched this object's colliders.
class TagEar : public ff::Component {
 public:
  void OnTriggerEnter(ff::Collider& other) override { heard.push_back(other.tag()); }
  std::vector<std::string> heard;
};

class ShotContactTest : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    MakeGameManager(1);
    EmptyLane();
    BuildShip();
    stats_->SetShield(100);
    stats_->SetForce(3);
    ff::Audio::ClearHistory();
    std::string error;
    ASSERT_TRUE(Props::LoadPropsContent(std::string(FF_SOURCE_DIR) + "/content", &props_, &error)) << error;
  }
  Props::PropsContent props_;
};

TEST_F(ShotContactTest, ShotsThroughTheShipAndTheCellsChangeNothing) {
  // A box and an energy cell above the ship, both in the shots' way.
  BlockCell* box = MakeCell({0, 60, 0}, BlockType::Box, 10);
  BlockCell* energy = MakeCell({0, 90, 0}, BlockType::Energy, 5);
  auto* shipEar = ship_->gameObject()->AddComponent<TagEar>();
  auto* boxEar = box->gameObject()->Find("Collider")->AddComponent<TagEar>();

  // Every kind of shot, fired down the column from above the cells, and one resting on the ship.
  const Props::ShotSettings* kinds[] = {&props_.bullet, &props_.bulletBig, &props_.rocket, &props_.torpedo, &props_.torpedoBig};
  std::vector<ff::Ref<ff::GameObject>> shots;
  const ff::Quaternion down = ff::Quaternion::AngleAxis(180, {0, 0, 1}) * ff::Quaternion::AngleAxis(-90, {1, 0, 0});
  float x = -3;
  for (const Props::ShotSettings* k : kinds) {
    Props::ShotSettings s = *k;
    s.speed = 40;  // under a unit a step: no tunnelling past the ship
    s.lifetime = 5;
    shots.emplace_back(ff::Instantiate(Props::ShotTemplate("Shot", s), {x, 110, 0}, down, game_));
    x += 1.5f;
  }
  Props::ShotSettings resting = props_.bullet;
  resting.speed = 0;
  resting.lifetime = 5;
  shots.emplace_back(ff::Instantiate(Props::ShotTemplate("Shot", resting), ShipAt(), down, game_));

  Step(64 * 5 + 2);  // past the shots' lifetime
  EXPECT_FALSE(shipEar->heard.empty()) << "the shots did cross the ship's trigger";
  for (const auto& tag : shipEar->heard) EXPECT_EQ(tag, Props::kShotTag);
  EXPECT_TRUE(boxEar->heard.empty()) << "a kinematic shot never touches a static cell";
  EXPECT_EQ(stats_->Shield(), 100);
  EXPECT_EQ(box->Strength(), 10);
  EXPECT_FALSE(box->isDead);
  EXPECT_EQ(energy->EnergyCount(), 5);
  EXPECT_TRUE(energy->energy->activeSelf()) << "the energy is still there to pick up";
  EXPECT_TRUE(energy->Touchable());
  EXPECT_TRUE(ctrl_->rowCanMove) << "the rows never stopped";
  EXPECT_TRUE(ship_->targets.empty());
  EXPECT_FALSE(ship_->InContact());
  EXPECT_EQ(Count(ff::Audio::History(), "Block touch"), 0);
  int flying = 0;
  for (const auto& s : shots) flying += s ? 1 : 0;
  EXPECT_EQ(flying, 0) << "every shot ended with its lifetime";
}

}  // namespace
}  // namespace fftest
