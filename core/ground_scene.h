#pragma once
// The ground's part of the game's scenes, for the scene recipes of the assembly and for the test
// fixtures of every rung, so that both build the same objects in the same order. Each piece only
// creates objects: the caller opens and closes the batch they belong to.
#include <functional>
#include <string>

#include "core/catalogue/inventory_data.h"
#include "platform/camera.h"
#include "platform/scene.h"

namespace Script {

class GameController;
class GameManager;
class PopupManager;
class UIManager;

namespace Merge {
struct GameContent;
}

// Where the game state's analytics events go (GameManager::track).
using TrackSink = std::function<void(const std::string& name, const std::string& value)>;

// The game state the loading scene creates and the game scene keeps: "SaveManager", then
// "GameManager" with its analytics sink plugged in.
GameManager* BuildGameState(ff::World& world, TrackSink track);

// The merge scene controller, "GameController". First in the game scene: its creation loads the
// state the others read.
GameController* BuildSceneController(ff::World& world);

// The ship display from the level table (null: an empty one), which the scene controller owns and
// clones the shipped engine boost on, and the world camera over it.
struct ShipStage {
  ff::GameObject* shipRender = nullptr;
  ff::Camera* camera = nullptr;
};
ShipStage BuildShipStage(ff::World& world, GameController& controller, const Merge::InventoryData_SO* levels);

// The view manager "UIManager" and the popup manager "PopupManager".
UIManager* BuildViewManager(ff::World& world);
PopupManager* BuildPopupManager(ff::World& world);

// The game scene's ground managers, in the game scene's order: the scene controller, its ship
// display and camera, the view manager, the popup manager.
struct SceneGround {
  GameController* controller = nullptr;
  ShipStage stage;
  UIManager* ui = nullptr;
  PopupManager* popups = nullptr;
};
SceneGround BuildSceneGround(ff::World& world, const Merge::GameContent* content);

}  // namespace Script
