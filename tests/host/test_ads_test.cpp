// The desktop's test-ad SDK: when it starts and fills in each mode, its banner and medium banner
// on the screen, and its full-screen overlays, which take the pointer from the game while shown.
#include "host/test_ads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/options.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/support/alloc_count.h"

namespace ff::host {
namespace {

// Runs the test-ad SDK in a bare World on simulated time: each frame advances by this fixed step,
// so five seconds of video are 300 frames and no real waiting. Tests ask the SDK for ads, step the
// world, then look at the events it sent and at the objects it put on the screen, found by their
// paths.
constexpr float kDt = 1.f / 60.f;

// Counts what the game under an overlay would see of the pointer.
class PointerWatch : public Component {
 public:
  int downs = 0;  // presses, releases, samples and the back key seen
  void Update() override {
    // Flags add 0 or 1 and samples add their number, so the total is only good for telling whether
    // anything got through, not for counting taps.
    downs += Input::GetPointerDown() + Input::GetPointerUp() + Input::SampleCount() + Input::GetKeyDown("Escape");
  }
};

class TestAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    Input::Reset();
  }
  void TearDown() override {
    // The subscribed handlers write to events_, which is declared after sdk_ and would be
    // destroyed before it. Dropping the SDK here ends it while everything its handlers touch still
    // exists.
    sdk_.reset();
    Input::Reset();
    Log::SetStderr(true);
  }
  // Subscribes to every event kind by casting 0 to kAdEventKinds - 1, which relies on the enum
  // being numbered without gaps from zero. The recorded events and the clock are not cleared, so a
  // test that calls this twice must do that itself.
  void Make(TestAdsMode mode) {
    sdk_ = std::make_unique<TestAdSdk>(world_, mode);
    for (int k = 0; k < kAdEventKinds; ++k)
      sdk_->Subscribe(static_cast<AdEventKind>(k), [this](const AdEvent& e) { events_.push_back({e.kind, now_}); });
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Input::BeginFrame(kDt);
      world_.Frame(kDt);
      // The clock moves after the frame, so an event is stamped with the time its frame began. One
      // sent in the 30th frame reads 29/60 = 0.483 s rather than 0.5, which is why the timing
      // checks allow two frames.
      now_ += kDt;
    }
  }
  // Rounds to the nearest frame. The float step is slightly above 1/60, so 0.6 s divides to just
  // under 36 and truncation would lose a frame.
  void Seconds(double s) { Step(static_cast<int>(std::lround(s / kDt))); }
  // Press and release go into separate frames, so each is seen as its own change, and a tap costs
  // two frames of any running countdown.
  void Tap(Vector2 p) {
    Input::BeginFrame(kDt);
    Input::FeedPointerDown(p);
    world_.Frame(kDt);
    Input::BeginFrame(kDt);
    Input::FeedPointerUp(p);
    world_.Frame(kDt);
    now_ += 2 * kDt;
  }
  // When the first event of kind came (seconds since Make), or -1.
  double When(AdEventKind kind) const {
    for (const auto& e : events_)
      if (e.kind == kind) return e.at;
    return -1;
  }
  int Count(AdEventKind kind) const {
    int n = 0;
    for (const auto& e : events_) n += e.kind == kind;
    return n;
  }
  // A missing object gives a point off the screen, so the tap that follows hits nothing and the
  // test fails on its next check. An object that is found must have a RectTransform.
  Vector2 CentreOf(const char* path) {
    GameObject* go = world_.FindObject(path);
    return go ? go->GetComponent<RectTransform>()->ScreenRect().Centre() : Vector2{-1, -1};
  }
  // False for an object that does not exist as well as for one switched off; where the difference
  // matters, tests call FindObject.
  bool Active(const char* path) {
    GameObject* go = world_.FindObject(path);
    return go && go->ActiveInHierarchy();
  }
  std::string Text(const char* path) {
    GameObject* go = world_.FindObject(path);
    auto* t = go ? go->GetComponent<UIText>() : nullptr;
    return t ? t->text : "(none)";
  }

  struct Seen {
    AdEventKind kind;
    double at;
  };
  World world_;
  std::unique_ptr<TestAdSdk> sdk_;
  std::vector<Seen> events_;
  double now_ = 0;
};

TEST(TestAdsModes, TheFourModesByName) {
  TestAdsMode m{};
  struct Case {
    const char* text;
    TestAdsMode mode;
  };
  // Each name goes to a mode and back to the same name, so the parser and the printer cannot drift
  // apart.
  for (const Case c : {Case{"ready", TestAdsMode::Ready}, Case{"slow", TestAdsMode::Slow}, Case{"fail", TestAdsMode::Fail},
                       Case{"off", TestAdsMode::Off}}) {
    ASSERT_TRUE(ParseTestAdsMode(c.text, &m)) << c.text;
    EXPECT_EQ(m, c.mode);
    EXPECT_STREQ(TestAdsModeName(m), c.text);
  }
  // The match is exact: case counts, and a longer word that starts with a valid name is refused.
  for (const char* bad : {"", "on", "READY", "fails"}) EXPECT_FALSE(ParseTestAdsMode(bad, &m)) << bad;
}

TEST(TestAdsOption, AdsTakesAModeAndRefusesAnyOtherWord) {
  Options o;
  std::string err;
  ASSERT_TRUE(ParseOptions({"--ads", "ready"}, o, err)) << err;
  EXPECT_EQ(o.ads, "ready");
  ASSERT_TRUE(ParseOptions({"--ads=fail"}, o, err)) << err;
  EXPECT_EQ(o.ads, "fail");
  // A fresh Options, since o already holds a mode from the lines above.
  Options none;
  ASSERT_TRUE(ParseOptions({"--headless"}, none, err));
  EXPECT_FALSE(none.ads) << "unset: the content decides";
  EXPECT_FALSE(ParseOptions({"--ads", "sometimes"}, o, err));
  EXPECT_EQ(err, "--ads wants ready, slow, fail or off, got \"sometimes\"");
  EXPECT_FALSE(ParseOptions({"--ads"}, o, err));
  EXPECT_EQ(err, "--ads needs a value");
  EXPECT_NE(std::string(Usage()).find("--ads"), std::string::npos);
}

// What one mode should do: started is in seconds since Make, outcome in seconds since the load.
struct Timing {
  TestAdsMode mode;
  double started;
  AdEventKind interOutcome, rvOutcome;
  double outcome;  // after the load was asked for
};

TEST_F(TestAdsTest, EachModeStartsAndAnswersItsLoadsOnItsOwnClock) {
  const Timing cases[] = {
      {TestAdsMode::Ready, 0.5, AdEventKind::InterstitialLoaded, AdEventKind::RewardedLoaded, 0.5},
      {TestAdsMode::Slow, 6, AdEventKind::InterstitialLoaded, AdEventKind::RewardedLoaded, 12},
      {TestAdsMode::Fail, 0.5, AdEventKind::InterstitialLoadFailed, AdEventKind::RewardedLoadFailed, 0.5},
  };
  for (const Timing& c : cases) {
    // The old SDK goes before the records are cleared and the next mode starts, so nothing of the
    // previous case is counted in this one.
    sdk_.reset();
    events_.clear();
    now_ = 0;
    Make(c.mode);
    sdk_->Initialize();
    Seconds(c.started + 0.1);
    EXPECT_NEAR(When(AdEventKind::SdkStarted), c.started, 2 * kDt) << TestAdsModeName(c.mode);
    const double asked = now_;
    sdk_->LoadInterstitial("i");
    sdk_->LoadRewardedAd("r");
    EXPECT_FALSE(sdk_->IsInterstitialReady("i"));
    Seconds(c.outcome + 0.1);
    // If the event never came, When gives -1 and the difference is far outside the tolerance, so a
    // missing answer fails as surely as a late one.
    EXPECT_NEAR(When(c.interOutcome) - asked, c.outcome, 2 * kDt) << TestAdsModeName(c.mode);
    EXPECT_NEAR(When(c.rvOutcome) - asked, c.outcome, 2 * kDt) << TestAdsModeName(c.mode);
    const bool fills = c.mode != TestAdsMode::Fail;
    EXPECT_EQ(sdk_->IsInterstitialReady("i"), fills) << TestAdsModeName(c.mode);
    EXPECT_EQ(sdk_->IsRewardedAdReady("r"), fills) << TestAdsModeName(c.mode);
    EXPECT_FALSE(sdk_->IsRewardedAdReady("other")) << "each unit fills on its own";
    EXPECT_EQ(Count(AdEventKind::SdkStarted), 1);
  }
}

TEST_F(TestAdsTest, AnInterstitialCoversTheGameAndClosesOnlyAfterTwoSeconds) {
  Make(TestAdsMode::Ready);
  // The game: a modal popup layer's button and a component reading the raw pointer.
  Canvas* game = Canvas::Create("Game", ViewSystem::kPopupSortOrder);
  GameObject* btn = world_.CreateObject("gameBtn", game->gameObject());
  UiRect(btn)->Place({0, 0}, {540, 960}, {600, 600});
  btn->AddComponent<UIImage>();
  int clicks = 0;
  btn->AddComponent<Button>()->AddListener([&] { ++clicks; });
  auto* watch = world_.CreateObject("watch")->AddComponent<PointerWatch>();
  Step();
  // Shows that this point really hits the button; without it, the unchanged click count under the
  // ad would prove nothing.
  Tap({540, 960});
  ASSERT_EQ(clicks, 1) << "the game takes taps before the ad";
  const int downsBefore = watch->downs;

  sdk_->LoadInterstitial("i");
  Seconds(0.6);
  ASSERT_TRUE(sdk_->IsInterstitialReady("i"));
  sdk_->ShowInterstitial("i");
  EXPECT_FALSE(sdk_->IsInterstitialReady("i")) << "a shown ad is used up";
  Step();
  EXPECT_TRUE(Active("AdOverlay"));
  EXPECT_FALSE(Active("AdOverlay/countdown")) << "an interstitial has no countdown";
  EXPECT_FALSE(Active("AdOverlay/closeBtn")) << "no way out for the first two seconds";
  Tap({540, 960});
  Tap({970, 110});  // where the close button will be
  // The back key is pressed and released by hand. These two frames do not advance now_, which does
  // no harm as this test checks no event times.
  Input::BeginFrame(kDt);
  Input::FeedKeyDown("Escape");
  world_.Frame(kDt);
  Input::BeginFrame(kDt);
  Input::FeedKeyUp("Escape");
  world_.Frame(kDt);
  // Seven frames have run since the ad was shown: one step, two taps of two frames and two for the
  // key. With 90 more that is 97 frames, or 1.62 s, still short of two seconds; the next 30 bring
  // it to 2.12 s.
  Seconds(1.5);
  EXPECT_FALSE(Active("AdOverlay/closeBtn"));
  Seconds(0.5);
  ASSERT_TRUE(Active("AdOverlay/closeBtn"));
  EXPECT_EQ(clicks, 1) << "the game under the overlay gets no tap";
  EXPECT_EQ(watch->downs, downsBefore) << "nor the raw pointer";
  EXPECT_EQ(Count(AdEventKind::InterstitialHidden), 0);

  Tap(CentreOf("AdOverlay/closeBtn"));
  Step();
  EXPECT_EQ(Count(AdEventKind::InterstitialHidden), 1);
  EXPECT_FALSE(Active("AdOverlay"));
  Tap({540, 960});
  EXPECT_EQ(clicks, 2) << "the game has the pointer again";
  EXPECT_GT(watch->downs, downsBefore);

  // The first showing used up the loaded ad, so this one must answer with a failure event and
  // leave the screen alone.
  sdk_->ShowInterstitial("i");  // nothing loaded
  Step(2);
  EXPECT_EQ(Count(AdEventKind::InterstitialDisplayFailed), 1);
  EXPECT_FALSE(Active("AdOverlay"));
}

TEST_F(TestAdsTest, ARewardedVideoCountsDownFiveSecondsAndGrantsItsRewardOnlyWhenWatchedThrough) {
  Make(TestAdsMode::Ready);
  sdk_->LoadRewardedAd("r");
  Seconds(0.6);
  sdk_->ShowRewardedAd("r");
  Step();
  EXPECT_EQ(Count(AdEventKind::RewardedDisplayed), 1);
  EXPECT_TRUE(Active("AdOverlay/countdown"));
  EXPECT_TRUE(Active("AdOverlay/closeBtn")) << "a video can be left at any time";
  // Remaining seconds are rounded up: after one frame 4.98 s are left and the label says 5, and
  // after two more seconds 2.98 s are left and it says 3.
  EXPECT_EQ(Text("AdOverlay/countdown"), "Reward in 5 s");
  Seconds(2);
  EXPECT_EQ(Text("AdOverlay/countdown"), "Reward in 3 s");
  // This makes 289 frames, or 4.82 s, just before the reward; the 18 frames after it reach 5.12 s,
  // just past it.
  Seconds(2.8);
  EXPECT_EQ(Count(AdEventKind::RewardedReceivedReward), 0);
  Seconds(0.3);
  EXPECT_EQ(Count(AdEventKind::RewardedReceivedReward), 1);
  EXPECT_EQ(Text("AdOverlay/countdown"), "Reward earned!");
  Seconds(3);
  EXPECT_EQ(Count(AdEventKind::RewardedReceivedReward), 1) << "once";
  EXPECT_TRUE(Active("AdOverlay")) << "the player closes it";
  Tap(CentreOf("AdOverlay/closeBtn"));
  Step();
  EXPECT_EQ(Count(AdEventKind::RewardedHidden), 1);
  EXPECT_FALSE(Active("AdOverlay"));

  // The next one closed after two seconds: hidden, and no reward ever comes.
  sdk_->LoadRewardedAd("r");
  Seconds(0.6);
  sdk_->ShowRewardedAd("r");
  Step();
  EXPECT_EQ(Text("AdOverlay/countdown"), "Reward in 5 s") << "each video counts from the start";
  Seconds(2);
  Tap(CentreOf("AdOverlay/closeBtn"));
  // Long enough to pass the moment when the five seconds would have run out, so a countdown still
  // going after the close would show up as a second reward. The counts below cover both videos.
  Seconds(6);
  EXPECT_EQ(Count(AdEventKind::RewardedHidden), 2);
  EXPECT_EQ(Count(AdEventKind::RewardedReceivedReward), 1);
}

TEST_F(TestAdsTest, TheBannerIsAStripAtTheBottomAndTheMediumBannerABoxAtItsPoint) {
  Make(TestAdsMode::Ready);
  sdk_->CreateBanner("b", BannerPosition::BottomCenter);
  // The colour is set while the banner has no object yet, so the SDK has to keep it until the
  // first show.
  sdk_->SetBannerBackgroundColor("b", Color{1, 1, 1, 1});
  sdk_->CreateMediumBanner("m", 33, 56);
  Step();
  EXPECT_EQ(world_.FindObject("Banner"), nullptr) << "created is not shown";
  sdk_->ShowBanner("b");
  Step();
  ASSERT_TRUE(Active("Banner"));
  GameObject* banner = world_.FindObject("Banner");
  const Rect r = banner->GetComponent<RectTransform>()->ScreenRect();
  // Screen y grows downwards, so a strip at the bottom starts one banner height above the lower
  // edge.
  EXPECT_EQ(r, (Rect{0, kScreenHeight - TestAdSdk::kBannerHeight, kScreenWidth, TestAdSdk::kBannerHeight}));
  EXPECT_EQ(banner->GetComponent<UIImage>()->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(EventSystem::current()->Raycast({540, 1900}), banner) << "a tap on the banner is the ad's";
  sdk_->HideBanner("other");
  EXPECT_TRUE(Active("Banner")) << "another unit's call leaves it";
  sdk_->HideBanner("b");
  EXPECT_FALSE(Active("Banner"));

  sdk_->ShowMediumBanner("m");
  Step();
  ASSERT_TRUE(Active("MediumBanner"));
  EXPECT_EQ(world_.FindObject("MediumBanner")->GetComponent<RectTransform>()->ScreenRect(),
            (Rect{33, 56, TestAdSdk::kMediumBannerW, TestAdSdk::kMediumBannerH}));
  sdk_->HideMediumBanner("m");
  EXPECT_FALSE(Active("MediumBanner"));
}

TEST_F(TestAdsTest, FramesWithTheBannerAndAVideoCountingDownAllocateNothing) {
  Make(TestAdsMode::Ready);
  sdk_->CreateBanner("b", BannerPosition::BottomCenter);
  sdk_->ShowBanner("b");
  sdk_->LoadRewardedAd("r");
  Seconds(0.6);
  sdk_->ShowRewardedAd("r");
  Seconds(0.3);  // the overlay built and shown, its first events delivered
  const long before = fftest::AllocationCount();
  // The label changes to 4, 3 and 2 in this stretch, so its text has to be updated without new
  // memory. It ends at about 3.3 s, before the reward at five: that event would be added to
  // events_, whose growth could allocate and spoil the count.
  Seconds(3);  // three seconds of the countdown ticking over, the pointer taken each frame
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
  EXPECT_EQ(Text("AdOverlay/countdown"), "Reward in 2 s");
}

TEST_F(TestAdsTest, TheAdsOutliveASceneChange) {
  Make(TestAdsMode::Ready);
  world_.RegisterScene("Next", [](World& w) { w.CreateObject("next"); }, 1);
  sdk_->CreateBanner("b", BannerPosition::BottomCenter);
  sdk_->ShowBanner("b");
  sdk_->LoadRewardedAd("r");
  Seconds(0.6);
  sdk_->ShowRewardedAd("r");
  // The scene change is asked for right after the show, with no frame between, so the overlay has
  // to survive it from its very first moment.
  world_.LoadScene("Next");
  Step(3);
  EXPECT_TRUE(Active("Banner"));
  EXPECT_TRUE(Active("AdOverlay/closeBtn"));
}

}  // namespace
}  // namespace ff::host
