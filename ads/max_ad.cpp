/*
 * Drives the mediation SDK on behalf of AdManager. Start leads to InitSdk, whose SdkStarted event
 * leads to InitAds, and that fills the facade's slots before the facade is marked initialised.
 * From then on the game's requests come in through those slots and the SDK's answers through the
 * subscribed handlers. The showing flags tie the two together: a show sets one, and the first
 * event that ends the show clears it, reloads and tells the caller. Failed loads are retried
 * through operations bound by name in Awake, so those names must match the ones given to Invoke.
 */
#include "ads/max_ad.h"

#include <algorithm>
#include <cmath>

#include "ads/ad_manager.h"
#include "ads/tracking_proxy.h"
#include "platform/camera.h"
#include "platform/log.h"

namespace Monetize {

namespace {

void Track(const char* name, const std::string& value) { Tracking::TrackingProxy::Track(name, value); }

}  // namespace

void MaxAd::ApplySettings(const MaxAdSettings& s) {
  // The cast limits the assignment to the settings base; the unit ids in use, callbacks and flags
  // of this component stay as they are.
  static_cast<MaxAdSettings&>(*this) = s;
  // Marks the values as set, so that Awake does not replace them with the installed ones.
  settings_.MarkApplied();
}

void MaxAd::Awake() {
  settings_.TakeInstalled(this, &MaxAd::ApplySettings, &AdContent::maxAd);
  // The retries run these by name after their delay.
  BindOperation("LoadInterstitial", [this] { LoadInterstitial(); });
  BindOperation("LoadRewardedAd", [this] { LoadRewardedAd(); });
}

void MaxAd::Start() { InitSdk(); }

void MaxAd::OnDestroy() {
  // The facade's slots hold this adapter only through a checked reference; nothing to undo.
  interstitialShowing_ = rvShowing_ = rvRewardDue_ = false;
  m_rvClosedCallback = nullptr;
}

void MaxAd::InitSdk() {
  // The flag is set before the SDK is looked up, so a first call that finds none also counts and
  // later calls do nothing.
  if (started_) return;
  started_ = true;
  // The ids have to be in place before the SDK starts, because InitAds creates and loads the ads
  // with them.
  InitUnitIds();
  // An SDK assigned beforehand takes precedence over the installed one.
  if (!sdk) sdk = ff::AdSdks::Installed();
  if (!sdk) {
    ff::Log::Info("ads: no ad SDK on this host; the game runs without ads");
    return;
  }
  // Subscribed before Initialize, so a start reported from inside that call is not missed.
  Subscribe(ff::AdEventKind::SdkStarted, &MaxAd::OnSdkInitialized);
  sdk->SetSdkKey(sdkKey);
  sdk->Initialize();
}

void MaxAd::InitUnitIds() {
  // Only the Android ids are put to use; the iOS ones are not read here.
  m_bannerAdUnitId = androidBannerAdUnitId;
  m_mediumBannerAdUnitId = androidMediumBannerAdUnitId;
  m_interstitialAdUnitId = androidInterstitialAdUnitId;
  m_rvAdUnitId = androidRvAdUnitId;
}

void MaxAd::Subscribe(ff::AdEventKind kind, void (MaxAd::*handler)()) {
  // The subscription holds a checked reference instead of this, so an event that comes after the
  // component is gone does nothing. The event's own data is not passed to the handler.
  sdk->Subscribe(kind, [self = ff::Ref<MaxAd>(this), handler](const ff::AdEvent&) {
    if (MaxAd* m = self.Get()) (m->*handler)();
  });
}

void MaxAd::OnSdkInitialized() {
  // One start per run of the game: a repeated report changes nothing.
  if (AdManager::IsInitialized) return;
  // The slots must be filled first: MarkInitialized shows a pending banner through
  // ShowBannerAction at once, and drops the request if that slot is empty.
  InitAds();
  AdManager::MarkInitialized();
}

// A format that is off gets no subscriptions and leaves its slots alone. With those empty the
// facade answers by itself: ShowInterstitial runs its callback at once, and IsRvReady and
// HasRvService return false.
void MaxAd::InitAds() {
  const ff::Ref<MaxAd> self(this);
  if (enableBanner) {
    sdk->CreateBanner(m_bannerAdUnitId, bannerPosition);
    sdk->SetBannerBackgroundColor(m_bannerAdUnitId, ff::Color{1, 1, 1, 1});
    AdManager::ShowBannerAction = [self] {
      if (MaxAd* m = self.Get()) m->ShowBanner();
    };
    AdManager::HideBannerAction = [self] {
      if (MaxAd* m = self.Get()) m->HideBanner();
    };
  }
  if (enableMediumBanner) {
    // The place is worked out once, from the screen width at the moment the SDK has started.
    const ff::Vector2 at = MediumBannerPoint(ff::Screen::width);
    sdk->CreateMediumBanner(m_mediumBannerAdUnitId, at.x, at.y);
    AdManager::ShowMediumBannerAction = [self] {
      if (MaxAd* m = self.Get()) m->ShowMediumBanner();
    };
    AdManager::HideMediumBannerAction = [self] {
      if (MaxAd* m = self.Get()) m->HideMediumBanner();
    };
  }
  if (enableInterstitial) {
    // The handlers go in before the first load, so that its result reaches them and a failure is
    // retried.
    Subscribe(ff::AdEventKind::InterstitialLoaded, &MaxAd::OnInterstitialLoadedEvent);
    Subscribe(ff::AdEventKind::InterstitialLoadFailed, &MaxAd::OnInterstitialFailedEvent);
    Subscribe(ff::AdEventKind::InterstitialDisplayFailed, &MaxAd::InterstitialFailedToDisplayEvent);
    Subscribe(ff::AdEventKind::InterstitialHidden, &MaxAd::OnInterstitialDismissedEvent);
    LoadInterstitial();
    AdManager::ShowInterstitialAction = [self](Callback cb) {
      // With the adapter gone the callback still runs, or the flow waiting on the ad would never
      // go on.
      if (MaxAd* m = self.Get()) m->ShowInterstitial(std::move(cb));
      else if (cb) cb();
    };
    AdManager::IsInterstitialFunc = [self] {
      MaxAd* m = self.Get();
      return m && m->sdk->IsInterstitialReady(m->m_interstitialAdUnitId);
    };
  }
  if (enableRv) {
    // As with the interstitial, subscribing comes before the first load.
    Subscribe(ff::AdEventKind::RewardedLoaded, &MaxAd::OnRewardedAdLoadedEvent);
    Subscribe(ff::AdEventKind::RewardedLoadFailed, &MaxAd::OnRewardedAdFailedEvent);
    Subscribe(ff::AdEventKind::RewardedDisplayFailed, &MaxAd::OnRewardedAdFailedToDisplayEvent);
    Subscribe(ff::AdEventKind::RewardedDisplayed, &MaxAd::OnRewardedAdDisplayedEvent);
    Subscribe(ff::AdEventKind::RewardedClicked, &MaxAd::OnRewardedAdClickedEvent);
    Subscribe(ff::AdEventKind::RewardedHidden, &MaxAd::OnRewardedAdDismissedEvent);
    Subscribe(ff::AdEventKind::RewardedReceivedReward, &MaxAd::OnRewardedAdReceivedRewardEvent);
    LoadRewardedAd();
    AdManager::ShowRvAction = [self](Callback reward, Callback notReady, Callback closed) {
      // With the adapter gone the request is answered as if no video were ready.
      if (MaxAd* m = self.Get()) m->ShowRv(std::move(reward), std::move(notReady), std::move(closed));
      else if (notReady) notReady();
    };
    AdManager::IsRvFunc = [self] {
      MaxAd* m = self.Get();
      return m && m->sdk->IsRewardedAdReady(m->m_rvAdUnitId);
    };
  }
}

void MaxAd::LoadInterstitial() {
  if (sdk) sdk->LoadInterstitial(m_interstitialAdUnitId);
}

void MaxAd::LoadRewardedAd() {
  if (sdk) sdk->LoadRewardedAd(m_rvAdUnitId);
}

// These four need sdk to be set; the slots that lead here are filled only after InitSdk has found
// one.
void MaxAd::ShowBanner() { sdk->ShowBanner(m_bannerAdUnitId); }
void MaxAd::HideBanner() { sdk->HideBanner(m_bannerAdUnitId); }
void MaxAd::ShowMediumBanner() { sdk->ShowMediumBanner(m_mediumBannerAdUnitId); }
void MaxAd::HideMediumBanner() { sdk->HideMediumBanner(m_mediumBannerAdUnitId); }

void MaxAd::ShowInterstitial(Callback callback) {
  // One on screen already counts as none ready: the new caller's flow goes on at once.
  if (!interstitialShowing_ && sdk->IsInterstitialReady(m_interstitialAdUnitId)) {
    // The callback and the flag are stored before the SDK call, so an end event raised inside it
    // finds them.
    m_interstitialCallback = std::move(callback);
    interstitialShowing_ = true;
    sdk->ShowInterstitial(m_interstitialAdUnitId);
    return;
  }
  if (callback) callback();
}

void MaxAd::ShowRv(Callback rvCallback, Callback adsNotReady, Callback closed) {
  // A request made while a video is showing is answered as not ready and leaves the running show's
  // callbacks in place.
  if (!rvShowing_ && sdk->IsRewardedAdReady(m_rvAdUnitId)) {
    m_rvCallback = std::move(rvCallback);
    m_rvClosedCallback = std::move(closed);
    rvShowing_ = true;
    rvRewardDue_ = true;
    sdk->ShowRewardedAd(m_rvAdUnitId);
    return;
  }
  if (adsNotReady) adsNotReady();
}

float MaxAd::RetryDelay(int32_t attempt) {
  // The cap holds the wait at 64 s: attempt 1 gives 2, attempt 3 gives 8, attempt 6 gives 64, and
  // attempt 9 is cut to 6 and gives 64 again.
  return static_cast<float>(std::pow(2.0, static_cast<double>(std::min<int32_t>(6, attempt))));
}

ff::Vector2 MaxAd::MediumBannerPoint(int screenWidth) {
  // The divisions drop the remainder before the cast: a width of 1080 gives (33, 56), not (33.75,
  // 56.84).
  return {static_cast<float>(screenWidth / 32), static_cast<float>(screenWidth / 19)};
}

// ---- interstitial events ----

void MaxAd::OnInterstitialLoadedEvent() {
  // A load that worked ends the run of failures, so the next failure waits 2 s again.
  m_interRetryAttempt = 0;
  Track("OnInterstitialLoadedEvent", "Interstitial ad is ready to be shown.");
}

void MaxAd::OnInterstitialFailedEvent() {
  // Counted before the delay is taken, so the first failure waits 2 s, not 1. The report subtracts
  // one and therefore starts at 0.
  m_interRetryAttempt++;
  Invoke("LoadInterstitial", RetryDelay(m_interRetryAttempt));
  Track("OnInterstitialFailedEvent",
        "Interstitial ad failed to load. RetryAttempt : " + std::to_string(m_interRetryAttempt - 1));
}

// The first of failed-to-display and hidden ends the show: it reloads and runs the callback;
// a repeat, or the other one after it, only reports.
void MaxAd::InterstitialFailedToDisplayEvent() {
  if (interstitialShowing_) {
    // Cleared before the calls below, so an end event raised inside them finds the show already
    // over.
    interstitialShowing_ = false;
    LoadInterstitial();
    if (m_interstitialCallback) m_interstitialCallback();
  }
  Track("InterstitialFailedToDisplayEvent", "Interstitial ad failed to display.");
}

void MaxAd::OnInterstitialDismissedEvent() {
  if (interstitialShowing_) {
    interstitialShowing_ = false;
    if (m_interstitialCallback) m_interstitialCallback();
    LoadInterstitial();
  }
  Track("OnInterstitialDismissedEvent", "Interstitial ad is hidden. Pre-load the next ad");
}

// ---- rewarded video events ----

void MaxAd::OnRewardedAdLoadedEvent() {
  m_rvRetryAttempt = 0;
  Track("OnRewardedAdLoadedEvent", "Rewarded ad is ready to be shown. ");
}

void MaxAd::OnRewardedAdFailedEvent() {
  // Same counting as for the interstitial, with a separate counter, so one format's failures do
  // not lengthen the other's wait.
  m_rvRetryAttempt++;
  Invoke("LoadRewardedAd", RetryDelay(m_rvRetryAttempt));
  Track("OnRewardedAdFailedEvent",
        "Rewarded ad failed to load. RetryAttempt : " + std::to_string(m_rvRetryAttempt - 1));
}

void MaxAd::EndRvShow() {
  // Moved out and emptied before the call, so it cannot run twice and anything closed() stores in
  // the member is not wiped afterwards.
  Callback closed = std::move(m_rvClosedCallback);
  m_rvClosedCallback = nullptr;
  // Reward then hidden: nothing is due any more and closed is dropped. Hidden then reward: closed
  // runs here, and the reward is still paid when it comes.
  if (rvRewardDue_ && closed) closed();
}

// A video that could not be shown earns nothing, not even a late reward event.
void MaxAd::OnRewardedAdFailedToDisplayEvent() {
  if (rvShowing_) {
    rvShowing_ = false;
    LoadRewardedAd();
    EndRvShow();
    rvRewardDue_ = false;
  }
  Track("OnRewardedAdFailedToDisplayEvent", "Rewarded ad failed to display.");
}

void MaxAd::OnRewardedAdDisplayedEvent() { Track("OnRewardedAdDisplayedEvent", ""); }

void MaxAd::OnRewardedAdClickedEvent() { Track("OnRewardedAdClickedEvent", ""); }

// Some networks report the reward after the video has closed: the reward stays due until paid
// or until the next show.
void MaxAd::OnRewardedAdDismissedEvent() {
  if (rvShowing_) {
    rvShowing_ = false;
    LoadRewardedAd();
    EndRvShow();
  }
  Track("OnRewardedAdDismissedEvent", "Rewarded ad is hidden.");
}

void MaxAd::OnRewardedAdReceivedRewardEvent() {
  // Tests the due flag rather than rvShowing_, which is already false when the reward follows the
  // close.
  if (rvRewardDue_) {
    // Cleared before paying, so a repeated reward event pays nothing and is only reported.
    rvRewardDue_ = false;
    if (m_rvCallback) m_rvCallback();
  }
  Track("OnRewardedAdReceivedRewardEvent", "Rewarded ad was displayed and user should receive the reward.");
}

}  // namespace Monetize
