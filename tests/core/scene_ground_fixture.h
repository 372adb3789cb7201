#pragma once
// The ground's part of the game scene on a fresh installation (tests/core/game_world_fixture.h),
// built with the ground's own recipe pieces (core/ground_scene.h), and stand-ins for what the
// modes hand the ground: a merge bag, a mode HUD, the popups' views. The ship display is one made
// here: a few models with engine anchors under their "BoostPoint". Time is the game's local
// clock, moved on by the frames (and set per start).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/game_controller.h"
#include "core/ground_scene.h"
#include "core/merge_bag.h"
#include "core/mode_hud.h"
#include "core/popup_manager.h"
#include "core/popup_views.h"
#include "core/save_manager.h"
#include "core/ui_manager.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/core/game_world_fixture.h"

namespace fftest {

constexpr float kFrame = 1.f / 64.f;  // exact in binary: frame sums stay exact
inline const ff::DateTime kT0 = *ff::DateTime::Make(2026, 12, 20, 10, 0, 0);

// The merge bag as a mode hands it over: a copy of the authored bag, whose income it reports to
// the game state as the inventory manager does; it records what the ground asks of it.
class FakeBag : public ff::Component, public MergeBag {
 public:
  void Awake() override {
    if (!bag) return;
    if (auto* gm = GameManager::Instance()) gm->SetAllItemReward(Income());
  }
  Merge::BagRef LiveBag() const override { return bag; }
  void SaveBag() override {
    ++saves;
    quitDateAtSave = SaveManager::GetString("QuitDate");
  }
  void ShowPayout(int32_t, int32_t money) override {
    ++payouts;
    paid += money;
  }
  int64_t Income() const {
    int64_t total = 0;
    for (const auto& cell : bag->itemList)
      if (cell.item) total += cell.item->GenerateMoney();
    return total;
  }

  Merge::BagRef bag;
  int saves = 0;
  std::string quitDateAtSave;  // "QuitDate" as it stood when the bag was last saved
  int payouts = 0;
  int64_t paid = 0;
};

// A mode's HUD: counts its refreshes; registered as the merge one, it marks the merge mode when
// its view shows, as the merge HUD does.
class CountingHud : public ff::Component, public ModeHud {
 public:
  void OnEnable() override {
    if (!marksMerge) return;
    if (auto* gm = GameManager::Instance()) gm->playMode = UIType::merge;
    if (auto* ui = UIManager::Instance()) ui->currentType = UIType::merge;
  }
  void UpdateUI() override { ++updates; }
  bool marksMerge = false;
  int updates = 0;
};

// What the return-reward popup is told.
class RecordingRewardView : public ff::Component, public ReturnRewardView {
 public:
  void ShowReturnReward(int64_t amount) override {
    reward = amount;
    ++shown;
  }
  int64_t reward = -1;
  int shown = 0;
};

// What a run's result popup is told.
class RecordingRunResultView : public ff::Component, public RunResultView {
 public:
  void ShowRunResult(int32_t rows, int64_t money, bool clear) override {
    passRow = rows;
    reward = money;
    isClear = clear;
    ++shown;
  }
  int32_t passRow = -1;
  int64_t reward = -1;
  bool isClear = false;
  int shown = 0;
};

// Ship levels with a model in the display, and anchors under each model's "BoostPoint".
constexpr int kModels = 4;
constexpr int kAnchors = 2;

class SceneGroundTest : public GameWorldTest {
 protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    content_ = MakeContent(14, 12, {1, 1});  // two level-1 items: the bag pays 25 + 25 a payout
    StartClockAt(kT0);
  }
  void TearDown() override {
    GameWorldTest::TearDown();
    ff::Clock::StartFromSystem();
  }
  // The local clock starts at t and runs on the frames' game time.
  void StartClockAt(const ff::DateTime& t) {
    ff::Clock::SetStart(t);
    world_->AddFrameHook([](float dt) { ff::Clock::Advance(dt); });
  }
  // The program stops (without quitting: a kill, unless Quit() ran) and starts again at t.
  void RestartAt(const ff::DateTime& t) {
    Restart();
    StartClockAt(t);
  }
  void Quit() { world_->Quit(); }

  // The game state as the loading scene makes it, its events going to events_ (or to track).
  void BuildGameState(TrackSink track = {}) {
    world_->BeginBatch();
    if (!track) track = [this](const std::string& name, const std::string& value) { events_.emplace_back(name, value); };
    gm_ = Script::BuildGameState(*world_, std::move(track));
    gm_->ApplyContent(*content_);
    world_->EndBatch();
  }

  // The game state, then the ground's managers in the game scene's order, the display made here
  // in place of the shipped one, a bag and a merge HUD on its view; as one batch.
  void BuildGround() {
    events_.clear();
    BuildGameState();
    world_->BeginBatch();
    BuildControllerWithDisplay();
    ui_ = BuildViewManager(*world_);
    popups_ = BuildPopupManager(*world_);
    bag_ = world_->CreateObject("Bag")->AddComponent<FakeBag>();
    bag_->bag = std::make_shared<Merge::InventoryData_SO>(*content_->bag);
    ctrl_->UseBag(bag_);
    ff::GameObject* canvas = ff::Canvas::Create("Hud")->gameObject();
    ff::GameObject* mergeGo = world_->CreateObject("MergeUI", canvas);
    mergeView_ = mergeGo->AddComponent<ff::View>();
    hud_ = mergeGo->AddComponent<CountingHud>();
    hud_->marksMerge = true;
    ui_->RegisteUI(UIType::merge, mergeView_);
    world_->EndBatch();
    views_ = ff::ViewSystem::Instance();
    views_->RegisterPopup("OfflineReward", ff::Template("OfflineReward", [](ff::GameObject& root) {
                            root.AddComponent<RecordingRewardView>();
                          }));
  }

  // The first frame: Start of every component.
  void FirstFrame() { world_->Frame(0); }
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
    return popups[0]->gameObject()->GetComponent<RecordingRewardView>()->reward;
  }
  // The values of the game state's events of that name, in order.
  std::vector<std::string> Events(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [n, v] : events_)
      if (n == name) out.push_back(v);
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
  Merge::ShipRef Ship(int lv) { return gm_->allCellType->itemList[static_cast<size_t>(lv - 1)].item->shipData; }
  float TurntableY() { return display_->transform.EulerAngles().y; }

  GameManager* gm_ = nullptr;
  GameController* ctrl_ = nullptr;
  UIManager* ui_ = nullptr;
  PopupManager* popups_ = nullptr;
  FakeBag* bag_ = nullptr;
  ff::GameObject* display_ = nullptr;
  ff::View* mergeView_ = nullptr;
  CountingHud* hud_ = nullptr;
  ff::ViewSystem* views_ = nullptr;
  std::vector<std::pair<std::string, std::string>> events_;

  // The scene controller, holding the display made here and a boost that marks its placement.
  void BuildControllerWithDisplay() {
    ctrl_ = BuildSceneController(*world_);
    ctrl_->shipRenderSpeed = 32.f;
    display_ = BuildDisplay();
    ctrl_->shipRender = ff::Ref<ff::GameObject>(display_);
    ctrl_->boostPrefab = ff::Template("Boost", [](ff::GameObject& root) { root.transform.localPosition = {0, 0, -1}; });
  }

 private:
  // The display, authored with one model showing (the scene controller sets it right).
  ff::GameObject* BuildDisplay() {
    ff::GameObject* display = world_->CreateObject("ShipRender");
    display->transform.SetEulerAngles({26, 0, 0});
    for (int lv = 1; lv <= kModels; ++lv) {
      ff::GameObject* model = world_->CreateObject("Ship" + std::to_string(lv), display);
      model->SetActive(lv == 1);
      ff::GameObject* points = world_->CreateObject("BoostPoint", model);
      for (int a = 0; a < kAnchors; ++a) world_->CreateObject("Anchor" + std::to_string(a), points);
    }
    return display;
  }
};

}  // namespace fftest
