#pragma once
// The loading screen: fills the progress bar over a randomised time while the game scene loads
// in the background, and lets the game scene in only when both are done, showing the banner and
// sending "Show Ad Bn" once at that moment.
#include <memory>
#include <string>

#include "core/content_slot.h"
#include "core/order.h"
#include "core/scene_content.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Script {

class SceneController : public ff::Component, public SceneControllerSettings {
 public:
  ff::Ref<ff::UIImage> img;                // editor: the bar; its fill shows the progress
  // editor: SceneControllerSettings (scene.json): gameScene, the scene to load, and loadTime,
  // seconds to fill the bar (drawn anew at start)
  ff::Ref<ff::UIText> loadText;            // editor: the progress in percent
  std::shared_ptr<ff::SceneLoad> operation;  // the background load, once begun
  float loadProgress = 0;                  // the percentage shown, a whole number
  float loadCount = 0;                     // seconds since the bar began to fill

  int ExecutionOrder() const override { return Script::order::SceneController; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void ApplyContent(const SceneContent& content);

 private:
  ContentIntake<SceneContent> content_;
  bool handedOver_ = false;  // the banner and its event went out
  float shownPercent_ = -1;  // what loadText shows
};

}  // namespace Script
