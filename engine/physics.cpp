#include "platform/physics.h"

#include <box2d/box2d.h>

#include <vector>

namespace ff {

struct Rigidbody::Impl {
  b2Body* body = nullptr;
  b2Vec2 velocity{0, 0};  // held until the body is built
};

struct Collider::Impl {
  b2Body* ownBody = nullptr;  // a collider without a rigidbody is a static body of its own
  b2Fixture* fixture = nullptr;
  b2Body* onBody = nullptr;
};

struct PhysicsWorld : b2ContactListener {
  b2World world{b2Vec2(0, 0)};
  struct Event {
    Ref<Collider> a, b;
    bool enter;
  };
  std::vector<Event> events;
  std::vector<Event> dispatching;
  std::vector<Ref<Collider>> staticColliders;
  std::vector<Ref<Rigidbody>> bodies;
  std::vector<Ref<Rigidbody>> bodiesToBuild;
  std::vector<Ref<Collider>> collidersToBuild;
  void BuildBody(Rigidbody* rb);
  void BuildCollider(Collider* c);
  void BuildPending();

  PhysicsWorld() {
    world.SetAllowSleeping(false);
    world.SetContactListener(this);
  }

  static Collider* Of(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

  void Queue(b2Contact* c, bool enter) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return;  // solid contacts are resolved, not reported
    events.push_back({Ref<Collider>(Of(fa)), Ref<Collider>(Of(fb)), enter});
  }
  void BeginContact(b2Contact* c) override { Queue(c, true); }
  void EndContact(b2Contact* c) override { Queue(c, false); }

  static void Deliver(Collider* self, Collider& other, bool enter) {
    GameObject* go = self->gameObject();
    if (!go || !go->ActiveInHierarchy()) return;
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* comp = comps[i].get();
      if (!comp->IsActiveAndEnabled()) continue;
      if (enter)
        comp->OnTriggerEnter(other);
      else
        comp->OnTriggerExit(other);
      if (!Object::IsAlive(other.Id()) || !Object::IsAlive(self->Id())) return;
    }
  }

  void SyncIn() {
    for (auto& r : staticColliders) {
      Collider* c = r.Get();
      if (!c || !c->impl_ || !c->impl_->ownBody) continue;
      Vector3 p = c->transform().Position();
      float ang = c->transform().EulerAngles().z * b2_pi / 180.f;
      b2Body* b = c->impl_->ownBody;
      if (b->GetPosition().x != p.x || b->GetPosition().y != p.y || b->GetAngle() != ang)
        b->SetTransform(b2Vec2(p.x, p.y), ang);
    }
    for (auto& r : bodies) {
      Rigidbody* rb = r.Get();
      if (!rb || !rb->impl_ || !rb->impl_->body) continue;
      Vector3 p = rb->transform().Position();
      b2Body* b = rb->impl_->body;
      if (b->GetPosition().x != p.x || b->GetPosition().y != p.y) b->SetTransform(b2Vec2(p.x, p.y), b->GetAngle());
    }
  }

  void SyncOut() {
    for (auto& r : bodies) {
      Rigidbody* rb = r.Get();
      if (!rb || !rb->impl_ || !rb->impl_->body) continue;
      b2Vec2 p = rb->impl_->body->GetPosition();
      Vector3 cur = rb->transform().Position();
      rb->transform().SetPosition({p.x, p.y, cur.z});
    }
  }

  void Step(float dt) {
    std::erase_if(staticColliders, [](const Ref<Collider>& r) { return !r; });
    std::erase_if(bodies, [](const Ref<Rigidbody>& r) { return !r; });
    BuildPending();
    SyncIn();
    world.Step(dt, 8, 3);
    SyncOut();
    dispatching.swap(events);
    events.clear();
    for (auto& e : dispatching) {
      Collider* a = e.a.Get();
      Collider* b = e.b.Get();
      if (!a || !b) continue;
      Deliver(a, *b, e.enter);
      if (!e.a || !e.b) continue;
      Deliver(b, *a, e.enter);
    }
    dispatching.clear();
  }
};

namespace {
PhysicsWorld* Get(World& w) { return w.FindService<PhysicsWorld>(); }
PhysicsWorld* Current() {
  World* w = World::Current();
  if (!w) return nullptr;
  if (!Get(*w)) Physics::Enable(*w);
  return Get(*w);
}
b2Vec2 V(Vector3 v) { return b2Vec2(v.x, v.y); }
b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    default: return b2_dynamicBody;
  }
}
}  // namespace

void Physics::Enable(World& w) {
  if (Get(w)) return;
  PhysicsWorld* pw = &w.Service<PhysicsWorld>();  // destroyed with the world's services
  w.SetPhysicsStep([pw](float dt) { pw->Step(dt); });
}

// --- Rigidbody ---


void Rigidbody::OnEnable() {
  PhysicsWorld* pw = Current();
  if (!pw) return;
  if (!impl_) impl_ = std::make_shared<Impl>();
  if (impl_->body) {
    impl_->body->SetEnabled(true);
    return;
  }
  // Built at the next step, so fields set right after AddComponent count.
  pw->bodiesToBuild.push_back(Ref<Rigidbody>(this));
}

void PhysicsWorld::BuildBody(Rigidbody* rb) {
  if (!rb->impl_ || rb->impl_->body || !rb->IsActiveAndEnabled()) return;
  b2BodyDef def;
  def.type = ToB2(rb->bodyType);
  def.position = V(rb->transform().Position());
  def.fixedRotation = rb->freezeRotation;
  def.allowSleep = false;
  def.gravityScale = 0;
  def.linearVelocity = rb->impl_->velocity;
  rb->impl_->body = world.CreateBody(&def);
  bodies.push_back(Ref<Rigidbody>(rb));
  // Colliders built before it made static bodies of their own: move them onto this body.
  for (auto& c : rb->gameObject()->components())
    if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->impl_ && col->impl_->ownBody) {
      col->OnDisable();
      col->OnEnable();
    }
}

void PhysicsWorld::BuildCollider(Collider* c) {
  if (!c->impl_ || c->impl_->fixture || !c->IsActiveAndEnabled()) return;
  Rigidbody* rb = c->attachedRigidbody();
  if (rb) BuildBody(rb);
  b2Body* body = (rb && rb->impl_) ? rb->impl_->body : nullptr;
  if (!body) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = V(c->transform().Position());
    def.angle = c->transform().EulerAngles().z * b2_pi / 180.f;
    c->impl_->ownBody = world.CreateBody(&def);
    body = c->impl_->ownBody;
    staticColliders.push_back(Ref<Collider>(c));
  }
  c->impl_->onBody = body;
  Vector3 sc = c->transform().LossyScale();
  c->AddShape(body, {sc.x, sc.y});
}

void PhysicsWorld::BuildPending() {
  if (bodiesToBuild.empty() && collidersToBuild.empty()) return;
  for (size_t i = 0; i < bodiesToBuild.size(); ++i)
    if (Rigidbody* rb = bodiesToBuild[i].Get()) BuildBody(rb);
  bodiesToBuild.clear();
  for (size_t i = 0; i < collidersToBuild.size(); ++i)
    if (Collider* c = collidersToBuild[i].Get()) BuildCollider(c);
  collidersToBuild.clear();
}

void Rigidbody::OnDisable() {
  if (impl_ && impl_->body) impl_->body->SetEnabled(false);
}

void Rigidbody::OnDestroy() {
  PhysicsWorld* pw = World::Current() ? Get(*World::Current()) : nullptr;
  if (pw && impl_ && impl_->body) {
    for (auto& c : gameObject()->components())
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->impl_ && col->impl_->onBody == impl_->body) {
        col->impl_->fixture = nullptr;
        col->impl_->onBody = nullptr;
      }
    pw->world.DestroyBody(impl_->body);
  }
  if (impl_) impl_->body = nullptr;
}

Vector3 Rigidbody::Velocity() const {
  if (!impl_) return {};
  if (!impl_->body) return {impl_->velocity.x, impl_->velocity.y, 0};
  b2Vec2 v = impl_->body->GetLinearVelocity();
  return {v.x, v.y, 0};
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (!impl_) impl_ = std::make_shared<Impl>();
  impl_->velocity = V(v);
  if (impl_->body) impl_->body->SetLinearVelocity(V(v));
}

void Rigidbody::MovePosition(Vector3 p) {
  transform().SetPosition(p);
  if (impl_ && impl_->body) impl_->body->SetTransform(V(p), impl_->body->GetAngle());
}

// --- Colliders ---

Rigidbody* Collider::attachedRigidbody() const { return gameObject()->GetComponent<Rigidbody>(); }

void Collider::OnEnable() {
  PhysicsWorld* pw = Current();
  if (!pw) return;
  if (!impl_) impl_ = std::make_shared<Impl>();
  if (!impl_->fixture) pw->collidersToBuild.push_back(Ref<Collider>(this));
}

void Collider::OnDisable() {
  PhysicsWorld* pw = World::Current() ? Get(*World::Current()) : nullptr;
  if (!pw || !impl_) return;
  if (impl_->ownBody) {
    pw->world.DestroyBody(impl_->ownBody);  // ends its contacts
  } else if (impl_->fixture && impl_->onBody) {
    impl_->onBody->DestroyFixture(impl_->fixture);
  }
  impl_->ownBody = nullptr;
  impl_->fixture = nullptr;
  impl_->onBody = nullptr;
}

void Collider::OnDestroy() { OnDisable(); }

namespace {
b2Fixture* AttachFixture(Collider* c, void* body, const b2Shape& shape) {
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.isSensor = c->isTrigger;
  fd.density = 1;
  fd.friction = 0;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  return static_cast<b2Body*>(body)->CreateFixture(&fd);
}
}  // namespace

void BoxCollider::AddShape(void* body, Vector2 scale) {
  b2PolygonShape shape;
  float hx = std::max(0.001f, std::fabs(size.x * scale.x) * 0.5f);
  float hy = std::max(0.001f, std::fabs(size.y * scale.y) * 0.5f);
  shape.SetAsBox(hx, hy, b2Vec2(offset.x * scale.x, offset.y * scale.y), 0);
  impl_->fixture = AttachFixture(this, body, shape);
}

void CircleCollider::AddShape(void* body, Vector2 scale) {
  b2CircleShape shape;
  shape.m_radius = std::max(0.001f, radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
  shape.m_p = b2Vec2(offset.x * scale.x, offset.y * scale.y);
  impl_->fixture = AttachFixture(this, body, shape);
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
    if (f->IsSensor() && !includeTriggers) return -1;
    found = true;
    hit->point = {p.x, p.y, 0};
    hit->normal = {n.x, n.y, 0};
    hit->fraction = fraction;
    hit->collider = PhysicsWorld::Of(f);
    return fraction;  // keep looking for a closer one
  }
};
}  // namespace

bool Physics::Linecast(Vector3 a, Vector3 b, RaycastHit& hit, bool includeTriggers) {
  PhysicsWorld* pw = Current();
  hit = RaycastHit{};
  if (!pw || (a.x == b.x && a.y == b.y)) return false;
  pw->BuildPending();
  pw->SyncIn();
  ClosestCast cb;
  cb.includeTriggers = includeTriggers;
  cb.hit = &hit;
  pw->world.RayCast(&cb, V(a), V(b));
  return cb.found;
}

}  // namespace ff
