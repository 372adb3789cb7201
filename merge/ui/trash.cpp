/*
 * Enlarges the object when the pointer enters it during an inventory drag; pointer exit, disabling
 * and a per-frame check each restore the scale recorded in Awake.
 */
#include "merge/ui/trash.h"

#include "core/game_content.h"
#include "merge/inventory_manager.h"

namespace Script::Merge::UI {

void Trash::ApplyContent(const GameContent& content) {
  sizeAmp = content.ui.trashSizeAmp;
  content_.MarkApplied();
}

void Trash::Awake() {
  content_.TakeInstalled(this, &Trash::ApplyContent);
  // A scale set after this is undone by Update while nothing is dragged.
  oriScale = gameObject()->transform.localScale;
  if (gameObject()->tag.empty()) gameObject()->tag = "Trash";
}

void Trash::Update() {
  const InventoryManager* inv = InventoryManager::Instance();
  ff::Vector3& scale = gameObject()->transform.localScale;
  if (!(scale == oriScale) && !(inv && inv->onDragItem)) scale = oriScale;
}

void Trash::OnDisable() { gameObject()->transform.localScale = oriScale; }

void Trash::OnPointerEnter(ff::PointerEventData&) {
  const InventoryManager* inv = InventoryManager::Instance();
  // Multiplies oriScale, not the current scale, so repeated enters don't compound: 1 with sizeAmp
  // 1.25 gives 1.25 each time.
  gameObject()->transform.localScale = inv && inv->onDragItem ? oriScale * sizeAmp : oriScale;
}

void Trash::OnPointerExit(ff::PointerEventData&) { gameObject()->transform.localScale = oriScale; }

}  // namespace Script::Merge::UI
