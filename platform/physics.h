#pragma once
// 2D physics under the 3D transforms, stepped by the frame loop's fixed steps (gravity 0).
//
// The plane. The lane lies in x-y. A body or shape is placed by the x and y of its object's
// world position and the z angle of its world rotation; z positions, z velocities and the x and
// y rotations are ignored (two objects at different z touch if their x-y shapes do). Physics
// writes back x, y (z is kept) and, unless freezeRotation, the z angle (x and y angles kept).
// Shapes take the x and y of the object's lossy scale (a circle the larger of the two).
//
// Bodies. One body per Rigidbody object; the colliders on that object are its shapes. A collider
// with no Rigidbody on its object or any ancestor is a static body of its own, moved to its
// object's pose before each step. A collider on a descendant of a Rigidbody's object (the
// nearest one up) is not compound: it gets a body of its own, of the Rigidbody's type, placed at
// its object's pose before each step. It adds no mass or shape to the Rigidbody's body, never
// blocks or pushes anything (solid or not), never touches its own Rigidbody's colliders, and is
// out of the world while that Rigidbody is disabled. Besides that it is an ordinary collider: it
// gets its own trigger calls, and a solid one is hit by line casts.
//
// Contacts need a dynamic body on one side: static-static, static-kinematic and
// kinematic-kinematic pairs never touch (a ship moved as Kinematic sees no static trigger).
// Bodies never sleep, so a resting pair keeps its contact and ends it when it parts.
//
// Trigger calls. A pair where at least one collider isTrigger calls OnTriggerEnter(other) when
// its shapes start to overlap and OnTriggerExit(other) when they stop; solid-solid pairs are
// resolved (they push) and never reported. The calls come from the physics step (frame step 4
// in platform/scene.h), on the main thread, after that step's FixedUpdates: for each pair, every
// active and enabled component of the first collider's object, then of the second's. Only the
// collider's own object hears them (not the Rigidbody's object above a child collider). Pairs
// of one step come in no particular order; other.tag() is the other object's tag at the call.
// Handlers may do anything (move, enable, destroy, Linecast); what they change takes effect at
// the next step. A call that destroys either side drops the rest of that pair's calls.
//
// Leaving. A collider disabled, its object or an ancestor deactivated, its Rigidbody disabled,
// or Refresh()ed: each pair it was in ends with OnTriggerExit at the next step, to whichever
// side is still active. A collider destroyed before that step (the component or its object;
// Destroy acts at the end of the frame, after the frame's steps; DestroyImmediate and scene
// changes at once) ends its pairs with no call on either side: keep a Ref<Collider> from the
// enter to tell. A component hears only the calls made while it is active and enabled; its own
// OnDisable is the end of all its pairs for it (it hears no exit for them). When only a
// Rigidbody component is destroyed, its colliders carry on at the next step as colliders of
// their own (or of the next Rigidbody up), their pairs ending and starting again.
//
// Limits.
// - No sweeping for triggers: a move longer than the overlap in one step (velocity times the
//   fixed step, MovePosition, setting the position) can cross a trigger with no calls.
// - Built lazily: a body or shape is made at the next step (or Linecast) after it is enabled,
//   so fields set right after AddComponent count. bodyType and freezeRotation are read every
//   step; a type change ends the body's pairs (exit) and starts again those still touching.
//   Size, radius, offset, isTrigger, the object's scale and which Rigidbody is above it are
//   read when the shape is built: call Refresh() after changing them (or SetParent).
// - The pose is the object's: moving an object by hand teleports its body at the next step.
//   A Rigidbody is not carried by a Rigidbody above it: each object goes where its own body goes.
// - One Rigidbody per object: a second one is refused (logged) and does nothing.
// - Dynamic bodies: density 1, no friction, no bounce, no damping.
// - Everything here is main-thread only.
//
// Every call below may be made anywhere on the main thread: any hook from Awake to OnDestroy,
// FixedUpdate and trigger calls included (those run after Box2D's step, not inside it).
#include <memory>
#include <string>

#include "platform/scene.h"

namespace ff {

enum class BodyType { Static, Kinematic, Dynamic };

class Rigidbody : public Component {
 public:
  /// Added with AddComponent; the body is built at the next step.
  Rigidbody();
  ~Rigidbody() override;

  /// Read at every step; Dynamic is moved by its velocity and pushed by solids, Kinematic only
  /// by its velocity, Static not at all.
  BodyType bodyType = BodyType::Dynamic;
  /// Read at every step; while true the body keeps its angle (the object's z angle).
  bool freezeRotation = true;

  /// The body's x-y velocity (z 0), or the one set before it was built.
  Vector3 Velocity() const;
  /// Sets the x-y velocity at once (z ignored); kept until the body is built. No effect on a
  /// Static body.
  void SetVelocity(Vector3 v);
  /// Places the object at p (z included) and teleports its body there at once: no sweep (see
  /// the limits above), velocity kept.
  void MovePosition(Vector3 p);

  /// The world calls these; game code does not.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct PhysicsWorld;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Collider : public Component {
 public:
  ~Collider() override;

  /// Read when the shape is built (see Refresh).
  bool isTrigger = false;
  /// Centre of the shape in the object's local x-y, scaled with it; read when built.
  Vector2 offset{};

  /// The object's tag: what trigger handlers usually look at. Owned by the object.
  const std::string& tag() const { return gameObject()->tag; }
  /// The Rigidbody this collider moves with: the one on its object, else the nearest one on an
  /// ancestor (a non-compound child collider); null when it moves only with its object. Owned
  /// by its object. Walks up the tree each call.
  Rigidbody* attachedRigidbody() const;
  /// Rebuilds the shape after size, radius, offset, isTrigger, the object's scale or its parent
  /// changed: at the next step, its pairs end (exit) and start again (enter) if still touching.
  /// No effect while not active and enabled (it is built with the new fields when it is).
  void Refresh();

  /// The world calls these; game code does not.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  enum class Shape { Box, Circle };
  explicit Collider(Shape shape);

 private:
  friend struct PhysicsWorld;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Shape shape_;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  /// Full width and height in the object's local units; read when built (at least 0.002 world
  /// units on a side).
  Vector2 size{1, 1};
};

class CircleCollider : public Collider {
 public:
  CircleCollider() : Collider(Shape::Circle) {}
  /// In the object's local units (times the larger x-y scale); read when built.
  float radius = 0.5f;
};

struct RaycastHit {
  /// Where the line enters the shape: x, y on its outline; z is the world z of the hit
  /// collider's object, so an effect placed at point sits at the depth of what was hit.
  Vector3 point{};
  /// The outline's outward normal there (z 0).
  Vector3 normal{};
  /// Along the cast, 0 at a and 1 at b (measured in x-y).
  float fraction = 0;
  /// What was hit; owned by its object, valid until it is destroyed (keep a Ref to hold it).
  Collider* collider = nullptr;
  /// The hit collider's tag, empty when nothing was hit.
  const std::string& tag() const;
};

class Physics {
 public:
  /// Closest collider crossed from a to b in x-y (the z of a and b is ignored; triggers skipped
  /// unless asked), in the current world as its objects stand now (pending shapes are built
  /// first). False, with hit cleared, when nothing is crossed or a and b share x and y. A line
  /// that starts inside a shape does not report that shape. Main thread, anywhere (FixedUpdate,
  /// trigger calls); allocates nothing.
  static bool Linecast(Vector3 a, Vector3 b, RaycastHit& hit, bool includeTriggers = false);
  /// Attaches physics to a world (the app and tests call this once per world; a second call
  /// does nothing, and the first Rigidbody or Collider enabled in a world without it calls it).
  /// The physics world lives until the world is torn down.
  static void Enable(World& world);
};

}  // namespace ff
