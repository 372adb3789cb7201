#pragma once
// The single-instance marker on the camera holder: a second rig (a scene loaded twice) removes
// itself, so one camera holder stays.
#include "core/order.h"
#include "core/singleton.h"

namespace Script {

class CameraRig : public Singleton<CameraRig> {
 public:
  int ExecutionOrder() const override { return Script::order::CameraRig; }
};

}  // namespace Script
