#pragma once
// Where the ship and the rush manager meet the rush HUD. The HUD stays in the game scene while
// a ship comes and goes with each run, and is built apart from the ship; it plugs its side in
// here when it is created (and may unplug it when destroyed). With nothing plugged in a ship
// still plays: it is moved only by direct MoveToPoint calls, and nothing is refreshed.
//
//   registerPlayer(ship)   the ship's first frame: the HUD takes the ship's object as its
//                          player (touch control and background scroll on) and sends its move
//                          vectors (MouseAction) to ship.MoveToPoint
//   removeMoveReceiver(ship)  the ship is disabled: its MoveToPoint leaves MouseAction
//   unRegisterPlayer()     the end of a run: no player, touch control and scroll off
//   updateText()           the start of a run: the two counters rewritten
//
// Main thread only; each call reaches the HUD at once.
#include <functional>

namespace Rush {

class PlayerController;

struct RushHudLink {
  inline static std::function<void(PlayerController&)> registerPlayer;
  inline static std::function<void(PlayerController&)> removeMoveReceiver;
  inline static std::function<void()> unRegisterPlayer;
  inline static std::function<void()> updateText;

  static void Reset() {
    registerPlayer = nullptr;
    removeMoveReceiver = nullptr;
    unRegisterPlayer = nullptr;
    updateText = nullptr;
  }
};

}  // namespace Rush
