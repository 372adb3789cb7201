#pragma once
// The rush mode's HUD, as far as the modes need it today: it registers its view with the view
// manager at creation and marks the rush as the mode shown when its view shows. Touch control,
// the background scroll, the counters and their effects come with the rush HUD itself.
#include "core/order.h"
#include "platform/scene.h"

// In Rush, not under Script: code that uses both Script and Script::Merge would otherwise see two
// UI namespaces.
namespace Rush {

class RushUI : public ff::Component {
 public:
  int ExecutionOrder() const override { return Script::order::Hud; }
  // Registration: the view on this object becomes the rush view.
  void Awake() override;
  // Each time the rush view shows.
  void OnEnable() override;

  // Refreshes the counters; the view manager calls it while the rush is the mode in force.
  virtual void UpdateUI() {}
};

}  // namespace Rush
