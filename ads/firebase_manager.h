#pragma once
// Starts the analytics SDK when the game starts. The SDK's dependency check runs on a worker
// thread; its completion only starts the SDK or logs, and touches no game state.
#include <future>

#include "core/order.h"
#include "platform/scene.h"

namespace Tracking {

class FirebaseManager : public ff::Component {
 public:
  int ExecutionOrder() const override { return Script::order::Tracking; }
  void Awake() override;
  ~FirebaseManager() override;

  // Waits for the check to finish (tests, and the destructor).
  void WaitForCheck();

 private:
  std::future<void> check_;
};

}  // namespace Tracking
