#pragma once
// The rush view until the rush HUD and course exist: a full-screen view "RushUI", authored
// hidden, with its RushUI, a title and one large button "backButton" that ends the run (the rush
// manager's game over), so a rush button fades into it and back to the merge mode.
#include "platform/scene.h"

namespace Rush {

class RushUI;

RushUI* BuildEmptyRushView(ff::GameObject* canvas);

}  // namespace Rush
