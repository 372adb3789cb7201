#pragma once
// A mode's HUD as the view manager sees it: the view manager refreshes the HUD of the mode in
// force through it. The merge HUD and the rush HUD each are one, on (or one level under) their
// view's object.
namespace Script {

class ModeHud {
 public:
  // Rewrites what the HUD shows from the game state.
  virtual void UpdateUI() = 0;
  // The back key with no popup open, while this HUD's mode is in force; nothing unless the HUD
  // gives it a meaning.
  virtual void OnBackKey() {}

 protected:
  ~ModeHud() = default;
};

}  // namespace Script
