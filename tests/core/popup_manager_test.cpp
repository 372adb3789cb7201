// The popup manager: each open operation fetches its popup by name, shows it and fills it in.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "tests/game/modes_fixture.h"

namespace fftest {
namespace {

// Builds the managers the popup operations draw on: the game manager for income, the rush manager
// for the best run, and the popup manager under test. The popups themselves are not registered
// here; a test calls RegisterAll for that, which leaves room to test a world with no view system.
class PopupTest : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    gm_->ApplyContent(*content_);
    popups = world_->CreateObject("PopupManager")->AddComponent<PopupManager>();
    rush_ = world_->CreateObject("RushManager")->AddComponent<Rush::RushManager>();
    world_->EndBatch();
  }
  // Registers every popup of the game, each a copy of its template with the fields filled here.
  void RegisterAll() {
    // Instance makes the view system if the world has none yet, whereas current only looks. A test
    // that needs a world without one must not call this first.
    views_ = ff::ViewSystem::Instance();
    views_->RegisterPopup("OfflineReward", ff::Template("OfflineReward", [](ff::GameObject& root) {
                            auto* p = root.AddComponent<TestRewardPopup>();
                            p->moneyText = ff::Ref<ff::UIText>(root.world().CreateObject("m", &root)->AddComponent<ff::UIText>());
                          }));
    // These two need no component, because their operations take no arguments to show.
    for (const char* name : {"NewLock", "WeaponShop"})
      views_->RegisterPopup(name, ff::Template(name, [](ff::GameObject&) {}));
    views_->RegisterPopup("RushFinish", ff::Template("RushFinish", [](ff::GameObject& root) {
                            // The popup's component one level down, as a layout would put it.
                            ff::GameObject* panel = root.world().CreateObject("panel", &root);
                            // With the component on a child, an open operation that looked only at
                            // the popup's root would not find it and would leave the fields
                            // unfilled.
                            auto* p = panel->AddComponent<Rush::RushFinishPopup>();
                            ff::World& w = root.world();
                            p->newScoreText = ff::Ref<ff::UIText>(w.CreateObject("new", panel)->AddComponent<ff::UIText>());
                            p->moneyText = ff::Ref<ff::UIText>(w.CreateObject("money", panel)->AddComponent<ff::UIText>());
                            p->nrIcon = ff::Ref<ff::UIImage>(w.CreateObject("nr", panel)->AddComponent<ff::UIImage>());
                          }));
    views_->RegisterPopup("StageOver", ff::Template("StageOver", [](ff::GameObject& root) {
                            auto* p = root.AddComponent<TestStagePopup>();
                            p->moneyText = ff::Ref<ff::UIText>(root.world().CreateObject("money", &root)->AddComponent<ff::UIText>());
                          }));
  }
  // Records a failure unless exactly one popup of that name is open. It returns null when there is
  // none, so callers assert on the result before using it.
  ff::Popup* Only(std::string_view name) {
    auto list = Popups(name);
    EXPECT_EQ(list.size(), 1u) << name;
    return list.empty() ? nullptr : list[0];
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
    // Checked before any frame has run, while the show animation is still under way; an instant
    // show would already have passed this state.
    EXPECT_EQ(first->state(), ff::View::State::Showing) << c.name << ": the normal, animated show";
    c.open(*popups);
    auto both = Popups(c.name);
    ASSERT_EQ(both.size(), 2u) << c.name;
    EXPECT_NE(both[0], both[1]) << c.name << ": every opening is a new copy";
  }
  // Enough frames for the animations to finish. Five popups opened twice each make ten, so a new
  // copy neither replaces nor closes the one before it.
  Frames(30);
  EXPECT_EQ(views_->ShownPopupCount(), 10);
}

TEST_F(PopupTest, AnUnknownNameOpensNothing) {
  // The same five calls run in two settings: first with no view system, then with one that doesn't
  // know any of the names. Neither may crash or leave anything behind.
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
  // Counted after the view system is made, so that its own objects are not mistaken for something
  // the calls left over.
  const size_t objects = world_->liveObjectCount();
  ff::Log::StartCapture();
  openAll();
  EXPECT_TRUE(ff::Log::Captured("no popup \"OfflineReward\""));
  EXPECT_TRUE(ff::Log::Captured("no popup \"StageOver\""));
  ff::Log::StopCapture();
  // Objects are counted only after two frames, so that work put off to a later frame shows up too.
  Frames(2);
  EXPECT_EQ(world_->liveObjectCount(), objects);
  EXPECT_EQ(ff::ViewSystem::current()->ShownPopupCount(), 0);
}

TEST_F(PopupTest, ReturnRewardPopupTakesTheAmountAndShowsItInTheMoneyFormat) {
  RegisterAll();
  // Amounts below a thousand are written in full. Larger ones are shortened with a letter, and
  // 1234567890 keeps one decimal as 1.2B.
  struct Case {
    int64_t reward;
    const char* text;
  } cases[] = {{5000, "5K"}, {0, "0"}, {999, "999"}, {1234567890, "1.2B"}};
  for (const auto& c : cases) {
    popups->OpenReturnRewardPopup(c.reward);
    auto list = Popups("OfflineReward");
    auto* p = list.back()->gameObject()->GetComponent<TestRewardPopup>();
    EXPECT_EQ(p->reward, c.reward);
    EXPECT_EQ(p->moneyText->text, c.text);
  }
}

TEST_F(PopupTest, ReturnRewardPopupWithoutItsComponentOpensUnfilledWithALine) {
  RegisterAll();
  ff::Log::StartCapture();
  popups->OpenReturnRewardPopup(700);  // no component type named yet
  EXPECT_TRUE(ff::Log::Captured("OfflineReward"));
  ff::Log::StopCapture();
  ff::Popup* p = Only("OfflineReward");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->gameObject()->GetComponent<TestRewardPopup>()->reward, -1);
  EXPECT_TRUE(p->IsShown());
}

TEST_F(PopupTest, RunRewardIsFourTenthsOfRowsTimesIncomeInSinglePrecision) {
  // The fraction is dropped, not rounded: 7 rows at 3 make 8.4 and give 8, and 1 row at 1 makes
  // 0.4 and gives 0. The case of 9338880000 is beyond 32 bits, so the result has to stay 64-bit.
  // In the last case 2 * 999 * 1234567 = 2466664866 becomes 2466664960 as a float, and a fifth of
  // that is 493332992. Reordering the arithmetic or moving it to double would change such rewards.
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
    // RushReward is static and takes only the rows; the income comes from the game manager, so it
    // must be set before each call.
    gm_->SetAllItemReward(c.allItemReward);
    EXPECT_EQ(PopupManager::RushReward(c.rows), c.reward) << c.rows << " rows at " << c.allItemReward;
  }
}

TEST_F(PopupTest, EndlessRunPopupGetsRowsRewardAndTheNewRecordMark) {
  RegisterAll();
  gm_->SetAllItemReward(50);
  // The best stays at 10 through all the cases. The run of 11 still counts as a record after the
  // run of 30, so opening the popup does not itself raise the best.
  rush_->SetTopRowPass(10);
  // At an income of 50 each row is worth 20, so 11 rows pay 220. Only a run beyond the best is a
  // record: 11 gets the mark, while 10 equals the best and does not.
  struct Case {
    int32_t rows;
    const char* reward;
    bool record;
  } cases[] = {{30, "600", true}, {11, "220", true}, {10, "200", false}, {0, "0", false}};
  for (const auto& c : cases) {
    popups->OpenRushFinishPopup(c.rows);
    ff::Popup* popup = Popups("RushFinish").back();
    EXPECT_EQ(popup->transform().localPosition, (ff::Vector3{0, 0, -100}));
    // The search includes inactive objects and goes below the root, where the template puts the
    // component.
    auto* p = popup->gameObject()->GetComponentInChildren<Rush::RushFinishPopup>(true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->passRow, c.rows);
    EXPECT_EQ(p->newScoreText->text, std::to_string(c.rows));
    // The shown text can be read back as the number only because these rewards are all under 1000
    // and so are not shortened.
    EXPECT_EQ(p->reward, std::stoll(c.reward));
    EXPECT_EQ(p->moneyText->text, c.reward);
    EXPECT_EQ(p->nrIcon->gameObject()->activeSelf(), c.record) << c.rows << " rows against a best of 10";
  }
}

TEST_F(PopupTest, TheBestRunIsTheRushManagersSavedOne) {
  RegisterAll();
  // The rush manager already exists when this is saved, so the 20 is found only if the best is
  // read from the store after the manager was created.
  SaveManager::Save(20, "TopRow");  // an earlier session's best, which the rush manager reads
  popups->OpenRushFinishPopup(15);
  auto* p = Popups("RushFinish").back()->gameObject()->GetComponentInChildren<Rush::RushFinishPopup>(true);
  EXPECT_EQ(p->TopPassRow(), 20);
  EXPECT_FALSE(p->nrIcon->gameObject()->activeSelf());
  // Without a rush manager there is no best to compare with.
  world_->DestroyImmediate(rush_->gameObject());
  // The 20 is still in the store, but without the manager the best reads as 0, so the same 15 rows
  // that fell short above now earn the mark.
  popups->OpenRushFinishPopup(15);
  p = Popups("RushFinish").back()->gameObject()->GetComponentInChildren<Rush::RushFinishPopup>(true);
  EXPECT_EQ(p->TopPassRow(), 0);
  EXPECT_TRUE(p->nrIcon->gameObject()->activeSelf());
}

TEST_F(PopupTest, StageRunPopupGetsTheRewardThenSuccessOrFailure) {
  RegisterAll();
  gm_->SetAllItemReward(50);
  // The reward is the same either way, 30 * 50 * 0.4 = 600: failing a stage does not reduce it,
  // and the flag changes only the outcome.
  for (bool clear : {true, false}) {
    popups->OpenRushStageFinishPopup(30, clear);
    auto* p = Popups("StageOver").back()->gameObject()->GetComponent<TestStagePopup>();
    EXPECT_EQ(p->reward, 600);
    EXPECT_EQ(p->moneyText->text, "600");
    EXPECT_EQ(p->outcome, clear ? "Success;" : "Fail;");
  }
}

}  // namespace
}  // namespace fftest
