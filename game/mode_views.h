#pragma once
// The view set-up of the mode switch: the fade view and which views the game events show.
//   "Fade"        shows the fade view ("StartUI"); once it covers the screen its FadeUI carries
//                 out the pending mode message, then the fade hides again, uncovering the mode.
//   "StartRush"   shows the rush view ("RushUI").
//   "StartMerge"  shows the merge view ("MergeUI").
// The views hide themselves: the merge HUD when a run starts, the rush manager at game over.
#include "platform/scene.h"
#include "platform/view.h"

namespace Script {

struct SceneContent;
class FadeUI;

inline constexpr const char* kFadeView = "StartUI";
inline constexpr const char* kMergeView = "MergeUI";
inline constexpr const char* kRushView = "RushUI";
// Above every mode's HUD, below the popups (ff::ViewSystem::kPopupSortOrder).
inline constexpr int kFadeSortOrder = 900;

// Builds the fade view on a canvas of its own: a full-screen dark cover that catches the pointer
// while it shows, authored hidden, with its FadeUI. The timings come from content (the installed
// scene content when null, else the built-in values).
FadeUI* BuildFadeView(ff::World& world, const SceneContent* content = nullptr);

// The reactions of the view system to "StartRush" and "StartMerge". Once per game scene.
void ConfigureModeEvents(ff::ViewSystem& views);

}  // namespace Script
