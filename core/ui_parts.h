#pragma once
// The image and button state that game code drives, until the view components exist; those
// replace these with drawing and pointer handling.
#include <string>

#include "platform/scene.h"

namespace Script::UI {

class Image : public ff::Component {
 public:
  std::string sprite;  // name of the generated picture shown
};

class Button : public ff::Component {
 public:
  bool interactable = true;
};

}  // namespace Script::UI
