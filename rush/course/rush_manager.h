#pragma once
// The long-lived bookkeeper of the rush, as far as the modes need it today: the clone of the
// current run, the best run ("TopRow") and the way back to the merge mode at game over. The
// queue of rows, the registrations of the run's parts and the end-of-run flow come with the rush
// course.
#include <cstdint>

#include "core/order.h"
#include "core/singleton.h"
#include "platform/scene.h"

namespace Rush {

class RushManager : public Singleton<RushManager> {
 public:
  ff::Ref<ff::GameObject> rushGame;  // the current run's clone; destroyed at game over
  int32_t rowPass = 0;               // rows that have passed the ship in this run

  int ExecutionOrder() const override { return Script::order::RushManager; }

  void RegisterRushGame(ff::GameObject* game) { rushGame = ff::Ref<ff::GameObject>(game); }

  // The most rows passed in any run: saved "TopRow", 0 when absent.
  int32_t TopRowPass();
  void SetTopRowPass(int32_t v);

  // Leaves the run: best run and resources saved, the rush view hidden, the fade back to the
  // merge mode started, the clone destroyed.
  void GameOver();

 private:
  int32_t topRowPass = 0;
};

}  // namespace Rush
