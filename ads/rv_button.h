#pragma once
// A rewarded-video button that shows whether a video can be watched: the picture of its image
// and whether its button takes clicks. It follows the videos frame by frame, acting only when
// the answer changes, so a button unlocks as soon as a video has loaded. The button's owner may
// hold it off (a video asked for, or its popup done) and give it back.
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
  void Update() override;
  void SetButtonImage();

  // The owner takes the button off: no press until Release, whatever the videos do.
  static void Hold(ff::Button* button);
  // The owner gives it back: the video's state again (a button without an RvButton: on).
  static void Release(ff::Button* button);

 private:
  bool shown_ = false;  // SetButtonImage has run
};

// A video button as the game's screens author it: the kit's video colour, its plain look while a
// video can be watched, and the kit's locked look (no press) while none can.
ff::Button* MakeVideoButton(ff::GameObject* go);

}  // namespace Monetize
