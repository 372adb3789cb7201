#pragma once
// Input as the game reads it, and the Feed calls through which the host supplies it.
//
// One primary pointer: the first finger on a touch screen, the left mouse button on a desktop.
// Positions are logical screen pixels (1080x1920, origin top-left, y down; see platform/draw.h):
// the host converts window coordinates to logical ones before feeding them, so positions in the
// letterbox bars come out below 0 or beyond the screen size and are passed on as they are.
//
// Each frame the host calls, in this order, before World::Frame:
//   Input::BeginFrame(rawDeltaSeconds);   // clears this frame's edges, ages the current touch
//   Input::FeedPointerDown/Move/Up(...);  // zero or more, in the order they happened
//   Input::FeedKeyDown/Up(...);           // zero or more
// Down and up in the same frame are both seen (GetPointerDown and GetPointerUp are both true,
// and the UI event system sees the press, then the release).
//
// The state belongs to the current world (platform/scene.h: World::Current), so a world built
// inside another starts with none of its input; outside any world the calls read and feed one
// detached process-wide state that no world sees. Main thread only.
//
// Key names: "A".."Z", "0".."9", "F1".."F12", "Escape", "Space", "Return", "Backspace", "Tab",
// "Left", "Right", "Up", "Down". The host maps its key codes to these names.
#include <cstdint>
#include <string_view>

#include "platform/math.h"

namespace ff::Input {

// ---- what the host calls ----
void BeginFrame(float rawDeltaSeconds);
void FeedPointerDown(Vector2 screen);
void FeedPointerMove(Vector2 screen);  // hover (mouse) or finger motion while held
void FeedPointerUp(Vector2 screen);
void FeedKeyDown(std::string_view key);
void FeedKeyUp(std::string_view key);
// Forgets all state (tests, and a host that lost focus).
void Reset();

// ---- what the game reads ----
bool GetPointerDown();   // went down this frame
bool GetPointer();       // held now (also true in the frame it went down)
bool GetPointerUp();     // went up this frame
Vector2 PointerPosition();  // last known position, held or hovering
bool PointerKnown();     // any position fed yet (a touch screen has none between touches)

bool GetKeyDown(std::string_view key);  // pressed this frame
bool GetKey(std::string_view key);      // held now
bool GetKeyUp(std::string_view key);    // released this frame

// The touch detector: the current (or, in the frame it ended, the last) touch.
struct Touch {
  bool active = false;     // held now
  float duration = 0;      // seconds since it went down (unscaled, frame time of BeginFrame)
  Vector2 start{};         // where it went down
  Vector2 position{};      // where it is now
  float Distance() const { return (position - start).Magnitude(); }  // from start, px
};
const Touch& CurrentTouch();

// ---- the pointer events of this frame, in order, for the UI event system ----
enum class PointerEventKind : uint8_t { Down, Move, Up };
struct PointerSample {
  PointerEventKind kind;
  Vector2 position;
};
// At most kMaxSamplesPerFrame are kept per frame; extra moves merge into the last move.
constexpr int kMaxSamplesPerFrame = 32;
int SampleCount();
const PointerSample& Sample(int i);

}  // namespace ff::Input
