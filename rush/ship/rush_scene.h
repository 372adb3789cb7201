#pragma once
// The rush mode's part of the game scene, as one recipe: the rush manager (the bookkeeper of
// every run), the rush HUD's view under the scene's HUD canvas, the result popups "RushFinish"
// and "StageOver", and the template a rush button clones for each run. The game scene calls it
// inside its batch, once its view manager exists and its HUD canvas is made; a test scene
// leaves out what it does not need.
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

// Builds the rush mode's part into world; the HUD goes under canvas.
RushSceneParts BuildRushScene(ff::World& world, ff::GameObject* canvas, const RushSceneOptions& options = {});

}  // namespace Rush
