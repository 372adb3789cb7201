#pragma once
// Connects the ad facade to the ad mediation SDK. On its first frame it starts the SDK; once the
// SDK has started it creates or loads the enabled formats, fills the facade's slots and marks it
// initialised. It keeps one interstitial and one rewarded video loaded, reloading after every
// show and retrying a failed load after 2, 4, 8 ... 64 s, and turns the SDK's events into the
// game's callbacks and into analytics events.
//
// Each callback the game hands over runs at most once for the show it was given to, whatever
// order the SDK's events come in and however often one repeats: the interstitial's callback at
// the first of failed-to-display and hidden, the reward at the first reward event, the video's
// "closed" at the first of failed-to-display and hidden when its reward had not come by then.
#include <cstdint>
#include <functional>
#include <string>

#include "ads/ad_content.h"
#include "core/content_slot.h"
#include "core/order.h"
#include "platform/ad_sdk.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Monetize {

class MaxAd : public ff::Component, public MaxAdSettings {
 public:
  using Callback = std::function<void()>;

  // The editor values, MaxAdSettings (ads.json's "MaxAd"): sdkKey, enableBanner, ...
  std::string m_bannerAdUnitId, m_mediumBannerAdUnitId, m_interstitialAdUnitId, m_rvAdUnitId;
  int32_t m_interRetryAttempt = 0;
  Callback m_interstitialCallback;
  int32_t m_rvRetryAttempt = 0;
  Callback m_rvCallback;
  Callback m_rvClosedCallback;  // the current show's "went without its reward"

  // The SDK it drives; default: the installed one (ff::AdSdks), taken on the first frame.
  ff::AdSdk* sdk = nullptr;

  // The editor values (the installed ads.json when it wakes, unless set before).
  void ApplySettings(const MaxAdSettings& s);

  int ExecutionOrder() const override { return Script::order::AdManager; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void InitSdk();
  void InitUnitIds();
  void InitAds();
  void LoadInterstitial();
  void LoadRewardedAd();

  void ShowBanner();
  void HideBanner();
  void ShowMediumBanner();
  void HideMediumBanner();
  void ShowInterstitial(Callback callback);
  void ShowRv(Callback rvCallback, Callback adsNotReady, Callback closed = {});

  // 2^min(6, attempt) seconds: the wait before the load after the attempt-th failure in a row.
  static float RetryDelay(int32_t attempt);
  // Where the medium banner goes on a screen screenWidth px wide: (W / 32, W / 19), each an
  // integer division.
  static ff::Vector2 MediumBannerPoint(int screenWidth);

 private:
  void OnSdkInitialized();
  void OnInterstitialLoadedEvent();
  void OnInterstitialFailedEvent();
  void InterstitialFailedToDisplayEvent();
  void OnInterstitialDismissedEvent();
  void OnRewardedAdLoadedEvent();
  void OnRewardedAdFailedEvent();
  void OnRewardedAdFailedToDisplayEvent();
  void OnRewardedAdDisplayedEvent();
  void OnRewardedAdClickedEvent();
  void OnRewardedAdDismissedEvent();
  void OnRewardedAdReceivedRewardEvent();
  void Subscribe(ff::AdEventKind kind, void (MaxAd::*handler)());
  // The show is over: the caller hears of it once, unless it was paid already.
  void EndRvShow();

  Script::ContentIntake<AdContent> settings_;
  bool started_ = false;            // InitSdk has run
  bool interstitialShowing_ = false;  // a show whose end (hidden or failed) has not come yet
  bool rvShowing_ = false;
  bool rvRewardDue_ = false;        // the current show's reward has not been paid
};

}  // namespace Monetize
