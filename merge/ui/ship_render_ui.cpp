/*
 * Turns the displayed ship under a drag and gives it back to the turntable afterwards. The start
 * of a drag clears isShowShip and records the pointer and the display's angles; each move sets the
 * rotation from that start. A release eases the display back, a disable sets it back at once, and
 * both set isShowShip again.
 */
#include "merge/ui/ship_render_ui.h"

#include "core/game_controller.h"
#include "core/game_manager.h"

namespace Script::Merge::UI {

namespace {

// The merge scene controller, whose turntable waits while a finger turns the display.
GameController* SceneController() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->gameCtrl.Get() : nullptr;
}

void SetShowShip(bool on) {
  if (GameController* ctrl = SceneController()) ctrl->isShowShip = on;
}

}  // namespace

void ShipRenderUI::OnBeginDrag(ff::PointerEventData& e) {
  if (GameController* ctrl = SceneController()) {
    ctrl->isShowShip = false;
    if (ctrl->shipRender) ship = ctrl->shipRender;
  }
  dragging_ = true;
  // An ease left from the last release would go on turning the display against the finger.
  settle_.Kill();
  if (ff::GameObject* display = ship.Get()) oriAngle = display->transform.EulerAngles();
  startPos = {e.position.x, e.position.y, 0};
}

void ShipRenderUI::OnDrag(ff::PointerEventData& e) {
  if (!dragging_) return;
  // From a start at (200, 300), a pointer at (260, 280) gives x 20 and y -60.
  if (ff::GameObject* display = ship.Get())
    display->transform.SetEulerAngles({startPos.y - e.position.y, startPos.x - e.position.x, 0});
}

void ShipRenderUI::OnEndDrag(ff::PointerEventData&) {
  if (!dragging_) return;
  dragging_ = false;
  SetShowShip(true);
  // oriAngle.y still holds the heading from the drag's start, so the display returns to that
  // heading.
  oriAngle = {kTilt, oriAngle.y, 0};
  if (ff::GameObject* display = ship.Get()) settle_ = ff::Tween::RotateTo(display, oriAngle, kSettleSeconds);
}

void ShipRenderUI::OnDisable() {
  if (!dragging_) return;
  dragging_ = false;
  SetShowShip(true);
  oriAngle = {kTilt, oriAngle.y, 0};
  if (ff::GameObject* display = ship.Get()) display->transform.SetEulerAngles(oriAngle);
}

}  // namespace Script::Merge::UI
