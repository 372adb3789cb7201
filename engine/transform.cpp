#include "platform/transform.h"

#include "platform/game_object.h"

namespace ff {

namespace {

struct WorldPlacement {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};

// One level down: the child's placement from its parent's, as the recursive reads compute it.
void Descend(WorldPlacement& w, const Transform& c) {
  w.position = w.position + w.rotation * Vector3::Scale(w.scale, c.localPosition);
  w.rotation = w.rotation * c.localRotation;
  w.scale = Vector3::Scale(w.scale, c.localScale);
}

// The world placement from the root down, in one pass: each level applies its parent's
// placement exactly as the recursive definition does (the same operations in the same order,
// so the same bits), in O(depth) instead of O(depth^2).
WorldPlacement PlacementOf(const Transform& t, const GameObject* owner) {
  constexpr int kMaxDepth = 64;
  const Transform* chain[kMaxDepth];
  int n = 0;
  chain[n++] = &t;
  const GameObject* g = owner ? owner->parent() : nullptr;
  for (; g && n < kMaxDepth; g = g->parent()) chain[n++] = &g->transform;
  // Deeper than any scene we build: the rest of the way up through the public reads.
  WorldPlacement w = g ? WorldPlacement{g->transform.Position(), g->transform.Rotation(), g->transform.LossyScale()}
                       : WorldPlacement{chain[n - 1]->localPosition, chain[n - 1]->localRotation, chain[n - 1]->localScale};
  for (int i = g ? n - 1 : n - 2; i >= 0; --i) Descend(w, *chain[i]);
  return w;
}

}  // namespace

Vector3 Transform::Position() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  if (!p) return localPosition;
  return PlacementOf(*this, owner_).position;
}

void Transform::SetPosition(Vector3 world) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  localPosition = p ? p->transform.InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
  if (!p) return localRotation;
  // A left fold from the root: ((r0 * r1) * r2) ..., as the recursion multiplies.
  constexpr int kMaxDepth = 64;
  const Quaternion* chain[kMaxDepth];
  int n = 0;
  chain[n++] = &localRotation;
  const GameObject* g = p;
  for (; g && n < kMaxDepth; g = g->parent()) chain[n++] = &g->transform.localRotation;
  Quaternion r = g ? g->transform.Rotation() * *chain[n - 1] : *chain[n - 1];
  for (int i = n - 2; i >= 0; --i) r = r * *chain[i];
  return r;
}

void Transform::SetRotation(Quaternion world) {
  const GameObject* p = owner_ ? owner_->parent() : nullptr;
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
  return p ? Vector3::Scale(p->transform.LossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  const WorldPlacement w = PlacementOf(*this, owner_);
  return w.position + w.rotation * Vector3::Scale(w.scale, local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 d = Rotation().Inverse() * (world - Position());
  Vector3 s = LossyScale();
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

}  // namespace ff
