#pragma once
// The loading scene: where the game starts. Its recipe builds
//   SaveManager, GameManager   the save store and the game state; both live on into the game
//   AdManager                  the ad facade; lives on too
//   FirebaseManager            the analytics start-up (a scene component)
//   LoadingCanvas              the screen: a title, the bar "img" (filled by its fill amount) and
//                              the percentage "loadText"
//   SceneController            fills the bar and loads the game scene (SceneContent.gameScene)
// The game scene must be registered with the world under that name.
#include "platform/scene.h"

namespace Script {

class SceneController;

inline constexpr const char* kLoadingScene = "Loading";

// Builds the loading scene's objects into world (a scene recipe); returns its controller.
SceneController* BuildLoadingScene(ff::World& world);
// Registers the recipe under kLoadingScene.
void RegisterLoadingScene(ff::World& world);

}  // namespace Script
