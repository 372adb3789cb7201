#include "host/demo_scene.h"

namespace ff::host {

void RegisterDemoScene(World& world) {
  world.RegisterScene(kDemoScene, [](World& w) { w.CreateObject("Demo"); }, 0);
}

}  // namespace ff::host
