#include "merge/ui/merge_popups.h"

#include <string>

#include "ads/ad_manager.h"
#include "ads/rv_button.h"
#include "ads/tracking_proxy.h"
#include "core/game_manager.h"
#include "core/save_manager.h"
#include "core/ui_manager.h"
#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "core/ui/feedback.h"
#include "core/ui/gain_flight.h"
#include "platform/draw.h"
#include "platform/log.h"

namespace Script::UI::Popup {

namespace {

using Script::UI::SetText;

void RefreshHud() {
  if (auto* ui = UIManager::Instance()) ui->UpdateUI();
}

// Money, gems, the top level, the purchase counts and the bag, together.
void SaveAll() {
  if (auto* gm = GameManager::Instance()) {
    gm->SaveResources();
    gm->SaveBuyCount();
  }
  if (auto* inv = Merge::InventoryManager::Instance()) inv->SaveData();
}

// Off for good: a video button stops following the videos too.
void Disable(const ff::Ref<ff::Button>& b) { Monetize::RvButton::Hold(b.Get()); }

template <class T, class Fn>
void OnClick(const ff::Ref<ff::Button>& b, T* owner, Fn fn) {
  ff::Button* button = b.Get();
  if (!button) return;
  // The listener holds a reference that empties with its owner, so a press arriving after the
  // popup is gone does nothing.
  const ff::Ref<T> self(owner);
  button->AddListener([self, fn] {
    if (T* p = self.Get()) (p->*fn)();
  });
}

}  // namespace

// ---- unlock ----

void NewLockPopup::ApplyContent(const Merge::GameContent& content) {
  gem = content.ui.newLockGem;
  content_.MarkApplied();
}

void NewLockPopup::Awake() {
  content_.TakeInstalled(this, &NewLockPopup::ApplyContent);
  OnClick(claimBtn, this, &NewLockPopup::Claim);
  OnClick(rvClaim, this, &NewLockPopup::ClaimRV);
  BindOperation("Claim", [this] { Claim(); });
  BindOperation("ClaimRV", [this] { ClaimRV(); });

  GameManager* gm = GameManager::Instance();
  const Merge::ItemRef entry = gm ? gm->GetNewShip() : nullptr;
  if (entry) {
    if (auto* picture = img.Get()) picture->sprite = ff::TextureRegistry::Instance().SpriteOf(entry->icon);
    SetText(itemLv.Get(), {}, entry->itemLv);
    if (const Merge::ShipRef& ship = entry->shipData) {
      SetText(exploerText.Get(), ship->name);
      SetText(impactText.Get(), "Power: ", ship->force);
      SetText(ctrlAbliText.Get(), "Shield: ", ship->shield);
    }
  }
  Tracking::TrackingProxy::Track("Merge Unlock", "rank:" + std::to_string(GameManager::TopShipLv()));
  // Committed with the top level by the merge's own save (or the start's, when offered again).
  SaveManager::SaveWithNext(1, keys::NewLockOpen.name);
}

void NewLockPopup::Claim() {
  if (claimed_) return;
  claimed_ = true;
  Disable(claimBtn);
  Disable(rvClaim);
  GameManager::Gem += gem;
  Script::UI::FlyGain(Script::UI::Purse::gem, gem, PressedForPay());
  Script::UI::PlaySound("Claim");
  if (gem > 0) Script::UI::PlaySound("Gem");
  // Cleared by the save that pays: a kill leaves either both or neither.
  SaveManager::SaveWithNext(0, keys::NewLockOpen.name);
  SaveAll();
  RefreshHud();
  ff::Log::Info("RV :" + std::to_string(GameManager::Gem));
  Script::UI::ClosePopupOf(this);
}

void NewLockPopup::ClaimRV() {
  // With no video service there is nothing to ask: the press does nothing.
  if (claimed_ || rvPending_ || !Monetize::AdManager::HasRvService()) return;
  rvPending_ = true;
  Disable(rvClaim);
  const ff::Ref<NewLockPopup> self(this);
  Monetize::AdManager::ShowRv(
      [self] {
        if (auto* p = self.Get()) p->ClaimRVReward();
      },
      [self] {
        if (auto* p = self.Get()) p->ClaimRVFail();
      },
      [self] {
        if (auto* p = self.Get()) p->ClaimRVClosed();
      });
  GameManager* gm = GameManager::Instance();
  Tracking::TrackingProxy::Track("Show Ad Rv", "number:" + std::to_string(gm ? gm->RushPlayTime() : 0));
}

// The gems fly from the button that paid them.
ff::GameObject* NewLockPopup::PressedForPay() const {
  const ff::Button* b = (paidByVideo_ ? rvClaim : claimBtn).Get();
  return b ? b->gameObject() : nullptr;
}

void NewLockPopup::ClaimRVReward() {
  if (claimed_) return;
  gem = kVideoGems;
  paidByVideo_ = true;
  Claim();
}

// Closed before its reward: nothing paid, the popup stays and its video can be tried again.
void NewLockPopup::ClaimRVClosed() {
  rvPending_ = false;
  if (claimed_) return;
  Monetize::RvButton::Release(rvClaim.Get());
}

void NewLockPopup::ClaimRVFail() {
  if (claimed_) return;
  // Going through Claim with zero leaves the balance as it was but still saves and closes the
  // popup.
  gem = 0;
  Claim();
  ff::Log::Info("RV Fail:" + std::to_string(GameManager::Gem));
}

// ---- return reward ----

void OfflineRewardPopup::Awake() {
  OnClick(claimBtn, this, &OfflineRewardPopup::Claim);
  BindOperation("Claim", [this] { Claim(); });
}

void OfflineRewardPopup::ShowReturnReward(int64_t amount) {
  reward = amount;
  if (ff::UIText* t = moneyText.Get()) t->text = GameManager::NumFormat(amount);
}

void OfflineRewardPopup::ShowUnclaimedReward(int64_t amount, const char* recordKey) {
  ShowReturnReward(amount);
  record_ = recordKey;
}

void OfflineRewardPopup::Claim() {
  if (claimed_) return;
  claimed_ = true;
  Disable(claimBtn);
  Script::UI::PlaySound("Claim");
  GameManager::Money += reward;
  Script::UI::FlyGain(Script::UI::Purse::money, reward, claimBtn ? claimBtn->gameObject() : nullptr);
  if (record_) {
    // The record goes in the same write as the money it pays.
    SaveManager::SaveWithNext(std::string("0"), record_);
    SaveManager::Save(std::to_string(GameManager::Money), keys::Money.name);
  }
  SaveAll();
  RefreshHud();
  Script::UI::ClosePopupOf(this);
}

// ---- sign-in ----

void SignPopup::ApplyContent(const Merge::GameContent& content) {
  reward = content.ui.signReward;
  content_.MarkApplied();
}

void SignPopup::Awake() {
  content_.TakeInstalled(this, &SignPopup::ApplyContent);
  OnClick(claimBtn, this, &SignPopup::Claim);
  OnClick(rvClaim, this, &SignPopup::RvClaim);
}

void SignPopup::Claim() {
  if (closed_) return;
  closed_ = true;
  Disable(claimBtn);
  Disable(rvClaim);
  Script::UI::ClosePopupOf(this);
}

void SignPopup::RvClaim() {
  if (closed_ || rvPending_ || !Monetize::AdManager::HasRvService()) return;
  rvPending_ = true;
  const ff::Ref<SignPopup> self(this);
  Monetize::AdManager::ShowRv(
      [self] {
        if (auto* p = self.Get()) p->Claim();
      },
      [self] {
        if (auto* p = self.Get()) p->rvPending_ = false;  // none ready: the popup stays
      },
      [self] {
        if (auto* p = self.Get()) p->rvPending_ = false;  // closed early: the popup stays
      });
}

}  // namespace Script::UI::Popup
