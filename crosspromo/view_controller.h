#pragma once
// The package's demonstration screen switcher: buttons pick one of its screens; the panels
// showing an ad are hidden first, so no page stays over the screen that follows. No game code
// uses it.
#include <vector>

#include "crosspromo/ui_ads.h"
#include "platform/scene.h"

namespace VexoAds::Demo::Scripts {

class ViewController : public ff::Component {
 public:
  std::vector<ff::Ref<ff::GameObject>> views;
  std::vector<ff::Ref<UIAds>> ads;

  // Hides every panel of ads active in the scene, then activates the screen at index (an
  // object listed twice counts at its first place) and deactivates the others.
  void ChangeView(int index);
};

}  // namespace VexoAds::Demo::Scripts
