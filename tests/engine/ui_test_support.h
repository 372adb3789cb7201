#pragma once
// Small helpers shared by the UI tests: a frame with fed input, and screen-placed elements.
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace fftest {

constexpr float kDt = 1.f / 60.f;

inline void Step(ff::World& w, int frames = 1) {
  for (int i = 0; i < frames; ++i) {
    ff::Input::BeginFrame(kDt);
    w.Frame(kDt);
  }
}

// One frame of w with the pointer samples feed() gives fed before it.
template <class F>
void FrameWith(ff::World& w, F feed) {
  ff::Input::BeginFrame(kDt);
  feed();
  w.Frame(kDt);
}
inline void Down(ff::World& w, ff::Vector2 p) { FrameWith(w, [&] { ff::Input::FeedPointerDown(p); }); }
inline void Move(ff::World& w, ff::Vector2 p) { FrameWith(w, [&] { ff::Input::FeedPointerMove(p); }); }
inline void Up(ff::World& w, ff::Vector2 p) { FrameWith(w, [&] { ff::Input::FeedPointerUp(p); }); }

// An image whose rectangle is r on the screen, under parent (a canvas or another element).
inline ff::GameObject* Element(ff::GameObject* parent, std::string name, ff::Rect r) {
  ff::GameObject* go = parent->world().CreateObject(std::move(name), parent);
  auto* rt = go->AddComponent<ff::RectTransform>();
  // Placed from the parent's top-left in screen pixels (the tests keep parents at full screen
  // or nest elements at offsets they know).
  rt->Place({0, 0}, {r.x, r.y}, {r.w, r.h}, {0, 0});
  go->AddComponent<ff::UIImage>();
  return go;
}

}  // namespace fftest
