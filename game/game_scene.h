#pragma once
// The game scene, which the loading screen loads in the background and lets in once its bar is
// full. Its recipe builds, as one batch:
//   GameController     the merge scene controller, holding the ship display and the boost
//   ShipRender         the ship display (core/ship_display.h), in the world layer
//   CameraRig          the world camera over it, with the star backdrop and the CameraRig marker
//   UIManager, PopupManager, MergeManager, MergeController, InventoryManager, RushManager
//   HudCanvas          the rush view "RushUI" (hidden until a run; a stand-in with a way back
//                      until the rush HUD exists) and the merge HUD "MergeUI", shown, whose bag
//                      grid and drag layer the inventory manager holds before anything wakes;
//                      the merge burst "mergeEffect" over the bag
//   GameTest           with --debug only: the A key's test item (merge/game_test.h)
//   FadeCanvas         the fade "StartUI" between the modes
// then sets up the view system: the mode events, the merge popups and the return reward's
// popup type. The game state, the save store and the ad facade are the loading scene's and live
// on into this one; it makes no second copies.
#include "merge/ui/authoring.h"
#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/scene.h"

namespace Script {

class GameController;

inline constexpr const char* kGameScene = "Game";

struct GameSceneParts {
  GameController* controller = nullptr;
  ff::GameObject* shipRender = nullptr;
  ff::Camera* camera = nullptr;
  ff::GameObject* hudCanvas = nullptr;
  Merge::UI::authoring::MergeHudParts hud;
  ff::ParticleEffect* mergeEffect = nullptr;
};

// Builds the game scene into world (a scene recipe).
GameSceneParts BuildGameScene(ff::World& world);
// Registers the recipe under the name the loading screen loads (scene.json's gameScene, once
// installed; kGameScene before).
void RegisterGameScene(ff::World& world);

}  // namespace Script
