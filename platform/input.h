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
// detached process-wide state that no world sees. Main thread only; every call is O(1) (at most
// 16 keys are tracked) and allocation-free.
//
// Key names: "A".."Z", "0".."9", "F1".."F12", "Escape", "Space", "Return", "Backspace", "Tab",
// "Left", "Right", "Up", "Down". The host maps its key codes to these names.
#include <cstdint>
#include <string_view>

#include "platform/math.h"

namespace ff::Input {

// ---- what the host calls ----
/// Once per frame, before the feeds; a raw delta <= 0 does not age the touch.
void BeginFrame(float rawDeltaSeconds);
/// While already held (a release the host lost), first closes the old touch with an up at the
/// last position.
void FeedPointerDown(Vector2 screen);
/// Hover (mouse) or finger motion while held.
void FeedPointerMove(Vector2 screen);
/// Ignored unless the pointer is held.
void FeedPointerUp(Vector2 screen);
/// key: a name of 1 to 15 bytes, case-sensitive. A repeat while held makes no new edge. At
/// most 16 keys are tracked at once; a longer name, or a key beyond those, is ignored unlogged.
void FeedKeyDown(std::string_view key);
/// Ignored for a key that is not held.
void FeedKeyUp(std::string_view key);
/// Forgets all state, this frame's edges and samples included (tests, and a host that lost focus).
void Reset();

// ---- what the game reads ----
/// Went down this frame.
bool GetPointerDown();
/// Held now (also true in the frame it went down).
bool GetPointer();
/// Went up this frame.
bool GetPointerUp();
/// Last known position, held or hovering; (0, 0) before any.
Vector2 PointerPosition();
/// Any position fed yet (a touch screen has none between touches).
bool PointerKnown();

/// Pressed this frame. Names as FeedKeyDown takes them; an unknown name reads false.
bool GetKeyDown(std::string_view key);
/// Held now.
bool GetKey(std::string_view key);
/// Released this frame.
bool GetKeyUp(std::string_view key);

/// The touch detector: the current (or, once it ended, the last) touch.
struct Touch {
  bool active = false;     // held now
  float duration = 0;      // seconds since it went down (unscaled, frame time of BeginFrame)
  Vector2 start{};         // where it went down
  Vector2 position{};      // where it is now
  float Distance() const { return (position - start).Magnitude(); }  // from start, px
};
/// The reference lives as long as the current world (or, outside any, for ever); the feeds
/// change what it reads.
const Touch& CurrentTouch();

// ---- the pointer events of this frame, in order, for the UI event system ----
enum class PointerEventKind : uint8_t { Down, Move, Up };
struct PointerSample {
  PointerEventKind kind;
  Vector2 position;
};
/// Moves in a row merge into one, at the latest position. At most kMaxSamplesPerFrame are kept
/// per frame; past that, each further event overwrites the last one kept.
constexpr int kMaxSamplesPerFrame = 32;
int SampleCount();
/// Sample i (0 = earliest) of this frame; out of range: a move to (0, 0). Valid until the next
/// feed or BeginFrame.
const PointerSample& Sample(int i);

}  // namespace ff::Input
