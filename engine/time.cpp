#include "platform/time.h"

#include "platform/scene.h"

namespace ff::Time {
namespace {
TimeState& T() {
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
void SetTimeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
uint64_t frameCount() { return T().frameCount; }

}  // namespace ff::Time
