#pragma once
// Placement of a scene object: position, rotation and scale, local to its parent.
#include <cstdint>

#include "platform/math.h"

namespace ff {

class GameObject;

/// The axes a Rotate turns about: the object's own (Self) or the world's.
enum class Space : uint8_t { Self, World };

/// Position, rotation and scale of a scene object, local to its parent. Held inside its GameObject
/// (never allocated on its own). World-space reads are cached per transform: a read works out
/// again only the levels whose locals or parent changed since; checking costs O(depth). Main
/// thread only.
class Transform {
 public:
  Vector3 localPosition{};
  Quaternion localRotation{};
  Vector3 localScale{1, 1, 1};

  /// World-space position.
  Vector3 Position() const;
  /// Sets the world-space position (the local one follows from the parent).
  void SetPosition(Vector3 world);
  /// World-space rotation.
  Quaternion Rotation() const;
  void SetRotation(Quaternion world);
  /// Euler degrees of the world rotation, each in [0, 360). A read-back: see Quaternion::EulerAngles.
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { localRotation = Quaternion::Euler(deg); }
  /// World-space scale, ignoring rotation (exact without rotated non-uniform parents).
  Vector3 LossyScale() const;
  /// A point from this object's local space to world space, and back.
  Vector3 TransformPoint(Vector3 local) const;
  /// An axis scaled to 0 maps back to 0.
  Vector3 InverseTransformPoint(Vector3 world) const;
  /// Moves the local position by delta (in the parent's space).
  void Translate(Vector3 delta) { localPosition += delta; }

  /// Turns by Euler degrees (z, then x, then y, as Quaternion::Euler) about the object's own
  /// axes or the world's. Composed on the rotation itself, never through an Euler read-back,
  /// so it may be applied every frame for ever (Rotate({speed * dt, 0, 0}) keeps turning).
  void Rotate(Vector3 eulerDeg, Space relativeTo = Space::Self);
  /// Turns deg degrees about axis, an axis of the object's own space or of the world's.
  void Rotate(Vector3 axis, float deg, Space relativeTo = Space::Self);
  /// The object's axes in world space (unit length): +z, +x and +y of its rotation.
  Vector3 Forward() const { return Rotation() * Vector3{0, 0, 1}; }
  Vector3 Right() const { return Rotation() * Vector3{1, 0, 0}; }
  Vector3 Up() const { return Rotation() * Vector3{0, 1, 0}; }

 private:
  friend class GameObject;
  friend class World;
  struct Placed {
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
  };
  // The world placement, brought up to date from the root down.
  const Placed& Fresh() const;
  // Works this level out again if its locals or its parent's placement changed since.
  void Refresh(const Transform* parent) const;
  GameObject* owner_ = nullptr;
  // The locals are public fields and may be written at any time, so the cache keeps the bits
  // it was made from; a changed local or parent (seen through the parent's stamp) dirties it,
  // and the parent's new stamp dirties everything below in turn.
  mutable Placed placed_{};
  mutable Placed seen_{};
  mutable uint64_t stamp_ = 0;  // unique per working-out, 0 before the first
  mutable uint64_t parentStamp_ = 0;
};

}  // namespace ff
