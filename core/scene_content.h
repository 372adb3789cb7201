#pragma once
// The editor values of the scene's components, read from scene.json in the content folder:
//   SceneController  gameScene, loadTime (the loading screen)
//   UIManager        currentType (the mode the game scene opens in)
//   GameController   shipRenderSpeed (the turntable)
//   FadeView         showSeconds, hideSeconds (the fade between the modes)
// Validated like the rest of the content: a wrong type, a missing or unknown field, or a value
// out of range refuses the file with one line naming it and the field.
#include <memory>
#include <string>

#include "core/content_slot.h"
#include "core/ui_manager.h"

namespace Script {

struct SceneContent {
  std::string gameScene = "Game";
  float loadTime = 2.f;
  UIType currentType = UIType::merge;
  float shipRenderSpeed = 30.f;
  float fadeShowSeconds = 0.3f;
  float fadeHideSeconds = 0.3f;
};

// Reads and validates dir/scene.json. On failure *error holds the one line to show.
bool LoadSceneContent(const std::string& dir, SceneContent* out, std::string* error);
bool CheckSceneContent(const std::string& dir, std::string* error);

// The values in force, which components take at creation; null until installed.
inline void InstallSceneContent(std::shared_ptr<const SceneContent> content) {
  Script::ContentSlot<SceneContent>::Install(std::move(content));
}
inline const SceneContent* InstalledSceneContent() { return Script::ContentSlot<SceneContent>::Get(); }
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallSceneContent();

}  // namespace Script
