/*
 * Reads and sets the clock of the current world. During a fixed step, deltaTime and time return
 * the fixed values, so the same game code can run in either kind of step.
 */
#include "platform/time.h"

#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace ff::Time {
namespace {
TimeState& T() {
  // Stands in when there is no current world; values set then stay here and do not carry over to a
  // world.
  static TimeState none;
  World* w = World::Current();
  return w ? w->time() : none;
}
}  // namespace

float deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float unscaledDeltaTime() { return T().unscaledDeltaTime; }
double time() { return T().inFixedStep ? T().fixedTime : T().time; }
double unscaledTime() { return T().unscaledTime; }
float fixedDeltaTime() { return T().fixedDeltaTime; }
void SetFixedDeltaTime(float s) {
  if (s > 0) T().fixedDeltaTime = s;
}
float timeScale() { return T().timeScale; }
void SetTimeScale(float s) {
  // A NaN or infinite scale would poison game time for the rest of the run.
  if (!std::isfinite(s)) {
    Log::Error("Time.SetTimeScale: " + std::to_string(s) + " is not a time scale; keeping " +
               std::to_string(T().timeScale));
    return;
  }
  // Negative scales become 0, which stops scaled time.
  T().timeScale = s < 0 ? 0 : s;
}
uint64_t frameCount() { return T().frameCount; }

}  // namespace ff::Time
