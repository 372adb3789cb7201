#pragma once
// What scripts and tests read off the scene: objects by name or path, where an object is on the
// screen, and the text it shows.
#include <optional>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/scene.h"

namespace ff::host {

// The first active object with that name, or a path "A/B/C" (World::FindObject). With
// includeInactive, an inactive object is found when no active one is.
GameObject* FindForScript(World& world, std::string_view nameOrPath, bool includeInactive = false);

// Centre of the object on the logical screen: a UI element's rectangle, or a world object
// through the camera. nullopt when it has no place on screen.
std::optional<Vector2> ScreenCentre(GameObject& go);

// The text the object shows: its text component, else the first text among its children.
std::optional<std::string> ShownText(GameObject& go);

}  // namespace ff::host
