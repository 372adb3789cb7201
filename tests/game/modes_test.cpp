// The view manager, the fade and the mode cycle through the view system's game events.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "tests/game/modes_fixture.h"

namespace fftest {
namespace {

using ModeTest = ModesTest;

// ---- the view manager ----

class ViewManagerTest : public ModesTest {
 protected:
  // A merge view with a recording HUD and a rush view with a counting one, not registered.
  void SetUp() override {
    ModesTest::SetUp();
    world_->BeginBatch();
    ui_ = world_->CreateObject("UIManager")->AddComponent<UIManager>();
    ff::GameObject* canvas = ff::Canvas::Create("Hud")->gameObject();
    ff::GameObject* m = world_->CreateObject("MergeUI", canvas);
    mergeView = m->AddComponent<ff::View>();
    mergeHud = m->AddComponent<RecordingHud>();
    ff::GameObject* r = world_->CreateObject("RushUI", canvas);
    rushView = r->AddComponent<ff::View>();
    // The rush HUD registers itself at creation; this one sits one level down.
    rushHud = world_->CreateObject("RushHud", r)->AddComponent<CountingRushHud>();
    world_->EndBatch();
  }
  ff::View* mergeView = nullptr;
  RecordingHud* mergeHud = nullptr;
  ff::View* rushView = nullptr;
  CountingRushHud* rushHud = nullptr;
};

TEST_F(ViewManagerTest, RegisteringAViewTakesTheHudOnItAndRefreshesTheCurrentMode) {
  // The HUDs may already have refreshed themselves at their creation: count from here.
  const int merge = mergeHud->updates, rush = rushHud->updates;
  ui_->RegisteUI(UIType::merge, mergeView);
  EXPECT_EQ(ui_->mergeView.Get(), mergeView);
  EXPECT_EQ(ui_->mergeUI.Get(), mergeHud);
  EXPECT_EQ(mergeHud->updates, merge + 1) << "registering refreshes the HUD of the mode in force (merge)";

  ui_->RegisteUI(UIType::rush, rushView);
  EXPECT_EQ(ui_->rushView.Get(), rushView);
  EXPECT_EQ(ui_->rushUI.Get(), rushHud) << "the HUD one level under the view";
  EXPECT_EQ(mergeHud->updates, merge + 2);
  EXPECT_EQ(rushHud->updates, rush) << "the rush is not the mode in force";
  EXPECT_EQ(ui_->mergeView.Get(), mergeView);
}

TEST_F(ViewManagerTest, RegisteringAStartViewChangesNothingButStillRefreshes) {
  ui_->RegisteUI(UIType::merge, mergeView);
  ui_->RegisteUI(UIType::rush, rushView);
  for (UIType mode : {UIType::merge, UIType::rush}) {
    ui_->currentType = mode;
    const int merge = mergeHud->updates, rush = rushHud->updates;
    ui_->RegisteUI(UIType::start, rushView);
    EXPECT_EQ(ui_->mergeView.Get(), mergeView);
    EXPECT_EQ(ui_->mergeUI.Get(), mergeHud);
    EXPECT_EQ(ui_->rushView.Get(), rushView);
    EXPECT_EQ(ui_->rushUI.Get(), rushHud);
    EXPECT_EQ(mergeHud->updates - merge, mode == UIType::merge ? 1 : 0);
    EXPECT_EQ(rushHud->updates - rush, mode == UIType::rush ? 1 : 0);
  }
}

TEST_F(ViewManagerTest, UpdateRefreshesOnlyTheHudOfTheModeInForce) {
  ui_->RegisteUI(UIType::merge, mergeView);
  ui_->RegisteUI(UIType::rush, rushView);
  struct Case {
    UIType mode;
    int merge, rush;
  } cases[] = {{UIType::merge, 1, 0}, {UIType::rush, 0, 1}, {UIType::start, 0, 0}};
  for (const auto& c : cases) {
    ui_->ChangeGameType(c.mode);
    EXPECT_EQ(ui_->currentType, c.mode);
    const int merge = mergeHud->updates, rush = rushHud->updates;
    ui_->UpdateUI();
    EXPECT_EQ(mergeHud->updates - merge, c.merge) << "mode " << static_cast<int>(c.mode);
    EXPECT_EQ(rushHud->updates - rush, c.rush) << "mode " << static_cast<int>(c.mode);
  }
}

TEST_F(ViewManagerTest, AViewWithoutItsHudLeavesTheHudEmptyAndDestroyedHudsAreSkipped) {
  ui_->RegisteUI(UIType::rush, mergeView);  // a view with a merge HUD on it, not a rush HUD
  EXPECT_EQ(ui_->rushView.Get(), mergeView);
  EXPECT_EQ(ui_->rushUI.Get(), nullptr);
  ui_->RegisteUI(UIType::merge, mergeView);
  world_->DestroyImmediate(mergeView->gameObject());
  ui_->UpdateUI();  // a destroyed HUD reads as none
  EXPECT_EQ(ui_->mergeUI.Get(), nullptr);
}

TEST_F(ModeTest, TheRushHudRegistersItsViewAtCreationEvenWhenAuthoredHidden) {
  BuildGame();
  EXPECT_EQ(ui_->rushView.Get(), rushView_);
  EXPECT_EQ(ui_->rushUI.Get(), rushHud_);
  EXPECT_EQ(ui_->mergeView.Get(), mergeView_);
  EXPECT_EQ(ui_->mergeUI.Get(), modeHud_);
}

TEST_F(ModeTest, TheViewManagerLoadsTheGameStateAtCreation) {
  SaveManager::Save(42, "Gem");
  SaveManager::Save(std::string("777"), "Money");
  world_->BeginBatch();
  gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
  gm_->ApplyContent(*content_);
  world_->CreateObject("UIManager")->AddComponent<UIManager>();
  world_->EndBatch();
  EXPECT_EQ(GameManager::Gem, 42);
  EXPECT_EQ(GameManager::Money, 777);
  EXPECT_TRUE(gm_->allCellType);
}

TEST_F(ModeTest, TheOpeningModeIsAnEditorValue) {
  auto content = std::make_shared<SceneContent>();
  content->currentType = UIType::rush;
  InstallSceneContent(content);
  auto* ui = world_->CreateObject("UIManager")->AddComponent<UIManager>();
  EXPECT_EQ(ui->currentType, UIType::rush);
}

TEST_F(ModeTest, TheTurntableAndTheFadeTakeTheInstalledSceneContent) {
  auto content = std::make_shared<SceneContent>();
  content->shipRenderSpeed = 45;
  content->showSeconds = 0.5f;
  content->hideSeconds = 0.4f;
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

TEST_F(ModeTest, ASecondCameraRigRemovesItsOwnObject) {
  auto* first = world_->CreateObject("CameraRig")->AddComponent<CameraRig>();
  ff::GameObject* second = world_->CreateObject("CameraRig (2)");
  world_->CreateObject("Camera", second);
  second->AddComponent<CameraRig>();
  EXPECT_EQ(CameraRig::Instance(), first);
  world_->Frame(0);
  EXPECT_FALSE(world_->FindObject("CameraRig (2)"));
  EXPECT_FALSE(world_->FindObject("Camera"));
  EXPECT_EQ(CameraRig::Instance(), first);
  world_->DestroyImmediate(first->gameObject());
  EXPECT_EQ(CameraRig::Instance(), nullptr) << "a destroyed rig leaves the slot empty";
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
  Seconds(1);
  gm_->gameMsg = "StartMerge";
  views_->Broadcast("Fade");
  EXPECT_EQ(fade_->msg, "StartMerge");
}

TEST_F(ModeTest, StartGameWithNoModeMessageOnlyLogs) {
  BuildGame();
  FirstFrame();
  std::vector<std::string> heard;
  views_->AddListener("", [&](std::string_view e) { heard.emplace_back(e); });
  for (const char* msg : {"", "Fade", "EndRush", "startrush", "StartRush "}) {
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
  ui_->currentType = UIType::start;
  fade_->msg = "StartRush";
  fade_->StartGame();
  EXPECT_EQ(rushClones, 1);
  ASSERT_TRUE(fade_->rushGame);
  EXPECT_EQ(fade_->rushGame->name, "RushGame");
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
  modeHud_->StartRushInf();
  views_->Broadcast("Fade");  // a second press while the fade is still coming
  Seconds(1);
  EXPECT_EQ(rushClones, 1);
  EXPECT_EQ(ui_->currentType, UIType::rush);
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

TEST_F(ModeTest, FadeWithoutARushGameStillReachesTheRushView) {
  BuildGame();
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
  EXPECT_NEAR(TurntableY() - angle, 64.f, 0.5f);

  // Start of a run: the fade covers for 0.25 s; nothing pays, nothing turns.
  modeHud_->StartRushInf();
  money = GameManager::Money;
  angle = TurntableY();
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
  rush_->SetTopRowPass(12);
  rush_->rowPass = 9;
  GameManager::Money = 4321;
  rush_->GameOver();
  EXPECT_EQ(SaveManager::GetInt("TopRow"), 12);
  EXPECT_EQ(SaveManager::GetString("Money"), "4321");
  EXPECT_EQ(gm_->gameMsg, "StartMerge");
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
