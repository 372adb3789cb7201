#include "game/game_scene.h"

#include "core/camera_rig.h"
#include "core/game_controller.h"
#include "core/ground_scene.h"
#include "core/game_manager.h"
#include "game/mode_views.h"
#include "core/popup_manager.h"
#include "core/scene_content.h"
#include "core/ship_display.h"
#include "core/ui_manager.h"
#include "crosspromo/ui_ads.h"
#include "crosspromo/vexo_manager.h"
#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "merge/ui/item_container.h"
#include "merge/ui/merge_popups.h"
#include "merge/ui/merge_ui.h"
#include "merge/ui/ship_render_ui.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/ship/rush_scene.h"

namespace Script {

namespace {

// The flash of a merge: sparks bursting from the merged cell, in canvas pixels. The merge
// controller moves it to the cell and re-activates it, which plays it again.
ff::ParticleEffect* BuildMergeEffect(ff::GameObject* parent) {
  ff::GameObject* go = parent->world().CreateObject("mergeEffect", parent);
  go->SetActive(false);
  auto* fx = go->AddComponent<ff::ParticleEffect>();
  fx->sprite = ShipDisplay::GlowSprite();
  fx->maxParticles = 48;
  fx->burstCount = 36;
  fx->duration = 0.05f;  // one burst; a merge right after the last plays a fresh one
  fx->lifetime = 0.5f;
  fx->lifetimeJitter = 0.3f;
  fx->speedMin = 250;
  fx->speedMax = 700;
  fx->spreadDegrees = 360;
  fx->gravity = {0, 900, 0};
  fx->startSize = 56;
  fx->endSize = 8;
  fx->startColor = ff::Color{1.f, 0.95f, 0.7f, 1.f};
  fx->endColor = ff::Color{1.f, 0.6f, 0.1f, 0.f};
  return fx;
}

}  // namespace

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
  auto* mergeManager = world.CreateObject("MergeManager")->AddComponent<Merge::MergeManager>();
  auto* merge = world.CreateObject("MergeController")->AddComponent<Merge::MergeController>();
  auto* inv = world.CreateObject("InventoryManager")->AddComponent<Merge::InventoryManager>();

  ff::GameObject* canvas = ff::Canvas::Create("HudCanvas")->gameObject();
  parts.hudCanvas = canvas;
  // The rush manager and the rush HUD, before the merge HUD on the canvas.
  ::Rush::BuildRushScene(world, canvas);
  parts.hud = Merge::UI::authoring::BuildMergeHud(canvas);
  // The bag's grid and drag layer must be the inventory manager's when it wakes (it fills the
  // grid then), so before this batch ends.
  inv->bagContainer = ff::Ref<Merge::UI::ItemContainer>(parts.hud.bagGrid);
  inv->dragCanvas = ff::Ref<ff::GameObject>(parts.hud.dragCanvas);
  ctrl->UseBag(inv);
  mergeManager->uiads = ff::Ref<VexoAds::UIAds>(parts.hud.uiads);
  world.CreateObject("VexoManager")->AddComponent<VexoAds::VexoManager>();
  if (parts.hud.shipTouch) parts.hud.shipTouch->ship = ff::Ref<ff::GameObject>(display);
  if (parts.hud.hud)
    if (ff::GameObject* effects = parts.hud.hud->effectTransform.Get()) {
      parts.mergeEffect = BuildMergeEffect(effects);
      merge->mergeEffect = ff::Ref<ff::GameObject>(parts.mergeEffect->gameObject());
    }
  world.EndBatch();

  BuildFadeView(world);
  ff::ViewSystem* views = ff::ViewSystem::Instance();
  ConfigureModeEvents(*views);
  Merge::UI::authoring::RegisterMergePopups(*views);
  // The rush popups and the run's template.
  ::Rush::FinishRushScene(*views);
  return parts;
}

void RegisterGameScene(ff::World& world) {
  const SceneContent* content = InstalledSceneContent();
  world.RegisterScene(content ? content->gameScene : kGameScene, [](ff::World& w) { BuildGameScene(w); });
}

}  // namespace Script
