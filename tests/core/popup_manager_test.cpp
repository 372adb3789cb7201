// The popup manager: each open operation fetches its popup by name, shows it and tells the view
// the popup carries (core/popup_views.h) what to show.
#include <gtest/gtest.h>

#include <functional>

#include "platform/log.h"
#include "tests/core/scene_ground_fixture.h"

namespace fftest {
namespace {

class PopupTest : public SceneGroundTest {
 protected:
  void SetUp() override {
    SceneGroundTest::SetUp();
    BuildGameState();
    world_->BeginBatch();
    popups = BuildPopupManager(*world_);
    world_->EndBatch();
  }
  // Registers every popup of the game, each carrying a recording view of what it shows.
  void RegisterAll() {
    views_ = ff::ViewSystem::Instance();
    views_->RegisterPopup("OfflineReward", ff::Template("OfflineReward", [](ff::GameObject& root) {
                            root.AddComponent<RecordingRewardView>();
                          }));
    for (const char* name : {"NewLock", "WeaponShop"})
      views_->RegisterPopup(name, ff::Template(name, [](ff::GameObject&) {}));
    views_->RegisterPopup("RushFinish", ff::Template("RushFinish", [](ff::GameObject& root) {
                            // The view one level down, as a layout would put it.
                            root.world().CreateObject("panel", &root)->AddComponent<RecordingRunResultView>();
                          }));
    views_->RegisterPopup("StageOver", ff::Template("StageOver", [](ff::GameObject& root) {
                            root.AddComponent<RecordingRunResultView>();
                          }));
  }
  ff::Popup* Only(std::string_view name) {
    auto list = Popups(name);
    EXPECT_EQ(list.size(), 1u) << name;
    return list.empty() ? nullptr : list[0];
  }
  static RecordingRunResultView* RunResult(ff::Popup* popup) {
    return popup ? popup->gameObject()->GetComponentInChildren<RecordingRunResultView>(true) : nullptr;
  }
  PopupManager* popups = nullptr;
};

TEST_F(PopupTest, EachOperationShowsAFreshCopyOfItsPopup) {
  RegisterAll();
  struct Case {
    const char* name;
    std::function<void(PopupManager&)> open;
  } cases[] = {
      {"OfflineReward", [](PopupManager& p) { p.OpenReturnRewardPopup(5); }},
      {"NewLock", [](PopupManager& p) { p.OpenMergeNew(); }},
      {"WeaponShop", [](PopupManager& p) { p.OpenShopPopup(); }},
      {"RushFinish", [](PopupManager& p) { p.OpenRushFinishPopup(3); }},
      {"StageOver", [](PopupManager& p) { p.OpenRushStageFinishPopup(3, true); }},
  };
  for (const auto& c : cases) {
    c.open(*popups);
    ff::Popup* first = Only(c.name);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->state(), ff::View::State::Showing) << c.name << ": the normal, animated show";
    c.open(*popups);
    auto both = Popups(c.name);
    ASSERT_EQ(both.size(), 2u) << c.name;
    EXPECT_NE(both[0], both[1]) << c.name << ": every opening is a new copy";
  }
  Frames(30);
  EXPECT_EQ(views_->ShownPopupCount(), 10);
}

TEST_F(PopupTest, AnUnknownNameOpensNothing) {
  auto openAll = [&] {
    popups->OpenReturnRewardPopup(100);
    popups->OpenMergeNew();
    popups->OpenShopPopup();
    popups->OpenRushFinishPopup(12);
    popups->OpenRushStageFinishPopup(12, true);
  };
  // No view system at all in this world.
  ASSERT_EQ(ff::ViewSystem::current(), nullptr);
  openAll();
  EXPECT_EQ(ff::ViewSystem::current(), nullptr) << "asking for a popup makes no view system";

  // A view system knowing other popups only.
  ff::ViewSystem::Instance()->RegisterPopup("Other", ff::Template("Other", [](ff::GameObject&) {}));
  const size_t objects = world_->liveObjectCount();
  ff::Log::StartCapture();
  openAll();
  EXPECT_TRUE(ff::Log::Captured("no popup \"OfflineReward\""));
  EXPECT_TRUE(ff::Log::Captured("no popup \"StageOver\""));
  ff::Log::StopCapture();
  Frames(2);
  EXPECT_EQ(world_->liveObjectCount(), objects);
  EXPECT_EQ(ff::ViewSystem::current()->ShownPopupCount(), 0);
}

TEST_F(PopupTest, ReturnRewardPopupIsToldTheAmountOnce) {
  RegisterAll();
  for (int64_t reward : {int64_t{5000}, int64_t{0}, int64_t{999}, int64_t{1234567890}}) {
    popups->OpenReturnRewardPopup(reward);
    auto list = Popups("OfflineReward");
    auto* view = list.back()->gameObject()->GetComponent<RecordingRewardView>();
    EXPECT_EQ(view->reward, reward);
    EXPECT_EQ(view->shown, 1) << reward;
  }
}

TEST_F(PopupTest, ReturnRewardPopupWithoutItsViewOpensUnfilledWithALine) {
  ff::ViewSystem::Instance()->RegisterPopup("OfflineReward", ff::Template("OfflineReward", [](ff::GameObject& root) {
                                              // A run's result view is not a return reward's.
                                              root.AddComponent<RecordingRunResultView>();
                                            }));
  ff::Log::StartCapture();
  popups->OpenReturnRewardPopup(700);
  EXPECT_TRUE(ff::Log::Captured("OfflineReward: the popup carries no return-reward component; 700 is not shown"));
  ff::Log::StopCapture();
  ff::Popup* p = Only("OfflineReward");
  ASSERT_TRUE(p);
  EXPECT_EQ(RunResult(p)->shown, 0);
  EXPECT_TRUE(p->IsShown());
}

TEST_F(PopupTest, RunRewardIsFourTenthsOfRowsTimesIncomeInSinglePrecision) {
  struct Case {
    int32_t rows;
    int64_t allItemReward;
    int64_t reward;
  } cases[] = {
      {30, 50, 600},   {12, 100, 480}, {0, 100, 0}, {1, 1, 0}, {3, 1, 1}, {7, 3, 8},
      {100000, 233472, 9338880000},
      // 2 x 999 x 1234567 passes through a float: 493332992, not the exact 493332973.
      {999, 1234567, 493332992},
  };
  for (const auto& c : cases) {
    gm_->SetAllItemReward(c.allItemReward);
    EXPECT_EQ(PopupManager::RushReward(c.rows), c.reward) << c.rows << " rows at " << c.allItemReward;
  }
}

TEST_F(PopupTest, RunPopupsAreToldTheRowsTheRewardAndTheOutcome) {
  RegisterAll();
  gm_->SetAllItemReward(50);
  struct Case {
    const char* popup;
    int32_t rows;
    bool clear;
    int64_t reward;
    bool toldClear;
  } cases[] = {
      {"RushFinish", 30, false, 600, false}, {"RushFinish", 0, false, 0, false},
      {"StageOver", 30, true, 600, true},    {"StageOver", 11, false, 220, false},
  };
  for (const auto& c : cases) {
    if (std::string_view(c.popup) == "RushFinish")
      popups->OpenRushFinishPopup(c.rows);
    else
      popups->OpenRushStageFinishPopup(c.rows, c.clear);
    ff::Popup* popup = Popups(c.popup).back();
    RecordingRunResultView* view = RunResult(popup);
    ASSERT_TRUE(view) << c.popup;
    EXPECT_EQ(view->shown, 1) << c.popup;
    EXPECT_EQ(view->passRow, c.rows) << c.popup;
    EXPECT_EQ(view->reward, c.reward) << c.popup << " " << c.rows;
    EXPECT_EQ(view->isClear, c.toldClear) << c.popup << " " << c.rows;
  }
}

TEST_F(PopupTest, TheEndlessRunPopupStandsInFrontOfTheLayer) {
  RegisterAll();
  popups->OpenRushFinishPopup(3);
  popups->OpenRushStageFinishPopup(3, true);
  EXPECT_EQ(Only("RushFinish")->transform().localPosition, (ff::Vector3{0, 0, -100}));
  EXPECT_EQ(Only("StageOver")->transform().localPosition.z, 0.f) << "the stage's popup stays on the layer";
}

}  // namespace
}  // namespace fftest
