/*
 * Creates the merge mode's objects in steps and keeps pointers to them in parts_ for the later
 * steps. The constructor makes the three managers, BuildHud connects them to the grid, drag layer
 * and ad panel, and BuildEffect hangs the burst under the HUD's effect layer. BuildHud therefore
 * has to come before BuildEffect, which otherwise returns without making anything.
 */
#include "merge/merge_scene.h"

#include "core/ship_display.h"
#include "crosspromo/ui_ads.h"
#include "merge/game_test.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "merge/ui/item_container.h"
#include "merge/ui/merge_ui.h"
#include "platform/app.h"
#include "platform/view.h"

namespace Script::Merge {

namespace {

// The flash of a merge: sparks bursting from the merged cell, in canvas pixels. The merge
// controller moves it to the cell and re-activates it, which plays it again.
ff::ParticleEffect* BuildMergeEffect(ff::GameObject* parent) {
  ff::GameObject* go = parent->world().CreateObject("mergeEffect", parent);
  // Switched off before the component is added, so nothing plays while it is being configured; the
  // first merge activates it.
  go->SetActive(false);
  auto* fx = go->AddComponent<ff::ParticleEffect>();
  fx->sprite = ShipDisplay::GlowSprite();
  // One burst of 36 fits within this limit of 48.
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

MergeScene::MergeScene(ff::World& world) {
  parts_.manager = world.CreateObject("MergeManager")->AddComponent<MergeManager>();
  parts_.controller = world.CreateObject("MergeController")->AddComponent<MergeController>();
  parts_.inventory = world.CreateObject("InventoryManager")->AddComponent<InventoryManager>();
}

void MergeScene::BuildHud(ff::GameObject* canvas) {
  parts_.hud = UI::authoring::BuildMergeHud(canvas);
  // The links are references to objects the world owns; the managers do not own the HUD.
  parts_.inventory->bagContainer = ff::Ref<UI::ItemContainer>(parts_.hud.bagGrid);
  parts_.inventory->dragCanvas = ff::Ref<ff::GameObject>(parts_.hud.dragCanvas);
  parts_.manager->uiads = ff::Ref<VexoAds::UIAds>(parts_.hud.uiads);
}

void MergeScene::BuildEffect() {
  if (!parts_.hud.hud) return;
  ff::GameObject* effects = parts_.hud.hud->effectTransform.Get();
  if (!effects) return;
  parts_.mergeEffect = BuildMergeEffect(effects);
  parts_.controller->mergeEffect = ff::Ref<ff::GameObject>(parts_.mergeEffect->gameObject());
}

void MergeScene::BuildDebugAid() {
  // A second call keeps the existing aid, so one key press does not add two items.
  if (!ff::App::Debug() || parts_.debugAid) return;
  parts_.debugAid = parts_.manager->gameObject()->world().CreateObject("GameTest")->AddComponent<GameTest>();
}

void MergeScene::RegisterPopups(ff::ViewSystem& views) { UI::authoring::RegisterMergePopups(views); }

}  // namespace Script::Merge
