#pragma once
// The fade view's component: it carries out the pending mode message once the fade covers the
// screen. The message is taken each time the fade view shows; a fade shown while a mode is in
// force (a second "Fade") switches nothing.
#include <string>

#include "platform/scene.h"

namespace Script {

class FadeUI : public ff::Component {
 public:
  std::string msg;                    // the mode message to carry out; empty once done
  ff::Ref<ff::GameObject> rushGame;   // the clone of the rush game made for the current run

  // Binds StartGame as a named operation (what the fade's animation end calls).
  void Awake() override;
  // Each time the fade view shows: the game state's pending message.
  void OnEnable() override;

  // The fade covers the screen: switch to the mode msg names, if no mode is in force.
  void StartGame();
  // Clones the rush game for this run and hands it to the rush manager, then the mode message.
  void StartRush();
  void StartMerge();
};

}  // namespace Script
