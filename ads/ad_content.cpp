/*
 * Turns ads.json into a checked AdContent. LoadAdContent parses the file, makes sure both sections
 * are there, reads them into a local value and hands that over only when every check has passed.
 * CheckAdContent takes the same path without keeping the result, and LoadAndInstallAdContent
 * passes the loader on together with the installer. The two name tables back the parsers that the
 * header's field rules call.
 */
#include "ads/ad_content.h"

#include <filesystem>
#include <initializer_list>

#include "core/content_reader.h"
#include "platform/app.h"
#include "platform/log.h"

namespace Monetize {

namespace {

using nlohmann::json;

constexpr const char* kFile = "ads.json";

struct PositionName {
  const char* name;
  ff::AdPosition position;
};
constexpr PositionName kPositions[] = {
    {"TopLeft", ff::AdPosition::TopLeft},         {"TopCenter", ff::AdPosition::TopCenter},
    {"TopRight", ff::AdPosition::TopRight},       {"CenterLeft", ff::AdPosition::CenterLeft},
    {"Centered", ff::AdPosition::Centered},       {"CenterRight", ff::AdPosition::CenterRight},
    {"BottomLeft", ff::AdPosition::BottomLeft},   {"BottomCenter", ff::AdPosition::BottomCenter},
    {"BottomRight", ff::AdPosition::BottomRight},
};

constexpr const char* kModes[] = {"ready", "slow", "fail", "off"};

// Every field of this file is required.
class Reader : public Script::ContentFileReader {
 public:
  using ContentFileReader::ContentFileReader;

  bool Object(const json& obj, const std::string& field, std::initializer_list<const char*> fields) {
    // HasAll is reached only for an obj that passed the base check.
    return ContentFileReader::Object(obj, field, fields) && HasAll(obj, field, fields);
  }

  // The unit a format uses on this platform must be there when the format is on.
  bool Unit(const std::string& field, const char* name, bool enabled, const std::string& id) {
    // A format that is off may leave its unit empty: enableRv false with "" passes, enableRv true
    // with "" refuses the file.
    if (enabled && id.empty()) return Fail(Join(field, name), "must not be empty while its format is enabled");
    return true;
  }
};

}  // namespace

bool IsTestAdsMode(std::string_view name) {
  for (const char* m : kModes)
    if (name == m) return true;
  return false;
}

// Written out by hand, so a change to kModes has to be repeated here.
const char* TestAdsModes() { return "ready, slow, fail or off"; }

bool ParseTestAdsMode(std::string_view name, std::string* out) {
  // An unknown name leaves *out as it was.
  if (!IsTestAdsMode(name)) return false;
  *out = std::string(name);
  return true;
}

bool ParseAdPosition(std::string_view name, ff::AdPosition* out) {
  for (const auto& p : kPositions)
    if (name == p.name) {
      *out = p.position;
      return true;
    }
  return false;
}

bool LoadAdContent(const std::string& dir, AdContent* out, std::string* error) {
  std::string local;
  // The caller may pass no error string; the reader still gets one to write to.
  std::string* err = error ? error : &local;
  err->clear();
  Reader r((std::filesystem::path(dir) / kFile).string(), err);
  json doc;
  // This check has to come before the at() calls below, which throw on a missing key.
  if (!r.Parse(&doc) || !r.Object(doc, "", {"MaxAd", "TestAds"})) return false;
  AdContent c;
  const MaxAdSettings& m = c.maxAd;
  const std::string f = "MaxAd";
  // The order matters: m refers to c.maxAd, so the unit checks see real values only after
  // ReadSection has filled it. The chain stops at the first failure. TestAds is read into the
  // TestAdsSettings base of c.
  const bool ok = r.ReadSection(doc.at("MaxAd"), f, &c.maxAd) &&
                  r.Unit(f, "androidBannerAdUnitId", m.enableBanner, m.androidBannerAdUnitId) &&
                  r.Unit(f, "androidMediumBannerAdUnitId", m.enableMediumBanner, m.androidMediumBannerAdUnitId) &&
                  r.Unit(f, "androidInterstitialAdUnitId", m.enableInterstitial, m.androidInterstitialAdUnitId) &&
                  r.Unit(f, "androidRvAdUnitId", m.enableRv, m.androidRvAdUnitId) &&
                  r.ReadSection<TestAdsSettings>(doc.at("TestAds"), "TestAds", &c);
  if (!ok) return false;
  // out is null when the file is only being checked; after a failure it is never touched.
  if (out) *out = std::move(c);
  return true;
}

bool CheckAdContent(const std::string& dir, std::string* error) { return LoadAdContent(dir, nullptr, error); }

bool LoadAndInstallAdContent() { return Script::LoadAndInstall<AdContent>(LoadAdContent, InstallAdContent); }

}  // namespace Monetize
