// The host's web view against real HTTP servers on 127.0.0.1: our house-ad server on a folder of
// the test's own, and test servers for slow, redirecting and odd answers. Every fetch runs on the
// web view's workers, hence "Thread" in the suite names (the thread checker runs them).
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "host/web/fetcher.h"
#include "platform/log.h"
#include "platform/system.h"
#include "tests/host/web/self_signed.h"
#include "tests/support/alloc_count.h"
#include "tests/host/web/web_view_support.h"

namespace {

using fftest::AdFolder;
using fftest::kPanel;
using fftest::WebViewWorld;

// Tests tap these links by position, so the layout matters: no body margin and two blocks of 40
// CSS px, stacked. At the 2.625 units per CSS px the picture test measures, the first link covers
// 0 to 105 units below the panel's top and the second 105 to 210. The HTML parser turns &amp; into
// &, while the percent escapes are data that must come through untouched. SetUp puts a real port
// in place of PORT.
const char* kLinkPage = R"(<html><body style="margin:0">
<a href="vexo://landing-page?url=https%3A%2F%2Fexample.com%2Fapp&amp;from=panel%201&amp;flag"
   style="display:block; height:40px; background-color:#203040; color:#fff">Get the app</a>
<a href="http://127.0.0.1:PORT/second.html" style="display:block; height:40px">Second page</a>
</body></html>)";

// A test server with handlers of the test's own, on a free port of 127.0.0.1.
class TestServer {
 public:
  // Handlers are registered here before Start, since requests can arrive as soon as it returns.
  httplib::Server server;
  int port = -1;
  // Binds on the calling thread, so port is known before the listening thread exists and Url can
  // be used right after. The loop then waits for the server to run, 500 turns of 2 ms at most,
  // about a second.
  void Start() {
    port = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // stop makes listen_after_bind return, which lets the join end. Destroying a thread that is
  // still joinable would terminate the process; the joinable check covers a server that was never
  // started.
  ~TestServer() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

 private:
  std::thread thread_;
};

// A socket on a free port of 127.0.0.1; listening (connections wait in its backlog and nobody
// answers) or not (connections are refused once it is closed).
class RawPort {
 public:
  // Binding to port 0 lets the kernel pick a free one, and getsockname reads back which. With
  // listening true the kernel completes connections into the backlog by itself, so a client
  // connects, sends its request and then waits until its read timeout.
  explicit RawPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    // The socket address holds the port in network byte order; without ntohs the URL built from it
    // would name another port.
    port = ntohs(a.sin_port);
    if (listening) ::listen(fd_, 8);
  }
  ~RawPort() { Close(); }
  // May be called more than once: fd_ becomes -1 after the first close, so the destructor does not
  // close a descriptor number the process may have given to something else by then.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port = 0;

 private:
  int fd_ = -1;
};

// Each test gets its own folder, house-ad server and backend, as gtest builds a new fixture for
// each one. Members are destroyed in reverse order: the backend goes first, then the server, then
// the folder it reads. A test's WebViewWorld is a local of the test body, so its view is gone
// before the backend that made it.
class WebViewThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list of opened URLs is static and outlives a single test, and tests compare the whole
    // list.
    ff::System::ClearOpened();
    ads.Write("index.html", R"(<html><head><title>House ad</title></head><body style="margin:0; background-color:#0d3d52; color:#ffffff">
<p style="font-size:20px; margin:10px">Tidepool Tiles</p><p style="margin:10px">Slide the shells</p></body></html>)");
    ads.Write("second.html", "<html><body><p>Second page</p></body></html>");
    std::string links = kLinkPage;
    // The port is unknown until Start has returned, so the page is first written with port 0 and
    // then overwritten with the real one.
    links.replace(links.find("PORT"), 4, "0");
    ads.Write("links.html", links);
    server = std::make_unique<ff::adserver::AdServer>(ads.dir().string());
    port = server->Start();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against port 0 or
    // -1.
    ASSERT_GT(port, 0);
    // The link page points at this server's own port.
    links = kLinkPage;
    links.replace(links.find("PORT"), 4, std::to_string(port));
    ads.Write("links.html", links);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  // Counts exact matches of the whole target, query included: "/get_ads?x=1" does not count for
  // "/get_ads". Tests that care about a single step take the count before it and compare
  // afterwards.
  size_t RequestsFor(const std::string& target) const {
    auto r = server->Requests();
    return static_cast<size_t>(std::count(r.begin(), r.end(), target));
  }

  AdFolder ads;
  std::unique_ptr<ff::adserver::AdServer> server;
  int port = -1;
  // The short connect and read timeouts of 1500 ms let a server that says nothing fail well inside
  // the 6 s that LoadAndWait allows.
  ff::host::web::WebBackend backend{fftest::QuickFetch()};
};

TEST_F(WebViewThreadTest, AnAdPageIsReportedWith200AndPaintsItsTextInsideTheFrame) {
  WebViewWorld w(backend);
  // The folder has no page for this placement size, so the server answers with index.html.
  ASSERT_TRUE(w.LoadAndWait(Url("/get_ads?placementwidth=320&placementheight=50")));
  EXPECT_EQ(w.finished, std::vector<int>{200});
  w.view->Show(0);
  w.Frame();
  const ff::DrawList& list = w.Paint();
  EXPECT_NE(w.PaintedText().find("Tidepool Tiles"), std::string::npos) << w.PaintedText();
  EXPECT_NE(w.PaintedText().find("Slide the shells"), std::string::npos);
  int pageItems = 0;
  for (const ff::DrawItem& it : list.items()) {
    const ff::Rect* clip = list.ClipOf(it);
    // A command without a clip could paint over the game's own screen, so having none is a failure
    // in itself, before the bounds are looked at.
    ASSERT_NE(clip, nullptr) << "every command of the page is clipped";
    EXPECT_TRUE(clip->x >= kPanel.x && clip->y >= kPanel.y && clip->x + clip->w <= kPanel.x + kPanel.w &&
                clip->y + clip->h <= kPanel.y + kPanel.h);
    ++pageItems;
  }
  // Keeps the loop above from passing on an empty or nearly empty list.
  EXPECT_GE(pageItems, 3);
  for (const ff::TextCommand& t : list.texts()) {
    EXPECT_TRUE(kPanel.Contains({t.rect.x, t.rect.y})) << t.text;
    // The second paragraph has no font size of its own, so it gets the default of 16 CSS px: 16 *
    // 2.625 = 42, just over the bound. The first, at 20 CSS px, comes to 52.5.
    EXPECT_GE(t.fontSize, 40.f) << "16 CSS px read as body text on the phone";
  }
  // The page's own background, not the default white, fills the frame.
  bool pageBackground = false;
  // The blue channel tells the two apart: 0x52 / 255 is about 0.32, where white has 1. The width
  // check, with one unit of slack for rounding, rules out a narrower box of the same colour.
  for (const ff::QuadCommand& q : list.quads())
    pageBackground |= std::abs(q.color.b - 0x52 / 255.f) < 0.01f && q.size.x >= kPanel.w - 1;
  EXPECT_TRUE(pageBackground);
}

TEST_F(WebViewThreadTest, StatusIsTheServersOrZeroWithoutAnAnswer) {
  AdFolder empty;
  // A second house-ad server on a folder with no pages: even /get_ads has nothing to serve there
  // and answers 404.
  ff::adserver::AdServer none(empty.dir().string());
  int nonePort = none.Start();
  ASSERT_GT(nonePort, 0);
  struct Case {
    std::string url;
    int status;
  };
  std::vector<Case> cases{
      {Url("/get_ads?placementwidth=1&placementheight=1"), 200},
      {Url("/missing.html"), 404},
      {"http://127.0.0.1:" + std::to_string(nonePort) + "/get_ads?placementwidth=320", 404},
      {"ftp://127.0.0.1/get_ads", 0},
  };
  // Binding and then closing yields a port number that was free a moment ago and has no listener,
  // so a connection to it is refused at once.
  RawPort closed(false);
  closed.Close();
  // Must stay open until the loop is done; its backlog is what accepts the connection that then
  // gets no answer.
  RawPort silent(true);
  cases.push_back({"http://127.0.0.1:" + std::to_string(closed.port) + "/get_ads", 0});   // refused
  cases.push_back({"http://127.0.0.1:" + std::to_string(silent.port) + "/get_ads", 0});   // timed out
  for (const Case& c : cases) {
    // A new world for each case starts with an empty finished list, so comparing the whole vector
    // also checks that the load was reported exactly once.
    WebViewWorld w(backend);
    ASSERT_TRUE(w.LoadAndWait(c.url)) << c.url;
    EXPECT_EQ(w.finished, std::vector<int>{c.status}) << c.url;
  }
}

TEST_F(WebViewThreadTest, TheServerGetsThePathAndQueryByteForByte) {
  // Mixes escapes with characters that a URL library might encode, decode or normalise, such as
  // brackets, quotes, semicolons and an empty value. A client that parsed the URL and wrote it out
  // again would fail the comparison.
  const std::string target =
      "/get_ads?placementwidth=320&placementheight=50&os=Linux%206.1%20(Debian%2012)&devicemodel=Phone%207%20(Lite)"
      "&idfa=&deviceid=3f2a-9c&appname=Fleetforge&bundle=com.example.fleetforge&appversion=0.1.0"
      "&publisher_id=pub-1&channel=VEXO-SDK%3A320x50&odd='a',b;c+d!*@:/=$";
  WebViewWorld w(backend);
  // Capture has to start before the load, as the line looked for below is written while it runs.
  ff::Log::StartCapture();
  ASSERT_TRUE(w.LoadAndWait(Url(target)));
  ff::Log::StopCapture();
  EXPECT_EQ(w.finished, std::vector<int>{200});
  ASSERT_FALSE(server->Requests().empty());
  EXPECT_EQ(server->Requests().front(), target);
  EXPECT_TRUE(ff::Log::Captured("web view: load " + Url("/get_ads")));
  EXPECT_FALSE(ff::Log::Captured("3f2a-9c")) << "the device's id stays out of the log";
}

TEST_F(WebViewThreadTest, ATappedSchemeLinkGivesOneMessageWithTheArgumentsAsWritten) {
  WebViewWorld w(backend);
  ASSERT_TRUE(w.LoadAndWait(Url("/links.html")));
  w.view->Show(0);
  w.Frame();
  // In CSS px this is about 23 across and 15 down, well inside the first link.
  w.Tap({kPanel.x + 60, kPanel.y + 40});  // inside the first link's 40 CSS px band
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].scheme, "vexo");
  EXPECT_EQ(w.messages[0].path, "landing-page");
  // The keys are split at & after the HTML entity has been resolved, the values keep their percent
  // escapes, and an argument without an equals sign is present with an empty value.
  std::map<std::string, std::string> want{{"url", "https%3A%2F%2Fexample.com%2Fapp"}, {"from", "panel%201"}, {"flag", ""}};
  EXPECT_EQ(w.messages[0].args, want);
  EXPECT_TRUE(ff::System::OpenedURLs().empty()) << "a scheme message is the game's to act on";
  // A few more frames give a wrongly started load the chance to finish and show up in the count.
  w.Settle(5);
  EXPECT_EQ(w.finished.size(), 1u) << "a message loads nothing";
}

TEST_F(WebViewThreadTest, ATapNeedsAShownViewAndDoesNotReachTheGameBehind) {
  WebViewWorld w(backend);
  // A button of the game under the panel's holder: it must not see taps the view takes.
  int gameClicks = 0;
  // A full-screen button that becomes the holder's parent. Children lie over their parent, so the
  // view is in front and the button gets the taps the view leaves alone.
  auto* below = w.holder->world().CreateObject("Behind", w.canvas);
  below->AddComponent<ff::RectTransform>()->Place({0, 0}, {0, 0}, {1080, 1920}, {0, 0});
  below->AddComponent<ff::UIImage>();
  below->AddComponent<ff::Button>()->AddListener([&] { ++gameClicks; });
  w.holder->SetParent(below, false);
  // Positions are relative to the parent, which has just changed. The button covers 1080x1920 from
  // the origin, so the same numbers put the panel where it was.
  w.holder->GetComponent<ff::RectTransform>()->Place({0, 0}, {kPanel.x, kPanel.y}, {kPanel.w, kPanel.h}, {0, 0});
  ASSERT_TRUE(w.LoadAndWait(Url("/links.html")));
  const ff::Vector2 onLink{kPanel.x + 60, kPanel.y + 40};
  w.Tap(onLink);  // never shown
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(gameClicks, 1);
  w.view->Show(0);
  w.Tap(onLink);  // in the frame right after Show
  EXPECT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(gameClicks, 1) << "the view took the tap";
  // Hiding with no fade must stop the view from taking taps at once: the next one goes to the
  // button, with no frame run in between beyond those of the tap itself.
  w.view->Hide(0);
  w.Tap(onLink);
  EXPECT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(gameClicks, 2);
}

TEST_F(WebViewThreadTest, TapsAreTakenOverTheFrameTheGameSetNotTheHoldersRectangle) {
  // The holder is a 100x100 square at the origin, far from kPanel, which starts at y 1500. The two
  // areas do not overlap, so each tap below can only belong to one of them.
  WebViewWorld w(backend, {0, 0, 100, 100});
  int gameClicks = 0;
  auto* below = w.world.CreateObject("Behind", w.canvas);
  below->AddComponent<ff::RectTransform>()->Place({0, 0}, {0, 0}, {1080, 1920}, {0, 0});
  below->AddComponent<ff::UIImage>();
  below->AddComponent<ff::Button>()->AddListener([&] { ++gameClicks; });
  // Sibling 0 is drawn first, which puts the button beneath the holder although it was created
  // later.
  below->SetSiblingIndex(0);
  w.view->SetFrame(kPanel);
  ASSERT_TRUE(w.LoadAndWait(Url("/links.html")));
  w.view->Show(0);
  w.Frame();
  w.Tap({kPanel.x + 60, kPanel.y + 40});
  EXPECT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(gameClicks, 0);
  w.Tap({50, 50});  // the holder's own rectangle, outside the frame: the game's
  EXPECT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(gameClicks, 1);
  w.Frame();
  w.Paint();
  for (const ff::TextCommand& t : w.list.texts()) EXPECT_TRUE(kPanel.Contains({t.rect.x, t.rect.y})) << t.text;
}

TEST_F(WebViewThreadTest, AnOrdinaryLinkOpensOutsideOnceOrLoadsInTheView) {
  for (bool external : {true, false}) {
    SCOPED_TRACE(external ? "external" : "in the view");
    // SetUp runs once for both passes, so the URL opened in the first pass would still be listed
    // when the second expects none.
    ff::System::ClearOpened();
    WebViewWorld w(backend);
    w.view->SetOpenLinksExternally(external);
    ASSERT_TRUE(w.LoadAndWait(Url("/links.html")));
    w.view->Show(0);
    w.Frame();
    // Both passes share one server and its list of requests, hence a count taken just before the
    // tap.
    size_t before = RequestsFor("/second.html");
    // 150 / 2.625 is about 57 CSS px.
    w.Tap({kPanel.x + 60, kPanel.y + 150});  // the second link: 40 to 80 CSS px down
    if (external) {
      EXPECT_EQ(ff::System::OpenedURLs(), std::vector<std::string>{Url("/second.html")});
      w.Settle(10);
      EXPECT_EQ(RequestsFor("/second.html"), before);
      EXPECT_EQ(w.finished.size(), 1u);
    } else {
      ASSERT_TRUE(w.FramesUntil([&] { return w.finished.size() == 2; }));
      EXPECT_TRUE(ff::System::OpenedURLs().empty());
      EXPECT_EQ(RequestsFor("/second.html"), before + 1);
      EXPECT_EQ(w.finished[1], 200);
      w.Frame();
      w.Paint();
      EXPECT_NE(w.PaintedText().find("Second"), std::string::npos);
    }
    EXPECT_TRUE(w.messages.empty());
  }
}

TEST_F(WebViewThreadTest, AMetaRefreshToTheSchemeSendsAMessageAfterItsDelay) {
  // A delay of 0 with a bare URL. The next page has a capital R in the attribute, a fractional
  // delay, a space and a quoted URL, so the two together cover the spellings the parser must
  // accept.
  ads.Write("now.html", R"(<html><head><meta http-equiv="refresh" content="0;url=vexo://landing-page?url=https%3A%2F%2Fexample.com%2Fnow"></head><body>x</body></html>)");
  ads.Write("later.html", R"(<html><head><meta http-equiv="Refresh" content="0.5; URL='vexo://closed?why=timeout'"></head><body>x</body></html>)");
  {
    WebViewWorld w(backend);
    ASSERT_TRUE(w.LoadAndWait(Url("/now.html")));
    // The refresh does not fire from within the load's report; it takes one more frame, even with
    // a delay of 0.
    w.Frame();
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0].path, "landing-page");
    EXPECT_EQ(w.messages[0].args.at("url"), "https%3A%2F%2Fexample.com%2Fnow");
    w.Settle(10);
    EXPECT_EQ(w.messages.size(), 1u) << "one refresh, one message";
  }
  {
    WebViewWorld w(backend);
    ASSERT_TRUE(w.LoadAndWait(Url("/later.html")));
    // These loops do not sleep, so the delay is counted in the dt given to Frame and not in wall
    // time. The 0.5 s fall between the two checks with 0.1 s to spare on the far side and 0.2 s on
    // the near one.
    for (int i = 0; i < 24; ++i) w.Frame(0.0125f);  // 0.3 s
    EXPECT_TRUE(w.messages.empty());
    for (int i = 0; i < 24; ++i) w.Frame(0.0125f);  // 0.6 s
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0].path, "closed");
    EXPECT_EQ(w.messages[0].args.at("why"), "timeout");
  }
}

TEST_F(WebViewThreadTest, ANewerLoadDropsTheOlderResult) {
  // The two paths answer with different statuses, so the number reported tells which load it came
  // from. The page text then confirms that the same load was painted.
  TestServer slow;
  slow.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    res.status = 404;
    res.set_content("<p>slow</p>", "text/html");
  });
  slow.server.Get("/fast", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<p>fast</p>", "text/html");
  });
  slow.Start();
  struct Case {
    const char* first;
    const char* second;
    // Both orders matter. With the slow load first, its late answer must not replace the newer
    // page; with the fast one first, its early answer must not be reported while the newer load is
    // still under way.
    int status;
  } cases[] = {{"/slow", "/fast", 200}, {"/fast", "/slow", 404}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    WebViewWorld w(backend);
    w.view->Load(slow.Url(c.first));
    w.view->Load(slow.Url(c.second));
    ASSERT_TRUE(w.FramesUntil([&] { return !w.finished.empty(); }));
    // 700 ms outlast the slow handler's 400 ms, so a dropped answer that still got through would
    // land in this window and add a second status.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < end) {
      w.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(w.finished, std::vector<int>{c.status});
    w.view->Show(0);
    w.Frame();
    w.Paint();
    // The slow page comes with a 404 and is painted all the same: an HTML body is laid out
    // whatever status the server gave it.
    EXPECT_EQ(w.PaintedText(), c.status == 200 ? "fast" : "slow");
  }
}

TEST_F(WebViewThreadTest, PaintsNothingWhileHiddenAndFadesOverTheGivenTime) {
  WebViewWorld w(backend);
  ASSERT_TRUE(w.LoadAndWait(Url("/get_ads")));
  w.Frame();
  EXPECT_TRUE(w.Paint().items().empty()) << "a loaded page is not shown before Show";
  EXPECT_FALSE(w.view->Visible());
  // The view's first command is its canvas, at the fade's alpha.
  auto alpha = [&]() -> float {
    const ff::DrawList& l = w.Paint();
    if (l.items().empty()) return 0.f;
    return l.quads().front().color.a;
  };
  w.view->Show(0.4f);
  EXPECT_TRUE(w.view->Visible());
  // Steps of 0.1 s in a fade of 0.4 s add 0.25 each. The fifth frame checks that the value stops
  // at 1 instead of running past it.
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.f, 1.f};
  for (float want : expected) {
    w.Frame(0.1f);
    EXPECT_NEAR(alpha(), want, 0.02f);
  }
  w.view->Hide(0.4f);
  // Visible follows the last Show or Hide at once, while the page goes on being painted until the
  // fade has ended.
  EXPECT_FALSE(w.view->Visible());
  w.Frame(0.2f);
  EXPECT_NEAR(alpha(), 0.5f, 0.02f);
  // Text has to fade along with the canvas; at full alpha it would stand out over a background
  // that is half gone.
  for (const ff::TextCommand& t : w.list.texts()) EXPECT_NEAR(t.color.a, 0.5f, 0.02f);
  w.Frame(0.2f);
  EXPECT_TRUE(w.Paint().items().empty());
  w.view->Show(0);
  w.Frame();
  EXPECT_FLOAT_EQ(alpha(), 1.f);
}

TEST_F(WebViewThreadTest, AShownPageFramesAndPaintsWithoutAllocating) {
  WebViewWorld w(backend);
  ASSERT_TRUE(w.LoadAndWait(Url("/links.html")));
  w.view->Show(0.2f);
  // 30 frames of 1/60 s make 0.5 s, past the 0.2 s fade.
  for (int i = 0; i < 30; ++i) {  // the fade ends, every buffer reaches its size
    w.Frame();
    w.Paint();
  }
  // Without text on screen, a count of zero would say nothing about painting.
  ASSERT_FALSE(w.list.texts().empty());
  const long before = fftest::AllocationCount();
  for (int i = 0; i < 60; ++i) {
    // Calls the world and the draw list directly instead of w.Frame and w.Paint, which keeps the
    // input step out of the count.
    w.world.Frame(fftest::kWebDt);
    ff::BuildDrawList(w.world, w.list);
  }
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
}

TEST_F(WebViewThreadTest, PicturesAreFetchedBesideThePageAndPaintedAsTextures) {
  // A 3x2 picture, written by SDL_image.
  {
    uint8_t px[3 * 2 * 4];
    // The values wrap: the last is 23 * 20 = 460, stored as 204. The pixels only need to exist, as
    // the test looks at sizes.
    for (size_t i = 0; i < sizeof px; ++i) px[i] = static_cast<uint8_t>(i * 20);
    // The surface borrows px and does not copy it, so px must outlive the surface. The pitch of 12
    // is 3 pixels of 4 bytes.
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(px, 3, 2, 32, 12, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(pic);
    std::filesystem::create_directories(ads.dir() / "img");
    ASSERT_EQ(IMG_SavePNG(pic, (ads.dir() / "img" / "dot.png").c_str()), 0);
    SDL_FreeSurface(pic);
  }
  ads.Write("pic.html", R"(<html><body style="margin:0"><img src="img/dot.png" width="30" height="20"></body></html>)");
  WebViewWorld w(backend);
  ASSERT_TRUE(w.LoadAndWait(Url("/pic.html")));
  // The page is reported without waiting for its pictures. This waits for the request to reach the
  // server, and Settle then allows time for the answer to be decoded and taken over in a frame.
  ASSERT_TRUE(w.FramesUntil([&] { return RequestsFor("/img/dot.png") == 1; }));
  w.Settle();
  w.view->Show(0);
  w.Frame();
  const ff::DrawList& list = w.Paint();
  // Textures are registered under "web:" and the absolute URL, so this also checks that the
  // relative src was resolved against the page's address.
  const ff::TextureId id = ff::FindTexture("web:" + Url("/img/dot.png"));
  ASSERT_NE(id, ff::kNoTexture);
  EXPECT_EQ(ff::TextureRegistry::Instance().Get(id)->width, 3);
  bool drawn = false;
  for (const ff::QuadCommand& q : list.quads())
    if (q.texture == id) {
      drawn = true;
      // The img attributes decide the size, not the 3x2 pixels of the file: 30 CSS px become 78.75
      // units, 20 become 52.5, and the centre lies at 40 + 39.375.
      EXPECT_NEAR(q.size.x, 30 * 2.625f, 0.5f);
      EXPECT_NEAR(q.size.y, 20 * 2.625f, 0.5f);
      EXPECT_NEAR(q.centre.x, kPanel.x + 15 * 2.625f, 0.5f);
    }
  EXPECT_TRUE(drawn);
}

// The process's peak resident memory so far, in MB.
long PeakMb() {
  // VmHWM is the kernel's high-water mark in kB. It does not drop when memory is freed, so a
  // picture decoded and released between two readings still shows. substr(6) skips the label, and
  // stol skips the blanks and stops before the unit.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return 0;
}

TEST_F(WebViewThreadTest, APictureDeclaringAHugeSizeIsRefusedBeforeItIsDecoded) {
  // 74 bytes whose header declares 30000x30000 px: decoded, 3.5 GB.
  std::filesystem::create_directories(ads.dir() / "img");
  // The explicit length is needed because the bytes contain zeros; built from the literal alone,
  // the string would end at the first of them.
  std::ofstream(ads.dir() / "img" / "huge.png", std::ios::binary)
      << std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x75\x30\x00\x00\x75\x30"
                     "\x08\x06\x00\x00\x00\x66\x27\xf8\xba\x00\x00\x00\x11\x49\x44\x41\x54\x78\xda\x63\x60\x18\x05"
                     "\xa3\x60\x14\x0c\x77\x00\x00\x03\xe8\x00\x01\xce\x49\x4c\x58\x00\x00\x00\x00\x49\x45\x4e\x44"
                     "\xae\x42\x60\x82",
                     74);
  ads.Write("huge.html", R"(<html><body style="margin:0"><p>art</p><img src="img/huge.png" width="30" height="20"></body></html>)");
  // Taken before the world exists, so the difference covers the whole load.
  const long before = PeakMb();
  WebViewWorld w(backend);
  ff::Log::StartCapture();
  ASSERT_TRUE(w.LoadAndWait(Url("/huge.html")));
  EXPECT_EQ(w.finished, std::vector<int>{200}) << "the page stands without its picture";
  // There is no callback for a picture, so the log line is the sign that the refusal has happened.
  // Checking memory or textures earlier would prove nothing.
  ASSERT_TRUE(w.FramesUntil([&] { return ff::Log::Captured("image " + Url("/img/huge.png") + " not shown"); }));
  ff::Log::StopCapture();
  EXPECT_TRUE(ff::Log::Captured("the png declares 30000x30000 px, over the bound"));
  // Decoded, the picture alone would be 3,433 MB; the bound leaves room for the thread checker's
  // shadow memory of the web view's own allocations.
  EXPECT_LT(PeakMb() - before, 512) << "MB over the peak before the load";
  EXPECT_EQ(ff::FindTexture("web:" + Url("/img/huge.png")), ff::kNoTexture);
  w.view->Show(0);
  w.Frame();
  w.Paint();
  EXPECT_EQ(w.PaintedText(), "art");
}

// Pictures arriving together are laid out once in the frame they arrive, not once each: a page
// at the element bound made of pictures would otherwise hold that frame for each of them.
TEST_F(WebViewThreadTest, ManyPicturesArrivingTogetherHoldNoFrame) {
  uint8_t px[4] = {200, 30, 30, 255};
  SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(px, 1, 1, 32, 4, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(pic);
  std::filesystem::create_directories(ads.dir() / "img");
  ASSERT_EQ(IMG_SavePNG(pic, (ads.dir() / "img" / "0.png").c_str()), 0);
  SDL_FreeSurface(pic);
  std::string page = "<html><body style=\"margin:0\">";
  const int count = 240;  // inside the element bound
  for (int i = 0; i < count; ++i) {
    // Each picture needs a URL of its own to be a fetch of its own. The first file is already
    // there under the name 0.png, so copying starts at 1.
    if (i > 0) std::filesystem::copy_file(ads.dir() / "img" / "0.png", ads.dir() / "img" / (std::to_string(i) + ".png"));
    page += "<img src=\"img/" + std::to_string(i) + ".png\" width=\"4\" height=\"4\">";
  }
  ads.Write("pics.html", page + "</body></html>");
  WebViewWorld w(backend);
  // Shown before the load, so the frame that takes the pictures also has to paint them.
  w.view->Show(0);
  ASSERT_TRUE(w.LoadAndWait(Url("/pics.html")));
  // The answers pile up while no frame runs; then one frame takes them all.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for 241 requests, the page and its 240 pictures, without running a frame.
  while (server->Requests().size() < static_cast<size_t>(count) + 1 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A request is listed before its answer has been received and decoded, so the last ones get a
  // little longer.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double longest = 0;
  for (int i = 0; i < 10; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    w.Frame();
    w.Paint();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Judges the worst of the ten frames, painting included, as an average would hide the single
  // long one this test is about.
  EXPECT_LT(longest, 25.0) << "ms";
  size_t textured = 0;
  // w.list still holds the last Paint. The count shows that the short frames were not bought by
  // leaving pictures out.
  for (const ff::QuadCommand& q : w.list.quads()) textured += q.texture != ff::kNoTexture;
  EXPECT_EQ(textured, static_cast<size_t>(count));
}

TEST_F(WebViewThreadTest, RedirectsAreFollowedAFewTimesAndOnlyHtmlIsLaidOut) {
  TestServer odd;
  odd.server.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop2"); });
  // Captures the server by reference because its port is only known after Start. This hop uses an
  // absolute URL and a 307, the one before it a relative path and the default 302.
  odd.server.Get("/hop2", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(odd.Url("/page"), 307);
  });
  odd.server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<p>arrived</p>", "text/html; charset=utf-8");
  });
  odd.server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  odd.server.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<p>not a page</p>", "text/plain");
  });
  odd.server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    // 2 MiB of text, over the size cap: the load is reported as no answer and no part of the page
    // is kept.
    res.set_content("<p>" + std::string(size_t{1} << 21, 'x') + "</p>", "text/html");
  });
  odd.Start();
  struct Case {
    const char* path;
    int status;
    const char* painted;
  } cases[] = {{"/hop", 200, "arrived"}, {"/loop", 302, ""}, {"/plain", 200, ""}, {"/huge", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebViewWorld w(backend);
    ASSERT_TRUE(w.LoadAndWait(odd.Url(c.path)));
    EXPECT_EQ(w.finished, std::vector<int>{c.status});
    w.view->Show(0);
    w.Frame();
    w.Paint();
    EXPECT_EQ(w.PaintedText(), c.painted);
  }
}

// A page the markup scan refuses is no answer (the panel stays as after a failed load), with a
// line in the log, and no frame of the load waits on litehtml for long.
TEST_F(WebViewThreadTest, APageBeyondTheMarkupBoundsIsNoAnswerAndHoldsNoFrame) {
  // For example, nested("div", 2) gives <div><div>deep</div></div>, so n is the depth of the tree.
  auto nested = [](const std::string& tag, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<" + tag + ">";
    s += "deep";
    for (int i = 0; i < n; ++i) s += "</" + tag + ">";
    return s;
  };
  std::string spans;
  for (int i = 0; i < 100000; ++i) spans += "<span>";
  ads.Write("spans.html", spans + "deep");  // 600 KB, under the size cap, never closed
  ads.Write("divs.html", nested("div", 10000));
  // A depth of 30 is inside the bounds and must be laid out as usual, which keeps the scan from
  // refusing ordinary pages.
  ads.Write("fits.html", nested("div", 30));
  struct Case {
    const char* path;
    int status;
    const char* painted;
  } cases[] = {{"/spans.html", 0, ""}, {"/divs.html", 0, ""}, {"/fits.html", 200, "deep"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebViewWorld w(backend);
    // Shown from the start, so the timed frames include whatever a visible page costs.
    w.view->Show(0);
    ff::Log::StartCapture();
    w.view->Load(Url(c.path));
    double longest = 0;
    ASSERT_TRUE(w.FramesUntil([&] {
      const auto t0 = std::chrono::steady_clock::now();
      w.Frame();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      return !w.finished.empty();
    }));
    ff::Log::StopCapture();
    EXPECT_EQ(w.finished, std::vector<int>{c.status});
    // The refusal is logged for the pages reported as 0 and must be absent for the one that fits.
    EXPECT_EQ(ff::Log::Captured("page refused, nested over"), c.status == 0);
    EXPECT_LT(longest, 25.0) << "ms";
    w.Frame();
    w.Paint();
    EXPECT_EQ(w.PaintedText(), c.painted);
  }
}

// A server on a free port of 127.0.0.1 that answers each connection with head, then one byte of
// filler every 50 ms, for at most 8 s (so a test of a fetch without a deadline still ends).
class TrickleServer {
 public:
  TrickleServer(std::string head, char filler) : head_(std::move(head)), filler_(filler) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::listen(fd_, 8);
    // The thread starts last, once the socket listens and the members Serve reads are set.
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters. stop_ ends the trickle within one 50 ms step, and the shutdown wakes an
  // accept still waiting for a client. The descriptor is closed after the join, so Serve never
  // works on a closed or reused number.
  ~TrickleServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/get_ads"; }
  int port = 0;

 private:
  // Takes a single connection and then returns, which is why each case builds its own server. The
  // request is read once and ignored.
  void Serve() {
    int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    char request[4096];
    (void)::recv(c, request, sizeof request, 0);
    // MSG_NOSIGNAL turns a write to a connection the client has cut into an error return;
    // otherwise SIGPIPE would end the whole test process. That error is also what ends the loop
    // once the fetch gives up.
    bool open = ::send(c, head_.data(), head_.size(), MSG_NOSIGNAL) >= 0;
    // 160 steps of 50 ms make the 8 s limit.
    for (int i = 0; open && !stop_ && i < 160; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      open = ::send(c, &filler_, 1, MSG_NOSIGNAL) == 1;
    }
    ::close(c);
  }
  std::string head_;
  char filler_;
  int fd_ = -1;
  // Written by the test's thread and read by the serving one, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Every byte comes well inside the read timeout, so only the load's own deadline ends these.
TEST(WebFetchThread, AServerTricklingItsAnswerIsCutAtTheLoadsDeadline) {
  // Each case stalls the HTTP parser in a different place: a body of known length, a chunk, a
  // single header line and the block of headers. A deadline checked in just one of these places
  // would let the others run on.
  struct Case {
    const char* name;
    std::string head;
    char filler;
  } cases[] = {
      {"a body that never ends", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000000\r\n\r\n<p>", 'x'},
      {"a chunk that never ends", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n5f5e100\r\n", 'x'},
      {"a header line that never ends", "HTTP/1.1 200 OK\r\nX-Filler: ", 'x'},
      {"headers that never end", "HTTP/1.1 200 OK\r\n", '\n'},
  };
  ff::host::web::FetchOptions o = fftest::QuickFetch();
  // Shorter than the 1500 ms read timeout, which restarts with each byte and so never fires here.
  o.totalTimeoutMs = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrickleServer server(c.head, c.filler);
    const auto t0 = std::chrono::steady_clock::now();
    ff::host::web::FetchResult r = ff::host::web::Fetch(server.Url(), o);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "no whole answer within 600 ms");
    // What had arrived before the deadline is dropped, so a caller cannot mistake half a page for
    // an answer.
    EXPECT_TRUE(r.body.empty());
    // The lower bound shows that the fetch waited for the deadline and did not fail for another
    // reason; the upper one lies well before the end of the trickle at 8 s.
    EXPECT_GT(s, 0.5);
    EXPECT_LT(s, 1.0);
  }
  // Through the web view: no answer, as for a server that never came.
  TrickleServer server(cases[0].head, 'x');
  ff::host::web::WebBackend backend(o);
  WebViewWorld w(backend);
  ASSERT_TRUE(w.LoadAndWait(server.Url(), 1));
  EXPECT_EQ(w.finished, std::vector<int>{0});
}

TEST(WebViewHttpsThread, ASelfSignedServerIsNoAnswerBecauseCertificatesAreChecked) {
  ff::test::TempDir tmp;
  ASSERT_TRUE(fftest::WriteSelfSignedCert(tmp.File("cert.pem"), tmp.File("key.pem")));
  httplib::SSLServer server(tmp.File("cert.pem").c_str(), tmp.File("key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/get_ads", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<p>secure ad</p>", "text/html");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });
  // The same wait as in TestServer, written out here because that class wraps the plain HTTP
  // server.
  for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/get_ads";

  ff::host::web::FetchOptions o = fftest::QuickFetch();
  ff::host::web::FetchResult untrusted = ff::host::web::Fetch(url, o);
  EXPECT_EQ(untrusted.status, 0);
  // The error must name SSL, since a refused connection would also give status 0.
  EXPECT_NE(untrusted.error.find("SSL"), std::string::npos) << untrusted.error;
  // The same server trusted through its own certificate answers: the refusal above was the check.
  o.caFile = tmp.File("cert.pem");
  ff::host::web::FetchResult trusted = ff::host::web::Fetch(url, o);
  EXPECT_EQ(trusted.status, 200) << trusted.error;
  EXPECT_EQ(trusted.body, "<p>secure ad</p>");

  {
    // This scope ends the view and its backend before the server is stopped.
    ff::host::web::WebBackend backend(fftest::QuickFetch());
    WebViewWorld w(backend);
    ASSERT_TRUE(w.LoadAndWait(url));
    EXPECT_EQ(w.finished, std::vector<int>{0});
  }
  // stop comes first, as the join waits for listen_after_bind to return.
  server.stop();
  t.join();
}

TEST_F(WebViewThreadTest, TheAdServerRefusesPathsOutsideItsFolder) {
  // Sits in the parent of the served folder, so a single step up would reach it.
  std::ofstream(ads.root() / "secret.txt") << "secret";
  ads.Write("pic.png", "not really a png");
  httplib::Client cli("127.0.0.1", port);
  // Sends the targets exactly as written. With encoding on, the client could escape the percent
  // signs and the server would never see the encoded dots.
  cli.set_url_encode(false);
  struct Case {
    const char* target;
    // 403 means the path leads out of the folder, 404 that it stays inside but names nothing. The
    // escaped forms check that the path is judged after decoding, and /sub/../../ that going down
    // first does not hide the step up.
    int status;
  } cases[] = {{"/pic.png", 200},
               {"/../secret.txt", 403},
               {"/%2e%2e/secret.txt", 403},
               {"/sub/../../secret.txt", 403},
               {"/%2E%2E%2Fsecret.txt", 403},
               {"/nothing.png", 404}};
  for (const Case& c : cases) {
    auto res = cli.Get(c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << c.target;
  }
  auto pic = cli.Get("/pic.png");
  ASSERT_TRUE(pic);
  // The file's content is plain text, so the type can only come from its extension.
  EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
  // A page per placement size when the folder has one.
  ads.Write("ad_320x50.html", "<p>banner</p>");
  auto banner = cli.Get("/get_ads?placementwidth=320&placementheight=50");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->body, "<p>banner</p>");
  // No page exists for 300x250, so the server falls back to index.html.
  auto other = cli.Get("/get_ads?placementwidth=300&placementheight=250");
  ASSERT_TRUE(other);
  EXPECT_NE(other->body.find("Tidepool"), std::string::npos);
}

}  // namespace
