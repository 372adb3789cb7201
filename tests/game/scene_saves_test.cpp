// The scene controller's saves with the merge mode's bag: what a pause or the quit saves comes
// back whole at the next start, the bag included, and the return reward is reported to both
// analytics services.
#include <gtest/gtest.h>

#include "tests/game/modes_fixture.h"

namespace fftest {
namespace {

ff::DateTime At(int64_t secondsAfterT0) { return kT0 + secondsAfterT0; }
constexpr int64_t kHour = 3600;

using SceneSavesTest = ModesTest;

TEST_F(SceneSavesTest, FirstFrameBindsTheInventoryManagersBag) {
  BuildGame();
  FirstFrame();
  EXPECT_EQ(ctrl_->currentBagData, inv_->tempbag);
  EXPECT_GE(modeHud_->updates, 2) << "the merge HUD was refreshed for the ship";
}

enum class Leave { Pause, Quit };

class LeavingSavesTheBag : public ModesTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeavingSavesTheBag, AndTheNextStartHasItAll) {
  BuildGame();
  FirstFrame();
  Seconds(10);
  GameManager::Money = 12345;
  Table().itemList[0].buyCount = 3;
  SetBag({0, 0, 1, 0, 1});  // rearranged, not yet saved
  if (GetParam() == Leave::Pause)
    world_->ApplicationPause(true);
  else
    Quit();
  EXPECT_EQ(SaveManager::GetString("MergeBag"), "0,0,1,0,1,0,0,0,0,0,0,0,");
  EXPECT_EQ(SaveManager::GetString("QuitDate"), ff::Locale::FormatDateTime(At(10)));

  RestartAt(At(20));
  BuildGame();
  EXPECT_EQ(GameManager::Money, 12345);
  EXPECT_EQ(Table().itemList[0].buyCount, 3);
  EXPECT_EQ(BagLevels(), (std::vector<int>{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Occasions, LeavingSavesTheBag, ::testing::Values(Leave::Pause, Leave::Quit),
                         [](const auto& info) { return info.param == Leave::Pause ? "Pause" : "Quit"; });

TEST_F(SceneSavesTest, TheReturnRewardIsTheBagsIncomeReportedToBothServices) {
  BuildGame();
  FirstFrame();
  Quit();
  RestartAt(At(kHour / 2));
  BuildGame();
  FirstFrame();
  EXPECT_EQ(OfferedReward(), 9000) << "the bag's 50 a payout, half an hour";
  const auto events = ServiceEvents("Offline Reward");
  ASSERT_EQ(events.size(), 2u) << "one line from each service";
  for (const auto& e : events) EXPECT_EQ(e["value"], "mins:30");
}

}  // namespace
}  // namespace fftest
