#pragma once
// A rewarded-video button that shows whether a video can be watched.
#include <string>

#include "core/ui_parts.h"
#include "platform/scene.h"

namespace Monetize {

class RvButton : public ff::Component {
 public:
  bool isLock = false;  // the last answer of IsRvReady(): true means a video is ready
  ff::Ref<Script::UI::Image> btnImg;
  std::string unLocked;  // sprite while a video is ready
  std::string locked;    // sprite while none is

  void Start() override;
  void SetButtonImage();
};

}  // namespace Monetize
