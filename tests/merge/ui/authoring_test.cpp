// The authored screen fits a thumb at 1080x1920: controls of 126 px and more, text of 42 px and
// more (level badges 32), everything on the screen, and the names scripts address present.
#include <gtest/gtest.h>

#include <functional>

#include "core/ship_display.h"
#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

class AuthoringTest : public ScreenTest {
 protected:
  // Every control and text of a tree, checked against the phone's sizes.
  void ExpectThumbSized(ff::GameObject* root) {
    // Rows of a scrolling list may lie beyond the screen: the list's own rectangle must not.
    std::function<void(ff::GameObject*, bool)> walk = [&](ff::GameObject* go, bool scrolled) {
      if (!go->activeSelf()) return;
      auto* rt = go->GetComponent<ff::RectTransform>();
      if (rt) {
        const ff::Rect r = rt->ScreenRect();
        if (!scrolled) {
          EXPECT_GE(r.x, -0.5f) << go->name;
          EXPECT_GE(r.y, -0.5f) << go->name;
          EXPECT_LE(r.x + r.w, 1080.5f) << go->name;
          EXPECT_LE(r.y + r.h, 1920.5f) << go->name;
        }
        if (go->GetComponent<ff::Button>() || go->GetComponent<UIx::ItemSlot>() || go->tag == "Trash") {
          EXPECT_GE(r.w, 126.f) << go->name;
          EXPECT_GE(r.h, 126.f) << go->name;
          ++controls;
        }
      }
      if (auto* t = go->GetComponent<ff::UIText>()) {
        const bool badge = go->name == "lvText" || go->name == "itemLv";
        EXPECT_GE(t->fontSize, badge ? 32.f : 42.f) << go->name;
        EXPECT_GE(t->minFontSize, 32.f) << go->name << " may shrink to fit, never below a small label";
        ++texts;
      }
      const bool list = go->GetComponent<ff::ScrollView>() != nullptr;
      for (ff::GameObject* c : go->children()) walk(c, scrolled || list);
    };
    walk(root, false);
  }
  int controls = 0;
  int texts = 0;
};

TEST_F(AuthoringTest, TheHudFitsAThumb) {
  BuildScreen();
  ShowBag({1, 2, 3});
  ExpectThumbSized(parts_.root);
  EXPECT_GE(controls, 12 + 5) << "slots, trash and the five buttons";
  for (const char* name : {"MergeUI", "buyButton", "buyMoneyText", "moneyText", "gemText", "forceText", "shieldText",
                           "lvText", "shipName", "shopButton", "startRushBtn", "startRushStage", "stageText", "Trash",
                           "Slot0", "Slot11", "buyButtonIcon", "dragCanvas", "effectTransform"})
    EXPECT_TRUE(Find(name)) << name;
  EXPECT_EQ(Find("Trash")->tag, "Trash");
  // The buy button is the largest control.
  const ff::Rect buy = Find("buyButton")->GetComponent<ff::RectTransform>()->ScreenRect();
  for (const char* other : {"shopButton", "startRushBtn", "startRushStage", "Trash"}) {
    const ff::Rect r = Find(other)->GetComponent<ff::RectTransform>()->ScreenRect();
    EXPECT_GT(buy.w * buy.h, r.w * r.h) << other;
  }
  EXPECT_GT(buy.y, 1920.f * 2 / 3) << "in the thumb's reach";
}

TEST_F(AuthoringTest, ThePopupsFitAThumb) {
  BuildScreen();
  UIx::authoring::RegisterMergePopups(*views_);
  for (const char* name : {"NewLock", "OfflineReward", "WeaponShop", "SignPopup"}) {
    SCOPED_TRACE(name);
    ff::Popup* p = views_->GetPopup(name);
    ASSERT_TRUE(p);
    p->Show(true);
    Frame();
    controls = texts = 0;
    ExpectThumbSized(p->gameObject());
    EXPECT_GE(controls, 1);
    EXPECT_GE(texts, 1);
    p->Hide(true);
    Frame();
  }
}

// Phones show their banners in the screen's bottom 130 px, and a layout that moved when one
// loads would move the buttons under the thumb: whatever the player taps or reads on the merge
// screen and its popups ends above that strip, with a margin, whether or not a banner shows.
class BannerStripTest : public ScreenTest {
 protected:
  static constexpr float kMargin = 20;
  // Rows of a scrolling list are clipped by the list, whose own rectangle is checked.
  void ExpectClear(ff::GameObject* go, bool scrolled = false) {
    if (!go->activeSelf()) return;
    auto* rt = go->GetComponent<ff::RectTransform>();
    auto* image = go->GetComponent<ff::UIImage>();
    const bool taps = go->GetComponent<ff::Button>() || go->GetComponent<UIx::ItemSlot>() || go->tag == "Trash" ||
                      (image && image->raycastTarget);
    const bool reads = go->GetComponent<ff::UIText>() != nullptr;
    if (rt && !scrolled && (taps || reads)) {
      const ff::Rect r = rt->ScreenRect();
      EXPECT_LE(r.y + r.h, UIx::authoring::kBannerTop - kMargin) << go->name << (taps ? " takes a tap" : " is read");
      ++checked;
      if (taps) ++tappable;
    }
    const bool list = go->GetComponent<ff::ScrollView>() != nullptr;
    for (ff::GameObject* c : go->children()) ExpectClear(c, scrolled || list);
  }
  ff::Rect RectOf(const char* name) const {
    ff::GameObject* go = parts_.root->Find(name);
    return go ? go->GetComponent<ff::RectTransform>()->ScreenRect() : ff::Rect{};
  }
  int checked = 0;
  int tappable = 0;
};

TEST_F(BannerStripTest, NothingOfTheMergeHudToTapOrReadLiesOverTheBannersStrip) {
  BuildScreen();
  ShowBag({1, 2, 3, 0, 5, 6, 7, 0, 1, 2, 3, 4});
  ExpectClear(parts_.root);
  EXPECT_GE(tappable, 12 + 5 + 1) << "slots, trash, the five buttons and the ship's touch area";
  EXPECT_GE(checked, tappable + 8) << "and the HUD's texts";
  for (const char* name : {"startRushStage", "startRushBtn", "buyButton", "Trash", "shopButton", "Slot11"}) {
    SCOPED_TRACE(name);
    const ff::Vector2 c = Centre(Find(name));
    EXPECT_LT(c.y, UIx::authoring::kBannerTop);
    ff::GameObject* hit = ff::EventSystem::current()->Raycast(c);
    ASSERT_TRUE(hit);
    ff::GameObject* owner = hit;
    while (owner && owner != Find(name)) owner = owner->parent();
    EXPECT_TRUE(owner) << "a tap on its centre is its own, not " << hit->name << "'s";
  }
}

TEST_F(BannerStripTest, NoMergePopupReachesTheBannersStripOrPutsAButtonOverTheHuds) {
  BuildScreen();
  UIx::authoring::RegisterMergePopups(*views_);
  for (const char* name : {"NewLock", "OfflineReward", "WeaponShop", "SignPopup"}) {
    SCOPED_TRACE(name);
    ff::Popup* p = views_->GetPopup(name);
    ASSERT_TRUE(p);
    p->Show(true);
    Frame();
    checked = tappable = 0;
    ff::GameObject* panel = p->gameObject()->Find("panel");
    ASSERT_TRUE(panel);
    ExpectClear(panel);
    EXPECT_GE(tappable, 2) << "the panel and its buttons";
    // A popup lets taps through while it fades, so a quick second tap on one of its buttons
    // lands on the HUD beneath: never on one of the HUD's buttons, even at the button's edge.
    std::function<void(ff::GameObject*)> buttons = [&](ff::GameObject* go) {
      if (go->GetComponent<ff::ScrollView>()) return;
      if (go->GetComponent<ff::Button>()) {
        const ff::Rect r = go->GetComponent<ff::RectTransform>()->ScreenRect();
        for (const char* hud : {"buyButton", "shopButton", "Trash", "startRushStage", "startRushBtn"})
          EXPECT_TRUE(ff::Intersect(RectOf(hud), r).Empty()) << go->name << " lies over " << hud;
      }
      for (ff::GameObject* c : go->children()) buttons(c);
    };
    buttons(panel);
    p->Hide(true);
    Frame();
  }
}

TEST_F(BannerStripTest, TheHouseAdPanelSitsInTheShipAreaClearOfTheShipsLines) {
  BuildScreen();
  const ff::Rect ad = RectOf("UIAds");
  EXPECT_EQ(ad, UIx::authoring::kAdPanel);
  const ff::Rect area = RectOf("shipTouch");
  EXPECT_EQ(area, UIx::authoring::kShipArea);
  EXPECT_EQ(ff::Intersect(ad, area), ad) << "inside the ship area";
  EXPECT_GE(ad.x, Script::ShipDisplay::kScreenCentre.x + 150) << "right of the turning ship";
  for (const char* name : {"shipName", "lvBadge", "forceText", "shieldText"}) {
    SCOPED_TRACE(name);
    const ff::Rect r = RectOf(name);
    ASSERT_FALSE(r.Empty());
    EXPECT_EQ(ff::Intersect(r, area), r) << "one of the ship area's lines";
    EXPECT_TRUE(ff::Intersect(ad, r).Empty()) << "the panel covers none of the ship's lines";
  }
  EXPECT_LE(area.y + area.h, RectOf("bagGrid").y) << "the bag below the ship area";
  EXPECT_EQ(RectOf("bagGrid").w, UIx::authoring::kBagArea.w) << "cells as large as ever";
}

TEST_F(AuthoringTest, TheShopsRowsCarryTheirFieldsByName) {
  SaveManager::Save(4, "TopLv");
  BuildScreen();
  UIx::authoring::RegisterMergePopups(*views_);
  views_->GetPopup("WeaponShop")->Show(true);
  Frame();
  std::function<ff::GameObject*(ff::GameObject*, std::string_view)> deep = [&](ff::GameObject* go,
                                                                                std::string_view name) {
    for (ff::GameObject* c : go->children()) {
      if (c->name == name) return c;
      if (ff::GameObject* g = deep(c, name)) return g;
    }
    return static_cast<ff::GameObject*>(nullptr);
  };
  ff::GameObject* row = Find("WeaponShop/Row3");
  ASSERT_TRUE(row);
  auto* ui = row->GetComponentInChildren<UIx::ShopItemUI>(true);
  ASSERT_TRUE(ui);
  EXPECT_EQ(deep(row, "img"), ui->img->gameObject());
  EXPECT_EQ(deep(row, "lvText"), ui->lvText->gameObject());
  EXPECT_EQ(deep(row, "itemNameText"), ui->itemNameText->gameObject());
  EXPECT_EQ(deep(row, "needResource"), ui->needResource->gameObject());
  EXPECT_EQ(deep(row, "buyButton"), ui->buyButton->gameObject());
  EXPECT_EQ(deep(row, "rvBtn"), ui->rvBtn->gameObject());
  EXPECT_EQ(deep(row, "unLock"), ui->unLock.Get());
  EXPECT_TRUE(Find("WeaponShop/Row3/rvBtn")) << "the row one below the top offers its video, by name";
  EXPECT_TRUE(Find("Row13"));
}

}  // namespace
}  // namespace fftest
