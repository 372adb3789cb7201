#pragma once
// The touch area over the ship display: a finger turns the display, and the turntable takes
// over again when it lets go, easing back to the display's tilt.
#include "core/ship_display.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace Script::Merge::UI {

class ShipRenderUI : public ff::Component,
                     public ff::IBeginDragHandler,
                     public ff::IDragHandler,
                     public ff::IEndDragHandler {
 public:
  static constexpr float kTilt = ShipDisplay::kTilt;  // the display's x angle at rest, degrees
  static constexpr float kSettleSeconds = 0.5f;

  ff::Vector3 startPos{};          // the pointer at the drag's start (x, y, 0)
  ff::Ref<ff::GameObject> ship;    // the ship display (the scene controller's, when there is one)
  ff::Vector3 oriAngle{};          // the display's angles

  void OnBeginDrag(ff::PointerEventData& e) override;
  // The pointer's travel since the start, in pixels, set as degrees: absolute, not added.
  void OnDrag(ff::PointerEventData& e) override;
  void OnEndDrag(ff::PointerEventData& e) override;
  // A drag cut off (the view hidden) ends as a release would, without the easing.
  void OnDisable() override;

  bool dragging() const { return dragging_; }

 private:
  ff::TweenHandle settle_;
  bool dragging_ = false;
};

}  // namespace Script::Merge::UI
