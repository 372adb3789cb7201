/*
 * Turns a ship display with the pointer: the drag's start stops the turntable, each move sets the
 * angles from the start point, and release or disabling restarts the turntable, with dragging_
 * guarding against unmatched calls.
 */
#include "merge/ui/ship_render_ui.h"

#include "merge/ui/core_calls.h"

namespace Script::Merge::UI {

void ShipRenderUI::OnBeginDrag(ff::PointerEventData& e) {
  GameController* ctrl = core::SceneController();
  core::SetShowShip(ctrl, false);
  if (ctrl && ctrl->shipRender) ship = ctrl->shipRender;
  dragging_ = true;
  // A settle tween left from the last release would fight the finger over the angles.
  settle_.Kill();
  if (ff::GameObject* display = ship.Get()) oriAngle = display->transform.EulerAngles();
  startPos = {e.position.x, e.position.y, 0};
}

void ShipRenderUI::OnDrag(ff::PointerEventData& e) {
  if (!dragging_) return;
  if (ff::GameObject* display = ship.Get())
    display->transform.SetEulerAngles({startPos.y - e.position.y, startPos.x - e.position.x, 0});
}

void ShipRenderUI::OnEndDrag(ff::PointerEventData&) {
  if (!dragging_) return;
  dragging_ = false;
  core::SetShowShip(core::SceneController(), true);
  // y is still the heading read at the drag's start, so the display turns back to it.
  oriAngle = {kTilt, oriAngle.y, 0};
  if (ff::GameObject* display = ship.Get()) settle_ = ff::Tween::RotateTo(display, oriAngle, kSettleSeconds);
}

void ShipRenderUI::OnDisable() {
  if (!dragging_) return;
  dragging_ = false;
  core::SetShowShip(core::SceneController(), true);
  oriAngle = {kTilt, oriAngle.y, 0};
  if (ff::GameObject* display = ship.Get()) display->transform.SetEulerAngles(oriAngle);
}

}  // namespace Script::Merge::UI
