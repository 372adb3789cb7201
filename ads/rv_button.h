#pragma once
// A rewarded-video button that shows whether a video can be watched: the picture of its image
// and whether its button takes clicks.
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace Monetize {

class RvButton : public ff::Component {
 public:
  bool isLock = false;  // the last answer of IsRvReady(): true means a video is ready
  ff::Ref<ff::UIImage> btnImg;  // default: the image on this object
  std::string unLocked;  // name of the texture shown while a video is ready
  std::string locked;    // name of the texture shown while none is

  void Start() override;
  void SetButtonImage();
};

}  // namespace Monetize
