#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics.h"

using namespace ff;

namespace {

class TriggerLog : public Component {
 public:
  void FixedUpdate() override { events.push_back("fixed"); }
  void Update() override { events.push_back("update"); }
  void OnTriggerEnter(Collider& other) override { events.push_back("enter:" + other.tag()); }
  void OnTriggerExit(Collider& other) override { events.push_back("exit:" + other.tag()); }
  std::vector<std::string> events;
};

struct PhysicsTest : ::testing::Test {
  World world;
  void SetUp() override { Physics::Enable(world); }

  GameObject* Box(const char* name, Vector3 at, bool trigger) {
    auto* go = world.CreateObject(name);
    go->tag = name;
    go->transform.localPosition = at;
    auto* c = go->AddComponent<BoxCollider>();
    c->isTrigger = trigger;
    return go;
  }
};

TEST_F(PhysicsTest, TriggerEnterAndExitComeFromTheStepBeforeUpdate) {
  auto* ship = world.CreateObject("ship");
  ship->transform.localPosition = {-3, 0, 0};
  auto* log = ship->AddComponent<TriggerLog>();
  ship->AddComponent<BoxCollider>();
  auto* rb = ship->AddComponent<Rigidbody>();
  Box("Energy", {0, 0, 0}, true);

  rb->SetVelocity({10, 0, 0});
  std::vector<std::string> all;
  for (int i = 0; i < 60; ++i) world.Frame(0.02f);
  auto& ev = log->events;
  auto enter = std::find(ev.begin(), ev.end(), "enter:Energy");
  auto exit = std::find(ev.begin(), ev.end(), "exit:Energy");
  ASSERT_NE(enter, ev.end());
  ASSERT_NE(exit, ev.end());
  EXPECT_LT(enter, exit);
  // Delivered inside the physics step: after that step's FixedUpdate, before the frame's Update.
  EXPECT_EQ(*(enter - 1), "fixed");
  EXPECT_EQ(*(enter + 1), "update");
  EXPECT_GT(ship->transform.Position().x, 3.f);
}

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

}  // namespace
