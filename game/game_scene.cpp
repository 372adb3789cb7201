#include "game/game_scene.h"

#include "core/camera_rig.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "game/mode_views.h"
#include "core/popup_manager.h"
#include "core/scene_content.h"
#include "core/ship_display.h"
#include "core/ui_manager.h"
#include "crosspromo/vexo_manager.h"
#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "merge/merge_scene.h"
#include "merge/ui/ship_render_ui.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/authoring.h"
#include "rush/ship/rush_game.h"
#include "rush/ship/rush_ui.h"

namespace Script {

GameSceneParts BuildGameScene(ff::World& world) {
  GameSceneParts parts;
  const Merge::GameContent* content = Merge::InstalledContent();
  world.BeginBatch();

  // The scene controller first: its creation loads the state the others read.
  auto* ctrl = world.CreateObject("GameController")->AddComponent<GameController>();
  parts.controller = ctrl;
  ff::GameObject* display = ShipDisplay::BuildDisplay(world, content ? content->levelTable.get() : nullptr);
  parts.shipRender = display;
  ctrl->shipRender = ff::Ref<ff::GameObject>(display);
  ctrl->boostPrefab = ShipDisplay::BoostTemplate();
  parts.camera = ShipDisplay::BuildCamera(world);

  world.CreateObject("UIManager")->AddComponent<UIManager>();
  world.CreateObject("PopupManager")->AddComponent<PopupManager>();
  Merge::MergeScene merge(world);
  world.CreateObject("RushManager")->AddComponent<::Rush::RushManager>();

  ff::GameObject* canvas = ff::Canvas::Create("HudCanvas")->gameObject();
  parts.hudCanvas = canvas;
  // The run's ship registers with this HUD at its first frame and takes its moves from it.
  if (auto* rushHud = ::Rush::authoring::BuildRushHud(canvas).hud) rushHud->PlugShipLink();
  merge.BuildHud(canvas);
  parts.hud = merge.parts().hud;
  ctrl->UseBag(merge.parts().inventory);
  world.CreateObject("VexoManager")->AddComponent<VexoAds::VexoManager>();
  if (parts.hud.shipTouch) parts.hud.shipTouch->ship = ff::Ref<ff::GameObject>(display);
  merge.BuildEffect();
  parts.mergeEffect = merge.parts().mergeEffect;
  world.EndBatch();

  BuildFadeView(world);
  ff::ViewSystem* views = ff::ViewSystem::Instance();
  ConfigureModeEvents(*views);
  Merge::MergeScene::RegisterPopups(*views);
  ::Rush::authoring::RegisterRushPopups(*views);
  // What a rush button clones for each run (the fade does, at "StartRush").
  if (GameManager* gm = GameManager::Instance()) gm->rushGame = ::Rush::RushGameTemplate();
  return parts;
}

void RegisterGameScene(ff::World& world) {
  const SceneContent* content = InstalledSceneContent();
  world.RegisterScene(content ? content->gameScene : kGameScene, [](ff::World& w) { BuildGameScene(w); });
}

}  // namespace Script
