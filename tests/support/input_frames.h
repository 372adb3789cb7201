#pragma once
// A world's frames driven the way the host drives them, for fixtures that play a screen with the
// finger or the keys: the input's frame begins, this frame's event is fed, then the world runs.
#include <string_view>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ff::test {

// A frame with no input event.
inline void InputFrame(World& world, float dt) {
  Input::BeginFrame(dt);
  world.Frame(dt);
}

// A frame in which the primary pointer goes down, moves or goes up at p (screen px).
inline void PointerDownFrame(World& world, Vector2 p, float dt) {
  Input::BeginFrame(dt);
  Input::FeedPointerDown(p);
  world.Frame(dt);
}
inline void PointerMoveFrame(World& world, Vector2 p, float dt) {
  Input::BeginFrame(dt);
  Input::FeedPointerMove(p);
  world.Frame(dt);
}
inline void PointerUpFrame(World& world, Vector2 p, float dt) {
  Input::BeginFrame(dt);
  Input::FeedPointerUp(p);
  world.Frame(dt);
}

// A frame in which a key goes down or up.
inline void KeyDownFrame(World& world, std::string_view key, float dt) {
  Input::BeginFrame(dt);
  Input::FeedKeyDown(key);
  world.Frame(dt);
}
inline void KeyUpFrame(World& world, std::string_view key, float dt) {
  Input::BeginFrame(dt);
  Input::FeedKeyUp(key);
  world.Frame(dt);
}

// Where an element of the screen is, for a finger to land on it; (0, 0) for none.
inline Vector2 ScreenCentre(GameObject* go) {
  auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
  return rt ? rt->ScreenRect().Centre() : Vector2{};
}

}  // namespace ff::test
