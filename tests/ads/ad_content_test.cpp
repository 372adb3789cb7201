// ads.json: the ad layer's editor values, checked like the rest of the content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "ads/ad_content.h"
#include "ads/max_ad.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;
using namespace Monetize;

// The folder of the real ads.json. The tests only read it: it is loaded directly once, and
// otherwise serves as the template for altered copies written to temporary folders.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

// Ties the tests to the shipped values: switching a format off, moving the banner or turning the
// test ads on in ads.json fails here. The load is an ASSERT because the later lines read fields
// that a failed load would leave at their defaults.
TEST(ShippedAdContent, PassesTheCheckWithEveryFormatOnAndTheTestAdsOff) {
  AdContent c;
  std::string error;
  ASSERT_TRUE(LoadAdContent(kShipped, &c, &error)) << error;
  EXPECT_TRUE(CheckAdContent(kShipped, &error)) << error;
  EXPECT_TRUE(c.maxAd.enableBanner && c.maxAd.enableMediumBanner && c.maxAd.enableInterstitial && c.maxAd.enableRv);
  EXPECT_EQ(c.maxAd.bannerPosition, ff::BannerPosition::BottomCenter);
  EXPECT_FALSE(c.maxAd.sdkKey.empty());
  EXPECT_EQ(c.testAds, "off") << "a plain start plays without ads";
  // The adapter takes the values it is given, Android units in use.
  MaxAd ad;
  // InitUnitIds comes after ApplySettings because the ids it fills are picked from the applied
  // settings, one platform's unit for each format.
  ad.ApplySettings(c.maxAd);
  ad.InitUnitIds();
  EXPECT_EQ(ad.m_bannerAdUnitId, c.maxAd.androidBannerAdUnitId);
  EXPECT_EQ(ad.m_mediumBannerAdUnitId, c.maxAd.androidMediumBannerAdUnitId);
  EXPECT_EQ(ad.m_interstitialAdUnitId, c.maxAd.androidInterstitialAdUnitId);
  EXPECT_EQ(ad.m_rvAdUnitId, c.maxAd.androidRvAdUnitId);
  // Guards the comparison above it: if both platforms shared one rewarded unit, a wrong choice of
  // platform would go unnoticed.
  EXPECT_NE(ad.m_rvAdUnitId, c.maxAd.iosRvAdUnitId);
}

// Names match exactly: case, a missing part and a trailing space each make a name unknown, and an
// empty text is no name either.
TEST(AdContentNames, PositionsAndModesAreTheNamedOnesOnly) {
  ff::AdPosition p{};
  EXPECT_TRUE(ParseAdPosition("TopLeft", &p) && p == ff::AdPosition::TopLeft);
  EXPECT_TRUE(ParseAdPosition("Centered", &p) && p == ff::AdPosition::Centered);
  EXPECT_TRUE(ParseAdPosition("BottomRight", &p) && p == ff::AdPosition::BottomRight);
  for (const char* bad : {"", "bottomcenter", "Bottom", "BottomCenter "}) EXPECT_FALSE(ParseAdPosition(bad, &p)) << bad;
  for (const char* m : {"ready", "slow", "fail", "off"}) EXPECT_TRUE(IsTestAdsMode(m)) << m;
  for (const char* m : {"", "on", "Ready", "ready "}) EXPECT_FALSE(IsTestAdsMode(m)) << m;
}

// One way to spoil a valid ads.json. The name becomes part of the test's name, so gtest needs it
// unique and made of letters, digits and underscores.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> edit;
  const char* expected;  // what follows "<dir>/" in the error
};

class BrokenAdContent : public ::testing::TestWithParam<BrokenCase> {};

// Parses the shipped file, applies one edit and loads the result from a temporary folder. Since
// the starting point is valid, the edit is the only thing the error can be about.
TEST_P(BrokenAdContent, IsRefusedNamingTheFileAndTheField) {
  const BrokenCase& c = GetParam();
  ff::test::TempDir dir;
  std::ifstream in(kShipped + "/ads.json");
  json doc = json::parse(in);
  c.edit(doc);
  // The unnamed stream closes at the end of this statement, so the whole file is on disk before
  // LoadAdContent opens it.
  std::ofstream(dir.File("ads.json")) << doc.dump(2);
  std::string error;
  AdContent out;
  // A marker that is no valid mode, so a loader that wrote to the result before finding the error
  // would be noticed.
  out.testAds = "untouched";
  EXPECT_FALSE(LoadAdContent(dir.path().string(), &out, &error));
  // File() puts the temporary folder in front of the expected text, so the path is checked as
  // well. It is a search, not an equality: the message may go on after the expected part.
  EXPECT_NE(error.find(dir.File(c.expected)), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(out.testAds, "untouched") << "a refused file hands nothing out";
}

// The edits rely on json's operator[] adding a key that is absent: a misspelt name leaves the
// correct field in place and gives "unknown field", while erase gives "missing". The case
// enabled_without_unit also needs interstitials switched on in the shipped file.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenAdContent,
    ::testing::Values(
        BrokenCase{"unknown_section", [](json& d) { d["MaxAds"] = json::object(); }, "ads.json: MaxAds: unknown field"},
        BrokenCase{"missing_section", [](json& d) { d.erase("TestAds"); }, "ads.json: TestAds: missing"},
        BrokenCase{"unknown_field", [](json& d) { d["MaxAd"]["enableBaner"] = true; },
                   "ads.json: MaxAd.enableBaner: unknown field"},
        BrokenCase{"missing_field", [](json& d) { d["MaxAd"].erase("iosRvAdUnitId"); },
                   "ads.json: MaxAd.iosRvAdUnitId: missing"},
        BrokenCase{"flag_as_text", [](json& d) { d["MaxAd"]["enableRv"] = "yes"; },
                   "ads.json: MaxAd.enableRv: expected true or false, got a text"},
        BrokenCase{"empty_key", [](json& d) { d["MaxAd"]["sdkKey"] = ""; }, "ads.json: MaxAd.sdkKey: must not be empty"},
        BrokenCase{"unknown_position", [](json& d) { d["MaxAd"]["bannerPosition"] = "Bottom"; },
                   "ads.json: MaxAd.bannerPosition: \"Bottom\" is not a position"},
        BrokenCase{"unknown_view_position", [](json& d) { d["MaxAd"]["mediumBannerPosition"] = 3; },
                   "ads.json: MaxAd.mediumBannerPosition: expected a text, got a number"},
        BrokenCase{"enabled_without_unit", [](json& d) { d["MaxAd"]["androidInterstitialAdUnitId"] = ""; },
                   "ads.json: MaxAd.androidInterstitialAdUnitId: must not be empty while its format is enabled"},
        BrokenCase{"mode_missing", [](json& d) { d["TestAds"].erase("mode"); }, "ads.json: TestAds.mode: missing"},
        BrokenCase{"mode_named_as_the_code", [](json& d) { d["TestAds"]["testAds"] = "off"; },
                   "ads.json: TestAds.testAds: unknown field"},
        BrokenCase{"mode_empty", [](json& d) { d["TestAds"]["mode"] = ""; }, "ads.json: TestAds.mode: must not be empty"},
        BrokenCase{"mode_a_flag", [](json& d) { d["TestAds"]["mode"] = false; },
                   "ads.json: TestAds.mode: expected a text, got true/false"},
        BrokenCase{"test_ads_a_text", [](json& d) { d["TestAds"] = "off"; }, "ads.json: TestAds: expected an object"},
        BrokenCase{"unknown_mode", [](json& d) { d["TestAds"]["mode"] = "sometimes"; },
                   "ads.json: TestAds.mode: \"sometimes\" is not a mode: ready, slow, fail or off"}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// The counterpart of enabled_without_unit: an empty unit is refused only while its format is on.
TEST(AdContent, ADisabledFormatMayLeaveItsUnitEmpty) {
  ff::test::TempDir dir;
  std::ifstream in(kShipped + "/ads.json");
  json doc = json::parse(in);
  // Both edits are needed. Emptying the unit alone would leave an enabled format without one,
  // which the loader refuses.
  doc["MaxAd"]["enableMediumBanner"] = false;
  doc["MaxAd"]["androidMediumBannerAdUnitId"] = "";
  std::ofstream(dir.File("ads.json")) << doc.dump(2);
  AdContent out;
  std::string error;
  EXPECT_TRUE(LoadAdContent(dir.path().string(), &out, &error)) << error;
  EXPECT_FALSE(out.maxAd.enableMediumBanner);
}

}  // namespace
