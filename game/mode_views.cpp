/*
 * Builds the cover that hides a mode switch, and ties the two mode messages to the views they
 * bring up. The cover's shown callback runs FadeUI::StartGame first and hides the cover after it,
 * so the new mode's view is asked for while the screen is still dark.
 */
#include "game/mode_views.h"

#include "game/fade_ui.h"
#include "core/scene_content.h"
#include "platform/ui.h"

namespace Script {

FadeUI* BuildFadeView(ff::World& world, const SceneContent* content) {
  // Declared at function scope because content may end up pointing at it; both timings are copied
  // into the view before it goes away.
  const SceneContent defaults;
  if (!content) content = InstalledSceneContent();
  if (!content) content = &defaults;

  world.BeginBatch();
  ff::Canvas* canvas = ff::Canvas::Create("FadeCanvas", kFadeSortOrder);
  ff::GameObject* go = world.CreateObject(kFadeView, canvas->gameObject());
  ff::UiRect(go)->Stretch();
  auto* cover = go->AddComponent<ff::UIImage>();
  cover->color = ff::Color::Rgb(0x05070b);
  auto* view = go->AddComponent<ff::View>();
  view->viewName = kFadeView;
  view->startHidden = true;
  view->showOnEvents = {"Fade"};
  view->animation = ff::View::Animation::Fade;
  view->showSeconds = content->showSeconds;
  view->hideSeconds = content->hideSeconds;
  auto* fade = go->AddComponent<FadeUI>();
  // Covered: switch, then uncover whatever mode is now shown (also when nothing switched, so a
  // stray fade never leaves the screen dark).
  view->onShown.push_back([fade = ff::Ref<FadeUI>(fade), view = ff::Ref<ff::View>(view)] {
    // Both refs are looked up when the callback runs, so it does nothing for one that yields null.
    if (FadeUI* f = fade.Get()) f->StartGame();
    if (ff::View* v = view.Get()) v->Hide();
  });
  world.EndBatch();
  return fade;
}

void ConfigureModeEvents(ff::ViewSystem& views) {
  views.AddEventReaction("StartRush", {kRushView}, {});
  views.AddEventReaction("StartMerge", {kMergeView}, {});
}

}  // namespace Script
