/*
 * Sells items through the shop's rows and runs the popup around them. InitItem compares a row's
 * level with the top ship level and settles its currency, buttons and cover; both purchase paths
 * check that state again before calling the merge controller. A video purchase has two steps:
 * RVBuy asks for the video, and BuyItemRV delivers on its reward. The popup has the inventory
 * manager show the shop in Start and shows the ad panel whenever it is enabled.
 */
#include "merge/ui/shop_popup.h"

#include <string>

#include "ads/ad_manager.h"
#include "ads/tracking_proxy.h"
#include "core/game_manager.h"
#include "crosspromo/ui_ads.h"
#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "core/ui/feedback.h"

namespace Script::Merge::UI {

using ::Script::UI::SetText;
using ::Script::UI::PlaySound;

namespace {

// A missing button counts as hidden, so a row without one cannot sell through it.
bool Shown(const ff::Ref<ff::Button>& b) {
  const ff::Button* button = b.Get();
  return button && button->gameObject()->activeSelf();
}

void Show(const ff::Ref<ff::Button>& b, bool on) {
  if (ff::Button* button = b.Get()) button->gameObject()->SetActive(on);
}

}  // namespace

void ShopItemUI::ApplyContent(const GameContent& content) {
  isNeedGem = content.ui.rowIsNeedGem;
  needGem = content.ui.rowNeedGem;
  gemColor = content.ui.gemColor;
  coinColor = content.ui.coinColor;
  content_.MarkApplied();
}

// Called from both Awake and InitItem, so either may run first. After setup it does nothing, as
// applying content then would overwrite the price CheckIsNeedGem chose.
void ShopItemUI::EnsureContent() {
  if (!setUp_) content_.TakeInstalled(this, &ShopItemUI::ApplyContent);
}

void ShopItemUI::Awake() {
  EnsureContent();
  BindOperation("BuyItem", [this] { BuyItem(); });
  BindOperation("RVBuy", [this] { RVBuy(); });
}

// With a top level of 10, level 9 costs 20 gems, level 8 costs 10, and level 7 and below cost
// coins. Level 10 and up keep the content's values; CanBuy refuses them.
void ShopItemUI::CheckIsNeedGem() {
  if (!item) return;
  const int32_t lv = item->itemLv;
  const int32_t t = GameManager::TopShipLv();
  if (lv >= t) return;
  if (lv > t - 3) {
    isNeedGem = true;
    needGem = lv == t - 1 ? 20 : 10;
  } else {
    isNeedGem = false;
  }
}

// Runs once, since a second pass would add the listeners again. With a top level of 10, rows up to
// 9 leave the buy button as authored, 10 shows the video button instead, 11 shows the reason
// without a buy button, and 12 and up stay covered.
void ShopItemUI::InitItem() {
  if (setUp_) return;
  EnsureContent();
  setUp_ = true;
  // Kept from here on: CanBuy and CanBuyWithVideo judge by the level the buttons were set for,
  // even if the top rises meanwhile.
  top_ = GameManager::TopShipLv();
  CheckIsNeedGem();
  const ff::Ref<ShopItemUI> self(this);
  if (auto* b = buyButton.Get()) b->AddListener([self] {
      if (auto* row = self.Get()) row->BuyItem();
    });
  locked_ = true;
  if (item) {
    const int32_t lv = item->itemLv;
    if (lv < top_ + 2) {
      locked_ = false;
      if (auto* cover = unLock.Get()) cover->SetActive(false);
      if (lv == top_ || lv == top_ + 1) Show(buyButton, false);
      if (lv == top_) Show(rvBtn, true);
      if (ff::GameObject* why = reason.Get()) why->SetActive(lv == top_ + 1);
    } else if (auto* cover = unLock.Get()) {
      cover->SetActive(true);
    }
    // RefreshItem replaces this with the item's own name when that is not empty.
    if (item->shipData) SetText(itemNameText.Get(), item->shipData->name);
    RefreshItem();
  } else if (auto* cover = unLock.Get()) {
    cover->SetActive(true);
  }
  if (auto* b = rvBtn.Get()) b->AddListener([self] {
      if (auto* row = self.Get()) row->RVBuy();
    });
}

bool ShopItemUI::CanBuy() const { return setUp_ && !locked_ && item && Level() < top_ && Shown(buyButton); }

// The highest level reached (T + 1) is never sold, whatever buttons the row was authored with.
bool ShopItemUI::CanBuyWithVideo() const { return setUp_ && !locked_ && item && Level() <= top_ && Shown(rvBtn); }

void ShopItemUI::BuyItem() {
  if (!CanBuy()) return;
  MergeController* mc = MergeController::Instance();
  if (!mc) return;
  const int32_t lv = Level();
  // Read before paying, because the purchase itself may take the last room.
  const bool full = BagIsFull();
  bool paid;
  if (isNeedGem) {
    paid = mc->BuyItemGem(lv, needGem);
    Tracking::TrackingProxy::Track("Gem Consume", "rank:" + std::to_string(lv) + " gem:" + std::to_string(needGem));
  } else {
    paid = mc->BuyItem(lv);
  }
  if (!paid)
    PlaySound("BuyFail");
  else if (full)
    ShowBagFull();
  RefreshItem();
}

void ShopItemUI::RVBuy() {
  // With no video service there is nothing to ask: the press does nothing.
  if (!CanBuyWithVideo() || rvPending_ || !Monetize::AdManager::HasRvService()) return;
  // No video for a purchase that would find no room.
  if (BagIsFull()) {
    ShowBagFull();
    return;
  }
  // Set before the request, so a callback that ran at once could still clear it. Until one of the
  // three callbacks comes, further presses are ignored.
  rvPending_ = true;
  const ff::Ref<ShopItemUI> self(this);
  Monetize::AdManager::ShowRv(
      [self] {
        if (auto* row = self.Get()) {
          row->rvPending_ = false;
          row->BuyItemRV();
        }
      },
      [self] {
        if (auto* row = self.Get()) {
          row->rvPending_ = false;
          row->BuyItemRVFail();
        }
      },
      [self] {
        if (auto* row = self.Get()) row->rvPending_ = false;  // closed early: the next press tries again
      });
}

void ShopItemUI::BuyItemRV() {
  // Checked again, as is the bag below, because either may have changed while the video played.
  if (!CanBuyWithVideo()) return;
  MergeController* mc = MergeController::Instance();
  if (!mc) return;
  const bool full = BagIsFull();
  mc->BuyItemRV(Level());
  if (full) ShowBagFull();
  GameManager* gm = GameManager::Instance();
  Tracking::TrackingProxy::Track("Show Ad Rv", "number:" + std::to_string(gm ? gm->RushPlayTime() : 0));
  RefreshItem();
}

void ShopItemUI::RefreshItem() {
  ItemUI::RefreshItem();
  if (!item) return;
  if (!item->name.empty()) SetText(itemNameText.Get(), item->name);
  ff::UIText* price = needResource.Get();
  if (!price) return;
  if (isNeedGem) {
    SetText(price, std::to_string(needGem) + " Gem");
    price->color = gemColor;
  } else {
    const GameManager* gm = GameManager::Instance();
    const InventoryData_SO* table = gm && gm->allCellType ? gm->allCellType.get() : nullptr;
    const int32_t lv = Level();
    // Level 4 reads entry 3. Outside the table the old text stays, though the colour is still set.
    if (table && lv >= 1 && static_cast<size_t>(lv) <= table->itemList.size())
      SetText(price, GameManager::NumFormat(table->ItemNeedMoney(lv - 1)) + " coin");
    price->color = coinColor;
  }
}

}  // namespace Script::Merge::UI

namespace Script::UI::Popup {

void ShopPopup::Awake() {
  Tracking::TrackingProxy::Track("Shop Open", "highest rank:" + std::to_string(GameManager::TopShipLv()));
  const ff::Ref<ShopPopup> self(this);
  if (auto* b = closeBtn.Get()) b->AddListener([self] {
      if (auto* p = self.Get()) p->Close();
    });
  BindOperation("ShowAd", [this] { ShowAd(); });
  BindOperation("Close", [this] { Close(); });
}

void ShopPopup::OnEnable() { ShowAd(); }

void ShopPopup::ShowAd() {
  if (Merge::MergeManager* mm = Merge::MergeManager::Instance())
    if (VexoAds::UIAds* ads = mm->uiads.Get()) ads->ShowAd();
}

void ShopPopup::Start() {
  if (auto* inv = Merge::InventoryManager::Instance()) inv->ShowShop(shopBag.Get());
}

void ShopPopup::Close() {
  // The button and the bound operation both lead here; the first call closes and later ones
  // return.
  if (closed_) return;
  closed_ = true;
  Script::UI::ClosePopupOf(this);
}

}  // namespace Script::UI::Popup
