#pragma once
// Time of the current world (World::time(), written by its frame loop). Inside a physics step
// deltaTime() is the fixed step and time() the fixed clock. Outside any world the calls read and
// write one detached state that starts at the defaults (time 0, fixed step 0.02, scale 1) and
// that no world sees. Main thread only; every call is O(1).
#include <cstdint>

namespace ff::Time {

/// Scaled seconds of this frame (the clamped raw delta times timeScale); the fixed step during
/// a physics step.
float deltaTime();
/// This frame's clamped raw delta, whatever the time scale and inside physics steps too.
float unscaledDeltaTime();
/// Scaled seconds since the world began; the fixed clock during a physics step.
double time();
double unscaledTime();
float fixedDeltaTime();
/// Values <= 0 (and NaN) are ignored. The physics steps of the next frame use it (of this
/// frame when set before them, in a frame hook or Start).
void SetFixedDeltaTime(float s);
float timeScale();
/// Negative values become 0 (game time stops; unscaled time runs on). Takes effect at the next
/// frame.
void SetTimeScale(float s);
/// Frames run so far; 1 inside the first frame.
uint64_t frameCount();

}  // namespace ff::Time
