/*
 * Keeps a video button in step with AdManager::IsRvReady. Update compares that answer with the one
 * last shown and calls SetButtonImage on a change, which sets both the picture and the click
 * state. Hold and Release suspend and resume this for the button's owner.
 */
#include "ads/rv_button.h"

#include "ads/ad_manager.h"
#include "core/ui/kit.h"
#include "platform/draw.h"
#include "platform/log.h"

namespace Monetize {

void RvButton::Start() {
  if (!btnImg) btnImg = ff::Ref<ff::UIImage>(gameObject()->GetComponent<ff::UIImage>());
  SetButtonImage();
}

void RvButton::Update() {
  // shown_ forces the first refresh, as isLock starts false and would already match "not ready".
  if (!shown_ || AdManager::IsRvReady() != isLock) SetButtonImage();
}

void RvButton::Hold(ff::Button* button) {
  if (!button) return;
  // The component is disabled too, or its next refresh could turn the button on again.
  if (auto* rv = button->gameObject()->GetComponent<RvButton>()) rv->SetEnabled(false);
  button->interactable = false;
}

void RvButton::Release(ff::Button* button) {
  if (!button) return;
  if (auto* rv = button->gameObject()->GetComponent<RvButton>()) {
    rv->SetEnabled(true);
    // Refreshed at once, since the answer may have changed during the hold.
    rv->SetButtonImage();
  } else {
    button->interactable = true;
  }
}

void RvButton::SetButtonImage() {
  shown_ = true;
  isLock = AdManager::IsRvReady();
  ff::Log::Info(std::string("islock") + (isLock ? "True" : "False"));
  if (auto* img = btnImg.Get()) {
    const std::string& name = isLock ? unLocked : locked;
    img->sprite = ff::TextureRegistry::Instance().SpriteOf(name);
    if (!img->sprite && !name.empty())
      ff::Log::Info("RvButton " + gameObject()->name + ": no texture named \"" + name +
                    "\"; the button shows a plain rectangle");
  }
  if (auto* button = gameObject()->GetComponent<ff::Button>()) button->interactable = isLock;
}

ff::Button* MakeVideoButton(ff::GameObject* go) {
  ff::Button* button = Script::UI::kit::MakeButton(go, Script::UI::kit::kVideo);
  auto* rv = go->AddComponent<RvButton>();
  rv->locked = Script::UI::kit::LockedLook();
  return button;
}

}  // namespace Monetize
