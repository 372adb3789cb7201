// The shop popup: its rows' lock, currency and video states from the top level, purchases with
// money, gems and videos, locked rows, a full bag, and the scrolling list.
#include <gtest/gtest.h>

#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

class ShopTest : public ScreenTest {
 protected:
  // The merge screen with the shop open, the top merged level at top.
  void OpenShop(int32_t top) {
    SaveManager::Save(top, "TopLv");
    BuildScreen();
    UIx::authoring::RegisterMergePopups(*views_);
    ff::Popup* popup = views_->GetPopup("WeaponShop");
    ASSERT_TRUE(popup);
    popup->Show(true);
    Frame();  // the popup's first frame builds the rows
    shop_ = popup->gameObject()->GetComponent<Popups::ShopPopup>();
    ASSERT_TRUE(shop_);
  }
  UIx::ShopItemUI* Row(size_t i) {
    return static_cast<UIx::ShopItemUI*>(shop_->shopBag->slots.at(i)->itemUI.Get());
  }
  ff::GameObject* RowPart(size_t i, const char* part) {
    return world_->FindObject("Row" + std::to_string(i) + "/" + part);
  }
  static bool Active(const ff::Ref<ff::Button>& b) { return b && b->gameObject()->activeSelf(); }
  Popups::ShopPopup* shop_ = nullptr;
};

struct RowState {
  int level;
  bool locked;
  bool buy;    // buy button shown
  bool video;  // video button shown
  const char* price;
  bool gemColour;
};

struct ShopCase {
  const char* name;
  int32_t top;  // T
  std::vector<RowState> rows;  // levels not listed are locked, buy button as authored
};

class ShopTable : public ShopTest, public ::testing::WithParamInterface<ShopCase> {};

TEST_P(ShopTable, RowsFollowTheTopLevel) {
  const ShopCase& c = GetParam();
  OpenShop(c.top);
  ASSERT_EQ(shop_->shopBag->slots.size(), 14u);
  for (size_t i = 0; i < 14; ++i) {
    UIx::ShopItemUI* row = Row(i);
    const int level = static_cast<int>(i) + 1;
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_EQ(row->item->itemLv, level);
    EXPECT_EQ(row->itemNameText->text, "Ship " + std::to_string(level));
    // The highest level reached, sold by no button, says why; no other row does.
    ASSERT_TRUE(row->reason);
    EXPECT_EQ(row->reason->activeSelf(), level == c.top + 1);
    const RowState* want = nullptr;
    for (const auto& r : c.rows)
      if (r.level == level) want = &r;
    if (!want) {
      EXPECT_TRUE(row->unLock->activeSelf());
      EXPECT_TRUE(row->locked());
      EXPECT_TRUE(Active(row->buyButton)) << "as authored";
      EXPECT_FALSE(Active(row->rvBtn)) << "as authored";
      continue;
    }
    EXPECT_EQ(row->unLock->activeSelf(), want->locked);
    EXPECT_EQ(row->locked(), want->locked);
    EXPECT_EQ(Active(row->buyButton), want->buy);
    EXPECT_EQ(Active(row->rvBtn), want->video);
    EXPECT_EQ(row->needResource->text, want->price);
    EXPECT_EQ(row->needResource->color, want->gemColour ? content_->ui.gemColor : content_->ui.coinColor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shop, ShopTable,
    ::testing::Values(
        // Before the first merge: level 1 cannot be bought (its video button as authored).
        ShopCase{"top_0", 0, {{1, false, false, false, "100 coin", false}}},
        ShopCase{"top_3", 3,
                 {{1, false, true, false, "10 Gem", true},
                  {2, false, true, false, "20 Gem", true},
                  {3, false, false, true, "5.6K coin", false},
                  {4, false, false, false, "16.9K coin", false}}},
        ShopCase{"top_4", 4,
                 {{1, false, true, false, "100 coin", false},
                  {2, false, true, false, "10 Gem", true},
                  {3, false, true, false, "20 Gem", true},
                  {4, false, false, true, "16.9K coin", false},
                  {5, false, false, false, "50.8K coin", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, OpensWithFourteenNamedRowsInAScrollingListAndSaysSo) {
  OpenShop(4);
  EXPECT_EQ(EventValues("Shop Open"), std::vector<std::string>{"highest rank:4"});
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(shop_->shopBag->slots[i]->gameObject()->name, "Row" + std::to_string(i));
  auto* list = Find("list")->GetComponent<ff::ScrollView>();
  ASSERT_TRUE(list);
  EXPECT_GT(list->MaxScroll(), 0.f) << "14 rows do not fit one screen";
  // The last row lies beyond the list's bottom edge: clipped, it catches no press.
  const ff::Vector2 last = Centre(Find("Row13"));
  const ff::Rect view = Find("list")->GetComponent<ff::RectTransform>()->ScreenRect();
  EXPECT_GT(last.y, view.y + view.h);
  // A finger dragged up on a row scrolls the list and buys nothing.
  GameManager::Money = 1'000'000;
  const ff::Vector2 on = Centre(Find("Row2")) + ff::Vector2{-200, 0};
  Drag(on, on + ff::Vector2{0, -600}, 12);
  EXPECT_GT(list->ScrollOffset(), 300.f);
  EXPECT_EQ(GameManager::Money, 1'000'000);
  EXPECT_EQ(BagLevels(), std::vector<int>(12, 0));
  // The close control.
  Tap(Find("closeBtn"));
  Seconds(0.3f);
  EXPECT_FALSE(Find("WeaponShop"));
}

TEST_F(ShopTest, AMoneyRowBuysIntoTheBagAndShowsTheRaisedPrice) {
  OpenShop(4);
  GameManager::Money = 1000;
  SaveManager::Save(1, "PlayerShip");
  Tap(RowPart(0, "buyButton"));
  EXPECT_EQ(BagLevels()[0], 1);
  EXPECT_EQ(GameManager::Money, 900);
  EXPECT_EQ(Row(0)->needResource->text, "112 coin");
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 1) << "a row never changes the ship";
  Tap(Centre(Find("Row0")) + ff::Vector2{-300, 0});  // the row itself
  EXPECT_EQ(SaveManager::GetInt("PlayerShip"), 1);
}

TEST_F(ShopTest, AGemRowWithTooFewGemsTakesNothingAndStillCountsTheAttempt) {
  OpenShop(3);
  GameManager::Gem = 15;
  ff::Audio::ClearHistory();
  Tap(RowPart(1, "buyButton"));  // level 2, 20 gems at T = 3
  EXPECT_EQ(GameManager::Gem, 15);
  EXPECT_EQ(BagLevels(), std::vector<int>(12, 0));
  EXPECT_EQ(EventValues("Gem Consume"), std::vector<std::string>{"rank:2 gem:20"});
  EXPECT_TRUE(Played("BuyFail"));
  GameManager::Gem = 25;
  Tap(RowPart(1, "buyButton"));
  EXPECT_EQ(GameManager::Gem, 5);
  EXPECT_EQ(BagLevels()[0], 2);
  EXPECT_EQ(SaveManager::GetInt("Gem"), 5) << "saved with the purchase";
  EXPECT_EQ(EventValues("Gem Consume").size(), 2u);
}

TEST_F(ShopTest, ALockedRowBuysNothingWhateverIsPressed) {
  videos_.Install();
  content_->ui.rowRvButtonShown = true;  // even with a video button under the cover
  OpenShop(0);
  GameManager::Money = 10'000'000;
  GameManager::Gem = 1000;
  UIx::ShopItemUI* row = Row(3);  // level 4, locked
  ASSERT_TRUE(row->locked());
  ASSERT_TRUE(Active(row->rvBtn));
  Tap(RowPart(3, "rvBtn"));
  Tap(RowPart(3, "buyButton"));  // under the cover
  Tap(RowPart(3, "unLock"));
  row->BuyItem();
  row->RVBuy();
  row->BuyItemRV();
  // A row that cannot be bought at all (level 1 at T = 0) neither.
  Row(0)->BuyItem();
  Row(0)->RVBuy();
  EXPECT_EQ(BagLevels(), std::vector<int>(12, 0));
  EXPECT_EQ(GameManager::Money, 10'000'000);
  EXPECT_EQ(GameManager::Gem, 1000);
  EXPECT_TRUE(videos_.requests.empty());
  EXPECT_TRUE(EventValues("Gem Consume").empty());
  EXPECT_TRUE(EventValues("Show Ad Rv").empty());
}

TEST_F(ShopTest, TheVideoRowGivesItsItemAfterTheVideoOnce) {
  videos_.Install();
  OpenShop(4);
  Tap(RowPart(3, "rvBtn"));  // level 4
  Tap(RowPart(3, "rvBtn"));  // pressed again while the video plays
  ASSERT_EQ(videos_.requests.size(), 1u);
  EXPECT_EQ(BagLevels(), std::vector<int>(12, 0)) << "nothing before the reward";
  videos_.Watch();
  EXPECT_EQ(BagLevels()[0], 4);
  EXPECT_EQ(Table().itemList[3].buyCount, 1);
  EXPECT_EQ(Row(3)->needResource->text, "18.9K coin") << "the price rises as for a paid purchase";
  EXPECT_EQ(EventValues("Show Ad Rv"), std::vector<std::string>{"number:1"});
  // No video ready: nothing, and the row can ask again.
  Tap(RowPart(3, "rvBtn"));
  ASSERT_EQ(videos_.requests.size(), 2u);
  videos_.NoneReady(1);
  EXPECT_EQ(BagLevels()[1], 0);
  Tap(RowPart(3, "rvBtn"));
  EXPECT_EQ(videos_.requests.size(), 3u);
}

TEST_F(ShopTest, AfterAVideoClosedEarlyTheVideoRowTriesAgain) {
  videos_.Install();
  OpenShop(4);
  Tap(RowPart(3, "rvBtn"));  // level 4
  ASSERT_EQ(videos_.requests.size(), 1u);
  videos_.CloseEarly(0);
  EXPECT_EQ(BagLevels(), std::vector<int>(12, 0)) << "no item without the video's reward";
  Tap(RowPart(3, "rvBtn"));
  ASSERT_EQ(videos_.requests.size(), 2u) << "the retry asks for a video";
  videos_.Watch(1);
  EXPECT_EQ(BagLevels()[0], 4);
}

TEST_F(ShopTest, AFullBagIsToldAndStartsNoVideo) {
  videos_.Install();
  content_ = MakeContent(14, 12, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2});
  OpenShop(4);
  GameManager::Money = 1000;
  Tap(RowPart(0, "buyButton"));
  EXPECT_EQ(Toast(), Script::Merge::kBagFullText);
  EXPECT_EQ(GameManager::Money, 1000);
  EXPECT_EQ(Row(0)->needResource->text, "100 coin");
  Tap(RowPart(3, "rvBtn"));
  EXPECT_TRUE(videos_.requests.empty()) << "no video for a purchase with no room";
  EXPECT_EQ(Toast(), Script::Merge::kBagFullText);
}

TEST_F(ShopTest, TheHudsShopButtonOpensTheShopThroughThePopupManager) {
  SaveManager::Save(4, "TopLv");
  BuildScreen();
  UIx::authoring::RegisterMergePopups(*views_);
  ASSERT_FALSE(Find("WeaponShop"));
  Tap(Find("shopButton"));
  Frame();
  ff::GameObject* shop = Find("WeaponShop");
  ASSERT_TRUE(shop) << "one tap opens it";
  EXPECT_TRUE(shop->GetComponent<Popups::ShopPopup>());
  EXPECT_EQ(EventValues("Shop Open"), std::vector<std::string>{"highest rank:4"});
}

TEST_F(ShopTest, ADragThatBeganInTheBagEndsWhenTheShopOpens) {
  SaveManager::Save(4, "TopLv");
  BuildScreen();
  UIx::authoring::RegisterMergePopups(*views_);
  ShowBag({1, 1});
  Hold(SlotCentre(0), SlotCentre(5));
  ASSERT_TRUE(inv_->onDragItem);
  views_->GetPopup("WeaponShop")->Show(true);
  Frame();
  EXPECT_FALSE(inv_->onDragItem);
  EXPECT_EQ(Slot(0)->itemUI->gameObject()->parent(), Slot(0)->gameObject());
  Up(SlotCentre(5));
  EXPECT_EQ(BagLevels()[0], 1);
}

}  // namespace
}  // namespace fftest
