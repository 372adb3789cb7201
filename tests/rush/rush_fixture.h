#pragma once
// A fresh installation for the rush mode's tests (tests/core/game_world_fixture.h), with the
// class-level state the rush mode adds to a new program's: the ad layer's actions and flags (the
// ground's fixture empties every installed content).
#include "ads/ad_manager.h"
#include "tests/core/game_world_fixture.h"

namespace fftest {

class RushWorldTest : public GameWorldTest {
 protected:
  void FreshProgram() override {
    GameWorldTest::FreshProgram();
    Monetize::AdManager::ResetForTests();
  }
};

}  // namespace fftest
