// The merge popups pay once and close: the unlock popup's plain and video claims, the return
// reward, and the sign-in popup.
#include <gtest/gtest.h>

#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

// Runs the popups on the real merge screen, with video requests held in videos_ until a test
// answers them, so each moment between asking and reward can be checked.
class PopupsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    videos_.Install();
  }
  // The screen, the popups registered, and one of them shown.
  template <class T>
  T* Open(const char* name) {
    // gm_ is null until the screen exists, so the first Open builds it and registers the popups,
    // and later ones in the same test reuse both. Values a popup shows must be saved before that
    // first call.
    if (!gm_) {
      BuildScreen();
      UIx::authoring::RegisterMergePopups(*views_);
    }
    ff::Popup* popup = views_->GetPopup(name);
    if (!popup) return nullptr;
    popup->Show(true);
    // One frame lets the popup start and lay itself out before its texts are read or its buttons
    // tapped.
    Frame();
    return popup->gameObject()->GetComponent<T>();
  }
  // Not a plain query: it runs 0.3 seconds for the closing to finish, and that time counts towards
  // whatever the test checks next.
  bool Gone(const char* name) {
    Seconds(0.3f);
    return Find(name) == nullptr;
  }
  ff::GameObject* In(const char* popup, const char* part) {
    return world_->FindObject(std::string(popup) + "/" + part);
  }
};

TEST_F(PopupsTest, TheUnlockPopupPresentsTheLevelJustReached) {
  // The saved top level is one behind the shown one: 4 saved presents ship 5, with power 25 and
  // shield 50, while the event reports the saved 4.
  SaveManager::Save(4, "TopLv");
  auto* p = Open<Popups::NewLockPopup>("NewLock");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->itemLv->text, "5");
  EXPECT_EQ(p->exploerText->text, "Ship 5");
  EXPECT_EQ(p->impactText->text, "Power: 25");
  EXPECT_EQ(p->ctrlAbliText->text, "Shield: 50");
  EXPECT_EQ(EventValues("Merge Unlock"), std::vector<std::string>{"rank:4"});
  EXPECT_EQ(p->gem, content_->ui.newLockGem);
  for (const char* part : {"itemLv", "exploerText", "impactText", "ctrlAbliText", "claimBtn", "rvClaim"})
    EXPECT_TRUE(In("NewLock", part)) << part;
}

TEST_F(PopupsTest, APlainClaimPaysOnceSavesAndCloses) {
  auto* p = Open<Popups::NewLockPopup>("NewLock");
  ASSERT_TRUE(p);
  GameManager::Gem = 200;
  // Puts a ship in the bag, so the save check below can tell whether the claim writes the bag
  // along with the gems.
  ShowBag({0, 2});
  ff::Log::StartCapture();
  auto* claim = In("NewLock", "claimBtn")->GetComponent<ff::Button>();
  // Four ways to claim: two clicks in one frame, a direct call and a tap on the closing popup.
  // Together they may pay 10 once, 200 to 210.
  claim->Click();
  claim->Click();  // two presses in one frame
  p->Claim();
  Tap(In("NewLock", "claimBtn"));  // a late tap
  EXPECT_TRUE(ff::Log::Captured("RV :210"));
  ff::Log::StopCapture();
  EXPECT_EQ(GameManager::Gem, 210);
  EXPECT_EQ(SaveManager::GetInt("Gem"), 210);
  EXPECT_EQ(SaveManager::GetString("MergeBag"), "0,2,0,0,0,0,0,0,0,0,0,0,") << "the bag with it";
  // The balance and the save change at once, but the HUD text waits for the flying gems, so the
  // text must not be used to tell what the player owns.
  EXPECT_EQ(Find("gemText")->GetComponent<ff::UIText>()->text, "200") << "the gems are still flying";
  EXPECT_TRUE(Gone("NewLock"));
  Seconds(0.7f);
  EXPECT_EQ(Find("gemText")->GetComponent<ff::UIText>()->text, "210") << "every gem has landed";
}

TEST_F(PopupsTest, AWatchedVideoPays30Once) {
  auto* p = Open<Popups::NewLockPopup>("NewLock");
  ASSERT_TRUE(p);
  GameManager::Gem = 200;
  Tap(In("NewLock", "rvClaim"));
  // While a request is open, a second press must not ask again, or two rewards could come back for
  // one popup.
  p->ClaimRV();  // pressed again while the video plays
  ASSERT_EQ(videos_.requests.size(), 1u);
  EXPECT_EQ(EventValues("Show Ad Rv"), std::vector<std::string>{"number:1"}) << "sent when the video is asked for";
  EXPECT_EQ(GameManager::Gem, 200) << "nothing before the video's reward";
  EXPECT_EQ(p->gem, content_->ui.newLockGem) << "the plain claim keeps its amount meanwhile";
  videos_.Watch();
  EXPECT_EQ(GameManager::Gem, 230);
  EXPECT_EQ(SaveManager::GetInt("Gem"), 230);
  // The video has paid its 30, so the plain claim, though called directly, adds nothing: 230 and
  // not 240.
  p->Claim();
  EXPECT_EQ(GameManager::Gem, 230);
  EXPECT_TRUE(Gone("NewLock"));
}

TEST_F(PopupsTest, NoVideoReadyClosesWithNothing) {
  auto* p = Open<Popups::NewLockPopup>("NewLock");
  ASSERT_TRUE(p);
  GameManager::Gem = 200;
  ff::Log::StartCapture();
  p->ClaimRV();
  // An unlock popup with no video ready closes unpaid, and the plain claim goes with it. The
  // sign-in popup stays open in the same situation.
  videos_.NoneReady();
  EXPECT_TRUE(ff::Log::Captured("RV Fail:200"));
  ff::Log::StopCapture();
  EXPECT_EQ(GameManager::Gem, 200);
  p->Claim();
  EXPECT_EQ(GameManager::Gem, 200) << "closed: the plain claim is gone too";
  EXPECT_TRUE(Gone("NewLock"));
}

TEST_F(PopupsTest, AVideoThatNeverAnswersLeavesThePlainClaimAsItWas) {
  // Comes after SetUp has installed the held videos, so it removes them again.
  Monetize::AdManager::ResetForTests();  // no ad SDK at all: the request goes nowhere
  auto* p = Open<Popups::NewLockPopup>("NewLock");
  ASSERT_TRUE(p);
  GameManager::Gem = 0;
  Tap(In("NewLock", "rvClaim"));
  Seconds(1.f);
  EXPECT_EQ(GameManager::Gem, 0);
  // A pending flag left set here would block the plain claim for good, as no answer will ever
  // clear it.
  EXPECT_FALSE(p->videoPending()) << "with no video service the press does nothing";
  EXPECT_TRUE(EventValues("Show Ad Rv").empty()) << "no video was asked for";
  Tap(In("NewLock", "claimBtn"));
  EXPECT_EQ(GameManager::Gem, content_->ui.newLockGem) << "not the video's 30";
  EXPECT_TRUE(Gone("NewLock"));
}

TEST_F(PopupsTest, AfterAVideoClosedEarlyTheUnlockVideoTriesAgain) {
  auto* p = Open<Popups::NewLockPopup>("NewLock");
  ASSERT_TRUE(p);
  GameManager::Gem = 0;
  Tap(In("NewLock", "rvClaim"));
  ASSERT_EQ(videos_.requests.size(), 1u);
  // Closing early has to clear the pending state and leave the button usable. The answered request
  // stays in the list, so the retry is the second one, answered by index 1.
  videos_.CloseEarly(0);
  EXPECT_EQ(GameManager::Gem, 0) << "no reward without the video's reward";
  EXPECT_FALSE(p->videoPending());
  EXPECT_TRUE(In("NewLock", "rvClaim")->GetComponent<ff::Button>()->interactable);
  Tap(In("NewLock", "rvClaim"));
  ASSERT_EQ(videos_.requests.size(), 2u) << "the retry asks for a video";
  videos_.Watch(1);
  EXPECT_EQ(GameManager::Gem, Popups::NewLockPopup::kVideoGems);
  EXPECT_TRUE(Gone("NewLock"));
}

TEST_F(PopupsTest, AVideoRewardAfterThePlainClaimPaysNothingMore) {
  auto* p = Open<Popups::NewLockPopup>("NewLock");
  ASSERT_TRUE(p);
  GameManager::Gem = 0;
  p->ClaimRV();
  // The plain claim is allowed while the video is open and settles the popup at 10 gems. The
  // reward arriving afterwards finds it settled and must not add its 30.
  p->Claim();
  EXPECT_EQ(GameManager::Gem, 10);
  videos_.Watch();
  EXPECT_EQ(GameManager::Gem, 10);
  Seconds(0.3f);
  videos_.requests.clear();
  EXPECT_FALSE(Find("NewLock"));
}

TEST_F(PopupsTest, TheReturnRewardPaysOnceSavesAndCloses) {
  auto* p = Open<Popups::OfflineRewardPopup>("OfflineReward");
  ASSERT_TRUE(p);
  // The popup does not work out the amount itself: it has to be given before the claim, which then
  // pays what was set.
  p->ShowReturnReward(5000);  // as the popup manager fills it in
  EXPECT_EQ(In("OfflineReward", "moneyText")->GetComponent<ff::UIText>()->text, "5K");
  GameManager::Money = 300;
  ShowBag({1});
  auto* claim = In("OfflineReward", "claimBtn")->GetComponent<ff::Button>();
  claim->Click();
  claim->Click();
  p->Claim();  // bound elsewhere too
  // Three claims, one payment: 300 + 5000 = 5300. Money and bag are both in the save before the
  // popup has closed.
  EXPECT_EQ(GameManager::Money, 5300);
  EXPECT_EQ(SaveManager::GetString("Money"), "5300");
  EXPECT_EQ(SaveManager::GetString("MergeBag"), "1,0,0,0,0,0,0,0,0,0,0,0,");
  EXPECT_EQ(Find("moneyText")->GetComponent<ff::UIText>()->text, "300") << "the coins are still flying";
  EXPECT_TRUE(Gone("OfflineReward"));
  Seconds(0.7f);
  EXPECT_EQ(Find("moneyText")->GetComponent<ff::UIText>()->text, "5.3K") << "every coin has landed";
  EXPECT_EQ(GameManager::Money, 5300);
}

struct ReturnRewardCase {
  const char* name;
  int64_t amount;
  const char* shown;  // in the money format: one decimal of the unit, cut, not rounded
};

// Lets GoogleTest name the case in a failure message instead of dumping the struct's bytes.
void PrintTo(const ReturnRewardCase& c, std::ostream* os) { *os << c.name; }

class ReturnRewardShown : public PopupsTest, public ::testing::WithParamInterface<ReturnRewardCase> {};

TEST_P(ReturnRewardShown, TheAuthoredPopupKeepsTheRewardAndWritesItInTheMoneyFormat) {
  const ReturnRewardCase& c = GetParam();
  auto* p = Open<Popups::OfflineRewardPopup>("OfflineReward");
  ASSERT_TRUE(p);
  // Called through the base type, so the test also covers that the popup overrides the interface
  // by which it is reached.
  ReturnRewardView* view = p;  // the popup manager's way in
  view->ShowReturnReward(c.amount);
  EXPECT_EQ(p->reward, c.amount);
  EXPECT_EQ(In("OfflineReward", "moneyText")->GetComponent<ff::UIText>()->text, c.shown);
}

// 1,590,000 is 1.59 million and reads "1.5M", where rounding would give "1.6M". Exactly 1000 is
// still written in full, and 5000 drops its zero decimal to read "5K".
INSTANTIATE_TEST_SUITE_P(Popups, ReturnRewardShown,
                         ::testing::Values(ReturnRewardCase{"thousands", 5000, "5K"},
                                           ReturnRewardCase{"nothing", 0, "0"},
                                           ReturnRewardCase{"under_a_thousand", 999, "999"},
                                           ReturnRewardCase{"a_thousand_is_not_yet_K", 1000, "1000"},
                                           ReturnRewardCase{"millions_cut", 1'590'000, "1.5M"},
                                           ReturnRewardCase{"billions", 1'234'567'890, "1.2B"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupsTest, TheSignInPopupClosesDirectlyOrAfterAVideo) {
  auto* p = Open<Popups::SignPopup>("SignPopup");
  ASSERT_TRUE(p);
  // Taken after the popup is open, because this popup gives nothing by either route and both
  // balances must come out unchanged.
  const int64_t money = GameManager::Money;
  const int32_t gems = GameManager::Gem;
  Tap(In("SignPopup", "rvClaim"));
  ASSERT_EQ(videos_.requests.size(), 1u);
  videos_.NoneReady();
  Seconds(0.3f);
  EXPECT_TRUE(Find("SignPopup")) << "no video ready: it stays";
  Tap(In("SignPopup", "rvClaim"));
  ASSERT_EQ(videos_.requests.size(), 2u);
  videos_.Watch(1);
  EXPECT_TRUE(Gone("SignPopup"));
  EXPECT_EQ(GameManager::Money, money);
  EXPECT_EQ(GameManager::Gem, gems);

  // The popup is gone by now, so this also checks that it can be opened a second time from the
  // same registration.
  auto* again = Open<Popups::SignPopup>("SignPopup");
  ASSERT_TRUE(again);
  Tap(In("SignPopup", "claimBtn"));
  EXPECT_TRUE(Gone("SignPopup"));
}

TEST_F(PopupsTest, TheMergeThatReachesANewLevelOpensTheUnlockPopup) {
  BuildScreen();
  UIx::authoring::RegisterMergePopups(*views_);
  ShowBag({1, 1});
  Drag(SlotCentre(0), SlotCentre(1));
  // The fixture's popup manager counts the call and opens nothing, so the test shows the popup
  // itself below.
  ASSERT_EQ(popups_->mergeNewOpened, 1);
  // What the popup manager does on that call.
  ff::Popup* shown = views_->GetPopup("NewLock");
  shown->Show(true);
  Frame();
  auto* p = shown->gameObject()->GetComponent<Popups::NewLockPopup>();
  EXPECT_EQ(p->itemLv->text, "2");
  EXPECT_EQ(p->exploerText->text, "Ship 2");
  // The merge of two level 1 ships reaches level 2, and the event again carries one less than the
  // level shown.
  EXPECT_EQ(EventValues("Merge Unlock"), std::vector<std::string>{"rank:1"});
}

}  // namespace
}  // namespace fftest
