/*
 * Prepares a debug run: waking fills unset fields from the installed content, hides two views,
 * binds the add operation and passes item names on to ships. From then on the A key and the bound
 * operation both lead through AddTestItem to the inventory manager. Without debug mode the
 * component disables itself before doing any of this.
 */
#include "merge/game_test.h"

#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/view.h"

namespace Script::Merge {

void GameTest::Awake() {
  if (!ff::App::Debug()) {
    SetEnabled(false);
    return;
  }
  // A catalogue or cell that is already set is kept; the installed content fills only the gaps.
  if (!allcells)
    if (const auto* content = InstalledContent()) allcells = content->allItem;
  if (!cell && allcells && !allcells->itemList.empty()) cell = allcells->itemList.front();
  ff::World& world = gameObject()->world();
  ff::ViewSystem* views = ff::ViewSystem::current();
  for (const char* view : {"StartUI", "MergeUI"}) {
    if (views && views->GetView(view))
      views->HideView(view);
    else if (ff::GameObject* go = world.FindObject(view))  // a scene without views
      go->SetActive(false);
  }
  BindOperation("AddTestItem", [this] { AddTestItem(); });
  if (!allcells) return;
  for (size_t i = 0; i < allcells->itemList.size() && i < allcells->shipList.size(); ++i)
    // An item without a name of its own leaves its ship's name alone.
    if (allcells->itemList[i] && allcells->shipList[i] && !allcells->itemList[i]->name.empty())
      allcells->shipList[i]->name = allcells->itemList[i]->name;
}

void GameTest::Update() {
  if (ff::Input::GetKeyDown("A")) AddTestItem();
}

void GameTest::AddTestItem() {
  if (!ff::App::Debug() || !cell) return;
  // The level is overwritten next, so the item must be a copy: writing through cell would change
  // the entry it shares with the catalogue.
  auto item = std::make_shared<ItemData_SO>(*cell);
  item->itemLv = 1;
  if (auto* inv = InventoryManager::Instance()) inv->AddNewItem(item);
}

}  // namespace Script::Merge
