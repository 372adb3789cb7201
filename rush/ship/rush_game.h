#pragma once
// The rush game: what a rush button clones for one run and the rush manager destroys at its
// end. Its tree:
//
//   RushGame
//     Map            the course (spawner, controller, side stones, the queued rows)
//     PlayerShip     the ship of the saved level
//     RushBg         the scrolling floor
//     LaneCamera     the lane seen from above (half-height 110 centred on y 70), with the shake
//     Props          enemy scenery at the lane's sides and its shots (props/props_build.h),
//                    when props content is installed
//
// While the lane camera is enabled it is the world's main camera: it switches the merge
// screen's camera holder (CameraRig) off and back on when it goes, so the merge camera never
// paints the lane and the run's end needs no step of its own to restore it.
#include "core/order.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/template.h"

namespace Rush {

struct RushContent;
struct RushHudContent;

// The run's camera. Holds the merge camera off for as long as it is enabled.
class LaneCamera : public ff::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  ff::Ref<ff::Camera> held_;  // the merge camera this one switched off, if any
};

inline constexpr float kLaneCameraHalfHeight = 110;
inline constexpr float kLaneCameraY = 70;
inline constexpr float kLaneCameraZ = -100;

// The template of one run, built from the content given (the installed content when null, read
// at each clone so a reinstall is picked up). The clone also hands its camera to the rush HUD
// (RushUI::rushCam) and its shake to the rush manager.
ff::Template RushGameTemplate(const RushContent* content = nullptr, const RushHudContent* hud = nullptr);

}  // namespace Rush
