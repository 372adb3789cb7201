/*
 * Checks the static ad facade and the video button that follows it, with no SDK behind them. The
 * facade forwards a call to a class-level slot once IsInitialized is set, and otherwise gives a
 * fixed answer. The tests fill these slots with lambdas, and the button reads readiness through
 * one of them in each world frame. As the slots are shared by the whole process, the fixture
 * resets them before and after each test.
 */
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "ads/rv_button.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

using Monetize::AdManager;
using Monetize::RvButton;

// Owns the world the buttons live in. The world is a member, so it is destroyed after TearDown has
// already reset the facade.
class AdManagerTest : public ::testing::Test {
 protected:
  // Stderr is silenced because several tests provoke log lines on purpose; they read them through
  // the capture instead.
  void SetUp() override {
    ff::Log::SetStderr(false);
    AdManager::ResetForTests();
  }
  // The slots may hold lambdas that captured a finished test's locals by reference. The reset
  // drops them before anything can call them.
  void TearDown() override {
    AdManager::ResetForTests();
    ff::Log::SetStderr(true);
  }
  // A video button as the merge scene builds it: an image, the view system's button and the
  // two pictures it switches between.
  RvButton* MakeButton() {
    // One white pixel is enough: the tests compare texture names and sprites, not what is drawn.
    const uint8_t pixel[4] = {255, 255, 255, 255};
    ff::CreateTexture("video-ready", 1, 1, pixel);
    ff::CreateTexture("video-locked", 1, 1, pixel);
    ff::GameObject* go = world_.CreateObject("RvButton");
    go->AddComponent<ff::UIImage>();
    go->AddComponent<ff::Button>();
    auto* b = go->AddComponent<RvButton>();
    b->unLocked = "video-ready";
    b->locked = "video-locked";
    return b;
  }
  // The name of the texture an image shows, or "" for a plain rectangle.
  static std::string Shown(const ff::UIImage* img) {
    const ff::TextureInfo* t = ff::TextureRegistry::Instance().Get(img->sprite.texture);
    return t ? t->name : std::string();
  }
  ff::World world_;
};

// Nothing is installed and IsInitialized is false. A caller waiting on an interstitial must still
// continue, or the game would hang there, whereas a video request must not pay.
TEST_F(AdManagerTest, WithoutAnAdSdkEveryCallHasItsSafeAnswer) {
  ff::Log::StartCapture();
  AdManager::ShowBanner();
  AdManager::HideBanner();
  AdManager::ShowMediumBanner();
  AdManager::HideMediumBanner();
  int reward = 0, notReady = 0, after = 0;
  AdManager::ShowRv([&] { ++reward; }, [&] { ++notReady; });
  AdManager::ShowInterstitial([&] { ++after; });
  AdManager::ShowInterstitial();
  const auto lines = ff::Log::StopCapture();
  // Seven calls were made, so this is not one line per call: the count fixes which share of them
  // reports the missing SDK.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sdk Init fail!"), 5);
  EXPECT_EQ(reward + notReady, 0) << "before the SDK has started, neither callback runs";
  EXPECT_EQ(after, 1) << "the flow waiting on an interstitial goes on at once";
  EXPECT_FALSE(AdManager::IsRvReady());
  EXPECT_FALSE(AdManager::IsInterstitialReady());
}

TEST_F(AdManagerTest, FilledSlotsGetTheCallbacks) {
  int shown = 0, reward = 0, notReady = 0, after = 0;
  AdManager::ShowBannerAction = [&] { ++shown; };
  int closed = 0;
  // Runs all three callbacks at once, which no real show would do, to prove that each argument
  // arrives and in the right position.
  AdManager::ShowRvAction = [&](AdManager::Callback r, AdManager::Callback n, AdManager::Callback c) {
    r();
    n();
    c();
  };
  AdManager::ShowInterstitialAction = [&](AdManager::Callback cb) { cb(); };
  AdManager::ShowBanner();
  EXPECT_EQ(shown, 0) << "slots are used only once the adapter reports the SDK started";
  // The same slot that was ignored a moment ago is used from here on; the flag alone makes the
  // difference.
  AdManager::IsInitialized = true;
  AdManager::ShowBanner();
  AdManager::HideBanner();  // an empty slot of an enabled SDK: nothing
  AdManager::ShowRv([&] { ++reward; }, [&] { ++notReady; }, [&] { ++closed; });
  AdManager::ShowInterstitial([&] { ++after; });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(closed, 1) << "the closed callback reaches the adapter too";
  EXPECT_EQ(reward, 1);
  EXPECT_EQ(notReady, 1);
  EXPECT_EQ(after, 1);
}

// Walks one button through no video, video ready and video gone, with one frame after each change,
// because the button updates in the frame.
TEST_F(AdManagerTest, RvButtonFollowsWhetherAVideoIsReadyFrameByFrame) {
  RvButton* b = MakeButton();
  ff::Log::StartCapture();
  world_.Frame(0.016f);
  EXPECT_TRUE(ff::Log::Captured("islockFalse"));
  ff::Log::StopCapture();
  auto* img = b->gameObject()->GetComponent<ff::UIImage>();
  auto* button = b->gameObject()->GetComponent<ff::Button>();
  EXPECT_EQ(b->btnImg.Get(), img) << "the image on the button's own object";
  // isLock reads the other way round from the pictures: false goes with the locked picture and a
  // dead button, true with the ready picture and a live one.
  EXPECT_FALSE(b->isLock);
  EXPECT_EQ(Shown(img), "video-locked");
  EXPECT_EQ(img->sprite, ff::TextureRegistry::Instance().SpriteOf("video-locked")) << "the whole texture";
  EXPECT_FALSE(button->interactable);
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  button->Click();
  EXPECT_EQ(clicks, 0) << "no video, no click";

  bool ready = true;
  // Captures ready by reference, so changing the variable changes the facade's answer without
  // filling the slot again.
  AdManager::IsRvFunc = [&] { return ready; };
  world_.Frame(0.016f);
  EXPECT_TRUE(b->isLock) << "the next frame sees the video that has loaded";
  EXPECT_EQ(Shown(img), "video-ready");
  EXPECT_TRUE(button->interactable);
  button->Click();
  EXPECT_EQ(clicks, 1);

  ready = false;
  world_.Frame(0.016f);
  EXPECT_EQ(Shown(img), "video-locked") << "and back when the video is gone";
  EXPECT_FALSE(button->interactable);
}

TEST_F(AdManagerTest, AHeldRvButtonTakesNoPressUntilReleased) {
  RvButton* b = MakeButton();
  bool ready = true;
  AdManager::IsRvFunc = [&] { return ready; };
  world_.Frame(0.016f);
  auto* button = b->gameObject()->GetComponent<ff::Button>();
  ASSERT_TRUE(button->interactable);
  // Hold has to outlast the frame update, which would otherwise switch the button back on as soon
  // as a video is ready.
  RvButton::Hold(button);
  EXPECT_FALSE(button->interactable);
  for (bool r : {false, true}) {
    ready = r;
    world_.Frame(0.016f);
    EXPECT_FALSE(button->interactable) << "held, whatever the videos do";
  }
  RvButton::Release(button);
  EXPECT_TRUE(button->interactable) << "given back: a video is ready";
  RvButton::Hold(button);
  ready = false;
  // No frame has run since ready changed, so Release must ask for the readiness itself rather than
  // restore what the button was before Hold.
  RvButton::Release(button);
  EXPECT_FALSE(button->interactable) << "given back: none is ready";
  ready = true;
  world_.Frame(0.016f);
  EXPECT_TRUE(button->interactable) << "and it follows the videos again";

  // A button without an RvButton is simply off and on.
  ff::Button* plain = world_.CreateObject("plain")->AddComponent<ff::Button>();
  RvButton::Hold(plain);
  EXPECT_FALSE(plain->interactable);
  RvButton::Release(plain);
  EXPECT_TRUE(plain->interactable);
}

// A wrong picture name must not stop the update: the image ends up with an empty sprite and the
// button is still switched off.
TEST_F(AdManagerTest, RvButtonWithAnUnknownPictureShowsAPlainRectangleAndSaysSo) {
  RvButton* b = MakeButton();
  b->locked = "no-such-picture";
  ff::Log::StartCapture();
  world_.Frame(0.016f);
  EXPECT_TRUE(ff::Log::Captured("RvButton RvButton: no texture named \"no-such-picture\""));
  ff::Log::StopCapture();
  EXPECT_FALSE(b->gameObject()->GetComponent<ff::UIImage>()->sprite);
  EXPECT_FALSE(b->gameObject()->GetComponent<ff::Button>()->interactable);
}

TEST_F(AdManagerTest, SecondFacadeDestroysItselfAtOnce) {
  ff::GameObject* first = world_.CreateObject("Ads");
  auto* a = first->AddComponent<AdManager>();
  ff::GameObject* second = world_.CreateObject("Ads again");
  // The id is taken before the component is added, because adding it destroys the object and the
  // pointer may not be used afterwards.
  const ff::ObjectId secondId = second->Id();
  second->AddComponent<AdManager>();
  EXPECT_FALSE(ff::Object::IsAlive(secondId));
  EXPECT_EQ(AdManager::s_instance.Get(), a);
}

}  // namespace
