#include "merge/ui/first_run_hint.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "core/save_keys.h"
#include "core/save_manager.h"
#include "core/ui/feedback.h"
#include "core/ui_manager.h"
#include "merge/inventory_manager.h"
#include "merge/ui/item_container.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/view.h"

namespace Script::Merge::UI {


namespace {

ff::Rect RectOf(ff::GameObject* go) {
  auto* rt = go ? go->GetComponent<ff::RectTransform>() : nullptr;
  return rt ? rt->ScreenRect() : ff::Rect{};
}

ff::Vector2 CentreOf(ff::GameObject* go) { return RectOf(go).Centre(); }

}  // namespace

FirstRunHint::Stage FirstRunHint::CurrentStage() {
  // Read from the save each time: the save is the one record of it.
  const int32_t v = SaveManager::GetInt(keys::FirstRunHint);
  return v >= keys::FirstRunHint.lo && v <= keys::FirstRunHint.hi ? static_cast<Stage>(v) : Stage::Done;
}

void FirstRunHint::SaveStage(Stage s) {
  SaveManager::Save(static_cast<int>(s), keys::FirstRunHint.name);
}

void FirstRunHint::Merged() {
  if (CurrentStage() == Stage::Merge) SaveStage(Stage::Buy);
}

void FirstRunHint::Bought() {
  // Bought before the first merge: the hand still teaches the merge first.
  if (CurrentStage() == Stage::Buy) SaveStage(Stage::Done);
}

void FirstRunHint::Skip() {
  if (CurrentStage() != Stage::Done) SaveStage(Stage::Done);
}

void FirstRunHint::Awake() {
  // The skip button never takes the press from what lies beneath: a press anywhere but on
  // the hinted controls ends the hint (Update), this one as well.
  if (auto* b = skipButton.Get()) {
    b->AddListener([] { Skip(); });
    if (auto* img = b->gameObject()->GetComponent<ff::UIImage>()) img->raycastTarget = false;
  }
  Show(false);
}

void FirstRunHint::Start() {
  // A player who merged before the hint existed needs none (the saved state is loaded by now).
  if (!SaveManager::HasKey(keys::FirstRunHint.name) && GameManager::TopShipLv() > 0) SaveStage(Stage::Done);
  if (CurrentStage() == Stage::Done) gameObject()->SetActive(false);
}

void FirstRunHint::Show(bool on) {
  showing_ = on;
  if (auto* h = hand.Get(); h && h->activeSelf() != on) h->SetActive(on);
  if (auto* b = bubble.Get(); b && b->activeSelf() != on) b->SetActive(on);
}

bool FirstRunHint::FindPair(int* a, int* b) const {
  const InventoryManager* inv = InventoryManager::Instance();
  const InventoryData_SO* live = inv ? inv->tempbag.get() : nullptr;
  if (!live) return false;
  const auto& cells = live->itemList;
  for (size_t i = 0; i < cells.size(); ++i) {
    const ItemRef& x = cells[i].item;
    if (!x || x->itemLv >= GameManager::MaxItemLv) continue;
    for (size_t j = i + 1; j < cells.size(); ++j)
      if (cells[j].item && cells[j].item->itemLv == x->itemLv) {
        *a = static_cast<int>(i);
        *b = static_cast<int>(j);
        return true;
      }
  }
  return false;
}

bool FirstRunHint::OnTarget(ff::Vector2 at) const {
  const ItemContainer* grid = bag.Get();
  auto slotRect = [grid](int i) {
    return grid && i >= 0 && static_cast<size_t>(i) < grid->slots.size() && grid->slots[static_cast<size_t>(i)]
               ? RectOf(grid->slots[static_cast<size_t>(i)]->gameObject())
               : ff::Rect{};
  };
  if (from_ >= 0) return slotRect(from_).Contains(at) || slotRect(to_).Contains(at);
  return RectOf(buyButton.Get()).Contains(at);
}

void FirstRunHint::Update() {
  const Stage stage = CurrentStage();
  if (stage == Stage::Done) {
    Show(false);
    gameObject()->SetActive(false);
    return;
  }
  // A press away from what the hand points at means the player needs no hint.
  // (Its skip button among them: the press ends it before the button would see a click.)
  if (showing_ && ff::Input::GetPointerDown() && !OnTarget(ff::Input::PointerPosition())) {
    Skip();
    Show(false);
    return;
  }
  const UIManager* ui = UIManager::Instance();
  const ff::ViewSystem* views = ff::ViewSystem::current();
  const bool wait = (ui && ui->currentType != UIType::merge) || (views && views->ShownPopupCount() > 0) ||
                    ff::Input::GetPointer();
  from_ = to_ = -1;
  int a = -1, b = -1;
  const ItemContainer* grid = bag.Get();
  ff::Vector2 tip{};
  bool target = false;
  const float buyTop = RectOf(buyButton.Get()).y;
  float bubbleY = buyTop - kBubbleGap - RectOf(bubble.Get()).h;  // above the buy button
  if (stage == Stage::Merge && grid && FindPair(&a, &b) && static_cast<size_t>(b) < grid->slots.size() &&
      grid->slots[static_cast<size_t>(a)] && grid->slots[static_cast<size_t>(b)]) {
    from_ = a;
    to_ = b;
    // From one item to the other, then a rest on the second.
    clock_ = std::fmod(clock_ + ff::Time::unscaledDeltaTime(), kDragSeconds + kRestSeconds);
    const float t = std::min(clock_ / kDragSeconds, 1.f);
    const float ease = t * t * (3 - 2 * t);
    const ff::Vector2 p = CentreOf(grid->slots[static_cast<size_t>(a)]->gameObject());
    const ff::Vector2 q = CentreOf(grid->slots[static_cast<size_t>(b)]->gameObject());
    tip = {p.x + (q.x - p.x) * ease, p.y + (q.y - p.y) * ease};
    target = true;
    // Under the pair's lower slot, where the hand's body leaves room; else above the pair.
    const ff::Rect ra = RectOf(grid->slots[static_cast<size_t>(a)]->gameObject());
    const ff::Rect rb = RectOf(grid->slots[static_cast<size_t>(b)]->gameObject());
    const float below = std::max(ra.y + ra.h, rb.y + rb.h) + kBubbleGap;
    const float h = RectOf(bubble.Get()).h;
    bubbleY = below + h <= buyTop ? below : std::min(ra.y, rb.y) - kBubbleGap - h;
    if (auto* w = words.Get()) w->text = "Drag a ship onto its twin";
  } else if (buyButton) {
    // No pair yet, or the merge is made: a purchase brings the next ships. The fingertip goes
    // to the ship's picture at the button's left end (a square as tall as the button), so the
    // hand below it hides neither the word nor the price.
    const ff::Rect r = RectOf(buyButton.Get());
    tip = {r.x + std::min(r.w, r.h) * 0.5f, r.y + r.h * 0.5f};
    target = true;
    if (auto* w = words.Get()) w->text = stage == Stage::Merge ? "Buy ships to find a pair" : "Tap Buy for a new ship";
  }
  if (wait || !target) {
    Show(false);
    return;
  }
  Show(true);
  if (auto* b = bubble.Get()) {
    const ff::Rect r = RectOf(b);
    Script::UI::PlaceAt(b, {r.x + r.w * 0.5f, bubbleY + r.h * 0.5f, b->transform.Position().z});
  }
  if (auto* h = hand.Get()) {
    const ff::Rect r = RectOf(h);
    Script::UI::PlaceAt(h, {tip.x, tip.y + r.h * 0.5f, h->transform.Position().z});
  }
}

}  // namespace Script::Merge::UI
