/*
 * Draws one bag cell and runs its spring-in. RefreshItem draws the view's own copy of the item, so
 * a cell changed through ItemInBag shows only after that copy is renewed. The pop runs on popT_,
 * which PopIn starts, Update advances and StopPopIn ends.
 */
#include "merge/ui/item_ui.h"

#include "merge/inventory_manager.h"
#include "core/ui/feedback.h"
#include "platform/draw.h"
#include "platform/time.h"

namespace Script::Merge::UI {

using ::Script::UI::SetText;

void ItemUI::RefreshItem() {
  ff::UIText* label = lvText.Get();
  // A label placed directly under the view has the view as its parent; hiding that would switch
  // off the whole view.
  ff::GameObject* badge = label ? label->gameObject()->parent() : nullptr;
  ff::UIImage* picture = img.Get();
  if (item) {
    if (badge && badge != gameObject()) badge->SetActive(true);
    SetText(label, {}, item->itemLv);
    if (picture) {
      picture->SetEnabled(true);
      // The icon table's picture stands for the level, whatever the item carries itself.
      const InventoryManager* inv = InventoryManager::Instance();
      // Level 3 reads itemIcons[2]. Level 0 wraps to a huge index, but the itemLv >= 1 test fails
      // first and the item's own icon is used.
      const auto at = static_cast<size_t>(item->itemLv - 1);
      const std::string& icon =
          inv && item->itemLv >= 1 && at < inv->itemIcons.size() ? inv->itemIcons[at] : item->icon;
      picture->sprite = ff::TextureRegistry::Instance().SpriteOf(icon);
    }
  } else {
    if (badge && badge != gameObject()) badge->SetActive(false);
    if (picture) picture->SetEnabled(false);
  }
}

void ItemUI::PopIn() {
  popT_ = 0;
  gameObject()->transform.localScale = ff::Vector3{1, 1, 1} * ::Script::UI::PopInScale(0, kPopSeconds);
}

void ItemUI::StopPopIn() {
  if (popT_ < 0) return;
  popT_ = -1;
  gameObject()->transform.localScale = {1, 1, 1};
}

void ItemUI::Update() {
  if (popT_ < 0) return;
  popT_ += ff::Time::deltaTime();
  if (popT_ >= kPopSeconds) {
    StopPopIn();
    return;
  }
  gameObject()->transform.localScale = ff::Vector3{1, 1, 1} * ::Script::UI::PopInScale(popT_, kPopSeconds);
}

InventoryItem& ItemUI::ItemInBag() {
  if (HasCell()) return bag->itemList[static_cast<size_t>(Index)];
  static InventoryItem none;
  // Reset on each call, so nothing written to the shared fallback reaches the next caller.
  none = InventoryItem();
  return none;
}

}  // namespace Script::Merge::UI
