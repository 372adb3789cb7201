// Every video button of the game, as the game scene authors it: locked (the kit's locked look, no
// press) while no video can be watched, with no ad service as with one that has none loaded, and
// unlocked (its plain look) as soon as one is ready.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/ad_manager.h"
#include "ads/rv_button.h"
#include "ads/tracking_proxy.h"
#include "core/art/ship_art.h"
#include "core/game_controller.h"
#include "core/ground_scene.h"
#include "core/popup_manager.h"
#include "core/scene_content.h"
#include "core/ui/kit.h"
#include "game/game_scene.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/ads/held_videos.h"
#include "tests/game/shipped_scene_fixture.h"
#include "tests/merge/economy_fixture.h"

namespace fftest {
namespace {

enum class Videos { NoService, NotReady, Ready };

class VideoButtonsTest : public ShippedSceneTest {
 protected:
  // The game scene after the loading scene's game state and ad facade, on a player with level 5
  // reached (the shop sells level 4 for a video).
  void Build(Videos v) {
    SaveManager::Save(1, "FirstPlay");
    SaveManager::Save(4, "TopLv");
    if (v != Videos::NoService) {
      videos_.Install();
      videos_.ready = v == Videos::Ready;
    }
    world_->BeginBatch();
    BuildGameState(*world_, &Tracking::TrackingProxy::Track);
    world_->CreateObject("AdManager")->AddComponent<Monetize::AdManager>();
    world_->EndBatch();
    ShipArt::RegisterIcons(*content_->allItem);
    BuildGameScene(*world_);
    Frames(5);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ff::Input::BeginFrame(1.f / 60.f);
      world_->Frame(1.f / 60.f);
    }
  }
  HeldVideos videos_;
};

struct Kind {
  const char* name;
  std::function<void()> open;
  const char* button;  // its path
};

std::vector<Kind> Kinds() {
  return {
      {"unlock popup", [] { ff::ViewSystem::Instance()->GetPopup("NewLock")->Show(true); }, "NewLock/rvClaim"},
      {"endless result", [] { PopupManager::Instance()->OpenRushFinishPopup(12); }, "RushFinish/rvBtn"},
      {"stage result", [] { PopupManager::Instance()->OpenRushStageFinishPopup(12, true); }, "StageOver/rvClaim"},
      {"shop video row", [] { PopupManager::Instance()->OpenShopPopup(); }, "WeaponShop/Row3/rvBtn"},
  };
}

TEST_F(VideoButtonsTest, EveryVideoButtonIsLockedWhileNoVideoIsReadyAndUnlockedWhenOneIs) {
  struct State {
    const char* name;
    Videos videos;
    bool unlocked;
  } states[] = {{"no ad service", Videos::NoService, false},
                {"no video ready", Videos::NotReady, false},
                {"a video ready", Videos::Ready, true}};
  for (const Kind& k : Kinds())
    for (const State& s : states) {
      SCOPED_TRACE(std::string(k.name) + ", " + s.name);
      Restart();
      InstallContent(content_);
      videos_ = {};
      Build(s.videos);
      k.open();
      Frames(30);
      ff::GameObject* go = world_->FindObject(k.button);
      ASSERT_TRUE(go && go->ActiveInHierarchy());
      auto* button = go->GetComponent<ff::Button>();
      auto* img = go->GetComponent<ff::UIImage>();
      ASSERT_TRUE(button && img && go->GetComponent<Monetize::RvButton>());
      EXPECT_EQ(button->interactable, s.unlocked);
      if (s.unlocked)
        EXPECT_EQ(img->sprite, Script::UI::kit::UiSprite("ui-button")) << "the kit's button look";
      else
        EXPECT_EQ(img->sprite, ff::TextureRegistry::Instance().SpriteOf("ui-locked")) << "the kit's locked look";
      EXPECT_EQ(img->color, Script::UI::kit::kVideo) << "the colour stays the video's";
      // A tap: only an unlocked button asks for a video.
      button->Click();
      EXPECT_EQ(videos_.requests.size(), s.unlocked ? 1u : 0u);
    }
}

TEST_F(VideoButtonsTest, ALockedVideoButtonUnlocksAsSoonAsAVideoHasLoaded) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    Restart();
    InstallContent(content_);
    videos_ = {};
    Build(Videos::NotReady);
    k.open();
    Frames(30);
    auto* button = world_->FindObject(k.button)->GetComponent<ff::Button>();
    ASSERT_FALSE(button->interactable);
    videos_.ready = true;
    Frames(1);
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(world_->FindObject(k.button)->GetComponent<ff::UIImage>()->sprite, Script::UI::kit::UiSprite("ui-button"))
        << "the kit's button look, no longer the locked one";
    button->Click();
    EXPECT_EQ(videos_.requests.size(), 1u);
  }
}

}  // namespace
}  // namespace fftest
