// fleetforge: the game on a desktop window, or headless for scripted play.
#include "host/demo_scene.h"
#include "host/main.h"

int main(int argc, char** argv) {
  ff::host::GameSetup setup;
  // Until the game's own scenes exist, the host's demo scene is what runs.
  setup.registerScenes = [](ff::World& world) { ff::host::RegisterDemoScene(world); };
  setup.firstScene = ff::host::kDemoScene;
  return ff::host::Main(argc, argv, setup);
}
