#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/scene.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Game time must stay a number whatever a caller or a host clock hands in.
TEST(TimeTest, BadScalesAreRefusedAndBadDeltasAreNoTime) {
  struct Case {
    float scale;
    float delta;
    float wantScale;
    double wantTime;  // after one frame
  };
  const float maxDt = 1.f / 3.f;
  const Case cases[] = {
      {0.5f, 0.1f, 0.5f, 0.05},         // the plain case
      {-2.f, 0.1f, 0.f, 0.0},           // negative scale stops time
      {kNaN, 0.1f, 1.f, 0.1},           // NaN scale refused: the old scale stays
      {kInf, 0.1f, 1.f, 0.1},           // infinite scale refused
      {1.f, kNaN, 1.f, 0.0},            // NaN delta: no time passes
      {1.f, -0.5f, 1.f, 0.0},           // a clock that ran back: no time passes
      {1.f, kInf, 1.f, double(maxDt)},  // a huge delta is clamped
  };
  for (const Case& c : cases) {
    ff::World w;
    ff::Time::SetTimeScale(c.scale);
    EXPECT_EQ(ff::Time::timeScale(), c.wantScale) << "scale " << c.scale;
    w.Frame(c.delta);
    EXPECT_FALSE(std::isnan(ff::Time::time())) << "scale " << c.scale << " delta " << c.delta;
    EXPECT_NEAR(ff::Time::time(), c.wantTime, 1e-6) << "scale " << c.scale << " delta " << c.delta;
  }
}

}  // namespace
