#pragma once
// A fresh installation for the rush mode's tests (tests/core/game_world_fixture.h), with the
// class-level state the rush mode adds to a new program's: its installed contents (course,
// HUD, the props at the lane's sides) and the ad layer's actions and flags.
#include "ads/ad_manager.h"
#include "props/props_content.h"
#include "rush/course/rush_content.h"
#include "rush/ship/hud_content.h"
#include "tests/core/game_world_fixture.h"

namespace fftest {

class RushWorldTest : public GameWorldTest {
 protected:
  void FreshProgram() override {
    GameWorldTest::FreshProgram();
    Monetize::AdManager::ResetForTests();
    Rush::InstallRushContent(nullptr);
    Rush::InstallRushHudContent(nullptr);
    Props::InstallPropsContent(nullptr);
  }
};

}  // namespace fftest
