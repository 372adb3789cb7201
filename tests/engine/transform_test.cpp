#include <gtest/gtest.h>

#include <cmath>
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
