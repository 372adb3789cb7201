#pragma once
// Opens the game's named popups. Only the unlock popup is reached from the economy so far; the
// other popups and the view-system fetch come with the HUD.
#include "core/order.h"
#include "core/singleton.h"

namespace Script {

class PopupManager : public Singleton<PopupManager> {
 public:
  int ExecutionOrder() const override { return Script::order::PopupManager; }

  // The popup "NewLock"; it fills itself in.
  virtual void OpenMergeNew() {}
};

}  // namespace Script
