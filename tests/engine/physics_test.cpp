/*
 * Builds small worlds, steps them 0.02 s at a time and checks which trigger calls arrive, where
 * bodies end up and what line casts hit. Physics has to be enabled on a world before its objects
 * are made, and the helpers below then add tagged objects, boxes and bodies. Contacts travel from
 * the physics step into a logging component, whose list of strings is compared whole, so a
 * missing, repeated or misordered call fails. Linecast takes no world argument, so tests that make
 * a second world rely on the one enabled last being the one it reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"

using namespace ff;

namespace {

// Frame callbacks and trigger calls go into one list, so a test can check their order as well as
// their number. Calls are logged by the other object's tag, which is why the objects here need
// distinct tags.
class TriggerLog : public Component {
 public:
  void FixedUpdate() override { events.push_back("fixed"); }
  void Update() override { events.push_back("update"); }
  void OnTriggerEnter(Collider& other) override {
    events.push_back("enter:" + other.tag());
    // A Ref rather than a plain pointer: it tests false once the collider is destroyed, and the
    // leaving tests use that to see whether the collider outlived its contact.
    last = Ref<Collider>(&other);
  }
  void OnTriggerExit(Collider& other) override { events.push_back("exit:" + other.tag()); }
  // Matches the whole string, so the tag is part of it: "enter:Gate" does not count "enter:Nose".
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
  // Enter and exit calls only, in order.
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e != "fixed" && e != "update") out.push_back(e);
    return out;
  }
  std::vector<std::string> events;
  Ref<Collider> last;
};

using Strings = std::vector<std::string>;

// One fixed step per frame (fixedDeltaTime is 0.02).
void Frames(World& w, int n) {
  // With one step per frame, n frames cover n * 0.02 s: 50 frames at 10 units a second move a body
  // 10 units. The distances expected below rest on this.
  for (int i = 0; i < n; ++i) w.Frame(0.02f);
}

// The tag repeats the name because logs and cast hits are checked by tag. The position is local,
// so under a parent it is an offset: the nose made at {1, 0, 0} sits one unit ahead of its ship.
GameObject* Make(World& w, const char* name, Vector3 at, GameObject* parent = nullptr) {
  auto* go = w.CreateObject(name, parent);
  go->tag = name;
  go->transform.localPosition = at;
  return go;
}

// Trigger flag and size are set after AddComponent, and the tests expect the first shape to have
// them, so they must be in place before the first step or cast. Later changes of size need a
// Refresh.
BoxCollider* AddBox(GameObject* go, bool trigger, Vector2 size = {1, 1}) {
  auto* c = go->AddComponent<BoxCollider>();
  c->isTrigger = trigger;
  c->size = size;
  return c;
}

// Adds no collider. The returned pointer lets callers chain a SetVelocity on the new body.
Rigidbody* Body(GameObject* go, BodyType type = BodyType::Dynamic) {
  auto* rb = go->AddComponent<Rigidbody>();
  rb->bodyType = type;
  return rb;
}

// Gives each test a fresh world, enabled in SetUp before the test body adds anything to it.
struct PhysicsTest : ::testing::Test {
  World world;
  void SetUp() override { Physics::Enable(world); }

  // A box with no Rigidbody, which acts as static: it meets dynamic bodies but not static or
  // kinematic ones.
  GameObject* Box(const char* name, Vector3 at, bool trigger) {
    auto* go = Make(world, name, at);
    AddBox(go, trigger);
    return go;
  }
};

// The ship moves 0.2 a step from x = -3. Two unit boxes overlap while their centres are less than
// 1 apart, so the enter comes near x = -1 and the exit near x = 1. Sixty steps cover 12 units,
// enough for both.
TEST_F(PhysicsTest, TriggerEnterAndExitComeFromTheStepBeforeUpdate) {
  auto* ship = world.CreateObject("ship");
  ship->transform.localPosition = {-3, 0, 0};
  auto* log = ship->AddComponent<TriggerLog>();
  ship->AddComponent<BoxCollider>();
  auto* rb = ship->AddComponent<Rigidbody>();
  Box("Energy", {0, 0, 0}, true);

  rb->SetVelocity({10, 0, 0});
  for (int i = 0; i < 60; ++i) world.Frame(0.02f);
  auto& ev = log->events;
  auto enter = std::find(ev.begin(), ev.end(), "enter:Energy");
  auto exit = std::find(ev.begin(), ev.end(), "exit:Energy");
  ASSERT_NE(enter, ev.end());
  ASSERT_NE(exit, ev.end());
  EXPECT_LT(enter, exit);
  // Delivered inside the physics step: after that step's FixedUpdate, before the frame's Update.
  EXPECT_EQ(*(enter - 1), "fixed");
  // Reading the neighbours on both sides is in bounds: a "fixed" entry comes before the first
  // step's contacts, and the exit is already known to lie after the enter.
  EXPECT_EQ(*(enter + 1), "update");
  EXPECT_GT(ship->transform.Position().x, 3.f);
}

// The boxes stay overlapped throughout, so the exit can only come from the disabling. Counting
// exactly one also rules out a repeat in the later steps.
TEST_F(PhysicsTest, DisablingAColliderEndsItsContact) {
  auto* ship = world.CreateObject("ship");
  auto* log = ship->AddComponent<TriggerLog>();
  ship->AddComponent<BoxCollider>();
  ship->AddComponent<Rigidbody>();
  auto* cell = Box("Energy", {0.2f, 0, 0}, true);
  for (int i = 0; i < 5; ++i) world.Frame(0.02f);
  EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "enter:Energy"), 1);
  cell->GetComponent<BoxCollider>()->SetEnabled(false);
  for (int i = 0; i < 5; ++i) world.Frame(0.02f);
  EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "exit:Energy"), 1);
}

// --- Which pairs touch ---

enum class Kind { ColliderOnly, Static, Kinematic, Dynamic };

// Calls need at least one dynamic side and at least one trigger side, and the two may be the same
// object. A solid dynamic box against a trigger with no body qualifies; two kinematic triggers do
// not.
TEST(PhysicsPairs, ContactsNeedADynamicBodyAndATrigger) {
  struct Case {
    Kind a;
    bool aTrigger;
    Kind b;
    bool bTrigger;
    bool calls;
  } cases[] = {
      {Kind::ColliderOnly, true, Kind::ColliderOnly, true, false},
      {Kind::ColliderOnly, true, Kind::Static, true, false},
      {Kind::ColliderOnly, true, Kind::Kinematic, true, false},
      {Kind::Static, true, Kind::Kinematic, false, false},
      {Kind::Kinematic, true, Kind::Kinematic, true, false},
      {Kind::Kinematic, false, Kind::ColliderOnly, true, false},
      {Kind::Dynamic, true, Kind::ColliderOnly, false, true},
      {Kind::Dynamic, false, Kind::ColliderOnly, true, true},
      {Kind::Dynamic, true, Kind::Static, true, true},
      {Kind::Dynamic, true, Kind::Kinematic, false, true},
      {Kind::Dynamic, true, Kind::Dynamic, true, true},
      {Kind::Kinematic, true, Kind::Dynamic, false, true},
      // Solid pairs push; they are never reported.
      {Kind::Dynamic, false, Kind::ColliderOnly, false, false},
      {Kind::Dynamic, false, Kind::Dynamic, false, false},
  };
  const char* names[] = {"collider only", "static", "kinematic", "dynamic"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(names[int(c.a)]) + (c.aTrigger ? " trigger / " : " solid / ") +
                 names[int(c.b)] + (c.bTrigger ? " trigger" : " solid"));
    World w;
    Physics::Enable(w);
    // Both objects get a log, including those without a Rigidbody, because a contact is reported
    // to both sides. Placed 0.3 apart, the unit boxes overlap from the first step, so an empty
    // list means the pair was rejected and not that it missed.
    auto make = [&](const char* name, Kind k, bool trigger, float x) {
      auto* go = Make(w, name, {x, 0, 0});
      auto* log = go->AddComponent<TriggerLog>();
      AddBox(go, trigger);
      if (k != Kind::ColliderOnly)
        Body(go, k == Kind::Static ? BodyType::Static : k == Kind::Kinematic ? BodyType::Kinematic : BodyType::Dynamic);
      return log;
    };
    TriggerLog* a = make("A", c.a, c.aTrigger, 0);
    TriggerLog* b = make("B", c.b, c.bTrigger, 0.3f);
    Frames(w, 5);
    EXPECT_EQ(a->Calls(), c.calls ? Strings{"enter:B"} : Strings{});
    EXPECT_EQ(b->Calls(), c.calls ? Strings{"enter:A"} : Strings{});
  }
}

// The whole list is compared, so an exit followed by a second enter during the rest would fail
// even though the pair ends up touching.
TEST_F(PhysicsTest, RestingPairsKeepTheirContactBecauseNothingSleeps) {
  auto* ship = Make(world, "Ship", {0, 0, 0});
  auto* log = ship->AddComponent<TriggerLog>();
  AddBox(ship, false);
  auto* rb = Body(ship);
  Box("Pad", {0.2f, 0, 0}, true);
  Frames(world, 100);  // 2 s at rest, well past Box2D's time to sleep
  EXPECT_EQ(log->Calls(), Strings{"enter:Pad"});
  // Moves the ship clear of the pad, showing that the pair is still being updated after the long
  // rest and can end.
  rb->MovePosition({10, 0, 0});
  Frames(world, 2);
  EXPECT_EQ(log->Calls(), (Strings{"enter:Pad", "exit:Pad"}));
}

// --- The plane ---

TEST_F(PhysicsTest, ZIsIgnoredForContactsAndKeptOnTheObject) {
  auto* ship = Make(world, "Ship", {0, 0, 5});
  auto* log = ship->AddComponent<TriggerLog>();
  AddBox(ship, false);
  auto* rb = Body(ship);
  rb->SetVelocity({10, 0, 7});
  EXPECT_EQ(rb->Velocity().z, 0.f);
  Box("Gate", {3, 0, -3}, true);
  Frames(world, 50);
  EXPECT_EQ(log->Count("enter:Gate"), 1);
  EXPECT_EQ(log->Count("exit:Gate"), 1);
  EXPECT_EQ(ship->transform.Position().z, 5.f);
  EXPECT_NEAR(ship->transform.Position().x, 10.f, 1e-3);
  EXPECT_EQ(rb->Velocity().x, 10.f);
  EXPECT_EQ(rb->Velocity().z, 0.f);
}

// The cast reads the plank's half height. Upright that is 0.5, and turned 90 degrees about z the
// long side stands up and gives 2. A tilt of 80 degrees about x would shrink the projected outline
// to about 0.09, but the expected top stays 0.5 because x and y angles do not reach the shape.
TEST_F(PhysicsTest, ShapesTurnWithTheZAngleOnly) {
  // A 4 x 1 plank at the origin, cast down the y axis onto its top edge.
  struct Case {
    Vector3 euler;
    bool body;
    float top;
  } cases[] = {
      {{0, 0, 0}, false, 0.5f},   {{0, 0, 90}, false, 2.f},  {{80, 0, 0}, false, 0.5f},
      {{0, 70, 90}, false, 2.f},  {{0, 0, 90}, true, 2.f},   {{80, 0, 0}, true, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z
                                    << (c.body ? " rigidbody" : " collider"));
    World w;
    Physics::Enable(w);
    auto* plank = Make(w, "Plank", {0, 0, 0});
    AddBox(plank, false, {4, 1});
    if (c.body) Body(plank);
    Frames(w, 1);  // built upright, then turned by hand
    // No frame runs between the turn and the cast, so the cast itself has to pick up the new
    // angle, with and without a Rigidbody.
    plank->transform.SetEulerAngles(c.euler);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 10, 0}, {0, -10, 0}, hit));
    EXPECT_NEAR(hit.point.y, c.top, 1e-4);
  }
}

// The ball falls 1.2 units before it meets the plank, about 6 steps, and lands 0.9 off centre, so
// a free plank must turn. The tilt about x has to survive the write-back of the z angle in both
// cases.
TEST(PhysicsRotation, UnfrozenBodiesWriteBackTheirZAngleAndKeepTheOthers) {
  for (bool freeze : {true, false}) {
    SCOPED_TRACE(freeze ? "frozen" : "free");
    World w;
    Physics::Enable(w);
    auto* plank = Make(w, "Plank", {0, 0, 0});
    plank->transform.SetEulerAngles({30, 0, 0});
    AddBox(plank, false, {2, 0.2f});
    auto* rb = Body(plank);
    rb->freezeRotation = freeze;
    auto* ball = Make(w, "Ball", {0.9f, 1.5f, 0});
    ball->AddComponent<CircleCollider>()->radius = 0.2f;
    Body(ball)->SetVelocity({0, -10, 0});
    Frames(w, 30);
    Vector3 e = plank->transform.EulerAngles();
    EXPECT_NEAR(e.x, 30.f, 1e-2);
    EXPECT_NEAR(e.y, 0.f, 1e-2);
    // Takes the shorter way round, since a small clockwise turn can read as an angle just under
    // 360: 350 counts as a turn of 10.
    float turn = std::min(e.z, 360.f - e.z);
    if (freeze)
      EXPECT_LT(turn, 1e-3f);
    else
      EXPECT_GT(turn, 2.f);
  }
}

// Scale, size and offset are copied into the shape when it is built. Changing them later has no
// effect until Refresh, unlike position, angle and body type, which are followed without it.
TEST_F(PhysicsTest, ShapesAreReadWhenBuiltAndRefreshRebuildsThem) {
  auto* coin = Make(world, "Coin", {0, 0, 0});
  coin->transform.localScale = {2, 3, 1};
  auto* circle = coin->AddComponent<CircleCollider>();
  auto* plate = Make(world, "Plate", {0, 10, 0});
  auto* box = AddBox(plate, false);
  // Returns the coordinate along the cast: x for a horizontal line, y for a vertical one. It
  // compares the two y values exactly, so callers pass lines parallel to an axis.
  auto edge = [&](Vector3 a, Vector3 b) {
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast(a, b, hit));
    return a.y == b.y ? hit.point.x : hit.point.y;
  };
  EXPECT_NEAR(edge({10, 0}, {0, 0}), 1.5f, 1e-4);  // the larger of the x-y scales
  EXPECT_NEAR(edge({10, 10}, {0, 10}), 0.5f, 1e-4);

  // The same two casts after these changes must give the old answers, 1.5 and 0.5, to show that
  // nothing was rebuilt behind the caller's back.
  coin->transform.localScale = {1, 1, 1};
  box->size = {4, 1};
  box->offset = {0, 1};
  EXPECT_NEAR(edge({10, 0}, {0, 0}), 1.5f, 1e-4);
  EXPECT_NEAR(edge({10, 10}, {0, 10}), 0.5f, 1e-4);

  circle->Refresh();
  box->Refresh();
  EXPECT_NEAR(edge({10, 0}, {0, 0}), 0.5f, 1e-4);
  EXPECT_NEAR(edge({0, 20}, {0, 0}), 11.5f, 1e-4);  // offset up by 1, half height 0.5
}

// Refresh must not bring a disabled collider back into the world, neither at once nor in the next
// step. The new size still counts on enabling: width 4 puts the right edge at 2, and the cast sees
// it without a step.
TEST_F(PhysicsTest, RefreshOfAColliderThatIsNotEnabledWaitsUntilItIs) {
  auto* plate = Make(world, "Plate", {0, 0, 0});
  auto* box = AddBox(plate, false);
  Frames(world, 1);
  box->SetEnabled(false);
  box->size = {4, 1};
  box->Refresh();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Linecast({10, 0}, {0, 0}, hit));
  Frames(world, 1);
  EXPECT_FALSE(Physics::Linecast({10, 0}, {0, 0}, hit));
  box->SetEnabled(true);
  ASSERT_TRUE(Physics::Linecast({10, 0}, {0, 0}, hit));
  EXPECT_NEAR(hit.point.x, 2.f, 1e-4);
}

// --- Colliders on children of a rigidbody ---

struct ChildColliderTest : PhysicsTest {
  GameObject* ship = nullptr;
  Rigidbody* rb = nullptr;
  TriggerLog* shipLog = nullptr;
  GameObject* nose = nullptr;
  TriggerLog* noseLog = nullptr;

  // A ship with its own trigger hull and a trigger nose one unit ahead, on a child.
  void MakeShip(Vector3 at) {
    // Hull and nose do not overlap: the hull spans -0.5 to 0.5 about the ship, the nose 0.75 to
    // 1.25. The fixture's pointers are null until this runs, so tests call it first.
    ship = Make(world, "Ship", at);
    shipLog = ship->AddComponent<TriggerLog>();
    AddBox(ship, true);
    rb = Body(ship);
    nose = Make(world, "Nose", {1, 0, 0}, ship);
    noseLog = nose->AddComponent<TriggerLog>();
    AddBox(nose, true, {0.5f, 0.5f});
  }
};

// The gate's near side is at 3.5. The nose's front reaches it after 2.25 units and the hull's
// after 3; the nose's back clears the far side at 4.5 after 3.75 units and the hull's after 5.
// That spacing fixes the order in the gate's log.
TEST_F(ChildColliderTest, ChildGetsItsOwnCallsWithStaticTriggers) {
  MakeShip({0, 0, 0});
  auto* gate = Box("Gate", {4, 0, 0}, true);
  auto* gateLog = gate->AddComponent<TriggerLog>();
  rb->SetVelocity({10, 0, 0});
  Frames(world, 60);
  EXPECT_EQ(noseLog->Calls(), (Strings{"enter:Gate", "exit:Gate"}));
  // Only the collider's own object hears its calls.
  EXPECT_EQ(shipLog->Calls(), (Strings{"enter:Gate", "exit:Gate"}));
  // The nose, one unit ahead, arrives first and leaves first.
  EXPECT_EQ(gateLog->Calls(), (Strings{"enter:Nose", "enter:Ship", "exit:Nose", "exit:Ship"}));
  EXPECT_EQ(nose->GetComponent<Collider>()->attachedRigidbody(), rb);
}

// Hull, nose and fin all overlap each other and are all triggers on a dynamic body, so only their
// shared Rigidbody keeps them apart. The separate body overlaps all three and proves that each can
// still make contacts.
TEST_F(ChildColliderTest, ChildNeverTouchesItsOwnRigidbodysColliders) {
  MakeShip({0, 0, 0});
  nose->transform.localPosition = {0.3f, 0, 0};  // overlapping the hull
  auto* fin = Make(world, "Fin", {0, 0.3f, 0}, ship);
  auto* finLog = fin->AddComponent<TriggerLog>();
  AddBox(fin, true);
  auto* other = Make(world, "Other", {0.2f, 0.2f, 0});
  AddBox(other, true);
  Body(other);
  Frames(world, 5);
  EXPECT_EQ(shipLog->Calls(), Strings{"enter:Other"});
  EXPECT_EQ(noseLog->Calls(), Strings{"enter:Other"});
  EXPECT_EQ(finLog->Calls(), Strings{"enter:Other"});
}

// A solid box on a child reports contacts but adds no push to the parent's body. On the ship
// itself it stops at the wall near x = 2, or shoves the crate: masses 1 and 5 share the speed at
// about 1.7, which takes the crate past 4 in the second that remains.
TEST_F(PhysicsTest, ChildColliderIsNotCompound) {
  struct Case {
    bool onChild;
    bool crate;  // a loose dynamic crate ahead instead of a static wall
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.onChild ? "hull on a child" : "hull on the ship") + (c.crate ? ", crate" : ", wall"));
    World w;
    Physics::Enable(w);
    auto* ship = Make(w, "Ship", {0, 0, 0});
    auto* rb = Body(ship);
    AddBox(c.onChild ? Make(w, "Hull", {0, 0, 0}, ship) : ship, false);
    auto* ahead = Make(w, "Ahead", {3, 0, 0});
    AddBox(ahead, false, {1, 5});
    if (c.crate) Body(ahead);
    rb->SetVelocity({10, 0, 0});
    Frames(w, 60);
    float shipX = ship->transform.Position().x;
    float aheadX = ahead->transform.Position().x;
    if (c.onChild) {
      EXPECT_GT(shipX, 10.f);  // nothing held it back
      EXPECT_EQ(aheadX, 3.f);  // and it pushed nothing
    } else if (c.crate) {
      EXPECT_GT(aheadX, 4.f);
    } else {
      EXPECT_LT(shipX, 2.1f);
    }
  }
}

// Each step starts from the state the one before it left, so the order of the table matters. The
// child follows its Rigidbody's enabled state and type: when that body turns kinematic, the pair
// with the static cell ends as it would for the body's own collider.
TEST_F(ChildColliderTest, ChildIsOutWhileItsRigidbodyIsDisabledAndTouchesWhatItWould) {
  MakeShip({0, 0, 0});
  auto* cell = Box("Cell", {1.2f, 0, 0}, true);  // under the nose only
  struct Step {
    const char* what;
    std::function<void()> act;
    Strings noseCalls;
  } steps[] = {
      {"start", [] {}, {"enter:Cell"}},
      {"rigidbody disabled", [&] { rb->SetEnabled(false); }, {"exit:Cell"}},
      {"rigidbody enabled", [&] { rb->SetEnabled(true); }, {"enter:Cell"}},
      {"kinematic", [&] { rb->bodyType = BodyType::Kinematic; }, {"exit:Cell"}},
      {"dynamic", [&] { rb->bodyType = BodyType::Dynamic; }, {"enter:Cell"}},
  };
  (void)cell;
  for (auto& s : steps) {
    SCOPED_TRACE(s.what);
    noseLog->events.clear();
    s.act();
    Frames(world, 3);
    EXPECT_EQ(noseLog->Calls(), s.noseCalls);
  }
  EXPECT_TRUE(shipLog->Calls().empty());
}

// The probe moves with its new parent but keeps acting as the static collider it was built as, and
// two static colliders make no contact. Refresh looks for the Rigidbody again, finds the ship's
// dynamic one, and the enter follows.
TEST_F(PhysicsTest, WhichRigidbodyCarriesAColliderIsReadWhenBuilt) {
  auto* ship = Make(world, "Ship", {0, 0, 0});
  Body(ship);
  auto* probe = Make(world, "Probe", {-20, 0, 0});
  auto* probeLog = probe->AddComponent<TriggerLog>();
  auto* probeBox = AddBox(probe, true);
  Box("Cell", {0, 0, 0}, true);
  Frames(world, 2);
  probe->SetParent(ship, false);
  probe->transform.localPosition = {0, 0, 0};  // now at the ship, over the cell
  Frames(world, 3);
  EXPECT_TRUE(probeLog->Calls().empty());  // still a static collider of its own
  probeBox->Refresh();
  Frames(world, 3);
  EXPECT_EQ(probeLog->Calls(), Strings{"enter:Cell"});
}

// The box on the object and the one on its child both lose the Rigidbody they were built with.
// They must stay in place for casts and still make contacts.
TEST_F(PhysicsTest, DestroyingARigidbodyLeavesItsCollidersWorking) {
  auto* post = Make(world, "Post", {0, 0, 0});
  AddBox(post, true);
  auto* postRb = Body(post, BodyType::Kinematic);
  auto* flag = Make(world, "Flag", {0, 3, 0}, post);
  AddBox(flag, true);
  Frames(world, 2);
  world.Destroy(postRb);
  Frames(world, 2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast({-5, 0}, {5, 0}, hit, true));
  EXPECT_EQ(hit.tag(), "Post");
  ASSERT_TRUE(Physics::Linecast({-5, 3}, {5, 3}, hit, true));
  EXPECT_EQ(hit.tag(), "Flag");

  auto* ship = Make(world, "Ship", {-4, 1.5f, 0});
  auto* log = ship->AddComponent<TriggerLog>();
  // Four high and centred at y = 1.5, the ship spans -0.5 to 3.5 and sweeps across both boxes.
  // Each enter must come once, so neither box may be left with a doubled shape.
  AddBox(ship, false, {1, 4});
  Body(ship)->SetVelocity({10, 0, 0});
  Frames(world, 80);
  EXPECT_EQ(log->Count("enter:Post"), 1);
  EXPECT_EQ(log->Count("enter:Flag"), 1);
}

// --- Poses ---

TEST_F(PhysicsTest, MovingAnObjectByHandTeleportsItsBody) {
  auto* ship = Make(world, "Ship", {0, 0, 0});
  AddBox(ship, false);
  auto* rb = Body(ship);
  rb->SetVelocity({1, 0, 0});
  Frames(world, 10);
  EXPECT_NEAR(ship->transform.Position().x, 0.2f, 1e-4);
  ship->transform.localPosition = {20, 0, 0};
  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast({25, 0}, {15, 0}, hit));
  EXPECT_NEAR(hit.point.x, 20.5f, 1e-4);
  Frames(world, 1);
  EXPECT_NEAR(ship->transform.Position().x, 20.02f, 1e-4);
  EXPECT_EQ(rb->Velocity().x, 1.f);
}

// The child's world position has to hold while its parent moves 10 units, so its local x ends near
// -10.
TEST_F(PhysicsTest, ARigidbodyIsNotCarriedByARigidbodyAbove) {
  auto* top = Make(world, "Top", {0, 0, 0});
  auto* under = Make(world, "Under", {0, 2, 0}, top);
  Body(under);  // first, so it is not simply written after the one above it
  Body(top)->SetVelocity({10, 0, 0});
  Frames(world, 50);
  EXPECT_NEAR(top->transform.Position().x, 10.f, 1e-3);
  EXPECT_NEAR(under->transform.Position().x, 0.f, 1e-3);
  EXPECT_NEAR(under->transform.Position().y, 2.f, 1e-3);
}

// --- Leaving ---

TEST(PhysicsLeaving, HowAPairEndsDependsOnHowItsColliderLeft) {
  // The table is built before any world exists, so its actions take their objects through this
  // bundle, filled anew for each case.
  struct Parts {
    World& w;
    GameObject* ship;
    Rigidbody* shipRb;
    GameObject* holder;
    GameObject* cell;
    BoxCollider* cellBox;
  };
  struct Case {
    const char* how;
    std::function<void(Parts&)> act;
    Strings shipCalls;  // after the enter
    Strings cellCalls;
    bool keptAlive;  // the Ref to the cell's collider the ship took at the enter
  } cases[] = {
      {"cell collider disabled", [](Parts& p) { p.cellBox->SetEnabled(false); }, {"exit:Cell"}, {"exit:Ship"}, true},
      {"cell deactivated", [](Parts& p) { p.cell->SetActive(false); }, {"exit:Cell"}, {}, true},
      {"cell's parent deactivated", [](Parts& p) { p.holder->SetActive(false); }, {"exit:Cell"}, {}, true},
      {"ship's rigidbody disabled", [](Parts& p) { p.shipRb->SetEnabled(false); }, {"exit:Cell"}, {"exit:Ship"}, true},
      {"ship deactivated", [](Parts& p) { p.ship->SetActive(false); }, {}, {"exit:Ship"}, true},
      {"cell refreshed", [](Parts& p) { p.cellBox->Refresh(); }, {"exit:Cell", "enter:Cell"},
       {"exit:Ship", "enter:Ship"}, true},
      {"cell destroyed at the end of the frame", [](Parts& p) { p.w.Destroy(p.cell); }, {}, {}, false},
      {"cell destroyed at once", [](Parts& p) { p.w.DestroyImmediate(p.cell); }, {}, {}, false},
      {"cell's collider destroyed", [](Parts& p) { p.w.Destroy(p.cellBox); }, {}, {}, false},
      {"cell deactivated and destroyed before a step",
       [](Parts& p) {
         p.cell->SetActive(false);
         p.w.DestroyImmediate(p.cell);
       },
       {}, {}, false},
      // Destroy waits for the end of the frame, after the frame's steps: the exit comes first.
      {"cell deactivated and destroyed at the end of the frame",
       [](Parts& p) {
         p.cell->SetActive(false);
         p.w.Destroy(p.cell);
       },
       {"exit:Cell"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    World w;
    Physics::Enable(w);
    auto* ship = Make(w, "Ship", {0, 0, 0});
    auto* shipLog = ship->AddComponent<TriggerLog>();
    AddBox(ship, false);
    auto* shipRb = Body(ship);
    auto* holder = Make(w, "Holder", {0, 0, 0});
    auto* cell = Make(w, "Cell", {0.2f, 0, 0}, holder);
    auto* cellLog = cell->AddComponent<TriggerLog>();
    auto* cellBox = AddBox(cell, true);
    Frames(w, 3);
    ASSERT_EQ(shipLog->Calls(), Strings{"enter:Cell"});
    ASSERT_EQ(cellLog->Calls(), Strings{"enter:Ship"});
    Ref<Collider> kept = shipLog->last;
    // Some actions destroy the cell along with its log. This Ref tells whether the plain pointer
    // may still be read after the steps.
    Ref<TriggerLog> cellLogRef(cellLog);
    shipLog->events.clear();
    cellLog->events.clear();
    Parts parts{w, ship, shipRb, holder, cell, cellBox};
    c.act(parts);
    // Changing or removing a collider makes no call on the spot. Calls wait for a physics step, so
    // game code is not re-entered from inside SetEnabled or Destroy.
    EXPECT_TRUE(shipLog->Calls().empty()) << "nothing before the next step";
    Frames(w, 3);
    EXPECT_EQ(shipLog->Calls(), c.shipCalls);
    if (cellLogRef) {
      EXPECT_EQ(cellLog->Calls(), c.cellCalls);
    }
    EXPECT_EQ(static_cast<bool>(kept), c.keptAlive);
  }
}

// One step between deactivating and destroying is enough for the exit to be delivered, while the
// collider still exists to be passed to it.
TEST_F(PhysicsTest, APairStepsBeforeItsColliderIsDestroyedStillEndsWithAnExit) {
  auto* ship = Make(world, "Ship", {0, 0, 0});
  auto* log = ship->AddComponent<TriggerLog>();
  AddBox(ship, false);
  Body(ship);
  auto* cell = Box("Cell", {0.2f, 0, 0}, true);
  Frames(world, 3);
  cell->SetActive(false);
  Frames(world, 1);
  world.Destroy(cell);
  Frames(world, 3);
  EXPECT_EQ(log->Calls(), (Strings{"enter:Cell", "exit:Cell"}));
}

// Destroys the other side from inside the enter call, the hardest moment for the code that is
// still handing out that pair's calls.
class Breaker : public Component {
 public:
  void OnTriggerEnter(Collider& other) override { gameObject()->world().DestroyImmediate(other.gameObject()); }
};

TEST_F(PhysicsTest, ACallThatDestroysASideDropsTheRestOfThatPairsCalls) {
  auto* ship = Make(world, "Ship", {0, 0, 0});
  // Added before the log because components on one object are called in the order they were added.
  // The other way round, the log would record the enter before the cell was gone.
  ship->AddComponent<Breaker>();
  auto* shipLog = ship->AddComponent<TriggerLog>();
  AddBox(ship, false);
  Body(ship);
  auto* cell = Box("Cell", {0.2f, 0, 0}, true);
  auto* cellLog = cell->AddComponent<TriggerLog>();
  Ref<TriggerLog> cellLogRef(cellLog);
  Frames(world, 1);
  EXPECT_FALSE(cellLogRef);
  EXPECT_TRUE(shipLog->Calls().empty());  // the breaker came first and ended the pair
  Frames(world, 3);
  EXPECT_TRUE(shipLog->Calls().empty());
}

// --- Limits ---

TEST_F(PhysicsTest, TriggersAreNotSwept) {
  struct Case {
    const char* how;
    float speed;      // from x = 0.5 towards a wire at x = 5, 0.2 thick with the ship
    float jumpFrom;   // or: MovePosition from here to jumpTo (speed 0)
    float jumpTo;
    bool enters;
  } cases[] = {
      {"slow", 5, 0, 0, true},
      {"a step longer than the overlap", 50, 0, 0, false},
      {"a jump onto it", 0, 4, 5, true},
      {"a jump across it", 0, 4, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    World w;
    Physics::Enable(w);
    auto* ship = Make(w, "Ship", {0.5f, 0, 0});
    auto* log = ship->AddComponent<TriggerLog>();
    AddBox(ship, false, {0.1f, 0.1f});
    auto* rb = Body(ship);
    AddBox(Make(w, "Wire", {5, 0, 0}), true, {0.1f, 2});
    if (c.speed > 0) {
      rb->SetVelocity({c.speed, 0, 0});
      Frames(w, 100);
    } else {
      rb->MovePosition({c.jumpFrom, 0, 0});
      // Lets the first jump take effect before the second, so the ship really starts from
      // jumpFrom.
      Frames(w, 2);
      rb->MovePosition({c.jumpTo, 0, 0});
      Frames(w, 2);
    }
    EXPECT_EQ(log->Count("enter:Wire"), c.enters ? 1 : 0);
  }
}

// The type is a plain field, changed here with no Refresh. The ship does not move, so the exit and
// the second enter come from the change of type alone.
TEST_F(PhysicsTest, BodyTypeIsReadEveryStep) {
  auto* ship = Make(world, "Ship", {0, 0, 0});
  auto* log = ship->AddComponent<TriggerLog>();
  AddBox(ship, false);
  auto* rb = Body(ship);
  Box("Cell", {0.2f, 0, 0}, true);
  Frames(world, 3);
  rb->bodyType = BodyType::Kinematic;  // kinematic-static pairs never touch
  Frames(world, 3);
  rb->bodyType = BodyType::Dynamic;
  Frames(world, 3);
  EXPECT_EQ(log->Calls(), (Strings{"enter:Cell", "exit:Cell", "enter:Cell"}));
}

// The second component can still be called without harm but drives nothing: after 10 steps the
// ship is at 0.2 from the first body's velocity, where -5 would have taken it to -1.
TEST_F(PhysicsTest, ASecondRigidbodyOnAnObjectIsRefused) {
  auto* ship = Make(world, "Ship", {0, 0, 0});
  Body(ship)->SetVelocity({1, 0, 0});
  Log::StartCapture();
  Body(ship)->SetVelocity({-5, 0, 0});
  Frames(world, 10);
  EXPECT_TRUE(Log::Captured("\"Ship\" has a Rigidbody already"));
  Log::StopCapture();
  EXPECT_NEAR(ship->transform.Position().x, 0.2f, 1e-4);
}

TEST(PhysicsDynamics, EqualDensityNoBounceNoFrictionNoDamping) {
  // Head-on, no bounce: both end at the shared speed, which the masses (density times area) set.
  struct Case {
    Vector2 size;
    float shared;
  } cases[] = {{{1, 1}, 2.5f}, {{2, 2}, 4.f}};
  // The shared speed is total momentum over total mass. With equal boxes it is 5 / 2 = 2.5; a 2 x
  // 2 box has mass 4, so 4 * 5 / 5 = 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.x);
    World w;
    Physics::Enable(w);
    auto* a = Make(w, "A", {0, 0, 0});
    AddBox(a, false, c.size);
    auto* ra = Body(a);
    ra->SetVelocity({5, 0, 0});
    auto* b = Make(w, "B", {3, 0, 0});
    AddBox(b, false);
    auto* rb = Body(b);
    Frames(w, 60);
    EXPECT_NEAR(ra->Velocity().x, c.shared, 0.02f);
    EXPECT_NEAR(rb->Velocity().x, c.shared, 0.02f);
  }
  World w;
  Physics::Enable(w);
  auto* floor = Make(w, "Floor", {0, -1, 0});
  AddBox(floor, false, {100, 1});
  auto* slider = Make(w, "Slider", {0, 0.5f, 0});
  AddBox(slider, false, {0.5f, 0.5f});
  auto* rs = Body(slider);
  // The downward speed presses the slider onto the floor, so friction would have a force to act on
  // and a bounce would show as upward speed.
  rs->SetVelocity({5, -5, 0});
  // Has no collider, so nothing can touch it, and its velocity is compared exactly: gravity or
  // damping of any size would change it.
  auto* drifter = Make(w, "Drifter", {0, 20, 0});
  auto* rd = Body(drifter);
  rd->SetVelocity({3, -2, 0});
  Frames(w, 30);
  EXPECT_NEAR(rs->Velocity().x, 5.f, 1e-4);  // slid along the floor at full speed
  EXPECT_NEAR(rs->Velocity().y, 0.f, 0.05f);  // and stayed on it
  EXPECT_EQ(rd->Velocity().x, 3.f);
  EXPECT_EQ(rd->Velocity().y, -2.f);
}

// --- Line casts ---

TEST_F(PhysicsTest, LinecastFindsClosestSolidAndSkipsTriggers) {
  Box("far", {6, 0, 0}, false);
  Box("near", {3, 0, 0}, false);
  Box("sensor", {1.5f, 0, 0}, true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {10, 0, 0}, hit));
  EXPECT_EQ(hit.tag(), "near");
  EXPECT_NEAR(hit.point.x, 2.5f, 1e-4);
  EXPECT_NEAR(hit.normal.x, -1.f, 1e-4);
  ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {10, 0, 0}, hit, true));
  EXPECT_EQ(hit.tag(), "sensor");
  EXPECT_FALSE(Physics::Linecast({0, 5, 0}, {10, 5, 0}, hit));
}

// The z values of the cast's ends play no part. A quarter of the way from z = 10 to -10 would be
// 5, but the hit reports the block's own -4. The fraction is measured in x-y: 2.5 of 10 gives
// 0.25.
TEST_F(PhysicsTest, LinecastHitPointTakesTheZOfWhatItHit) {
  auto* lane = Make(world, "Lane", {0, 0, 2});
  auto* block = Make(world, "Block", {3, 0, -4});
  AddBox(block, false);
  auto* marker = Make(world, "Marker", {6, 1, 1}, lane);  // world z 3
  AddBox(marker, false);
  struct Case {
    Vector3 a, b;
    const char* tag;
    Vector3 point;
    float fraction;
  } cases[] = {
      {{0, 0, 10}, {10, 0, -10}, "Block", {2.5f, 0, -4}, 0.25f},
      {{0, 0, 0}, {10, 0, 0}, "Block", {2.5f, 0, -4}, 0.25f},
      {{0, 1, -7}, {10, 1, 7}, "Marker", {5.5f, 1, 3}, 0.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast(c.a, c.b, hit));
    EXPECT_EQ(hit.tag(), c.tag);
    EXPECT_NEAR(hit.point.x, c.point.x, 1e-4);
    EXPECT_NEAR(hit.point.y, c.point.y, 1e-4);
    EXPECT_EQ(hit.point.z, c.point.z);
    EXPECT_EQ(hit.normal.z, 0.f);
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-4);
  }
}

// The zero-length case stands inside the second box and still finds nothing, so a cast cannot
// serve as a point test.
TEST_F(PhysicsTest, LinecastEdges) {
  Box("First", {0, 0, 0}, false);
  Box("Second", {3, 0, 0}, false);
  struct Case {
    const char* what;
    Vector3 a, b;
    const char* tag;  // nullptr: no hit
  } cases[] = {
      {"starting inside a shape skips it", {0, 0, 0}, {10, 0, 0}, "Second"},
      {"no length in x-y", {3, 0, -5}, {3, 0, 5}, nullptr},
      {"a miss", {0, 5, 0}, {10, 5, 0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    // Fills the result with stale values first, because a cast that finds nothing has to clear it.
    // Callers may then reuse one RaycastHit without reading the last hit again.
    hit.collider = world.FindObject("First")->GetComponent<Collider>();
    hit.fraction = 9;
    bool found = Physics::Linecast(c.a, c.b, hit);
    EXPECT_EQ(found, c.tag != nullptr);
    if (c.tag) {
      EXPECT_EQ(hit.tag(), c.tag);
    } else {
      EXPECT_EQ(hit.collider, nullptr);
      EXPECT_EQ(hit.tag(), "");
      EXPECT_EQ(hit.fraction, 0.f);
    }
  }
}

// Neither cast has a step before it, so a collider just added and one just moved must both be
// brought up to date by the cast.
TEST_F(PhysicsTest, LinecastSeesCollidersAsTheyStandNow) {
  auto* wall = Box("Wall", {3, 0, 0}, false);  // added this frame: no step yet
  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast({0, 0}, {10, 0}, hit));
  EXPECT_NEAR(hit.point.x, 2.5f, 1e-4);
  wall->transform.localPosition = {6, 0, 0};
  ASSERT_TRUE(Physics::Linecast({0, 0}, {10, 0}, hit));
  EXPECT_NEAR(hit.point.x, 5.5f, 1e-4);
}

// A solid collider on a child blocks casts even though the ship's other colliders are triggers.
// The lower line ends at x = 0.6, short of the hull's edge at 0.5, so the nose is all it can meet.
TEST_F(ChildColliderTest, LinecastTakesAChildColliderByItsOwnIsTrigger) {
  MakeShip({0, 0, 0});
  auto* mast = Make(world, "Mast", {0, 3, 0}, ship);
  AddBox(mast, false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast({-5, 3}, {5, 3}, hit));
  EXPECT_EQ(hit.tag(), "Mast");
  EXPECT_FALSE(Physics::Linecast({5, 0}, {0.6f, 0}, hit));  // only the trigger nose on this line
  ASSERT_TRUE(Physics::Linecast({5, 0}, {0.6f, 0}, hit, true));
  EXPECT_EQ(hit.tag(), "Nose");
}

}  // namespace
