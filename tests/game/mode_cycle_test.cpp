// The rush HUD and its result popup in the game's mode cycle: a rush button fades into the run
// with the HUD shown and its music playing, the popup's claim pays, saves and fades back to the
// merge mode with the HUD hidden and silent.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio.h"
#include "rush/ship/authoring.h"
#include "rush/ship/rush_finish_popup.h"
#include "rush/ship/rush_ui.h"
#include "tests/game/modes_fixture.h"

namespace fftest {
namespace {

class RushCycle : public ModesTest {};

TEST_F(RushCycle, TheRushHudAndItsPopupTakeARunThereAndBack) {
  BuildGame();
  // The game's own rush view instead of the fixture's counting one.
  world_->DestroyImmediate(rushView_->gameObject());
  Rush::authoring::RushHudParts parts = Rush::authoring::BuildRushHud(mergeView_->gameObject()->parent());
  ASSERT_EQ(ui_->rushUI.Get(), parts.hud);
  ASSERT_EQ(ui_->rushView.Get(), parts.view);
  Rush::authoring::RegisterRushPopups(*views_);
  FirstFrame();
  EXPECT_FALSE(parts.root->activeSelf()) << "authored hidden";

  ff::Audio::ClearHistory();
  modeHud_->StartRushInf();
  Seconds(1);
  ASSERT_EQ(ui_->currentType, UIType::rush);
  EXPECT_TRUE(parts.view->IsShown());
  EXPECT_EQ(gm_->playMode, UIType::rush);
  const auto& played = ff::Audio::History();
  EXPECT_NE(std::find(played.begin(), played.end(), "Rush BGM"), played.end());
  EXPECT_TRUE(parts.hud->topUIRush->activeSelf()) << "an endless run";

  // The run is over: 5 rows at the bag's income of 50 a payout.
  rush_->rowPass = 5;
  popups_->OpenRushFinishPopup(5);
  Seconds(0.5f);
  auto list = Popups("RushFinish");
  ASSERT_EQ(list.size(), 1u);
  auto* popup = list[0]->gameObject()->GetComponent<Rush::RushFinishPopup>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->reward, 100);
  const int64_t before = GameManager::Money;
  list[0]->gameObject()->Find("panel/calimBtn")->GetComponent<ff::Button>()->Click();
  EXPECT_EQ(GameManager::Money - before, 100);
  EXPECT_EQ(SaveManager::GetString("Money"), std::to_string(GameManager::Money));
  EXPECT_EQ(ui_->currentType, UIType::start) << "the fade back has begun";

  Seconds(1.5f);
  EXPECT_EQ(ui_->currentType, UIType::merge);
  EXPECT_TRUE(mergeView_->IsShown());
  EXPECT_FALSE(parts.root->activeSelf()) << "the rush HUD is hidden";
  EXPECT_FALSE(rush_->rushGame) << "the run's clone is gone";
  EXPECT_EQ(SaveManager::GetInt("TopRow"), 5);
  EXPECT_TRUE(Popups("RushFinish").empty());
}

}  // namespace
}  // namespace fftest
