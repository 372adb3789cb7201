#include "merge/ui/item_slot.h"

#include <utility>

#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "core/ui/feedback.h"
#include "platform/camera.h"
#include "platform/view.h"

namespace Script::Merge::UI {

using ::Script::UI::WorldPos;
using ::Script::UI::PlaceAt;
using ::Script::UI::PlaySound;

namespace {

// The pointer's screen position as a world position for a dragged view: through the UI camera
// when there is one, else as is (a canvas object's world position is its screen position).
ff::Vector3 PointerWorld(ff::Vector2 screen) {
  const InventoryManager* inv = InventoryManager::Instance();
  if (ff::Camera* cam = inv ? inv->uiCam.Get() : nullptr) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {screen.x, screen.y, 0};
}

bool InsideScreen(ff::Vector2 screen) {
  ff::Vector3 vp;
  if (ff::Camera* cam = ff::Camera::main())
    vp = cam->ScreenToViewportPoint({screen.x, screen.y, 0});
  else
    vp = {screen.x / static_cast<float>(ff::kScreenWidth), screen.y / static_cast<float>(ff::kScreenHeight), 0};
  // The edges count as inside, so a drop exactly on the border is still a drop.
  return vp.x >= 0 && vp.x <= 1 && vp.y >= 0 && vp.y <= 1;
}

// OnDisable of an object being destroyed: every object up the chain is still active, yet the
// object no longer counts as active in the hierarchy.
bool BeingDestroyed(const ff::GameObject* go) {
  // An object that is merely hidden has an inactive flag on itself or on an ancestor, and that
  // gives false.
  for (const ff::GameObject* g = go; g; g = g->parent())
    if (!g->activeSelf()) return false;
  return !go->ActiveInHierarchy();
}

void HideHighlightUnder(ff::GameObject* under) {
  // The object under the pointer may be a child of the slot, such as its picture, so the slot is
  // searched for upwards.
  if (ItemSlot* slot = under ? under->GetComponentInParent<ItemSlot>() : nullptr)
    if (auto* hl = slot->dragOver.Get()) hl->SetActive(false);
}

// The player's ship becomes ship through the scene controller: saved, the HUD refreshed, shown.
void ChangePlayerShip(const ShipRef& ship) {
  GameManager* gm = GameManager::Instance();
  if (GameController* ctrl = gm ? gm->gameCtrl.Get() : nullptr) ctrl->ChangePlayerShip(ship);
}

bool IsTrash(const ff::GameObject* go) {
  for (; go; go = go->parent())
    if (go->tag == "Trash") return true;
  return false;
}

}  // namespace

void ItemSlot::Awake() { ViewGroup(); }

// Finds the canvas group on the item view, adding one when the template has none, and caches it.
// Awake calls this early so that the first drag finds it ready.
ff::CanvasGroup* ItemSlot::ViewGroup() {
  if (auto* g = viewGroup_.Get()) return g;
  ItemUI* view = itemUI.Get();
  if (!view) return nullptr;
  ff::GameObject* v = view->gameObject();
  auto* g = v->GetComponent<ff::CanvasGroup>();
  if (!g) g = v->AddComponent<ff::CanvasGroup>();
  viewGroup_ = ff::Ref<ff::CanvasGroup>(g);
  return g;
}

bool ItemSlot::IsBagSlot() const {
  const InventoryManager* inv = InventoryManager::Instance();
  const ItemUI* view = itemUI.Get();
  // The bag comparison is by identity with the live bag, so a view left on a replaced bag does not
  // qualify, nor does one whose index is out of range.
  return inv && view && inv->tempbag && view->bag == inv->tempbag && view->HasCell();
}

bool ItemSlot::DragInterrupted() {
  if (const UIManager* ui = UIManager::Instance(); ui && ui->currentType != UIType::merge) return true;
  if (const ff::ViewSystem* views = ff::ViewSystem::current(); views && views->ShownPopupCount() > 0) return true;
  return false;
}

void ItemSlot::OnBeginDrag(ff::PointerEventData& e) {
  InventoryManager* inv = InventoryManager::Instance();
  ItemUI* view = itemUI.Get();
  if (!canDrag || bagtype != BagType::Item) {
    // A row of a list: the finger scrolls the list.
    if (ff::GameObject* up = gameObject()->parent())
      if (auto* list = up->GetComponentInParent<ff::ScrollView>()) {
        scroll_ = ff::Ref<ff::ScrollView>(list);
        list->OnBeginDrag(e);
      }
    return;
  }
  if (!inv || !view || !view->item || !IsBagSlot() || DragInterrupted()) return;
  if (inv->onDragItem) {
    ItemSlot* other = inv->dragInfo.originSlot.Get();
    if (other && other != this && other->beginDrag) return;  // one drag at a time
  }
  beginDrag = true;
  PlaySound("click");
  dragItem = ff::Ref<ItemUI>(view);
  inv->BeginDrag(this);
  ff::GameObject* v = view->gameObject();
  if (v != gameObject())
    if (ff::GameObject* canvas = inv->dragCanvas.Get()) v->SetParent(canvas, true);
  view->StopPopIn();  // lifted at its full size, whatever was springing in
  oriScale = v->transform.localScale;
  v->transform.localScale = oriScale + ff::Vector3{0.2f, 0.2f, 0.2f};
  if (ff::CanvasGroup* g = ViewGroup()) g->blocksRaycasts = false;
  inv->ShowSameLvEffect(view->item->itemLv);
}

void ItemSlot::OnDrag(ff::PointerEventData& e) {
  if (auto* list = scroll_.Get()) {
    list->OnDrag(e);
    return;
  }
  if (!canDrag || !beginDrag) return;
  ItemUI* view = dragItem.Get();
  if (!view) return;
  const ff::Vector3 p = PointerWorld(e.position);
  PlaceAt(view->gameObject(), {p.x, p.y, 0});
  // Remembered so that a cancelled drag can switch off the highlight of the slot last hovered.
  target = ff::Ref<ff::GameObject>(e.pointerCurrentRaycast);
}

void ItemSlot::OnEndDrag(ff::PointerEventData& e) {
  if (auto* list = scroll_.Get()) {
    scroll_.Reset();
    list->OnEndDrag(e);
    return;
  }
  if (!canDrag || !beginDrag) return;
  InventoryManager* inv = InventoryManager::Instance();
  ItemUI* view = dragItem.Get();

  // Cleared before any cell changes, so a cancellation arriving during the drop returns at once
  // instead of ending the drag twice.
  beginDrag = false;
  PlaySound("put down");
  if (view) view->gameObject()->transform.localScale = oriScale;
  if (inv) inv->HideSameLvEffect();

  ff::GameObject* under = e.pointerCurrentRaycast;
  target = ff::Ref<ff::GameObject>(under);
  if (inv && view && under && InsideScreen(e.position)) {
    if (IsTrash(under) && view->item && IsBagSlot()) {
      // The cell is emptied first; the view still holds its own reference to the item, which
      // RecoverItem can read until the refresh replaces it.
      view->ItemInBag().item = nullptr;
      inv->RecoverItem(view);
      inv->RefreshBag();
    }
    // SwitchItem takes both slots from the drag record, so it has to run after EndDrag and before
    // ClearDragInfor.
    if (ItemSlot* slot = under->GetComponentInParent<ItemSlot>()) inv->EndDrag(slot);
    SwitchItem();
  }
  PutViewBack();
  // The hint on the slot it landed on: an empty slot is not among the same-level hints.
  HideHighlightUnder(under);
  if (inv) inv->ClearDragInfor();
  dragItem.Reset();
}

void ItemSlot::PutViewBack() {
  ItemUI* view = itemUI.Get();
  if (!view) return;
  ff::GameObject* v = view->gameObject();
  // Done before the early return, since a view on the slot's own object also had its raycasts
  // switched off.
  if (ff::CanvasGroup* g = ViewGroup()) g->blocksRaycasts = true;
  if (v == gameObject()) return;
  if (v->parent() != gameObject()) v->SetParent(gameObject(), true);
  // Reparenting keeps the drop position, so the view is centred on the slot again here.
  PlaceAt(v, WorldPos(gameObject()));
}

void ItemSlot::SwitchItem() {
  InventoryManager* inv = InventoryManager::Instance();
  if (!inv) return;
  ItemSlot* from = inv->dragInfo.originSlot.Get();
  ItemSlot* to = inv->dragInfo.targetSlot.Get();
  if (!from || !to || from == to) return;
  ItemUI* a = from->itemUI.Get();
  ItemUI* b = to->itemUI.Get();
  // Only cells of the live merge bag trade places: a shop row never gives or takes a cell.
  if (!a || !b || !from->IsBagSlot() || !to->IsBagSlot() || a->bag != b->bag) return;
  if (a->item && b->item && a->item->itemLv == b->item->itemLv && a->item->itemLv <= GameManager::MaxItemLv) {
    MoveItem();
    return;
  }
  // A pair of the top level exchanges places as any two items do; the player learns why no
  // merge came of it.
  if (a->item && b->item && a->item->itemLv == b->item->itemLv) ShowTopLevel();
  std::swap(a->ItemInBag().item, b->ItemInBag().item);
  inv->RefreshBag();
}

void ItemSlot::MoveItem() {
  InventoryManager* inv = InventoryManager::Instance();
  if (!inv) return;
  ItemSlot* from = inv->dragInfo.originSlot.Get();
  ItemSlot* to = inv->dragInfo.targetSlot.Get();
  ItemUI* a = from ? from->itemUI.Get() : nullptr;
  ItemUI* b = to ? to->itemUI.Get() : nullptr;
  if (!a || !b || !a->item || !a->HasCell() || !b->HasCell()) return;
  const int32_t lv = a->item->itemLv;
  ItemRef next = inv->GetItemNext(lv);
  if (!next) return;
  b->ItemInBag().item = next;
  a->ItemInBag().item = nullptr;
  ChangePlayerShip(next->shipData);
  MergeSuccess(lv, b->Index);
  inv->RefreshBag();
  b->PopIn();
}

void ItemSlot::MergeSuccess(int32_t lv, int32_t index) {
  if (auto* mc = MergeController::Instance()) {
    // The level passed is that of the two items used up, not of the result; the index is the
    // target cell's, where the effect appears.
    mc->MergeItem(lv);
    mc->CreateMergeEffect(index);
  }
}

void ItemSlot::OnPointerClick(ff::PointerEventData&) {
  ItemUI* view = itemUI.Get();
  if (!view || !view->item || bagtype != BagType::Item || !IsBagSlot()) return;
  ChangePlayerShip(view->item->shipData);
}

void ItemSlot::OnPointerEnter(ff::PointerEventData&) {
  const InventoryManager* inv = InventoryManager::Instance();
  // Hovering lights a slot only while an item is being dragged.
  if (inv && inv->onDragItem)
    if (auto* hl = dragOver.Get()) hl->SetActive(true);
}

void ItemSlot::OnPointerExit(ff::PointerEventData&) {
  if (auto* hl = dragOver.Get()) hl->SetActive(false);
}

void ItemSlot::EndDragState(bool keepViewAway) {
  // This guard makes repeated cancellation harmless: Update, OnDisable and the container may each
  // ask for it.
  if (!beginDrag) return;
  beginDrag = false;
  if (ItemUI* view = dragItem.Get()) view->gameObject()->transform.localScale = oriScale;
  InventoryManager* inv = InventoryManager::Instance();
  if (inv) inv->HideSameLvEffect();
  HideHighlightUnder(target.Get());
  if (!keepViewAway) PutViewBack();
  // The shared record is cleared only if it still names this slot, so another slot's drag is not
  // wiped.
  if (inv && inv->dragInfo.originSlot.Get() == this) inv->ClearDragInfor();
  target.Reset();
  dragItem.Reset();
}

void ItemSlot::CancelDrag() { EndDragState(false); }

void ItemSlot::CancelActiveDrag() {
  InventoryManager* inv = InventoryManager::Instance();
  if (!inv || !inv->onDragItem) return;
  if (ItemSlot* slot = inv->dragInfo.originSlot.Get()) slot->CancelDrag();
  // The origin slot may be gone or may have stopped dragging already; the record is then cleared
  // here so that it does not linger.
  if (inv->onDragItem) inv->ClearDragInfor();
}

void ItemSlot::Update() {
  if (beginDrag && DragInterrupted()) CancelDrag();
}

void ItemSlot::OnDisable() {
  scroll_.Reset();
  if (!beginDrag) return;
  // A slot being destroyed must not take its view back (it would stay with nothing to free it);
  // OnDestroy removes the view instead.
  EndDragState(BeingDestroyed(gameObject()));
}

void ItemSlot::OnDestroy() {
  ItemUI* view = itemUI.Get();
  // A view lifted onto the drag canvas is no longer a child of the slot, so it would outlive the
  // slot unless destroyed here.
  if (view && view->gameObject() != gameObject() && view->gameObject()->parent() != gameObject())
    gameObject()->world().Destroy(view->gameObject());
}

}  // namespace Script::Merge::UI
