/*
 * Fills a world with the game's manager objects, each builder creating one named object with its
 * component and returning a plain pointer for further wiring. BuildSceneGround chains the scene
 * pieces in a fixed order, because the ship stage writes its results into the controller made just
 * before it. BuildGameState stands apart and is called on its own.
 */
#include "core/ground_scene.h"

#include <utility>

#include "core/game_content.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/popup_manager.h"
#include "core/save_manager.h"
#include "core/ship_display.h"
#include "core/ui_manager.h"

namespace Script {

GameManager* BuildGameState(ff::World& world, TrackSink track) {
  world.CreateObject("SaveManager")->AddComponent<SaveManager>();
  auto* gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
  // Plugged in once AddComponent has returned, so code that runs while the component is being
  // added does not find this sink yet.
  gm->track = std::move(track);
  return gm;
}

GameController* BuildSceneController(ff::World& world) {
  return world.CreateObject("GameController")->AddComponent<GameController>();
}

ShipStage BuildShipStage(ff::World& world, GameController& controller, const Merge::InventoryData_SO* levels) {
  ShipStage stage;
  stage.shipRender = ShipDisplay::BuildDisplay(world, levels);
  controller.shipRender = ff::Ref<ff::GameObject>(stage.shipRender);
  controller.boostPrefab = ShipDisplay::BoostTemplate();
  stage.camera = ShipDisplay::BuildCamera(world);
  return stage;
}

UIManager* BuildViewManager(ff::World& world) { return world.CreateObject("UIManager")->AddComponent<UIManager>(); }

PopupManager* BuildPopupManager(ff::World& world) {
  return world.CreateObject("PopupManager")->AddComponent<PopupManager>();
}

SceneGround BuildSceneGround(ff::World& world, const Merge::GameContent* content) {
  SceneGround ground;
  ground.controller = BuildSceneController(world);
  // Without content the level table goes on as null.
  ground.stage = BuildShipStage(world, *ground.controller, content ? content->levelTable.get() : nullptr);
  ground.ui = BuildViewManager(world);
  ground.popups = BuildPopupManager(world);
  return ground;
}

}  // namespace Script
