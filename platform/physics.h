#pragma once
// 2D physics in the x-y plane (gravity 0), stepped by the frame loop's fixed steps.
// Trigger enter/exit calls are delivered after each step's FixedUpdates, to every active
// component on both objects. Contacts need a dynamic body on one side (a Rigidbody);
// bodies never sleep, so a resting pair keeps its contact and ends it when it parts.
#include <memory>
#include <string>

#include "platform/scene.h"

namespace ff {

enum class BodyType { Static, Kinematic, Dynamic };

class Rigidbody : public Component {
 public:
  BodyType bodyType = BodyType::Dynamic;
  bool freezeRotation = true;
  Vector3 Velocity() const;
  void SetVelocity(Vector3 v);
  void MovePosition(Vector3 p);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  struct Impl;
  Impl* impl() const { return impl_.get(); }
  std::shared_ptr<Impl> impl_;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector2 offset{};
  // The object's tag and parent are what trigger handlers usually look at.
  const std::string& tag() const { return gameObject()->tag; }
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  struct Impl;
  std::shared_ptr<Impl> impl_;

 protected:
  virtual void AddShape(void* body, Vector2 scale) = 0;
  friend struct PhysicsWorld;

 public:
  // Rebuilds the shape after size, offset or isTrigger changed.
  void Refresh() {
    OnDisable();
    OnEnable();
  }
};

class BoxCollider : public Collider {
 public:
  Vector2 size{1, 1};

 protected:
  void AddShape(void* body, Vector2 scale) override;
};

class CircleCollider : public Collider {
 public:
  float radius = 0.5f;

 protected:
  void AddShape(void* body, Vector2 scale) override;
};

struct RaycastHit {
  Vector3 point{};
  Vector3 normal{};
  float fraction = 0;
  Collider* collider = nullptr;
  const std::string& tag() const;
};

class Physics {
 public:
  // Closest collider crossed from a to b (triggers skipped unless asked). A line that starts
  // inside a box does not report that box.
  static bool Linecast(Vector3 a, Vector3 b, RaycastHit& hit, bool includeTriggers = false);
  // Attaches physics to a world (the app and tests call this once per world).
  static void Enable(World& world);
};

}  // namespace ff
