/*
 * Decides which item the buy button offers and books what buying, merging and selling do to money,
 * gems, buy counts and the bag. Purchases share one path: CheckBuySuccess puts the item in the
 * bag, and only then is the cost taken, the purchase counted, everything saved and the button's
 * item chosen again. The level table is borrowed from the game manager, the bag belongs to the
 * inventory manager, and the chosen item is mirrored in the merge manager. Indexes into the table
 * start at 0 and levels at 1, so calls between the methods convert with lv - 1.
 */
#include "merge/merge_controller.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/popup_manager.h"
#include "core/ui_manager.h"
#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "merge/merge_manager.h"
#include "merge/ui/first_run_hint.h"
#include "merge/ui/merge_ui.h"
#include "platform/log.h"

namespace Script::Merge {

namespace {

// The pointer is borrowed from the game manager, which keeps ownership. It is fetched anew in each
// method and is null when the manager or table is absent, so callers test it first.
InventoryData_SO* LevelTable() {
  GameManager* gm = GameManager::Instance();
  return gm && gm->allCellType ? gm->allCellType.get() : nullptr;
}

// The index is not checked here; callers must clamp it to the table first.
int64_t BaseOf(const InventoryData_SO& table, int32_t index) {
  return table.itemList[static_cast<size_t>(index)].NeedBaseMoney();
}

void RefreshHud() {
  if (auto* ui = UIManager::Instance()) ui->UpdateUI();
}

}  // namespace

void MergeController::Awake() {
  TakeSlot();
  content_.TakeInstalled(this, &MergeController::ApplyContent);
  if (auto* gm = GameManager::Instance()) gm->LoadData();
}

void MergeController::ApplyContent(const GameContent& content) {
  canGenerate = content.canGenerate;
  content_.MarkApplied();
}

void MergeController::Start() {
  auto* mm = MergeManager::Instance();
  auto* gm = GameManager::Instance();
  const InventoryData_SO* table = LevelTable();
  if (!mm || !gm || !table || table->itemList.empty()) return;
  mm->currentShip = gm->PlayerData();
  int32_t lv = mm->CheapLv();
  const auto levels = static_cast<int32_t>(table->itemList.size());
  // A saved level may not fit the current table. With 14 levels, a saved 15 becomes 1, and
  // ChangeNormalCell then stores 1 because it differs from the level the merge manager still
  // holds.
  if (lv < 1 || lv > levels) {
    ff::Log::Info("Cheap: saved level " + std::to_string(lv) + " is outside the level table (1.." +
                  std::to_string(levels) + "); the buy button offers level 1");
    lv = 1;
  }
  ChangeNormalCell(lv - 1);
}

void MergeController::FixedUpdate() {
  if (!canGenerate) return;
  auto* inv = InventoryManager::Instance();
  if (!inv) return;
  const int32_t money = inv->GenerateResources();
  if (money > 0) GameManager::Money += money;
}

// Takes a table index and leaves everything as it was when the index or its item is missing. The
// item is set here and in the merge manager before the HUD is refreshed, so the button is drawn
// from the new choice.
void MergeController::ChangeNormalCell(int32_t index) {
  InventoryData_SO* table = LevelTable();
  if (!table || index < 0 || static_cast<size_t>(index) >= table->itemList.size()) return;
  const ItemRef& item = table->itemList[static_cast<size_t>(index)].item;
  if (!item) return;
  if (auto* mm = MergeManager::Instance()) {
    // The choice is made again after each purchase and often comes out the same; comparing first
    // avoids a needless write of the saved level.
    if (item->itemLv != mm->cheapLv) {
      mm->cheapLv = item->itemLv;
      mm->SaveData();
    }
    mm->normalCell = item;
  }
  normalCell = item;
  RefreshHud();
  if (auto* ui = UIManager::Instance())
    if (auto* hud = ui->Hud<Script::Merge::UI::MergeUI>(Script::UIType::merge)) hud->UpdateNormalCellUI();
}

// Returns table indexes, not levels, from the half-open range start to end after clamping it to
// the table. An inverted or empty range gives an empty list.
std::vector<int32_t> MergeController::CheckCanBuy(int32_t start, int32_t end) const {
  std::vector<int32_t> result;
  const InventoryData_SO* table = LevelTable();
  if (!table) return result;
  end = std::min(end, static_cast<int32_t>(table->itemList.size()));
  for (int32_t i = std::max(0, start); i < end; ++i)
    if (table->ItemNeedMoney(i) < GameManager::Money) result.push_back(i);
  return result;
}

void MergeController::CheckNormalCell() {
  GameManager* gm = GameManager::Instance();
  InventoryData_SO* table = LevelTable();
  if (!gm || !table || table->itemList.empty()) return;
  const auto levels = static_cast<int32_t>(table->itemList.size());
  // The offsets put the window inside the table for any T the table allows; clamp anyway so a
  // content change can never index past it.
  const int32_t end = std::min(gm->CanEasyBuyLv(), levels);
  // The lowest index of the window is the fallback and is not tested for affordability, so the
  // button has an item even when the player can pay for nothing. Capping it at levels - 1 keeps
  // the BaseOf call below inside the table.
  const int32_t start = std::min(gm->MinEasyBuyLv(), levels - 1);
  int32_t best = start;
  int64_t bestBase = BaseOf(*table, start);
  const std::vector<int32_t> affordable = CheckCanBuy(start, end);
  if (end >= 2 && start + 1 < end) {
    for (int32_t j = start + 1; j < end; ++j) {
      const int64_t base = BaseOf(*table, j);
      // The comparison is strict, so on a tie the lower level stays. With start 2 and end 5,
      // indexes 3 and 4 compete against 2; if only 3 is affordable and its base is lower, index 3
      // wins, which is level 4.
      if (base < bestBase && std::find(affordable.begin(), affordable.end(), j) != affordable.end()) {
        best = j;
        bestBase = base;
      }
    }
  }
  ChangeNormalCell(best);
}

ItemRef MergeController::GenerateItem(int32_t index) const {
  auto* inv = InventoryManager::Instance();
  return inv ? inv->GetItemNext(index) : nullptr;
}

// More than a test: on success the item is already in the bag. False means there was no such item
// or it could not be added, and at that point nothing has been charged.
bool MergeController::CheckBuySuccess(int32_t lv) {
  auto* inv = InventoryManager::Instance();
  ItemRef item = GenerateItem(lv - 1);
  if (!inv || !item) return false;
  return inv->AddNewItem(item);
}

bool MergeController::BuyItem(int32_t lv) {
  GameManager* gm = GameManager::Instance();
  InventoryData_SO* table = LevelTable();
  if (gm) gm->PlaySound("trash");
  if (!table || lv < 1 || lv > static_cast<int32_t>(table->itemList.size())) return false;
  // The price is read once, before BuySuccess counts the purchase, so the amount checked is the
  // amount taken. Having exactly the price is enough: 100 against 100 buys and leaves 0.
  const int64_t price = table->ItemNeedMoney(lv - 1);
  if (GameManager::Money < price) return false;
  // The item goes in before the money comes out, so a full bag costs the player nothing. The
  // button's item is chosen last, from the reduced money and the new count.
  if (CheckBuySuccess(lv)) {
    if (gm) gm->PlaySound("Buy");
    GameManager::Money -= price;
    table->BuySuccess(lv - 1);
    UI::FirstRunHint::Bought();
    SaveData();
    CheckNormalCell();
  }
  RefreshHud();
  return true;
}

void MergeController::PlayBuySound() {
  if (auto* gm = GameManager::Instance()) gm->PlaySound("Buy");
}

bool MergeController::BuyItem() { return normalCell ? BuyItem(normalCell->itemLv) : false; }

// No money is checked or taken, yet BuySuccess still counts the purchase for this level just as a
// paid one does.
bool MergeController::BuyItemRV(int32_t lv) {
  InventoryData_SO* table = LevelTable();
  if (table && CheckBuySuccess(lv)) {
    PlayBuySound();
    table->BuySuccess(lv - 1);
    SaveData();
    CheckNormalCell();
  }
  RefreshHud();
  return true;
}

bool MergeController::BuyItemGem(int32_t lv, int32_t needGem) {
  if (GameManager::Gem < needGem) return false;
  InventoryData_SO* table = LevelTable();
  if (table && CheckBuySuccess(lv)) {
    PlayBuySound();
    // needGem comes from the caller and is taken only once the item is in the bag.
    GameManager::Gem -= needGem;
    table->BuySuccess(lv - 1);
    SaveData();
    CheckNormalCell();
  }
  RefreshHud();
  return true;
}

bool MergeController::FreeShipOffered() const {
  const InventoryData_SO* table = LevelTable();
  // The level is checked against the table before it is used as an index for the price below.
  if (!normalCell || !table || normalCell->itemLv < 1 ||
      static_cast<size_t>(normalCell->itemLv) > table->itemList.size())
    return false;
  return GameManager::Money < table->ItemNeedMoney(normalCell->itemLv - 1) && BagIsEmpty();
}

bool MergeController::TakeFreeShip() {
  if (!FreeShipOffered()) return false;
  auto* inv = InventoryManager::Instance();
  const ItemRef item = GenerateItem(0);
  if (!inv || !item || !inv->AddNewItem(item)) return false;
  if (auto* gm = GameManager::Instance()) gm->PlaySound("trash");
  // Saving the bag alone is enough here, since neither the money nor a buy count has changed.
  inv->SaveData();
  RefreshHud();
  if (auto* ui = UIManager::Instance())
    if (auto* hud = ui->Hud<Script::Merge::UI::MergeUI>(Script::UIType::merge)) hud->UpdateNormalCellUI();
  return true;
}

// Books a merge without touching the bag's cells. The new record is stored before the button's
// item is chosen and the popup opens, so both can see it. With a record of 4, the first level 5
// does all this; a second one only plays the sound, informs the hint and saves.
void MergeController::MergeItem(int32_t lv) {
  if (GameManager::TopShipLv() < lv) {
    GameManager::SetTopShipLv(lv);
    CheckNormalCell();
    if (auto* popups = PopupManager::Instance()) popups->OpenMergeNew();
  }
  if (auto* gm = GameManager::Instance()) gm->PlaySound("Merge Done");
  UI::FirstRunHint::Merged();
  SaveData();
}

void MergeController::CreateMergeEffect(int32_t index) {
  ff::GameObject* effect = mergeEffect.Get();
  auto* inv = InventoryManager::Instance();
  if (!effect || !inv) return;
  ff::Vector3 pos = inv->GetItemslotPos(index);
  pos.z -= 10;
  effect->transform.SetPosition(pos);
  // Activating an object that is already active would change nothing, so it is switched off first
  // to make the burst play again, by then at its new position.
  effect->SetActive(false);
  effect->SetActive(true);
}

void MergeController::RecoverItem(const ItemRef& item) {
  if (!item) return;
  if (auto* gm = GameManager::Instance()) {
    gm->PlaySound("trash");
    gm->PlaySound("Sell");
  }
  // The refund is the base price without growth from the buy count: 100 for level 1 and 1882 for
  // level 2, however many were bought.
  const int32_t money = item->RecoverMoney();
  GameManager::Money += money;
  if (auto* ui = UIManager::Instance())
    if (auto* hud = ui->Hud<Script::Merge::UI::MergeUI>(Script::UIType::merge)) hud->RecoverItem(money);
  RefreshHud();
}

// Writes money, buy counts and bag together. Callers finish changing all of them first, so that a
// saved purchase holds both the item and its cost.
void MergeController::SaveData() {
  if (auto* gm = GameManager::Instance()) {
    gm->SaveResources();
    gm->SaveBuyCount();
  }
  if (auto* inv = InventoryManager::Instance()) inv->SaveData();
}

}  // namespace Script::Merge
