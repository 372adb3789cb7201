/*
 * Runs a world's Rigidbody and Collider components on a Box2D world that is kept as a service of
 * that world. Components only queue themselves when enabled; bodies and fixtures are made later by
 * BuildPending. Each Step builds what is pending, copies transforms into bodies, simulates, copies
 * moving bodies back to their transforms and then delivers trigger events. Linecast does the
 * building and the copying in, but no simulation. Box2D objects belong to the b2World, so the
 * pointers in the components must be cleared whenever a body or fixture is destroyed.
 */
#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/log.h"

namespace ff {

struct Rigidbody::Impl {
  b2Body* body = nullptr;
  b2Vec2 velocity{0, 0};  // held until the body is built
  // The pose the last step left the object in: a different one next step was set by hand.
  b2Vec2 placed{0, 0};
  float placedAngle = 0;  // z angle in degrees, as the transform reads it back
};

// Three layouts are possible. On the Rigidbody's own object, ownBody is null and onBody is the
// Rigidbody's body. On a descendant object, ownBody and onBody are one separate body and child is
// true. With no Rigidbody above it, ownBody is a static body and carrier is empty.
struct Collider::Impl {
  b2Body* ownBody = nullptr;  // a static body of its own, or a child collider's body
  b2Fixture* fixture = nullptr;
  b2Body* onBody = nullptr;
  Ref<Rigidbody> carrier;       // the Rigidbody it moves with, if any
  const void* group = nullptr;  // colliders of one group never touch (one Rigidbody's)
  bool child = false;           // on a descendant of carrier's object: not compound
  bool trigger = false;         // isTrigger when built (a child's fixture is always a sensor)
  bool listed = false;          // in PhysicsWorld::ownBodies
};

struct PhysicsWorld : b2ContactListener, b2ContactFilter {
  b2World world{b2Vec2(0, 0)};
  struct Event {
    Ref<Collider> a, b;
    bool enter;
  };
  // Filled by contact callbacks, during the simulation or when a body is destroyed or disabled,
  // and delivered only at the end of a Step. Refs are held because a collider may be gone by then;
  // such an event is skipped.
  std::vector<Event> events;
  std::vector<Event> dispatching;
  std::vector<Ref<Collider>> ownBodies;  // colliders with a body of their own, moved each step
  std::vector<Ref<Rigidbody>> bodies;
  std::vector<Ref<Rigidbody>> bodiesToBuild;
  std::vector<Ref<Collider>> collidersToBuild;
  // Shared by BuildBody and DropBody. This works because Rebuild only queues the collider, so
  // neither loop is re-entered while it walks the list.
  std::vector<Collider*> scratch;
  std::vector<std::pair<int, Rigidbody*>> syncOrder;
  void BuildBody(Rigidbody* rb);
  void BuildCollider(Collider* c);
  void BuildPending();
  void Unbuild(Collider* c);
  void DropBody(Rigidbody* rb);
  // Tears down now and builds at the next BuildPending. Repeated calls may queue the collider
  // twice; BuildCollider ignores the second entry because the fixture exists.
  void Rebuild(Collider* c) {
    Unbuild(c);
    collidersToBuild.push_back(Ref<Collider>(c));
  }

  PhysicsWorld() {
    world.SetAllowSleeping(false);
    // Box2D keeps this address, so a PhysicsWorld must stay where it was constructed.
    world.SetContactListener(this);
    world.SetContactFilter(this);
  }

  static Collider* Of(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }
  static bool IsTrigger(const Collider* c) { return c->impl_->trigger; }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    if (!b2ContactFilter::ShouldCollide(fa, fb)) return false;
    // Colliders of one Rigidbody share it as their group. A collider without one has itself as
    // group, so it matches no other.
    return Of(fa)->impl_->group != Of(fb)->impl_->group;
  }

  void Queue(b2Contact* c, bool enter) {
    Collider* a = Of(c->GetFixtureA());
    Collider* b = Of(c->GetFixtureB());
    // Tests the flag recorded at build, not the fixture's sensor state: a child collider is a
    // sensor even when it is no trigger, and must not cause reports by itself.
    if (!a->impl_->trigger && !b->impl_->trigger) return;  // solid contacts are resolved, not reported
    events.push_back({Ref<Collider>(a), Ref<Collider>(b), enter});
  }
  void BeginContact(b2Contact* c) override { Queue(c, true); }
  void EndContact(b2Contact* c) override { Queue(c, false); }

  static void Deliver(Collider* self, Collider& other, bool enter) {
    GameObject* go = self->gameObject();
    if (!go || !go->ActiveInHierarchy()) return;
    const auto& comps = go->components();
    // Handlers may add components, so the size is read again on each turn and no iterator is kept.
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* comp = comps[i].get();
      if (!comp->IsActiveAndEnabled()) continue;
      if (enter)
        comp->OnTriggerEnter(other);
      else
        comp->OnTriggerExit(other);
      // The handler may have destroyed either object; going on would read a dead component list or
      // pass on a dead collider.
      if (!Object::IsAlive(other.Id()) || !Object::IsAlive(self->Id())) return;
    }
  }

  static float Radians(const Transform& t) { return t.EulerAngles().z * b2_pi / 180.f; }

  // Copies poses set in the scene into the bodies. Linecast calls it as well, so it must not
  // depend on a step following.
  void SyncIn() {
    for (auto& r : ownBodies) {
      Collider* c = r.Get();
      if (!c || !c->impl_->ownBody) continue;
      b2Body* b = c->impl_->ownBody;
      // A child collider's separate body does not learn of changes to its carrier by itself, so
      // enabled state and type are copied over here.
      if (c->impl_->child) {
        Rigidbody* rb = c->impl_->carrier.Get();
        bool on = rb && rb->IsActiveAndEnabled();
        if (b->IsEnabled() != on) b->SetEnabled(on);
        if (rb && b->GetType() != ToB2(rb->bodyType)) b->SetType(ToB2(rb->bodyType));
      }
      Vector3 p = c->transform().Position();
      float ang = Radians(c->transform());
      if (b->GetPosition().x != p.x || b->GetPosition().y != p.y || b->GetAngle() != ang)
        b->SetTransform(b2Vec2(p.x, p.y), ang);
    }
    for (auto& r : bodies) {
      Rigidbody* rb = r.Get();
      if (!rb || !rb->impl_->body) continue;
      Rigidbody::Impl& im = *rb->impl_;
      b2Body* b = im.body;
      if (b->GetType() != ToB2(rb->bodyType)) b->SetType(ToB2(rb->bodyType));
      if (b->IsFixedRotation() != rb->freezeRotation) b->SetFixedRotation(rb->freezeRotation);
      Vector3 p = rb->transform().Position();
      float deg = rb->transform().EulerAngles().z;
      // Exact comparison works because placed holds the very values the transform gave back after
      // the last write. Any difference means that something else moved the object.
      bool moved = p.x != im.placed.x || p.y != im.placed.y;
      bool turned = deg != im.placedAngle;
      if (moved || turned) {
        // Only the part that changed is taken from the transform. An object that was just moved
        // keeps the body's own angle, which may lie outside one turn.
        b2Vec2 at = moved ? b2Vec2(p.x, p.y) : b->GetPosition();
        b->SetTransform(at, turned ? deg * b2_pi / 180.f : b->GetAngle());
        Placed(rb);
      }
    }
  }

  // Reads the pose back instead of storing what was written, because Euler angles do not survive
  // the trip unchanged: Quaternion::EulerAngles wraps to 0..360, so -90 comes back as 270. Storing
  // -90 would look like a turn by hand at the next step.
  static void Placed(Rigidbody* rb) {
    Vector3 p = rb->transform().Position();
    rb->impl_->placed = b2Vec2(p.x, p.y);
    rb->impl_->placedAngle = rb->transform().EulerAngles().z;
  }

  void SyncOut() {
    // Parents first, so an object under another body's object ends where its own body is.
    syncOrder.clear();
    for (auto& r : bodies) {
      Rigidbody* rb = r.Get();
      if (!rb || !rb->impl_->body || rb->impl_->body->GetType() == b2_staticBody) continue;
      int depth = 0;
      for (GameObject* g = rb->gameObject()->parent(); g; g = g->parent()) ++depth;
      syncOrder.emplace_back(depth, rb);
      // Insertion sort by depth: depths arriving as 2, 0, 1 become 0, 2 and then 0, 1, 2. Equal
      // depths keep their order.
      for (size_t i = syncOrder.size() - 1; i > 0 && syncOrder[i - 1].first > depth; --i)
        std::swap(syncOrder[i - 1], syncOrder[i]);
    }
    for (auto& [depth, rb] : syncOrder) {
      b2Body* b = rb->impl_->body;
      if (!b->IsEnabled()) continue;
      b2Vec2 p = b->GetPosition();
      Transform& t = rb->transform();
      // The simulation knows only x and y, so the object's own z is kept.
      t.SetPosition({p.x, p.y, t.Position().z});
      // With rotation frozen the transform's rotation is left alone; otherwise only the z angle is
      // replaced.
      if (!b->IsFixedRotation()) {
        Vector3 e = t.EulerAngles();
        t.SetRotation(Quaternion::Euler(e.x, e.y, b->GetAngle() * 180.f / b2_pi));
      }
      Placed(rb);
    }
  }

  void Step(float dt) {
    // Unbuild leaves its collider in this list, so entries without a body are removed here.
    // Clearing listed lets BuildCollider add the collider again later.
    std::erase_if(ownBodies, [](const Ref<Collider>& r) {
      Collider* c = r.Get();
      if (c && c->impl_->ownBody) return false;
      if (c) c->impl_->listed = false;
      return true;
    });
    std::erase_if(bodies, [](const Ref<Rigidbody>& r) { return !r; });
    BuildPending();
    SyncIn();
    // 8 velocity iterations and 3 position iterations.
    world.Step(dt, 8, 3);
    SyncOut();
    // Handlers run on the swapped-out list, so contacts that end because of what they do land in
    // events and wait for the next step.
    dispatching.swap(events);
    events.clear();
    for (auto& e : dispatching) {
      Collider* a = e.a.Get();
      Collider* b = e.b.Get();
      if (!a || !b) continue;
      Deliver(a, *b, e.enter);
      // The first delivery may have destroyed either collider, so both Refs are checked again.
      if (!e.a || !e.b) continue;
      Deliver(b, *a, e.enter);
    }
    dispatching.clear();
  }

  static b2BodyType ToB2(BodyType t) {
    switch (t) {
      case BodyType::Static: return b2_staticBody;
      case BodyType::Kinematic: return b2_kinematicBody;
      default: return b2_dynamicBody;
    }
  }
};

namespace {
PhysicsWorld* Get(World& w) { return w.FindService<PhysicsWorld>(); }
PhysicsWorld* Current() {
  World* w = World::Current();
  if (!w) return nullptr;
  // A query may come before any component has enabled physics, so the service is made on demand.
  if (!Get(*w)) Physics::Enable(*w);
  return Get(*w);
}
b2Vec2 V(Vector3 v) { return b2Vec2(v.x, v.y); }
}  // namespace

void Physics::Enable(World& w) {
  if (Get(w)) return;
  PhysicsWorld* pw = &w.Service<PhysicsWorld>();  // destroyed with the world's services
  w.SetPhysicsStep([pw](float dt) { pw->Step(dt); });
}

namespace {
// The physics world of the component's own world: made on first use by Enable, looked up only
// when going away.
PhysicsWorld* Ensure(const Component* c) {
  World& w = c->gameObject()->world();
  if (!Get(w)) Physics::Enable(w);
  return Get(w);
}
PhysicsWorld* Existing(const Component* c) {
  // Tolerates a component without an object and creates nothing, so teardown cannot bring a
  // physics world back.
  return c->gameObject() ? Get(c->gameObject()->world()) : nullptr;
}
}  // namespace

// --- Rigidbody ---

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>()) {}
Rigidbody::~Rigidbody() = default;  // the body went in OnDestroy, or with the physics world

void Rigidbody::OnEnable() {
  PhysicsWorld* pw = Ensure(this);
  if (!pw) return;
  // The extra component is never queued for building.
  if (gameObject()->GetComponent<Rigidbody>() != this) {
    Log::Error("Physics: \"" + gameObject()->name + "\" has a Rigidbody already; the second one does nothing");
    return;
  }
  // Disabling kept the body, so its velocity and fixtures are still there.
  if (impl_->body) {
    impl_->body->SetEnabled(true);
    return;
  }
  // Built at the next step, so fields set right after AddComponent count.
  pw->bodiesToBuild.push_back(Ref<Rigidbody>(this));
}

void PhysicsWorld::BuildBody(Rigidbody* rb) {
  // Reached both from the pending list and from BuildCollider, whichever comes first.
  if (rb->impl_->body) return;
  b2BodyDef def;
  def.type = ToB2(rb->bodyType);
  def.position = V(rb->transform().Position());
  def.angle = Radians(rb->transform());
  def.fixedRotation = rb->freezeRotation;
  def.allowSleep = false;
  def.gravityScale = 0;
  def.linearVelocity = rb->impl_->velocity;
  // A collider can cause the body to be built while the Rigidbody is disabled.
  def.enabled = rb->IsActiveAndEnabled();
  rb->impl_->body = world.CreateBody(&def);
  Placed(rb);
  bodies.push_back(Ref<Rigidbody>(rb));
  // Colliders built before it (static of their own, or under a farther Rigidbody) move to it.
  scratch.clear();
  rb->gameObject()->GetComponentsInChildren<Collider>(scratch, true);
  // For example, a collider carried by a Rigidbody two levels up moves here when a Rigidbody is
  // added on the level between.
  for (Collider* c : scratch)
    if ((c->impl_->fixture || c->impl_->ownBody) && c->impl_->carrier.Get() != rb && c->attachedRigidbody() == rb)
      Rebuild(c);
}

void PhysicsWorld::BuildCollider(Collider* c) {
  Collider::Impl& im = *c->impl_;
  // Skips duplicate queue entries and colliders disabled since they were queued; OnEnable queues
  // the latter again.
  if (im.fixture || !c->IsActiveAndEnabled()) return;
  Rigidbody* rb = c->attachedRigidbody();
  im.carrier = Ref<Rigidbody>(rb);
  im.child = rb && rb->gameObject() != c->gameObject();
  im.group = rb ? static_cast<const void*>(rb) : static_cast<const void*>(c);
  // A snapshot, like the offset, size and scale read below: later changes take effect only when
  // the collider is rebuilt, which Refresh requests.
  im.trigger = c->isTrigger;
  b2Body* body = nullptr;
  if (rb && !im.child) {
    BuildBody(rb);
    body = rb->impl_->body;
  } else {
    b2BodyDef def;
    // The carrier's type is used because Box2D makes contacts only if at least one of the two
    // bodies is dynamic. A static body here would miss static colliders that a dynamic carrier
    // meets.
    def.type = rb ? ToB2(rb->bodyType) : b2_staticBody;
    def.position = V(c->transform().Position());
    def.angle = Radians(c->transform());
    def.fixedRotation = true;
    def.allowSleep = false;
    def.gravityScale = 0;
    def.enabled = !rb || rb->IsActiveAndEnabled();
    im.ownBody = world.CreateBody(&def);
    body = im.ownBody;
    // After an Unbuild and a rebuild between two steps the old entry is still in the list, so
    // listed prevents a second one.
    if (!im.listed) ownBodies.push_back(Ref<Collider>(c));
    im.listed = true;
  }
  im.onBody = body;

  Vector3 sc = c->transform().LossyScale();
  b2PolygonShape box;
  b2CircleShape circle;
  b2FixtureDef fd;
  // In the body's local space: scaled here, turned by the body's angle. A negative scale mirrors
  // the offset.
  b2Vec2 centre(c->offset.x * sc.x, c->offset.y * sc.y);
  if (c->shape_ == Collider::Shape::Box) {
    const Vector2 size = static_cast<BoxCollider*>(c)->size;
    // Box2D takes half extents, which must be positive. Size 2 at scale -1.5 gives 1.5, and size 0
    // gives 0.001.
    float hx = std::max(0.001f, std::fabs(size.x * sc.x) * 0.5f);
    float hy = std::max(0.001f, std::fabs(size.y * sc.y) * 0.5f);
    box.SetAsBox(hx, hy, centre, 0);
    fd.shape = &box;
  } else {
    float radius = static_cast<CircleCollider*>(c)->radius;
    // A circle cannot be stretched, so the larger scale wins: radius 0.5 at scale (2, -3) gives
    // 1.5.
    circle.m_radius = std::max(0.001f, radius * std::max(std::fabs(sc.x), std::fabs(sc.y)));
    circle.m_p = centre;
    fd.shape = &circle;
  }
  // A child collider's body is only ever placed, so it reports overlaps and pushes nothing.
  fd.isSensor = im.trigger || im.child;
  fd.density = 1;
  fd.friction = 0;
  // The way back from a fixture to its component, read by Of. The fixture must therefore be gone
  // before the collider is freed.
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  im.fixture = body->CreateFixture(&fd);
}

void PhysicsWorld::BuildPending() {
  if (bodiesToBuild.empty() && collidersToBuild.empty()) return;
  for (size_t i = 0; i < bodiesToBuild.size(); ++i)
    if (Rigidbody* rb = bodiesToBuild[i].Get(); rb && rb->IsActiveAndEnabled()) BuildBody(rb);
  bodiesToBuild.clear();
  // Building a body can queue more colliders: index, not iterators.
  for (size_t i = 0; i < collidersToBuild.size(); ++i)
    if (Collider* c = collidersToBuild[i].Get()) BuildCollider(c);
  collidersToBuild.clear();
}

// Does nothing harmful when called twice, as the pointers are cleared. The flag listed stays set
// because the ownBodies entry remains until Step removes it.
void PhysicsWorld::Unbuild(Collider* c) {
  Collider::Impl& im = *c->impl_;
  if (im.ownBody) {
    // Destroys the fixture along with the body. A body shared with a Rigidbody loses only this one
    // fixture.
    world.DestroyBody(im.ownBody);  // ends its contacts
  } else if (im.fixture && im.onBody) {
    im.onBody->DestroyFixture(im.fixture);
  }
  im.ownBody = nullptr;
  im.fixture = nullptr;
  im.onBody = nullptr;
  im.carrier.Reset();
  im.child = false;
}

void Rigidbody::OnDisable() {
  if (impl_->body) impl_->body->SetEnabled(false);
}

void PhysicsWorld::DropBody(Rigidbody* rb) {
  b2Body* body = rb->impl_->body;
  // Its colliders still alive (only this component goes) find another home at the next step.
  scratch.clear();
  rb->gameObject()->GetComponentsInChildren<Collider>(scratch, true);
  // Must come before DestroyBody, which frees the fixtures: Unbuild would otherwise use dangling
  // pointers.
  for (Collider* c : scratch)
    if (c->impl_->carrier.Get() == rb || c->impl_->onBody == body) Rebuild(c);
  world.DestroyBody(body);
  rb->impl_->body = nullptr;
}

void Rigidbody::OnDestroy() {
  PhysicsWorld* pw = Existing(this);
  if (pw && impl_->body) pw->DropBody(this);
  impl_->body = nullptr;
}

Vector3 Rigidbody::Velocity() const {
  // Before the body exists this answers with the value that BuildBody will start it with.
  if (!impl_->body) return {impl_->velocity.x, impl_->velocity.y, 0};
  b2Vec2 v = impl_->body->GetLinearVelocity();
  return {v.x, v.y, 0};
}

void Rigidbody::SetVelocity(Vector3 v) {
  impl_->velocity = V(v);
  // Box2D ignores this on a static body, so Velocity() then still reads zero.
  if (impl_->body) impl_->body->SetLinearVelocity(V(v));
}

void Rigidbody::MovePosition(Vector3 p) {
  transform().SetPosition(p);
  if (impl_->body) {
    impl_->body->SetTransform(V(p), impl_->body->GetAngle());
    // Records the new pose, so the next SyncIn does not take it for a move by hand.
    PhysicsWorld::Placed(this);
  }
}

// --- Colliders ---

Collider::Collider(Shape shape) : impl_(std::make_unique<Impl>()), shape_(shape) {}
Collider::~Collider() = default;  // the shape went in OnDisable, or with the physics world

Rigidbody* Collider::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() {
  PhysicsWorld* pw = Ensure(this);
  if (pw && !impl_->fixture) pw->collidersToBuild.push_back(Ref<Collider>(this));
}

void Collider::OnDisable() {
  // Done at once and not queued, since the collider may be about to be freed.
  if (PhysicsWorld* pw = Existing(this)) pw->Unbuild(this);
}

void Collider::OnDestroy() { OnDisable(); }

void Collider::Refresh() {
  // A disabled collider has no fixture and reads its fields afresh when it is enabled.
  if (!IsActiveAndEnabled()) return;
  if (PhysicsWorld* pw = Ensure(this)) pw->Rebuild(this);
}

// --- Queries ---

const std::string& RaycastHit::tag() const {
  static const std::string none;
  return collider ? collider->gameObject()->tag : none;
}

namespace {
struct ClosestCast : b2RayCastCallback {
  bool includeTriggers;
  RaycastHit* hit;
  bool found = false;
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
    Collider* c = PhysicsWorld::Of(f);
    // Returning -1 makes Box2D skip this fixture and go on. A child collider that is not a trigger
    // still counts as solid here, although its fixture is a sensor.
    if (!includeTriggers && PhysicsWorld::IsTrigger(c)) return -1;
    found = true;
    hit->point = {p.x, p.y, 0};
    hit->normal = {n.x, n.y, 0};
    hit->fraction = fraction;
    hit->collider = c;
    // Cuts the ray at this hit, so a later report can only be nearer and overwrite it. After a hit
    // at 0.6, one at 0.3 replaces it and one at 0.8 is not reported.
    return fraction;  // keep looking for a closer one
  }
};
}  // namespace

bool Physics::Linecast(Vector3 a, Vector3 b, RaycastHit& hit, bool includeTriggers) {
  PhysicsWorld* pw = Current();
  hit = RaycastHit{};
  // Box2D needs a ray of some length, and points that differ only in z give none.
  if (!pw || (a.x == b.x && a.y == b.y)) return false;
  // Objects added or moved since the last step are brought up to date first, so the ray meets them
  // where they are now.
  pw->BuildPending();
  pw->SyncIn();
  ClosestCast cb;
  cb.includeTriggers = includeTriggers;
  cb.hit = &hit;
  pw->world.RayCast(&cb, V(a), V(b));
  if (cb.found) hit.point.z = hit.collider->transform().Position().z;
  return cb.found;
}

}  // namespace ff
