#include "ads/ad_manager.h"

#include "platform/log.h"

namespace Monetize {

void AdManager::Awake() {
  if (s_instance && s_instance.Get() != this) {
    ff::DestroyImmediate(gameObject());
    return;
  }
  s_instance = ff::Ref<AdManager>(this);
  ff::DontDestroyOnLoad(gameObject());
}

void AdManager::ActionProxy(const std::function<void()>& action) {
  if (!IsInitialized) {
    ff::Log::Info("Sdk Init fail!");
    return;
  }
  if (action) action();
}

void AdManager::ActionProxy(const std::function<void(Callback, Callback, Callback)>& action, Callback a, Callback b,
                            Callback c) {
  if (!IsInitialized) {
    ff::Log::Info("Sdk Init fail!");
    return;
  }
  if (action) action(std::move(a), std::move(b), std::move(c));
}

// The loading screen asks for the banner once, at its hand-over; an SDK that starts later must
// still show it, so the request is kept until then (a hide in between takes it back).
void AdManager::ShowBanner() {
  if (!IsInitialized) s_bannerPending = true;
  ActionProxy(ShowBannerAction);
}

void AdManager::HideBanner() {
  if (!IsInitialized) s_bannerPending = false;
  ActionProxy(HideBannerAction);
}

void AdManager::MarkInitialized() {
  IsInitialized = true;
  if (!s_bannerPending) return;
  s_bannerPending = false;
  if (ShowBannerAction) ShowBannerAction();
}
void AdManager::ShowMediumBanner() { ActionProxy(ShowMediumBannerAction); }
void AdManager::HideMediumBanner() { ActionProxy(HideMediumBannerAction); }

void AdManager::ShowInterstitial(Callback callback) {
  if (ShowInterstitialAction) {
    ShowInterstitialAction(std::move(callback));
    return;
  }
  // No interstitial can come: the flow that waits on it goes on now.
  if (callback) callback();
}

bool AdManager::IsInterstitialReady() { return IsInterstitialFunc ? IsInterstitialFunc() : false; }
bool AdManager::IsRvReady() { return IsRvFunc ? IsRvFunc() : false; }
bool AdManager::HasRvService() { return IsInitialized && static_cast<bool>(ShowRvAction); }

void AdManager::ShowRv(Callback rewardCallback, Callback adsNotReadyCallback, Callback closedCallback) {
  ActionProxy(ShowRvAction, std::move(rewardCallback), std::move(adsNotReadyCallback), std::move(closedCallback));
}

void AdManager::ResetForTests() {
  s_instance.Reset();
  ShowBannerAction = nullptr;
  HideBannerAction = nullptr;
  ShowMediumBannerAction = nullptr;
  HideMediumBannerAction = nullptr;
  ShowInterstitialAction = nullptr;
  IsInterstitialFunc = nullptr;
  IsRvFunc = nullptr;
  ShowRvAction = nullptr;
  IsInitialized = false;
  s_bannerPending = false;
}

}  // namespace Monetize
