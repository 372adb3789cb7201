/*
 * Converts between local and world placement by recursing through the parents. Only local values
 * are stored, so a change to an ancestor shows at the next read, and each world read costs more
 * the deeper the object lies. The setters bring a world value into the parent's space first.
 * Without an owner or a parent, local and world values are the same.
 */
#include "platform/transform.h"

#include "platform/game_object.h"

namespace ff {

Vector3 Transform::Position() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  if (!p) return localPosition;
  return p->transform.TransformPoint(localPosition);
}

void Transform::SetPosition(Vector3 world) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  localPosition = p ? p->transform.InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  return p ? p->transform.Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  // World rotation is parent * local, so the parent's inverse must be multiplied on the left.
  localRotation = p ? p->transform.Rotation().Inverse() * world : world;
}

namespace {
// A turn q applied to a local rotation: after it about the object's own axes, before it (in
// world space) about the world's, through the parent's rotation. Normalized so thousands of
// small turns do not drift off unit length.
Quaternion Turned(Quaternion local, Quaternion parentWorld, Quaternion q, Space relativeTo) {
  Quaternion r = relativeTo == Space::Self ? local * q : parentWorld.Inverse() * q * parentWorld * local;
  return r.Normalized();
}
}  // namespace

void Transform::Rotate(Vector3 eulerDeg, Space relativeTo) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  localRotation = Turned(localRotation, p ? p->transform.Rotation() : Quaternion{}, Quaternion::Euler(eulerDeg),
                         relativeTo);
}

void Transform::Rotate(Vector3 axis, float deg, Space relativeTo) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  localRotation = Turned(localRotation, p ? p->transform.Rotation() : Quaternion{}, Quaternion::AngleAxis(deg, axis),
                         relativeTo);
}

// Multiplies scales axis by axis and ignores rotation, so it is not exact under a rotated child of
// an unevenly scaled parent.
Vector3 Transform::LossyScale() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  return p ? Vector3::Scale(p->transform.LossyScale(), localScale) : localScale;
}

// Scales, then rotates, then moves; InverseTransformPoint undoes these in the opposite order.
Vector3 Transform::TransformPoint(Vector3 local) const {
  return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 d = Rotation().Inverse() * (world - Position());
  Vector3 s = LossyScale();
  // An axis scaled to 0 cannot be inverted, so it yields 0 instead of a division by zero.
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

}  // namespace ff
