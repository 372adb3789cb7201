// crosspromo.json: the house-ad panel's settings, checked like the rest of the content.
#include "crosspromo/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

namespace fftest {
namespace {

using nlohmann::json;
using VexoAds::Settings;

// The folder holding the real crosspromo.json: the first test loads it untouched, and LoadEdited
// takes it as the base for its edited copies, so a change to the shipped file can change the
// outcome of the tests below.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

// Pins the shipped values as well as their validity: a release that names an ad server, or changes
// the panel's size or flags, has to change this test too.
TEST(ShippedCrossPromoSettings, PassTheCheckAndLeaveThePanelOff) {
  Settings s;
  // A value the file does not hold, so the empty server expected below can only come from the load
  // overwriting it.
  s.server = "x";
  std::string error;
  // Fatal on failure, because the expectations on s further down mean nothing unless the load
  // filled it.
  ASSERT_TRUE(VexoAds::LoadSettings(kShipped, &s, &error)) << error;
  // CheckSettings runs on the same folder but hands back only a verdict and an error, so both
  // entry points have to accept the shipped file.
  EXPECT_TRUE(VexoAds::CheckSettings(kShipped, &error)) << error;
  EXPECT_FALSE(s.Enabled()) << "no ad server ships with the game";
  EXPECT_EQ(s.server, "");
  EXPECT_EQ(s.advertisingIdProvider, "");
  EXPECT_EQ(s.panel.width, 300);
  EXPECT_EQ(s.panel.height, 250);
  EXPECT_FALSE(s.panel.isDebug);
  EXPECT_TRUE(s.panel.autoShow);
  EXPECT_TRUE(s.panel.autoHide);
}

// Writes the shipped file with edit applied into dir and loads it.
bool LoadEdited(const ff::test::TempDir& dir, const std::function<void(json&)>& edit, Settings* out,
                std::string* error) {
  // Starting from the shipped file means a case differs from valid settings only by its own edit.
  // If that file cannot be read, json::parse throws and the test fails here, before LoadSettings
  // is reached.
  std::ifstream in(kShipped + "/crosspromo.json");
  json doc = json::parse(in);
  edit(doc);
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before LoadSettings opens it. A named stream would still be open at that
  // point.
  std::ofstream(dir.File("crosspromo.json")) << doc.dump(2);
  return VexoAds::LoadSettings(dir.path().string(), out, error);
}

// Loads an address of each accepted kind and checks that the other fields arrive with it. The
// values differ from the shipped ones (320x50 against 300x250, debug on against off), so a field
// left unread would show.
TEST(CrossPromoSettings, AServerWithAPublisherSwitchesThePanelOn) {
  struct Case {
    const char* server;
    const char* kept;
  };
  for (const Case& c : {Case{"https://ads.example.com", "https://ads.example.com"},
                        Case{"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
                        Case{"http://[::1]:9000", "http://[::1]:9000"}}) {
    ff::test::TempDir dir;
    Settings s;
    std::string error;
    ASSERT_TRUE(LoadEdited(
        dir,
        [&](json& d) {
          d["server"] = c.server;
          // Needed together with the server: a server with an empty publisherId is refused, as the
          // case server_without_publisher shows.
          d["publisherId"] = "pub-42";
          // The $ is allowed in the provider's name, while the error text for publisherId does not
          // list it among the permitted characters.
          d["advertisingIdProvider"] = "com.example.ads.GaidProvider$Holder";
          d["UIAds"]["width"] = 320;
          d["UIAds"]["height"] = 50;
          d["UIAds"]["isDebug"] = true;
        },
        &s, &error))
        << error;
    EXPECT_TRUE(s.Enabled());
    EXPECT_EQ(s.server, c.kept);
    EXPECT_EQ(s.publisherId, "pub-42");
    EXPECT_EQ(s.advertisingIdProvider, "com.example.ads.GaidProvider$Holder");
    EXPECT_EQ(s.panel.width, 320);
    EXPECT_EQ(s.panel.height, 50);
    EXPECT_TRUE(s.panel.isDebug);
  }
}

// One way to spoil the shipped settings and the exact complaint it must cause. The name becomes
// part of the gtest test name, so it has to be unique and hold only letters, digits and
// underscores.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> edit;
  const char* expected;  // what follows "<dir>/" in the error
};

class BrokenCrossPromoSettings : public ::testing::TestWithParam<BrokenCase> {};

// Runs once per BrokenCase: edit a copy of the shipped file, load it, then compare the error and
// the untouched output.
TEST_P(BrokenCrossPromoSettings, AreRefusedNamingTheFileAndTheField) {
  const BrokenCase& c = GetParam();
  ff::test::TempDir dir;
  Settings out;
  // A marker set before the load. If LoadSettings filled the output field by field before finding
  // the fault, this text would be gone by the last expectation.
  out.publisherId = "kept";
  std::string error;
  EXPECT_FALSE(LoadEdited(dir, c.edit, &out, &error));
  // The whole message is compared, folder included, so rewording an error in the loader means
  // changing the table below as well.
  EXPECT_EQ(error, dir.File("") + c.expected);
  EXPECT_EQ(out.publisherId, "kept") << "nothing is taken from a refused file";
}

// Nested fields are named by a dotted path, so a width of 0 is reported as "UIAds.width: 0 is
// outside 1..2000", and a fault of the document itself as "(top level)". Faults in the server's
// scheme or host are expected to be reported even though the publisher is still empty in those
// cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenCrossPromoSettings,
    ::testing::Values(
        BrokenCase{"unknown_field", [](json& d) { d["serverUrl"] = "x"; }, "crosspromo.json: serverUrl: unknown field"},
        BrokenCase{"missing_server", [](json& d) { d.erase("server"); }, "crosspromo.json: server: missing"},
        BrokenCase{"server_not_text", [](json& d) { d["server"] = 8080; },
                   "crosspromo.json: server: expected a text, got a number"},
        BrokenCase{"server_ftp", [](json& d) { d["server"] = "ftp://ads.example.com"; },
                   "crosspromo.json: server: \"ftp://ads.example.com\" is not an http:// or https:// address"},
        BrokenCase{"server_no_scheme", [](json& d) { d["server"] = "ads.example.com"; },
                   "crosspromo.json: server: \"ads.example.com\" is not an http:// or https:// address"},
        BrokenCase{"server_no_host", [](json& d) { d["server"] = "https://"; },
                   "crosspromo.json: server: \"https://\" names no host"},
        BrokenCase{"server_with_path",
                   [](json& d) {
                     d["server"] = "https://ads.example.com/v2";
                     // Filled in so that the path is the only fault; otherwise the empty publisher
                     // would be a second reason to refuse the file.
                     d["publisherId"] = "p";
                   },
                   "crosspromo.json: server: \"https://ads.example.com/v2\": only the scheme and the host (and a "
                   "port) are given here, no path, query or spaces"},
        BrokenCase{"server_without_publisher", [](json& d) { d["server"] = "https://ads.example.com"; },
                   "crosspromo.json: publisherId: must not be empty when a server is set"},
        BrokenCase{"publisher_with_ampersand", [](json& d) { d["publisherId"] = "a&b=c"; },
                   "crosspromo.json: publisherId: \"a&b=c\" may hold only letters, digits and - . _ ~"},
        BrokenCase{"provider_with_space", [](json& d) { d["advertisingIdProvider"] = "com.x Provider"; },
                   "crosspromo.json: advertisingIdProvider: \"com.x Provider\" may hold only letters, digits and - . "
                   "_ ~ $"},
        BrokenCase{"provider_missing", [](json& d) { d.erase("advertisingIdProvider"); },
                   "crosspromo.json: advertisingIdProvider: missing"},
        BrokenCase{"publisher_not_text", [](json& d) { d["publisherId"] = json::array(); },
                   "crosspromo.json: publisherId: expected a text, got a list"},
        BrokenCase{"panel_named_as_the_code", [](json& d) { d["panel"] = d["UIAds"]; },
                   "crosspromo.json: panel: unknown field"},
        BrokenCase{"panel_not_an_object", [](json& d) { d["UIAds"] = 300; },
                   "crosspromo.json: UIAds: expected an object"},
        BrokenCase{"top_level_a_list", [](json& d) { d = json::array(); },
                   "crosspromo.json: (top level): expected an object"},
        BrokenCase{"panel_missing", [](json& d) { d.erase("UIAds"); }, "crosspromo.json: UIAds: missing"},
        BrokenCase{"panel_unknown", [](json& d) { d["UIAds"]["colour"] = 1; },
                   "crosspromo.json: UIAds.colour: unknown field"},
        BrokenCase{"width_missing", [](json& d) { d["UIAds"].erase("width"); },
                   "crosspromo.json: UIAds.width: missing"},
        BrokenCase{"width_zero", [](json& d) { d["UIAds"]["width"] = 0; },
                   "crosspromo.json: UIAds.width: 0 is outside 1..2000"},
        BrokenCase{"height_fraction", [](json& d) { d["UIAds"]["height"] = 50.5; },
                   "crosspromo.json: UIAds.height: expected an integer, got a fraction"},
        BrokenCase{"debug_not_bool", [](json& d) { d["UIAds"]["isDebug"] = "yes"; },
                   "crosspromo.json: UIAds.isDebug: expected true or false, got a text"}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// Covers the two failures that come before any field is looked at: no file in the folder, then a
// file cut off in the middle of its JSON.
TEST(CrossPromoSettings, AMissingOrBrokenFileIsRefused) {
  ff::test::TempDir dir;
  std::string error;
  EXPECT_FALSE(VexoAds::CheckSettings(dir.path().string(), &error));
  EXPECT_EQ(error, dir.File("crosspromo.json") + ": cannot be read");
  std::ofstream(dir.File("crosspromo.json")) << "{\"server\": ";
  EXPECT_FALSE(VexoAds::CheckSettings(dir.path().string(), &error));
  // rfind with position 0 tests for a prefix, so whatever detail follows "not valid JSON" is left
  // open.
  EXPECT_EQ(error.rfind(dir.File("crosspromo.json") + ": not valid JSON", 0), 0u) << error;
}

}  // namespace
}  // namespace fftest
