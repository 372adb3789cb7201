// The house-ad panel in the real game, headless: off as shipped, asking its (inert) web view once
// a server is set, its settings checked with the content, and the device id in the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/app/game_run.h"

namespace ff::test {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

// A copy of the shipped content with crosspromo.json's top-level fields replaced.
std::string ContentWith(const TempDir& dir, const nlohmann::json& fields) {
  const std::string content = dir.File("content");
  std::filesystem::copy(kShipped, content, std::filesystem::copy_options::recursive);
  std::ifstream in(content + "/crosspromo.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  in.close();
  doc.update(fields);
  std::ofstream(content + "/crosspromo.json") << doc.dump(2);
  return content;
}

TEST(PanelScenario, AsShippedThePanelSitsOnTheMergeScreenAndAsksForNothing) {
  TempDir dir;
  auto r = RunGame(dir, "until MergeUI 4\nactive MergeUI/UIAds\nactive MergeUI/UIAds/WebView\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "true");
  EXPECT_EQ(out[1], "true");
  EXPECT_NE(r.err.find("no ad server in crosspromo.json"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("web view:"), std::string::npos) << "no page was asked for";
  const std::string id = Saved(out[2]).value("DeviceId", "");
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << out[2];

  // The next start keeps it.
  auto again = RunGame(dir, "prefs\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Saved(again.OutLines().at(0)).value("DeviceId", ""), id);
}

TEST(PanelScenario, WithAServerTheMergeScreenAsksItsWebViewForAnAd) {
  TempDir dir;
  const std::string content =
      ContentWith(dir, {{"server", "http://127.0.0.1:9"}, {"publisherId", "pub-1"}});
  auto r = RunGame(dir, "until MergeUI 4\nframes 5\n", kNow, {"--content", content});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The host's web view asks the server; the log names the address but not the query, which
  // carries the device's ids.
  EXPECT_NE(r.err.find("web view: load http://127.0.0.1:9/get_ads?("), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("placementwidth="), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("no ad server"), std::string::npos) << r.err;
}

TEST(PanelScenario, ABrokenSettingsFileFailsTheContentCheckNamingTheField) {
  TempDir dir;
  const std::string content = ContentWith(dir, {{"server", "ads.example.com"}});
  auto r = RunShell(ShellQuote(FF_BINARY) + " --check-content --content " + ShellQuote(content) + " --data-dir " +
                        ShellQuote(dir.File("data")),
                    dir.path().string());
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_NE(r.err.find("crosspromo.json: server: \"ads.example.com\" is not an http:// or https:// address"),
            std::string::npos)
      << r.err;
  // And the game does not start on it.
  auto run = RunGame(dir, "frames 2\n", kNow, {"--content", content});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("crosspromo.json: server"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ff::test
