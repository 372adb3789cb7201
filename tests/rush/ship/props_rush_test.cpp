// The props in the rush game's clone: built from the installed props content at its sides,
// firing while the run lasts, and gone with every one of their shots when the clone is
// destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "props/enemy_props.h"
#include "props/prop_pool.h"
#include "props/props_content.h"
#include "rush/course/rush_content.h"
#include "rush/ship/rush_game.h"
#include "tests/rush/ship/hud_fixture.h"

namespace fftest {
namespace {

// Runs clones of the rush game with the real props content and follows the shots from firing to
// the clone's destruction. The fixture loads both contents from the source tree and installs the
// props' one, which must be done before the template is cloned. Shots are searched for by
// component through the whole world, so one that escaped the clone would be found as well. Each
// test ends its run with a destroy and one more frame.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

class PropsRushTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    std::string error;
    ASSERT_TRUE(Rush::LoadRushContent(kShipped, &content_, &error)) << error;
    auto props = std::make_shared<Props::PropsContent>();
    ASSERT_TRUE(Props::LoadPropsContent(kShipped, props.get(), &error)) << error;
    props_ = props;
    Props::InstallPropsContent(props);
    BuildHud();
    rush_->ApplyContent(content_);
  }
  // Every object in the world carrying T, inactive ones too.
  template <class T>
  std::vector<T*> All() const {
    // GetComponentsInChildren adds to the vector it is given, so one vector gathers the finds of
    // all the roots.
    std::vector<T*> out;
    for (ff::GameObject* r : world_->roots()) r->GetComponentsInChildren<T>(out, true);
    return out;
  }

  Rush::RushContent content_;
  std::shared_ptr<const Props::PropsContent> props_;
};

TEST_F(PropsRushTest, NoShotOutlivesTheRun) {
  // The second run would show up anything that the first one left behind.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ff::GameObject* game = Rush::RushGameTemplate(&content_).Clone();
    rush_->RegisterRushGame(game);
    ff::GameObject* props = game->Find("Props");
    ASSERT_TRUE(props) << "the props come with the run";
    EXPECT_EQ(props->ChildCount(), props_->props.size() + 1) << "every prop, and the holder of their shots";
    Frames(60 * 5);
    std::vector<ff::Ref<ff::GameObject>> shots;
    int flying = 0;
    for (EnemyMover* m : All<EnemyMover>()) {
      shots.emplace_back(m->gameObject());
      // An inactive shot does not count as flying, but it is recorded above all the same: it too
      // must go with the clone.
      flying += m->gameObject()->activeSelf() ? 1 : 0;
    }
    std::vector<ff::Ref<ff::GameObject>> flashes;
    for (EnemyDestroyByTime* d : All<EnemyDestroyByTime>()) flashes.emplace_back(d->gameObject());
    EXPECT_GT(flying, 5) << "the ships are firing";
    ASSERT_FALSE(shots.empty());
    for (const auto& s : shots) {
      ff::GameObject* g = s.Get();
      bool underGame = false;
      // Climbs from the shot to its root. Any depth below the clone will do, since destroying the
      // clone takes its whole subtree along.
      for (ff::GameObject* p = g; p; p = p->parent()) underGame = underGame || p == game;
      EXPECT_TRUE(underGame) << g->name << " belongs to the run's clone";
    }

    ff::Destroy(game);
    // The destroy is deferred, so the refs are read only after another frame.
    Frame();
    for (const auto& s : shots) EXPECT_FALSE(s) << "a shot went with the run";
    for (const auto& f : flashes) EXPECT_FALSE(f) << "a flash went with the run";
    EXPECT_TRUE(All<EnemyMover>().empty());
    EXPECT_TRUE(All<EnemyDestroyByTime>().empty());
    EXPECT_TRUE(All<Props::PropPool>().empty());
  }
}

TEST_F(PropsRushTest, WithoutPropsContentTheRunHasNone) {
  // Takes back what SetUp() installed, before the template is built and cloned.
  Props::InstallPropsContent(nullptr);
  ff::GameObject* game = Rush::RushGameTemplate(&content_).Clone();
  rush_->RegisterRushGame(game);
  Frames(30);
  EXPECT_EQ(game->Find("Props"), nullptr);
  EXPECT_TRUE(All<EnemyMover>().empty());
  ff::Destroy(game);
  Frame();
}

// The props stand in the side strips, outside the lane's rows and the ship's reach, and their
// shots stay there all the way down.
TEST_F(PropsRushTest, PropsAndTheirShotsStayInTheSideStrips) {
  ff::GameObject* game = Rush::RushGameTemplate(&content_).Clone();
  rush_->RegisterRushGame(game);
  // The last column's centre plus half a cell. This is the lane's edge only while the last entry
  // is the rightmost column.
  const float laneEdge = content_.spawner.columnX.back() + content_.cell.size / 2;
  for (int i = 0; i < 60 * 12; ++i) {
    Frame();
    for (EnemyMover* m : All<EnemyMover>()) {
      if (!m->gameObject()->activeSelf()) continue;
      // The absolute value lets one bound serve both strips: a shot at x -30 is judged like one at
      // 30.
      const float x = std::fabs(m->transform().Position().x);
      ASSERT_GT(x, laneEdge + 2) << "a shot in the lane, frame " << i;
      ASSERT_GT(x, Rush::kShipMaxX + 6) << "a shot within the ship's reach, frame " << i;
    }
  }
  ff::Destroy(game);
  Frame();
}

}  // namespace
}  // namespace fftest
