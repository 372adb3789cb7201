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
#include <string_view>

#include "core/content_section.h"
#include "core/content_slot.h"
#include "core/ui_type.h"

namespace Script {

// "merge", "rush" or "start"; false for anything else.
bool ParseUIType(std::string_view name, UIType* out);

// The fields of each component's object, declared once. SceneController, UIManager and
// GameController hold their section as it is read.
#define FF_SCENE_CONTROLLER_FIELDS(X)                                                            \
  X(std::string, gameScene, "Game", Script::NonEmptyText(), "the scene the loading screen loads") \
  X(float, loadTime, 2.f, Script::NumberIn(0.1, 30),                                              \
    "seconds to fill the bar; with none at all the text would never leave 0%")
#define FF_UI_MANAGER_FIELDS(X)                                                                   \
  X(UIType, currentType, UIType::merge, Script::OneOf(&ParseUIType, "a mode", "merge, rush or start"), \
    "the mode in force when the game scene opens")
#define FF_GAME_CONTROLLER_FIELDS(X) \
  X(float, shipRenderSpeed, 30.f, Script::NumberIn(-720, 720), "the turntable's degrees per second")
#define FF_FADE_VIEW_FIELDS(X)                                                                  \
  X(float, showSeconds, 0.3f, Script::NumberIn(0.05, 3), "the fade covers the screen in this") \
  X(float, hideSeconds, 0.3f, Script::NumberIn(0.05, 3), "and uncovers the new mode in this")

struct SceneControllerSettings {
  FF_CONTENT_SECTION(FF_SCENE_CONTROLLER_FIELDS)
};
struct UIManagerSettings {
  FF_CONTENT_SECTION(FF_UI_MANAGER_FIELDS)
};
struct GameControllerSettings {
  FF_CONTENT_SECTION(FF_GAME_CONTROLLER_FIELDS)
};
struct FadeViewSettings {
  FF_CONTENT_SECTION(FF_FADE_VIEW_FIELDS)
};

// The file: one section per component, its fields under their own names.
struct SceneContent : SceneControllerSettings, UIManagerSettings, GameControllerSettings, FadeViewSettings {};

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
