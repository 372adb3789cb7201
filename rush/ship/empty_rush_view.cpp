/*
 * Builds a full-screen view under a canvas, with a title, a line of text and a large button, and
 * returns its RushUI. Pressing the button asks the rush manager to end the run.
 */
#include "rush/ship/empty_rush_view.h"

#include "platform/ui.h"
#include "platform/view.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/rush_ui.h"

namespace Rush {

namespace {

// Places a child by its centre, measured from the parent's corner at anchor (0, 0): {540, 1500}
// with size {560, 170} covers x 260 to 820.
ff::GameObject* Element(const char* name, ff::GameObject* parent, ff::Vector2 centre, ff::Vector2 size) {
  ff::GameObject* go = parent->world().CreateObject(name, parent);
  ff::UiRect(go)->Place({0, 0}, centre, size);
  return go;
}

ff::UIText* Label(ff::GameObject* go, const char* text, float size, unsigned rgb) {
  auto* t = go->AddComponent<ff::UIText>();
  t->text = text;
  t->fontSize = size;
  t->color = ff::Color::Rgb(rgb);
  return t;
}

}  // namespace

RushUI* BuildEmptyRushView(ff::GameObject* canvas) {
  ff::World& world = canvas->world();
  // Waking waits for EndBatch, so the view wakes with viewName and startHidden already set.
  world.BeginBatch();
  ff::GameObject* go = world.CreateObject("RushUI", canvas);
  ff::UiRect(go)->Stretch();
  go->AddComponent<ff::UIImage>()->color = ff::Color::Rgb(0x1a1030);
  auto* view = go->AddComponent<ff::View>();
  view->viewName = "RushUI";
  view->startHidden = true;
  auto* hud = go->AddComponent<RushUI>();

  Label(Element("title", go, {540, 700}, {1000, 140}), "RUSH", 112, 0xf2f5fa);
  Label(Element("info", go, {540, 830}, {1000, 80}), "The lane is being built.", 48, 0xb8a8e0);
  ff::GameObject* back = Element("backButton", go, {540, 1500}, {560, 170});
  back->AddComponent<ff::UIImage>()->color = ff::Color::Rgb(0x3d7bd9);
  auto* button = back->AddComponent<ff::Button>();
  // Looks the manager up at each press; without one the press does nothing.
  button->AddListener([] {
    if (auto* rush = RushManager::Instance()) rush->GameOver();
  });
  ff::GameObject* label = world.CreateObject("label", back);
  ff::UiRect(label)->Stretch();
  Label(label, "Back", 64, 0xffffff);
  world.EndBatch();
  return hud;
}

}  // namespace Rush
