#pragma once
// The game scene as the modes see it, on a fresh installation per test: the managers, the merge
// scene controller with a ship display, the merge HUD's mode steps, the rush view with its HUD,
// the fade view, and the popups registered by name. Time is the game's local clock, moved on
// by the frames (and set per start).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/camera_rig.h"
#include "game/fade_ui.h"
#include "core/game_controller.h"
#include "game/mode_views.h"
#include "core/popup_manager.h"
#include "core/popup_views.h"
#include "core/scene_content.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/rush_finish_popup.h"
#include "rush/ship/rush_stage_popup.h"
#include "rush/ship/rush_ui.h"
#include "tests/merge/economy_fixture.h"

namespace fftest {

constexpr float kFrame = 1.f / 64.f;  // exact in binary: frame sums stay exact
inline const ff::DateTime kT0 = *ff::DateTime::Make(2026, 12, 20, 10, 0, 0);

// The merge HUD's mode steps: it registers its view at creation, marks the merge mode when its
// view shows, and starts a run the way its rush buttons do.
class TestMergeHud : public UI::MergeUI {
 public:
  void Awake() override {
    if (auto* ui = UIManager::Instance()) ui->RegisteUI(UIType::merge, gameObject()->GetComponent<ff::View>());
  }
  void OnEnable() override {
    GameManager::Instance()->playMode = UIType::merge;
    UIManager::Instance()->currentType = UIType::merge;
    UpdateUI();
  }
  void UpdateUI() override { ++updates; }
  void CreateGetMoneyEffect(ff::Vector3, int32_t money) override { paid += money; }
  void StartRushInf() {
    GameManager::Instance()->isRushStage = false;
    GameManager::Instance()->gameMsg = "StartRush";
    UIManager::Instance()->currentType = UIType::start;
    ff::ViewSystem::Instance()->Broadcast("Fade");
    gameObject()->GetComponent<ff::View>()->Hide();
  }
  int updates = 0;
  int64_t paid = 0;
};

class CountingRushHud : public Rush::RushUI {
 public:
  void UpdateUI() override { ++updates; }
  int updates = 0;
};

// What the return-reward popup carries.
class TestRewardPopup : public ff::Component, public ReturnRewardView {
 public:
  int64_t reward = -1;
  ff::Ref<ff::UIText> moneyText;
  void ShowReturnReward(int64_t amount) override {
    reward = amount;
    if (moneyText) moneyText->text = GameManager::NumFormat(amount);
  }
};

class TestStagePopup : public Rush::RushStagePopup {
 public:
  void Success() override { outcome += "Success;"; }
  void Fail() override { outcome += "Fail;"; }
  std::string outcome;
};

// Ship levels with a model in the display, and anchors under each model's "BoostPoint".
constexpr int kModels = 4;
constexpr int kAnchors = 2;

class ModesTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    ResetModes();
    content_ = MakeContent(14, 12, {1, 1});  // two level-1 items: the bag pays 25 + 25 a payout
    StartClockAt(kT0);
  }
  void TearDown() override {
    EconomyTest::TearDown();
    ResetModes();
    ff::Clock::StartFromSystem();
  }
  static void ResetModes() {
    PopupManager::ResetForTests();
    CameraRig::ClearSlot();
    Rush::RushManager::ClearSlot();
    InstallSceneContent(nullptr);
  }
  // The local clock starts at t and runs on the frames' game time.
  void StartClockAt(const ff::DateTime& t) {
    ff::Clock::SetStart(t);
    world_->AddFrameHook([](float dt) { ff::Clock::Advance(dt); });
  }
  // The program stops (without quitting: a kill, unless Quit() ran) and starts again at t.
  void RestartAt(const ff::DateTime& t) {
    Restart();
    ResetModes();
    StartClockAt(t);
  }
  void Quit() { world_->Quit(); }

  // The game scene, built as one batch.
  void BuildGame() {
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    gm_->ApplyContent(*content_);
    gm_->rushGame = ff::Template("RushGame", [this](ff::GameObject& root) {
      ++rushClones;
      root.world().CreateObject("Lane", &root);
    });
    ctrl_ = world_->CreateObject("GameController")->AddComponent<GameController>();
    ctrl_->shipRenderSpeed = 32.f;
    display_ = world_->CreateObject("ShipRender");
    display_->transform.SetEulerAngles({26, 0, 0});
    for (int lv = 1; lv <= kModels; ++lv) {
      ff::GameObject* model = world_->CreateObject("Ship" + std::to_string(lv), display_);
      model->SetActive(lv == 1);  // authored with one model showing, to be set right
      ff::GameObject* points = world_->CreateObject("BoostPoint", model);
      for (int a = 0; a < kAnchors; ++a) world_->CreateObject("Anchor" + std::to_string(a), points);
    }
    ctrl_->shipRender = ff::Ref<ff::GameObject>(display_);
    ctrl_->boostPrefab = ff::Template("Boost", [](ff::GameObject& root) { root.transform.localPosition = {0, 0, -1}; });
    ui_ = world_->CreateObject("UIManager")->AddComponent<UIManager>();
    popups_ = world_->CreateObject("PopupManager")->AddComponent<CountingPopups>();
    world_->CreateObject("CameraRig")->AddComponent<CameraRig>();
    rush_ = world_->CreateObject("RushManager")->AddComponent<Rush::RushManager>();
    mm_ = world_->CreateObject("MergeManager")->AddComponent<MergeManager>();
    mc_ = world_->CreateObject("MergeController")->AddComponent<MergeController>();
    mc_->ApplyContent(*content_);
    inv_ = world_->CreateObject("InventoryManager")->AddComponent<InventoryManager>();
    inv_->ApplyContent(*content_);

    ff::GameObject* canvas = ff::Canvas::Create("Hud")->gameObject();
    // The rush view first: where a view authored hidden is still enabled with its build, the
    // merge HUD's enable then comes last and the merge mode is the one marked.
    ff::GameObject* rushGo = world_->CreateObject(kRushView, canvas);
    ff::UiRect(rushGo)->Stretch();
    rushView_ = rushGo->AddComponent<ff::View>();
    rushView_->startHidden = true;
    rushHud_ = rushGo->AddComponent<CountingRushHud>();
    ff::GameObject* mergeGo = world_->CreateObject(kMergeView, canvas);
    ff::UiRect(mergeGo)->Stretch();
    mergeView_ = mergeGo->AddComponent<ff::View>();
    modeHud_ = mergeGo->AddComponent<TestMergeHud>();
    world_->EndBatch();

    SceneContent fadeTimes;
    fadeTimes.showSeconds = fadeTimes.hideSeconds = 0.25f;
    fade_ = BuildFadeView(*world_, &fadeTimes);
    views_ = ff::ViewSystem::Instance();
    ConfigureModeEvents(*views_);
    views_->RegisterPopup("OfflineReward", ff::Template("OfflineReward", [](ff::GameObject& root) {
                            auto* p = root.AddComponent<TestRewardPopup>();
                            ff::GameObject* text = root.world().CreateObject("moneyText", &root);
                            p->moneyText = ff::Ref<ff::UIText>(text->AddComponent<ff::UIText>());
                          }));
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Frame(kFrame);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

  // The popups of that name on the popup layer, shown or on their way.
  std::vector<ff::Popup*> Popups(std::string_view name) {
    std::vector<ff::Popup*> out;
    ff::ViewSystem* vs = ff::ViewSystem::current();
    if (!vs) return out;
    for (ff::GameObject* ch : vs->popupLayer()->children())
      if (auto* p = ch->GetComponent<ff::Popup>(); p && p->popupName == name && !ch->destroyPending()) out.push_back(p);
    return out;
  }
  // The return reward offered, or -1 when no popup opened.
  int64_t OfferedReward() {
    auto popups = Popups("OfflineReward");
    if (popups.empty()) return -1;
    EXPECT_EQ(popups.size(), 1u);
    return popups[0]->gameObject()->GetComponent<TestRewardPopup>()->reward;
  }

  // Analytics events sent so far (one line per service).
  std::vector<nlohmann::json> Events(std::string_view name) {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_.File("events.jsonl"));
    for (std::string line; std::getline(in, line);) {
      auto e = nlohmann::json::parse(line);
      if (e["name"] == name) out.push_back(e);
    }
    return out;
  }

  ff::GameObject* Model(int lv) { return display_->GetChild(static_cast<size_t>(lv - 1)); }
  // Live (not being destroyed) boost effects on each anchor of a model.
  std::vector<int> Boosts(int lv) {
    std::vector<int> out;
    for (ff::GameObject* anchor : Model(lv)->Find("BoostPoint")->children()) {
      int n = 0;
      for (ff::GameObject* c : anchor->children()) n += !c->destroyPending();
      out.push_back(n);
    }
    return out;
  }
  std::vector<int> ActiveModels() {
    std::vector<int> out;
    for (size_t i = 0; i < display_->ChildCount(); ++i)
      if (display_->GetChild(i)->activeSelf()) out.push_back(static_cast<int>(i + 1));
    return out;
  }
  ShipRef Ship(int lv) { return gm_->allCellType->itemList[static_cast<size_t>(lv - 1)].item->shipData; }
  float TurntableY() { return display_->transform.EulerAngles().y; }

  int rushClones = 0;
  GameController* ctrl_ = nullptr;
  ff::GameObject* display_ = nullptr;
  Rush::RushManager* rush_ = nullptr;
  ff::View* mergeView_ = nullptr;
  TestMergeHud* modeHud_ = nullptr;
  ff::View* rushView_ = nullptr;
  CountingRushHud* rushHud_ = nullptr;
  FadeUI* fade_ = nullptr;
  ff::ViewSystem* views_ = nullptr;
};

}  // namespace fftest
