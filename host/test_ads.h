#pragma once
// The desktop's own ad SDK, behaving like a mediation SDK in its test mode, so the ad flows can
// be played and scripted without any network:
//   ready  "started" after 0.5 s; each load fills 0.5 s after it was asked for
//   slow   "started" after 6 s (after the loading screen has handed over); loads fill after 12 s
//   fail   "started" after 0.5 s; every load fails after 0.5 s (the game's retries run)
//   off    no SDK at all (not made): the game's ad facade answers on its own
// Banner: a strip at the bottom of the screen (object "Banner"). Medium banner: a 788x656 box
// with its top-left corner at the point it was created at ("MediumBanner"). Interstitial: a
// full-screen overlay ("AdOverlay") above every popup, its close button ("closeBtn") after 2 s.
// Rewarded video: the same overlay with a 5 s countdown ("countdown"); watched through it grants
// the reward, and closing it early grants nothing.
//
// The ads are scene objects on canvases above the game's popups, kept across scene changes, so
// the renderer paints them and scripts can find and tap them. While an overlay is up it takes the
// pointer (and keys) itself: the game under it sees no press, release, move or key, and no UI
// event (a finger held from before reads as held, still). Its clock is the frame's unscaled time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_sdk.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ff::host {

enum class TestAdsMode { Off, Ready, Slow, Fail };

// "ready", "slow", "fail" or "off".
bool ParseTestAdsMode(std::string_view text, TestAdsMode* out);
const char* TestAdsModeName(TestAdsMode mode);

class TestAdSdk final : public AdSdk {
 public:
  static constexpr float kStartSeconds = 0.5f, kSlowStartSeconds = 6;
  static constexpr float kFillSeconds = 0.5f, kSlowFillSeconds = 12;
  static constexpr float kInterstitialCloseAfter = 2, kRewardSeconds = 5;
  static constexpr float kBannerHeight = 130;  // 50 dp at this screen's density
  static constexpr float kMediumBannerW = 788, kMediumBannerH = 656;  // 300 x 250 dp
  static constexpr int kOverlaySortOrder = 5000, kBannerSortOrder = 4000;
  static constexpr int kNoFillError = 204, kNotReadyError = -24;

  // Steps itself from a frame hook of world (which must outlive it, or be torn down first).
  TestAdSdk(World& world, TestAdsMode mode);
  ~TestAdSdk() override;

  void SetSdkKey(const std::string& key) override;
  void Initialize() override;
  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, Color color) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  void CreateMediumBanner(const std::string& adUnitId, float x, float y) override;
  void ShowMediumBanner(const std::string& adUnitId) override;
  void HideMediumBanner(const std::string& adUnitId) override;
  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  void ShowInterstitial(const std::string& adUnitId) override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  TestAdsMode mode() const { return mode_; }
  bool OverlayShown() const { return overlay_ != Overlay::None; }

 private:
  enum class Overlay { None, Interstitial, Rewarded };
  enum class Fill { Empty, Loading, Ready };
  struct Unit {
    std::string id;
    bool rewarded = false;
    Fill fill = Fill::Empty;
  };
  struct Due {
    double at;
    AdEvent event;
  };

  void Step(float dt);
  void Schedule(float after, AdEvent event);
  Unit& UnitOf(const std::string& id, bool rewarded);
  const Unit* FindUnit(const std::string& id, bool rewarded) const;
  void Load(const std::string& id, bool rewarded);
  void Show(const std::string& id, bool rewarded);
  void BuildOverlay();
  void BuildBanner();
  void BuildMediumBanner();
  void TakePointer();
  void CloseOverlay();

  World& world_;
  TestAdsMode mode_;
  std::shared_ptr<bool> alive_;
  double now_ = 0;
  bool initializing_ = false;
  std::vector<Due> due_;
  std::vector<Unit> units_;

  std::string bannerUnit_, mediumUnit_;
  BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
  Color bannerBackground_ = Color::White();
  float mediumX_ = 0, mediumY_ = 0;
  Ref<GameObject> banner_, mediumBanner_;

  Overlay overlay_ = Overlay::None;
  std::string overlayUnit_;
  double overlaySince_ = 0;
  bool rewardGranted_ = false;
  bool closePressed_ = false;
  int shownSecond_ = -1;
  Ref<GameObject> overlayRoot_, closeBtn_, countdown_, title_;
  Ref<UIImage> progress_;
};

}  // namespace ff::host
