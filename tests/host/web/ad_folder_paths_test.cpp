// The house-ad folder as each of its servers maps requests onto it: our own server, and nginx with
// content/house_ads/nginx.conf (skipped when nginx is not installed). Both give the sized page,
// else index.html, else 404 for /get_ads, and never a file outside the folder whatever the path
// or the placement numbers say.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/adserver/ad_server.h"
#include "tests/host/web/web_view_support.h"
#include "tests/support/nginx_house_ads.h"

namespace {

using fftest::AdFolder;
namespace fs = std::filesystem;

enum class AdHost { ours, nginx };

class AdFolderPathsThread : public ::testing::TestWithParam<AdHost> {
 protected:
  void SetUp() override {
    if (GetParam() == AdHost::nginx && fftest::NginxHouseAds::Binary().empty())
      GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh installs it): the nginx case is skipped";
    // Beside the folder, where a path that climbs out would land.
    std::ofstream(ads.root() / "secret.txt") << "secret";
    std::ofstream(ads.root() / "escapex1.html") << "secret page";
    ads.Write("index.html", "<p>index page</p>");
    ads.Write("ad_320x50.html", "<p>banner page</p>");
    ads.Write("pic.png", "not really a png");
    ads.Write("sub/inner.txt", "inner");
    // A folder named like the sized page's prefix, so "ad_" + "/../../escape" would resolve.
    ads.Write("ad_/inner.txt", "inner");
    fs::create_symlink(ads.root() / "secret.txt", ads.dir() / "link.txt");
    if (GetParam() == AdHost::ours) {
      ours = std::make_unique<ff::adserver::AdServer>(ads.dir().string());
      port = ours->Start();
    } else {
      nginx = std::make_unique<fftest::NginxHouseAds>();
      port = nginx->Start(ads.dir(), ads.root() / "nginx");
      ASSERT_GT(port, 0) << nginx->why();
    }
    ASSERT_GT(port, 0);
  }

  AdFolder ads;
  std::unique_ptr<ff::adserver::AdServer> ours;
  std::unique_ptr<fftest::NginxHouseAds> nginx;
  int port = -1;
};

std::string HostName(const ::testing::TestParamInfo<AdHost>& info) {
  return info.param == AdHost::ours ? "OurServer" : "Nginx";
}

TEST_P(AdFolderPathsThread, TheAdPageIsTheSizedOneOrIndexAndNothingOutsideTheFolderIsServed) {
  const std::string abs = (ads.root() / "escape").string();
  struct Case {
    std::string target;
    const char* body;  // the body served; nullptr: refused (a 4xx, nothing of the file)
  };
  const Case cases[] = {
      {"/get_ads?placementwidth=320&placementheight=50", "<p>banner page</p>"},
      {"/get_ads?placementwidth=300&placementheight=250", "<p>index page</p>"},
      {"/get_ads?placementheight=50", "<p>index page</p>"},
      {"/get_ads", "<p>index page</p>"},
      // Placement numbers that climb out fall back to index.html.
      {"/get_ads?placementwidth=/../../escape&placementheight=1", "<p>index page</p>"},
      {"/get_ads?placementwidth=%2F..%2F..%2Fescape&placementheight=1", "<p>index page</p>"},
      {"/get_ads?placementwidth=%2f%2e%2e%2f%2e%2e%2fescape&placementheight=1", "<p>index page</p>"},
      {"/get_ads?placementwidth=" + abs + "&placementheight=1", "<p>index page</p>"},
      {"/pic.png", "not really a png"},
      {"/sub/inner.txt", "inner"},
      {"/../secret.txt", nullptr},
      {"/%2e%2e/secret.txt", nullptr},
      {"/%2E%2E%2Fsecret.txt", nullptr},
      {"/sub/../../secret.txt", nullptr},
      {"/sub/%2e%2e/%2e%2e/secret.txt", nullptr},
      {"/" + (ads.root() / "secret.txt").string(), nullptr},
      {"/link.txt", nullptr},  // a link that leads out of the folder
      {"/sub", nullptr},       // a folder is no file
      {"/nothing.png", nullptr},
  };
  httplib::Client cli("127.0.0.1", port);
  cli.set_url_encode(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto res = cli.Get(c.target.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("secret"), std::string::npos);
    if (c.body) {
      EXPECT_EQ(res->status, 200);
      EXPECT_EQ(res->body, c.body);
    } else {
      EXPECT_GE(res->status, 400);
      EXPECT_LT(res->status, 500);
    }
  }
  auto pic = cli.Get("/pic.png");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
  auto page = cli.Get("/get_ads");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");

  // Without index.html only the sized page is left.
  fs::remove(ads.dir() / "index.html");
  auto none = cli.Get("/get_ads?placementwidth=300&placementheight=250");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
  auto banner = cli.Get("/get_ads?placementwidth=320&placementheight=50");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->body, "<p>banner page</p>");
}

INSTANTIATE_TEST_SUITE_P(Servers, AdFolderPathsThread, ::testing::Values(AdHost::ours, AdHost::nginx), HostName);

}  // namespace
