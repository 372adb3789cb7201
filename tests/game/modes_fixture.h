#pragma once
// The game scene as the modes see it, on a fresh installation per test, built with the scene's
// own recipe pieces: the game state as the loading scene makes it (its events going to both
// analytics services), the ground's managers (core/ground_scene.h) with a ship display made here
// (tests/core/scene_ground_fixture.h), the merge managers with the bag handed to the scene
// controller, the rush manager, the merge HUD's mode steps, the rush view with its HUD, the fade
// view, and the popups registered by name. Left out: the shipped display and camera (a camera
// rig marker stands in), the authored HUDs, the house ads. Time is the game's local clock, moved
// on by the frames (and set per start).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/tracking_proxy.h"
#include "core/camera_rig.h"
#include "core/scene_content.h"
#include "game/fade_ui.h"
#include "game/mode_views.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "merge/ui/merge_ui.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/rush_finish_popup.h"
#include "rush/ship/rush_stage_popup.h"
#include "rush/ship/rush_ui.h"
#include "tests/core/scene_ground_fixture.h"

namespace fftest {

using namespace Script::Merge;
// The bag's views; Script::UI holds the game's popups.
namespace UI = Script::Merge::UI;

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

class TestStagePopup : public Rush::RushStagePopup {
 public:
  void Success() override { outcome += "Success;"; }
  void Fail() override { outcome += "Fail;"; }
  std::string outcome;
};

class ModesTest : public SceneGroundTest {
 protected:
  // The ads' class-level state, on top of the ground's.
  void FreshProgram() override {
    SceneGroundTest::FreshProgram();
    Monetize::AdManager::ResetForTests();
  }

  // The game scene, built as one batch after the loading scene's game state.
  void BuildGame() {
    BuildGameState(&Tracking::TrackingProxy::Track);
    gm_->rushGame = ff::Template("RushGame", [this](ff::GameObject& root) {
      ++rushClones;
      root.world().CreateObject("Lane", &root);
    });
    world_->BeginBatch();
    BuildControllerWithDisplay();
    ui_ = BuildViewManager(*world_);
    popups_ = BuildPopupManager(*world_);
    world_->CreateObject("CameraRig")->AddComponent<CameraRig>();
    mm_ = world_->CreateObject("MergeManager")->AddComponent<MergeManager>();
    mc_ = world_->CreateObject("MergeController")->AddComponent<MergeController>();
    mc_->ApplyContent(*content_);
    inv_ = world_->CreateObject("InventoryManager")->AddComponent<InventoryManager>();
    inv_->ApplyContent(*content_);
    ctrl_->UseBag(inv_);
    rush_ = world_->CreateObject("RushManager")->AddComponent<Rush::RushManager>();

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
                            root.AddComponent<RecordingRewardView>();
                          }));
  }

  // Analytics events the services have logged so far (one line per service).
  std::vector<nlohmann::json> ServiceEvents(std::string_view name) {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_.File("events.jsonl"));
    for (std::string line; std::getline(in, line);) {
      auto e = nlohmann::json::parse(line);
      if (e["name"] == name) out.push_back(e);
    }
    return out;
  }

  InventoryData_SO& Table() { return *gm_->allCellType; }
  InventoryData_SO& Bag() { return *inv_->tempbag; }
  // The levels in the live bag, 0 for an empty cell.
  std::vector<int> BagLevels() { return LevelsOf(Bag()); }
  void SetBag(std::vector<int> levels) { FillBag(Bag(), Table(), levels); }

  int rushClones = 0;
  MergeManager* mm_ = nullptr;
  MergeController* mc_ = nullptr;
  InventoryManager* inv_ = nullptr;
  Rush::RushManager* rush_ = nullptr;
  TestMergeHud* modeHud_ = nullptr;
  ff::View* rushView_ = nullptr;
  CountingRushHud* rushHud_ = nullptr;
  FadeUI* fade_ = nullptr;
};

}  // namespace fftest
