#pragma once
// The one place the game asks for ads. It knows no ad network: the adapter fills the class-level
// slots once the mediation SDK has started; until then every call has a safe answer, so the game
// runs the same with or without ads.
#include <functional>

#include "core/order.h"
#include "platform/scene.h"

namespace Monetize {

class AdManager : public ff::Component {
 public:
  using Callback = std::function<void()>;

  inline static ff::Ref<AdManager> s_instance;

  inline static std::function<void()> ShowBannerAction;
  inline static std::function<void()> HideBannerAction;
  inline static std::function<void()> ShowMediumBannerAction;
  inline static std::function<void()> HideMediumBannerAction;
  inline static std::function<void(Callback)> ShowInterstitialAction;
  inline static std::function<bool()> IsInterstitialFunc;
  inline static std::function<bool()> IsRvFunc;
  inline static std::function<void(Callback, Callback, Callback)> ShowRvAction;
  inline static bool IsInitialized = false;
  // A banner asked for before the SDK had started: shown as soon as it has.
  inline static bool s_bannerPending = false;

  int ExecutionOrder() const override { return Script::order::AdManager; }
  void Awake() override;

  static void ShowBanner();
  static void HideBanner();
  static void ShowMediumBanner();
  static void HideMediumBanner();
  // The callback always runs once: after the ad, or at once when none can be shown.
  static void ShowInterstitial(Callback callback = {});
  static bool IsInterstitialReady();
  static bool IsRvReady();
  // The SDK has started with rewarded videos on: a video can be asked for (ready or not). Without
  // one a video button has nothing to ask.
  static bool HasRvService();
  // rewardCallback runs once the reward is earned; adsNotReadyCallback at once when no video is
  // ready; closedCallback once when a video that was shown went without its reward (closed early,
  // or it could not be displayed), so the caller can offer it again. A network that reports the
  // reward after the close still pays it then. Before the SDK has started, none runs.
  static void ShowRv(Callback rewardCallback, Callback adsNotReadyCallback = {}, Callback closedCallback = {});

  // The adapter has filled the slots of its enabled formats: IsInitialized, then the banner
  // asked for before that, if it is still wanted.
  static void MarkInitialized();

  // Empties every slot (tests).
  static void ResetForTests();

 private:
  static void ActionProxy(const std::function<void()>& action);
  static void ActionProxy(const std::function<void(Callback, Callback, Callback)>& action, Callback a, Callback b,
                          Callback c);
};

}  // namespace Monetize
