#pragma once
// A small scene that proves the host: a button, a draggable image and a popup. It reports what
// happens to it in a text, so scripts can read the events back.
#include "platform/scene.h"

namespace ff::host {

inline constexpr const char* kDemoScene = "Demo";
void RegisterDemoScene(World& world);

}  // namespace ff::host
