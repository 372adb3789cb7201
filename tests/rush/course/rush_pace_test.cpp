// The pace table of content/README.md is computed here from the shipped files (the rush files,
// the ship's editor values and levels.json): for each ship of the level table, endless runs and
// the stages, played by the game's own ship (its trigger, its damage rate, its contacts, its
// line casts against barriers) at 60 frames a second. Two players fly it:
//   - one who never moves: the ship stays where it starts, in the middle column, which every
//     half row covers, and presses whatever comes down it;
//   - one who steers: a finger that slides the ship, at most 90 units a second (a thumb's easy
//     pace across the lane), towards the energy of the next row, else the nearest gap in it,
//     else its weakest box; barriers stop the slide as they stop any move.
// A new player is somewhere between the two. Each figure is the mean over three seeds; the
// highest stage cleared is the last one most seeds clear with the ship that never moves.
// The table in the README must be the one this run produces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/game_content.h"
#include "platform/time.h"
#include "rush/ship/ship_build.h"
#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

// FF_PACE_CONTENT plays another content folder, to see a tuning's table before shipping it.
const std::string kShipped =
    std::getenv("FF_PACE_CONTENT") ? std::getenv("FF_PACE_CONTENT") : std::string(FF_SOURCE_DIR) + "/content";
constexpr float kFrame = 1.f / 60.f;
constexpr float kLongest = 300.f;  // an endless run is cut off after 5 minutes
constexpr int kSeeds = 3;
constexpr float kFingerSpeed = 90.f;  // units a second
constexpr float kLookAhead = 90.f;    // how far up the lane the player reads the next row

// The steering player: each frame one move order towards the column it wants, as the HUD would
// send the finger's movement.
class Finger : public ff::Component {
 public:
  PlayerController* ship = nullptr;
  RushController* lane = nullptr;
  float halfCell = 9;

  int ExecutionOrder() const override { return Script::order::Hud; }
  void Update() override {
    if (!ship || !lane || ship->isDead) return;
    const ff::Vector3 p = ship->transform().Position();
    const BlockRow* next = nullptr;
    float nextY = 0;
    const RowQueue& rows = lane->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      const BlockRow* row = rows[i].Get();
      if (!row || !row->gameObject()->activeSelf()) continue;
      const float y = row->transform().Position().y;
      if (y + halfCell < p.y || y - p.y > kLookAhead) continue;  // passed, or not yet readable
      if (!next || y < nextY) {
        next = row;
        nextY = y;
      }
    }
    if (!next) return;
    // Energy first, then the gap nearest the ship, then the weakest box.
    float target = p.x;
    float best = 1e9f;
    bool energy = false;
    bool gap = false;
    int32_t weakest = INT32_MAX;
    float weakestX = p.x;
    static constexpr float kColumns[] = {-40, -20, 0, 20, 40};
    for (float x : kColumns) {
      bool box = false;
      for (const auto& ref : next->cells) {
        const BlockCell* c = ref.Get();
        if (!c || !c->Touchable() || std::fabs(c->transform().Position().x - x) > 1) continue;
        if (c->type == BlockType::Energy) {
          if (!energy || std::fabs(x - p.x) < best) best = std::fabs(x - p.x), target = x;
          energy = true;
        } else if (c->type == BlockType::Box) {
          box = true;
          if (c->Strength() < weakest) weakest = c->Strength(), weakestX = x;
        }
      }
      if (!box && !energy && (!gap || std::fabs(x - p.x) < best)) {
        best = std::fabs(x - p.x);
        target = x;
        gap = true;
      }
    }
    if (!energy && !gap) target = weakestX;
    const float dx = target - p.x;
    if (std::fabs(dx) < 0.25f) return;
    const float step = kFingerSpeed * ff::Time::deltaTime();
    ship->MoveToPoint({std::clamp(dx, -step, step), 0, 0});
  }
};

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
  Outcome Play(int level, int stage, bool steers, uint64_t seed) {
    NewWorld();
    ff::Random::Seed(seed);
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<Script::GameManager>();
    gm_->ApplyContent(levels_);
    world_->EndBatch();
    Script::SaveManager::Save(level, "PlayerShip");
    gm_->isRushStage = stage > 0;
    if (stage > 0) gm_->SetGameLV(stage);
    BuildRun();
    ship_ = BuildPlayerShip(game_, content_.ship);
    if (steers) {
      auto* finger = world_->CreateObject("Finger", game_)->AddComponent<Finger>();
      finger->ship = ship_;
      finger->lane = parts_.controller;
      finger->halfCell = content_.cell.size / 2;
    }
    world_->Frame(0);
    Outcome o;
    while (!ship_->isDead && o.seconds < kLongest) {
      world_->Frame(kFrame);
      o.seconds += kFrame;
    }
    o.rowsPassed = manager_->rowPass;
    o.cleared = manager_->StageCleared();
    return o;
  }

  // The mean over a few seeds: one run alone says more about its seed than about the ship.
  Outcome Mean(int level, int stage, bool steers) {
    Outcome sum;
    int cleared = 0;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
      const Outcome o = Play(level, stage, steers, seed);
      sum.seconds += o.seconds;
      sum.rowsPassed += o.rowsPassed;
      cleared += o.cleared ? 1 : 0;
    }
    sum.seconds /= kSeeds;
    sum.rowsPassed = (sum.rowsPassed + kSeeds / 2) / kSeeds;
    sum.cleared = cleared * 2 > kSeeds;  // by most of the runs
    return sum;
  }

  static std::string Seconds(float s) {
    return s >= kLongest ? "5 min+" : std::to_string(static_cast<int>(s + 0.5f));
  }

  std::string Table() {
    const int levels = static_cast<int>(levels_.allItem->shipList.size());
    std::ostringstream t;
    t << "| Ship level | Ship | Shield | Force | Never moves: seconds | rows | Steers: seconds | rows | "
         "Highest stage cleared |\n";
    t << "|---:|---|---:|---:|---:|---:|---:|---:|---:|\n";
    int stage = 0;  // the highest stage cleared so far: a stronger ship clears at least those
    for (int lv = 1; lv <= levels; ++lv) {
      const auto& ship = *levels_.allItem->shipList[static_cast<size_t>(lv - 1)];
      const Outcome still = Mean(lv, 0, false);
      const Outcome steers = Mean(lv, 0, true);
      while (stage < 14 && Mean(lv, stage + 1, false).cleared) ++stage;
      char line[240];
      std::snprintf(line, sizeof line, "| %d | %s | %d | %d | %s | %d | %s | %d | %s |\n", lv, ship.name.c_str(),
                    ship.shield, ship.force, Seconds(still.seconds).c_str(), still.rowsPassed,
                    Seconds(steers.seconds).c_str(), steers.rowsPassed,
                    stage == 0 ? "none" : std::to_string(stage).c_str());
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
  if (std::getenv("FF_PACE_CONTENT")) std::printf("%s", table.c_str());
  std::ifstream in(kShipped + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  EXPECT_NE(readme.str().find(table), std::string::npos) << "content/README.md should hold this table:\n" << table;
}

}  // namespace
}  // namespace fftest
