// Turning the ship display with a finger: the travel sets the angles absolutely, the release
// eases back to the tilt over half a second, and the turntable waits meanwhile.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_controller.h"
#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

using ShipRenderTest = ScreenTest;

// Angles compared on the circle.
void ExpectAngles(ff::Vector3 got, ff::Vector3 want, float tolerance = 0.05f) {
  // Folds the difference into -180 to 180 before taking its size. For 350 and 10 fmod gives 340,
  // which becomes -20 and so 20; for 330 and -30 it gives 0, as both are the same direction.
  auto diff = [](float a, float b) {
    float d = std::fmod(a - b, 360.f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d);
  };
  EXPECT_LT(diff(got.x, want.x), tolerance) << got.x << " vs " << want.x;
  EXPECT_LT(diff(got.y, want.y), tolerance) << got.y << " vs " << want.y;
  EXPECT_LT(diff(got.z, want.z), tolerance) << got.z << " vs " << want.z;
}

// Only the position is filled in; the other fields keep their defaults. This lets a test call the
// drag handlers directly, without the event system and its drag threshold.
ff::PointerEventData At(float x, float y) {
  ff::PointerEventData e;
  e.position = {x, y};
  return e;
}

TEST_F(ShipRenderTest, TheFingersTravelSetsTheAnglesAndTheReleaseEasesBackToTheTilt) {
  BuildScreen();
  ff::GameObject* display = world_->CreateObject("ShipRender");
  // A tilt and a turn that are both non-zero, so the angles during the drag show that neither is
  // added to the finger's travel.
  display->transform.SetEulerAngles({26, 40, 0});
  UIx::ShipRenderUI* touch = parts_.shipTouch;
  touch->ship = ff::Ref<ff::GameObject>(display);

  auto begin = At(500, 800);
  touch->OnBeginDrag(begin);
  ExpectAngles(touch->oriAngle, {26, 40, 0});
  EXPECT_EQ(touch->startPos, ff::Vector3(500, 800, 0));
  auto right = At(530, 800);
  touch->OnDrag(right);
  // One degree per pixel: 30 px to the right give a y angle of -30, and below, 40 px up (800 to
  // 760) give an x angle of 40.
  ExpectAngles(display->transform.EulerAngles(), {0, -30, 0});
  auto upRight = At(530, 760);
  touch->OnDrag(upRight);
  ExpectAngles(display->transform.EulerAngles(), {40, -30, 0});
  touch->OnDrag(right);
  SCOPED_TRACE("set from the start, not added");
  ExpectAngles(display->transform.EulerAngles(), {0, -30, 0});

  touch->OnEndDrag(right);
  ExpectAngles(touch->oriAngle, {26, 40, 0});
  // Half of the half-second ease. The x angle runs from 0 back to 26, so it must lie strictly
  // between the two here.
  Frame(0.25f);
  const ff::Vector3 half = display->transform.EulerAngles();
  EXPECT_GT(half.x, 1.f);
  EXPECT_LT(half.x, 25.f) << "still on its way";
  Frame(0.25f);
  // A little past the half second, so that rounding in the summed frame times cannot leave the
  // ease just short of its end.
  Frame(0.01f);
  ExpectAngles(display->transform.EulerAngles(), {26, 40, 0});
}

TEST_F(ShipRenderTest, AFingerOnTheTouchAreaTurnsTheDisplay) {
  BuildScreen();
  ff::GameObject* display = world_->CreateObject("ShipRender");
  parts_.shipTouch->ship = ff::Ref<ff::GameObject>(display);
  const ff::Vector2 from = Centre(Find("shipTouch"));
  // Moves of 10 px: the drag starts at 20 px (past the 16 px threshold), then travels 30 more.
  Hold(from, from + ff::Vector2{50, 0}, 5);
  // The travel counts from where the drag began, not from the press: of the 50 px the first 20 are
  // spent on the threshold, and the other 30 make the -30 below.
  EXPECT_EQ(parts_.shipTouch->startPos, ff::Vector3(from.x + 20, from.y, 0));
  ExpectAngles(display->transform.EulerAngles(), {0, -30, 0});
  EXPECT_TRUE(parts_.shipTouch->dragging());
  Up(from + ff::Vector2{50, 0});
  EXPECT_FALSE(parts_.shipTouch->dragging());
  Seconds(0.6f);
  // The test never sets 26 itself; the display comes to this tilt on release all the same.
  ExpectAngles(display->transform.EulerAngles(), {26, 0, 0});
  // Hidden mid-turn (a rush starts): the display is left at its tilt.
  Hold(from, from + ff::Vector2{0, 50}, 5);
  ExpectAngles(display->transform.EulerAngles(), {-30, 0, 0});
  // No frame runs between this and the checks, so the tilt has to be set at once and not eased.
  parts_.view->Hide(true);
  EXPECT_FALSE(parts_.shipTouch->dragging());
  ExpectAngles(display->transform.EulerAngles(), {26, 0, 0});
}

TEST_F(ShipRenderTest, TheTurntableWaitsWhileTheFingerTurnsTheSceneControllersDisplay) {
  BuildScreen();
  world_->BeginBatch();
  auto* ctrl = world_->CreateObject("GameController")->AddComponent<GameController>();
  ff::GameObject* display = world_->CreateObject("ShipRender");
  ctrl->shipRender = ff::Ref<ff::GameObject>(display);
  world_->EndBatch();
  // touch->ship is left unset in this test, so OnBeginDrag has to find the display by way of the
  // game manager's controller.
  gm_->gameCtrl = ff::Ref<GameController>(ctrl);
  UIx::ShipRenderUI* touch = parts_.shipTouch;
  auto begin = At(100, 100);
  touch->OnBeginDrag(begin);
  EXPECT_EQ(touch->ship.Get(), display) << "the scene controller's display";
  EXPECT_FALSE(ctrl->isShowShip);
  touch->OnEndDrag(begin);
  // The flag is back as soon as OnEndDrag returns, with no frame in between.
  EXPECT_TRUE(ctrl->isShowShip);
}

}  // namespace
}  // namespace fftest
