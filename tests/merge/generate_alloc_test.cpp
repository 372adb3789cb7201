// The merge mode's frame must not allocate: money generation and its payouts run every frame.
#include <gtest/gtest.h>

#include "tests/support/alloc_count.h"

#include "tests/merge/economy_fixture.h"


namespace fftest {
namespace {

using GenerateAllocTest = EconomyTest;

TEST_F(GenerateAllocTest, FramesWithPayoutsAllocateNothing) {
  content_ = MakeContent(14, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  content_->interval = 0.5f;
  BuildScene();
  BindGrid();  // each payout looks up its slot's position
  FirstFrame();
  hud_->Reserve(4096);  // the recording itself must not count
  for (int i = 0; i < 10; ++i) world_->Frame(0.1f);  // warm up: every cell has paid once
  const long before = fftest::AllocationCount();
  for (int i = 0; i < 50; ++i) world_->Frame(0.1f);
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
  EXPECT_GE(hud_->effects.size(), 12u * 10);
}

}  // namespace
}  // namespace fftest
