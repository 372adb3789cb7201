/*
 * Steps tweens and a camera shake through frames of a fresh World and checks where objects end up
 * and how often completion callbacks run. Frame counts are picked to fall just before or well
 * after an effect's end. Poses and callback counts are read between steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene.h"
#include "platform/tween.h"
#include "tests/engine/ui_test_support.h"

using namespace ff;
using fftest::kDt;
using fftest::Step;

namespace {

TEST(TweenTest, MoveReachesItsTargetAndCallsBackOnce) {
  World world;
  GameObject* go = world.CreateObject("Ship");
  go->transform.localPosition = {2, 0, 0};
  int done = 0;
  TweenHandle h = Tween::MoveTo(go, {10, -4, 1}, 0.5f).OnComplete([&] { ++done; });
  EXPECT_TRUE(h.IsActive());

  Step(world, 29);  // 0.483 s
  EXPECT_EQ(done, 0);
  EXPECT_GT(go->transform.Position().x, 2);
  EXPECT_LT(go->transform.Position().x, 10);
  // 31 frames make 0.517 s, just past the 0.5 s tween, so the callback has run and the position
  // must equal the target exactly.
  Step(world, 2);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(go->transform.Position(), (Vector3{10, -4, 1}));
  EXPECT_FALSE(h.IsActive());
  Step(world, 5);
  EXPECT_EQ(done, 1);
}

TEST(TweenTest, RotateTakesTheShortWayToTheAngles) {
  World world;
  GameObject* go = world.CreateObject("Display");
  // From 350 to 20 the short way is 30 degrees, up through 0; the long way back is 330.
  go->transform.SetEulerAngles({26, 350, 0});
  bool done = false;
  Tween::RotateTo(go, {26, 20, 0}, 0.5f).OnComplete([&] { done = true; });
  Step(world, 15);  // halfway: through 0, not back through 180
  float y = go->transform.EulerAngles().y;
  EXPECT_TRUE(y > 350 || y < 20) << y;
  Step(world, 20);
  EXPECT_TRUE(done);
  Vector3 e = go->transform.EulerAngles();
  EXPECT_NEAR(e.x, 26, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
}

TEST(TweenTest, KillStopsWithoutCallbackAndDeadTargetsEndSilently) {
  World world;
  GameObject* a = world.CreateObject("A");
  GameObject* b = world.CreateObject("B");
  int done = 0;
  Tween::MoveTo(a, {10, 0, 0}, 1).OnComplete([&] { ++done; });
  Tween::MoveTo(b, {10, 0, 0}, 1).OnComplete([&] { ++done; });
  Step(world, 10);
  Vector3 at = a->transform.Position();
  EXPECT_EQ(Tween::Kill(a), 1);
  world.Destroy(b);
  // With the 10 frames before, this makes 80, or 1.33 s: both one-second tweens would have ended
  // and called back by now.
  Step(world, 70);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(a->transform.Position(), at);
  EXPECT_EQ(Tween::ActiveCount(), 0);

  // Kill with completion jumps to the end and runs the callback.
  TweenHandle h = Tween::MoveTo(a, {-3, 0, 0}, 1).OnComplete([&] { ++done; });
  // No frame is stepped after this, so the jump and the callback must both happen inside Kill.
  h.Kill(true);
  EXPECT_EQ(a->transform.Position(), (Vector3{-3, 0, 0}));
  EXPECT_EQ(done, 1);
}

TEST(TweenTest, ATweenEveryFrameReusesThePool) {
  World world;
  GameObject* ship = world.CreateObject("Ship");
  Step(world);
  // The ship's move orders: one short tween per frame, each lasting one frame.
  for (int i = 0; i < 120; ++i) {
    Tween::MoveTo(ship, {static_cast<float>(i), 0, 0}, kDt);
    Step(world);
  }
  EXPECT_EQ(ship->transform.Position(), (Vector3{119, 0, 0}));
  // 120 tweens have run by now, so a pool of two shows that finished ones are reused.
  EXPECT_LE(TweenRunner::current()->PoolSize(), 2u);
}

TEST(FeedbackTest, ShakeMovesTheTargetAndPutsItBack) {
  World world;
  GameObject* cam = world.CreateObject("Camera");
  cam->transform.localPosition = {0, 5, -10};
  auto* fb = world.CreateObject("Shake")->AddComponent<FeedbackPlayer>();
  fb->target = Ref<GameObject>(cam);
  fb->duration = 0.2f;
  Step(world);
  fb->PlayFeedbacks();
  Step(world, 3);
  EXPECT_TRUE(fb->IsPlaying());
  EXPECT_NE(cam->transform.localPosition, (Vector3{0, 5, -10}));
  fb->PlayFeedbacks();  // played again mid-shake: the rest position is kept
  // 20 frames are 0.33 s, longer than the 0.2 s shake even counted from the second start. Had that
  // start taken the shaken position as rest, the camera would end off its place.
  Step(world, 20);
  EXPECT_FALSE(fb->IsPlaying());
  EXPECT_EQ(cam->transform.localPosition, (Vector3{0, 5, -10}));
}

}  // namespace
