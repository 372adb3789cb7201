#pragma once
// The rush mode's part of the game scene, as one recipe in two steps: the rush manager (the
// bookkeeper of every run) and the rush HUD's view under the scene's HUD canvas, built inside
// the scene's batch once its view manager exists and its HUD canvas is made; then, once the
// batch has ended, the result popups "RushFinish" and "StageOver" and the template a rush
// button clones for each run. The popups wait for the batch's end because the view system is
// made by the first view that wakes: asking for it sooner would make it sooner, and every
// object after it would be numbered otherwise. A test scene leaves out what it does not need.
#include "platform/scene.h"
#include "rush/ship/authoring.h"

namespace Rush {

class RushManager;

struct RushSceneParts {
  RushManager* manager = nullptr;
  authoring::RushHudParts hud;  // empty when left out
};

struct RushSceneOptions {
  bool manager = true;
  bool hud = true;          // needs the canvas
  bool popups = true;       // registered with the world's view system
  bool runTemplate = true;  // the game state's rushGame, when the game state exists
};

// Builds the rush mode's objects into world (the HUD under canvas), inside the scene's batch.
RushSceneParts BuildRushScene(ff::World& world, ff::GameObject* canvas, const RushSceneOptions& options = {});
// After the batch: the popups with the view system, the run's template with the game state.
void FinishRushScene(ff::ViewSystem& views, const RushSceneOptions& options = {});

}  // namespace Rush
