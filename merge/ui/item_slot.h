#pragma once
// One slot of a bag grid, played with one finger: a drag lifts the slot's item view above the
// grid and lights the slots holding the same level; the drop sells it on the trash, merges it
// into an item of the same level, or exchanges the two cells (a move, when the other is empty).
// A tap makes the item's ship the player's ship. Only slots of the live merge bag change cells or
// the ship; the same slots draw the shop's rows, which cannot be dragged (their drags scroll the
// shop list instead).
//
// One drag at a time. A drag ends back in Idle whatever happens: at the release, or cancelled
// (CancelDrag) when a popup opens, the merge mode ends or the slot is hidden, with the view back
// in its slot at its own scale and no cell changed.
#include "merge/ui/item_ui.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace Script::Merge::UI {

enum class BagType { Item = 0, Shop = 1 };

class ItemSlot : public ff::Component,
                 public ff::IBeginDragHandler,
                 public ff::IDragHandler,
                 public ff::IEndDragHandler,
                 public ff::IPointerClickHandler,
                 public ff::IPointerEnterHandler,
                 public ff::IPointerExitHandler {
 public:
  bool canDrag = true;                // authored on the template
  ff::Ref<ItemUI> itemUI;             // the slot's item view
  ff::Ref<ItemUI> dragItem;           // the view being dragged (the slot's own)
  ff::Ref<ff::GameObject> target;     // the object under the pointer at the drop
  ff::Ref<ff::GameObject> pointEnter; // not read
  BagType bagtype = BagType::Item;    // written by the container
  ff::Ref<ff::GameObject> dragOver;   // highlight: same-level hint and drop target
  ff::Vector3 oriScale{1, 1, 1};      // the view's scale before the drag
  ff::Vector3 dragScale{1, 1, 1};     // not read
  bool beginDrag = false;             // a drag this slot started is in progress

  void OnBeginDrag(ff::PointerEventData& e) override;
  void OnDrag(ff::PointerEventData& e) override;
  void OnEndDrag(ff::PointerEventData& e) override;
  void OnPointerClick(ff::PointerEventData& e) override;
  void OnPointerEnter(ff::PointerEventData& e) override;
  void OnPointerExit(ff::PointerEventData& e) override;

  // The drop's decision on the drag record: merge, exchange or move, or nothing.
  void SwitchItem();
  // The merge of the two level-L items of the drag record into one of level L + 1.
  void MoveItem();
  void MoveAndUpgrageItem() { MoveItem(); }
  void MergeSuccess(int32_t lv, int32_t index);
  void UpdateSlot() {
    if (auto* v = itemUI.Get()) v->RefreshItem();
  }

  // Ends this slot's drag as if dropped off the screen; nothing when it is not dragging.
  void CancelDrag();
  // Cancels the drag in progress on the merge bag, if any (the HUD and the mode switch call it).
  static void CancelActiveDrag();
  // A popup is up or the merge mode is not in force: no drag may start or go on.
  static bool DragInterrupted();

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool IsBagSlot() const;
  ff::CanvasGroup* ViewGroup();
  void PutViewBack();
  void EndDragState(bool keepViewAway);
  ff::Ref<ff::ScrollView> scroll_;  // the list a row's drag scrolls
  ff::Ref<ff::CanvasGroup> viewGroup_;
};

}  // namespace Script::Merge::UI
