/*
 * Turns the authored bags into working copies, lays the saved levels over the merge bag, and then
 * adds to, draws, totals and saves that live bag. Awake runs the chain: content comes in first,
 * then Init loads the bag, hands it to the grid and reports its income to the game manager. The
 * game manager's level table turns a saved number back into an item. Drag and highlight state sits
 * beside the bag and is not saved. The free functions near the end answer questions about the live
 * bag and cope with a missing manager.
 */
#include "merge/inventory_manager.h"

#include <charconv>

#include "core/game_manager.h"
#include "core/save_manager.h"
#include "core/game_content.h"
#include "merge/merge_controller.h"
#include "merge/ui/item_container.h"
#include "merge/ui/merge_ui.h"
#include "platform/log.h"
#include "platform/view.h"
#include "platform/time.h"

namespace Script::Merge {

void InventoryManager::Awake() {
  // An instance that fails to register stops here, so it neither loads a bag nor fills the grid.
  if (!RegisterSingleton()) return;
  dragInfo = DragInfo{};
  content_.TakeInstalled(this, &InventoryManager::ApplyContent);
  Init();
}

// Takes references to the authored bags, not copies. Init must run after this, because it reads
// lvBag and LoadData copies the other two before play changes anything.
void InventoryManager::ApplyContent(const GameContent& content) {
  lvBag = content.lvBag;
  bag = content.bag;
  shopBag = content.shopBag;
  content_.MarkApplied();
}

void InventoryManager::Init() {
  // A cell without an item still adds an empty string, so entry L-1 keeps matching level L.
  // Clearing first lets Init run again without doubling the list.
  itemIcons.clear();
  if (lvBag)
    for (const auto& cell : lvBag->itemList) itemIcons.push_back(cell.item ? cell.item->icon : std::string());
  // LoadData replaces the tempbag object, so the grid may only be given the bag afterwards; given
  // earlier, it would receive the previous list. The refresh comes last, when both the list and
  // its items are in place.
  LoadData();
  if (auto* grid = bagContainer.Get()) grid->SetItemListData(tempbag);
  RefreshBag();
}

// Starts from the authored bag and overwrites it cell by cell from the saved text, so a missing or
// unreadable entry falls back to the authored item of that cell. With no save, the whole authored
// bag stands. For three cells, "3,0,1," gives level 3, an empty cell and level 1. The authored
// cell count sets the size: entries beyond it are not read.
void InventoryManager::LoadData() {
  tempShopBag = shopBag ? shopBag->Copy() : std::make_shared<InventoryData_SO>();
  tempbag = bag ? bag->Copy() : std::make_shared<InventoryData_SO>();
  if (!SaveManager::HasKey(keys::MergeBag.name)) return;

  const GameManager* gm = GameManager::Instance();
  const InventoryData_SO* table = gm && gm->allCellType ? gm->allCellType.get() : nullptr;
  const size_t levels = table ? table->itemList.size() : 0;

  const std::string text = SaveManager::GetString(keys::MergeBag.name);
  std::string_view rest(text);
  auto& cells = tempbag->itemList;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (rest.empty()) {
      // No entry left for this cell (a bag saved before the grid grew): it stays as authored.
      ff::Log::Info("MergeBag: " + std::to_string(i) + " entries saved for " + std::to_string(cells.size()) +
                    " cells; cells " + std::to_string(i + 1) + " and up keep their authored content");
      break;
    }
    const size_t comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);

    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), v);
    // The whole entry must parse: "3x" stops before its end, and a number too large for 32 bits
    // sets an error code. Both skip just this cell, and the following entries still line up with
    // their cells.
    if (entry.empty() || ec != std::errc{} || ptr != entry.data() + entry.size()) {
      ff::Log::Info("MergeBag: entry " + std::to_string(i + 1) + " (\"" + std::string(entry) +
                    "\") is not a level; cell " + std::to_string(i + 1) + " keeps its authored content");
      continue;
    }
    if (v <= keys::MergeBag.lo) {
      cells[i].item = nullptr;
    } else if (v > keys::MergeBag.Hi(static_cast<int64_t>(levels))) {
      ff::Log::Info("MergeBag: entry " + std::to_string(i + 1) + " is level " + std::to_string(v) +
                    ", above the level table (" + std::to_string(levels) + " levels); cell " + std::to_string(i + 1) +
                    " keeps its authored content");
    } else {
      // Levels count from 1 and table cells from 0, so a saved 3 takes table cell 2. The bag cell
      // refers to the table's own item instead of a copy.
      cells[i].item = table->itemList[static_cast<size_t>(v - 1)].item;
    }
  }
}

// Writes one level per cell in grid order, with 0 for an empty cell, because position is all that
// ties an entry to its cell. Each entry ends in a comma, the last one too; LoadData accepts that,
// since nothing is left after it.
void InventoryManager::SaveData() {
  mergeBag.clear();
  if (tempbag)
    for (const auto& cell : tempbag->itemList) {
      mergeBag += cell.item ? std::to_string(cell.item->itemLv) : std::string("0");
      mergeBag += ',';
    }
  SaveManager::Save(mergeBag, keys::MergeBag.name);
  mergeBag.clear();
}

void InventoryManager::RefreshBag() {
  if (auto* grid = bagContainer.Get()) grid->RefreshContainer();
  if (auto* gm = GameManager::Instance()) gm->SetAllItemReward(GetAllItemGenerate());
}

bool InventoryManager::AddNewItem(const ItemRef& item) {
  // The free cell is looked up before the item goes in, since afterwards the same call would no
  // longer name the cell just filled. PopIn needs that index to animate the new item.
  const int32_t cell = tempbag ? tempbag->CheckItemSlot() : -1;
  const bool added = tempbag && tempbag->AddItem(item);
  if (auto* grid = bagContainer.Get()) {
    grid->RefreshContainer();
    if (added) grid->PopIn(cell);
  }
  // A purchase changes the bag's income as much as a merge does: rewards read the total.
  if (added)
    if (auto* gm = GameManager::Instance()) gm->SetAllItemReward(GetAllItemGenerate());
  return added;
}

// The argument is a table index, not a level: as cell k holds level k+1, passing an item's level
// returns the item one level higher. Passing 1 gives level 2, and the top level gives null because
// its index is past the end.
ItemRef InventoryManager::GetItemNext(int32_t lv) const {
  const GameManager* gm = GameManager::Instance();
  if (!gm || !gm->allCellType || lv < 0 || static_cast<size_t>(lv) >= gm->allCellType->itemList.size())
    return nullptr;
  return gm->allCellType->itemList[static_cast<size_t>(lv)].item;
}

void InventoryManager::RecoverItem(UI::ItemUI* itemUI) {
  if (!itemUI || !itemUI->item) return;
  if (auto* mc = MergeController::Instance()) mc->RecoverItem(itemUI->item);
}

// Sums one payout of each item in the bag. A level 1 item pays 25 (25.25 cut down), so two of them
// add 50. The total is 64-bit although each payout is 32-bit.
int64_t InventoryManager::GetAllItemGenerate() const {
  int64_t total = 0;
  if (tempbag)
    for (const auto& cell : tempbag->itemList)
      if (cell.item) total += cell.item->GenerateMoney();
  return total;
}

int32_t InventoryManager::GenerateResources() {
  int32_t money = 0;
  if (!tempbag) return money;
  const float step = ff::Time::deltaTime();
  for (auto& cell : tempbag->itemList) {
    cell.generateCount -= step;
    if (cell.generateCount <= 0 && cell.item) money = cell.item->GenerateMoney();
  }
  return money;
}

void InventoryManager::BeginDrag(UI::ItemSlot* slot) {
  dragInfo.originSlot = ff::Ref<UI::ItemSlot>(slot);
  onDragItem = true;
}

// Records the target only. onDragItem stays true until ClearDragInfor, so code handling the drop
// can still read both slots.
void InventoryManager::EndDrag(UI::ItemSlot* slot) { dragInfo.targetSlot = ff::Ref<UI::ItemSlot>(slot); }

void InventoryManager::ClearDragInfor() {
  dragInfo = DragInfo{};
  onDragItem = false;
}

// Matches on the item shown in each slot's view, so slots without a view or an item stay unlit.
void InventoryManager::ShowSameLvEffect(int32_t lv) {
  auto* grid = bagContainer.Get();
  if (!grid) return;
  for (const auto& ref : grid->slots) {
    UI::ItemSlot* slot = ref.Get();
    UI::ItemUI* view = slot ? slot->itemUI.Get() : nullptr;
    if (!view || !view->item || view->item->itemLv != lv) continue;
    if (auto* hl = slot->dragOver.Get()) hl->SetActive(true);
  }
}

void InventoryManager::HideSameLvEffect() {
  auto* grid = bagContainer.Get();
  if (!grid) return;
  for (const auto& ref : grid->slots) {
    UI::ItemSlot* slot = ref.Get();
    UI::ItemUI* view = slot ? slot->itemUI.Get() : nullptr;
    if (!view || !view->item) continue;
    if (auto* hl = slot->dragOver.Get()) hl->SetActive(false);
  }
}

// A null container is stored as well, which clears the earlier reference before returning.
void InventoryManager::ShowShop(UI::ItemContainer* container) {
  shopContainer = ff::Ref<UI::ItemContainer>(container);
  if (!container) return;
  container->SetItemListData(tempShopBag);
  container->RefreshContainer();
}

ff::Vector3 InventoryManager::GetItemslotPos(int32_t index) const {
  const auto* grid = bagContainer.Get();
  return grid ? grid->GetItemslotPos(index) : ff::Vector3{};
}

void InventoryManager::BagCount() const {
  int32_t count = 0;
  if (tempbag)
    for (const auto& cell : tempbag->itemList)
      if (cell.item) ++count;
  ff::Log::Info("Load bag" + std::to_string(count));
}

}  // namespace Script::Merge

namespace Script::Merge {

bool BagIsFull() {
  const InventoryManager* inv = InventoryManager::Instance();
  return inv && inv->tempbag && inv->tempbag->CheckItemSlot() < 0;
}

// A missing manager counts as not empty, so the free ship, which depends on this answer, is not
// offered while there is no bag to look at.
bool BagIsEmpty() {
  const InventoryManager* inv = InventoryManager::Instance();
  if (!inv || !inv->tempbag) return false;
  for (const auto& cell : inv->tempbag->itemList)
    if (cell.item) return false;
  return true;
}

namespace {
// Repeated presses do not stack the same message.
void Tell(std::string_view text) {
  if (ff::ViewSystem* views = ff::ViewSystem::current()) {
    // Only the same text still on screen is held back; a different message is sent even while
    // another is showing.
    const ff::ViewSystem::ToastState shown = views->CurrentToast();
    if (!shown.visible || shown.text != text) views->Toast(std::string(text));
  } else {
    ff::Log::Info(text);
  }
}
}  // namespace

void ShowBagFull() { Tell(kBagFullText); }

void ShowTopLevel() { Tell(kTopLevelText); }

void InventoryManager::ShowPayout(int32_t cell, int32_t money) {
  auto* ui = UIManager::Instance();
  if (auto* hud = ui ? ui->Hud<UI::MergeUI>(UIType::merge) : nullptr) hud->CreateGetMoneyEffect(GetItemslotPos(cell), money);
}

}  // namespace Script::Merge
