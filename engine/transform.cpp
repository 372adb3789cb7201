#include "platform/transform.h"

#include <atomic>
#include <cstring>

#include "platform/game_object.h"

namespace ff {

namespace {

// Unique across every transform of every world, so a child can tell its parent's placement
// changed, a new parent included, by the stamp alone.
std::atomic<uint64_t> g_nextStamp{1};

bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const Transform* ParentOf(const GameObject* owner) {
  const GameObject* p = owner ? owner->parent() : nullptr;
  return p ? &p->transform : nullptr;
}

}  // namespace

void Transform::Refresh(const Transform* parent) const {
  const uint64_t up = parent ? parent->stamp_ : 0;
  if (stamp_ != 0 && up == parentStamp_ && SameBits(localPosition, seen_.position) &&
      SameBits(localRotation, seen_.rotation) && SameBits(localScale, seen_.scale))
    return;
  seen_ = {localPosition, localRotation, localScale};
  if (!parent) {
    placed_ = seen_;
  } else {
    // One level down, as the recursive definition reads it: the same operations in the same
    // order as a fold from the root, so the same bits.
    const Placed& w = parent->placed_;
    placed_.position = w.position + w.rotation * Vector3::Scale(w.scale, localPosition);
    placed_.rotation = w.rotation * localRotation;
    placed_.scale = Vector3::Scale(w.scale, localScale);
  }
  parentStamp_ = up;
  stamp_ = g_nextStamp.fetch_add(1, std::memory_order_relaxed);
}

const Transform::Placed& Transform::Fresh() const {
  constexpr int kChunk = 64;
  const Transform* chain[kChunk];
  int n = 0;
  const Transform* t = this;
  for (; t && n < kChunk; t = ParentOf(t->owner_)) chain[n++] = t;
  // Deeper than a chunk: the rest of the way up through the top one's own read.
  if (t) t->Fresh();
  for (int i = n - 1; i >= 0; --i) chain[i]->Refresh(i == n - 1 ? t : chain[i + 1]);
  return placed_;
}

Vector3 Transform::Position() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  if (!p) return localPosition;
  return Fresh().position;
}

void Transform::SetPosition(Vector3 world) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  localPosition = p ? p->transform.InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  if (!p) return localRotation;
  return Fresh().rotation;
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

Vector3 Transform::LossyScale() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  if (!p) return localScale;
  return Fresh().scale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  const Placed& w = Fresh();
  return w.position + w.rotation * Vector3::Scale(w.scale, local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 d = Rotation().Inverse() * (world - Position());
  Vector3 s = LossyScale();
  // An axis scaled to 0 cannot be inverted, so it yields 0 instead of a division by zero.
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

}  // namespace ff
