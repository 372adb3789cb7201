#pragma once
// Time of the current world. Inside a physics step deltaTime() is the fixed step.
#include <cstdint>

namespace ff::Time {

float deltaTime();
float unscaledDeltaTime();
double time();
double unscaledTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float s);
float timeScale();
void SetTimeScale(float s);
uint64_t frameCount();

}  // namespace ff::Time
