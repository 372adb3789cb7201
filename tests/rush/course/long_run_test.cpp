// Long runs of the shipped course with a ship pressing every box in the middle column: the
// number of row and cell objects stays bounded, no hidden or spent cell can be touched, steady
// frames allocate nothing, and a recorded seed replays the same run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/rush/course/course_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

class LongRun : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadRushContent(kShipped, &content_, &error)) << error;
  }
  // A run of the shipped course; the ship stands in the middle column and presses what comes.
  void Start(uint64_t seed) {
    ff::Random::Seed(seed);
    MakeGameManager(1);
    BuildRun();
    ff::GameObject* go = world_->CreateObject("PlayerShip", game_);
    go->transform.SetPosition({0, 0, 0});
    ship_ = go->AddComponent<PlayerController>();
    presser_ = AddShipBody(go);
    presser_->shield = 1'000'000'000;
    presser_->force = 60;  // keeps the rows going round however strong the boxes grow
    presser_->dmgSpeed = 2;
    world_->Frame(0);
  }
  // Every cell of the course, listed or switched off.
  std::vector<BlockCell*> AllCells() const {
    std::vector<BlockCell*> out;
    parts_.map->GetComponentsInChildren<BlockCell>(out, true);
    return out;
  }
  // A cell that can be touched must be seen as what it is.
  void ExpectNoInvisibleCellIsTouchable() {
    for (BlockCell* c : AllCells()) {
      if (!c->Touchable()) continue;
      ASSERT_TRUE(c->gameObject()->ActiveInHierarchy());
      if (c->type == BlockType::Box) {
        ASSERT_TRUE(c->box->activeSelf()) << "a box that is not shown can be touched";
        ASSERT_GT(c->Strength(), 0) << "a dead box can be touched";
      } else {
        ASSERT_EQ(c->type, BlockType::Energy);
        ASSERT_TRUE(c->energy->activeSelf()) << "a spent energy cell can be touched";
      }
    }
  }
  // What the lane looks like now, folded into one number.
  uint64_t Signature() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
    const RowQueue& rows = parts_.controller->Rows();
    mix(static_cast<int64_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      const BlockRow& row = *rows[i];
      mix(static_cast<int64_t>(row.type));
      mix(static_cast<int64_t>(row.transform().Position().y * 16));
      for (auto& cell : row.cells) {
        mix(cell->Index);
        mix(cell->Strength());
        mix(static_cast<int64_t>(cell->type));
        mix(cell->EnergyCount());
        for (auto& piece : cell->barriers) mix(piece->activeSelf() ? 1 : 0);
      }
    }
    mix(manager_->rowPass);
    mix(presser_->shield);
    return h;
  }
  TouchingShip* presser_ = nullptr;
};

TEST_F(LongRun, RowObjectsStayBoundedAndNoInvisibleCellIsTouchable) {
  Start(99);
  // Ten minutes: the difficulty settles within the first few.
  size_t rowsAt4 = 0, cellsAt4 = 0, objectsAt4 = 0;
  for (int minute = 1; minute <= 10; ++minute) {
    for (int s = 0; s < 60; ++s) {
      Frames(60);
      if (s % 5 == 0) ExpectNoInvisibleCellIsTouchable();
      if (HasFatalFailure()) return;
    }
    if (minute == 4) {
      rowsAt4 = parts_.spawner->RowObjectCount();
      cellsAt4 = parts_.spawner->CellObjectCount();
      objectsAt4 = world_->liveObjectCount();
    }
  }
  EXPECT_GT(manager_->rowOutCount, 150) << "the run did not go far enough to show anything";
  EXPECT_EQ(parts_.spawner->RowObjectCount(), rowsAt4);
  EXPECT_EQ(parts_.spawner->CellObjectCount(), cellsAt4);
  EXPECT_EQ(world_->liveObjectCount(), objectsAt4);
  // A random row holds at most five cell objects; every row at most a lane's width.
  for (const BlockRow* row : [&] {
         std::vector<BlockRow*> v;
         parts_.map->GetComponentsInChildren<BlockRow>(v, true);
         return v;
       }())
    EXPECT_LE(row->cells.size() + row->spareCells.size(), 5u);
}

TEST_F(LongRun, SteadyFramesAllocateNothing) {
  Start(5);
  Run(240.f);  // warm up: the difficulty has settled and every row has gone round
  const int64_t outBefore = manager_->rowOutCount;
  const long before = fftest::AllocationCount();
  Run(120.f);
  const long allocations = fftest::AllocationCount() - before;
  EXPECT_GT(manager_->rowOutCount - outBefore, 30) << "too few rows went round to show anything";
  EXPECT_EQ(allocations, 0);
}

TEST_F(LongRun, ARecordedSeedReplaysTheSameRun) {
  auto record = [this](uint64_t seed) {
    Start(seed);
    std::vector<uint64_t> frames;
    for (int i = 0; i < 60 * 90; ++i) {
      world_->Frame(1.f / 60.f);
      frames.push_back(Signature());
    }
    const int32_t passed = manager_->rowPass;
    // The next run starts from nothing of this one.
    NewWorld();
    return std::make_pair(frames, passed);
  };
  const auto first = record(424242);
  const auto again = record(424242);
  const auto other = record(424243);
  ASSERT_EQ(first.first.size(), again.first.size());
  for (size_t i = 0; i < first.first.size(); ++i) ASSERT_EQ(first.first[i], again.first[i]) << "frame " << i;
  EXPECT_EQ(first.second, again.second);
  EXPECT_GT(first.second, 10);
  EXPECT_NE(first.first, other.first) << "the seed does not reach the course";
}

}  // namespace
}  // namespace fftest
