/*
 * Switches screens by index. Panels are hidden before any object is toggled, so HideAd reaches
 * them while they are still active.
 */
#include "crosspromo/view_controller.h"

namespace VexoAds::Demo::Scripts {

void ViewController::ChangeView(int index) {
  for (const auto& ad : ads)
    if (UIAds* panel = ad.Get(); panel && panel->gameObject()->ActiveInHierarchy()) panel->HideAd();
  for (size_t i = 0; i < views.size(); ++i) {
    ff::GameObject* go = views[i].Get();
    if (!go) continue;
    // With views {A, B, A}, index 2 is no object's first place, so every screen goes off.
    size_t first = i;
    for (size_t j = 0; j < i; ++j)
      if (views[j].Get() == go) {
        first = j;
        break;
      }
    go->SetActive(static_cast<int>(first) == index);
  }
}

}  // namespace VexoAds::Demo::Scripts
