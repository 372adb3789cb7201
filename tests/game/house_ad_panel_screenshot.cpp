// The merge screen with its house-ad panel showing the sample house ad (content/house_ads),
// served by our ad server on 127.0.0.1 to the real game running headless: a copy of the shipped
// content points crosspromo.json at the server, everything else is as shipped. Frames run until
// the page and its picture have arrived, within a deadline; then the picture is checked.
// FF_WRITE_SCREENSHOTS=<folder> writes house_ad_panel.png there (docs/ keeps the copy the
// README shows).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "host/adserver/ad_server.h"
#include "merge/ui/authoring.h"
#include "tests/app/game_run.h"
#include "tests/app/png_pixels.h"
#include "tests/game/live_game.h"

namespace fftest {
namespace {

using ff::test::Pixel;
using Script::Merge::UI::authoring::kAdPanel;

bool Near(Pixel p, int r, int g, int b, int tol = 14) {
  return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}
// The sample ad's colours.
bool Sea(Pixel p) { return Near(p, 0x0d, 0x3d, 0x52); }
bool Button(Pixel p) { return Near(p, 0xff, 0xb5, 0x2e, 24); }
bool White(Pixel p) { return p.r > 230 && p.g > 230 && p.b > 230; }
bool Sand(Pixel p) { return p.r > 220 && p.g > 170 && p.b < 200 && p.b > 100; }

struct PanelBox {
  int x0, y0, x1, y1;
};
constexpr PanelBox Box(ff::Rect r, int grow = 0) {
  return {static_cast<int>(r.x) - grow, static_cast<int>(r.y) - grow, static_cast<int>(r.x + r.w) + grow,
          static_cast<int>(r.y + r.h) + grow};
}

template <class P>
int CountIn(const ff::test::PngPixels& png, PanelBox b, P pred) {
  return png.Count(b.x0, b.y0, b.x1, b.y1, pred);
}
// The page shown whole: its sea fills most of the panel at full strength (the fade is over) and
// the icon has come.
bool PageWhole(const ff::test::PngPixels& png) {
  const PanelBox p = Box(kAdPanel);
  const int area = (p.x1 - p.x0) * (p.y1 - p.y0);
  return png.ok() && CountIn(png, p, Sea) > area / 3 && CountIn(png, p, Sand) > area / 40;
}

TEST(PanelShotThread, TheMergeScreenShowsTheServedHouseAdInItsPanel) {
  ff::test::TempDir dir;
  ff::adserver::AdServer server(FF_SOURCE_DIR "/content/house_ads");
  const int port = server.Start();
  ASSERT_GT(port, 0);

  // The shipped content, its panel pointed at the server.
  const std::string content = dir.File("content");
  std::filesystem::copy(FF_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
  nlohmann::json settings;
  {
    std::ifstream in(content + "/crosspromo.json");
    settings = nlohmann::json::parse(in);
  }
  settings["server"] = "http://127.0.0.1:" + std::to_string(port);
  settings["publisherId"] = "fleetforge-dev";
  std::ofstream(content + "/crosspromo.json") << settings.dump(2);

  // A player some minutes in, as the merge screenshots show one.
  ff::test::WriteMidGameSave(dir);
  const char* want = std::getenv("FF_WRITE_SCREENSHOTS");
  const std::string shot = (want && *want ? std::string(want) : dir.path().string()) + "/house_ad_panel.png";
  std::filesystem::remove(shot);

  LiveGame game(dir.path().string(), {"--seed", "7", "--now", ff::test::kNow, "--content", content});
  ASSERT_TRUE(game.ok());
  ASSERT_TRUE(game.Send("until MergeUI 6\nseconds 0.5\nactive MergeUI\n"));
  ASSERT_EQ(game.ReadLine(60), "true") << game.Err();

  // A few frames at a time, the game waiting on its input in between while the fetches run; a
  // picture after each step until the page is whole in it.
  bool whole = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!whole && std::chrono::steady_clock::now() < end) {
    ASSERT_TRUE(game.Send("frames 4\nscreenshot " + shot + "\nactive MergeUI\n"));
    ASSERT_EQ(game.ReadLine(30), "true") << game.Err();
    whole = PageWhole(ff::test::PngPixels(shot));
  }
  // A tap on the ad opens its landing page outside the game (headless: logged), once.
  const ff::Vector2 centre = kAdPanel.Centre();
  const std::string at = std::to_string(centre.x) + " " + std::to_string(centre.y);
  ASSERT_TRUE(game.Send("down " + at + "\nup " + at + "\nframes 2\nactive MergeUI\nquit\n"));
  EXPECT_EQ(game.ReadLine(30), "true") << game.Err();
  EXPECT_EQ(game.Finish(30), 0) << game.Err();
  ASSERT_TRUE(whole) << "the served page and its picture did not show in the panel within 20 s\n" << game.Err();
  const std::string log = game.Err();
  const std::string opened = "OpenURL https://example.com/app\n";
  EXPECT_TRUE(log.find(opened) != std::string::npos) << "the tap opened no landing page\n" << log;
  EXPECT_EQ(log.find(opened), log.rfind(opened)) << "opened once\n" << log;
  EXPECT_EQ(log.find("OpenURL", log.find(opened) + 1), std::string::npos) << "nothing else opened\n" << log;

  // The server was asked for the shipped placement, then for the picture beside the page.
  const auto asked = server.Requests();
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[0].rfind("/get_ads?placementwidth=300&placementheight=250&os=", 0), 0u) << asked[0];
  EXPECT_NE(asked[0].find("&publisher_id=fleetforge-dev&channel=VEXO-SDK%3A300x250"), std::string::npos) << asked[0];
  EXPECT_EQ(asked[1], "/tidepool_icon.png");

  ff::test::PngPixels png(shot);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 1080);
  ASSERT_EQ(png.height(), 1920);
  const PanelBox panel = Box(kAdPanel);
  EXPECT_GT(CountIn(png, panel, Button), 1500) << "the orange play button";
  EXPECT_GT(CountIn(png, panel, White), 700) << "the title in white";
  // Nothing of the page outside its panel: a band around it shows the merge screen.
  const PanelBox ring = Box(kAdPanel, 8);
  const int outside = CountIn(png, ring, Sea) - CountIn(png, panel, Sea);
  EXPECT_EQ(outside, 0) << "the page's sea beyond the panel's edge";
}

}  // namespace
}  // namespace fftest
