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

#include "core/content_section.h"
#include "core/content_slot.h"
#include "platform/ad_sdk.h"

namespace Monetize {

// The adapter's fields, declared once: MaxAd holds them as they are read.
#define FF_MAX_AD_FIELDS(X)                                                                              \
  X(std::string, sdkKey, "", Script::NonEmptyText(), "handed to the SDK at its start")                  \
  X(bool, enableBanner, false, Script::Flag(), "the banner is live")                                    \
  X(std::string, androidBannerAdUnitId, "", Script::AnyText(), "the banner's unit in use")              \
  X(std::string, iosBannerAdUnitId, "", Script::AnyText(), "kept for an iOS build")                     \
  X(ff::BannerPosition, bannerPosition, ff::BannerPosition::BottomCenter, Monetize::PositionRule(),     \
    "where the banner sits")                                                                             \
  X(bool, enableMediumBanner, false, Script::Flag(), "the medium banner is live")                       \
  X(std::string, androidMediumBannerAdUnitId, "", Script::AnyText(), "the medium banner's unit in use") \
  X(std::string, iosMediumBannerAdUnitId, "", Script::AnyText(), "kept for an iOS build")               \
  X(ff::AdViewPosition, mediumBannerPosition, ff::AdViewPosition::Centered, Monetize::PositionRule(),   \
    "kept; the medium banner is placed by coordinates")                                                  \
  X(bool, enableInterstitial, false, Script::Flag(), "the interstitial is live")                        \
  X(std::string, androidInterstitialAdUnitId, "", Script::AnyText(), "the interstitial's unit in use")  \
  X(std::string, iosInterstitialAdUnitId, "", Script::AnyText(), "kept for an iOS build")               \
  X(bool, enableRv, false, Script::Flag(), "the rewarded video is live")                                \
  X(std::string, androidRvAdUnitId, "", Script::AnyText(), "the rewarded video's unit in use")          \
  X(std::string, iosRvAdUnitId, "", Script::AnyText(), "kept for an iOS build")

// "BottomCenter" and the other eight; false for anything else.
bool ParseAdPosition(std::string_view name, ff::AdPosition* out);
inline Script::NamedRule<ff::AdPosition> PositionRule() {
  return Script::OneOf(&ParseAdPosition, "a position",
                       "TopLeft, TopCenter, TopRight, CenterLeft, Centered, CenterRight, BottomLeft, BottomCenter or "
                       "BottomRight");
}

struct MaxAdSettings {
  FF_CONTENT_SECTION(FF_MAX_AD_FIELDS)
};

// The names of the test-ad SDK's modes; true when name is one.
bool IsTestAdsMode(std::string_view name);
// "ready, slow, fail or off", for messages.
const char* TestAdsModes();
// name into *out when it is a mode.
bool ParseTestAdsMode(std::string_view name, std::string* out);

// TestAds: the member keeps the name the desktop's start reads, the file calls it mode.
#define FF_TEST_ADS_FIELDS(X)                                                                            \
  X(std::string, testAds, "mode", "off", Script::OneOf(&Monetize::ParseTestAdsMode, "a mode", TestAdsModes()), \
    "the desktop's own test-ad SDK when no --ads option is given")

struct TestAdsSettings {
  FF_CONTENT_KEYED_SECTION(FF_TEST_ADS_FIELDS)
};

struct AdContent : TestAdsSettings {
  MaxAdSettings maxAd;
};

// Reads and validates dir/ads.json. On failure *error holds the one line to show.
bool LoadAdContent(const std::string& dir, AdContent* out, std::string* error);
bool CheckAdContent(const std::string& dir, std::string* error);

// The values in force, which MaxAd takes when it wakes; null until installed.
inline void InstallAdContent(std::shared_ptr<const AdContent> content) {
  Script::ContentSlot<AdContent>::Install(std::move(content));
}
inline const AdContent* InstalledAdContent() { return Script::ContentSlot<AdContent>::Get(); }
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallAdContent();

}  // namespace Monetize
