#pragma once
// The rush screen as authored: the HUD's view, its floating number and the two result popups.
// Objects are named after the fields that hold them, so scripts and the scene can address them:
//
//   BuildRushHud      "RushUI" (View "RushUI" authored hidden, shown on "StartRush"; RushUI) >
//                     "topUIRush" > "rowsLabel", "newPass", "bestPanel" > "bestLabel", "oldPass";
//                     "newPassEffect" (hidden) > "label", "sparkGold", "sparkBlue" (particles);
//                     "topUIStage" > "stageText", "progress" > "progressBg", "progressBar",
//                     "goal", "tipObj"; "pauseBtn" > "barL", "barR"; "dragHint" > "label"; and
//                     the pooled "TextEffect"s
//   TextEffectTemplate "TextEffect" (TextEffect, Animator "Float" ending in AnimEnd) > "Text"
//   popups            "RushFinish" (RushFinishPopup) > "panel" > "title", "nrIcon" > "label",
//                     "scoreLabel", "newScoreText", "bestLabel", "oldScoreText", "rewardLabel",
//                     "moneyText", "rvBtn" > "label", "calimBtn" > "label"
//                     "StageOver" (RushStagePopup) > "panel" > "title", "textUI",
//                     "rewardObj" (hidden) > "label", "star0".."star2"; "failObj" (hidden) >
//                     "label"; "rewardLabel", "moneyText", "rvClaim" > "label",
//                     "claimBtn" > "label", "backButton" > "label"
//                     "Paused" (PausePopup) > "panel" > "title", "resumeBtn" > "label",
//                     "leaveBtn" > "label"
//
// The HUD leaves the lane in view: only the top bar and the hint are painted over it, and none
// of it but the pause button catches the pointer (the control reads the finger directly). Sizes
// are for the 1080x1920 portrait screen and one thumb: every control at least 126 px, body text
// at least 42 px, the counters larger.
#include "platform/scene.h"
#include "rush/ship/hud_content.h"

namespace ff {
class View;
class ViewSystem;
}  // namespace ff

namespace Rush {

class RushUI;

namespace authoring {

// Where the progress bar lies in its top bar: 800 px wide, the marker's full travel.
inline constexpr float kBarWidth = 800;

// The rush screen's values: the installed content's, else the built-in defaults.
const RushHudContent& HudContent();

ff::Template TextEffectTemplate(const RushHudSettings& settings = HudContent().hud);
ff::Template RushFinishPopupTemplate();
ff::Template PausePopupTemplate();
ff::Template RushStagePopupTemplate(const RushPopupSettings& settings = HudContent().popups);
// "RushFinish" and "StageOver".
void RegisterRushPopups(ff::ViewSystem& views);

struct RushHudParts {
  ff::GameObject* root = nullptr;
  ff::View* view = nullptr;
  RushUI* hud = nullptr;
};
// Builds the rush HUD's view under a canvas, as one batch (the HUD wakes with every field set
// and registers with the view manager, so build it after the view manager exists). Its rushCam
// is left unset: the HUD then converts the finger through the main camera; set it when the
// lane's camera is another.
RushHudParts BuildRushHud(ff::GameObject* canvas, const RushHudSettings& settings = HudContent().hud);

}  // namespace authoring
}  // namespace Rush
