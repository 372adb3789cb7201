/*
 * Builds two busy scenes, plays a looping input script over them and checks that a warmed-up frame
 * makes no heap allocation. In both, a step lambda begins the input frame, feeds the pointer, runs
 * the world and rebuilds the draw list, in that order. One pass of steps lets buffers grow; a
 * second pass of the same length is measured by the difference in the allocation count. The checks
 * after it on clicks, items, meshes and clips show that the script really did its work, since an
 * idle scene would pass too easily.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/view.h"
#include "tests/support/alloc_count.h"

namespace {

// A merge-like screen in motion: a HUD with slots being dragged and buttons tapped, a popup and
// a toast up, sprites with numbers, a turning lit mesh, a glowing shield, particles, an animator,
// a tween started every frame, a camera shake, and the draw list rebuilt every frame.
TEST(FrameLoop, SteadyUiAndDrawingAllocateNothing) {
  ff::World world;
  // Input is static state that outlives the World, so each test resets it at both ends to keep a
  // held pointer from reaching the next one.
  ff::Input::Reset();
  auto* camGo = world.CreateObject("Main Camera");
  camGo->transform.localPosition = {0, 0, -10};
  camGo->AddComponent<ff::Camera>();
  auto* shake = camGo->AddComponent<ff::FeedbackPlayer>();
  for (int i = 0; i < 40; ++i) {
    auto* box = world.CreateObject("box");
    box->transform.localPosition = {static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) - 2, 0};
    box->AddComponent<ff::SpriteRenderer>()->color = ff::Color::Rgb(0x3080ff);
    auto* num = world.CreateObject("n", box)->AddComponent<ff::TextRenderer>();
    num->text = std::to_string(i * 7);
    num->fontSize = 0.4f;
  }
  auto* ship = world.CreateObject("ship");
  ship->AddComponent<ff::MeshRenderer>()->mesh = ff::Mesh::Box({2, 1, 3});
  ship->GetComponent<ff::MeshRenderer>()->material =
      std::make_shared<ff::Material>("hull", ff::Color::White(), ff::Material::Shader::Lit);
  auto* shield = world.CreateObject("shield", ship)->AddComponent<ff::MeshRenderer>();
  shield->mesh = ff::Mesh::Sphere(2);
  shield->material = std::make_shared<ff::Material>("ff", ff::Color::Rgb(0x60c0ff), ff::Material::Shader::Fresnel);
  shield->material->SetFloat("_FresnelPower", 1);
  auto* fx = world.CreateObject("fx")->AddComponent<ff::ParticleEffect>();
  fx->loop = true;
  fx->emissionRate = 30;
  auto clip = std::make_shared<ff::AnimationClip>();
  clip->name = "bob";
  clip->loop = true;
  clip->Track(ff::AnimProperty::PositionY, {{0, 0}, {0.5f, 0.2f}, {1, 0}});
  auto* anim = ship->AddComponent<ff::Animator>();
  anim->AddState(clip);
  anim->OnEnable();

  auto* canvas = ff::Canvas::Create("Hud")->gameObject();
  auto* view = world.CreateObject("MergeUI", canvas);
  view->AddComponent<ff::RectTransform>()->Stretch();
  view->AddComponent<ff::View>();
  int clicks = 0;
  for (int i = 0; i < 20; ++i) {
    auto* slot = world.CreateObject("slot", view);
    // Five columns and four rows of 180 px slots, 200 px apart. Slot 0 spans x 60 to 240 and y 400
    // to 580, with slot 5 right below it; the script presses their centres, (150, 490) and (150,
    // 690), so moving the grid means moving those points.
    slot->AddComponent<ff::RectTransform>()->Place({0, 0}, {60.f + 200.f * static_cast<float>(i % 5), 400.f + 200.f * static_cast<float>(i / 5)}, {180, 180}, {0, 0});
    slot->AddComponent<ff::UIImage>();
    slot->AddComponent<ff::Button>()->AddListener([&clicks] { ++clicks; });
    auto* lv = world.CreateObject("lv", slot);
    lv->AddComponent<ff::RectTransform>()->Stretch();
    lv->AddComponent<ff::UIText>()->text = std::to_string(i + 1);
  }
  auto* vs = ff::ViewSystem::Instance();
  vs->RegisterPopup("NewLock", ff::Template("NewLock", [](ff::GameObject& root) {
    root.AddComponent<ff::RectTransform>()->Place({0.5f, 0.5f}, {0, 300}, {800, 300});
    root.AddComponent<ff::UIImage>();
    // The slots must go on taking taps while this popup is up, or the clicks check fails.
    root.AddComponent<ff::Popup>()->modal = false;
  }));
  vs->GetPopup("NewLock")->Show();
  vs->Toast("Bag is full", 1000);

  // Lives outside the lambda so its buffers keep their capacity from frame to frame; a list made
  // inside step would start empty each time.
  ff::DrawList list;
  int frame = 0;
  auto step = [&] {
    ff::Input::BeginFrame(1.f / 60);
    // A press, a drag across the grid, a release, then a tap: over and over.
    int k = frame % 40;
    // The drag goes from slot 0 to x 750 at k 30, over slot 3, so press and release fall on
    // different slots.
    float x = 150.f + 20.f * static_cast<float>(k);
    if (k == 0) ff::Input::FeedPointerDown({150, 490});
    else if (k < 30) ff::Input::FeedPointerMove({x, 490});
    else if (k == 30) ff::Input::FeedPointerUp({x, 490});
    else if (k == 35) {
      ff::Input::FeedPointerDown({150, 690});
      ff::Input::FeedPointerUp({150, 690});
    }
    // Lasts a single frame, so tweens don't pile up although one starts in every step.
    ff::Tween::MoveTo(fx->gameObject(), {static_cast<float>(k) * 0.1f, 0, 0}, 1.f / 60);
    shield->material->SetFloat("_FresnelPower", 1 + 0.1f * static_cast<float>(k));
    anim->SetFloat("speed", static_cast<float>(k));
    if (k == 10) shake->PlayFeedbacks();
    ship->transform.SetEulerAngles({26, static_cast<float>(frame), 0});
    world.Frame(1.f / 60);
    ff::BuildDrawList(world, list);
    ++frame;
  };
  for (int i = 0; i < 400; ++i) step();  // warm up over a whole turn: buffers reach their high-water mark
  long before = fftest::AllocationCount();
  // 400 frames are ten rounds of the 40-frame script, so this pass also starts at k 0. Whatever
  // the lambda itself allocates counts too: keep string building and the like out of it.
  for (int i = 0; i < 400; ++i) step();
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
  EXPECT_GT(clicks, 5);
  // 40 boxes, 40 numbers, 20 slots and 20 labels already make 120 things to draw.
  EXPECT_GT(list.items().size(), 100u);
  EXPECT_GT(list.meshes().size(), 1u);
  ff::Input::Reset();
}

// The shop popup: 14 rows in a grid inside a scroll view, dragged, flung, stopped, scrolled by
// code, a row tapped; and the bag grid with a slot switched off and on, laid out again.
TEST(FrameLoop, ScrollingAListAndReflowingAGridAllocateNothing) {
  ff::World world;
  ff::Input::Reset();
  auto* canvas = ff::Canvas::Create("Shop")->gameObject();
  auto* sv = ff::ScrollView::Create(canvas, "List");
  sv->gameObject()->GetComponent<ff::RectTransform>()->Place({0, 0}, {90, 400}, {900, 1000}, {0, 0});
  auto* list = sv->content->gameObject()->AddComponent<ff::GridLayout>();
  list->columns = 1;
  list->cellSize = {900, 180};
  list->spacing = {0, 20};
  // Makes the content as tall as its rows: 14 * 180 + 13 * 20 = 2780 px. Less the 1000 px
  // viewport, that leaves 1780 px to scroll.
  list->fitHeight = true;
  int taps = 0;
  for (int i = 0; i < 14; ++i) {
    auto* row = world.CreateObject("Row", sv->content->gameObject());
    row->AddComponent<ff::RectTransform>();
    row->AddComponent<ff::UIImage>();
    row->AddComponent<ff::Button>()->AddListener([&taps] { ++taps; });
    auto* label = world.CreateObject("Price", row);
    label->AddComponent<ff::RectTransform>()->Stretch(20, 0, 20, 0);
    auto* text = label->AddComponent<ff::UIText>();
    text->text = "Level " + std::to_string(i + 1) + " ship";
    text->minFontSize = 32;
  }
  auto* bag = world.CreateObject("Bag", canvas);
  bag->AddComponent<ff::RectTransform>()->Place({0, 0}, {100, 1450}, {880, 420}, {0, 0});
  auto* grid = bag->AddComponent<ff::GridLayout>();
  grid->columns = 4;
  grid->cellSize = {200, 200};
  grid->spacing = {20, 20};
  for (int i = 0; i < 8; ++i) {
    auto* slot = world.CreateObject("Slot", bag);
    slot->AddComponent<ff::RectTransform>();
    slot->AddComponent<ff::UIImage>();
  }

  ff::DrawList draw;
  int frame = 0;
  auto step = [&] {
    ff::Input::BeginFrame(1.f / 60);
    int k = frame % 120;
    // Moving 50 px a frame, the pointer goes from y 1300 to 750 by k 11, about 3000 px/s at
    // release. The list can then glide until the press at k 30.
    if (k == 0) ff::Input::FeedPointerDown({500, 1300});
    else if (k < 12) ff::Input::FeedPointerMove({500, 1300 - 50.f * static_cast<float>(k)});  // a fling up
    else if (k == 12) ff::Input::FeedPointerUp({500, 750});
    else if (k == 30) ff::Input::FeedPointerDown({500, 700});  // stops it
    else if (k == 32) ff::Input::FeedPointerUp({500, 700});
    else if (k == 50) {
      ff::Input::FeedPointerDown({500, 700});  // a tap on a row
      ff::Input::FeedPointerUp({500, 700});
    } else if (k == 60) sv->ScrollIntoView(sv->content->gameObject()->GetChild(13));
    else if (k == 70) sv->ScrollToTop();
    // Hiding slot 2 moves the five after it up a cell, and showing it moves them back: two layouts
    // caused by a change. The Relayout at k 100 forces one with nothing changed. The bag ends each
    // round as it began.
    if (k == 80) bag->GetChild(2)->SetActive(false);
    if (k == 90) bag->GetChild(2)->SetActive(true);
    if (k == 100) grid->Relayout();
    world.Frame(1.f / 60);
    ff::BuildDrawList(world, draw);
    ++frame;
  };
  for (int i = 0; i < 240; ++i) step();
  long before = fftest::AllocationCount();
  // 240 frames are two full rounds of 120, so the measured pass repeats the warm-up from k 0.
  for (int i = 0; i < 240; ++i) step();
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
  // The script taps once a round, at k 50, so four times over both passes.
  EXPECT_GE(taps, 2);
  EXPECT_FALSE(draw.clips().empty());
  ff::Input::Reset();
}

}  // namespace
