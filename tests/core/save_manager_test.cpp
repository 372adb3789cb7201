/*
 * Checks that saved integers, texts and whole objects come back after the store is closed and
 * reopened on the same folder. SaveManager's static calls work on whichever store SetPrefs has
 * installed, so the fixture puts its own in place for a test and the former one back afterwards.
 */
#include <gtest/gtest.h>

#include "core/save_manager.h"
#include "platform/prefs.h"
#include "tests/support/temp_dir.h"

using Script::SaveManager;

namespace {

struct Settings {
  int volume = 5;
  std::string name = "pilot";
  // The names passed here are the keys of the stored JSON, so "volume" matches the hand-written
  // text below.
  template <class V>
  void Fields(V& v) {
    v("volume", volume);
    v("name", name);
  }
};

class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<ff::PrefStore>();
    ASSERT_TRUE(store_->Open(dir_.path().string()));
    previous_ = ff::SetPrefs(store_.get());
  }
  void TearDown() override {
    // Put the former store back before this one is destroyed, so the global pointer does not
    // dangle.
    ff::SetPrefs(previous_);
    store_.reset();
  }
  // Close and reopen the same folder: what a restart of the game sees.
  void Restart() {
    ff::SetPrefs(previous_);
    store_ = std::make_unique<ff::PrefStore>();
    ASSERT_TRUE(store_->Open(dir_.path().string()));
    ff::SetPrefs(store_.get());
  }
  // Declared first and so destroyed last, after the store that uses the folder.
  ff::test::TempDir dir_;
  std::unique_ptr<ff::PrefStore> store_;
  ff::PrefStore* previous_ = nullptr;
};

TEST_F(SaveManagerTest, ValuesSurviveARestartAndTheLastWriteWins) {
  EXPECT_EQ(SaveManager::Load("Gem"), 0);  // never written
  SaveManager::Save(7, "Gem");
  SaveManager::Save(9, "Gem");
  SaveManager::Save(std::string("123456789012"), "Money");
  EXPECT_FALSE(store_->Dirty());  // every Save is committed before it returns
  Restart();
  EXPECT_EQ(SaveManager::Load("Gem"), 9);
  EXPECT_EQ(SaveManager::GetString("Money"), "123456789012");
  EXPECT_EQ(SaveManager::Load("Money"), 0);  // a text read as an integer is absent
}

TEST_F(SaveManagerTest, ObjectFormOverwritesOnlyTheFieldsItStored) {
  Settings s;
  s.volume = 8;
  SaveManager::Save(s, "Settings");
  Restart();
  Settings back;
  back.name = "kept";
  SaveManager::Save(std::string(R"({"volume":3})"), "Partial");
  SaveManager::Load(&back, "Partial");
  EXPECT_EQ(back.volume, 3);
  EXPECT_EQ(back.name, "kept");
  SaveManager::Load(&back, "Settings");
  EXPECT_EQ(back.volume, 8);
  EXPECT_EQ(back.name, "pilot");
  Settings untouched;
  SaveManager::Load(&untouched, "Absent");
  // A null target has to be tolerated without a crash.
  SaveManager::Load<Settings>(nullptr, "Settings");
  EXPECT_EQ(untouched.volume, 5);
}

}  // namespace
