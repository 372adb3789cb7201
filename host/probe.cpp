#include "host/probe.h"

namespace ff::host {
namespace {

GameObject* FindAny(const std::vector<GameObject*>& list, std::string_view name) {
  for (auto* g : list) {
    if (g->name == name) return g;
    if (auto* r = FindAny(g->children(), name)) return r;
  }
  return nullptr;
}

}  // namespace

GameObject* FindForScript(World& world, std::string_view path, bool includeInactive) {
  if (GameObject* g = world.FindObject(path)) return g;
  if (!includeInactive) return nullptr;
  const std::vector<GameObject*>* scope = &world.roots();
  GameObject* found = nullptr;
  while (!path.empty()) {
    size_t slash = path.find('/');
    found = FindAny(*scope, path.substr(0, slash));
    if (!found) return nullptr;
    scope = &found->children();
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return found;
}

std::optional<Vector2> ScreenCentre(GameObject& go) {
  // WIRE(ui): a UI element's screen rectangle, or a world object through the camera.
  (void)go;
  return std::nullopt;
}

std::optional<std::string> ShownText(GameObject& go) {
  // WIRE(ui): the text component of go, else the first one among its children.
  (void)go;
  return std::nullopt;
}

}  // namespace ff::host
