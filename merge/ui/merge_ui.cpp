/*
 * Draws the merge screen from the game state, passes presses to the merge controller or starts a
 * rush, and runs the short-lived money labels and buy-failure effects. Awake applies the content
 * and fills the label pool; OnEnable then puts the merge mode in force, reclaims effects cut short
 * and refreshes the display. A label leaves the pool in CreateGetMoneyEffect and comes back
 * through MoneyEffect::AnimEnd, its active flag telling whether it is in use. The mode held by
 * UIManager gates both the labels and the start of a rush.
 */
#include "merge/ui/merge_ui.h"

#include <string>

#include "ads/tracking_proxy.h"
#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "crosspromo/ui_ads.h"
#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "core/ui/feedback.h"
#include "core/ui/gain_flight.h"
#include "merge/ui/item_slot.h"
#include "platform/audio.h"
#include "platform/draw.h"
#include "platform/time.h"
#include "platform/view.h"

namespace Script::Merge::UI {

using ::Script::UI::SetText;
using ::Script::UI::WorldPos;
using ::Script::UI::PlaceAt;
using ::Script::UI::PlaySound;

namespace {

// Tells a label from a failure effect by its shape: NewMoneyLabel's clones have MoneyEffect on
// their first child.
bool IsMoneyLabel(const ff::GameObject* go) {
  const ff::GameObject* text = go ? go->GetChild(0) : nullptr;
  return text && text->GetComponent<MoneyEffect>();
}

}  // namespace

void MergeUI::ApplyContent(const GameContent& content) {
  checkInterval = content.ui.checkInterval;
  effMinCount = content.ui.effMinCount;
  buyMinLv = content.ui.buyMinLv;
  buyCheapLv = content.ui.buyCheapLv;
  buyMoneyLv = content.ui.buyMoneyLv;
  buyGemLv = content.ui.buyGemLv;
  content_.MarkApplied();
}

// Content comes first because effMinCount sizes the pool below. The button listeners hold a Ref
// and look the HUD up at press time, so a press that finds it gone does nothing.
void MergeUI::Awake() {
  content_.TakeInstalled(this, &MergeUI::ApplyContent);
  if (UIManager* ui = UIManager::Instance())
    if (ff::View* view = gameObject()->GetComponent<ff::View>()) ui->RegisteUI(UIType::merge, view);

  const ff::Ref<MergeUI> self(this);
  if (auto* b = buyButton.Get()) b->AddListener([self] {
      if (auto* h = self.Get()) h->BuyItemEasy();
    });
  if (auto* b = startRushBtn.Get()) b->AddListener([self] {
      if (auto* h = self.Get()) h->StartRushInf();
    });
  if (auto* b = startRushStage.Get()) b->AddListener([self] {
      if (auto* h = self.Get()) h->StartRushStage();
    });
  BindOperation("BuyItemEasy", [this] { BuyItemEasy(); });
  BindOperation("StartRushInf", [this] { StartRushInf(); });
  BindOperation("StartRushStage", [this] { StartRushStage(); });
  BindOperation("HideUIAds", [this] { HideUIAds(); });
  if (MergeManager* mm = MergeManager::Instance())
    if (VexoAds::UIAds* ads = mm->uiads.Get()) ads->ShowAd();

  // Room for every label a full bag and a sale can have in flight, twice over.
  moneyEffPool.reserve(static_cast<size_t>(effMinCount) * 2 + 8);
  for (int32_t i = 0; i < effMinCount; ++i)
    if (ff::GameObject* label = NewMoneyLabel()) moneyEffPool.push_back(ff::Ref<ff::GameObject>(label));
}

// Makes one idle label under effectTransform, where ReclaimEffects looks for cut-off ones. The
// caller puts it in the pool; null means there is no prefab, no parent or no clone.
ff::GameObject* MergeUI::NewMoneyLabel() {
  ff::GameObject* parent = effectTransform.Get();
  if (!moneyPrefab || !parent) return nullptr;
  ff::GameObject* label = moneyPrefab.CloneUnder(parent);
  if (!label) return nullptr;
  label->transform.localScale = {1, 1, 1};
  label->SetActive(false);
  if (ff::GameObject* text = label->GetChild(0))
    if (auto* effect = text->GetComponent<MoneyEffect>()) effect->hud = ff::Ref<MergeUI>(this);
  return label;
}

void MergeUI::OnEnable() {
  // Replaces the rush's loop; the rush's own music replaces this one in turn.
  ff::Audio::PlayLoop("Merge BGM");
  GameManager* gm = GameManager::Instance();
  if (gm) gm->playMode = UIType::merge;
  if (auto* ui = UIManager::Instance()) ui->currentType = UIType::merge;
  if (gm) SetText(stageText.Get(), "Start Game Lv", gm->GameLV());
  ReclaimEffects();
  UpdateUI();
}

void MergeUI::OnDisable() {
  // Leaving the merge screen (a rush, a hidden view) ends a drag with the item back in place.
  ItemSlot::CancelActiveDrag();
}

// Labels and failure effects cut off by the view's hide never reached their clip's end: the
// labels go back to the pool, the effects away.
void MergeUI::ReclaimEffects() {
  ff::GameObject* parent = effectTransform.Get();
  if (!parent) return;
  // Backwards, so a child that left the list would not shift those still to be visited. Inactive
  // children are skipped because idle labels are already in the pool.
  for (size_t i = parent->ChildCount(); i-- > 0;) {
    ff::GameObject* child = parent->GetChild(i);
    if (!child->activeSelf() || child->destroyPending()) continue;
    if (IsMoneyLabel(child))
      ReturnMoneyLabel(child);
    else if (child->GetComponentInChildren<EasyBuyEffect>(true))
      ff::Destroy(child);
  }
}

void MergeUI::Update() {
  checkTimer -= ff::Time::deltaTime();
  if (checkTimer > 0) return;
  checkTimer = checkInterval;
  const auto n = static_cast<int64_t>(moneyEffPool.size());
  if (n <= effMinCount) return;
  // Only idle labels are counted, as those in flight are out of the pool. With 20 idle and
  // effMinCount 13, k runs from 0 to 5: six go and 14 stay.
  for (int64_t k = 0; k < n - effMinCount - 1; ++k) ff::Destroy(moneyEffPool.pop_front().Get());
}

void MergeUI::UpdateUI() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (const ShipRef ship = gm->PlayerData()) {
    SetText(forceText.Get(), "Power: ", ship->force);
    SetText(shieldText.Get(), "Shield: ", ship->shield);
    SetText(shipName.Get(), ship->name);
    SetText(lvText.Get(), {}, ship->shipLv);
    ShowFlyingShip(*gm, *ship);
  }
  // What is still flying to a counter is not on it yet.
  const ::Script::UI::GainFlights* fly = flights.Get();
  SetText(moneyText.Get(), GameManager::NumFormat(fly ? fly->Shown(::Script::UI::Purse::money) : GameManager::Money));
  SetText(gemText.Get(), {}, fly ? fly->Shown(::Script::UI::Purse::gem) : GameManager::Gem);
  // A sale that empties the bag, or money that comes back, turns the free ship on or off.
  const MergeController* mc = MergeController::Instance();
  // UpdateNormalCellUI stores the state it draws in freeShipShown_, so comparing with it here
  // leaves the button alone while the offer is unchanged.
  if (mc && mc->FreeShipOffered() != freeShipShown_) UpdateNormalCellUI();
}

void MergeUI::ShowFlyingShip(const GameManager& gm, const Ship_SO& ship) {
  // Keyed on the level alone: the buttons are redrawn when it differs from the one shown, and the
  // initial -1 lets the first ship through.
  if (ship.shipLv == flyShown_) return;
  flyShown_ = ship.shipLv;
  const InventoryData_SO* table = gm.allCellType ? gm.allCellType.get() : nullptr;
  // Levels count from 1 and the list from 0, so level 3 reads itemList[2]. A level outside the
  // table leaves item null: the icons keep their picture and the power is still written.
  const ItemRef item = table && ship.shipLv >= 1 && static_cast<size_t>(ship.shipLv) <= table->itemList.size()
                           ? table->itemList[static_cast<size_t>(ship.shipLv - 1)].item
                           : nullptr;
  for (int i = 0; i < 2; ++i) {
    if (auto* icon = flyIcon[i].Get(); icon && item) icon->sprite = ff::TextureRegistry::Instance().SpriteOf(item->icon);
    SetText(flyPower[i].Get(), "Power ", ship.force);
  }
}

// Without a normal cell this returns before touching freeShipShown_, so UpdateUI calls again on
// its next run if the offer still differs.
void MergeUI::UpdateNormalCellUI() {
  const MergeManager* mm = MergeManager::Instance();
  const ItemRef cell = mm ? mm->normalCell : nullptr;
  if (!cell) return;
  const GameManager* gm = GameManager::Instance();
  const InventoryData_SO* table = gm && gm->allCellType ? gm->allCellType.get() : nullptr;
  const MergeController* mc = MergeController::Instance();
  freeShipShown_ = mc && mc->FreeShipOffered();
  if (freeShipShown_) {
    const ItemRef first = table && !table->itemList.empty() ? table->itemList.front().item : nullptr;
    if (auto* icon = buyButtonIcon.Get(); icon && first) icon->sprite = ff::TextureRegistry::Instance().SpriteOf(first->icon);
    SetText(buyMoneyText.Get(), kFreeShipText);
    return;
  }
  if (auto* icon = buyButtonIcon.Get()) icon->sprite = ff::TextureRegistry::Instance().SpriteOf(cell->icon);
  // The price index counts from 0 as well: a level 5 cell asks for entry 4. A level outside the
  // table leaves the old price standing.
  if (table && cell->itemLv >= 1 && static_cast<size_t>(cell->itemLv) <= table->itemList.size())
    SetText(buyMoneyText.Get(), GameManager::NumFormat(table->ItemNeedMoney(cell->itemLv - 1)));
}

void MergeUI::BuyItemEasy() {
  MergeController* mc = MergeController::Instance();
  if (!mc) return;
  if (mc->TakeFreeShip()) return;
  // Read before the purchase: a buy that takes the last room would otherwise be reported as a full
  // bag.
  const bool full = BagIsFull();
  if (!mc->BuyItem()) {
    PlaySound("BuyFail");
    if (easyBuyEffect) {
      ff::GameObject* at = buyButton ? buyButton->gameObject() : nullptr;
      const ff::Vector3 where = WorldPos(at);
      // A clone under effectTransform can be found by ReclaimEffects after a hide. That call takes
      // no position, so PlaceAt sets it afterwards.
      ff::GameObject* effect =
          effectTransform ? easyBuyEffect.CloneUnder(effectTransform.Get()) : easyBuyEffect.Clone(where);
      PlaceAt(effect, where);
    }
    return;
  }
  // Room was the problem, not money: the purchase took nothing, and the player is told why.
  if (full) ShowBagFull();
}

void MergeUI::CreateGetMoneyEffect(ff::Vector3 position, int32_t money) {
  const UIManager* ui = UIManager::Instance();
  if (!ui || ui->currentType != UIType::merge) return;
  // An empty pool gains one label for a later call; this amount goes without one.
  if (moneyEffPool.empty()) {
    if (ff::GameObject* label = NewMoneyLabel()) moneyEffPool.push_back(ff::Ref<ff::GameObject>(label));
    return;
  }
  // Returned labels join at the back, so the one idle longest is taken. It is placed and written
  // while still hidden and activated last.
  ff::GameObject* label = moneyEffPool.pop_front().Get();
  if (!label) return;
  PlaceAt(label, position);
  if (ff::GameObject* child = label->GetChild(0))
    if (auto* text = child->GetComponent<ff::UIText>()) {
      text->text.assign(1, '+');
      text->text += GameManager::NumFormat(money);
    }
  label->SetActive(true);
}

// The active flag keeps a label from entering the pool twice, which would let two amounts share
// it: a second return finds it hidden and stops.
void MergeUI::ReturnMoneyLabel(ff::GameObject* label) {
  if (!label || !label->activeSelf()) return;  // already idle
  label->SetActive(false);
  moneyEffPool.push_back(ff::Ref<ff::GameObject>(label));
}

// The saves keep the state as it stands at this call, so the sale's money and the item's removal
// have to be in place before it.
void MergeUI::RecoverItem(int32_t money) {
  CreateGetMoneyEffect(WorldPos(trashImage ? trashImage->gameObject() : nullptr), money);
  if (auto* fly = flights.Get()) fly->FlyFrom(::Script::UI::Purse::money, money, trashImage ? trashImage->gameObject() : nullptr);
  // A sale is saved whole, so a killed game neither loses the money nor sells the item twice.
  if (auto* gm = GameManager::Instance()) gm->SaveResources();
  if (auto* inv = InventoryManager::Instance()) inv->SaveData();
}

void MergeUI::HideUIAds() {
  if (MergeManager* mm = MergeManager::Instance())
    if (VexoAds::UIAds* ads = mm->uiads.Get()) ads->HideAd();
}

void MergeUI::StartRushInf() { StartRush(false); }
void MergeUI::StartRushStage() { StartRush(true); }

void MergeUI::StartRush(bool stage) {
  GameManager* gm = GameManager::Instance();
  UIManager* ui = UIManager::Instance();
  // One switch per press: a second button in the same frame finds the fade under way.
  if (!gm || (ui && ui->currentType != UIType::merge)) return;
  // Ends a drag while the merge mode is still in force and the view still shown.
  ItemSlot::CancelActiveDrag();
  gm->isRushStage = stage;
  PlaySound("Start Game");
  // Set, like isRushStage, before "Fade" goes out, so a receiver of the message finds both ready.
  gm->gameMsg = "StartRush";
  // This is what makes the guard above refuse a second press; it also stops new money labels.
  // Without a UIManager neither check applies here.
  if (ui) ui->currentType = UIType::start;
  gm->SendGameMessage("Fade");
  const ShipRef ship = gm->PlayerData();
  if (auto* view = gameObject()->GetComponent<ff::View>())
    view->Hide();
  else
    gameObject()->SetActive(false);
  Tracking::TrackingProxy::Track("Level Start",
                                 "number : Count   rank : " + std::to_string(ship ? ship->shipLv : 0));
}

void MoneyEffect::Awake() {
  BindOperation("AnimEnd", [this] { AnimEnd(); });
}

// The label is this text's parent. It goes back to the HUD that made it, or else to the one
// registered for the merge mode; with neither it is hidden and joins no pool.
void MoneyEffect::AnimEnd() {
  ff::GameObject* label = gameObject()->parent();
  if (!label) return;
  MergeUI* owner = hud.Get();
  if (!owner)
    if (const UIManager* ui = UIManager::Instance()) owner = ui->Hud<Script::Merge::UI::MergeUI>(Script::UIType::merge);
  if (owner)
    owner->ReturnMoneyLabel(label);
  else
    label->SetActive(false);
}

}  // namespace Script::Merge::UI

void EasyBuyEffect::Awake() {
  BindOperation("AnimEnd", [this] { AnimEnd(); });
}

// The component sits on a child, so the parent is destroyed; removing the child alone would leave
// the effect's root behind.
void EasyBuyEffect::AnimEnd() {
  ff::GameObject* self = gameObject();
  ff::Destroy(self->parent() ? self->parent() : self);
}
