#include "game/game_scene.h"

#include "core/game_content.h"
#include "core/game_controller.h"
#include "core/ground_scene.h"
#include "core/scene_content.h"
#include "crosspromo/vexo_manager.h"
#include "game/mode_views.h"
#include "merge/inventory_manager.h"
#include "merge/merge_scene.h"
#include "merge/ui/ship_render_ui.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/ship/rush_scene.h"

namespace Script {

GameSceneParts BuildGameScene(ff::World& world) {
  GameSceneParts parts;
  const Merge::GameContent* content = Merge::InstalledContent();
  world.BeginBatch();

  // The ground first: the scene controller's creation loads the state the others read.
  const SceneGround ground = BuildSceneGround(world, content);
  GameController* ctrl = ground.controller;
  parts.controller = ctrl;
  ff::GameObject* display = ground.stage.shipRender;
  parts.shipRender = display;
  parts.camera = ground.stage.camera;
  Merge::MergeScene merge(world);

  ff::GameObject* canvas = ff::Canvas::Create("HudCanvas")->gameObject();
  parts.hudCanvas = canvas;
  // The rush manager and the rush HUD, before the merge HUD on the canvas.
  ::Rush::BuildRushScene(world, canvas);
  merge.BuildHud(canvas);
  parts.hud = merge.parts().hud;
  // The scene controller runs the bag's money and saves it: the merge mode's bag, handed over.
  ctrl->UseBag(merge.parts().inventory);
  world.CreateObject("VexoManager")->AddComponent<VexoAds::VexoManager>();
  if (parts.hud.shipTouch) parts.hud.shipTouch->ship = ff::Ref<ff::GameObject>(display);
  merge.BuildEffect();
  parts.mergeEffect = merge.parts().mergeEffect;
  merge.BuildDebugAid();
  world.EndBatch();

  BuildFadeView(world);
  ff::ViewSystem* views = ff::ViewSystem::Instance();
  ConfigureModeEvents(*views);
  Merge::MergeScene::RegisterPopups(*views);
  // The rush popups and the run's template.
  ::Rush::FinishRushScene(*views);
  return parts;
}

void RegisterGameScene(ff::World& world) {
  const SceneContent* content = InstalledSceneContent();
  world.RegisterScene(content ? content->gameScene : kGameScene, [](ff::World& w) { BuildGameScene(w); });
}

}  // namespace Script
