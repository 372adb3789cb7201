#pragma once
// Opens the game's named popups. Only the unlock popup is reached from the economy so far; the
// other popups and the view-system fetch come with the HUD.
#include "core/singleton.h"
#include "platform/order.h"

namespace Script {

class PopupManager : public Singleton<PopupManager> {
 public:
  int ExecutionOrder() const override { return ff::order::PopupManager; }

  // The popup "NewLock"; it fills itself in.
  virtual void OpenMergeNew() {}
};

}  // namespace Script
