#include "rush/ship/rush_game.h"

#include "core/camera_rig.h"
#include "core/ui_manager.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "props/props_build.h"
#include "props/props_content.h"
#include "rush/course/course_build.h"
#include "rush/course/rush_bg.h"
#include "rush/course/rush_content.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/authoring.h"
#include "rush/ship/hud_content.h"
#include "rush/ship/rush_ui.h"
#include "rush/ship/ship_build.h"

namespace Rush {

void LaneCamera::OnEnable() {
  auto* rig = Script::CameraRig::Instance();
  ff::Camera* merge = rig ? rig->gameObject()->GetComponent<ff::Camera>() : nullptr;
  if (merge && merge->enabled()) {
    merge->SetEnabled(false);
    held_ = merge;
  }
}

void LaneCamera::OnDisable() {
  if (ff::Camera* merge = held_.Get()) merge->SetEnabled(true);
  held_ = nullptr;
}

ff::Template RushGameTemplate(const RushContent* content, const RushHudContent* hud) {
  return ff::Template("RushGame", [content, hud](ff::GameObject& root) {
    const RushContent* rc = content ? content : InstalledRushContent();
    const RushHudContent& hc = hud ? *hud : authoring::HudContent();
    ff::World& world = root.world();
    if (!rc) {
      ff::Log::Error("rush game: no rush content installed; the run has no course");
      return;
    }
    // The camera first: the course and ship wake in this batch and may ask for the main camera.
    ff::GameObject* camObj = world.CreateObject("LaneCamera", &root);
    camObj->tag = "MainCamera";
    camObj->transform.SetPosition({0, kLaneCameraY, kLaneCameraZ});
    auto* cam = camObj->AddComponent<ff::Camera>();
    cam->orthographicSize = kLaneCameraHalfHeight;
    cam->depth = 1;  // over the merge camera should both ever be on
    cam->backgroundColor = ff::Color::Rgb(0x05070b);
    camObj->AddComponent<LaneCamera>();
    ff::FeedbackPlayer* shake = AddCameraShake(camObj, rc->ship);

    BuildCourse(&root, *rc);
    BuildPlayerShip(&root, rc->ship);
    BuildRushBg(&root, hc.background);
    // Scenery at the lane's sides, with the pools of their shots: they go with the run.
    if (const Props::PropsContent* props = Props::InstalledPropsContent()) Props::BuildLaneProps(&root, *props);

    if (auto* rush = RushManager::Instance()) rush->feedback = shake;
    if (auto* ui = Script::UIManager::Instance())
      if (RushUI* rushUi = ui->Hud<::Rush::RushUI>(Script::UIType::rush)) rushUi->rushCam = cam;
  });
}

}  // namespace Rush
