// The player is told once when progress stops being saved and once when it is saved again: the
// save manager reads the store's state every frame and shows a toast on each change.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/view.h"
#include "tests/core/game_world_fixture.h"

namespace fftest {
namespace {

class SaveNoticeTest : public GameWorldTest {
 protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    world_->CreateObject("SaveManager")->AddComponent<SaveManager>();
    views_ = ff::ViewSystem::Instance();
  }
  std::string Toast() const {
    const auto shown = views_->CurrentToast();
    return shown.visible ? std::string(shown.text) : std::string();
  }
  // A data folder that cannot be one (a file stands in its place): no database at all.
  void OpenWhereNothingCanBeSaved() {
    const std::string file = (dir_.path() / "not-a-folder").string();
    std::ofstream(file) << "x";
    store_->Close();
    EXPECT_FALSE(store_->Open(file));
  }
  ff::ViewSystem* views_ = nullptr;
};

TEST_F(SaveNoticeTest, OneToastWhenSavingStopsAndOneWhenItWorksAgain) {
  ff::Log::StartCapture();
  world_->Frame(0.1f);
  EXPECT_EQ(Toast(), "") << "saving works: nothing to tell";

  OpenWhereNothingCanBeSaved();
  world_->Frame(0.1f);
  EXPECT_EQ(Toast(), SaveManager::kNotSavedText);
  EXPECT_TRUE(ff::Log::Captured(std::string("Saving: ") + SaveManager::kNotSavedText));
  // Saves that keep failing add no further notice.
  for (int i = 0; i < 3; ++i) {
    SaveManager::Save(i, "Money");
    world_->Frame(2.f);
  }
  EXPECT_EQ(Toast(), "") << "the notice came again";
  EXPECT_EQ(SaveManager::Load("Money"), 2) << "the latest value is kept in memory";

  store_->Close();
  ASSERT_TRUE(store_->Open(dir_.path().string()));
  SaveManager::Save(3, "Money");
  world_->Frame(0.1f);
  EXPECT_EQ(Toast(), SaveManager::kSavedAgainText);
  world_->Frame(SaveManager::kNoticeSeconds + 1);
  world_->Frame(0.1f);
  EXPECT_EQ(Toast(), "");
  ff::Log::StopCapture();
}

}  // namespace
}  // namespace fftest
