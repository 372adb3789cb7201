/*
 * Sets a button's picture and its clickability from whether a rewarded video is ready. Readiness
 * is sampled at Start and at each SetButtonImage call, so later changes show only after another
 * call.
 */
#include "ads/rv_button.h"

#include "ads/ad_manager.h"
#include "platform/draw.h"
#include "platform/log.h"

namespace Monetize {

void RvButton::Start() {
  if (!btnImg) btnImg = ff::Ref<ff::UIImage>(gameObject()->GetComponent<ff::UIImage>());
  SetButtonImage();
}

void RvButton::SetButtonImage() {
  isLock = AdManager::IsRvReady();
  ff::Log::Info(std::string("islock") + (isLock ? "True" : "False"));
  if (auto* img = btnImg.Get()) {
    // Despite its name, isLock true means ready and picks the unLocked picture.
    const std::string& name = isLock ? unLocked : locked;
    img->sprite = ff::TextureRegistry::Instance().SpriteOf(name);
    if (!img->sprite && !name.empty())
      ff::Log::Info("RvButton " + gameObject()->name + ": no texture named \"" + name +
                    "\"; the button shows a plain rectangle");
  }
  if (auto* button = gameObject()->GetComponent<ff::Button>()) button->interactable = isLock;
}

}  // namespace Monetize
