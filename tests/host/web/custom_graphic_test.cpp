// The painter's hook for graphics that paint themselves (the web view's surface): called at the
// object's place in the UI tree, with its rectangle, the groups' alpha and the masks' clip, and
// the clip put back for what follows.
#include <gtest/gtest.h>

#include "host/web/web_view_host.h"
#include "platform/draw.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

// Paints one marker quad, narrowed to its own clip, and remembers what it was given.
class Marker final : public ff::CustomGraphic {
 public:
  ff::Rect given{};
  float alphaGiven = -1;
  bool hadClip = false;
  ff::Rect clipGiven{};
  int calls = 0;
  void Paint(ff::DrawList& out, const ff::Rect& screenRect, float alpha) override {
    ++calls;
    given = screenRect;
    alphaGiven = alpha;
    hadClip = out.CurrentClip() != nullptr;
    if (hadClip) clipGiven = *out.CurrentClip();
    out.SetClip({0, 0, 5, 5});  // its own narrower clip; the painter must not leak it
    ff::QuadCommand q;
    q.color = {1, 0, 0, alpha};
    q.size = {1, 1};
    out.AddQuad(ff::DrawLayer::Screen, q);
  }
};

ff::GameObject* Box(ff::GameObject* parent, const char* name, ff::Rect r, ff::Color c) {
  ff::GameObject* go = parent->world().CreateObject(name, parent);
  go->AddComponent<ff::RectTransform>()->Place({0, 0}, {r.x, r.y}, {r.w, r.h}, {0, 0});
  go->AddComponent<ff::UIImage>()->color = c;
  return go;
}

int IndexOfColour(const ff::DrawList& l, float red, float green) {
  for (size_t i = 0; i < l.items().size(); ++i) {
    const ff::DrawItem& it = l.items()[i];
    if (it.kind != ff::DrawKind::Quad) continue;
    const ff::QuadCommand& q = l.quads()[it.index];
    if (std::abs(q.color.r - red) < 1e-3f && std::abs(q.color.g - green) < 1e-3f) return static_cast<int>(i);
  }
  return -1;
}

TEST(CustomGraphic, PaintsAtItsPlaceInTheTreeWithTheMasksClipAndTheGroupsAlpha) {
  ff::World world;
  ff::GameObject* canvas = ff::Canvas::Create("Canvas")->gameObject();
  ff::GameObject* panel = Box(canvas, "Panel", {100, 200, 600, 400}, {0, 0.5f, 0, 1});
  panel->AddComponent<ff::RectMask>();
  panel->AddComponent<ff::CanvasGroup>()->alpha = 0.5f;
  ff::GameObject* holder = world.CreateObject("Holder", panel);
  holder->AddComponent<ff::RectTransform>()->Place({0, 0}, {-50, 20}, {800, 100}, {0, 0});
  auto* marker = holder->AddComponent<Marker>();
  holder->AddComponent<ff::UIImage>()->color = {0, 0.375f, 0, 1};  // after the marker on its own object
  Box(holder, "Child", {60, 0, 10, 10}, {0, 0.25f, 0, 1});
  ff::Canvas* popups = ff::Canvas::Create("Popups", 10);
  Box(popups->gameObject(), "Popup", {0, 0, 1080, 1920}, {0, 0.75f, 0, 1});
  world.Frame(1.f / 60);

  ff::DrawList list;
  ff::BuildDrawList(world, list);
  ASSERT_EQ(marker->calls, 1);
  EXPECT_EQ(marker->given, (ff::Rect{50, 220, 800, 100}));
  EXPECT_FLOAT_EQ(marker->alphaGiven, 0.5f);
  ASSERT_TRUE(marker->hadClip);
  EXPECT_EQ(marker->clipGiven, (ff::Rect{100, 200, 600, 400}));
  const int panelAt = IndexOfColour(list, 0, 0.5f), markerAt = IndexOfColour(list, 1, 0),
            childAt = IndexOfColour(list, 0, 0.25f), popupAt = IndexOfColour(list, 0, 0.75f);
  ASSERT_GE(panelAt, 0);
  EXPECT_LT(panelAt, markerAt) << "the holder's parent paints first";
  EXPECT_LT(markerAt, childAt) << "the holder's children paint over it";
  EXPECT_LT(childAt, popupAt) << "a popup above covers it";
  // The marker's own clip ends with it: what paints after it is clipped by the mask again.
  const int sameObjectAt = IndexOfColour(list, 0, 0.375f);
  ASSERT_GT(sameObjectAt, markerAt);
  ASSERT_NE(list.ClipOf(list.items()[sameObjectAt]), nullptr);
  EXPECT_EQ(*list.ClipOf(list.items()[sameObjectAt]), (ff::Rect{100, 200, 600, 400}));
  const ff::Rect* childClip = list.ClipOf(list.items()[childAt]);
  ASSERT_NE(childClip, nullptr);
  EXPECT_EQ(*childClip, (ff::Rect{100, 200, 600, 400}));
  EXPECT_EQ(list.ClipOf(list.items()[popupAt]), nullptr);

  // Hidden under a group at alpha 0: not asked to paint.
  panel->GetComponent<ff::CanvasGroup>()->alpha = 0;
  ff::BuildDrawList(world, list);
  EXPECT_EQ(marker->calls, 1);
}

TEST(ScopedWebBackend, IsTheWebViewBackendWhileItLives) {
  ASSERT_EQ(ff::WebViews::Backend(), nullptr);
  {
    ff::host::web::ScopedWebBackend web;
    EXPECT_EQ(ff::WebViews::Backend(), &web.backend());
    ff::World world;
    ff::GameObject* canvas = ff::Canvas::Create("Canvas")->gameObject();
    ff::GameObject* holder = world.CreateObject("Holder", canvas);
    auto view = ff::WebViews::Create(*holder);
    ASSERT_TRUE(view);
    EXPECT_NE(holder->GetComponent<ff::CustomGraphic>(), nullptr) << "the host's view, not the inert one";
    EXPECT_FALSE(view->Visible());
  }
  EXPECT_EQ(ff::WebViews::Backend(), nullptr);
}

}  // namespace
