// The modes' views, the fade and the mode cycle through the view system's game events, in the
// game scene.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "tests/game/modes_fixture.h"

namespace fftest {
namespace {

using ModeTest = ModesTest;

// ---- the views ----

TEST_F(ModeTest, TheRushHudRegistersItsViewAtCreationEvenWhenAuthoredHidden) {
  // No frame runs in this test, so all four references must already be set when BuildGame returns.
  // The fixture gives the rush view startHidden, which makes it the case at risk.
  BuildGame();
  EXPECT_EQ(ui_->rushView.Get(), rushView_);
  EXPECT_EQ(ui_->rushUI.Get(), rushHud_);
  EXPECT_EQ(ui_->mergeView.Get(), mergeView_);
  EXPECT_EQ(ui_->mergeUI.Get(), modeHud_);
}

TEST_F(ModeTest, TheTurntableAndTheFadeTakeTheInstalledSceneContent) {
  auto content = std::make_shared<SceneContent>();
  content->shipRenderSpeed = 45;
  content->showSeconds = 0.5f;
  content->hideSeconds = 0.4f;
  // Installed before anything is built, because the values are taken at creation. BuildGame would
  // not do here: it hands BuildFadeView its own 0.25 s times, while the call below passes none and
  // so has to use the installed 0.5 s and 0.4 s.
  InstallSceneContent(content);
  world_->BeginBatch();
  world_->CreateObject("GameManager")->AddComponent<GameManager>()->ApplyContent(*content_);
  auto* ctrl = world_->CreateObject("GameController")->AddComponent<GameController>();
  world_->EndBatch();
  EXPECT_EQ(ctrl->shipRenderSpeed, 45.f);
  FadeUI* fade = BuildFadeView(*world_);
  auto* view = fade->gameObject()->GetComponent<ff::View>();
  EXPECT_EQ(view->viewName, "StartUI");
  EXPECT_EQ(view->showSeconds, 0.5f);
  EXPECT_EQ(view->hideSeconds, 0.4f);
}

// ---- the fade ----

TEST_F(ModeTest, FadeTakesThePendingMessageEachTimeItShows) {
  BuildGame();
  FirstFrame();
  EXPECT_EQ(fade_->msg, "") << "nothing pending at the start";
  gm_->gameMsg = "StartRush";
  ui_->currentType = UIType::merge;  // a mode in force: the fade switches nothing
  views_->Broadcast("Fade");
  EXPECT_EQ(fade_->msg, "StartRush") << "copied when the fade view shows, before it covers";
  // The fade needs 0.25 s to cover and 0.25 s to lift, so after a second it is hidden again and
  // the next broadcast really shows it anew. The old message is still in msg then, since no switch
  // cleared it.
  Seconds(1);
  gm_->gameMsg = "StartMerge";
  views_->Broadcast("Fade");
  EXPECT_EQ(fade_->msg, "StartMerge");
}

TEST_F(ModeTest, StartGameWithNoModeMessageOnlyLogs) {
  BuildGame();
  FirstFrame();
  std::vector<std::string> heard;
  // Listening starts after the first frame, so events from the start-up are not counted.
  views_->AddListener("", [&](std::string_view e) { heard.emplace_back(e); });
  // The match must be exact: "startrush" differs from the real message only in case, and the last
  // entry only by its trailing space.
  for (const char* msg : {"", "Fade", "EndRush", "startrush", "StartRush "}) {
    // Set again on each pass so that the mode lets a switch through; the message alone must be
    // what stops it.
    ui_->currentType = UIType::start;
    fade_->msg = msg;
    ff::Log::StartCapture();
    fade_->StartGame();
    const auto lines = ff::Log::StopCapture();
    ASSERT_EQ(lines.size(), 1u) << "\"" << msg << "\"";
    EXPECT_EQ(lines[0], std::string("msg ") + msg);
    EXPECT_EQ(ui_->currentType, UIType::start);
    EXPECT_EQ(fade_->msg, msg);
    EXPECT_TRUE(display_->activeSelf());
  }
  EXPECT_EQ(rushClones, 0);
  EXPECT_TRUE(heard.empty());
}

TEST_F(ModeTest, StartGameWhileAModeIsInForceOnlyLogs) {
  BuildGame();
  FirstFrame();
  // The reverse of the test above: the message is a valid one, and the mode in force alone must
  // stop the switch. The message is also kept, as only a switch empties it.
  for (UIType mode : {UIType::merge, UIType::rush}) {
    ui_->currentType = mode;
    fade_->msg = "StartRush";
    ff::Log::StartCapture();
    fade_->StartGame();
    EXPECT_TRUE(ff::Log::Captured("msg StartRush"));
    ff::Log::StopCapture();
    EXPECT_EQ(ui_->currentType, mode);
    EXPECT_EQ(fade_->msg, "StartRush");
  }
  EXPECT_EQ(rushClones, 0);
}

TEST_F(ModeTest, StartRushClonesTheRunHandsItOverAndBroadcastsTheMessage) {
  BuildGame();
  FirstFrame();
  std::vector<std::string> heard;
  views_->AddListener("", [&](std::string_view e) { heard.emplace_back(e); });
  // The mode and the message are set by hand, as a rush button and the showing fade would leave
  // them. StartGame is then called directly, so every result below is checked before another frame
  // runs.
  ui_->currentType = UIType::start;
  fade_->msg = "StartRush";
  fade_->StartGame();
  EXPECT_EQ(rushClones, 1);
  ASSERT_TRUE(fade_->rushGame);
  EXPECT_EQ(fade_->rushGame->name, "RushGame");
  // Both references must name the same clone; with the count of 1 above, this shows that the run
  // was handed over and not cloned again.
  EXPECT_EQ(rush_->rushGame.Get(), fade_->rushGame.Get());
  EXPECT_FALSE(display_->activeSelf()) << "the game state hid the ship display";
  EXPECT_EQ(ui_->currentType, UIType::rush);
  EXPECT_EQ(heard, std::vector<std::string>{"StartRush"});
  EXPECT_EQ(fade_->msg, "");
  EXPECT_EQ(rushView_->state(), ff::View::State::Showing) << "the event shows the rush view";
}

TEST_F(ModeTest, StartMergeShowsTheDisplayAndBroadcastsTheMessage) {
  BuildGame();
  FirstFrame();
  // The state a run leaves behind. The merge view has to be hidden first, because TestMergeHud
  // marks the merge mode in OnEnable, which would not run again for a view that is already shown.
  display_->SetActive(false);
  mergeView_->Hide(true);
  std::vector<std::string> heard;
  views_->AddListener("", [&](std::string_view e) { heard.emplace_back(e); });
  ui_->currentType = UIType::start;
  fade_->msg = "StartMerge";
  fade_->StartGame();
  EXPECT_TRUE(display_->activeSelf());
  EXPECT_EQ(heard, std::vector<std::string>{"StartMerge"});
  EXPECT_EQ(fade_->msg, "");
  EXPECT_EQ(rushClones, 0);
  EXPECT_TRUE(mergeView_->IsShown());
  EXPECT_EQ(ui_->currentType, UIType::merge) << "the merge HUD, shown, marks the merge mode";
}

TEST_F(ModeTest, AFadeShownTwiceSwitchesOnce) {
  BuildGame();
  FirstFrame();
  // This already broadcasts "Fade" once, after setting the message and the start mode.
  modeHud_->StartRushInf();
  views_->Broadcast("Fade");  // a second press while the fade is still coming
  Seconds(1);
  EXPECT_EQ(rushClones, 1);
  EXPECT_EQ(ui_->currentType, UIType::rush);
  // Kept to compare after the stray fade: the same pointer means that the run in progress was not
  // replaced.
  ff::GameObject* run = rush_->rushGame.Get();
  ASSERT_TRUE(run);

  // The fade shown again once the run is on: gameMsg still says StartRush, but a mode is in force.
  views_->Broadcast("Fade");
  Seconds(1);
  EXPECT_EQ(rushClones, 1);
  EXPECT_EQ(rush_->rushGame.Get(), run);
  EXPECT_EQ(ui_->currentType, UIType::rush);
  ff::View* fadeView = views_->GetView(kFadeView);
  ASSERT_TRUE(fadeView);
  EXPECT_FALSE(fadeView->IsShown()) << "a stray fade uncovers the screen again";
}

// Back in merge the fade is still lifting off the screen and the start buttons already answer:
// a run started then must still start, not leave the game in the fade for good.
TEST_F(ModeTest, ARunStartedWhileTheFadeStillLiftsStarts) {
  BuildGame();
  FirstFrame();
  modeHud_->StartRushInf();
  Seconds(1);
  ASSERT_EQ(ui_->currentType, UIType::rush);
  rush_->GameOver();
  ff::View* fadeView = views_->GetView(kFadeView);
  ASSERT_TRUE(fadeView);
  // Steps one frame at a time to stop at the first frame back in merge, since a longer wait could
  // pass the end of the lift. The limit of 120 frames turns a missed switch into a failed
  // assertion instead of an endless loop.
  for (int i = 0; i < 120 && ui_->currentType != UIType::merge; ++i) Frames(1);
  ASSERT_EQ(ui_->currentType, UIType::merge);
  ASSERT_TRUE(fadeView->IsAnimating()) << "the merge screen is back while the fade still lifts";

  modeHud_->StartRushInf();
  Seconds(2);
  EXPECT_EQ(ui_->currentType, UIType::rush);
  EXPECT_EQ(rushClones, 2);
  EXPECT_TRUE(rush_->rushGame);
  EXPECT_FALSE(fadeView->IsShown());
}

TEST_F(ModeTest, FadeWithoutARushGameStillReachesTheRushView) {
  BuildGame();
  // Replaces the fixture's template with an empty one, so there is no run to clone; the mode and
  // the view must change all the same.
  gm_->rushGame = ff::Template();
  FirstFrame();
  modeHud_->StartRushInf();
  Seconds(1);
  EXPECT_EQ(ui_->currentType, UIType::rush);
  EXPECT_TRUE(rushView_->IsShown());
  EXPECT_FALSE(rush_->rushGame);
}

// ---- the mode cycle ----

// Samples the mode in force every frame, keeping each change.
class ModeTrace : public ff::Component {
 public:
  // Keeps a mode only when it differs from the last one kept, so a long stay gives a single entry.
  // A mode that comes and goes between two updates is not seen.
  void Update() override {
    const UIType t = UIManager::Instance()->currentType;
    if (seen.empty() || seen.back() != t) seen.push_back(t);
  }
  std::vector<UIType> seen;
};

TEST_F(ModeTest, MergeStartRushStartMergeWithMoneyAndTurntableOnlyInMerge) {
  BuildGame();
  auto* trace = world_->CreateObject("Trace")->AddComponent<ModeTrace>();
  FirstFrame();
  ASSERT_EQ(ui_->currentType, UIType::merge);
  ASSERT_EQ(gm_->playMode, UIType::merge);

  // Merge: the bag pays (50 a second at an interval of 1 s) and the ship turns.
  int64_t money = GameManager::Money;
  float angle = TurntableY();
  Seconds(2);
  EXPECT_EQ(GameManager::Money - money, 100);
  // 64 degrees in 2 s is a turn of 32 degrees a second.
  EXPECT_NEAR(TurntableY() - angle, 64.f, 0.5f);

  // Start of a run: the fade covers for 0.25 s; nothing pays, nothing turns.
  modeHud_->StartRushInf();
  money = GameManager::Money;
  angle = TurntableY();
  // Eight frames have to end before the fade has covered the screen, as the mode leaves start once
  // StartGame runs.
  Frames(8);
  EXPECT_EQ(ui_->currentType, UIType::start);
  EXPECT_EQ(GameManager::Money, money);
  EXPECT_EQ(TurntableY(), angle);

  // The rush: 3 s with nothing paid and the display hidden and still.
  Seconds(3);
  EXPECT_EQ(ui_->currentType, UIType::rush);
  EXPECT_EQ(gm_->playMode, UIType::rush);
  EXPECT_TRUE(rushView_->IsShown());
  EXPECT_FALSE(mergeView_->IsShown());
  EXPECT_FALSE(display_->activeSelf());
  EXPECT_EQ(GameManager::Money, money);
  EXPECT_EQ(TurntableY(), angle);
  // A Ref and not a plain pointer, because it reads as empty once the clone is destroyed. The
  // manager drops its own reference earlier, so that one can't show whether the object itself is
  // gone.
  ff::Ref<ff::GameObject> run = rush_->rushGame;
  ASSERT_TRUE(run);

  // Game over: back through the fade.
  rush_->GameOver();
  EXPECT_EQ(ui_->currentType, UIType::start);
  Frames(8);
  EXPECT_FALSE(rush_->rushGame);
  EXPECT_EQ(GameManager::Money, money);
  EXPECT_EQ(TurntableY(), angle);

  Seconds(1);
  EXPECT_EQ(ui_->currentType, UIType::merge);
  EXPECT_TRUE(mergeView_->IsShown());
  EXPECT_FALSE(rushView_->IsShown());
  EXPECT_TRUE(display_->activeSelf());
  EXPECT_FALSE(run) << "the run's clone is gone";
  // Taken afresh, since the bag may already have paid during the part of the last second spent in
  // merge.
  const int64_t back = GameManager::Money;
  Seconds(2);
  EXPECT_EQ(GameManager::Money - back, 100) << "money resumes in merge";
  EXPECT_NE(TurntableY(), angle) << "the turntable resumes";

  EXPECT_EQ(trace->seen,
            (std::vector<UIType>{UIType::merge, UIType::start, UIType::rush, UIType::start, UIType::merge}));
  EXPECT_EQ(rushClones, 1);
}

TEST_F(ModeTest, GameOverKeepsTheBestRunAndSavesTheResources) {
  BuildGame();
  FirstFrame();
  modeHud_->StartRushInf();
  Seconds(1);
  // The best is 12 and this run reaches only 9, so GameOver must save 12; the second run's 15 then
  // replaces it.
  rush_->SetTopRowPass(12);
  rush_->rowPass = 9;
  GameManager::Money = 4321;
  rush_->GameOver();
  EXPECT_EQ(SaveManager::GetInt("TopRow"), 12);
  EXPECT_EQ(SaveManager::GetString("Money"), "4321");
  EXPECT_EQ(gm_->gameMsg, "StartMerge");
  // Lets the fade bring the merge mode back before the next run is started.
  Seconds(1);
  modeHud_->StartRushInf();
  Seconds(1);
  rush_->rowPass = 15;
  rush_->GameOver();
  EXPECT_EQ(SaveManager::GetInt("TopRow"), 15);
  EXPECT_EQ(rush_->TopRowPass(), 15);
}

}  // namespace
}  // namespace fftest
