#pragma once
// The player's ship in the rush. So far only what the course reads: the ship enters itself as
// the rush manager's player on its first frame (before the rush controller registers, which
// takes its ship from there), its position marks where rows pass, and its isDead stops the
// lane. Its stats, movement, contacts with cells, glow, effects and end of run come with the
// ship itself.
#include "core/order.h"
#include "platform/scene.h"
#include "rush/course/rush_manager.h"

namespace Rush {

class PlayerController : public ff::Component {
 public:
  bool onMove = false;  // a finger is down, or a move order came
  bool canWalk = true;  // contacts and move orders are ignored while false
  bool isDead = false;  // the run has ended for the ship; the lane stands still

  int ExecutionOrder() const override { return Script::order::PlayerShip; }
  void Start() override {
    if (auto* manager = RushManager::Instance()) manager->player = this;
  }
};

}  // namespace Rush
