#include "rush/ship/rush_scene.h"

#include "core/game_manager.h"
#include "platform/view.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/rush_game.h"

namespace Rush {

RushSceneParts BuildRushScene(ff::World& world, ff::GameObject* canvas, const RushSceneOptions& options) {
  RushSceneParts parts;
  if (options.manager) parts.manager = world.CreateObject("RushManager")->AddComponent<RushManager>();
  // The run's ship finds this HUD through the view manager, which it registers with as it wakes.
  if (options.hud && canvas) parts.hud = authoring::BuildRushHud(canvas);
  return parts;
}

void FinishRushScene(ff::ViewSystem& views, const RushSceneOptions& options) {
  if (options.popups) authoring::RegisterRushPopups(views);
  // What a rush button clones for each run (the fade does, at "StartRush").
  if (options.runTemplate)
    if (Script::GameManager* gm = Script::GameManager::Instance()) gm->rushGame = RushGameTemplate();
}

}  // namespace Rush
