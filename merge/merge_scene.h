#pragma once
// The merge mode's part of the game scene: its managers, its HUD wired to them, the burst of a
// merge and its popups. The game scene builds other rungs' parts between these steps (managers,
// the HUD canvas and the views that come before the merge HUD, the house-ad manager before the
// burst), so it runs them one by one where they belong in its creation order; a screen of the
// merge mode alone runs the ones it needs. What crosses rungs (the bag handed to the scene
// controller, the ship touch area's display) is the caller's to wire.
#include "merge/ui/authoring.h"
#include "platform/graphics.h"
#include "platform/scene.h"

namespace ff {
class ViewSystem;
}

namespace Script::Merge {

class GameTest;
class InventoryManager;
class MergeController;
class MergeManager;

struct MergeSceneParts {
  MergeManager* manager = nullptr;
  MergeController* controller = nullptr;
  InventoryManager* inventory = nullptr;
  UI::authoring::MergeHudParts hud;         // empty until BuildHud
  ff::ParticleEffect* mergeEffect = nullptr;  // null until BuildEffect
  GameTest* debugAid = nullptr;               // null until BuildDebugAid, and without --debug
};

class MergeScene {
 public:
  // MergeManager, MergeController and InventoryManager, into the scene's open batch.
  explicit MergeScene(ff::World& world);

  // The merge HUD under canvas, in the same batch: its bag grid and drag layer become the
  // inventory manager's before it wakes (it fills the grid then), its house-ad panel the merge
  // manager's.
  void BuildHud(ff::GameObject* canvas);
  // The burst of a merge "mergeEffect" under the HUD's effect layer, the merge controller's to
  // move and replay. Needs the HUD; without one there is nothing to burst over.
  void BuildEffect();
  // The debug aid "GameTest" (the A key's test item), with --debug only; its item and catalogue
  // are the installed content's. Without --debug nothing is made.
  void BuildDebugAid();
  // "NewLock", "OfflineReward", "WeaponShop" and "SignPopup", once the view system is up.
  static void RegisterPopups(ff::ViewSystem& views);

  const MergeSceneParts& parts() const { return parts_; }

 private:
  MergeSceneParts parts_;
};

}  // namespace Script::Merge
