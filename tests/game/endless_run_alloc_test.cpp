// Growing random rows take their new cells from the spawner's spare cells: an endless run in the
// whole game scene allocates nothing while its rows grow.
#include <gtest/gtest.h>

#include "bench/support/game_scene_frame.h"
#include "rush/course/block_spawner.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/character_stats.h"
#include "rush/ship/player_controller.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

// The whole game scene, as the app builds it: an endless run, then a second one whose rows
// grow from their first cells to their most while the scene's own lists are already at size
// (the first run filled them; being the longer, it also keeps the best run's effect, woken
// once, out of the second). From 18 s into the second run, while its rows still grow, to long
// past the end of the difficulty's growth, no frame allocates.
TEST(GameSceneEndlessRun, RowsGrowWithoutAllocating) {
  ffbench::MergeFrame f;
  ASSERT_TRUE(f.StartEndlessRun());
  if (auto* first = ::Rush::RushManager::Instance()->player.Get())
    if (auto* stats = first->stats.Get()) stats->SetShield(1'000'000'000);
  for (int i = 0; i < 60 * 210; ++i) f.Step();  // every row at its most cells, the sound history full
  auto* manager = ::Rush::RushManager::Instance();
  ASSERT_TRUE(f.RunInPlay());
  manager->GameOver();
  f.Warm(60 * 3);
  ASSERT_FALSE(f.RunInPlay());
  ASSERT_TRUE(f.StartEndlessRun());  // 8 s of the new run
  // Nobody steers: a shield that cannot run out keeps the run going for the whole measure.
  auto* ship = manager->player.Get();
  ASSERT_NE(ship, nullptr);
  auto* stats = ship->stats.Get();
  ASSERT_NE(stats, nullptr);
  stats->SetShield(1'000'000'000);
  f.Warm(60 * 10);
  const int32_t outBefore = manager->rowOutCount;
  const size_t spares = manager->spawner->SpareCellCount();
  const long before = AllocationCount();
  int worst = 0, frameOfWorst = -1;
  for (int i = 0; i < 60 * 180; ++i) {
    const long a = AllocationCount();
    f.Step();
    const int n = static_cast<int>(AllocationCount() - a);
    if (n > worst) {
      worst = n;
      frameOfWorst = i;
    }
  }
  const long allocations = AllocationCount() - before;
  ASSERT_TRUE(f.RunInPlay()) << "the run ended: the measure covers less than asked";
  EXPECT_GT(manager->rowOutCount - outBefore, 150) << "too few rows went round";
  EXPECT_GT(spares, manager->spawner->SpareCellCount()) << "no row grew in the frames measured";
  EXPECT_EQ(allocations, 0) << "worst frame " << frameOfWorst << ": " << worst;
}

}  // namespace
}  // namespace fftest
