#pragma once
// Engine-internal registries and walks shared by the painter and the UI event system.
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ff {

class Camera;

// Enabled cameras of world, in enabling order (empty if it never had one).
const std::vector<Camera*>& CameraRegistry(const World& world);

// Root canvases and nested canvases with overrideSorting of world, active in the hierarchy and
// enabled, in painting order (sortOrder, then scene order). out is cleared first.
void CollectCanvases(World& world, std::vector<Canvas*>& out);

// Visits the objects of a canvas depth first in painting order, skipping inactive objects and
// nested override canvases (painted on their own). visit(GameObject&, float alpha, bool raycasts)
// returns false to skip that object's children.
template <class F>
void WalkCanvasTree(GameObject& go, const Canvas* root, float alpha, bool raycasts, F& visit) {
  if (!go.activeSelf()) return;
  for (const auto& c : go.components()) {
    Component* comp = c.get();
    if (auto* cv = dynamic_cast<Canvas*>(comp)) {
      if (cv != root && cv->enabled() && cv->overrideSorting) return;
    } else if (auto* g = dynamic_cast<CanvasGroup*>(comp); g && g->enabled()) {
      alpha *= g->alpha;
      raycasts = raycasts && g->blocksRaycasts;
    }
  }
  if (!visit(go, alpha, raycasts)) return;
  const auto& kids = go.children();
  for (size_t i = 0; i < kids.size(); ++i) WalkCanvasTree(*kids[i], root, alpha, raycasts, visit);
}

}  // namespace ff
