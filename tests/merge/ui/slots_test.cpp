// The bag played with a finger: the grid, drag and drop (merge, exchange, move, sale, nothing),
// taps, the highlights, the trash, and drags cut off by popups, fades and hidden views.
#include <gtest/gtest.h>

#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

using SlotsTest = ScreenTest;

// Where the drag ended, for the table below.
enum class DropOn { Slot, OwnSlot, Trash, OutsideBelow, OutsideLeft, BuyButton, TopBar };

// One drag from the centre of slot from to the place named by on, starting with 1000 money and
// ship 1. The fields from after onward are what must hold once the finger is up.
struct DropCase {
  const char* name;
  std::vector<int> bag;
  size_t from;
  DropOn on;
  size_t to;  // the slot, for DropOn::Slot
  std::vector<int> after;
  int64_t money;           // after the drop, from 1000
  int playerShip;          // saved "PlayerShip" after the drop (1 before)
  int unlockPopups;        // "NewLock" openings
  bool bagSaved;           // "MergeBag" written
  int64_t income;          // the bag's total income after the drop
};

// A merge changes the player's ship through the scene controller.
class DropTable : public SlotsTest, public ::testing::WithParamInterface<DropCase> {
 protected:
  // Set here because BuildScreen, called later in the test body, is what needs to see it.
  void SetUp() override {
    SlotsTest::SetUp();
    withSceneController_ = true;
  }
};

TEST_P(DropTable, DropDecides) {
  const DropCase& c = GetParam();
  BuildScreen();
  ShowBag(c.bag);
  GameManager::Money = 1000;
  SaveManager::Save(1, "PlayerShip");
  // Whatever sounded while the screen was built must not count for the Played checks after the
  // drop.
  ff::Audio::ClearHistory();
  // Makes bagSaved meaningful: building the screen and filling the bag must not have written the
  // key already.
  ASSERT_FALSE(SaveManager::HasKey("MergeBag"));

  ff::Vector2 to;
  switch (c.on) {
    case DropOn::Slot: to = SlotCentre(c.to); break;
    // 30 px each way is far enough to count as a drag but still inside the slot.
    case DropOn::OwnSlot: to = SlotCentre(c.from) + ff::Vector2{30, 30}; break;
    case DropOn::Trash: to = Centre(Find("Trash")); break;
    case DropOn::OutsideBelow: to = {SlotCentre(c.from).x, 1925}; break;
    case DropOn::OutsideLeft: to = {-5, SlotCentre(c.from).y}; break;
    case DropOn::BuyButton: to = Centre(Find("buyButton")); break;
    case DropOn::TopBar: to = Centre(Find("moneyText")); break;
  }
  Drag(SlotCentre(c.from), to);

  EXPECT_EQ(BagLevels(), c.after);
  EXPECT_EQ(GameManager::Money, c.money);
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), c.playerShip);
  // Counts openings, so a popup that opened twice for one merge would fail too.
  EXPECT_EQ(popups_->mergeNewOpened, c.unlockPopups);
  EXPECT_EQ(SaveManager::HasKey("MergeBag"), c.bagSaved);
  EXPECT_EQ(gm_->AllItemReward(), c.income) << "the total follows every change of the bag";
  EXPECT_TRUE(Played("click"));
  EXPECT_TRUE(Played("put down"));

  // Every drag ends with the record cleared and the view back in its slot, at its own scale,
  // catching the pointer again.
  EXPECT_FALSE(inv_->onDragItem);
  EXPECT_FALSE(inv_->dragInfo.originSlot);
  EXPECT_FALSE(inv_->dragInfo.targetSlot);
  UIx::ItemSlot* origin = Slot(c.from);
  EXPECT_FALSE(origin->beginDrag);
  // Views belong to slots, not to items. Even when the item has moved or merged away, the view
  // that was lifted goes back to the slot it came from.
  ff::GameObject* view = origin->itemUI->gameObject();
  EXPECT_EQ(view->parent(), origin->gameObject());
  EXPECT_EQ(view->transform.localScale, ff::Vector3(1, 1, 1));
  const ff::Vector2 d = Centre(view) - SlotCentre(c.from);
  EXPECT_LT(d.Magnitude(), 0.01f);
  // Left off, the view would let presses through, and its slot could not be picked up from again.
  EXPECT_TRUE(view->GetComponent<ff::CanvasGroup>()->blocksRaycasts);
  for (size_t i = 0; i < 12; ++i) EXPECT_FALSE(Slot(i)->dragOver->activeSelf()) << "highlight of slot " << i;
}

// The common starting bag; the cases in which nothing may change also use it as their expected
// result.
const std::vector<int> kTwoOnes{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The incomes follow from the levels: 25 for level 1 and 51 for level 2, so two ones earn 50 and
// drop to 25 after the other item is sold, while merging them gives 51. Merges and the sale write
// "MergeBag"; exchanges and moves do not. A merge also sets the ship to the new level and opens
// the unlock popup, for a level 4 as for a level 2. The level-2 item sells for 1882.
INSTANTIATE_TEST_SUITE_P(
    Slots, DropTable,
    ::testing::Values(
        DropCase{"merge", kTwoOnes, 0, DropOn::Slot, 1, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1000, 2, 1, true, 51},
        DropCase{"merge_known_level", {3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, DropOn::Slot, 0,
                 {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1000, 4, 1, true, 208},
        DropCase{"exchange", {2, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}, 0, DropOn::Slot, 3,
                 {5, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 1000, 1, 0, false, 420 + 51},
        DropCase{"move", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, DropOn::Slot, 10,
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}, 1000, 1, 0, false, 51},
        DropCase{"top_level_pair_exchanges", {14, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, DropOn::Slot, 2,
                 {14, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1000, 1, 0, false, 2 * 233472},
        DropCase{"own_slot", kTwoOnes, 0, DropOn::OwnSlot, 0, kTwoOnes, 1000, 1, 0, false, 50},
        DropCase{"trash", {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, DropOn::Trash, 0,
                 {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1000 + 1882, 1, 0, true, 25},
        DropCase{"below_the_window", kTwoOnes, 0, DropOn::OutsideBelow, 0, kTwoOnes, 1000, 1, 0, false, 50},
        DropCase{"left_of_the_window", kTwoOnes, 0, DropOn::OutsideLeft, 0, kTwoOnes, 1000, 1, 0, false, 50},
        DropCase{"on_a_button", kTwoOnes, 0, DropOn::BuyButton, 0, kTwoOnes, 1000, 1, 0, false, 50},
        DropCase{"on_no_object", kTwoOnes, 0, DropOn::TopBar, 0, kTwoOnes, 1000, 1, 0, false, 50}),
    [](const auto& info) { return std::string(info.param.name); });

// The top level's pair exchanges places (above); the player is told why nothing merged, and
// only then.
struct TopLevelCase {
  const char* name;
  std::vector<int> bag;  // dragged from slot 0 onto slot 2
  // Whether the toast with kTopLevelText must appear.
  bool told;
};
class TopLevelTable : public SlotsTest, public ::testing::WithParamInterface<TopLevelCase> {};

TEST_P(TopLevelTable, OnlyATopLevelPairSaysItCannotMergeFurther) {
  const TopLevelCase& c = GetParam();
  BuildScreen();
  ShowBag(c.bag);
  Drag(SlotCentre(0), SlotCentre(2));
  // Compares two truth values, so the text showing up in a case that should not tell fails just
  // like its absence in the one that should.
  EXPECT_EQ(Toast() == Script::Merge::kTopLevelText, c.told) << Toast();
}

// The top level is 14 here. Two 13s still merge into it, a 14 and a 13 merely exchange, and a 14
// dropped on an empty slot moves; only the pair of 14s has the message to show.
INSTANTIATE_TEST_SUITE_P(
    Slots, TopLevelTable,
    ::testing::Values(TopLevelCase{"top_pair", {14, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
                      TopLevelCase{"merging_pair", {13, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
                      TopLevelCase{"exchange", {14, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
                      TopLevelCase{"move", {14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlotsTest, SlotsAreNamedAndPlacedInCellOrderByTheGrid) {
  BuildScreen();
  ASSERT_EQ(parts_.bagGrid->slots.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    UIx::ItemSlot* slot = Slot(i);
    EXPECT_EQ(slot->gameObject()->name, "Slot" + std::to_string(i));
    EXPECT_EQ(Find("Slot" + std::to_string(i)), slot->gameObject());
    const ff::Rect r = slot->gameObject()->GetComponent<ff::RectTransform>()->ScreenRect();
    // Four columns, 255 px apart: slot 6 is column 2 of row 1, so its left edge is at 40.5 + 510 =
    // 550.5 and its top one step below the bag area's.
    EXPECT_NEAR(r.x, 40.5f + 255.f * static_cast<float>(i % 4), 0.01f) << i;
    EXPECT_NEAR(r.y, UIx::authoring::kBagArea.y + 255.f * static_cast<float>(i / 4), 0.01f) << i;
    EXPECT_GE(r.w, 126.f);
    // The view has to know its own cell number, which must match the slot's place in the grid.
    EXPECT_EQ(slot->itemUI->Index, static_cast<int32_t>(i));
    // The payout labels rise from where the slot is.
    const ff::Vector3 at = inv_->GetItemslotPos(static_cast<int32_t>(i));
    EXPECT_NEAR(at.x, r.x + r.w / 2, 0.01f);
    EXPECT_NEAR(at.y, r.y + r.h / 2, 0.01f);
  }
  // A grid built anew is in place at once: a payout in the same frame finds its slot.
  parts_.bagGrid->SetItemListData(inv_->tempbag);
  // No frame is run after the rebuild, so the position must be right without waiting for a layout
  // pass.
  const ff::Vector3 last = inv_->GetItemslotPos(11);
  // Slot 11 is column 3 of row 2. 117 is half a slot, so the expected centre is at x = 40.5 + 765
  // + 117 = 922.5.
  EXPECT_NEAR(last.x, 40.5f + 3 * 255.f + 117.f, 0.01f);
  EXPECT_NEAR(last.y, UIx::authoring::kBagArea.y + 2 * 255.f + 117.f, 0.01f);
}

TEST_F(SlotsTest, AnItemLetGoBeyondTheScreensEdgeIsNotSoldEvenOverTheTrash) {
  BuildScreen();
  ShowBag({2, 0});
  // From zero, the money afterwards is exactly the price of the sale.
  GameManager::Money = 0;
  // The trash reaching past the left edge, as a wider layout could place it.
  ff::GameObject* trash = Find("Trash");
  // Moved so that it straddles the left edge of the screen and covers points on both sides of it.
  Script::UI::PlaceAt(trash, {10, 1624, 0});
  Frame();
  // Without this the test could pass merely because the trash was not under the finger.
  ASSERT_TRUE(ff::EventSystem::current()->Raycast({-30, 1624})) << "the trash is under the pointer there";
  Drag(SlotCentre(0), {-30, 1624});
  EXPECT_EQ(BagLevels()[0], 2);
  EXPECT_EQ(GameManager::Money, 0);
  // Just inside the edge it sells.
  Drag(SlotCentre(0), {2, 1624});
  EXPECT_EQ(BagLevels()[0], 0);
  EXPECT_EQ(GameManager::Money, 1882);
}

TEST_F(SlotsTest, ViewsShowTheLevelBadgeAndTheIconTablePicture) {
  const uint8_t px[4] = {255, 255, 255, 255};
  // Created before the screen is built, so that the picture for level 3 exists under its name when
  // the views look for it.
  const ff::TextureId three = ff::CreateTexture("icon-3", 1, 1, px);
  BuildScreen();
  ShowBag({3, 0});
  UIx::ItemUI* full = Slot(0)->itemUI.Get();
  EXPECT_TRUE(full->img->enabled());
  EXPECT_EQ(full->img->sprite.texture, three);
  EXPECT_EQ(full->lvText->text, "3");
  // The text sits inside the badge, so the badge is the text's parent; for an empty slot the badge
  // as a whole is switched off, not just the number.
  EXPECT_TRUE(full->lvText->gameObject()->parent()->activeSelf()) << "the badge";
  UIx::ItemUI* empty = Slot(1)->itemUI.Get();
  EXPECT_FALSE(empty->img->enabled());
  EXPECT_FALSE(empty->lvText->gameObject()->parent()->activeSelf());
}

TEST_F(SlotsTest, DuringADragTheViewFollowsTheFingerAboveTheGridAndTheDropSeesUnderIt) {
  BuildScreen();
  ShowBag({3, 1, 3, 0, 0, 3});
  ff::Audio::ClearHistory();
  // Slot 4 lies right below slot 0 in a grid of four columns, and the small offset keeps the
  // finger off the exact centre, so the view is seen to follow the finger and not to snap to the
  // slot.
  const ff::Vector2 over = SlotCentre(4) + ff::Vector2{10, 5};  // straight down: no slot on the way
  // Lifted, still over its own slot: the same level lights up, the origin included.
  Hold(SlotCentre(0), SlotCentre(0) + ff::Vector2{0, 30}, 2);
  EXPECT_EQ(PlayedCount("click"), 1);
  // Slots 0, 2 and 5 hold the level-3 items; slot 1 holds a level 1, and 3 and 4 are empty.
  for (size_t i : {0, 2, 5}) EXPECT_TRUE(Slot(i)->dragOver->activeSelf()) << i;
  for (size_t i : {1, 3, 4}) EXPECT_FALSE(Slot(i)->dragOver->activeSelf()) << i;
  // Goes on with the same press in six steps, the last of them ending exactly at over.
  for (int i = 1; i <= 6; ++i) Move(SlotCentre(0) + (over - SlotCentre(0)) * (static_cast<float>(i) / 6.f));

  UIx::ItemSlot* origin = Slot(0);
  ff::GameObject* view = origin->itemUI->gameObject();
  EXPECT_TRUE(origin->beginDrag);
  EXPECT_TRUE(inv_->onDragItem);
  EXPECT_EQ(inv_->dragInfo.originSlot.Get(), origin);
  EXPECT_EQ(view->parent(), parts_.dragCanvas) << "drawn above the grid";
  EXPECT_EQ(view->transform.localScale, ff::Vector3(1.2f, 1.2f, 1.2f));
  EXPECT_LT((Centre(view) - over).Magnitude(), 0.01f);
  EXPECT_EQ(PlayedCount("click"), 1) << "one drag, one pick-up sound";
  // The origin was lit only while the finger was still on it; leaving it puts the light out, as it
  // does for any slot the finger leaves.
  EXPECT_FALSE(Slot(0)->dragOver->activeSelf()) << "left behind";
  EXPECT_TRUE(Slot(2)->dragOver->activeSelf());
  EXPECT_TRUE(Slot(5)->dragOver->activeSelf());
  EXPECT_TRUE(Slot(4)->dragOver->activeSelf()) << "the slot under the finger";
  // The finger is over the dragged view, yet the object under it is the slot beneath.
  ff::GameObject* under = ff::EventSystem::current()->Raycast(over);
  ASSERT_TRUE(under);
  EXPECT_EQ(under->GetComponentInParent<UIx::ItemSlot>(), Slot(4));
  // The origin slot keeps the object under the finger in target, and it must agree with the
  // raycast.
  EXPECT_EQ(origin->target->GetComponentInParent<UIx::ItemSlot>(), Slot(4));

  // Leaving a lit slot hides its hint, a same-level one too.
  Move(SlotCentre(5));
  // Slot 5 was lit from the start as a level 3. Passing over it turns it off for the rest of this
  // drag, while slot 2, never touched, stays lit.
  Move(SlotCentre(7));
  EXPECT_FALSE(Slot(4)->dragOver->activeSelf());
  EXPECT_FALSE(Slot(5)->dragOver->activeSelf());
  EXPECT_TRUE(Slot(2)->dragOver->activeSelf());
  Up(SlotCentre(7));
  // Slot 7 was empty, so the drop is a plain move: slot 0 empties and the other items stay where
  // they were.
  EXPECT_EQ(BagLevels(), (std::vector<int>{0, 1, 3, 0, 0, 3, 0, 3, 0, 0, 0, 0}));
  for (size_t i = 0; i < 12; ++i) EXPECT_FALSE(Slot(i)->dragOver->activeSelf()) << i;
}

TEST_F(SlotsTest, ADragFromAnEmptySlotDoesNothingAtAll) {
  BuildScreen();
  ShowBag({0, 2});
  ff::Audio::ClearHistory();
  Hold(SlotCentre(0), SlotCentre(1));
  // Checked with the finger still down over slot 1, because a drag wrongly begun would leave no
  // trace in these flags after the release.
  EXPECT_FALSE(Slot(0)->beginDrag);
  EXPECT_FALSE(inv_->onDragItem);
  EXPECT_FALSE(Slot(1)->dragOver->activeSelf());
  Up(SlotCentre(1));
  // Neither the pick-up nor the put-down sound, which every real drag plays.
  EXPECT_TRUE(ff::Audio::History().empty());
  EXPECT_EQ(BagLevels(), (std::vector<int>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SlotsTest, ATapSelectsTheItemsShipAndAnEmptySlotNothing) {
  withSceneController_ = true;  // the ship changes through it
  BuildScreen();
  ShowBag({0, 3, 5});
  SaveManager::Save(1, "PlayerShip");
  Tap(SlotCentre(2));
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 5);
  // The choice goes to the player's live data as well as to the save.
  EXPECT_EQ(gm_->PlayerData()->shipLv, 5);
  EXPECT_EQ(Find("shipName")->GetComponent<ff::UIText>()->text, "Ship 5") << "the HUD follows";
  Tap(SlotCentre(1));
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 3);
  Tap(SlotCentre(0));
  // Still 3 from the tap before: an empty slot must not save a level 0.
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 3);
  EXPECT_EQ(BagLevels(), (std::vector<int>{0, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SlotsTest, TheTrashGrowsUnderADraggedItemOnly) {
  BuildScreen();
  ShowBag({1, 1});
  ff::GameObject* trash = Find("Trash");
  // The scale is read from the object, so the test holds whatever size the trash was given.
  const ff::Vector3 own = trash->transform.localScale;
  // No drag: the pointer passing over changes nothing.
  Move(Centre(trash));
  EXPECT_EQ(trash->transform.localScale, own);
  // Off the trash again before the drag begins, so that the dragged item enters it anew.
  Move({540, 100});
  Hold(SlotCentre(0), Centre(trash));
  EXPECT_EQ(trash->transform.localScale, own * content_->ui.trashSizeAmp);
  Move({540, 1000});
  EXPECT_EQ(trash->transform.localScale, own) << "left again";
  Move(Centre(trash));
  Up(Centre(trash));
  Frame();
  // With the finger still on it, no leaving event can shrink the trash; the end of the drag has to
  // do it.
  EXPECT_EQ(trash->transform.localScale, own) << "back once the item is sold, though the finger never left";
}

// A drag cut off by something else on the screen ends as a drop outside it would.
struct Screen {
  ff::ViewSystem* views;
  UIx::authoring::MergeHudParts* parts;
  UIManager* ui;
};
struct InterruptCase {
  const char* name;
  // Called once while the item is lifted; it must end the drag either by itself or within the two
  // frames that follow.
  void (*interrupt)(Screen&);
};

class DragInterruptionTest : public SlotsTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(DragInterruptionTest, CancelsWithTheItemBackInPlace) {
  BuildScreen();
  ShowBag({2, 2});
  // The least that makes a popup: a root stretched over the screen with an image on it.
  views_->RegisterPopup("Any", ff::Template("Any", [](ff::GameObject& root) {
                          root.AddComponent<ff::RectTransform>()->Stretch();
                          root.AddComponent<ff::UIImage>();
                        }));
  // 40 px below the centre of slot 1 is still inside it, so its highlight is lit when the
  // interruption comes and has to be put out by it.
  Hold(SlotCentre(0), SlotCentre(1) + ff::Vector2{0, 40});
  // Without a running drag every check below would pass for nothing.
  ASSERT_TRUE(Slot(0)->beginDrag);
  Screen screen{views_, &parts_, ui_};
  GetParam().interrupt(screen);
  Frame();
  Frame();

  UIx::ItemSlot* origin = Slot(0);
  ff::GameObject* view = origin->itemUI->gameObject();
  EXPECT_FALSE(origin->beginDrag);
  EXPECT_FALSE(inv_->onDragItem);
  EXPECT_EQ(view->parent(), origin->gameObject());
  EXPECT_EQ(view->transform.localScale, ff::Vector3(1, 1, 1));
  EXPECT_TRUE(view->GetComponent<ff::CanvasGroup>()->blocksRaycasts);
  EXPECT_FALSE(Slot(1)->dragOver->activeSelf());
  // The finger goes on and lets go over the other level-2 item: nothing merges.
  Move(SlotCentre(1));
  // Both items are level 2, so a drag that was only hidden and not ended would merge them here.
  Up(SlotCentre(1));
  EXPECT_EQ(BagLevels(), (std::vector<int>{2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(popups_->mergeNewOpened, 0);
  // And the next drag works once the screen is back.
  for (ff::GameObject* popup : views_->popupLayer()->children())
    if (auto* p = popup->GetComponent<ff::Popup>()) p->Hide(true);
  // Undoes the mode switch, and the next line undoes the hidden view, so every case reaches the
  // last drag with the same screen.
  ui_->currentType = UIType::merge;
  if (!parts_.root->activeSelf()) parts_.view->Show(true);
  Frame();
  Drag(SlotCentre(0), SlotCentre(1));
  // The merge that was refused above now goes through, which shows that no leftover of the cut-off
  // drag blocks the next one.
  EXPECT_EQ(BagLevels(), (std::vector<int>{0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Only cancel_call speaks to the slots directly. The others change the screen around the drag, by
// a popup, by the current mode or by the hidden view, and the drag has to end without being told.
INSTANTIATE_TEST_SUITE_P(
    Slots, DragInterruptionTest,
    ::testing::Values(
        InterruptCase{"popup", [](Screen& s) { s.views->GetPopup("Any")->Show(true); }},
        InterruptCase{"mode_switch", [](Screen& s) { s.ui->currentType = UIType::start; }},
        InterruptCase{"view_hidden", [](Screen& s) { s.parts->view->Hide(true); }},
        InterruptCase{"cancel_call", [](Screen&) { UIx::ItemSlot::CancelActiveDrag(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlotsTest, OneDragAtATime) {
  BuildScreen();
  ShowBag({1, 1, 1});
  Hold(SlotCentre(0), SlotCentre(5));
  ASSERT_TRUE(Slot(0)->beginDrag);
  // A second drag reaching another slot (a second finger the host let through) is refused.
  ff::PointerEventData second;
  second.position = SlotCentre(2);
  // The handler is called directly to bring in a second drag while the fixture's own press is
  // still down.
  Slot(2)->OnBeginDrag(second);
  EXPECT_FALSE(Slot(2)->beginDrag);
  // The record still names the first slot. Overwritten, it would make the release below act on the
  // wrong item.
  EXPECT_EQ(inv_->dragInfo.originSlot.Get(), Slot(0));
  EXPECT_EQ(Slot(2)->itemUI->gameObject()->parent(), Slot(2)->gameObject());
  Up(SlotCentre(5));
  // The first drag is not disturbed by the refused one and ends as a normal move from slot 0 to
  // slot 5.
  EXPECT_EQ(BagLevels(), (std::vector<int>{0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SlotsTest, RebuildingTheGridMidDragLeavesNoStrayView) {
  BuildScreen();
  ShowBag({1, 1});
  Hold(SlotCentre(0), SlotCentre(6));
  // A lifted view hangs under dragCanvas, outside the grid, so clearing the grid's children alone
  // would not reach it.
  ASSERT_EQ(parts_.dragCanvas->ChildCount(), 1u);
  // Builds the slots anew from the same bag while one of the old views is lifted.
  parts_.bagGrid->SetItemListData(inv_->tempbag);
  Frame();
  EXPECT_EQ(parts_.dragCanvas->ChildCount(), 0u);
  EXPECT_FALSE(inv_->onDragItem);
  Up(SlotCentre(6));
  // The release belongs to a drag that is over, so the item is neither moved to slot 6 nor lost.
  EXPECT_EQ(BagLevels(), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(parts_.bagGrid->slots.size(), 12u);
  // The new slots take part in drags like the old ones.
  Drag(SlotCentre(0), SlotCentre(1));
  EXPECT_EQ(BagLevels(), (std::vector<int>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SlotsTest, ASlotDestroyedMidDragTakesItsLiftedViewWithIt) {
  BuildScreen();
  ShowBag({1, 1});
  Hold(SlotCentre(0), SlotCentre(6));
  ff::GameObject* view = Slot(0)->itemUI->gameObject();
  // The id is kept because view itself may no longer be used once the object is gone.
  const ff::ObjectId id = view->Id();
  // During the drag the view is a child of dragCanvas and not of its slot, so it does not go with
  // the slot's children; the slot has to see to it.
  ff::DestroyImmediate(Slot(0)->gameObject());
  Frame();
  EXPECT_FALSE(ff::Object::IsAlive(id));
  // Nothing is left hanging over the screen, and the drag record is closed as well.
  EXPECT_EQ(parts_.dragCanvas->ChildCount(), 0u);
  EXPECT_FALSE(inv_->onDragItem);
}

TEST_F(SlotsTest, ShopRowsNeverTradeCellsWithTheBag) {
  BuildScreen();
  ShowBag({1, 0});
  world_->BeginBatch();
  // A container of its own with type Shop, so that shop slots and bag slots exist side by side
  // without the popup.
  ff::GameObject* shopObject = world_->CreateObject("ShopRows", canvas_);
  shopObject->AddComponent<ff::RectTransform>()->Stretch();
  auto* shop = shopObject->AddComponent<UIx::ItemContainer>();
  shop->type = UIx::BagType::Shop;
  shop->slotPrefab = UIx::authoring::SlotTemplate();
  world_->EndBatch();
  inv_->ShowShop(shop);
  // The loop below takes slots 0 and 1 and the tap slot 4, so the rows must have been made by
  // ShowShop first.
  ASSERT_FALSE(shop->slots.empty());
  const auto shopBefore = inv_->tempShopBag->itemList.front().item;
  // The three directions that involve a row: from the bag to the shop, from the shop to the empty
  // bag slot 1, and between two rows.
  for (auto [from, to] : {std::pair{Slot(0), shop->slots[0].Get()}, std::pair{shop->slots[0].Get(), Slot(1)},
                          std::pair{shop->slots[0].Get(), shop->slots[1].Get()}}) {
    // Runs the steps of a drop by hand, so that the refusal is tested in the exchange itself and
    // not only in what a finger can reach.
    inv_->BeginDrag(from);
    inv_->EndDrag(to);
    from->SwitchItem();
    // Empties the record, so that the next pair does not start with the slots of this one.
    inv_->ClearDragInfor();
  }
  EXPECT_EQ(BagLevels(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The same item as before the loop, so nothing was put into the first row or taken out of it.
  EXPECT_EQ(inv_->tempShopBag->itemList.front().item, shopBefore);
  // A tap on a row leaves the ship alone.
  SaveManager::Save(1, "PlayerShip");
  ff::PointerEventData tap;
  shop->slots[4]->OnPointerClick(tap);
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 1);
}

}  // namespace
}  // namespace fftest
