#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "ads/rv_button.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

using Monetize::AdManager;
using Monetize::RvButton;

class AdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::Log::SetStderr(false);
    AdManager::ResetForTests();
  }
  void TearDown() override {
    AdManager::ResetForTests();
    ff::Log::SetStderr(true);
  }
  RvButton* MakeButton() {
    ff::GameObject* go = world_.CreateObject("RvButton");
    go->AddComponent<Script::UI::Image>();
    go->AddComponent<Script::UI::Button>();
    go->AddComponent<ff::Button>();
    auto* b = go->AddComponent<RvButton>();
    b->unLocked = "video-ready";
    b->locked = "video-locked";
    return b;
  }
  ff::World world_;
};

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
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sdk Init fail!"), 5);
  EXPECT_EQ(reward + notReady, 0) << "before the SDK has started, neither callback runs";
  EXPECT_EQ(after, 1) << "the flow waiting on an interstitial goes on at once";
  EXPECT_FALSE(AdManager::IsRvReady());
  EXPECT_FALSE(AdManager::IsInterstitialReady());
}

TEST_F(AdManagerTest, FilledSlotsGetTheCallbacks) {
  int shown = 0, reward = 0, notReady = 0, after = 0;
  AdManager::ShowBannerAction = [&] { ++shown; };
  AdManager::ShowRvAction = [&](AdManager::Callback r, AdManager::Callback n) {
    r();
    n();
  };
  AdManager::ShowInterstitialAction = [&](AdManager::Callback cb) { cb(); };
  AdManager::ShowBanner();
  EXPECT_EQ(shown, 0) << "slots are used only once the adapter reports the SDK started";
  AdManager::IsInitialized = true;
  AdManager::ShowBanner();
  AdManager::HideBanner();  // an empty slot of an enabled SDK: nothing
  AdManager::ShowRv([&] { ++reward; }, [&] { ++notReady; });
  AdManager::ShowInterstitial([&] { ++after; });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(reward, 1);
  EXPECT_EQ(notReady, 1);
  EXPECT_EQ(after, 1);
}

TEST_F(AdManagerTest, RvButtonShowsWhetherAVideoIsReadyAsOfItsLastCheck) {
  RvButton* b = MakeButton();
  ff::Log::StartCapture();
  world_.Frame(0.016f);
  EXPECT_TRUE(ff::Log::Captured("islockFalse"));
  ff::Log::StopCapture();
  auto* img = b->gameObject()->GetComponent<Script::UI::Image>();
  auto* button = b->gameObject()->GetComponent<Script::UI::Button>();
  EXPECT_FALSE(b->isLock);
  EXPECT_EQ(img->sprite, "video-locked");
  EXPECT_FALSE(button->interactable);
  auto* viewButton = b->gameObject()->GetComponent<ff::Button>();
  EXPECT_FALSE(viewButton->interactable);

  AdManager::IsRvFunc = [] { return true; };
  world_.Frame(0.016f);
  EXPECT_EQ(img->sprite, "video-locked") << "kept until SetButtonImage runs again";
  b->SetButtonImage();
  EXPECT_TRUE(b->isLock);
  EXPECT_EQ(img->sprite, "video-ready");
  EXPECT_TRUE(button->interactable);
  EXPECT_TRUE(viewButton->interactable);
}

TEST_F(AdManagerTest, SecondFacadeDestroysItselfAtOnce) {
  ff::GameObject* first = world_.CreateObject("Ads");
  auto* a = first->AddComponent<AdManager>();
  ff::GameObject* second = world_.CreateObject("Ads again");
  const ff::ObjectId secondId = second->Id();
  second->AddComponent<AdManager>();
  EXPECT_FALSE(ff::Object::IsAlive(secondId));
  EXPECT_EQ(AdManager::s_instance.Get(), a);
}

}  // namespace
