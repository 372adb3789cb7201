#include "platform/math.h"

#include <cmath>

namespace ff {
namespace {
constexpr float kDeg2Rad = 3.14159265358979323846f / 180.f;
constexpr float kRad2Deg = 180.f / 3.14159265358979323846f;

float Wrap360(float d) {
  float r = std::fmod(d, 360.f);
  if (r < 0) r += 360.f;
  if (r >= 360.f) r -= 360.f;
  return r;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  float len = axis.Magnitude();
  if (len == 0) return {};
  float half = deg * kDeg2Rad * 0.5f;
  float s = std::sin(half) / len;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// Rotation order Z, then X, then Y: q = qy * qx * qz.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  Quaternion qx = AngleAxis(xDeg, {1, 0, 0});
  Quaternion qy = AngleAxis(yDeg, {0, 1, 0});
  Quaternion qz = AngleAxis(zDeg, {0, 0, 1});
  return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of qy * qx * qz.
  float sinX = 2.f * (w * x - y * z);
  float ex;
  if (std::fabs(sinX) >= 0.99999f) {
    ex = std::copysign(90.f, sinX);
    float ey = 2.f * std::atan2(y, w) * kRad2Deg;
    return {Wrap360(ex), Wrap360(ey), 0};
  }
  ex = std::asin(sinX) * kRad2Deg;
  float ey = std::atan2(2.f * (w * y + x * z), 1.f - 2.f * (x * x + y * y)) * kRad2Deg;
  float ez = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (x * x + z * z)) * kRad2Deg;
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quaternion Quaternion::Normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (!(len > 0)) return {};
  return {x / len, y / len, z / len, w / len};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The rotation between them, b * a^-1; atan2 of its halves stays exact near 0 (acos does not).
  Quaternion r = b.Normalized() * a.Normalized().Inverse();
  float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

}  // namespace ff
