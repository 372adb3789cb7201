// The house-ad panel over the host's real web view, asking a real server on 127.0.0.1: the
// request as the server receives it, which answers the panel shows, and what a served page's
// landing-page message opens. Frames run until the results arrive, within a deadline. The house
// ads are served twice over: by our own server and by nginx with content/house_ads/nginx.conf,
// the way they are served in production (skipped when nginx is not installed).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/settings.h"
#include "crosspromo/ui_ads.h"
#include "host/adserver/ad_server.h"
#include "host/web/web_view_host.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "platform/world.h"
#include "tests/support/nginx_house_ads.h"
#include "tests/support/temp_dir.h"

namespace fftest {
namespace {

using Strings = std::vector<std::string>;

constexpr float kDt = 1.f / 60.f;
// The merge screen's size of panel, away from the screen's corner.
constexpr ff::Rect kPanel{100, 400, 300, 250};
constexpr double kDeadline = 5;  // seconds of wall time for an answer from 127.0.0.1

ff::DeviceFacts StandardFacts() {
  ff::DeviceFacts f;
  f.os = "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))";
  f.model = "Phone 7 (Lite)";
  f.deviceId = "1f0c2d3e-4a5b-4c6d-8e7f-001122334455";
  f.productName = "Fleetforge";
  f.packageId = "com.fleetforge.game";
  f.version = "0.1.0";
  return f;
}

// A port on 127.0.0.1 nothing listens on: bound once by the system's choice, then closed.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// A page of the size the panel shows: block links stacked top to bottom, each a third of the
// frame high (83 logical px), carrying its label as text.
std::string LinksPage(const std::vector<std::pair<std::string, std::string>>& links, const std::string& head = "") {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head +
      "<style>body{margin:0;background-color:#203040;color:#ffffff;font-size:12px}"
      "a{display:block;height:31px;color:#ffffff;text-decoration:none}</style></head><body>";
  for (const auto& [href, label] : links) html += "<a href=\"" + href + "\">" + label + "</a>";
  return html + "</body></html>";
}

// Who serves the house-ad folder.
enum class AdHost { ours, nginx };

std::string AdHostName(const ::testing::TestParamInfo<AdHost>& info) {
  return info.param == AdHost::ours ? "OurServer" : "Nginx";
}

class PanelThread : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::Log::SetStderr(false);
    savedFacts_ = ff::System::Facts();
    ff::System::SetFacts(StandardFacts());
    ff::System::ClearOpened();
    ff::System::SetClipboard("");
    ff::Input::Reset();
    std::filesystem::create_directories(Ads());
    web_ = std::make_unique<ff::host::web::ScopedWebBackend>(QuickFetch());
    world_ = std::make_unique<ff::World>();
  }
  void TearDown() override {
    world_.reset();  // the views before their backend
    web_.reset();
    VexoAds::InstallSettings(nullptr);
    ff::System::SetFacts(savedFacts_);
    ff::System::ClearOpened();
    ff::System::SetClipboard("");
    ff::Input::Reset();
    ff::Log::SetStderr(true);
  }

  static ff::host::web::FetchOptions QuickFetch() {
    ff::host::web::FetchOptions o;
    o.connectTimeoutMs = 2000;
    o.readTimeoutMs = 2000;
    return o;
  }

  std::filesystem::path Ads() const { return tmp_.path() / "ads"; }
  void WriteAd(const std::string& name, const std::string& text) const {
    std::ofstream(Ads() / name, std::ios::binary) << text;
  }
  // The house ads of the test's folder served by host; the port, or -1.
  int StartAdServer(AdHost host) {
    if (host == AdHost::ours) {
      server_ = std::make_unique<ff::adserver::AdServer>(Ads().string());
      return server_->Start();
    }
    nginx_ = std::make_unique<fftest::NginxHouseAds>();
    const int port = nginx_->Start(Ads(), tmp_.path() / "nginx");
    if (port < 0) ADD_FAILURE() << nginx_->why();
    return port;
  }
  // Every target the server was asked for, oldest first.
  Strings Asked() const {
    if (server_) return server_->Requests();
    if (nginx_) return nginx_->Requests();
    return {};
  }

  void Install(int port, int width = 300, int height = 250, bool debug = false) {
    auto s = std::make_shared<VexoAds::Settings>();
    s->server = "http://127.0.0.1:" + std::to_string(port);
    s->publisherId = "pub-1";
    s->panel.width = width;
    s->panel.height = height;
    s->panel.isDebug = debug;
    VexoAds::InstallSettings(s);
  }

  // The panel at kPanel under a canvas, enabled (so asking at once); one frame has run.
  VexoAds::UIAds* Build() {
    world_->BeginBatch();
    ff::GameObject* canvas = ff::Canvas::Create("Canvas")->gameObject();
    ff::GameObject* go = world_->CreateObject("UIAds", canvas);
    ff::UiRect(go)->Place({0, 0}, {kPanel.x, kPanel.y}, {kPanel.w, kPanel.h}, {0, 0});
    go->AddComponent<ff::UIImage>();
    panel_ = go->AddComponent<VexoAds::UIAds>();
    world_->EndBatch();
    Frame();
    return panel_;
  }

  void Frame() {
    ff::Input::BeginFrame(kDt);
    world_->Frame(kDt);
  }
  void SetPanelActive(bool on) {
    panel_->gameObject()->SetActive(on);
    Frame();
  }
  void Tap(ff::Vector2 at) {
    ff::Input::BeginFrame(kDt);
    ff::Input::FeedPointerDown(at);
    world_->Frame(kDt);
    ff::Input::BeginFrame(kDt);
    ff::Input::FeedPointerUp(at);
    world_->Frame(kDt);
  }

  // Frames until done() holds; a failure naming what did not come within the deadline. The
  // short pause between frames leaves the fetch workers and the server their turn.
  template <class Pred>
  ::testing::AssertionResult FramesUntil(Pred done, const std::string& what, double seconds = kDeadline) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return ::testing::AssertionFailure() << what << ": not within " << seconds << " s";
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionSuccess();
  }

  size_t Received() const { return Asked().size(); }
  std::string Toast() const {
    const ff::ViewSystem* views = ff::ViewSystem::current();
    if (!views) return {};
    auto t = views->CurrentToast();
    return t.visible ? std::string(t.text) : std::string();
  }

  // What the frame paints of the page: texts with marker in them, and whether every one lies
  // inside the panel's rectangle and is clipped to it.
  struct Painted {
    int texts = 0;
    bool inside = true;
  };
  Painted PaintedPage(const std::string& marker) {
    ff::BuildDrawList(*world_, list_);
    Painted p;
    auto within = [](const ff::Rect& r) {
      return r.x >= kPanel.x - 0.5f && r.y >= kPanel.y - 0.5f && r.x + r.w <= kPanel.x + kPanel.w + 0.5f &&
             r.y + r.h <= kPanel.y + kPanel.h + 0.5f;
    };
    for (const ff::DrawItem& it : list_.items()) {
      if (it.kind != ff::DrawKind::Text) continue;
      const ff::TextCommand& t = list_.texts()[it.index];
      if (t.text.find(marker) == std::string_view::npos) continue;
      ++p.texts;
      const ff::Rect* clip = list_.ClipOf(it);
      if (!clip || !within(*clip) || !kPanel.Contains(t.rect.Centre())) p.inside = false;
    }
    return p;
  }
  bool PageShowing(const std::string& marker) {
    const ff::WebView* v = panel_->webView();
    return v && v->Visible() && PaintedPage(marker).texts > 0;
  }

  ff::test::TempDir tmp_;
  std::unique_ptr<ff::adserver::AdServer> server_;
  std::unique_ptr<fftest::NginxHouseAds> nginx_;
  std::unique_ptr<ff::host::web::ScopedWebBackend> web_;
  std::unique_ptr<ff::World> world_;
  VexoAds::UIAds* panel_ = nullptr;
  ff::DrawList list_;
  ff::DeviceFacts savedFacts_;
};

// The panel against each server of the house ads.
class PanelServerThread : public PanelThread, public ::testing::WithParamInterface<AdHost> {
 protected:
  void SetUp() override {
    PanelThread::SetUp();
    if (GetParam() == AdHost::nginx && fftest::NginxHouseAds::Binary().empty())
      GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh installs it): the nginx case is skipped";
  }
  int StartAdServer() { return PanelThread::StartAdServer(GetParam()); }
};

// ---- the request ----

struct QueryCase {
  const char* name;
  int width, height;
  ff::DeviceFacts facts;
  const char* target;  // path and query as the server receives them
};

TEST_P(PanelServerThread, TheServerReceivesThePlacementTheEscapedFactsAndTheChannelByteForByte) {
  WriteAd("index.html", LinksPage({{"#", "ad"}}));
  const int port = StartAdServer();
  ASSERT_GT(port, 0);
  ff::DeviceFacts odd = StandardFacts();
  odd.model = "Pixel+ 8a/Pro [EU]";          // reserved characters go as they are
  odd.productName = "Fleetforge Ünïon";      // each UTF-8 byte escaped, upper-case hex
  odd.version = "2.0%rc 1";                  // the percent itself escaped
  const QueryCase cases[] = {
      {"a 320x50 banner", 320, 50, StandardFacts(),
       "/get_ads?placementwidth=320&placementheight=50"
       "&os=Linux%206.1.0%20(Debian%20GNU/Linux%2012%20(bookworm))"
       "&devicemodel=Phone%207%20(Lite)&idfa="
       "&deviceid=1f0c2d3e-4a5b-4c6d-8e7f-001122334455"
       "&appname=Fleetforge&bundle=com.fleetforge.game&appversion=0.1.0"
       "&publisher_id=pub-1&channel=VEXO-SDK%3A320x50"},
      {"the shipped 300x250 with odd facts", 300, 250, odd,
       "/get_ads?placementwidth=300&placementheight=250"
       "&os=Linux%206.1.0%20(Debian%20GNU/Linux%2012%20(bookworm))"
       "&devicemodel=Pixel+%208a/Pro%20[EU]&idfa="
       "&deviceid=1f0c2d3e-4a5b-4c6d-8e7f-001122334455"
       "&appname=Fleetforge%20%C3%9Cn%C3%AFon&bundle=com.fleetforge.game&appversion=2.0%25rc%201"
       "&publisher_id=pub-1&channel=VEXO-SDK%3A300x250"},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ff::System::SetFacts(c.facts);
    Install(port, c.width, c.height, /*debug=*/true);
    const size_t before = Received();
    world_.reset();  // a fresh panel takes its placement size from the settings
    world_ = std::make_unique<ff::World>();
    Build();
    ASSERT_TRUE(FramesUntil([&] { return Received() > before; }, "the ad request at the server"));
    const Strings got = Asked();
    ASSERT_EQ(got.size(), before + 1) << "one request per load";
    EXPECT_EQ(got.back(), c.target);
    // What debug mode copies is the address the server was asked at.
    EXPECT_EQ(ff::System::Clipboard(), "http://127.0.0.1:" + std::to_string(port) + c.target);
    ASSERT_TRUE(FramesUntil([&] { return Toast() == "Ad loaded!"; }, "the loaded toast"));
  }
}

// ---- which answers show ----

// Answers /get_ads with the status the test sets and an HTML page either way, so only the
// panel's reading of the status keeps a page off the screen; records what it was asked.
class ScriptedServer {
 public:
  ScriptedServer() {
    server_.Get("/get_ads", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      targets_.push_back(req.target);
      res.status = status_;
      res.set_content(LinksPage({{"#", "Marker" + std::to_string(status_)}}), "text/html; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ScriptedServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  void SetStatus(int s) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = s;
  }
  size_t Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_.size();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  int status_ = 200;
  Strings targets_;
};

TEST_F(PanelThread, A200PageShowsInsideThePanelAnythingElseIsNeverShown) {
  ScriptedServer scripted;
  ASSERT_GT(scripted.port(), 0);
  const int closed = ClosedPort();
  ASSERT_GT(closed, 0);
  struct Case {
    const char* name;
    int status;  // what the server answers; 0: nothing listens on the port
    bool shown;
  };
  const Case cases[] = {
      {"200", 200, true},
      {"404 with an HTML body", 404, false},
      {"503 with an HTML body", 503, false},
      {"a closed port", 0, false},
      {"200 again after the failures", 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.reset();  // a fresh panel: no earlier page in its view
    world_ = std::make_unique<ff::World>();
    if (c.status) scripted.SetStatus(c.status);
    Install(c.status ? scripted.port() : closed, 300, 250, /*debug=*/true);
    const size_t before = scripted.Received();
    Build();
    const std::string expected = c.status == 200 ? "Ad loaded!" : "No Ads! code :" + std::to_string(c.status);
    ASSERT_TRUE(FramesUntil([&] { return Toast() == expected; }, "the toast \"" + expected + "\""));
    EXPECT_EQ(scripted.Received(), before + (c.status ? 1u : 0u));
    // Past the fade, then what a player sees.
    for (int i = 0; i < 30; ++i) Frame();
    const std::string marker = "Marker" + std::to_string(c.status);  // litehtml paints word by word
    const Painted p = PaintedPage(marker);
    EXPECT_EQ(panel_->webView()->Visible(), c.shown);
    EXPECT_EQ(panel_->noAds(), !c.shown);
    if (c.shown) {
      EXPECT_GT(p.texts, 0) << "the page's text is painted";
      EXPECT_TRUE(p.inside) << "inside the panel's rectangle and clipped to it";
    } else {
      EXPECT_EQ(PaintedPage("Marker").texts, 0) << "nothing of the page is painted";
    }
    // Asked to show anyway, a panel without an ad stays empty.
    panel_->ShowAd();
    Frame();
    EXPECT_EQ(panel_->webView()->Visible(), c.shown);
  }
}

// ---- the landing page ----

constexpr const char* kLanding = "vexo://landing-page?url=http%3A%2F%2F127.0.0.1%3A8%2Fapp%3Fref%3Dpanel";
constexpr const char* kLandingOpened = "http://127.0.0.1:8/app?ref=panel";

TEST_P(PanelServerThread, EnabledThreeTimesThePanelAsksThreeTimesAndOneTapOpensTheLandingPageOnce) {
  WriteAd("index.html", LinksPage({{kLanding, "Tidepool top"}, {kLanding, "Tidepool middle"}, {kLanding, "Tidepool end"}}));
  const int port = StartAdServer();
  ASSERT_GT(port, 0);
  Install(port);
  Build();
  ASSERT_TRUE(FramesUntil([&] { return PageShowing("Tidepool"); }, "the first page shown"));
  for (size_t n = 2; n <= 3; ++n) {
    SetPanelActive(false);
    EXPECT_FALSE(panel_->webView()->Visible()) << "disabled, the panel hides its page";
    SetPanelActive(true);
    ASSERT_TRUE(FramesUntil([&] { return Received() == n && PageShowing("Tidepool"); },
                            "request " + std::to_string(n) + " answered and shown"));
  }
  const Strings got = Asked();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], got[0]);
  EXPECT_EQ(got[2], got[0]);
  EXPECT_EQ(got[0].rfind("/get_ads?placementwidth=300&placementheight=250&", 0), 0u) << got[0];
  EXPECT_TRUE(ff::System::OpenedURLs().empty()) << "nothing opens by itself";

  Tap(kPanel.Centre());
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{kLandingOpened}) << "decoded, opened once";
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(ff::System::OpenedURLs().size(), 1u);
  EXPECT_EQ(Received(), 3u) << "the tap was a message, not a navigation of the view";
}

TEST_P(PanelServerThread, APageThatRefreshesToTheLandingPageOpensItOnce) {
  WriteAd("index.html",
          LinksPage({{"#", "Tidepool"}}, std::string("<meta http-equiv=\"refresh\" content=\"0;url=") + kLanding + "\">"));
  const int port = StartAdServer();
  ASSERT_GT(port, 0);
  Install(port);
  Build();
  ASSERT_TRUE(FramesUntil([&] { return !ff::System::OpenedURLs().empty(); }, "the landing page opened"));
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{kLandingOpened});
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{kLandingOpened}) << "once, not again";
  EXPECT_TRUE(PageShowing("Tidepool")) << "the page stays";
  EXPECT_EQ(Received(), 1u);
}

TEST_P(PanelServerThread, AnOrdinaryLinkOnTheShownPageOpensOutsideTheGameNotInThePanel) {
  WriteAd("index.html", LinksPage({{"https://example.com/store?id=7", "Tidepool store"}}));
  const int port = StartAdServer();
  ASSERT_GT(port, 0);
  Install(port);
  Build();
  ASSERT_TRUE(FramesUntil([&] { return PageShowing("Tidepool"); }, "the page shown"));
  Tap({kPanel.Centre().x, kPanel.y + 40});
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{"https://example.com/store?id=7"});
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Received(), 1u) << "the panel's view was not sent anywhere";
  EXPECT_TRUE(PageShowing("Tidepool")) << "the ad stays";
}

TEST_P(PanelServerThread, ALandingPageThatIsNoWebAddressOpensNothing) {
  // Three rows: two landing pages the system must refuse, then a good one that shows the taps land.
  WriteAd("index.html", LinksPage({{"vexo://landing-page?url=file%3A%2F%2F%2Fetc%2Fpasswd", "Tidepool file"},
                                   {"vexo://landing-page?url=javascript%3Aalert(document.cookie)", "Tidepool script"},
                                   {kLanding, "Tidepool good"}}));
  const int port = StartAdServer();
  ASSERT_GT(port, 0);
  Install(port);
  Build();
  ASSERT_TRUE(FramesUntil([&] { return PageShowing("Tidepool"); }, "the page shown"));
  for (int i = 0; i < 30; ++i) Frame();  // past the fade
  ff::Log::StartCapture();
  const float rowH = kPanel.h / 3;
  Tap({kPanel.Centre().x, kPanel.y + rowH * 0.5f});
  Tap({kPanel.Centre().x, kPanel.y + rowH * 1.5f});
  ff::Log::StopCapture();
  EXPECT_TRUE(ff::System::OpenedURLs().empty()) << "a file: or javascript: address is not opened";
  EXPECT_TRUE(ff::Log::Captured("OpenURL refused (not an http or https address): file:///etc/passwd"));
  EXPECT_TRUE(ff::Log::Captured("OpenURL refused (not an http or https address): javascript:alert(document.cookie)"));
  Tap({kPanel.Centre().x, kPanel.y + rowH * 2.5f});
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{kLandingOpened}) << "the third row's tap lands";
}

INSTANTIATE_TEST_SUITE_P(Servers, PanelServerThread, ::testing::Values(AdHost::ours, AdHost::nginx), AdHostName);

}  // namespace
}  // namespace fftest
