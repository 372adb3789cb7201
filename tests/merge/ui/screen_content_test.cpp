// The merge screen's components take their editor values from the installed content at
// creation, unless handed their content before.
#include <gtest/gtest.h>

#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

// Checks where the screen's components get their editor values. SetUp edits content_ before
// anything is built, because BuildScreen installs that content and the components take their
// values from it at creation. One test then reads the values back from the HUD, the popups and the
// shop rows. The other gives two components a different content first and expects that one to win
// over the installed one.
class ScreenContentTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto& u = content_->ui;
    u.trashSizeAmp = 1.5f;
    u.checkInterval = 3.5f;
    u.effMinCount = 4;
    u.buyMinLv = 2;
    u.buyMoneyLv = 3;
    u.buyGemLv = 1;
    u.newLockGem = 17;
    u.signReward = 40;
    u.rowIsNeedGem = true;
    u.rowNeedGem = 33;
    u.gemColor = {0.1f, 0.2f, 0.3f, 1};
    u.coinColor = {0.9f, 0.8f, 0.7f, 1};
    u.rowRvButtonShown = true;
    u.rowBuyButtonShown = false;
    u.shopCanDrag = true;
    u.bagCanDrag = false;
  }
};

TEST_F(ScreenContentTest, ComponentsTakeTheInstalledValuesAtCreation) {
  BuildScreen();
  UIx::authoring::RegisterMergePopups(*views_);
  EXPECT_EQ(parts_.trash->sizeAmp, 1.5f);
  EXPECT_EQ(hudUi_->checkInterval, 3.5f);
  EXPECT_EQ(hudUi_->effMinCount, 4);
  EXPECT_EQ(hudUi_->moneyEffPool.size(), 4u);
  // The expected levels equal buyMinLv plus each offset: 2 + 3 = 5 for money and 2 + 1 = 3 for
  // gems.
  EXPECT_EQ(hudUi_->BuyMoneyLv(), 5);
  EXPECT_EQ(hudUi_->BuyGemLv(), 3);
  EXPECT_FALSE(Slot(0)->canDrag);

  auto* lock = views_->GetPopup("NewLock")->gameObject()->GetComponent<Popups::NewLockPopup>();
  EXPECT_EQ(lock->gem, 17);
  EXPECT_EQ(lock->rewardText->text, "Claim 17 gems");
  auto* sign = views_->GetPopup("SignPopup")->gameObject()->GetComponent<Popups::SignPopup>();
  EXPECT_EQ(sign->reward, 40);

  // A shop row before its set-up decides (a row of a level far above the top keeps them).
  ff::Popup* shop = views_->GetPopup("WeaponShop");
  shop->Show(true);
  Frame();
  auto* rows = shop->gameObject()->GetComponent<Popups::ShopPopup>()->shopBag.Get();
  ASSERT_EQ(rows->slots.size(), 14u);
  auto* row = static_cast<UIx::ShopItemUI*>(rows->slots[13]->itemUI.Get());
  EXPECT_TRUE(row->isNeedGem);
  EXPECT_EQ(row->needGem, 33);
  EXPECT_EQ(row->gemColor, (ff::Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(row->coinColor, (ff::Color{0.9f, 0.8f, 0.7f, 1}));
  EXPECT_TRUE(row->rvBtn->gameObject()->activeSelf());
  EXPECT_FALSE(row->buyButton->gameObject()->activeSelf());
  EXPECT_EQ(row->needResource->text, "33 Gem");
  EXPECT_TRUE(rows->slots[0]->canDrag);
}

TEST_F(ScreenContentTest, ContentHandedOverBeforeCreationWins) {
  auto other = MakeContent();
  other->ui.trashSizeAmp = 2.f;
  other->ui.newLockGem = 3;
  InstallContent(content_);
  // The batch holds back the components' wake-up until EndBatch, so ApplyContent reaches them
  // first. The installed content holds 1.5 and 17, so the 2 and 3 expected below can come only
  // from other.
  world_->BeginBatch();
  auto* trash = world_->CreateObject("Trash")->AddComponent<UIx::Trash>();
  trash->ApplyContent(*other);
  auto* lock = world_->CreateObject("NewLock")->AddComponent<Popups::NewLockPopup>();
  lock->ApplyContent(*other);
  world_->EndBatch();
  EXPECT_EQ(trash->sizeAmp, 2.f);
  EXPECT_EQ(lock->gem, 3);
}

}  // namespace
}  // namespace fftest
