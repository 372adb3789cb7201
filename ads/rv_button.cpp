#include "ads/rv_button.h"

#include "ads/ad_manager.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Monetize {

void RvButton::Start() {
  btnImg = ff::Ref<Script::UI::Image>(gameObject()->GetComponent<Script::UI::Image>());
  SetButtonImage();
}

void RvButton::SetButtonImage() {
  isLock = AdManager::IsRvReady();
  ff::Log::Info(std::string("islock") + (isLock ? "True" : "False"));
  if (auto* img = btnImg.Get()) img->sprite = isLock ? unLocked : locked;
  if (auto* button = gameObject()->GetComponent<Script::UI::Button>()) button->interactable = isLock;
  // The view system's own button on the same object follows suit.
  if (auto* button = gameObject()->GetComponent<ff::Button>()) button->interactable = isLock;
}

}  // namespace Monetize
