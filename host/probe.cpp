/*
 * Looks up scene objects for scripts and reports where they are and what they say. A lookup asks
 * the World first and falls back to its own search over the object tree only if inactive objects
 * are wanted. Nothing here changes the scene, and a null or empty result means not found.
 */
#include "host/probe.h"

#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/ui.h"

namespace ff::host {
namespace {

// Depth first, parent before children, whatever the active state; of several objects with one name
// the first in that order wins.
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
    // Each part is sought at any depth below the last match, so "A/C" also finds C under A/B.
    // There is no going back to a second A if the first has no C.
    found = FindAny(*scope, path.substr(0, slash));
    if (!found) return nullptr;
    scope = &found->children();
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return found;
}

std::optional<Vector2> ScreenCentre(GameObject& go) {
  if (auto* rt = go.GetComponent<RectTransform>()) return rt->ScreenRect().Centre();
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  Vector3 p = cam->WorldToScreenPoint(go.transform.Position());
  if (p.z < cam->nearClip) return std::nullopt;  // behind the camera
  return Vector2{p.x, p.y};
}

namespace {
const std::string* OwnText(const GameObject& go) {
  if (auto* t = go.GetComponent<UIText>()) return &t->text;
  if (auto* t = go.GetComponent<TextRenderer>()) return &t->text;
  return nullptr;
}
// Skips an inactive child with its whole subtree. A child's own text comes before that of its
// descendants.
const std::string* FirstText(const GameObject& go) {
  for (const GameObject* ch : go.children()) {
    if (!ch->ActiveInHierarchy()) continue;
    if (const std::string* t = OwnText(*ch)) return t;
    if (const std::string* t = FirstText(*ch)) return t;
  }
  return nullptr;
}
}  // namespace

std::optional<std::string> ShownText(GameObject& go) {
  const std::string* t = OwnText(go);
  if (!t) t = FirstText(go);
  if (!t) return std::nullopt;
  return *t;
}

}  // namespace ff::host
