#pragma once
// The shop ("WeaponShop"): one row per level of the live shop list, in a scrolling list. How a
// row is bought follows from its level L and the top merged level T (the highest level reached
// is T + 1): L <= T - 3 for money at the current price, T - 2 for 10 gems and T - 1 for 20, T for
// a rewarded video, T + 1 not at all, and above that the row is locked. A row decides this once,
// when it is set up; the next shop built shows a later T. Rows never change the player's ship or
// trade cells with the bag, and a locked row buys nothing whatever is pressed on it.
#include <cstdint>

#include "core/content_slot.h"
#include "core/popup_views.h"
#include "merge/ui/item_container.h"
#include "merge/ui/item_ui.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Script::Merge {
struct GameContent;
}

namespace Script::Merge::UI {

class ShopItemUI : public ItemUI {
 public:
  ff::Ref<ff::Button> buyButton;       // money or gems
  ff::Ref<ff::Button> rvBtn;           // a rewarded video
  ff::Ref<ff::UIText> itemNameText;
  ff::Ref<ff::UIText> needResource;    // the price
  bool isNeedGem = false;              // authored default; decided at set-up
  int32_t needGem = 10;                // 10 or 20 once decided
  ff::Color gemColor{0.45f, 0.85f, 1, 1};
  ff::Color coinColor{1, 0.82f, 0.25f, 1};
  ff::Ref<ff::GameObject> unLock;      // the lock cover
  // Why a row that is not locked has no button: the highest level reached is never sold.
  ff::Ref<ff::GameObject> reason;

  void ApplyContent(const GameContent& content);
  void Awake() override;

  void CheckIsNeedGem();
  void BuyItem();
  void RVBuy();
  void BuyItemRV();
  void BuyItemRVFail() {}
  void RefreshItem() override;
  // The row's set-up from its item and the T of this moment.
  void InitItem() override;

  bool locked() const { return locked_; }
  bool CanBuy() const;
  bool CanBuyWithVideo() const;

 private:
  void EnsureContent();
  int32_t Level() const { return item ? item->itemLv : 0; }
  ContentIntake<GameContent> content_;
  bool setUp_ = false;
  bool locked_ = true;
  bool rvPending_ = false;
  int32_t top_ = 0;  // T at set-up
};

}  // namespace Script::Merge::UI

namespace Script::UI::Popup {

class ShopPopup : public ff::Component, public BackKeyView {
 public:
  ff::Ref<Merge::UI::ItemContainer> shopBag;  // the rows
  ff::Ref<ff::Button> closeBtn;

  // Sends "Shop Open" and binds the close control.
  void Awake() override;
  // Binds the rows to the live shop list and draws them.
  void Start() override;
  // Shows the merge manager's house-ad panel; it appears once the shop has closed, as nothing
  // covers it then.
  void ShowAd();
  // The popup's showing shows the panel.
  void OnEnable() override;
  void Close();
  // The back key: the close control.
  void OnBackKey() override { Close(); }

 private:
  bool closed_ = false;
};

}  // namespace Script::UI::Popup
