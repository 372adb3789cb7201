// The merge scene controller: creation, the first frame with the return reward, the ship display,
// the merge frame, and the saves that keep the time away and the bag through pauses and kills.
// The bag is the ground's view of it (core/merge_bag.h), as a mode hands it over.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/core/scene_ground_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

using GameControllerTest = SceneGroundTest;

ff::DateTime At(int64_t secondsAfterT0) { return kT0 + secondsAfterT0; }
constexpr int64_t kHour = 3600;

// ---- creation and first frame ----

TEST_F(GameControllerTest, CreationRecordsTheStartLoadsTheStateAndTakesItsPlace) {
  SaveManager::Save(42, "Gem");
  SaveManager::Save(1, "FirstPlay");
  ff::Clock::SetStart(At(90));
  // The game state and the controller are made in one batch. No frame runs after EndBatch, so the
  // checks below cover what creation alone has done, the controller's registration in gameCtrl
  // included.
  world_->BeginBatch();
  gm_ = Script::BuildGameState(*world_, {});
  gm_->ApplyContent(*content_);
  auto* ctrl = BuildSceneController(*world_);
  world_->EndBatch();
  EXPECT_EQ(GameManager::startTime, At(90));
  EXPECT_EQ(GameManager::Gem, 42) << "the controller loaded the game state";
  EXPECT_TRUE(gm_->allCellType);
  EXPECT_EQ(gm_->gameCtrl.Get(), ctrl);
}

TEST_F(GameControllerTest, FirstStartGrants200SavesItAndOffersNothing) {
  GameManager::Gem = 0;
  BuildGround();
  // These checks come before the first frame: the grant and its save, and the first BuyCount text,
  // belong to creation, while QuitDate is looked at only once a frame has run.
  EXPECT_EQ(GameManager::Money, 200);
  EXPECT_EQ(SaveManager::GetString("Money"), "200");
  EXPECT_TRUE(SaveManager::HasKey("BuyCount"));
  EXPECT_EQ(GameManager::Gem, 0);
  FirstFrame();
  EXPECT_EQ(OfferedReward(), -1);
  EXPECT_TRUE(Events("Offline Reward").empty());
  EXPECT_EQ(SaveManager::GetString("QuitDate"), ff::Locale::FormatDateTime(kT0))
      << "known running from the first frame on";

  GameManager::Money = 150;  // spent some
  gm_->SaveResources();
  RestartAt(At(60));
  BuildGround();
  FirstFrame();
  EXPECT_EQ(GameManager::Money, 150) << "the first-play money comes once";
}

TEST_F(GameControllerTest, FirstFrameBindsTheBagAndShowsThePlayersShip) {
  // Level 3 sits at index 2, so the shown number below is one less than the saved level. Boosts
  // gives the count at each of a model's two anchors.
  SaveManager::Save(3, "PlayerShip");
  BuildGround();
  FirstFrame();
  EXPECT_EQ(ctrl_->currentBagData, bag_->bag) << "the bag handed over";
  EXPECT_TRUE(ctrl_->isShowShip);
  EXPECT_EQ(ctrl_->onShowShipNum, 2);
  EXPECT_EQ(ActiveModels(), std::vector<int>{3}) << "the model authored showing is put away";
  EXPECT_EQ(Boosts(3), (std::vector<int>{1, 1}));
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 3);
  EXPECT_GE(hud_->updates, 2) << "the HUD was refreshed for the ship";
}

// ---- the return reward ----

struct AwayCase {
  const char* name;
  int64_t awaySeconds;
  // The shortest absence, in hours, that earns an offer: 0.25 is 900 seconds, which qualifies,
  // while 899 does not.
  float rrHour;
  int64_t reward;  // -1: no popup
  // The value expected with the event. It tells the real time away even where the reward is
  // capped: two days give 2880 minutes, though only 8 hours are paid.
  const char* minutes;
};

class ReturnReward : public SceneGroundTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(ReturnReward, IsOfferedForTheTimeSinceTheLastQuit) {
  const AwayCase& c = GetParam();
  content_->rrHour = c.rrHour;
  BuildGround();  // a first play: 200 money, nothing offered
  FirstFrame();
  // Quitting at kT0 stores the instant from which the second run counts. At 5 money a second, 1800
  // seconds away give 9000, and 36000 seconds would give 180000, cut to 144000.
  Quit();
  RestartAt(At(c.awaySeconds));
  BuildGround();
  const int64_t money = GameManager::Money;
  FirstFrame();
  EXPECT_EQ(OfferedReward(), c.reward);
  EXPECT_EQ(GameManager::Money, money) << "paid only on the claim";
  const auto events = Events("Offline Reward");
  // A reward of 0 takes the other branch: with a shortest time of 0 even no absence is offered and
  // sends its event, with mins:0.
  if (c.reward < 0) {
    EXPECT_TRUE(events.empty());
  } else {
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], c.minutes);
  }
}

// The bag pays 50 a payout: 18000 an hour away, capped at 144000 (8 hours).
INSTANTIATE_TEST_SUITE_P(
    Away, ReturnReward,
    ::testing::Values(AwayCase{"HalfAnHourBelowOneHour", kHour / 2, 1.f, -1, ""},
                      AwayCase{"HalfAnHour", kHour / 2, 0.25f, 9000, "mins:30"},
                      AwayCase{"ExactlyTheShortest", kHour / 4, 0.25f, 4500, "mins:15"},
                      AwayCase{"ASecondShort", kHour / 4 - 1, 0.25f, -1, ""},
                      AwayCase{"TenHoursIsTheCap", 10 * kHour, 0.25f, 144000, "mins:600"},
                      AwayCase{"TwoDaysIsTheCap", 48 * kHour, 0.25f, 144000, "mins:2880"},
                      AwayCase{"ClockSetBack", -kHour, 0.25f, -1, ""},
                      AwayCase{"NoShortestTimeOffersZero", 0, 0.f, 0, "mins:0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each start's first frame stores the current time as the new quit time, after the reward has been
// worked out from the old one. A killed run therefore leaves its own start behind, and a pause
// moves the mark forward. The test walks through three starts after the quit at 0 h: at 10 h, then
// killed; at 10.5 h, then paused and killed; and two hours after that pause.
TEST_F(GameControllerTest, AKilledGameNeitherPaysTheSameRewardAgainNorLosesItsTimeAway) {
  BuildGround();
  FirstFrame();
  Quit();  // orderly, at T0

  RestartAt(At(10 * kHour));
  BuildGround();
  FirstFrame();
  EXPECT_EQ(OfferedReward(), 144000);
  Seconds(60);
  // Killed: no quit hooks. Half an hour after that start, only the half hour counts.
  RestartAt(At(10 * kHour + kHour / 2));
  BuildGround();
  FirstFrame();
  EXPECT_EQ(OfferedReward(), 9000) << "not the capped 144000 again";

  // These 120 seconds show which mark counts: two hours from the pause are 7200 seconds and give
  // 36000, while counting from the start would be 7320 seconds and give 36600.
  Seconds(120);
  world_->ApplicationPause(true);  // the player switched away, then the system killed the game
  const ff::DateTime paused = At(10 * kHour + kHour / 2 + 120);
  EXPECT_EQ(SaveManager::GetString("QuitDate"), ff::Locale::FormatDateTime(paused));
  RestartAt(paused + 2 * kHour);
  BuildGround();
  FirstFrame();
  EXPECT_EQ(OfferedReward(), 36000) << "two hours since the pause, not since the start before it";
}

TEST_F(GameControllerTest, ResumingMarksTheGameRunningAgain) {
  BuildGround();
  FirstFrame();
  Seconds(10);
  world_->ApplicationPause(true);
  // Moves the clock without running a frame, as the world stands still while paused. The resume
  // must store this new time, or the three hours would count as time away at the next start.
  ff::Clock::SetStart(At(3 * kHour));  // the phone lay in a pocket for three hours
  world_->ApplicationPause(false);
  EXPECT_EQ(SaveManager::GetString("QuitDate"), ff::Locale::FormatDateTime(At(3 * kHour)));
  Seconds(60);
  // From the resume at 3 h to this start are 3660 seconds, at 5 a second 18300. The minute played
  // after the resume counts too, since running frames do not move the mark.
  RestartAt(At(3 * kHour + 60 + kHour));  // killed a minute later; back an hour after that
  BuildGround();
  FirstFrame();
  EXPECT_EQ(OfferedReward(), 18300) << "an hour and a minute since the game was last running";
}

TEST_F(GameControllerTest, APauseBeforeTheFirstFrameKeepsTheQuitTime) {
  BuildGround();
  FirstFrame();
  Quit();
  RestartAt(At(kHour));
  BuildGround();
  // Before the first frame the old quit time has not yet been used. If this pause or resume stored
  // the current time, the first frame would find no absence and the hour's 18000 would be lost.
  world_->ApplicationPause(true);  // between the scene's build and its first frame
  world_->ApplicationPause(false);
  EXPECT_EQ(SaveManager::GetString("QuitDate"), ff::Locale::FormatDateTime(kT0));
  FirstFrame();
  EXPECT_EQ(OfferedReward(), 18000);
}

struct BadDateCase {
  const char* name;
  const char* writtenIn;  // locale the text was written in; null: the text as given
  const char* text;
};

class UnreadableQuitDate : public SceneGroundTest, public ::testing::WithParamInterface<BadDateCase> {
 protected:
  // The locale is shared by the whole process. Restoring it here rather than in the test body also
  // covers an ASSERT that ends the test early.
  void TearDown() override {
    ff::Locale::Set(previous_);
    SceneGroundTest::TearDown();
  }
  std::string previous_ = ff::Locale::Name();
};

// An unreadable date yields no offer, not a capped one, although ten hours have passed on the
// clock. The start then writes the date anew in the current locale, so the next start can read it.
TEST_P(UnreadableQuitDate, IsNoTimeAwayWithALineAndIsOverwritten) {
  const BadDateCase& c = GetParam();
  ASSERT_TRUE(ff::Locale::Set("de-DE"));
  BuildGround();
  FirstFrame();
  Quit();
  std::string text = c.text;
  if (c.writtenIn) {  // written before the player changed the device's locale
    ASSERT_TRUE(ff::Locale::Set(c.writtenIn));
    text = ff::Locale::FormatDateTime(kT0);
    ASSERT_TRUE(ff::Locale::Set("de-DE"));
  }
  // A save of an earlier version: the local text alone.
  ff::Prefs().DeleteKey("QuitTime");
  SaveManager::Save(text, "QuitDate");
  RestartAt(At(10 * kHour));
  BuildGround();
  ff::Log::StartCapture();
  FirstFrame();
  const auto lines = ff::Log::StopCapture();
  bool named = false;
  for (const auto& l : lines) named = named || (l.rfind("QuitDate: ", 0) == 0 && l.find(text) != std::string::npos);
  EXPECT_TRUE(named) << "a line naming the key and the value";
  EXPECT_EQ(OfferedReward(), -1);
  EXPECT_EQ(SaveManager::GetString("QuitDate"), ff::Locale::FormatDateTime(At(10 * kHour)));
  EXPECT_TRUE(ff::Locale::ParseDateTime(SaveManager::GetString("QuitDate")));
}

INSTANTIATE_TEST_SUITE_P(Dates, UnreadableQuitDate,
                         ::testing::Values(BadDateCase{"OtherLocale", "en-US", ""},
                                           BadDateCase{"NotADate", nullptr, "yesterday"},
                                           BadDateCase{"Empty", nullptr, ""},
                                           BadDateCase{"DayOutOfRange", nullptr, "32.12.2026 10:00:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unreadable "QuitTime" is no instant: a line naming it, the local "QuitDate" beside it is
// read as in a save without it, and the start's instant replaces it.
class UnreadableQuitTime : public SceneGroundTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableQuitTime, FallsBackToTheQuitDateWithALineAndIsOverwritten) {
  const std::string text = GetParam();
  BuildGround();
  FirstFrame();
  Quit();
  // Only QuitTime is spoiled. The QuitDate that Quit stored beside it still says kT0 and serves as
  // the fallback.
  SaveManager::Save(text, "QuitTime");
  RestartAt(At(10 * kHour));
  BuildGround();
  ff::Log::StartCapture();
  FirstFrame();
  const auto lines = ff::Log::StopCapture();
  bool named = false;
  // The value must stand between quotes, so a line with a longer value that merely contains it
  // does not count.
  for (const auto& l : lines) named = named || (l.rfind("QuitTime: ", 0) == 0 && l.find('"' + text + '"') != std::string::npos);
  EXPECT_TRUE(named) << "a line naming the key and the value";
  EXPECT_EQ(OfferedReward(), 144000) << "ten hours since the QuitDate";
  EXPECT_EQ(SaveManager::GetString("QuitTime"), std::to_string(ff::Clock::LocalToUtc(At(10 * kHour))));
}

// The whole text has to be a number in range: digits followed by a letter are refused rather than
// read up to the letter, and twenty nines do not fit 64 bits.
INSTANTIATE_TEST_SUITE_P(Texts, UnreadableQuitTime,
                         ::testing::Values("yesterday", "", "-5", "1797760800x", "99999999999999999999",
                                           "253402300800"));

// ---- saves at a pause and at the quit ----

enum class Leave { Pause, Quit };

class LeavingSaves : public SceneGroundTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeavingSaves, MoneyCountsAndTheBagGoTogetherWithTheTime) {
  BuildGround();
  FirstFrame();
  Seconds(10);
  GameManager::Money = 12345;
  GameManager::Gem = 7;
  gm_->allCellType->itemList[0].buyCount = 3;
  if (GetParam() == Leave::Pause)
    world_->ApplicationPause(true);
  else
    Quit();
  EXPECT_EQ(SaveManager::GetString("Money"), "12345");
  EXPECT_EQ(SaveManager::GetInt("Gem"), 7);
  EXPECT_EQ(SaveManager::GetString("BuyCount").substr(0, 4), "3,0,");
  EXPECT_EQ(SaveManager::GetString("QuitDate"), ff::Locale::FormatDateTime(At(10)));
  EXPECT_EQ(bag_->saves, 1) << "the bag saved with the rest";
  // quitDateAtSave is the QuitDate the bag found while it was being saved. It equals the new time
  // only if the time was written first.
  EXPECT_EQ(bag_->quitDateAtSave, ff::Locale::FormatDateTime(At(10))) << "after the time, in the same save";

  RestartAt(At(20));  // whatever came after, the next start has it all
  BuildGround();
  EXPECT_EQ(GameManager::Money, 12345);
  EXPECT_EQ(gm_->allCellType->itemList[0].buyCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Occasions, LeavingSaves, ::testing::Values(Leave::Pause, Leave::Quit),
                         [](const auto& info) { return info.param == Leave::Pause ? "Pause" : "Quit"; });

TEST_F(GameControllerTest, ResumingWritesOnlyTheTime) {
  BuildGround();
  FirstFrame();
  // The 200 in the save is the first-play grant. A resume that saved everything would replace it
  // with 999.
  GameManager::Money = 999;
  world_->ApplicationPause(false);
  EXPECT_EQ(SaveManager::GetString("Money"), "200");
}

// ---- the ship display ----

TEST_F(GameControllerTest, ShowingTheShownShipAgainAddsNoBoost) {
  BuildGround();
  FirstFrame();
  ASSERT_EQ(Boosts(1), (std::vector<int>{1, 1}));
  // Level 1 is the ship shown without a saved PlayerShip. Showing it again must neither add a
  // boost nor leave the anchors bare after the frame in which removals take effect.
  for (int tap = 0; tap < 3; ++tap) ctrl_->ChangePlayerShip(Ship(1));
  EXPECT_EQ(Boosts(1), (std::vector<int>{1, 1}));
  Frames(1);
  EXPECT_EQ(Boosts(1), (std::vector<int>{1, 1}));
  ff::GameObject* anchor = Model(1)->Find("BoostPoint/Anchor0");
  ASSERT_EQ(anchor->ChildCount(), 1u);
  EXPECT_EQ(anchor->GetChild(0)->name, "Boost");
  EXPECT_EQ(anchor->GetChild(0)->transform.localPosition, (ff::Vector3{0, 0, -1})) << "the template's placement";
}

TEST_F(GameControllerTest, AnotherShipShowsItsModelAloneAndTakesTheBoostsAlong) {
  BuildGround();
  FirstFrame();
  const int updates = hud_->updates;
  ctrl_->ChangePlayerShip(Ship(3));
  EXPECT_EQ(ActiveModels(), std::vector<int>{3});
  EXPECT_EQ(ctrl_->onShowShipNum, 2);
  EXPECT_EQ(Boosts(3), (std::vector<int>{1, 1}));
  EXPECT_EQ(Boosts(1), (std::vector<int>{0, 0}));
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 3);
  EXPECT_EQ(hud_->updates, updates + 1);
  Frames(1);
  EXPECT_EQ(Model(1)->Find("BoostPoint/Anchor0")->ChildCount(), 0u) << "removed at the end of the frame";

  // Three taps in one frame: the last one counts, with one boost per anchor.
  ctrl_->ChangePlayerShip(Ship(2));
  // Level 2 is left and shown again within the frame. Its first boosts are still waiting for
  // removal then, so the second showing has to attach new ones, and the frame's end must take only
  // the old.
  ctrl_->ChangePlayerShip(Ship(3));
  ctrl_->ChangePlayerShip(Ship(2));
  Frames(1);
  EXPECT_EQ(ActiveModels(), std::vector<int>{2});
  for (int lv = 1; lv <= kModels; ++lv)
    for (ff::GameObject* anchor : Model(lv)->Find("BoostPoint")->children())
      EXPECT_EQ(anchor->ChildCount(), lv == 2 ? 1u : 0u) << "level " << lv;
}

TEST_F(GameControllerTest, AShipLevelWithoutAModelShowsNoneWithALine) {
  BuildGround();
  FirstFrame();
  ff::Log::StartCapture();
  ctrl_->ChangePlayerShip(Ship(6));
  const bool logged = ff::Log::Captured("ShowShip: the ship display has no model for ship level 6 (4 models)");
  ff::Log::StopCapture();
  EXPECT_TRUE(logged);
  EXPECT_TRUE(ActiveModels().empty());
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 6) << "the ship is the player's all the same";
  ctrl_->HideShip();  // nothing shown: nothing to hide
  ctrl_->ChangePlayerShip(Ship(2));
  EXPECT_EQ(ActiveModels(), std::vector<int>{2});
  EXPECT_EQ(Boosts(2), (std::vector<int>{1, 1}));
}

TEST_F(GameControllerTest, HidingLeavesNoModelAndNoBoost) {
  BuildGround();
  FirstFrame();
  ctrl_->HideShip();
  Frames(1);
  EXPECT_TRUE(ActiveModels().empty());
  EXPECT_EQ(Model(1)->Find("BoostPoint/Anchor1")->ChildCount(), 0u);
}

// ---- the merge frame ----

TEST_F(GameControllerTest, MoneyOnlyInMergeShownAndTheTurntableOnlyInMerge) {
  struct Case {
    // mode goes to ui_->currentType and shown to gm_->playMode. Money needs both to be merge,
    // whereas the turntable needs only the mode to be merge and isShowShip to be set.
    UIType mode, shown;
    bool turning;
    bool pays, turns;
  } cases[] = {
      {UIType::merge, UIType::merge, true, true, true},
      {UIType::merge, UIType::merge, false, true, false},  // the player holds the ship
      {UIType::merge, UIType::rush, true, false, true},    // the merge HUD is not the one shown
      {UIType::start, UIType::merge, true, false, false},  // a fade
      {UIType::rush, UIType::merge, true, false, false},
  };
  BuildGround();
  FirstFrame();
  for (const auto& c : cases) {
    ui_->currentType = c.mode;
    gm_->playMode = c.shown;
    ctrl_->isShowShip = c.turning;
    const int64_t money = GameManager::Money;
    const int64_t shown = bag_->paid;
    const float angle = TurntableY();
    Seconds(2);
    const std::string at = "mode " + std::to_string(static_cast<int>(c.mode)) + ", shown " +
                           std::to_string(static_cast<int>(c.shown)) + ", turning " + std::to_string(c.turning);
    EXPECT_EQ(GameManager::Money - money, c.pays ? 100 : 0) << at;
    EXPECT_EQ(bag_->paid - shown, c.pays ? 100 : 0) << at << ": each payout shown on the bag";
    // Two seconds at 32 degrees a second turn it by 64 degrees, no full circle, so any turning
    // changes the angle.
    EXPECT_EQ(TurntableY() != angle, c.turns) << at;
  }
}

TEST_F(GameControllerTest, TheTurntableTurnsAboutTheVerticalKeepingItsTilt) {
  BuildGround();
  FirstFrame();
  // Three seconds give 96 degrees about y. Turning about the display's own tilted axis would
  // disturb the 26 of x and the 0 of z.
  Seconds(3);  // 32 degrees a second
  const ff::Vector3 e = display_->transform.EulerAngles();
  EXPECT_NEAR(e.x, 26.f, 0.01f);
  EXPECT_NEAR(e.y, 96.f, 0.05f);
  EXPECT_NEAR(e.z, 0.f, 0.01f);
}

TEST_F(GameControllerTest, MergeFramesAllocateNothing) {
  content_ = MakeContent(14, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  BuildGround();
  FirstFrame();
  Seconds(2);  // every cell has paid once
  // The count starts only after the first payouts, so memory taken once on first use is not
  // charged to the steady frames.
  const long before = AllocationCount();
  Seconds(3);
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_GT(bag_->paid, 0);
}

}  // namespace
}  // namespace fftest
