#pragma once
// The view of one bag cell: the level's picture and a level badge (the number on a disc; the
// badge is the text's parent object).
#include <cstdint>

#include "core/catalogue/inventory_data.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Script::Merge::UI {

class ItemUI : public ff::Component {
 public:
  int32_t Index = 0;          // the cell index in its bag
  ItemRef item;               // the view's copy of the cell's item; empty for an empty cell
  ff::Ref<ff::UIImage> img;   // the picture
  BagRef bag;                 // the bag of the cell
  ff::Ref<ff::UIText> lvText; // the level number

  // With an item: badge shown with the level, picture from the icon table; without: both off.
  virtual void RefreshItem();
  // Runs once, when the container has handed the view its cell (a shop row sets itself up).
  virtual void InitItem() {}
  // The cell record this view shows; an empty stand-in when the view points at no cell.
  InventoryItem& ItemInBag();
  bool HasCell() const { return bag && Index >= 0 && static_cast<size_t>(Index) < bag->itemList.size(); }

  // A new item arrived in the cell (bought or merged): the view springs in from small.
  void PopIn();
  // Back to full size at once (a drag lifts the view at its own scale).
  void StopPopIn();
  bool PoppingIn() const { return popT_ >= 0; }
  static constexpr float kPopSeconds = 0.25f;

  void Update() override;
  void OnDisable() override { StopPopIn(); }

 private:
  float popT_ = -1;  // seconds into the pop; < 0 when none
};

}  // namespace Script::Merge::UI
