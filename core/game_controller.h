#pragma once
// The merge scene controller. Only the ship display is read by the game state so far; the
// rest of the controller (start time, first-play money, return reward, turntable) comes with
// the merge scene.
#include "core/order.h"
#include "platform/scene.h"

namespace Script {

class GameController : public ff::Component {
 public:
  int ExecutionOrder() const override { return Script::order::GameController; }

  ff::Ref<ff::GameObject> shipRender;  // the ship display, one model per ship level
};

}  // namespace Script
