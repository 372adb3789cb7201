#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/time.h"

using namespace ff;

namespace {

constexpr float kPi = 3.14159265358979323846f;

void ExpectNear(Vector3 got, Vector3 want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// Turns its object about x at a steady rate, one of the ways game code can write it.
class Spinner : public Component {
 public:
  enum class Way { EulerSelf, EulerWorld, AxisAngleSelf, AxisAngleWorld, EulerReadBack };
  explicit Spinner(Way w) : way(w) {}
  void Update() override {
    const float d = degPerSecond * Time::deltaTime();
    Transform& t = transform();
    switch (way) {
      case Way::EulerSelf: t.Rotate({d, 0, 0}); break;
      case Way::EulerWorld: t.Rotate({d, 0, 0}, Space::World); break;
      case Way::AxisAngleSelf: t.Rotate({1, 0, 0}, d); break;
      case Way::AxisAngleWorld: t.Rotate({1, 0, 0}, d, Space::World); break;
      case Way::EulerReadBack: t.SetLocalEulerAngles(t.LocalEulerAngles() + Vector3{d, 0, 0}); break;
    }
  }
  Way way;
  float degPerSecond = 5;
};

// 5 degrees a second about x, every frame at 60 fps for 60 s: the forward vector turns through
// 90 degrees without a pause and ends 300 degrees round, the rotation equal to AngleAxis(300, x).
//
// Why the old way (read LocalEulerAngles, add, write back) sticks: the read-back decomposes
// with x = asin(2(wx - yz)), which lives in [-90, 90], and holds x at exactly 90 once within a
// quarter degree of it (the gimbal branch). So from 89.9 the frame writes 89.98, which reads back
// as 90; the next writes 90.08, a pitch whose sine equals that of 89.92, so it reads back as 90
// again: every frame's 1/12 degree is folded away and x sits at 90 for ever. (Without the hold it
// would fare no better: past 90 the read-back is (180 - x, 180, 180), and adding to that x turns
// the object back.) Composing on the quaternion never reads Euler angles, so nothing folds.
TEST(TransformRotate, FiveDegreesASecondAboutXKeepsTurningPastNinety) {
  struct Case {
    Spinner::Way way;
    bool keepsTurning;
  } cases[] = {
      {Spinner::Way::EulerSelf, true},     {Spinner::Way::EulerWorld, true},
      {Spinner::Way::AxisAngleSelf, true}, {Spinner::Way::AxisAngleWorld, true},
      {Spinner::Way::EulerReadBack, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.way));
    World world;
    GameObject* go = world.CreateObject("spinner");
    go->AddComponent<Spinner>(c.way);
    // The forward vector's pitch about x, unwrapped: (0, -sin a, cos a) for a turn a about x.
    double unwrapped = 0, prev = 0, smallestStep = 1e9, largestStep = -1e9;
    int framesPast90 = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
      world.Frame(1.f / 60.f);
      Vector3 f = go->transform.Forward();
      double a = std::atan2(-f.y, f.z) * 180.0 / kPi;
      double step = std::remainder(a - prev, 360.0);
      prev = a;
      unwrapped += step;
      smallestStep = std::min(smallestStep, step);
      largestStep = std::max(largestStep, step);
      if (unwrapped > 90.5) ++framesPast90;
    }
    const Quaternion expected = Quaternion::AngleAxis(300, {1, 0, 0});
    if (c.keepsTurning) {
      EXPECT_NEAR(smallestStep, 5.0 / 60.0, 1e-3) << "turns the same every frame, 90 degrees included";
      EXPECT_NEAR(largestStep, 5.0 / 60.0, 1e-3);
      EXPECT_NEAR(unwrapped, 300.0, 0.05);
      EXPECT_GT(framesPast90, 2500);
      EXPECT_LT(Quaternion::Angle(go->transform.localRotation, expected), 0.05f);
    } else {
      EXPECT_NEAR(unwrapped, 90.0, 0.3) << "the read-back path holds at 90";
      EXPECT_EQ(framesPast90, 0);
      EXPECT_GT(Quaternion::Angle(go->transform.localRotation, expected), 100.f);
    }
  }
}

// Self turns about the object's own axes, World about the world's, through a rotated parent too;
// Euler and axis-angle forms agree.
TEST(TransformRotate, SelfAndWorldAxesDifferOnceTheObjectIsTurned) {
  const Quaternion yaw90 = Quaternion::AngleAxis(90, {0, 1, 0});
  struct Case {
    bool underParent;  // the yaw sits on a parent instead of the object itself
    Space space;
    Vector3 forward, up;  // world-space axes after a 90 degree turn about x
  } cases[] = {
      // Yawed 90: forward is +x, right is -z. About its own right axis it pitches nose down.
      {false, Space::Self, {0, -1, 0}, {1, 0, 0}},
      // About the world's x, which is its forward axis now: it rolls.
      {false, Space::World, {1, 0, 0}, {0, 0, 1}},
      {true, Space::Self, {0, -1, 0}, {1, 0, 0}},
      {true, Space::World, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.underParent << " " << static_cast<int>(c.space));
    World world;
    GameObject* parent = world.CreateObject("parent");
    for (int form = 0; form < 2; ++form) {
      GameObject* go = world.CreateObject("go", c.underParent ? parent : nullptr);
      (c.underParent ? parent : go)->transform.localRotation = yaw90;
      ExpectNear(go->transform.Forward(), {1, 0, 0});
      ExpectNear(go->transform.Right(), {0, 0, -1});
      ExpectNear(go->transform.Up(), {0, 1, 0});
      if (form == 0)
        go->transform.Rotate({90, 0, 0}, c.space);
      else
        go->transform.Rotate({1, 0, 0}, 90, c.space);
      ExpectNear(go->transform.Forward(), c.forward);
      ExpectNear(go->transform.Up(), c.up);
      ExpectNear(go->transform.Right(), Vector3::Cross(c.up, c.forward));
      EXPECT_NEAR(Quaternion::Dot(go->transform.localRotation, go->transform.localRotation), 1.f, 1e-6f);
      if (c.underParent) parent->transform.localRotation = {};
    }
  }
}

TEST(QuaternionAngle, MeasuresTheTurnBetweenTwoRotations) {
  const Quaternion a = Quaternion::Euler(10, 20, 30);
  EXPECT_NEAR(Quaternion::Angle(a, a), 0.f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::AngleAxis(0.01f, {0, 1, 0}) * a), 0.01f, 2e-3f);
  EXPECT_NEAR(Quaternion::Angle({}, Quaternion::AngleAxis(120, {1, 1, 0})), 120.f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle({}, Quaternion::AngleAxis(300, {1, 0, 0})), 60.f, 1e-3f);  // the short way
  const Quaternion neg{-a.x, -a.y, -a.z, -a.w};  // the same rotation
  EXPECT_NEAR(Quaternion::Angle(a, neg), 0.f, 1e-3f);
  const Quaternion scaled{a.x * 3, a.y * 3, a.z * 3, a.w * 3};
  EXPECT_NEAR(Quaternion::Dot(scaled.Normalized(), a), 1.f, 1e-6f);
  EXPECT_EQ(Quaternion{}.Normalized() == Quaternion::Identity(), true);
  EXPECT_EQ((Quaternion{0, 0, 0, 0}.Normalized() == Quaternion::Identity()), true);
}

// World placements are read in one pass from the root; they must give the bits the plain
// recursive definition gives (the money rules downstream are exact), at every depth, the very
// deep chains past the pass's own stack included.
TEST(TransformPlacement, EveryDepthGivesTheBitsOfTheRecursiveDefinition) {
  struct Placement {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  for (int depth : {1, 2, 63, 64, 65, 130}) {
    World world;
    std::vector<GameObject*> chain;
    GameObject* parent = nullptr;
    for (int i = 0; i < depth; ++i) {
      GameObject* go = world.CreateObject("level", parent);
      go->transform.localPosition = {0.37f * static_cast<float>(i % 7) - 1.1f, 0.13f * static_cast<float>(i % 5), 0.7f};
      go->transform.localRotation = Quaternion::Euler(3.1f * static_cast<float>(i % 11), 7.3f, 1.9f * static_cast<float>(i % 3));
      go->transform.localScale = {1.01f, i % 2 ? 0.99f : 1.02f, 1.f};
      chain.push_back(go);
      parent = go;
    }
    // The definition: a child's world position is its parent's point transform of its own.
    Placement w{chain[0]->transform.localPosition, chain[0]->transform.localRotation, chain[0]->transform.localScale};
    for (int i = 1; i < depth; ++i) {
      const Transform& c = chain[i]->transform;
      w = {w.position + w.rotation * Vector3::Scale(w.scale, c.localPosition), w.rotation * c.localRotation,
           Vector3::Scale(w.scale, c.localScale)};
    }
    const Transform& leaf = chain.back()->transform;
    const Vector3 p = leaf.Position();
    const Quaternion r = leaf.Rotation();
    EXPECT_EQ(p.x, w.position.x) << depth;
    EXPECT_EQ(p.y, w.position.y) << depth;
    EXPECT_EQ(p.z, w.position.z) << depth;
    EXPECT_EQ(r.x, w.rotation.x) << depth;
    EXPECT_EQ(r.w, w.rotation.w) << depth;
    const Vector3 point = leaf.TransformPoint({1, 2, 3});
    const Vector3 want = w.position + w.rotation * Vector3::Scale(w.scale, {1, 2, 3});
    EXPECT_EQ(point.x, want.x) << depth;
    EXPECT_EQ(point.y, want.y) << depth;
  }
}

}  // namespace

// Cached placements and activity against a from-scratch working-out, after each kind of change.
// Every value of every object is read before the change (so every cache is warm and would
// answer stale) and again after it, bit for bit.
namespace cached {

struct Placement {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};

Placement FromScratch(const GameObject* g) {
  const Transform& t = g->transform;
  if (!g->parent()) return {t.localPosition, t.localRotation, t.localScale};
  const Placement w = FromScratch(g->parent());
  return {w.position + w.rotation * Vector3::Scale(w.scale, t.localPosition), w.rotation * t.localRotation,
          Vector3::Scale(w.scale, t.localScale)};
}

bool ActiveFromScratch(const GameObject* g) {
  for (; g; g = g->parent())
    if (!g->activeSelf()) return false;
  return true;
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct Tree {
  World world;
  std::vector<GameObject*> live;  // in creation order
  GameObject* Add(const char* name, GameObject* parent, int k) {
    GameObject* go = world.CreateObject(name, parent);
    const float f = static_cast<float>(k);
    go->transform.localPosition = {0.3f * f - 0.7f, 0.11f * f + 0.2f, 0.05f * f};
    go->transform.localRotation = Quaternion::Euler(7.f * f, 3.f + f, 11.f * f);
    go->transform.localScale = {1.f + 0.1f * f, 0.9f + 0.05f * f, 1.f};
    live.push_back(go);
    return go;
  }
  GameObject* Named(std::string_view name) const {
    for (GameObject* g : live)
      if (g->name == name) return g;
    return nullptr;
  }
  // Destroys go and drops it and everything below it from the list; they all read inactive.
  void Destroy(GameObject* go) {
    std::vector<GameObject*> gone;
    for (GameObject* g : live)
      for (GameObject* a = g; a; a = a->parent())
        if (a == go) gone.push_back(g);
    world.DestroyImmediate(go);
    for (GameObject* g : gone) {
      EXPECT_FALSE(g->ActiveInHierarchy()) << g->name << " destroyed";
      std::erase(live, g);
    }
  }
  // Reads every cached value once.
  void Warm() const {
    for (const GameObject* g : live) {
      (void)g->transform.Position();
      (void)g->transform.Rotation();
      (void)g->transform.LossyScale();
      (void)g->ActiveInHierarchy();
    }
  }
  void ExpectFresh(const std::string& when) const {
    for (const GameObject* g : live) {
      SCOPED_TRACE(when + ", " + g->name);
      const Placement want = FromScratch(g);
      EXPECT_TRUE(SameBits(g->transform.Position(), want.position));
      EXPECT_TRUE(SameBits(g->transform.Rotation(), want.rotation));
      EXPECT_TRUE(SameBits(g->transform.LossyScale(), want.scale));
      const Vector3 point = g->transform.TransformPoint({1, 2, 3});
      EXPECT_TRUE(SameBits(point, want.position + want.rotation * Vector3::Scale(want.scale, {1, 2, 3})));
      EXPECT_EQ(g->ActiveInHierarchy(), ActiveFromScratch(g));
    }
  }
};

// A(B(D(F), E), C(G)), R(S): two roots, three levels below A.
void Build(Tree& t) {
  GameObject* a = t.Add("A", nullptr, 1);
  GameObject* b = t.Add("B", a, 2);
  GameObject* d = t.Add("D", b, 3);
  t.Add("F", d, 4);
  t.Add("E", b, 5);
  GameObject* c = t.Add("C", a, 6);
  t.Add("G", c, 7);
  GameObject* r = t.Add("R", nullptr, 8);
  t.Add("S", r, 9);
}

struct Change {
  const char* name;
  void (*apply)(Tree&);
};

const Change kChanges[] = {
    {"move a root by its field", [](Tree& t) { t.Named("A")->transform.localPosition.x += 2.5f; }},
    {"move a middle level by its field", [](Tree& t) { t.Named("B")->transform.localPosition = {4, -1, 2}; }},
    {"move a leaf in world space", [](Tree& t) { t.Named("F")->transform.SetPosition({1, 1, 1}); }},
    {"translate", [](Tree& t) { t.Named("D")->transform.Translate({0, 0.5f, 0}); }},
    {"rotate a root", [](Tree& t) { t.Named("A")->transform.Rotate({0, 0, 30}); }},
    {"rotate a middle level about the world", [](Tree& t) { t.Named("B")->transform.Rotate({1, 0, 0}, 45, Space::World); }},
    {"rotate by the field", [](Tree& t) { t.Named("D")->transform.localRotation = Quaternion::Euler(0, 90, 0); }},
    {"set a world rotation", [](Tree& t) { t.Named("G")->transform.SetRotation(Quaternion::Euler(10, 20, 30)); }},
    {"scale a root", [](Tree& t) { t.Named("A")->transform.localScale = {2, 2, 2}; }},
    {"scale one axis through a reference", [](Tree& t) { Vector3& s = t.Named("B")->transform.localScale; s.y *= -1; }},
    {"a zero turned negative", [](Tree& t) { t.Named("D")->transform.localPosition.z = -0.f; }},
    {"reparent keeping the world placement", [](Tree& t) { t.Named("D")->SetParent(t.Named("C")); }},
    {"reparent to the other root", [](Tree& t) { t.Named("B")->SetParent(t.Named("R"), false); }},
    {"reparent to the roots", [](Tree& t) { t.Named("D")->SetParent(nullptr); }},
    {"a root under a leaf", [](Tree& t) { t.Named("R")->SetParent(t.Named("F"), false); }},
    {"switch an ancestor off", [](Tree& t) { t.Named("B")->SetActive(false); }},
    {"switch a root off and back on", [](Tree& t) {
       t.Named("A")->SetActive(false);
       t.Warm();
       t.Named("A")->SetActive(true);
     }},
    {"move under a switched-off parent", [](Tree& t) {
       t.Named("C")->SetActive(false);
       t.Warm();
       t.Named("D")->SetParent(t.Named("C"));
     }},
    {"children added in a batch", [](Tree& t) {
       t.world.BeginBatch();
       GameObject* h = t.Add("H", t.Named("F"), 10);
       t.Add("I", h, 11);
       t.Named("F")->transform.localPosition.y = 3;
       t.ExpectFresh("inside the batch");
       h->SetActive(false);
       t.world.EndBatch();
     }},
    {"destroy a middle level", [](Tree& t) { t.Destroy(t.Named("B")); }},
    {"destroy a root", [](Tree& t) { t.Destroy(t.Named("R")); }},
};

TEST(TransformCache, EveryCachedValueMatchesTheFromScratchOneAfterEachKindOfChange) {
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    Tree t;
    Build(t);
    t.Warm();
    c.apply(t);
    t.ExpectFresh("once");
    t.Warm();
    c.apply(t);  // the same change again, on caches made after the first
    t.ExpectFresh("twice");
  }
}

// The changes one after another on one tree, twice round, the destroys last: each cache has
// been made and remade many times.
TEST(TransformCache, AllKindsOfChangeInTurnOnOneTree) {
  Tree t;
  Build(t);
  for (int round = 0; round < 3; ++round)
    for (const Change& c : kChanges) {
      if (std::string_view(c.name).starts_with("destroy") != (round == 2)) continue;
      SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
      t.Warm();
      c.apply(t);
      t.ExpectFresh("in turn");
    }
  EXPECT_EQ(t.Named("B"), nullptr);
  EXPECT_NE(t.Named("A"), nullptr);
}

}  // namespace cached
