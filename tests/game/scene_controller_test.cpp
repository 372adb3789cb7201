// The loading screen: the bar's randomised time, its text, the wait for the background load, and
// the hand-over with the banner and its event sent once.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "ads/ad_manager.h"
#include "core/game_manager.h"
#include "game/loading_scene.h"
#include "core/scene_content.h"
#include "game/scene_controller.h"
#include "platform/log.h"
#include "platform/random.h"
#include "tests/merge/economy_fixture.h"

namespace fftest {
namespace {

// One sixty-fourth of a second is exact in binary, so summed frames carry no rounding error: 64 of
// them make exactly 1 s.
constexpr float kFrame = 1.f / 64.f;

// Builds the loading scene on the economy fixture's world and counts banners through the ad
// facade's static action. Build leaves the first frame to the test, since the controller draws its
// time and starts the load there.
class LoadingTest : public EconomyTest {
 protected:
  // The game scene, loading in loadFrames frames; then the loading scene.
  SceneController* Build(int loadFrames = 1) {
    world_->RegisterScene(
        "Game", [](ff::World& w) { w.CreateObject("GameRoot"); }, loadFrames);
    SceneController* sc = BuildLoadingScene(*world_);
    // Restart lets one test build many times, so the count begins again with each build.
    banners = 0;
    Monetize::AdManager::IsInitialized = true;
    Monetize::AdManager::ShowBannerAction = [this] { ++banners; };
    return sc;
  }
  // The name alone would not show that the scene's recipe ran, so its root object must be there
  // too.
  bool HandedOver() const { return world_->activeScene() == "Game" && world_->FindObject("GameRoot"); }
  // Frames until the game scene is in, at most `seconds`; the seconds it took.
  float RunUntilHandedOver(float seconds) {
    int frames = 0;
    // The limit ends the loop when a load never activates. Nothing is asserted here, so callers
    // check HandedOver themselves.
    while (!HandedOver() && frames * kFrame < seconds) {
      world_->Frame(kFrame);
      ++frames;
    }
    return frames * kFrame;
  }
  // Both analytics services write to the same file, so one banner gives two lines. A file that is
  // not there reads as zero events.
  size_t BannerEvents(const char* value) {
    size_t n = 0;
    std::ifstream in(dir_.File("events.jsonl"));
    for (std::string line; std::getline(in, line);) {
      auto e = nlohmann::json::parse(line);
      if (e["name"] == "Show Ad Bn") {
        EXPECT_EQ(e["value"], value);
        ++n;
      }
    }
    return n;
  }
  // The lookup is dereferenced unchecked, so call this and Fill only while the loading scene's
  // objects exist.
  std::string Text() { return world_->FindObject("loadText")->GetComponent<ff::UIText>()->text; }
  float Fill() { return world_->FindObject("img")->GetComponent<ff::UIImage>()->fillAmount; }
  int banners = 0;
};

TEST_F(LoadingTest, TheGameStatesEventsGoToBothServices) {
  Build();
  GameManager* gm = GameManager::Instance();
  ASSERT_TRUE(gm);
  ASSERT_TRUE(gm->track) << "the loading scene plugs the analytics sink in";
  // The argument is in hours: 1.5 h is reported as 90 minutes.
  gm->GetReturnRward(1.5f);
  size_t lines = 0;
  std::ifstream in(dir_.File("events.jsonl"));
  for (std::string line; std::getline(in, line);) {
    auto e = nlohmann::json::parse(line);
    if (e["name"] != "Offline Reward") continue;
    EXPECT_EQ(e["value"], "mins:90");
    ++lines;
  }
  EXPECT_EQ(lines, 2u) << "one line from each service";
}

TEST_F(LoadingTest, TheBarTakesOneToThreeSecondsWhateverTheSeed) {
  std::set<float> times;
  float shortest = 10, longest = 0;
  for (uint64_t seed = 0; seed < 40; ++seed) {
    Restart();
    // Seeded after the restart and before the first frame, where the controller draws its time.
    ff::Random::Seed(seed);
    SceneController* sc = Build();
    // A frame of no length starts the controller without moving the bar, so the time measured
    // below begins at zero.
    world_->Frame(0);
    const float loadTime = sc->loadTime;
    EXPECT_GE(loadTime, 1.f) << "seed " << seed;
    EXPECT_LE(loadTime, 3.f) << "seed " << seed;
    times.insert(loadTime);
    const float took = RunUntilHandedOver(10);
    ASSERT_TRUE(HandedOver()) << "seed " << seed;
    EXPECT_GE(took, loadTime) << "seed " << seed;
    // The slack covers rounding up to a whole frame and the frames the hand-over itself takes.
    EXPECT_LE(took, loadTime + 3 * kFrame) << "seed " << seed;
    EXPECT_EQ(banners, 1) << "seed " << seed;
    shortest = std::min(shortest, took);
    longest = std::max(longest, took);
  }
  EXPECT_GT(times.size(), 30u) << "the time is drawn anew";
  // Forty draws should come near both ends of the range; a time stuck around 2 s would pass the
  // bounds above but fail here.
  EXPECT_LT(shortest, 1.4f);
  EXPECT_GT(longest, 2.6f);
}

TEST_F(LoadingTest, TheBarBeginsToFillAndTheLoadBeginsHeldOnTheFirstFrame) {
  SceneController* sc = Build(5);
  EXPECT_FALSE(sc->operation);
  world_->Frame(0);
  ASSERT_TRUE(sc->operation);
  EXPECT_EQ(sc->operation->sceneName, "Game");
  // Held back, so that a finished load cannot replace the loading screen before the bar is full.
  EXPECT_FALSE(sc->operation->allowSceneActivation);
  EXPECT_EQ(sc->loadCount, 0.f);
  EXPECT_EQ(Text(), "0%");
  EXPECT_EQ(Fill(), 0.f);
}

TEST_F(LoadingTest, TheTextShowsTheWholePercentAndNeverMoreThan100) {
  // The percent is (loadCount + frame) / loadTime, cut to a whole number and capped at 100. The
  // fill follows the cut percent: 1.140625 / 2 is 57.03%, shown as 57% and filled to 0.57.
  struct Case {
    float loadTime, loadCount, frame;
    const char* text;
    float fill;
  } cases[] = {
      {2, 0, 0, "0%", 0},
      {2, 0.5f, 0, "25%", 0.25f},
      {2, 1.125f, 0.015625f, "57%", 0.57f},         // 57.03: the whole part
      {2, 1.125f, 0.03125f, "57%", 0.57f},          // 57.81: cut, not rounded
      {2, 1.984375f, 0.015625f, "100%", 1},         // exactly full
      {2, 1.984375f, 0.03125f, "100%", 1},          // the last frame computes 100.78
      {2, 1.5f, 1, "100%", 1},                      // a long last frame: 125
  };
  for (const auto& c : cases) {
    Restart();
    SceneController* sc = Build(100000);  // the load never gets in the way
    world_->Frame(0);
    // Set after the first frame, which would otherwise overwrite both values with its own.
    sc->loadTime = c.loadTime;
    sc->loadCount = c.loadCount;
    world_->Frame(c.frame);
    EXPECT_EQ(Text(), c.text) << c.loadCount << " + " << c.frame;
    EXPECT_FLOAT_EQ(Fill(), c.fill) << c.loadCount << " + " << c.frame;
  }
}

TEST_F(LoadingTest, ALoadFasterThanTheBarWaitsForTheBar) {
  SceneController* sc = Build(1);
  world_->Frame(0);
  // Twenty frames are 0.3125 s, well short of the bar's shortest time of 1 s.
  for (int i = 0; i < 20; ++i) world_->Frame(kFrame);
  EXPECT_FLOAT_EQ(sc->operation->progress, 0.9f) << "loaded, waiting";
  EXPECT_EQ(world_->activeScene(), "");
  EXPECT_FALSE(world_->FindObject("GameRoot"));
  EXPECT_EQ(banners, 0);
  EXPECT_EQ(BannerEvents("number:1"), 0u);
  EXPECT_LT(Fill(), 1.f);
}

TEST_F(LoadingTest, ALoadSlowerThanTheBarLeavesItFullAt100UntilItIsIn) {
  ff::Random::Seed(3);
  // 400 frames at 64 a second. At the 6 s mark below the bar has long been full and the load still
  // needs about a quarter of a second.
  SceneController* sc = Build(400);  // 6.25 s
  world_->Frame(0);
  ASSERT_LT(sc->loadTime, 3.1f);
  while (world_->time().time < 6.0) world_->Frame(kFrame);
  EXPECT_EQ(Text(), "100%");
  EXPECT_FLOAT_EQ(Fill(), 1.f);
  EXPECT_EQ(banners, 0) << "the banner waits for the load";
  RunUntilHandedOver(1);
  EXPECT_TRUE(HandedOver());
  EXPECT_EQ(banners, 1);
  EXPECT_EQ(BannerEvents("number:1"), 2u) << "one line from each service";
}

TEST_F(LoadingTest, TheBannerAndItsEventGoOutOnceHoweverLongTheHandOverTakes) {
  // Saved before the build so that the event carries this number; the other tests here see
  // number:1.
  SaveManager::Save(7, "RushPlayTime");
  SceneController* sc = Build(1);
  world_->Frame(0);
  // A load that reports its waiting point and never activates.
  auto stuck = std::make_shared<ff::SceneLoad>();
  stuck->progress = 0.9f;
  stuck->allowSceneActivation = false;
  // Swapped in after the first frame, because the controller makes its own operation there.
  sc->operation = stuck;
  // Five seconds leave at least two after the bar is full, so a banner sent on each full frame
  // would be counted many times.
  for (int i = 0; i < 64 * 5; ++i) world_->Frame(kFrame);
  EXPECT_TRUE(stuck->allowSceneActivation);
  EXPECT_FLOAT_EQ(Fill(), 1.f);
  EXPECT_EQ(Text(), "100%");
  EXPECT_EQ(banners, 1);
  EXPECT_EQ(BannerEvents("number:7"), 2u);
}

TEST_F(LoadingTest, WithNoAdSdkTheBannerIsRefusedOnceAndTheGameGoesOn) {
  Build(1);
  // Build switches the SDK on, so it has to be switched off afterwards.
  Monetize::AdManager::IsInitialized = false;
  world_->Frame(0);
  ff::Log::StartCapture();
  RunUntilHandedOver(4);
  const auto lines = ff::Log::StopCapture();
  EXPECT_TRUE(HandedOver());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sdk Init fail!"), 1);
}

TEST_F(LoadingTest, TheGameStateStoreAndAdFacadeLiveOnIntoTheGameScene) {
  Build(1);
  EXPECT_TRUE(world_->FindObject("img"));
  EXPECT_TRUE(world_->FindObject("loadText"));
  GameManager* gm = GameManager::Instance();
  SaveManager* save = SaveManager::Instance();
  Monetize::AdManager* ads = Monetize::AdManager::s_instance.Get();
  // Checked for null first, or the comparisons after the hand-over could pass on two nulls.
  ASSERT_TRUE(gm && save && ads);
  world_->Frame(0);
  RunUntilHandedOver(4);
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(GameManager::Instance(), gm);
  EXPECT_EQ(SaveManager::Instance(), save);
  EXPECT_EQ(Monetize::AdManager::s_instance.Get(), ads);
  EXPECT_FALSE(world_->FindComponent<SceneController>());
  EXPECT_FALSE(world_->FindObject("LoadingCanvas"));
}

// Does without Build, which would register the scene under the default name.
TEST_F(LoadingTest, TheSceneAndTheTimeAreEditorValues) {
  auto content = std::make_shared<SceneContent>();
  content->gameScene = "Main";
  content->loadTime = 4;
  InstallSceneContent(content);
  ff::Random::Seed(5);
  // Takes the first number of the seed; seeding again makes the controller draw the same one. A
  // draw of 0.25 would give 4 * 0.75 = 3 s.
  const float r = ff::Random::Value();
  ff::Random::Seed(5);
  world_->RegisterScene("Main", [](ff::World& w) { w.CreateObject("GameRoot"); }, 1);
  SceneController* sc = BuildLoadingScene(*world_);
  world_->Frame(0);
  EXPECT_EQ(sc->operation->sceneName, "Main");
  EXPECT_FLOAT_EQ(sc->loadTime, 4.f * (r + 0.5f));
}

TEST_F(LoadingTest, TheRecipeIsRegisteredAsTheLoadingScene) {
  world_->RegisterScene("Game", [](ff::World& w) { w.CreateObject("GameRoot"); }, 1);
  RegisterLoadingScene(*world_);
  world_->LoadScene(kLoadingScene);
  EXPECT_EQ(world_->activeScene(), "Loading");
  EXPECT_TRUE(world_->FindComponent<SceneController>());
}

}  // namespace
}  // namespace fftest
