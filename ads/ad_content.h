#pragma once
// The ad layer's editor values, read from ads.json in the content folder:
//   MaxAd    the account key, the enable flag and the Android and iOS ad units of each format,
//            the banner's position and the medium banner's (kept; it is placed by coordinates)
//   TestAds  mode: the desktop's own test-ad SDK when no --ads option is given
//            ("off", "ready", "slow" or "fail")
// Validated like the rest of the content: a wrong type, a missing or unknown field, a position
// or mode that does not exist, or an empty ad unit of an enabled format refuses the file with
// one line naming it and the field.
#include <memory>
#include <string>
#include <string_view>

#include "platform/ad_sdk.h"

namespace Monetize {

struct MaxAdSettings {
  std::string sdkKey;
  bool enableBanner = false;
  std::string androidBannerAdUnitId;
  std::string iosBannerAdUnitId;
  ff::BannerPosition bannerPosition = ff::BannerPosition::BottomCenter;
  bool enableMediumBanner = false;
  std::string androidMediumBannerAdUnitId;
  std::string iosMediumBannerAdUnitId;
  ff::AdViewPosition mediumBannerPosition = ff::AdViewPosition::Centered;
  bool enableInterstitial = false;
  std::string androidInterstitialAdUnitId;
  std::string iosInterstitialAdUnitId;
  bool enableRv = false;
  std::string androidRvAdUnitId;
  std::string iosRvAdUnitId;
};

struct AdContent {
  MaxAdSettings maxAd;
  std::string testAds = "off";
};

// The names of the test-ad SDK's modes; true when name is one.
bool IsTestAdsMode(std::string_view name);
// "ready, slow, fail or off", for messages.
const char* TestAdsModes();

// "BottomCenter" and the other eight; false for anything else.
bool ParseAdPosition(std::string_view name, ff::AdPosition* out);

// Reads and validates dir/ads.json. On failure *error holds the one line to show.
bool LoadAdContent(const std::string& dir, AdContent* out, std::string* error);
bool CheckAdContent(const std::string& dir, std::string* error);

// The values in force, which MaxAd takes when it wakes; null until installed.
void InstallAdContent(std::shared_ptr<const AdContent> content);
const AdContent* InstalledAdContent();
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallAdContent();

}  // namespace Monetize
