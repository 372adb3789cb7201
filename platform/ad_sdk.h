#pragma once
// The ad mediation SDK as the game sees it: an account key, a start with its "started" event,
// banners, a medium banner, interstitials and rewarded videos, and the events each of them
// reports, every one naming its ad unit.
//
// Threads: the operations are called on the main thread. An SDK may produce its events on any
// thread (real ones do, from their own workers); Raise queues them to the frame loop of the
// world that subscribed (platform/main_thread.h), so every handler runs on the main thread, at
// the timers step of a frame, in the order the events were raised. A handler never runs inside
// the operation that caused its event.
//
// Which SDK is in use is the host's business (AdSdks::Install); with none installed the game
// runs without ads and its ad facade gives its own answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/draw.h"

namespace ff {

/// Where the SDK places a banner (or, for the medium banner's settings, an ad view) on screen.
enum class AdPosition : uint8_t {
  TopLeft, TopCenter, TopRight, CenterLeft, Centered, CenterRight, BottomLeft, BottomCenter, BottomRight
};
using BannerPosition = AdPosition;
using AdViewPosition = AdPosition;

enum class AdEventKind : uint8_t {
  SdkStarted,
  InterstitialLoaded,
  InterstitialLoadFailed,
  InterstitialDisplayFailed,
  InterstitialHidden,
  RewardedLoaded,
  RewardedLoadFailed,
  RewardedDisplayFailed,
  RewardedDisplayed,
  RewardedClicked,
  RewardedHidden,
  RewardedReceivedReward,
};
inline constexpr int kAdEventKinds = 12;

struct AdEvent {
  AdEventKind kind = AdEventKind::SdkStarted;
  std::string adUnitId;     // empty for SdkStarted
  int errorCode = 0;        // the load/display failures
  std::string rewardLabel;  // RewardedReceivedReward
  int rewardAmount = 0;     // RewardedReceivedReward
};

class AdSdk {
 public:
  using Handler = std::function<void(const AdEvent&)>;

  AdSdk();
  virtual ~AdSdk();
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  // ---- operations: main thread ----
  virtual void SetSdkKey(const std::string& key) = 0;
  /// Starts the SDK; SdkStarted follows once it is ready (never inside this call).
  virtual void Initialize() = 0;

  /// Creating a banner does not show it.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;

  /// The medium banner (300x250) with its top-left corner at (x, y) screen px. Not shown yet.
  virtual void CreateMediumBanner(const std::string& adUnitId, float x, float y) = 0;
  virtual void ShowMediumBanner(const std::string& adUnitId) = 0;
  virtual void HideMediumBanner(const std::string& adUnitId) = 0;

  /// Loaded or LoadFailed follows for each load.
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  /// Shows the loaded ad (which is then used up); Hidden or DisplayFailed follows.
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  /// Displayed (or DisplayFailed), ReceivedReward when the video was watched through, Hidden.
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  // ---- events ----
  /// Adds a handler for one kind of event, run after those added before it. Main thread; the
  /// world current at the first Subscribe is the one whose frames run the handlers.
  void Subscribe(AdEventKind kind, Handler handler);
  /// Drops every handler; events already queued then reach none. Main thread.
  void UnsubscribeAll();

  /// Queues an event for the handlers. Any thread; dropped (with a log line) while nothing has
  /// subscribed or once the subscribers' world is gone.
  void Raise(AdEvent event);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;  // outlives the SDK while events are queued
};

class AdSdks {
 public:
  /// The SDK in use, or nullptr (no ads). Main thread.
  static AdSdk* Installed();
  /// Not owned; must outlive its use, until Install(nullptr). Main thread.
  static void Install(AdSdk* sdk);
};

}  // namespace ff
