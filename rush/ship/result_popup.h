#pragma once
// What the two result popups share: paying and saving the run's money, asking for the doubling
// video, ending the run, and closing. Internal to rush/ship.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "ads/ad_manager.h"
#include "ads/tracking_proxy.h"
#include "core/game_manager.h"
#include "core/ui/feedback.h"
#include "platform/ui.h"
#include "rush/course/rush_manager.h"

namespace Rush::result {

// The money of the run goes onto the balance and is saved before anything else happens, so a
// game killed during the fade keeps it.
inline void PayAndSave(int64_t amount) {
  Script::GameManager::Money += amount;
  if (auto* gm = Script::GameManager::Instance()) gm->SaveResources();
}

inline void Disable(std::initializer_list<const ff::Ref<ff::Button>*> buttons) {
  for (const auto* b : buttons)
    if (ff::Button* button = b->Get()) button->interactable = false;
}

// The rush manager's game over (the best run, the saves, the fade back to merge, the run's
// objects destroyed), then the popup goes.
inline void EndRun(ff::Component* popup) {
  if (auto* rush = RushManager::Instance()) rush->GameOver();
  Script::Merge::UI::ClosePopupOf(popup);
}

// Asks for a rewarded video. onReward runs once the viewer has earned it; onNotReady when none
// is ready, at once, also when the ad layer has no video service at all (it would answer
// nothing). A video closed early answers nothing: the popup stays open with its plain reward.
inline void AskForVideo(std::function<void()> onReward, std::function<void()> onNotReady) {
  const bool service = Monetize::AdManager::IsInitialized && Monetize::AdManager::ShowRvAction;
  std::function<void()> fallback = service ? std::function<void()>() : onNotReady;
  Monetize::AdManager::ShowRv(std::move(onReward), std::move(onNotReady));
  if (fallback) fallback();
  auto* gm = Script::GameManager::Instance();
  Tracking::TrackingProxy::Track("Show Ad Rv", "number:" + std::to_string(gm ? gm->RushPlayTime() : 0));
}

template <class T, class Fn>
void OnClick(const ff::Ref<ff::Button>& b, T* owner, Fn fn) {
  ff::Button* button = b.Get();
  if (!button) return;
  const ff::Ref<T> self(owner);
  button->AddListener([self, fn] {
    if (T* p = self.Get()) (p->*fn)();
  });
}

}  // namespace Rush::result
