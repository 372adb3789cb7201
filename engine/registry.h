#pragma once
// Engine-internal registries and walks shared by the painter and the UI event system.
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ff {

class Camera;

// A perspective camera's focal length in screen pixels: PixelsPerUnit(d) is this over d (clamped).
float CameraFocalPixels(const Camera& c);

// Enabled cameras of world, in enabling order (empty if it never had one).
const std::vector<Camera*>& CameraRegistry(const World& world);

// Root canvases and nested canvases with overrideSorting of world, active in the hierarchy and
// enabled, in painting order (sortOrder, then scene order). out is cleared first.
void CollectCanvases(World& world, std::vector<Canvas*>& out);

// The clip a canvas walk carries down: the intersection of the RectMasks above (and on) an object.
struct UiClip {
  Rect rect{};
  bool on = false;
  bool Allows(Vector2 p) const { return !on || rect.Contains(p); }
};

// Visits the objects of a canvas depth first in painting order, skipping inactive objects and
// nested override canvases (painted on their own). visit(GameObject&, float alpha, bool raycasts,
// const UiClip& clip) returns false to skip that object's children.
template <class F>
void WalkCanvasTree(GameObject& go, const Canvas* root, float alpha, bool raycasts, UiClip clip, F& visit) {
  if (!go.activeSelf()) return;
  for (const auto& c : go.components()) {
    Component* comp = c.get();
    if (auto* cv = dynamic_cast<Canvas*>(comp)) {
      if (cv != root && cv->enabled() && cv->overrideSorting) return;
    } else if (auto* g = dynamic_cast<CanvasGroup*>(comp); g && g->enabled()) {
      alpha *= g->alpha;
      raycasts = raycasts && g->blocksRaycasts;
    } else if (auto* m = dynamic_cast<RectMask*>(comp); m && m->enabled()) {
      if (auto* rt = go.GetComponent<RectTransform>()) {
        Rect r = rt->ScreenRect();
        clip.rect = clip.on ? Intersect(clip.rect, r) : r;
        clip.on = true;
      }
    }
  }
  if (!visit(go, alpha, raycasts, static_cast<const UiClip&>(clip))) return;
  const auto& kids = go.children();
  for (size_t i = 0; i < kids.size(); ++i) WalkCanvasTree(*kids[i], root, alpha, raycasts, clip, visit);
}

}  // namespace ff
