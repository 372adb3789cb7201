// The pace table of content/README.md is computed here from the shipped files: for each ship
// of the level table, an endless run and the stages, with a ship that never moves. It stands
// in the middle column (which every half row covers), presses whatever comes down it with the
// contact rules (a box loses force x dmgSpeed a second, the ship dmgSpeed a second per box it
// touches) and picks up the energy cells that come down it. A player who dodges does better;
// the real ship's movement comes with the ship. The table in the README must be the one this
// run produces.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";
// The ship's damage rate, one of the ship's own editor values; the table is made with this one.
constexpr float kDmgSpeed = 10.f;
constexpr float kFrame = 1.f / 60.f;
constexpr float kLongest = 300.f;  // an endless run cut off after 5 minutes
constexpr int kSeeds = 3;

struct Outcome {
  float seconds = 0;
  int32_t rowsPassed = 0;
  bool cleared = false;
};

class RushPace : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadRushContent(kShipped, &content_, &error)) << error;
    ASSERT_TRUE(Script::Merge::LoadContent(kShipped, &levels_, &error)) << error;
  }

  // One run of the ship of this level: endless (stage 0) or a stage at GameLV stage.
  Outcome Play(int level, int stage, uint64_t seed) {
    world_ = std::make_unique<ff::World>();
    world_->time().maximumDeltaTime = 1000.f;
    ff::Physics::Enable(*world_);
    ResetStatics();
    manager_ = nullptr;
    ff::Random::Seed(seed);
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<Script::GameManager>();
    gm_->ApplyContent(levels_);
    world_->EndBatch();
    Script::SaveManager::Save(level, "PlayerShip");
    gm_->isRushStage = stage > 0;
    if (stage > 0) gm_->SetGameLV(stage);
    BuildRun();
    const Script::Merge::Ship_SO& ship = *levels_.allItem->shipList[static_cast<size_t>(level - 1)];
    ff::GameObject* go = world_->CreateObject("PlayerShip", game_);
    ship_ = go->AddComponent<PlayerController>();
    TouchingShip* body = AddShipBody(go);
    body->shield = ship.shield;
    body->force = ship.force;
    body->dmgSpeed = kDmgSpeed;
    world_->Frame(0);
    Outcome o;
    while (body->shield > 0 && !ship_->isDead && o.seconds < kLongest) {
      world_->Frame(kFrame);
      o.seconds += kFrame;
    }
    o.rowsPassed = manager_->rowPass;
    o.cleared = ship_->isDead;  // only a cleared stage stops the lane with shield left
    return o;
  }

  // The mean over a few seeds: one run alone says more about its seed than about the ship.
  Outcome Mean(int level, int stage) {
    Outcome sum;
    int cleared = 0;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
      const Outcome o = Play(level, stage, seed);
      sum.seconds += o.seconds;
      sum.rowsPassed += o.rowsPassed;
      cleared += o.cleared ? 1 : 0;
    }
    sum.seconds /= kSeeds;
    sum.rowsPassed = (sum.rowsPassed + kSeeds / 2) / kSeeds;
    sum.cleared = cleared * 2 > kSeeds;  // by most of the runs
    return sum;
  }

  std::string Table() {
    const int levels = static_cast<int>(levels_.allItem->shipList.size());
    std::ostringstream t;
    t << "| Ship level | Ship | Shield | Force | Endless: seconds | Endless: rows | Highest stage cleared |\n";
    t << "|---:|---|---:|---:|---:|---:|---:|\n";
    int stage = 0;  // the highest stage cleared so far: a stronger ship clears at least those
    for (int lv = 1; lv <= levels; ++lv) {
      const auto& ship = *levels_.allItem->shipList[static_cast<size_t>(lv - 1)];
      const Outcome endless = Mean(lv, 0);
      while (stage < 14 && Mean(lv, stage + 1).cleared) ++stage;
      const std::string seconds =
          endless.seconds >= kLongest ? "5 min+" : std::to_string(static_cast<int>(endless.seconds + 0.5f));
      char line[200];
      std::snprintf(line, sizeof line, "| %d | %s | %d | %d | %s | %d | %s |\n", lv, ship.name.c_str(), ship.shield,
                    ship.force, seconds.c_str(), endless.rowsPassed, stage == 0 ? "none" : std::to_string(stage).c_str());
      t << line;
    }
    return t.str();
  }

  Script::Merge::GameContent levels_;
};

TEST_F(RushPace, ReadmeTableIsTheOneTheShippedContentGives) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A few hundred thousand frames of play: a property of the content, which the release and
  // clang builds check; the sanitizers see the same code in every other test.
  GTEST_SKIP() << "the pace table is checked without sanitizers";
#endif
  const std::string table = Table();
  std::ifstream in(kShipped + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  EXPECT_NE(readme.str().find(table), std::string::npos) << "content/README.md should hold this table:\n" << table;
}

}  // namespace
}  // namespace fftest
