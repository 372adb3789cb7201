// The merge HUD: its texts, the buy button and its failure feedback, the money label pool, the
// rush buttons, and a merge frame that allocates nothing.
#include <gtest/gtest.h>

#include "tests/merge/ui/screen_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

using HudTest = ScreenTest;

// A null object or one without a UIText gives a placeholder text, so a failed lookup shows as a
// readable mismatch instead of a crash.
std::string TextOf(ff::GameObject* go) {
  auto* t = go ? go->GetComponent<ff::UIText>() : nullptr;
  return t ? t->text : "<no text>";
}

// The labels under the effect parent that are showing now.
int LabelsShowing(ff::GameObject* effects) {
  // The effect parent also holds the buy failure's effect, so labels are picked by name. One
  // already marked for destruction can still be in the child list and is not counted.
  int n = 0;
  for (ff::GameObject* c : effects->children())
    if (c->name == "MoneyLabel" && c->activeSelf() && !c->destroyPending()) ++n;
  return n;
}

TEST_F(HudTest, ShowsMoneyGemsAndThePlayersShip) {
  // Saved before the build so the HUD comes up with ship 4. The expected texts fit 5 power and 10
  // shield per level: 4 gives 20 and 40.
  SaveManager::Save(4, "PlayerShip");
  BuildScreen();
  GameManager::Money = 1500;
  GameManager::Gem = 7;
  ui_->UpdateUI();
  EXPECT_EQ(TextOf(Find("moneyText")), "1.5K");
  EXPECT_EQ(TextOf(Find("gemText")), "7");
  EXPECT_EQ(TextOf(Find("forceText")), "Power: 20");
  EXPECT_EQ(TextOf(Find("shieldText")), "Shield: 40");
  EXPECT_EQ(TextOf(Find("shipName")), "Ship 4");
  EXPECT_EQ(TextOf(Find("lvText")), "4");
  // Registered as the merge HUD: the view manager's refresh reaches it.
  EXPECT_EQ(ui_->mergeUI.Get(), hudUi_);
  // Below a thousand the amount is written in full, and a second UpdateUI has to replace the
  // earlier text.
  GameManager::Money = 51;
  ui_->UpdateUI();
  EXPECT_EQ(TextOf(Find("moneyText")), "51");
}

// Both run buttons show the ship that will fly, and follow it when it changes: a merge or a tap
// can switch to a weaker one, and the buttons say so before the run.
TEST_F(HudTest, TheRunButtonsShowTheShipThatWillFly) {
  SaveManager::Save(4, "PlayerShip");
  BuildScreen();
  ui_->UpdateUI();
  for (const char* button : {"startRushStage", "startRushBtn"}) {
    SCOPED_TRACE(button);
    // The run buttons write the power without a colon, unlike forceText's "Power: 20", so the two
    // strings cannot be shared.
    EXPECT_EQ(TextOf(world_->FindObject(std::string(button) + "/flyPower")), "Power 20");
    auto* icon = world_->FindObject(std::string(button) + "/flyIcon")->GetComponent<ff::UIImage>();
    // The item list counts from zero while ship levels count from one: level 4 is entry 3, and
    // level 2 further down is entry 1.
    EXPECT_EQ(icon->sprite, ff::TextureRegistry::Instance().SpriteOf(gm_->allCellType->itemList[3].item->icon));
  }
  // The ship changes in the save alone, with no manager told of it, so UpdateUI has to read the
  // saved level afresh.
  SaveManager::Save(2, "PlayerShip");
  ui_->UpdateUI();
  EXPECT_EQ(TextOf(world_->FindObject("startRushBtn/flyPower")), "Power 10");
  EXPECT_EQ(world_->FindObject("startRushStage/flyIcon")->GetComponent<ff::UIImage>()->sprite,
            ff::TextureRegistry::Instance().SpriteOf(gm_->allCellType->itemList[1].item->icon));
}

TEST_F(HudTest, ShowingItPutsTheMergeModeInForceAndNamesTheStage) {
  SaveManager::Save(3, "GameLv");
  BuildScreen();
  EXPECT_EQ(TextOf(Find("stageText")), "Start Game Lv3");
  EXPECT_EQ(ui_->currentType, UIType::merge);
  EXPECT_EQ(gm_->playMode, UIType::merge);
  // While the view is hidden both modes are set to something else and the stage moves from 3 to
  // 12. The checks after Show therefore pass only if showing the view writes all three again, not
  // if they were left over from the build.
  parts_.view->Hide(true);
  ui_->currentType = UIType::start;
  gm_->playMode = UIType::rush;
  gm_->SetGameLV(12);
  parts_.view->Show(true);
  EXPECT_EQ(ui_->currentType, UIType::merge);
  EXPECT_EQ(gm_->playMode, UIType::merge);
  EXPECT_EQ(TextOf(Find("stageText")), "Start Game Lv12");
}

TEST_F(HudTest, TheBuyButtonShowsTheNormalCellsPictureAndPrice) {
  const uint8_t px[4] = {255, 255, 255, 255};
  // Registered under the first cell's icon name before the build, so the sprite the button ends up
  // with can be compared by texture id.
  const ff::TextureId one = ff::CreateTexture("icon-1", 1, 1, px);
  // Money enough: an empty bag with too little would show the free ship instead.
  GameManager::Money = 1000;
  BuildScreen();
  EXPECT_EQ(Find("buyButtonIcon")->GetComponent<ff::UIImage>()->sprite.texture, one);
  EXPECT_EQ(TextOf(Find("buyMoneyText")), "100");
  // The first purchase costs 100, which leaves 900 of the 1000, and raises the next price to 112.
  // The ship lands in the first cell at level 1.
  Tap(Find("buyButton"));
  EXPECT_EQ(BagLevels()[0], 1);
  EXPECT_EQ(GameManager::Money, 900);
  EXPECT_EQ(TextOf(Find("buyMoneyText")), "112");
  EXPECT_FALSE(Played("BuyFail"));
}

TEST_F(HudTest, AnEmptyBagAndTooLittleMoneyGetAFreeLevelOneShip) {
  const uint8_t px[4] = {255, 255, 255, 255};
  const ff::TextureId one = ff::CreateTexture("icon-1", 1, 1, px);
  // One below the first price of 100, the largest balance that still cannot pay, so this pins the
  // edge of the free offer.
  GameManager::Money = 99;
  BuildScreen();
  EXPECT_EQ(TextOf(Find("buyMoneyText")), UIx::MergeUI::kFreeShipText);
  EXPECT_EQ(Find("buyButtonIcon")->GetComponent<ff::UIImage>()->sprite.texture, one);
  ff::Audio::ClearHistory();
  Tap(Find("buyButton"));
  EXPECT_EQ(BagLevels()[0], 1);
  EXPECT_EQ(GameManager::Money, 99) << "no cost";
  EXPECT_EQ(gm_->allCellType->GetBuyCount(0), 0) << "not a purchase: the price stays";
  EXPECT_EQ(TextOf(Find("buyMoneyText")), "100") << "the price again, with a ship in the bag";
  EXPECT_FALSE(Played("BuyFail"));
  // The next press is an ordinary one that money cannot pay for.
  Tap(Find("buyButton"));
  // The bag is no longer empty, so the free offer is over: 99 against a price of 100 is now a
  // plain failure and the second cell stays empty.
  EXPECT_TRUE(Played("BuyFail"));
  EXPECT_EQ(BagLevels()[1], 0);
}

TEST_F(HudTest, TooLittleMoneyPlaysBuyFailAndShowsTheEffectAtTheButton) {
  BuildScreen();
  // A ship in the bag: a player with nothing at all would be given one instead.
  ShowBag({1});
  GameManager::Money = 99;
  // Earlier sounds are dropped so that the check below can only be met by this tap.
  ff::Audio::ClearHistory();
  Tap(Find("buyButton"));
  EXPECT_TRUE(Played("BuyFail"));
  EXPECT_EQ(GameManager::Money, 99);
  ff::GameObject* effect = Find("EasyBuyEffect");
  ASSERT_TRUE(effect);
  // The effect hangs under the HUD's effect parent, not under the button, so its place has to be
  // worked out from the button's centre; the next check compares the two on screen.
  EXPECT_EQ(effect->parent(), parts_.hud->effectTransform.Get());
  EXPECT_LT((Centre(effect) - Centre(Find("buyButton"))).Magnitude(), 0.01f) << "at the button";
  EXPECT_EQ(Toast(), "") << "money is the problem, not room";
  Seconds(1.f);
  EXPECT_FALSE(Find("EasyBuyEffect")) << "gone at its animation's end";
  // Each failure makes its own (the ship's payouts meanwhile are taken back).
  GameManager::Money = 99;
  // Both taps fall well within one effect's lifetime, so two effects must exist side by side;
  // reusing or restarting a single one would give a count of 1.
  Tap(Find("buyButton"));
  Tap(Find("buyButton"));
  int effects = 0;
  for (ff::GameObject* c : parts_.hud->effectTransform->children()) effects += c->name == "EasyBuyEffect";
  EXPECT_EQ(effects, 2);
}

TEST_F(HudTest, AFullBagIsToldOnTheButtonAndTakesNothing) {
  // All twelve cells are taken, and the money set below covers the price, so lack of room is the
  // one reason for the refusal.
  content_ = MakeContent(14, 12, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2});
  BuildScreen();
  GameManager::Money = 1000;
  ff::Audio::ClearHistory();
  Tap(Find("buyButton"));
  EXPECT_EQ(Toast(), Script::Merge::kBagFullText);
  EXPECT_FALSE(Played("BuyFail"));
  EXPECT_FALSE(Find("EasyBuyEffect"));
  EXPECT_EQ(GameManager::Money, 1000);
  // A refused purchase must not count, because the count is what raises the price.
  EXPECT_EQ(Table().itemList[0].buyCount, 0);
  // Pressing again does not stack the message.
  Tap(Find("buyButton"));
  // Just over two seconds after the second press. Had that press queued another message behind the
  // first, it would still be on screen here.
  Seconds(2.1f);
  EXPECT_EQ(Toast(), "");
}

TEST_F(HudTest, TheLabelPoolShowsPayoutsAndTakesThemBack) {
  BuildScreen();
  ff::GameObject* effects = parts_.hud->effectTransform.Get();
  // The pool is filled during the build with effMinCount labels, all inactive, so nothing shows
  // until a payout takes one out.
  const size_t made = static_cast<size_t>(content_->ui.effMinCount);
  ASSERT_EQ(hudUi_->moneyEffPool.size(), made);
  EXPECT_EQ(LabelsShowing(effects), 0);

  // A payout moves one label from the pool to the screen: the pool drops by one, and the label's
  // first child carries the amount in the money format.
  hudUi_->CreateGetMoneyEffect({300, 900, 0}, 1500);
  EXPECT_EQ(hudUi_->moneyEffPool.size(), made - 1);
  ASSERT_EQ(LabelsShowing(effects), 1);
  ff::GameObject* label = nullptr;
  for (ff::GameObject* c : effects->children())
    if (c->activeSelf()) label = c;
  EXPECT_EQ(TextOf(label->GetChild(0)), "+1.5K");
  EXPECT_LT((Centre(label) - ff::Vector2{300, 900}).Magnitude(), 0.01f);
  Seconds(1.f);
  EXPECT_EQ(LabelsShowing(effects), 0) << "its clip ended";
  EXPECT_EQ(hudUi_->moneyEffPool.size(), made);
  // The very same object comes back, in the last position, so labels are reused and not replaced
  // by new ones.
  EXPECT_EQ(hudUi_->moneyEffPool.at(made - 1).Get(), label) << "back at the end";

  // Outside the merge mode a payout shows nothing and leaves the pool alone.
  ui_->currentType = UIType::rush;
  // The mode is read when the payout arrives. A label taken out here would leave the pool one
  // short, hence the size check as well as the visible count.
  hudUi_->CreateGetMoneyEffect({300, 900, 0}, 51);
  EXPECT_EQ(hudUi_->moneyEffPool.size(), made);
  EXPECT_EQ(LabelsShowing(effects), 0);
}

TEST_F(HudTest, AnEmptyPoolGrowsByOneAndThatPayoutShowsNothing) {
  BuildScreen();
  ff::GameObject* effects = parts_.hud->effectTransform.Get();
  const int made = content_->ui.effMinCount;
  // No frame runs between these payouts, so no clip can end and hand a label back; the pool is
  // drained exactly.
  for (int i = 0; i < made; ++i) hudUi_->CreateGetMoneyEffect({100, 100, 0}, 25);
  ASSERT_TRUE(hudUi_->moneyEffPool.empty());
  // With the pool empty, the payout makes one inactive label, puts it in the pool and shows
  // nothing. The following payout takes that label, which is why made + 2 payouts show made + 1
  // labels.
  hudUi_->CreateGetMoneyEffect({100, 100, 0}, 25);
  ASSERT_EQ(hudUi_->moneyEffPool.size(), 1u);
  EXPECT_EQ(LabelsShowing(effects), made);
  EXPECT_FALSE(hudUi_->moneyEffPool.front()->activeSelf());
  hudUi_->CreateGetMoneyEffect({100, 100, 0}, 25);
  EXPECT_TRUE(hudUi_->moneyEffPool.empty());
  EXPECT_EQ(LabelsShowing(effects), made + 1);
}

TEST_F(HudTest, TheTrimKeepsOneMoreThanTheMinimum) {
  // Both values are set before BuildScreen, which installs the content the HUD takes its settings
  // from.
  content_->ui.effMinCount = 5;
  content_->ui.checkInterval = 10;
  BuildScreen();
  ff::GameObject* effects = parts_.hud->effectTransform.Get();
  // Five showing, then four more made by payouts that found the pool empty.
  for (int i = 0; i < 5 + 8; ++i) hudUi_->CreateGetMoneyEffect({100, 100, 0}, 25);
  // Of the 13 payouts, 5 use up the pool. The other 8 alternate between making a label and showing
  // it, which adds 4, so 9 are on screen.
  ASSERT_EQ(LabelsShowing(effects), 9);
  // One second is enough for the clips to end, so all nine labels are back in the pool before the
  // trim interval of 10 seconds runs out.
  Seconds(1.f);
  ASSERT_EQ(hudUi_->moneyEffPool.size(), 9u);
  Seconds(10.f);
  // A single trim goes from 9 straight to effMinCount + 1, that is 5 + 1 = 6, and destroys the
  // three it removes.
  EXPECT_EQ(hudUi_->moneyEffPool.size(), 6u);
  int alive = 0;
  // Counts the labels themselves and not the pool, since a label dropped from the pool but left
  // under the effect parent would leak without changing the pool's size.
  for (ff::GameObject* c : effects->children()) alive += c->name == "MoneyLabel" && !c->destroyPending();
  EXPECT_EQ(alive, 6) << "the trimmed labels are destroyed";
  Seconds(10.f);
  EXPECT_EQ(hudUi_->moneyEffPool.size(), 6u) << "at effMinCount + 1 a trim takes nothing";
}

TEST_F(HudTest, APayingCellsLabelRisesFromItsSlot) {
  // A single level 2 ship in cell 5 is the sole earner, so the one label on screen must belong to
  // that cell.
  content_ = MakeContent(14, 12, {0, 0, 0, 0, 0, 2});
  BuildScreen();
  // Slightly more than one interval, so exactly one payout of 51 has been made and its label is
  // still playing.
  Seconds(1.05f);  // interval 1 s
  EXPECT_EQ(GameManager::Money, 51);
  ff::GameObject* label = nullptr;
  for (ff::GameObject* c : parts_.hud->effectTransform->children())
    if (c->activeSelf()) label = c;
  ASSERT_TRUE(label);
  EXPECT_EQ(TextOf(label->GetChild(0)), "+51");
  EXPECT_LT((Centre(label) - SlotCentre(5)).Magnitude(), 0.01f);
  EXPECT_EQ(TextOf(Find("moneyText")), "51");
}

TEST_F(HudTest, ASaleShowsItsLabelAtTheTrashAndSavesMoneyWithTheBag) {
  BuildScreen();
  ShowBag({3, 1});
  GameManager::Money = 7;
  Drag(SlotCentre(0), Centre(Find("Trash")));
  // The level 3 ship sells for 5647, so 7 becomes 5654. The label shows the sale alone, 5647 as
  // "+5.6K", not the new balance.
  EXPECT_EQ(GameManager::Money, 7 + 5647);
  EXPECT_EQ(SaveManager::GetString("Money"), std::to_string(7 + 5647));
  // The saved bag has one number per cell with a comma after each, the last included. Cell 0 is
  // already empty in it, so a restart cannot bring back a ship whose price was paid.
  EXPECT_EQ(SaveManager::GetString("MergeBag"), "0,1,0,0,0,0,0,0,0,0,0,0,");
  ff::GameObject* label = nullptr;
  for (ff::GameObject* c : parts_.hud->effectTransform->children())
    if (c->activeSelf()) label = c;
  ASSERT_TRUE(label);
  EXPECT_EQ(TextOf(label->GetChild(0)), "+5.6K");
  EXPECT_LT((Centre(label) - Centre(Find("Trash"))).Magnitude(), 0.01f);
}

// One row per run button; stage is the value isRushStage must have after that button is pressed.
struct RushCase {
  const char* name;
  const char* button;
  bool stage;
};

class RushButtons : public HudTest, public ::testing::WithParamInterface<RushCase> {};

TEST_P(RushButtons, StartTheFadeOnce) {
  SaveManager::Save(4, "PlayerShip");
  BuildScreen();
  std::vector<std::string> broadcast;
  ff::ViewSystem::Instance()->AddListener("", [&](std::string_view e) { broadcast.emplace_back(e); });
  // Starts at the opposite of the expected value, so the button has to write the flag itself.
  gm_->isRushStage = !GetParam().stage;
  ShowBag({1, 1});
  Hold(SlotCentre(0), SlotCentre(5));  // a drag in progress when the run starts
  ff::Audio::ClearHistory();
  // The press, and the other button in the same frame.
  Find(GetParam().button)->GetComponent<ff::Button>()->Click();
  // One of these two calls repeats the pressed button and the other is its rival. Neither may
  // change the chosen mode, play the sound again or send a second fade or event: the first press
  // wins.
  hudUi_->StartRushStage();
  hudUi_->StartRushInf();

  EXPECT_EQ(gm_->isRushStage, GetParam().stage);
  EXPECT_EQ(PlayedCount("Start Game"), 1);
  EXPECT_EQ(gm_->gameMsg, "StartRush");
  EXPECT_EQ(ui_->currentType, UIType::start);
  EXPECT_EQ(broadcast, std::vector<std::string>{"Fade"});
  EXPECT_EQ(EventValues("Level Start"), std::vector<std::string>{"number : Count   rank : 4"});
  EXPECT_FALSE(inv_->onDragItem) << "the drag ended with the switch";
  // The item's view must be back under its own slot, or it would be left in the drag layer when
  // the HUD is hidden.
  EXPECT_EQ(Slot(0)->itemUI->gameObject()->parent(), Slot(0)->gameObject());
  Seconds(0.5f);
  EXPECT_FALSE(parts_.view->IsShown());
  EXPECT_FALSE(parts_.root->activeSelf());
  // The pointer has been down since Hold. Its release reaches a hidden screen and must not finish
  // the drag into cell 5.
  Up(SlotCentre(5));
  EXPECT_EQ(BagLevels()[0], 1) << "the finger lifted after the switch moves nothing";
}

INSTANTIATE_TEST_SUITE_P(Hud, RushButtons,
                         ::testing::Values(RushCase{"stage", "startRushStage", true},
                                           RushCase{"endless", "startRushBtn", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, LabelsCutOffByAHiddenViewGoBackToThePool) {
  BuildScreen();
  const size_t made = hudUi_->moneyEffPool.size();
  hudUi_->CreateGetMoneyEffect({100, 100, 0}, 25);
  hudUi_->CreateGetMoneyEffect({100, 100, 0}, 25);
  parts_.view->Hide(true);
  // Longer than a label's clip, but the view is hidden the whole time, so the two labels cannot
  // count on their clips' normal end to get back to the pool.
  Seconds(2.f);
  parts_.view->Show(true);
  EXPECT_EQ(hudUi_->moneyEffPool.size(), made);
  EXPECT_EQ(LabelsShowing(parts_.hud->effectTransform.Get()), 0);
}

TEST_F(HudTest, AMergeFrameWithAFullBagAndLabelsInFlightAllocatesNothing) {
  content_ = MakeContent(14, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // Set before the build. At half a second between payouts, labels overlap and some are in flight
  // in the measured frames.
  content_->interval = 0.5f;
  BuildScreen();
  for (int i = 0; i < 120; ++i) Frame(0.05f);  // every label has been shown and taken back
  // The 120 warm-up frames cover 6 seconds, about twelve payout rounds, so growth of the pool
  // happens before the count is read. The 60 measured frames cover 3 more seconds.
  const long before = AllocationCount();
  const int64_t money = GameManager::Money;
  for (int i = 0; i < 60; ++i) Frame(0.05f);
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_GT(GameManager::Money, money);
  // This and the money check guard against an empty pass: a screen that paid nothing and showed
  // nothing would allocate nothing too.
  EXPECT_GT(LabelsShowing(parts_.hud->effectTransform.Get()), 0) << "labels were in flight";
}

}  // namespace
}  // namespace fftest
