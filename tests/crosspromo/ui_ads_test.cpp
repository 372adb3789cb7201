// The house-ad panel over a fake web view: what it asks for, when the page shows, what the
// page's messages open, and the debug aids.
#include <gtest/gtest.h>

#include <vector>

#include "crosspromo/traffic_info.h"
#include "crosspromo/view_controller.h"
#include "crosspromo/vexo_manager.h"
#include "tests/crosspromo/panel_fixture.h"

namespace fftest {
namespace {

using Strings = std::vector<std::string>;

// ---- set-up and the request ----

TEST_F(PanelTest, SetUpPutsOneWebViewOnAChildOverThePanelAndDropsThePlaceholder) {
  Build();
  // Stops the test on failure, since the checks below all look at that one view.
  ASSERT_EQ(views_.created, 1);
  ff::GameObject* holder = panel_->gameObject()->Find("WebView");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(View()->holder, holder);
  EXPECT_EQ(panel_->gameObject()->GetComponent<ff::UIImage>(), nullptr) << "the placeholder is gone";
  EXPECT_EQ(View()->frame, kPanelRect) << "the view lies over the panel's rectangle";
}

// Build() enables the panel, and that alone starts the load. No provider supplies an advertising
// id here, so idfa keeps its key with an empty value.
TEST_F(PanelTest, TheRequestNamesThePlacementTheFactsAndTheChannel) {
  Build();
  ASSERT_EQ(View()->loads.size(), 1u) << "enabled with autoShow: one load";
  const std::string& url = View()->loads[0];
  EXPECT_EQ(url,
            "http://ads.test/get_ads?placementwidth=320&placementheight=50"
            "&os=Linux%206.1.0%20(Debian%20GNU/Linux%2012%20(bookworm))"
            "&devicemodel=Phone%207%20(Lite)&idfa="
            "&deviceid=1f0c2d3e-4a5b-4c6d-8e7f-001122334455"
            "&appname=Fleetforge&bundle=com.fleetforge.game&appversion=0.1.0"
            "&publisher_id=pub-1&channel=VEXO-SDK%3A320x50");
  EXPECT_EQ(View()->schemes, Strings{"vexo"});
  EXPECT_EQ(ff::System::Clipboard(), "") << "only debug mode copies the address";
}

// A provider the test registers under a class name, as the phone's host has one.
struct TestProvider : VexoAds::AdvertisingIdProvider {
  // Answers on the spot, while Gaid() stays empty until this has run. That lets the test tell an
  // id not yet asked for from one obtained, and the counter shows repeated requests.
  void RequestGaid() override {
    ++requests;
    id = "38400000-8cf0-11bd-b23e-10b96e40000d";
  }
  std::string Gaid() const override { return id; }
  int requests = 0;
  std::string id;
};

// The manager obtains the id and the panel only reads it, so the order counts: the manager needs a
// frame before Build(), or the load that enabling starts would go out with an empty idfa.
TEST_F(PanelTest, TheAdvertisingIdComesFromTheProviderTheSettingsName) {
  TestProvider provider;
  VexoAds::AdvertisingIdProviders::Register("com.example.GaidProvider", &provider);
  settings_->advertisingIdProvider = "com.example.GaidProvider";
  Install();
  EXPECT_EQ(VexoAds::VexoManager::GetGaid(), "") << "not obtained yet";
  world_->CreateObject("VexoManager")->AddComponent<VexoAds::VexoManager>();
  Frame();
  EXPECT_EQ(provider.requests, 1) << "asked once, on the manager's first frame";
  Frame(3);
  EXPECT_EQ(provider.requests, 1);
  Build();
  EXPECT_NE(View()->loads.at(0).find("&idfa=38400000-8cf0-11bd-b23e-10b96e40000d&"), std::string::npos);

  // A name no provider answers to: no id, and the request still goes out.
  settings_->advertisingIdProvider = "com.example.Missing";
  Install();
  EXPECT_EQ(VexoAds::VexoManager::GetGaid(), "");
  // The URL is put together anew for each load from the settings in force, so the same panel now
  // sends an empty id although its first request carried one.
  panel_->LoadAd();
  EXPECT_NE(View()->loads.back().find("&idfa=&"), std::string::npos);
  // Registering null under a name removes the entry. The provider is a local of this test, so its
  // address must not stay registered after the test ends.
  VexoAds::AdvertisingIdProviders::Register("com.example.GaidProvider", nullptr);
  EXPECT_EQ(VexoAds::AdvertisingIdProviders::Find("com.example.GaidProvider"), nullptr);
}

// Apart from the advertising id, these values are ready to go into a query, and a caller must not
// escape them again: a second pass would turn %20 into %2520.
TEST_F(PanelTest, TrafficInfoGivesTheFactsEscapedAndTheAdvertisingIdAsItIs) {
  using VexoAds::TrafficInfo;
  EXPECT_EQ(TrafficInfo::OS(), "Linux%206.1.0%20(Debian%20GNU/Linux%2012%20(bookworm))");
  EXPECT_EQ(TrafficInfo::DeviceModel(), "Phone%207%20(Lite)");
  EXPECT_EQ(TrafficInfo::DeviceId(), "1f0c2d3e-4a5b-4c6d-8e7f-001122334455");
  EXPECT_EQ(TrafficInfo::AppName(), "Fleetforge");
  EXPECT_EQ(TrafficInfo::Bundle(), "com.fleetforge.game");
  EXPECT_EQ(TrafficInfo::AppVersion(), "0.1.0");
  EXPECT_EQ(TrafficInfo::Idfa(), "") << "no provider on the desktop";
  struct Fixed : VexoAds::AdvertisingIdProvider {
    void RequestGaid() override {}
    // The space tells the two treatments apart: an escaped id would read a%20b.
    std::string Gaid() const override { return "a b"; }
  } fixed;
  VexoAds::AdvertisingIdProviders::Register("Fixed", &fixed);
  settings_->advertisingIdProvider = "Fixed";
  Install();
  EXPECT_EQ(TrafficInfo::Idfa(), "a b");
  // The settings go on naming Fixed, so the empty id that follows comes from the failed lookup
  // alone.
  VexoAds::AdvertisingIdProviders::Register("Fixed", nullptr);
  EXPECT_EQ(TrafficInfo::Idfa(), "");
}

// Enabling, a direct LoadAd(true) and enabling again would each start a load if a server were set.
// The web view is still created; it is just never given an address.
TEST_F(PanelTest, WithoutAServerThePanelAsksForNothing) {
  settings_->server.clear();
  Install();
  Build();
  panel_->LoadAd(true);
  SetPanelActive(false);
  SetPanelActive(true);
  EXPECT_TRUE(View()->loads.empty());
  // The panel built earlier is still alive at this point, so LoadAd() has to cope with there being
  // no settings to read.
  VexoAds::InstallSettings(nullptr);  // no settings at all
  panel_->LoadAd(true);
  EXPECT_TRUE(View()->loads.empty());
}

// ---- when the page shows ----

TEST_F(PanelTest, NothingShowsBeforeAPageHasFinished) {
  Build();
  panel_->ShowAd();
  Frame();
  EXPECT_FALSE(View()->visible);
  EXPECT_TRUE(View()->shows.empty());
  // Nor is the early ShowAd remembered for a page that comes without showAfter.
  panel_->LoadAd();
  // The load begun by enabling was to be shown when it finished. LoadAd() without its argument
  // replaces that, so this result makes the page available but leaves it hidden.
  View()->Finish(200);
  EXPECT_FALSE(View()->visible);
}

TEST_F(PanelTest, APageWithStatus200ShowsOverFourTenthsOfASecondAndOpensLinksOutside) {
  Build();
  View()->Finish(200);
  EXPECT_TRUE(View()->visible);
  // The list holds the fade time of each call, so this also proves that the page was shown exactly
  // once.
  EXPECT_EQ(View()->shows, std::vector<float>{0.4f});
  EXPECT_TRUE(View()->external);
  EXPECT_FALSE(panel_->noAds());
  panel_->HideAd();
  EXPECT_FALSE(View()->visible);
  EXPECT_EQ(View()->hides, std::vector<float>{0.4f});
  // Hiding keeps the page: it comes back with no new load and no further result from the view.
  panel_->ShowAd();
  EXPECT_TRUE(View()->visible);
}

// Only 200 counts as an ad. 204 is a success in HTTP but is treated like 404, and 0 is the status
// when no server answered.
TEST_F(PanelTest, NoAdOrNoServerShowsNothing) {
  for (int status : {404, 500, 204, 0}) {
    SCOPED_TRACE(status);
    Build();
    View()->Finish(status);
    Frame();
    EXPECT_FALSE(View()->visible);
    EXPECT_TRUE(panel_->noAds());
    panel_->ShowAd();
    EXPECT_FALSE(View()->visible) << "showing is refused while there is no ad";
    EXPECT_TRUE(View()->external);
    // Each pass builds its own panel, so the one just tested is removed with its canvas first.
    world_->DestroyImmediate(canvas_);
  }
}

// The first page is still up when the second load ends in 503. That failure has to hide it, not
// merely refuse the next ShowAd().
TEST_F(PanelTest, ALaterFailedPageTakesTheShownAdAway) {
  Build();
  View()->Finish(200);
  ASSERT_TRUE(View()->visible);
  panel_->LoadAd();
  View()->Finish(503);
  EXPECT_FALSE(View()->visible);
}

// With autoShow off, loading and showing are separate steps: status 200 makes the page available
// and ShowAd() puts it up.
TEST_F(PanelTest, LoadingWithoutShowAfterWaitsForShowAd) {
  settings_->panel.autoShow = false;
  Install();
  Build();
  EXPECT_TRUE(View()->loads.empty()) << "no autoShow: enabling loads nothing";
  panel_->LoadAd();
  View()->Finish(200);
  EXPECT_FALSE(View()->visible);
  panel_->ShowAd();
  EXPECT_TRUE(View()->visible);
}

// A result can arrive after the panel's state has changed. Whether to show is therefore decided
// when the page finishes, and both disabling and HideAd() withdraw the earlier wish to show it.
TEST_F(PanelTest, APageThatFinishesAfterThePanelWasDisabledOrHiddenStaysHidden) {
  Build();
  SetPanelActive(false);
  View()->Finish(200);
  Frame();
  EXPECT_FALSE(View()->visible) << "disabled";
  // The empty list proves that the page did not appear even briefly, which the visible flag alone
  // could not tell.
  EXPECT_TRUE(View()->shows.empty());

  // Hidden on request while the page was still coming.
  SetPanelActive(true);
  // Enabling has just started a load that is meant to show. HideAd() cancels that although nothing
  // is visible yet.
  panel_->HideAd();
  View()->Finish(200);
  EXPECT_FALSE(View()->visible) << "hidden on request";
  EXPECT_TRUE(View()->shows.empty());
  // The page is there: asked again, it shows.
  panel_->ShowAd();
  EXPECT_TRUE(View()->visible);

  // A later finish of the same page (it navigated) does not undo a hide either.
  panel_->HideAd();
  View()->Finish(200);
  EXPECT_FALSE(View()->visible);
}

// autoShow is off as well, so enabling again starts no load, and the page can return only because
// the panel remembers that it was showing.
TEST_F(PanelTest, DisablingHidesAtOnceAndWithoutAutoHideComesBackWhenEnabled) {
  settings_->panel.autoHide = false;
  settings_->panel.autoShow = false;
  Install();
  Build();
  panel_->LoadAd(true);
  View()->Finish(200);
  ASSERT_TRUE(View()->visible);
  SetPanelActive(false);
  EXPECT_FALSE(View()->visible) << "a disabled panel never shows its page";
  // Zero seconds, unlike the 0.4 of HideAd(): the page leaves together with the panel, with no
  // fade left running.
  EXPECT_EQ(View()->hides, std::vector<float>{0.f});
  SetPanelActive(true);
  EXPECT_TRUE(View()->visible) << "no autoHide: it was showing, so it shows again";
}

TEST_F(PanelTest, WithAutoHideDisablingHidesForGood) {
  Build();
  View()->Finish(200);
  SetPanelActive(false);
  // Switched off only now, after it has brought up the first page. Left on, enabling would start a
  // new load, and the page staying hidden would say nothing about autoHide.
  settings_->panel.autoShow = false;
  // The panel is already built, so it is handed the changed settings directly.
  panel_->ApplySettings(settings_->panel);
  SetPanelActive(true);
  EXPECT_FALSE(View()->visible);
}

TEST_F(PanelTest, ACoverHidesTheViewAtOnceAndItComesBackAfter) {
  bool cover = false;
  Build();
  // The panel asks this on its frames, so a change of cover takes effect with the next Frame() and
  // not before.
  panel_->covered = [&cover] { return cover; };
  View()->Finish(200);
  ASSERT_TRUE(View()->visible);
  cover = true;
  Frame();
  EXPECT_FALSE(View()->visible);
  EXPECT_EQ(View()->hides, std::vector<float>{0.f});
  // A cover only suspends showing. The wish to show stays, and the page returns on the first frame
  // after the cover lifts.
  panel_->ShowAd();
  EXPECT_FALSE(View()->visible) << "covered: showing waits";
  cover = false;
  Frame();
  EXPECT_TRUE(View()->visible);

  // Hidden on request under the cover: it does not come back.
  cover = true;
  Frame();
  // The page is already out of sight, but the call still matters: it drops the wish to show that
  // the cover had left in place.
  panel_->HideAd();
  cover = false;
  Frame();
  EXPECT_FALSE(View()->visible);
}

TEST_F(PanelTest, ThePageGoesAtOnceWhenTheViewItBelongsToStartsHiding) {
  Build(true);
  ff::View* view = screen_;
  // Half a second of fading separates the start of hiding from the moment the panel is disabled.
  // The page has to go in the first frame of that span and not at its end.
  view->hideSeconds = 0.5f;
  View()->Finish(200);
  ASSERT_TRUE(View()->visible);
  view->Hide();
  Frame();
  ASSERT_TRUE(panel_->IsActiveAndEnabled()) << "still fading out";
  EXPECT_FALSE(View()->visible);
  // Enough frames to outlast the fade, so the panel gets disabled and Show() enables it anew. That
  // starts the load which is finished below.
  Frame(40);
  view->Show(true);
  Frame();
  EXPECT_FALSE(View()->visible) << "autoShow: a fresh ad is on its way";
  View()->Finish(200);
  EXPECT_TRUE(View()->visible);
}

TEST_F(PanelTest, ThePageFollowsThePanelsRectangle) {
  Build();
  // Position and size change together after set-up, so a view placed only once would keep the old
  // rectangle.
  panel_->gameObject()->GetComponent<ff::RectTransform>()->Place({0, 0}, {40, 500}, {300, 250}, {0, 0});
  Frame();
  EXPECT_EQ(View()->frame, (ff::Rect{40, 500, 300, 250}));
}

// ---- the page's messages ----

TEST_F(PanelTest, ALandingPageOpensItsDecodedAddressOutsideOnce) {
  Build();
  View()->Finish(200);
  // The value is sent still escaped, as it stands in the page's link. The panel decodes it once,
  // turning %3A%2F%2F into ://.
  Landing("https%3A%2F%2Fplay.example.com%2Fstore%2Fapps%3Fid%3Dcom.other.game");
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{"https://play.example.com/store/apps?id=com.other.game"});
  // Works before any page has finished too: the message is the page's own.
  ff::System::ClearOpened();
  panel_->LoadAd();
  Landing("http%3A%2F%2Fexample.com%2Fa%20b");
  // The address is opened as decoded and not escaped again, so %20 arrives as a plain space.
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{"http://example.com/a b"});
}

TEST_F(PanelTest, OnlyWebAddressesOpenAndABrokenValueOpensNothing) {
  Build();
  // The values fail at two stages. %ZZ, the cut-off %2 and the line break %0A are refused in
  // decoding; the others decode, but to something that is no http or https address. Unescaped
  // forms are included because a text without percent signs decodes to itself.
  for (const char* url : {"file%3A%2F%2F%2Fetc%2Fpasswd", "javascript%3Aalert(1)", "javascript:alert(1)",
                          "file:///home", "vexo%3A%2F%2Flanding-page", "intent%3A%2F%2Fx", "",
                          "http%3A%2F%2Fexample.com%2F%ZZ", "http%3A%2F%2Fexample.com%2", "https%3A%2F%2Fa%0Ab"}) {
    SCOPED_TRACE(url);
    Landing(url);
    EXPECT_TRUE(ff::System::OpenedURLs().empty());
  }
}

// A message needs the scheme vexo, the path landing-page and an argument named url. The first
// three messages each get one of these wrong.
TEST_F(PanelTest, OtherMessagesAreIgnored) {
  Build();
  View()->Send("vexo", "landing-page", {{"link", "http%3A%2F%2Fexample.com"}});
  View()->Send("other", "landing-page", {{"url", "http%3A%2F%2Fexample.com"}});
  View()->Send("vexo", "close", {{"url", "http%3A%2F%2Fexample.com"}});
  EXPECT_TRUE(ff::System::OpenedURLs().empty());
  // The path is accepted with a leading slash as well as without one.
  View()->Send("vexo", "/landing-page", {{"url", "http%3A%2F%2Fexample.com"}});
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{"http://example.com"});
}

// Guards against handlers piling up: if enabling attached the page and message callbacks again
// each time, one message would open three addresses and one result would raise three toasts.
TEST_F(PanelTest, EnabledThreeTimesItLoadsThreeTimesAndHandlesEachPageAndMessageOnce) {
  settings_->panel.isDebug = true;
  Install();
  Build();
  SetPanelActive(false);
  SetPanelActive(true);
  SetPanelActive(false);
  SetPanelActive(true);
  EXPECT_EQ(View()->loads.size(), 3u);
  EXPECT_EQ(views_.created, 1) << "one web view for the panel's life";
  Landing("https%3A%2F%2Fexample.com%2Fgame");
  EXPECT_EQ(ff::System::OpenedURLs(), Strings{"https://example.com/game"});

  // One page result: one toast, one show.
  ff::ViewSystem::Instance();
  View()->Finish(200);
  EXPECT_EQ(View()->shows.size(), 1u);
  Frame();
  EXPECT_EQ(Toast(), "Ad loaded!");
  // Four seconds outlast the three and a half of a long toast, so a second one waiting in the
  // queue would be on screen by now.
  Frame(static_cast<int>(4 / kDt));
  EXPECT_EQ(Toast(), "") << "no second toast queued behind the first";
}

// ---- debug aids ----

TEST_F(PanelTest, DebugModeToastsTheResultAndCopiesTheRequest) {
  settings_->panel.isDebug = true;
  Install();
  Build();
  EXPECT_EQ(ff::System::Clipboard(), View()->loads.at(0));
  View()->Finish(404);
  Frame();
  EXPECT_EQ(Toast(), "No Ads! code :404");
  // Lets the toast run out first. Toasts queue up, so the next one would otherwise still be
  // waiting when it is checked.
  Frame(static_cast<int>(4 / kDt));
  panel_->LoadAd();
  View()->Finish(0);
  Frame();
  EXPECT_EQ(Toast(), "No Ads! code :0");
  Frame(static_cast<int>(4 / kDt));
  panel_->LoadAd();
  View()->Finish(200);
  Frame();
  EXPECT_EQ(Toast(), "Ad loaded!");
  Frame(static_cast<int>(3 / kDt));
  EXPECT_EQ(Toast(), "Ad loaded!") << "a long toast: three and a half seconds";
}

// Both outcomes are tried, since in debug mode a failure and a success each raise their own toast.
TEST_F(PanelTest, OutOfDebugModeNoToast) {
  Build();
  View()->Finish(404);
  Frame();
  EXPECT_EQ(Toast(), "");
  View()->Finish(200);
  Frame();
  EXPECT_EQ(Toast(), "");
}

// ---- the demonstration switcher ----

TEST_F(PanelTest, TheSwitcherHidesShownPanelsAndShowsTheChosenScreen) {
  Build();
  View()->Finish(200);
  ASSERT_TRUE(View()->visible);
  ff::GameObject* a = world_->CreateObject("A");
  ff::GameObject* b = world_->CreateObject("B");
  ff::GameObject* c = world_->CreateObject("C");
  auto* vc = world_->CreateObject("Switcher")->AddComponent<VexoAds::Demo::Scripts::ViewController>();
  // A is listed twice, at 0 and 2, and an object is judged by its first place. ChangeView(2) finds
  // A at 0, B at 1 and C at 3, none of them equal to 2, so all three go off.
  vc->views = {ff::Ref<ff::GameObject>(a), ff::Ref<ff::GameObject>(b), ff::Ref<ff::GameObject>(a),
               ff::Ref<ff::GameObject>(c)};
  // The panel is not under any of the listed screens, so its page can disappear only through this
  // list.
  vc->ads = {ff::Ref<UIAds>(panel_)};
  vc->ChangeView(1);
  EXPECT_FALSE(View()->visible);
  EXPECT_EQ((std::vector<bool>{a->activeSelf(), b->activeSelf(), c->activeSelf()}),
            (std::vector<bool>{false, true, false}));
  vc->ChangeView(2);  // A's first place is 0: nothing listed at 2 counts
  EXPECT_EQ((std::vector<bool>{a->activeSelf(), b->activeSelf(), c->activeSelf()}),
            (std::vector<bool>{false, false, false}));
  vc->ChangeView(0);
  EXPECT_EQ((std::vector<bool>{a->activeSelf(), b->activeSelf(), c->activeSelf()}),
            (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace fftest
