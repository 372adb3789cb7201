// The rush's popups as the popup manager opens them in the game: the endless run's result with its
// new-record mark, the stage's result with its success or failure.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "tests/game/modes_fixture.h"

namespace fftest {
namespace {

class RushPopupTest : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    BuildGameState();
    world_->BeginBatch();
    popups = BuildPopupManager(*world_);
    rush_ = world_->CreateObject("RushManager")->AddComponent<Rush::RushManager>();
    world_->EndBatch();
  }
  // Registers the rush's popups, each a copy of its template with the fields filled here.
  void RegisterAll() {
    views_ = ff::ViewSystem::Instance();
    views_->RegisterPopup("RushFinish", ff::Template("RushFinish", [](ff::GameObject& root) {
                            // The popup's component one level down, as a layout would put it.
                            ff::GameObject* panel = root.world().CreateObject("panel", &root);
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
  PopupManager* popups = nullptr;
};

TEST_F(RushPopupTest, EndlessRunPopupGetsRowsRewardAndTheNewRecordMark) {
  RegisterAll();
  gm_->SetAllItemReward(50);
  rush_->SetTopRowPass(10);
  struct Case {
    int32_t rows;
    const char* reward;
    bool record;
  } cases[] = {{30, "600", true}, {11, "220", true}, {10, "200", false}, {0, "0", false}};
  for (const auto& c : cases) {
    popups->OpenRushFinishPopup(c.rows);
    ff::Popup* popup = Popups("RushFinish").back();
    EXPECT_EQ(popup->transform().localPosition, (ff::Vector3{0, 0, -100}));
    auto* p = popup->gameObject()->GetComponentInChildren<Rush::RushFinishPopup>(true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->passRow, c.rows);
    EXPECT_EQ(p->newScoreText->text, std::to_string(c.rows));
    EXPECT_EQ(p->reward, std::stoll(c.reward));
    EXPECT_EQ(p->moneyText->text, c.reward);
    EXPECT_EQ(p->nrIcon->gameObject()->activeSelf(), c.record) << c.rows << " rows against a best of 10";
  }
}

TEST_F(RushPopupTest, TheBestRunIsTheRushManagersSavedOne) {
  RegisterAll();
  SaveManager::Save(20, "TopRow");  // an earlier session's best, which the rush manager reads
  popups->OpenRushFinishPopup(15);
  auto* p = Popups("RushFinish").back()->gameObject()->GetComponentInChildren<Rush::RushFinishPopup>(true);
  EXPECT_EQ(p->TopPassRow(), 20);
  EXPECT_FALSE(p->nrIcon->gameObject()->activeSelf());
  // Without a rush manager there is no best to compare with.
  world_->DestroyImmediate(rush_->gameObject());
  popups->OpenRushFinishPopup(15);
  p = Popups("RushFinish").back()->gameObject()->GetComponentInChildren<Rush::RushFinishPopup>(true);
  EXPECT_EQ(p->TopPassRow(), 0);
  EXPECT_TRUE(p->nrIcon->gameObject()->activeSelf());
}

TEST_F(RushPopupTest, StageRunPopupGetsTheRewardThenSuccessOrFailure) {
  RegisterAll();
  gm_->SetAllItemReward(50);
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
