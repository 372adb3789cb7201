// The adapter between the ad facade and the mediation SDK, with the SDK scripted from the test:
// the start, the formats it creates and loads, the retry delays, the analytics it sends, and the
// game's callbacks, which run at most once per show whatever the SDK reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/max_ad.h"
#include "platform/ad_sdk.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "tests/support/temp_dir.h"

namespace {

using ff::AdEventKind;
using Monetize::AdManager;
using Monetize::MaxAd;

// An SDK whose answers the test sets and whose calls it reads back.
class ScriptedSdk : public ff::AdSdk {
 public:
  // One line of text per call, in call order, so a test can compare a whole start-up sequence as
  // well as count a single call. The two readiness queries are const and leave no trace here.
  std::vector<std::string> calls;
  // Set by the test before a show. Loading does not change them: the script makes an ad ready only
  // when the test says so.
  bool interstitialReady = false, rvReady = false;

  void SetSdkKey(const std::string& key) override { calls.push_back("key " + key); }
  void Initialize() override { calls.push_back("initialize"); }
  void CreateBanner(const std::string& unit, ff::BannerPosition p) override {
    // The position is recorded as the number of its enumerator, so reordering ff::BannerPosition
    // changes the expected text of the start-up test.
    calls.push_back("banner " + unit + " " + std::to_string(static_cast<int>(p)));
  }
  void SetBannerBackgroundColor(const std::string& unit, ff::Color c) override {
    calls.push_back("banner colour " + unit + " " + Num(c.r) + " " + Num(c.g) + " " + Num(c.b) + " " + Num(c.a));
  }
  void ShowBanner(const std::string& unit) override { calls.push_back("show banner " + unit); }
  void HideBanner(const std::string& unit) override { calls.push_back("hide banner " + unit); }
  void CreateMediumBanner(const std::string& unit, float x, float y) override {
    calls.push_back("medium " + unit + " " + Num(x) + " " + Num(y));
  }
  void ShowMediumBanner(const std::string& unit) override { calls.push_back("show medium " + unit); }
  void HideMediumBanner(const std::string& unit) override { calls.push_back("hide medium " + unit); }
  void LoadInterstitial(const std::string& unit) override { calls.push_back("load interstitial " + unit); }
  bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
  // Showing uses the ad up, so readiness drops at once and a test must set it again before the
  // next show.
  void ShowInterstitial(const std::string& unit) override {
    interstitialReady = false;
    calls.push_back("show interstitial " + unit);
  }
  void LoadRewardedAd(const std::string& unit) override { calls.push_back("load rewarded " + unit); }
  bool IsRewardedAdReady(const std::string&) const override { return rvReady; }
  // Only records the call; no event follows by itself. What the SDK reports about the show is up
  // to the test's Deliver calls.
  void ShowRewardedAd(const std::string& unit) override {
    rvReady = false;
    calls.push_back("show rewarded " + unit);
  }

  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
  // Shortens the six decimals of std::to_string: 33 becomes "33.000000", is cut to "33." and then
  // to "33", while 0.5 gives "0.5". The cut stops at the point, so the zeros of a number such as
  // 100 stay.
  static std::string Num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
};

// Each format has its own id on each platform, so a call that mixes up two formats or takes the
// iOS unit shows in the recorded text.
Monetize::MaxAdSettings AllFormats() {
  Monetize::MaxAdSettings s;
  s.sdkKey = "test-key";
  s.enableBanner = s.enableMediumBanner = s.enableInterstitial = s.enableRv = true;
  s.androidBannerAdUnitId = "a-banner";
  s.iosBannerAdUnitId = "i-banner";
  s.androidMediumBannerAdUnitId = "a-medium";
  s.iosMediumBannerAdUnitId = "i-medium";
  s.androidInterstitialAdUnitId = "a-inter";
  s.iosInterstitialAdUnitId = "i-inter";
  s.androidRvAdUnitId = "a-rv";
  s.iosRvAdUnitId = "i-rv";
  return s;
}

// Puts the facade and the adapter on one object and drives them by frames. Make stops before the
// SDK has reported its start, Started goes past it, and Deliver raises one event and runs the
// frame that handles it.
class MaxAdTest : public ::testing::Test {
 protected:
  // Twenty frames a second. Waits are measured in whole frames, so this is also the precision of
  // every measured delay.
  static constexpr float kDt = 0.05f;

  void SetUp() override {
    ff::Log::SetStderr(false);
    previousDir_ = ff::App::DataDir();
    // The events.jsonl that Events() reads is written to the data folder, so each test gets its
    // own folder and the earlier one is put back in TearDown.
    ff::App::SetDataDir(dir_.path().string());
    AdManager::ResetForTests();
  }
  void TearDown() override {
    // The world goes first because the adapter in it holds a plain pointer to sdk_. Left to the
    // destructor, the members would go in reverse order and the SDK would be gone before the
    // adapter.
    world_.reset();
    AdManager::ResetForTests();
    ff::App::SetDataDir(previousDir_);
    ff::Log::SetStderr(true);
  }

  // The facade's object with the adapter on it, after its first frame.
  MaxAd* Make(const Monetize::MaxAdSettings& settings = AllFormats()) {
    ff::GameObject* go = world_->CreateObject("AdManager");
    go->AddComponent<AdManager>();
    auto* ad = go->AddComponent<MaxAd>();
    ad->ApplySettings(settings);
    // Set before the first frame, since that frame is when the adapter starts its SDK. The fixture
    // keeps the ownership.
    ad->sdk = sdk_.get();
    world_->Frame(kDt);
    return ad;
  }
  // A fresh world and SDK, for the next case of a table.
  void Fresh() {
    // The slots are cleared before the world with the old adapter is replaced, and that world goes
    // before the SDK its adapter points to. MaxAd pointers from an earlier case are dangling after
    // this.
    AdManager::ResetForTests();
    world_ = std::make_unique<ff::World>();
    sdk_ = std::make_unique<ScriptedSdk>();
    // The log is appended to across cases, so without this Events() would return the previous
    // case's lines too. A file that does not exist yet is no problem.
    std::remove(dir_.File("events.jsonl").c_str());
  }
  MaxAd* Started(const Monetize::MaxAdSettings& settings = AllFormats()) {
    MaxAd* ad = Make(settings);
    Deliver(AdEventKind::SdkStarted);
    return ad;
  }
  // An event from the SDK, handled in the next frame.
  void Deliver(AdEventKind kind, const std::string& unit = "") {
    // Raise only queues the event; the frame after it runs the handlers. A test that wants to look
    // in between calls Raise itself.
    sdk_->Raise(ff::AdEvent{kind, unit, 0, {}, 0});
    world_->Frame(kDt);
  }
  // Seconds from now until the next call of `call`, frame by frame (at most `limit`).
  double SecondsUntil(const std::string& call, double limit = 100) {
    // Loads made earlier, such as the one at the start, are part of this count and so do not end
    // the wait.
    const int before = sdk_->Count(call);
    double t = 0;
    while (sdk_->Count(call) == before && t < limit) {
      world_->Frame(kDt);
      t += kDt;
    }
    // If the call does not come, this is about the limit, which then fails the caller's comparison
    // instead of looping for ever.
    return t;
  }
  // The analytics SDK's copy of each event sent: name and value.
  std::vector<std::pair<std::string, std::string>> Events() {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(dir_.File("events.jsonl"));
    // Each line of the file is one JSON object. Lines of other SDKs are skipped, and the order of
    // sending is kept.
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["sdk"] == "analytics") out.emplace_back(j["name"], j["value"]);
    }
    return out;
  }
  int EventCount(const std::string& name) {
    int n = 0;
    for (const auto& [k, v] : Events()) n += k == name;
    return n;
  }

  ff::test::TempDir dir_;
  std::string previousDir_;
  std::unique_ptr<ff::World> world_ = std::make_unique<ff::World>();
  std::unique_ptr<ScriptedSdk> sdk_ = std::make_unique<ScriptedSdk>();
};

TEST_F(MaxAdTest, TheFirstFrameStartsTheSdkAndTheStartCreatesTheEnabledFormatsInOrder) {
  Make();
  // The key has to be set before the SDK is initialised, and comparing the whole list also shows
  // that no format is created this early.
  EXPECT_EQ(sdk_->calls, (std::vector<std::string>{"key test-key", "initialize"}));
  EXPECT_FALSE(AdManager::IsInitialized) << "nothing is filled before the SDK reports its start";
  EXPECT_FALSE(AdManager::ShowBannerAction);

  // Raised directly rather than through Deliver, so that the state between the raise and the frame
  // can be checked.
  sdk_->Raise(ff::AdEvent{AdEventKind::SdkStarted, {}, 0, {}, 0});
  EXPECT_FALSE(AdManager::IsInitialized) << "an event reaches the game in a frame, never inside Raise";
  world_->Frame(kDt);
  ASSERT_TRUE(AdManager::IsInitialized);
  // Android units; the banner is created (bottom centre, opaque white) but not shown.
  EXPECT_EQ(sdk_->calls, (std::vector<std::string>{
                            "key test-key", "initialize", "banner a-banner 7", "banner colour a-banner 1 1 1 1",
                            "medium a-medium 33 56", "load interstitial a-inter", "load rewarded a-rv"}));
  // Every slot must be filled by the time IsInitialized is true, because the facade starts using
  // them from then on.
  EXPECT_TRUE(AdManager::ShowBannerAction && AdManager::HideBannerAction && AdManager::ShowMediumBannerAction &&
              AdManager::HideMediumBannerAction && AdManager::ShowInterstitialAction && AdManager::IsInterstitialFunc &&
              AdManager::ShowRvAction && AdManager::IsRvFunc);
  AdManager::ShowBanner();
  AdManager::HideMediumBanner();
  EXPECT_EQ(sdk_->Count("show banner a-banner"), 1);
  EXPECT_EQ(sdk_->Count("hide medium a-medium"), 1);

  // A repeated start report changes nothing.
  Deliver(AdEventKind::SdkStarted);
  // Still the one load of the first start. Handling the report again would create the banners and
  // request the ads a second time.
  EXPECT_EQ(sdk_->Count("load interstitial a-inter"), 1);
}

// The switches govern the slots, not the start: the SDK is initialised all the same and the facade
// has to cope with being on and empty.
TEST_F(MaxAdTest, WithEveryFormatOffTheFacadeIsInitialisedWithEmptySlots) {
  Monetize::MaxAdSettings off = AllFormats();
  off.enableBanner = off.enableMediumBanner = off.enableInterstitial = off.enableRv = false;
  Started(off);
  EXPECT_TRUE(AdManager::IsInitialized);
  EXPECT_EQ(sdk_->calls, (std::vector<std::string>{"key test-key", "initialize"})) << "nothing created or loaded";
  EXPECT_FALSE(AdManager::ShowBannerAction || AdManager::HideBannerAction || AdManager::ShowMediumBannerAction ||
               AdManager::HideMediumBannerAction || AdManager::ShowInterstitialAction ||
               AdManager::IsInterstitialFunc || AdManager::ShowRvAction || AdManager::IsRvFunc);
  // The facade's own answers for empty slots.
  int after = 0, reward = 0, notReady = 0;
  // An empty slot must behave as before the start: the interstitial's callback runs at once so
  // that the game goes on, and a video request runs neither callback.
  AdManager::ShowInterstitial([&] { ++after; });
  AdManager::ShowRv([&] { ++reward; }, [&] { ++notReady; });
  AdManager::ShowBanner();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(reward + notReady, 0);
  EXPECT_FALSE(AdManager::IsRvReady());
  EXPECT_FALSE(AdManager::IsInterstitialReady());
}

TEST_F(MaxAdTest, OnAScreen1080WideTheMediumBannerIsAt33And56) {
  Started();
  EXPECT_EQ(sdk_->Count("medium a-medium 33 56"), 1);
  // Both divisions truncate on integers before becoming numbers with fractions.
  struct Case {
    int w;
    float x, y;
  };
  // The pairs fit a width divided by 32 and by 19. For 1080 that is 33.75 and 56.8, cut to 33 and
  // 56; rounding would give 34 and 57. 1087 moves only y, as 1087 / 19 is 57.2, and 31 lies just
  // under one whole step of x.
  for (const Case c : {Case{1080, 33, 56}, Case{720, 22, 37}, Case{1440, 45, 75}, Case{1087, 33, 57}, Case{31, 0, 1}}) {
    const ff::Vector2 p = MaxAd::MediumBannerPoint(c.w);
    EXPECT_EQ(p.x, c.x) << c.w;
    EXPECT_EQ(p.y, c.y) << c.w;
  }
}

// What differs between the two retrying formats, so that one test body can cover both with the
// same expectations.
struct Format {
  const char* name;
  AdEventKind loaded, failed;
  const char* load;  // the SDK call of a load
  const char* failedEvent;
  // A prefix ending in a space: the adapter adds the attempt number, and the test does the same
  // when it builds the expected texts.
  const char* failedText;
  const char* loadedEvent;
  const char* loadedText;
};
const Format kFormats[] = {
    {"interstitial", AdEventKind::InterstitialLoaded, AdEventKind::InterstitialLoadFailed, "load interstitial a-inter",
     "OnInterstitialFailedEvent", "Interstitial ad failed to load. RetryAttempt : ", "OnInterstitialLoadedEvent",
     "Interstitial ad is ready to be shown."},
    {"rewarded", AdEventKind::RewardedLoaded, AdEventKind::RewardedLoadFailed, "load rewarded a-rv",
     "OnRewardedAdFailedEvent", "Rewarded ad failed to load. RetryAttempt : ", "OnRewardedAdLoadedEvent",
     "Rewarded ad is ready to be shown. "},
};

// Fails three loads in a row, lets one succeed and fails once more, for each format in a fresh
// world. Each failure is delivered only after the retry of the one before it has been seen.
TEST_F(MaxAdTest, FailedLoadsRetryAfter2Then4Then8SecondsAndASuccessStartsAgainAt2) {
  for (const Format& f : kFormats) {
    Fresh();
    MaxAd* ad = Started();
    std::vector<double> waits;
    for (int i = 0; i < 3; ++i) {
      // "x" is none of the configured units, yet the retry is expected: the load handlers go by
      // the kind of event, not by its unit.
      Deliver(f.failed, "x");
      waits.push_back(SecondsUntil(f.load));
    }
    Deliver(f.loaded, "x");
    // The two formats count separately, so the counter read must be the one of the format under
    // test.
    EXPECT_EQ(f.loaded == AdEventKind::InterstitialLoaded ? ad->m_interRetryAttempt : ad->m_rvRetryAttempt, 0) << f.name;
    Deliver(f.failed, "x");
    waits.push_back(SecondsUntil(f.load));
    // Each wait is measured from the frame after the failure was handled, to a frame's precision.
    const double want[] = {2, 4, 8, 2};
    // One and a half frames, or 0.075 s, covers the rounding of a wait up to a whole frame.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(waits[i], want[i], kDt * 1.5) << f.name << " failure " << i;

    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& e : Events())
      if (e.first == f.failedEvent || e.first == f.loadedEvent) sent.push_back(e);
    const std::string fail = f.failedText;
    // The text carries the failures counted before this one: the first says 0 and waits 2 s, which
    // is the delay RetryDelay gives for 1. After the success it starts from 0 again.
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{f.failedEvent, fail + "0"},
                                                                      {f.failedEvent, fail + "1"},
                                                                      {f.failedEvent, fail + "2"},
                                                                      {f.loadedEvent, f.loadedText},
                                                                      {f.failedEvent, fail + "0"}}))
        << f.name;
  }
}

// The delay doubles up to 64 s and stays there, so a long outage neither stops the retries nor
// spaces them out further.
TEST_F(MaxAdTest, TenFailuresInARowWaitSixtyFourSecondsFromTheSixthOn) {
  Started();
  std::vector<double> waits;
  for (int i = 0; i < 10; ++i) {
    Deliver(AdEventKind::RewardedLoadFailed, "a-rv");
    // The limit has to lie well above the longest wait of 64 s, which takes 1280 frames.
    waits.push_back(SecondsUntil("load rewarded a-rv", 200));
  }
  const double want[] = {2, 4, 8, 16, 32, 64, 64, 64, 64, 64};
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(waits[i], want[i], kDt * 1.5) << "failure " << i + 1;
  // The expected value shifts only for n below 6. Shifting an int by 1000 or INT32_MAX places is
  // undefined in C++, which is why RetryDelay is tried with such counts too.
  for (int n : {0, 1, 5, 6, 7, 10, 1000, INT32_MAX}) EXPECT_EQ(MaxAd::RetryDelay(n), n >= 6 ? 64.f : float(1 << n)) << n;
  // Only the delay is capped. The count goes on, so the tenth failure reports 9.
  EXPECT_EQ(Events().back().second, "Rewarded ad failed to load. RetryAttempt : 9");
}

// The flow behind an interstitial must not depend on an ad being there. The callback runs before
// ShowInterstitial returns, and the frame after it must not run it again.
TEST_F(MaxAdTest, AnInterstitialWithNoneReadyRunsTheCallbackAtOnceAndSendsNoEvent) {
  Started();
  // Taken after the start, so that only events caused by the request itself would change the
  // number.
  const size_t sent = Events().size();
  int after = 0;
  AdManager::ShowInterstitial([&] { ++after; });
  EXPECT_EQ(after, 1) << "inside the call";
  world_->Frame(kDt);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(Events().size(), sent);
  EXPECT_EQ(sdk_->Count("show interstitial a-inter"), 0);
  AdManager::ShowInterstitial();  // no callback at all: nothing to run, nothing breaks
}

TEST_F(MaxAdTest, AVideoWithNoneReadyRunsTheNotReadyCallbackOnlyAndAReadyOnePaysAtItsReward) {
  Started();
  int a = 0, b = 0;
  // rvReady is still false, so the request ends here: not-ready answers inside the call and the
  // SDK is not asked to show anything.
  AdManager::ShowRv([&] { ++a; }, [&] { ++b; });
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1) << "at once";
  EXPECT_EQ(sdk_->Count("show rewarded a-rv"), 0);

  // The same two counters are used again, so the later checks also prove that the refused request
  // is not answered a second time.
  sdk_->rvReady = true;
  EXPECT_TRUE(AdManager::IsRvReady());
  AdManager::ShowRv([&] { ++a; }, [&] { ++b; });
  EXPECT_EQ(sdk_->Count("show rewarded a-rv"), 1);
  Deliver(AdEventKind::RewardedDisplayed, "a-rv");
  EXPECT_EQ(a, 0) << "nothing before the reward";
  Deliver(AdEventKind::RewardedReceivedReward, "a-rv");
  EXPECT_EQ(a, 1);
  Deliver(AdEventKind::RewardedHidden, "a-rv");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(sdk_->Count("load rewarded a-rv"), 2) << "the first load, and the next after the show";

  // Closed before the reward: neither runs.
  sdk_->rvReady = true;
  // Fresh counters, because a and b already stand at 1. The closed callback is left out here, so
  // nothing at all may run.
  int c = 0, d = 0;
  AdManager::ShowRv([&] { ++c; }, [&] { ++d; });
  Deliver(AdEventKind::RewardedDisplayed, "a-rv");
  Deliver(AdEventKind::RewardedHidden, "a-rv");
  world_->Frame(kDt);
  EXPECT_EQ(c + d, 0);
}

// The SDK's events in the orders real networks have been seen to send them.
struct Sequence {
  const char* what;
  bool rewarded;
  std::vector<AdEventKind> events;
  int callbacks;  // how often the game's callback must have run
  int reloads;    // loads after the show
};

// Each row shows one ready ad, plays the events one per frame and compares the callbacks and
// reloads with the row. The SDK may repeat or swap its reports, and neither may pay twice or load
// twice.
TEST_F(MaxAdTest, EachCallbackRunsAtMostOncePerShowWhateverTheSdkSends) {
  using K = AdEventKind;
  // Two rules separate the video rows. A reward that comes after the close still pays, once, while
  // a failed display ends the request, so a reward reported later pays nothing. Either way the
  // first closing event brings the one reload.
  const Sequence cases[] = {
      {"hidden", false, {K::InterstitialHidden}, 1, 1},
      {"hidden after failed to display", false, {K::InterstitialDisplayFailed, K::InterstitialHidden}, 1, 1},
      {"failed to display after hidden", false, {K::InterstitialHidden, K::InterstitialDisplayFailed}, 1, 1},
      {"hidden twice", false, {K::InterstitialHidden, K::InterstitialHidden}, 1, 1},
      {"failed to display twice", false, {K::InterstitialDisplayFailed, K::InterstitialDisplayFailed}, 1, 1},
      {"two reward events", true, {K::RewardedDisplayed, K::RewardedReceivedReward, K::RewardedReceivedReward, K::RewardedHidden}, 1, 1},
      {"reward after hidden", true, {K::RewardedDisplayed, K::RewardedHidden, K::RewardedReceivedReward}, 1, 1},
      {"reward after hidden, twice", true, {K::RewardedHidden, K::RewardedReceivedReward, K::RewardedReceivedReward}, 1, 1},
      {"video hidden twice", true, {K::RewardedReceivedReward, K::RewardedHidden, K::RewardedHidden}, 1, 1},
      {"closed early", true, {K::RewardedDisplayed, K::RewardedHidden}, 0, 1},
      {"failed to display, then a reward", true, {K::RewardedDisplayFailed, K::RewardedReceivedReward}, 0, 1},
      {"failed to display, then hidden", true, {K::RewardedDisplayFailed, K::RewardedHidden}, 0, 1},
  };
  for (const Sequence& s : cases) {
    Fresh();
    Started();
    const std::string load = s.rewarded ? "load rewarded a-rv" : "load interstitial a-inter";
    int ran = 0, notReady = 0;
    if (s.rewarded) {
      sdk_->rvReady = true;
      AdManager::ShowRv([&] { ++ran; }, [&] { ++notReady; });
    } else {
      sdk_->interstitialReady = true;
      AdManager::ShowInterstitial([&] { ++ran; });
    }
    // An ASSERT, because a callback that already ran inside the call would make the counts below
    // meaningless.
    ASSERT_EQ(ran, 0) << s.what << ": a ready ad is shown first";
    // Counted after the show has begun, so the load made at the start is left out and only reloads
    // remain.
    const int loadsBefore = sdk_->Count(load);
    for (K k : s.events) Deliver(k, s.rewarded ? "a-rv" : "a-inter");
    // A few more frames, so that a callback or load put off to a later frame is counted as well.
    for (int i = 0; i < 3; ++i) world_->Frame(kDt);
    EXPECT_EQ(ran, s.callbacks) << s.what;
    EXPECT_EQ(notReady, 0) << s.what << ": a video that was ready never answers not-ready";
    EXPECT_EQ(sdk_->Count(load) - loadsBefore, s.reloads) << s.what << ": one reload per show";
  }
}

// A video that went without its reward tells its caller so, once, whatever the SDK sends after;
// one watched through never does, and a reward reported after the close still pays.
TEST_F(MaxAdTest, AVideoThatWentWithoutItsRewardSaysSoOnce) {
  using K = AdEventKind;
  // Counts the reward and closed callbacks separately, where the table of the previous test has a
  // single count.
  struct Case {
    const char* what;
    std::vector<K> events;
    int rewards, closes;
  };
  // In "reward after hidden" both callbacks run: the close is reported first, when no reward is
  // known, and the reward follows. A caller must therefore accept a reward after it has been told
  // of a close. "nothing yet" shows that being displayed settles neither.
  const Case cases[] = {
      {"watched through", {K::RewardedDisplayed, K::RewardedReceivedReward, K::RewardedHidden}, 1, 0},
      {"closed early", {K::RewardedDisplayed, K::RewardedHidden}, 0, 1},
      {"closed early, hidden twice", {K::RewardedDisplayed, K::RewardedHidden, K::RewardedHidden}, 0, 1},
      {"failed to display", {K::RewardedDisplayFailed}, 0, 1},
      {"failed to display, then hidden", {K::RewardedDisplayFailed, K::RewardedHidden}, 0, 1},
      {"failed to display, then a reward", {K::RewardedDisplayFailed, K::RewardedReceivedReward}, 0, 1},
      {"reward after hidden", {K::RewardedDisplayed, K::RewardedHidden, K::RewardedReceivedReward}, 1, 1},
      {"nothing yet", {K::RewardedDisplayed}, 0, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    Started();
    sdk_->rvReady = true;
    int rewards = 0, notReady = 0, closes = 0;
    AdManager::ShowRv([&] { ++rewards; }, [&] { ++notReady; }, [&] { ++closes; });
    ASSERT_EQ(sdk_->Count("show rewarded a-rv"), 1) << c.what;
    for (K k : c.events) Deliver(k, "a-rv");
    for (int i = 0; i < 3; ++i) world_->Frame(kDt);
    EXPECT_EQ(rewards, c.rewards) << c.what;
    EXPECT_EQ(closes, c.closes) << c.what;
    EXPECT_EQ(notReady, 0) << c.what;
  }
  // None ready: only not-ready answers; the closed callback belongs to a shown video.
  Fresh();
  Started();
  int notReady = 0, closes = 0;
  AdManager::ShowRv([] {}, [&] { ++notReady; }, [&] { ++closes; });
  // A close report with no show in progress. The refused request must have left no closed callback
  // behind for it to find.
  Deliver(K::RewardedHidden, "a-rv");
  EXPECT_EQ(notReady, 1);
  EXPECT_EQ(closes, 0);
}

// Uses a separate counter for each request, so a callback kept from an earlier show would be seen
// when a later one is paid.
TEST_F(MaxAdTest, ARewardBelongsToItsOwnRequest) {
  Started();
  int first = 0, second = 0;
  sdk_->rvReady = true;
  AdManager::ShowRv([&] { ++first; });
  Deliver(AdEventKind::RewardedReceivedReward, "a-rv");
  Deliver(AdEventKind::RewardedHidden, "a-rv");
  // No show in progress: a stray reward pays nobody.
  Deliver(AdEventKind::RewardedReceivedReward, "a-rv");
  EXPECT_EQ(first, 1);
  sdk_->rvReady = true;
  AdManager::ShowRv([&] { ++second; });
  Deliver(AdEventKind::RewardedReceivedReward, "a-rv");
  // A repeated reward with the video still open: neither the current request nor the finished one
  // may be paid again.
  Deliver(AdEventKind::RewardedReceivedReward, "a-rv");
  EXPECT_EQ(first, 1) << "the first request was paid once and is done";
  EXPECT_EQ(second, 1);
  Deliver(AdEventKind::RewardedHidden, "a-rv");
  // A second request while a video is still on screen is not ready: only its own not-ready runs.
  sdk_->rvReady = true;
  int third = 0, thirdNotReady = 0;
  AdManager::ShowRv([&] { ++third; });
  // The first show has cleared rvReady, so this request is turned away at once. It must not
  // disturb the one on screen, whose reward is still paid below.
  AdManager::ShowRv([&] { ++third; }, [&] { ++thirdNotReady; });
  EXPECT_EQ(thirdNotReady, 1);
  Deliver(AdEventKind::RewardedReceivedReward, "a-rv");
  EXPECT_EQ(third, 1);
}

// Analytics and game callbacks follow different rules: the callbacks run at most once per show,
// while each report from the SDK is logged, even a second close or a failed display after it.
TEST_F(MaxAdTest, TheAnalyticsOfEveryEventAreSentEvenWhenTheyRepeat) {
  Started();
  sdk_->interstitialReady = true;
  AdManager::ShowInterstitial([] {});
  Deliver(AdEventKind::InterstitialHidden, "a-inter");
  Deliver(AdEventKind::InterstitialHidden, "a-inter");
  Deliver(AdEventKind::InterstitialDisplayFailed, "a-inter");
  sdk_->rvReady = true;
  AdManager::ShowRv([] {});
  for (AdEventKind k : {AdEventKind::RewardedDisplayed, AdEventKind::RewardedClicked, AdEventKind::RewardedReceivedReward,
                        AdEventKind::RewardedHidden, AdEventKind::RewardedDisplayFailed})
    Deliver(k, "a-rv");
  // The exact list in order. Events() reads from the start of the world, so this also shows that
  // the start, the shows and the reloads send no analytics of their own.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"OnInterstitialDismissedEvent", "Interstitial ad is hidden. Pre-load the next ad"},
      {"OnInterstitialDismissedEvent", "Interstitial ad is hidden. Pre-load the next ad"},
      {"InterstitialFailedToDisplayEvent", "Interstitial ad failed to display."},
      {"OnRewardedAdDisplayedEvent", ""},
      {"OnRewardedAdClickedEvent", ""},
      {"OnRewardedAdReceivedRewardEvent", "Rewarded ad was displayed and user should receive the reward."},
      {"OnRewardedAdDismissedEvent", "Rewarded ad is hidden."},
      {"OnRewardedAdFailedToDisplayEvent", "Rewarded ad failed to display."},
  };
  EXPECT_EQ(Events(), want);
}

// The early request is remembered: it logs the failure line as usual, and the banner is shown when
// the start is reported. The second start report must not show it again.
TEST_F(MaxAdTest, ABannerAskedForBeforeTheStartShowsOnceTheSdkHasStarted) {
  Make();
  ff::Log::StartCapture();
  AdManager::ShowBanner();
  const auto lines = ff::Log::StopCapture();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sdk Init fail!"), 1) << "the line stays";
  EXPECT_EQ(sdk_->Count("show banner a-banner"), 0);
  Deliver(AdEventKind::SdkStarted);
  EXPECT_EQ(sdk_->Count("show banner a-banner"), 1) << "shown at the start";
  Deliver(AdEventKind::SdkStarted);
  EXPECT_EQ(sdk_->Count("show banner a-banner"), 1) << "once";
}

// The later of the two early calls counts, so hiding withdraws the remembered request.
TEST_F(MaxAdTest, ABannerHiddenAgainBeforeTheStartStaysHidden) {
  Make();
  AdManager::ShowBanner();
  AdManager::HideBanner();
  Deliver(AdEventKind::SdkStarted);
  EXPECT_EQ(sdk_->Count("show banner a-banner"), 0);
  EXPECT_TRUE(AdManager::IsInitialized);
}

TEST_F(MaxAdTest, WithoutAnSdkTheGameKeepsTheFacadesOwnAnswers) {
  // Removes the installed SDK. The object is built by hand instead of with Make, which would give
  // the adapter the scripted one.
  ff::AdSdks::Install(nullptr);
  ff::GameObject* go = world_->CreateObject("AdManager");
  go->AddComponent<AdManager>();
  go->AddComponent<MaxAd>()->ApplySettings(AllFormats());
  ff::Log::StartCapture();
  world_->Frame(kDt);
  // A second frame, to show that the adapter stays quiet after finding no SDK and does not fail on
  // the next update.
  world_->Frame(kDt);
  EXPECT_TRUE(ff::Log::Captured("no ad SDK"));
  ff::Log::StopCapture();
  EXPECT_FALSE(AdManager::IsInitialized);
  int after = 0;
  AdManager::ShowInterstitial([&] { ++after; });
  EXPECT_EQ(after, 1);
}

// Fifty events are raised on a worker thread and must all be handled by the next frame of the main
// thread.
TEST_F(MaxAdTest, EventsRaisedOnAnSdkThreadRunOnTheMainThreadInAFrame) {
  Make();
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int> ran{0};
  bool onMain = true;
  // An extra handler beside the adapter's own. It captures locals by reference, which holds
  // because no event is raised after the test's last frame.
  sdk_->Subscribe(AdEventKind::RewardedClicked, [&](const ff::AdEvent& e) {
    onMain = onMain && std::this_thread::get_id() == main && e.adUnitId == "a-rv";
    ++ran;
  });
  std::thread worker([this] {
    for (int i = 0; i < 50; ++i) sdk_->Raise(ff::AdEvent{AdEventKind::RewardedClicked, "a-rv", 0, {}, 0});
  });
  // Joining first makes the zero below meaningful: all fifty events have been raised by then and
  // are only waiting. It also means that the worker is not raising while the frame runs.
  worker.join();
  EXPECT_EQ(ran.load(), 0) << "nothing runs on the SDK's thread";
  world_->Frame(kDt);
  // One frame empties the whole queue; events are not spread over several frames and none is lost.
  EXPECT_EQ(ran.load(), 50);
  EXPECT_TRUE(onMain);
}

}  // namespace
