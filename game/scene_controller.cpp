/*
 * Paces the loading bar by a timer and lets the game scene in once the timer has run out and the
 * background load reports 0.9. Awake takes the settings, Start draws the duration and begins the
 * load with activation held back, and Update moves the bar and performs the hand-over.
 */
#include "game/scene_controller.h"

#include <algorithm>

#include "ads/ad_manager.h"
#include "ads/tracking_proxy.h"
#include "core/game_manager.h"
#include "core/save_manager.h"
#include "core/scene_content.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"

namespace Script {

void SceneController::Awake() {
  content_.TakeInstalled(this, &SceneController::ApplyContent);
}

void SceneController::ApplyContent(const SceneContent& content) {
  // Assigns the settings base alone, so the refs and the progress fields keep their values.
  static_cast<SceneControllerSettings&>(*this) = content;
  content_.MarkApplied();
}

void SceneController::Start() {
  loadCount = 0;
  // Scales the configured time: a Value() of 0.25 turns 4 seconds into 3.
  loadTime *= ff::Random::Value() + 0.5f;
  operation = gameObject()->world().LoadSceneAsync(gameScene);
  operation->allowSceneActivation = false;
}

void SceneController::Update() {
  if (!operation) return;
  if (loadCount < loadTime) {
    loadCount += ff::Time::deltaTime();
    // Cut to a whole percent: 1 of 3 seconds gives 33. The last step may pass 100, hence the caps
    // on the bar and the text.
    loadProgress = static_cast<float>(static_cast<int>(loadCount / loadTime * 100.f));
    if (ff::UIImage* bar = img.Get()) bar->fillAmount = std::min(1.f, loadProgress * 0.01f);
  } else if (operation->progress == 0.9f) {
    if (ff::UIImage* bar = img.Get()) bar->fillAmount = 1;
    operation->allowSceneActivation = true;
    // The hand-over may take more than one frame: the banner and its event go out once.
    if (!handedOver_) {
      handedOver_ = true;
      Monetize::AdManager::ShowBanner();
      GameManager* gm = GameManager::Instance();
      const int32_t runs = gm ? gm->RushPlayTime() : SaveManager::GetInt(keys::RushPlayTime);
      Tracking::TrackingProxy::Track("Show Ad Bn", "number:" + std::to_string(runs));
    }
  }
  // Rewritten only when the number changes: a steady wait allocates nothing.
  const float percent = std::min(100.f, loadProgress);
  // shownPercent_ starts at -1, so even the first 0 is written.
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  if (ff::UIText* text = loadText.Get()) {
    text->text = ff::FormatGeneral(percent);
    text->text += '%';
  }
}

}  // namespace Script
