// The result popups of a run, as the popup manager opens them: what each way out pays and
// saves, that a run ends once whatever is pressed, that the video doubles only when its reward
// arrives, and what the popups show.
#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/analytics_sdk.h"
#include "tests/rush/ship/hud_fixture.h"

namespace fftest {
namespace {

// Opens the endless or the stage result popup over a started run, takes its ways out and checks
// the money, the save, the game over and the texts. Finish() has to come first: it notes the
// balance, opens the popup and sets finish_ or stage_, which Press() and Paid() then work from.
// Video answers are held in videos_ until the test hands them over, so a press can be put before
// or after them. Tests that loop close their popup and step 30 frames before the next round.
constexpr int32_t kRows = 12;
constexpr int64_t kReward = 480;  // 0.4 x 12 rows x an income of 100

class ResultPopupTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    BuildHud(/*popups=*/true);
    gm_->SetAllItemReward(100);
    // A true comparison adds 1, so fades_ counts the Fade events and passes over the others.
    ff::ViewSystem::Instance()->AddListener("", [this](std::string_view e) { fades_ += e == "Fade"; });
  }

  // A run that has just ended and opened its popup; returns the popup's object.
  ff::GameObject* Finish(bool stage, int32_t rows = kRows, bool isClear = false) {
    StartRun();
    ShowRush(stage);
    StartControl();
    Frame();
    // Reset once the run has started but before the popup opens, so that a fade or a payment from
    // the start is not taken for the popup's.
    fades_ = 0;
    money_ = GameManager::Money;
    if (stage)
      popupManager_->OpenRushStageFinishPopup(rows, isClear);
    else
      popupManager_->OpenRushFinishPopup(rows);
    ff::GameObject* popup = LastPopup(stage ? "StageOver" : "RushFinish");
    Frames(30);  // shown: its buttons take taps
    // The popup carries one of the two components, so the other pointer becomes null. This also
    // drops the pointer left from an earlier round, whose popup is gone by now.
    finish_ = popup ? popup->GetComponent<Rush::RushFinishPopup>() : nullptr;
    stage_ = popup ? popup->GetComponent<Rush::RushStagePopup>() : nullptr;
    return popup;
  }
  ff::GameObject* LastPopup(std::string_view name) {
    ff::GameObject* last = nullptr;
    // A popup marked for destruction can still be a child of the layer, so it is passed over.
    // Among several matches the last child wins.
    for (ff::GameObject* ch : views_->popupLayer()->children())
      if (auto* p = ch->GetComponent<ff::Popup>(); p && p->popupName == name && !ch->destroyPending()) last = ch;
    return last;
  }
  // Presses a button of the open popup by its name, as a tap does.
  void Press(const char* name) {
    // stage_ is used without a check when finish_ is null, so a popup must have been opened by
    // Finish().
    ff::GameObject* popup = finish_ ? finish_->gameObject() : stage_->gameObject();
    ff::GameObject* b = popup->Find(std::string("panel/") + name);
    // ASSERT_TRUE returns from this helper only: a missing button fails the test, yet the caller's
    // next steps still run.
    ASSERT_TRUE(b) << name;
    b->GetComponent<ff::Button>()->Click();
  }
  int64_t Paid() const { return GameManager::Money - money_; }
  // Three signs together: the manager has let go of its clone, the game manager's message is the
  // one for merging, and the UI is back at its start type.
  bool RunEnded() const { return !rush_->rushGame && gm_->gameMsg == "StartMerge" && ui_->currentType == UIType::start; }

  int fades_ = 0;  // game overs: each one starts the fade back to merge
  // The balance just before the popup opened, from which Paid() measures.
  int64_t money_ = 0;
  Rush::RushFinishPopup* finish_ = nullptr;
  Rush::RushStagePopup* stage_ = nullptr;
  HeldVideos videos_;
};

TEST_F(ResultPopupTest, EveryWayOutPaysItsShareSavesAndEndsTheRun) {
  struct Case {
    const char* name;
    bool stage;
    bool adService;
    std::function<void()> leave;
    int64_t paid;
  } cases[] = {
      {"endless: claim", false, true, [this] { Press("calimBtn"); }, kReward},
      {"endless: video watched", false, true, [this] { Press("rvBtn"), videos_.Watch(); }, 2 * kReward},
      {"endless: no video ready", false, true, [this] { Press("rvBtn"), videos_.NoneReady(); }, kReward},
      {"stage: claim", true, true, [this] { Press("claimBtn"); }, kReward},
      {"stage: video watched", true, true, [this] { Press("rvClaim"), videos_.Watch(); }, 2 * kReward},
      {"stage: no video ready", true, true, [this] { Press("rvClaim"), videos_.NoneReady(); }, kReward},
      {"stage: back", true, true, [this] { Press("backButton"); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the service that the case before installed, so it has to come ahead of Install().
    Monetize::AdManager::ResetForTests();
    // Old requests are cleared so that only this popup's request is there to be answered.
    videos_.requests.clear();
    if (c.adService) videos_.Install();
    ASSERT_TRUE(Finish(c.stage));
    ASSERT_TRUE(c.stage ? static_cast<bool>(stage_) : static_cast<bool>(finish_));
    c.leave();
    // A watched video pays 2 x 480 = 960, a claim or an unready video 480, and back 0.
    EXPECT_EQ(Paid(), c.paid);
    EXPECT_EQ(SaveManager::GetString("Money"), std::to_string(GameManager::Money)) << "saved with the payment";
    EXPECT_EQ(fades_, 1) << "one game over";
    EXPECT_TRUE(RunEnded());
    EXPECT_FALSE(gm_->isRushStage) << "the stage mode is left";
    // The names of both popups' buttons are in one list; Find() gives null for those of the other
    // popup and they are skipped. This runs before the closing frames, while the popup object
    // still exists.
    for (const char* b : {"calimBtn", "rvBtn", "claimBtn", "rvClaim", "backButton"})
      if (ff::GameObject* go = (c.stage ? stage_->gameObject() : finish_->gameObject())->Find(std::string("panel/") + b)) {
        EXPECT_FALSE(go->GetComponent<ff::Button>()->interactable) << b << ": nothing more to press";
      }
    Frames(30);
    EXPECT_FALSE(LastPopup(c.stage ? "StageOver" : "RushFinish")) << "the popup has gone";
    EXPECT_FALSE(parts_.view->IsShown()) << "the rush view is hidden";
  }
}

TEST_F(ResultPopupTest, WithNoAdServiceAVideoPressDoesNothingAndThePlainClaimStillPays) {
  Monetize::AdManager::ResetForTests();  // no ad SDK at all
  for (bool stage : {false, true}) {
    SCOPED_TRACE(stage ? "stage" : "endless");
    ASSERT_TRUE(Finish(stage));
    Press(stage ? "rvClaim" : "rvBtn");
    // Gives a late payment or fade time to appear before the zeros are checked.
    Frames(30);
    EXPECT_EQ(Paid(), 0);
    EXPECT_EQ(fades_, 0) << "the run goes on to its popup's next way out";
    EXPECT_FALSE(stage ? stage_->VideoPending() : finish_->VideoPending()) << "nothing was asked for";
    EXPECT_FALSE(stage ? stage_->Closed() : finish_->Closed());
    EXPECT_TRUE(LastPopup(stage ? "StageOver" : "RushFinish")) << "the popup stays";
    // The press without a service left the popup open, so this claim is its first way out and pays
    // the full 480.
    Press(stage ? "claimBtn" : "calimBtn");
    EXPECT_EQ(Paid(), kReward);
    EXPECT_TRUE(RunEnded());
    Frames(30);
  }
}

// The first way out that closes the popup settles the amount. Two video presses and a reward make
// one request and pay 960; a claim followed by the reward pays 480, because the popup was already
// closed when the reward came.
TEST_F(ResultPopupTest, ARunEndsOnceWhateverIsPressed) {
  videos_.Install();
  struct Case {
    const char* name;
    bool stage;
    std::function<void()> presses;
    int64_t paid;
    size_t videoRequests;
  } cases[] = {
      {"claim tapped twice in one frame", false,
       [this] { Press("calimBtn"), Press("calimBtn"); }, kReward, 0},
      {"claim, then the video button", false, [this] { Press("calimBtn"), Press("rvBtn"); },
       kReward, 0},
      {"the video button twice, then its reward", false,
       [this] { Press("rvBtn"), Press("rvBtn"), videos_.Watch(); }, 2 * kReward, 1},
      {"the video's reward delivered twice", false,
       [this] {
         Press("rvBtn");
         // Copied out of the request, so that it can be called again after the first call has
         // closed the popup.
         auto reward = videos_.requests.at(0).reward;
         reward();
         reward();
       },
       2 * kReward, 1},
      {"no video ready, then a reward after all", false,
       [this] {
         Press("rvBtn");
         // Taken before NoneReady() answers the request. That answer pays the 480 and closes the
         // popup, and the late reward must add nothing.
         auto reward = videos_.requests.at(0).reward;
         videos_.NoneReady();
         reward();
       },
       kReward, 1},
      {"a video closed early, then claim, then its reward", false,
       [this] { Press("rvBtn"), Press("calimBtn"), videos_.Watch(); }, kReward, 1},
      // Bindings by name reach the operations without a button in between.
      {"claimed twice by name", false, [this] { finish_->Claim(), finish_->Claim(); }, kReward, 0},
      {"the video asked for twice by name, then its reward", false,
       [this] { finish_->ClaimRV(), finish_->ClaimRV(), videos_.Watch(); }, 2 * kReward, 1},
      {"claimed by name, then the video by name", false, [this] { finish_->Claim(), finish_->ClaimRV(); }, kReward, 0},
      {"stage: back by name, then claim by name", true, [this] { stage_->Back(), stage_->Claim(); }, 0, 0},
      {"stage: claimed twice by name", true, [this] { stage_->Claim(), stage_->Claim(); }, kReward, 0},
      {"stage: the video twice by name, none ready, then claim", true,
       [this] { stage_->RVClaim(), stage_->RVClaim(), videos_.NoneReady(), stage_->Claim(); }, kReward, 1},
      {"claimed, then the run ended by name", false, [this] { finish_->Claim(), finish_->RushEnd(); }, kReward, 0},
      {"stage: claimed by name, then back by name", true, [this] { stage_->Claim(), stage_->Back(); }, kReward, 0},
      {"the run ended by name, then claim", false,
       [this] { finish_->RushEnd(), Press("calimBtn"); }, 0, 0},
      {"stage: claim and back in one frame", true, [this] { Press("claimBtn"), Press("backButton"); },
       kReward, 0},
      {"stage: back, then claim", true, [this] { Press("backButton"), Press("claimBtn"); }, 0, 0},
      {"stage: the video watched, then back", true,
       [this] { Press("rvClaim"), videos_.Watch(), Press("backButton"); }, 2 * kReward, 1},
      {"stage: a video closed early, then back, then its reward", true,
       [this] { Press("rvClaim"), Press("backButton"), videos_.Watch(); }, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The service is installed once, ahead of the loop, so only the requests need clearing for the
    // count below.
    videos_.requests.clear();
    ASSERT_TRUE(Finish(c.stage));
    c.presses();
    EXPECT_EQ(Paid(), c.paid);
    // Catches a second game over even where it would pay nothing, as with back after a claim.
    EXPECT_EQ(fades_, 1) << "one game over";
    EXPECT_EQ(videos_.requests.size(), c.videoRequests);
    EXPECT_TRUE(RunEnded());
    Frames(30);
  }
}

TEST_F(ResultPopupTest, AVideoClosedEarlyLeavesThePlainRewardToClaim) {
  videos_.Install();
  for (bool stage : {false, true}) {
    SCOPED_TRACE(stage ? "stage" : "endless");
    videos_.requests.clear();
    ASSERT_TRUE(Finish(stage));
    Press(stage ? "rvClaim" : "rvBtn");  // the video plays and is closed: no answer comes
    // The request stays unanswered from here on, and the claim below must pay the plain reward all
    // the same.
    ASSERT_EQ(videos_.requests.size(), 1u);
    EXPECT_EQ(Paid(), 0);
    EXPECT_EQ(fades_, 0) << "the popup stays open";
    // Had the press itself doubled the field, the claim would pay 960.
    EXPECT_EQ(stage ? stage_->reward : finish_->reward, kReward) << "nothing doubled before the reward";
    EXPECT_FALSE((stage ? stage_->rvClaim : finish_->rvBtn)->interactable) << "the video was used";
    Press(stage ? "claimBtn" : "calimBtn");
    EXPECT_EQ(Paid(), kReward);
    Frames(30);
  }
}

TEST_F(ResultPopupTest, AfterAVideoClosedEarlyTheVideoButtonTriesAgain) {
  videos_.Install();
  for (bool stage : {false, true}) {
    SCOPED_TRACE(stage ? "stage" : "endless");
    videos_.requests.clear();
    ASSERT_TRUE(Finish(stage));
    const char* rv = stage ? "rvClaim" : "rvBtn";
    Press(rv);
    // Here the popup is told of the close, which ends its wait and lets the button ask again. In
    // the test above it is told nothing and the button stays off.
    videos_.CloseEarly(0);
    EXPECT_EQ(Paid(), 0) << "no reward without the video's reward";
    EXPECT_FALSE(stage ? stage_->VideoPending() : finish_->VideoPending());
    EXPECT_EQ(fades_, 0) << "the popup stays open";
    Press(rv);
    ASSERT_EQ(videos_.requests.size(), 2u) << "the retry asks for a video";
    // Index 1 is the retry; request 0 was answered by the close.
    videos_.Watch(1);
    EXPECT_EQ(Paid(), 2 * kReward);
    EXPECT_EQ(fades_, 1);
    Frames(30);
  }
}

TEST_F(ResultPopupTest, WithNoVideoReadyTheRewardIsPaidAsItIs) {
  // In single precision 2 x 16,777,217 would come back as 16,777,216: the plain reward is
  // never doubled and halved, so it arrives whole.
  videos_.Install();
  // Zero must still get through the whole exit, and 3,000,000,123 is past the 2,147,483,647 of a
  // signed 32-bit integer, so a narrower type on the way would show.
  for (int64_t reward : {int64_t{0}, int64_t{480}, int64_t{16'777'217}, int64_t{3'000'000'123}}) {
    SCOPED_TRACE(reward);
    videos_.requests.clear();
    ASSERT_TRUE(Finish(false));
    // Replaces the computed 480 after the popup has opened; the payment uses what the field holds
    // when the answer arrives.
    finish_->reward = reward;
    Press("rvBtn");
    videos_.NoneReady();
    EXPECT_EQ(Paid(), reward);
    Frames(30);
  }
}

TEST_F(ResultPopupTest, TheVideoButtonSendsItsEventWithTheRunsNumber) {
  videos_.Install();
  // Stored before the popup opens, so that the number can be recognised in the event's value.
  SaveManager::Save(7, "RushPlayTime");
  ASSERT_TRUE(Finish(false));
  Press("rvBtn");
  std::ifstream in(Tracking::EventsFilePath());
  int seen = 0;
  // The file holds one JSON object per line. Other events may stand in it, so only those with this
  // sdk and name are counted.
  for (std::string line; std::getline(in, line);) {
    auto e = nlohmann::json::parse(line);
    if (e["sdk"] == "analytics" && e["name"] == "Show Ad Rv") {
      EXPECT_EQ(e["value"], "number:7");
      ++seen;
    }
  }
  EXPECT_EQ(seen, 1);
}

TEST_F(ResultPopupTest, TheEndlessPopupShowsTheRunAgainstTheBestBeforeIt) {
  struct Case {
    int32_t best, rows;
    bool record;
  } cases[] = {{10, 12, true}, {10, 10, false}, {10, 3, false}, {0, 1, true}};
  // A record needs more rows than the best: 12 against 10 is one, 10 against 10 is not, and 1
  // against 0 is.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.best) + " then " + std::to_string(c.rows));
    // Must be set before Finish(), which opens the popup that shows it.
    rush_->SetTopRowPass(c.best);
    ASSERT_TRUE(Finish(false, c.rows));
    EXPECT_EQ(finish_->TopPassRow(), c.best);
    EXPECT_EQ(finish_->oldScoreText->text, std::to_string(c.best));
    EXPECT_EQ(finish_->newScoreText->text, std::to_string(c.rows));
    EXPECT_EQ(finish_->nrIcon->gameObject()->activeSelf(), c.record);
    // At an income of 100, 12 rows give 480 and 3 rows give 0.4 x 3 x 100 = 120.
    EXPECT_EQ(finish_->moneyText->text, GameManager::NumFormat(PopupManager::RushReward(c.rows)));
    // Leaves without paying, so the balance stays the same from round to round.
    finish_->RushEnd();
    Frames(30);
  }
}

TEST_F(ResultPopupTest, TheStagePopupNamesTheStageClearedOrTried) {
  struct Case {
    int32_t levelAtOpen;  // a cleared stage has already raised it
    bool isClear;
    const char* title;
    const char* text;
  } cases[] = {
      {6, true, "Stage 5", "Success"},
      {5, false, "Stage 5", "Failure"},
      {2, true, "Stage 1", "Success"},
      {1, false, "Stage 1", "Failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + std::string(" ") + c.text);
    // A cleared stage is named one below the stored level and a failed one by the level itself, so
    // 6 cleared and 5 failed both read Stage 5.
    SaveManager::Save(c.levelAtOpen, "GameLv");
    ASSERT_TRUE(Finish(true, kRows, c.isClear));
    EXPECT_EQ(stage_->title->text, c.title);
    EXPECT_EQ(stage_->textUI->text, c.text);
    EXPECT_EQ(stage_->rewardObj->activeSelf(), c.isClear);
    EXPECT_EQ(stage_->failObj->activeSelf(), !c.isClear);
    // The amount depends on the rows, not on the outcome: 12 rows show 480 for a failure too.
    EXPECT_EQ(stage_->moneyText->text, "480");
    stage_->Success();  // a second call changes nothing
    stage_->Fail();
    EXPECT_EQ(stage_->title->text, c.title);
    EXPECT_EQ(stage_->textUI->text, c.text);
    stage_->Back();
    Frames(30);
  }
}

TEST_F(ResultPopupTest, BothPopupsOpenCentredOverTheLane) {
  for (bool stage : {false, true}) {
    SCOPED_TRACE(stage ? "stage" : "endless");
    ff::GameObject* popup = Finish(stage);
    ASSERT_TRUE(popup);
    const ff::Vector2 panel = Centre(popup->Find("panel"));
    // Half of the 1080 x 1920 screen in each direction, with half a unit of tolerance.
    EXPECT_NEAR(panel.x, 540.f, 0.5f);
    EXPECT_NEAR(panel.y, 960.f, 0.5f);
    const ff::Rect whole = popup->GetComponent<ff::RectTransform>()->ScreenRect();
    EXPECT_EQ(whole, (ff::Rect{0, 0, 1080, 1920})) << "it covers the screen: a tap beside the panel is caught";
    (stage ? static_cast<ff::Component*>(stage_) : finish_)->CallOperation(stage ? "Back" : "RushEnd");
    Frames(30);
  }
}

TEST_F(ResultPopupTest, TheMoneyIsSavedByTheClaimItself) {
  // Whatever the game over does after it, the claim's money is on disk once the claim returns.
  for (bool stage : {false, true}) {
    SCOPED_TRACE(stage ? "stage" : "endless");
    ASSERT_TRUE(Finish(stage));
    // With no manager there is no game over to save on the claim's behalf. The immediate destroy
    // takes effect at once, which the next assert relies on.
    world_->DestroyImmediate(rush_->gameObject());
    ASSERT_FALSE(Rush::RushManager::Instance());
    Press(stage ? "claimBtn" : "calimBtn");
    EXPECT_EQ(Paid(), kReward);
    // No frame has passed since the press, so the save cannot come from a later update.
    EXPECT_EQ(SaveManager::GetString("Money"), std::to_string(GameManager::Money));
    Frames(30);
    EXPECT_FALSE(LastPopup(stage ? "StageOver" : "RushFinish")) << "it closes with no run to end";
    // Puts a new manager in place and points rush_ at it, since the old one is destroyed and the
    // next round's Finish() needs one to start a run.
    world_->BeginBatch();
    rush_ = world_->CreateObject("RushManager")->AddComponent<Rush::RushManager>();
    world_->EndBatch();
  }
}

}  // namespace
}  // namespace fftest
