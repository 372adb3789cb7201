#pragma once
// Vectors and rotations in world units. The rush lane lies in the x-y plane, z is depth.
// Plain values: every call is pure, allocation-free and fine on any thread.
#include <cmath>

namespace ff {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vector3&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  /// This direction with length 1; zero stays zero.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 0 ? *this / m : Vector3{};
  }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
};

/// Unit quaternion. Euler angles are degrees, applied Z, then X, then Y (yaw outermost).
/// Compose rotations on the quaternion (a * b: b first, then a); Euler angles are for authoring
/// and display, a read-back is not a state to add to (it folds near x = +-90 degrees).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  static Quaternion Identity() { return {}; }
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  /// deg degrees about axis (any length; a zero axis gives the identity), right-handed.
  static Quaternion AngleAxis(float deg, Vector3 axis);
  /// Euler angles in degrees, each in [0, 360). x comes back in [-90, 90] (as [270, 360) and
  /// [0, 90]) with y and z turned by 180 past it, and is held at 90 within a quarter degree of it
  /// (z then reads 0 and y carries the whole turn).
  Vector3 EulerAngles() const;
  /// o first, then this. Not renormalised: see Normalized. Inline: placements multiply them
  /// at every level of every query (the build never contracts or reorders float operations,
  /// so inlined or not, the bits are the same).
  Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  /// Rotates v; exact only for a unit quaternion: v' = v + 2w(u x v) + 2 u x (u x v).
  Vector3 operator*(Vector3 v) const {
    const Vector3 u{x, y, z};
    const Vector3 t = Vector3::Cross(u, v) * 2.f;
    return v + t * w + Vector3::Cross(u, t);
  }
  /// The conjugate: the inverse of a unit quaternion (of others, not).
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  /// Back to length 1 (float drift after many products); a zero quaternion gives the identity.
  Quaternion Normalized() const;
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  /// The angle in degrees, in [0, 180], of the rotation taking a to b (q and -q are one rotation).
  static float Angle(Quaternion a, Quaternion b);
  bool operator==(const Quaternion&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  /// From 0xRRGGBB (higher bits ignored); a is taken as given.
  static Color Rgb(unsigned hex, float a = 1) {
    return {((hex >> 16) & 255) / 255.f, ((hex >> 8) & 255) / 255.f, (hex & 255) / 255.f, a};
  }
};

}  // namespace ff
