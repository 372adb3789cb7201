#pragma once
// The game scene's tests on the shipped content: the economy's and the scene's content
// installed from content/, the clock started at a fixed moment, no input held.
#include <memory>
#include <string>

#include "core/game_content.h"
#include "core/scene_content.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "tests/merge/economy_fixture.h"

namespace fftest {

inline const ff::DateTime kShippedStart = *ff::DateTime::Make(2026, 12, 20, 10, 0, 0);

class ShippedSceneTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    auto shipped = std::make_shared<GameContent>();
    std::string error;
    ASSERT_TRUE(LoadContent(std::string(FF_SOURCE_DIR) + "/content", shipped.get(), &error)) << error;
    content_ = shipped;
    InstallContent(content_);
    auto scene = std::make_shared<SceneContent>();
    ASSERT_TRUE(LoadSceneContent(std::string(FF_SOURCE_DIR) + "/content", scene.get(), &error)) << error;
    InstallSceneContent(scene);
    ff::Clock::SetStart(kShippedStart);
    ff::Input::Reset();
  }
  void TearDown() override {
    EconomyTest::TearDown();
    ff::Clock::StartFromSystem();
    ff::Input::Reset();
  }
};

}  // namespace fftest
