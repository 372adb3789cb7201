#pragma once
// One slot of a bag grid. Drag, drop and click handling come with the grid; the economy only
// lights the highlight and reads the view.
#include "merge/ui/item_ui.h"
#include "platform/scene.h"

namespace Script::Merge::UI {

enum class BagType { Item = 0, Shop = 1 };

class ItemSlot : public ff::Component {
 public:
  bool canDrag = true;
  ff::Ref<ItemUI> itemUI;
  BagType bagtype = BagType::Item;
  ff::Ref<ff::GameObject> dragOver;  // highlight: same-level hint and drop target

  void UpdateSlot() {
    if (auto* v = itemUI.Get()) v->RefreshItem();
  }
};

}  // namespace Script::Merge::UI
