// The device id the house-ad requests carry: made once from the system's entropy, kept in the
// save, and never a draw of the game's own generator.
#include <gtest/gtest.h>

#include <regex>

#include "platform/random.h"
#include "platform/system.h"
#include "tests/core/game_world_fixture.h"

namespace fftest {
namespace {

using DeviceIdTest = GameWorldTest;

// Version 4 form: the third group starts with 4 and the fourth with 8, 9, a or b. Letters must be
// lower case, so the upper-case id tried further down counts as no id.
const std::regex kUuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

void MakeSaveManager(ff::World& world) {
  world.CreateObject("SaveManager")->AddComponent<SaveManager>();
}

TEST_F(DeviceIdTest, MadeAtTheFirstStartKeptInTheSaveAndHandedToTheFacts) {
  EXPECT_FALSE(SaveManager::HasKey("DeviceId"));
  MakeSaveManager(*world_);
  ASSERT_TRUE(SaveManager::HasKey("DeviceId"));
  const std::string id = SaveManager::GetString("DeviceId");
  EXPECT_TRUE(std::regex_match(id, kUuid4)) << id;
  EXPECT_EQ(ff::System::Facts().deviceId, id);
  EXPECT_EQ(SaveManager::DeviceId(), id);

  Restart();
  ff::DeviceFacts cleared = ff::System::Facts();
  // Emptied so that the id found below must come from the new SaveManager and cannot be left over
  // from the first start.
  cleared.deviceId.clear();
  ff::System::SetFacts(cleared);
  MakeSaveManager(*world_);
  EXPECT_EQ(ff::System::Facts().deviceId, id) << "the same id on every later start";
  EXPECT_EQ(SaveManager::GetString("DeviceId"), id);
}

TEST_F(DeviceIdTest, TwoSavesGetDifferentIds) {
  const std::string a = SaveManager::DeviceId();
  // Wipes the save, so the second call has to make an id instead of finding one.
  ff::Prefs().DeleteAll();
  ff::Prefs().Save();
  const std::string b = SaveManager::DeviceId();
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::regex_match(b, kUuid4)) << b;
}

TEST_F(DeviceIdTest, ASavedValueThatIsNoIdIsReplacedWithALogLine) {
  for (const char* bad : {"", "not-an-id", "1F0C2D3E-4A5B-4C6D-8E7F-001122334455", "1f0c2d3e4a5b4c6d8e7f001122334455"}) {
    SCOPED_TRACE(bad);
    SaveManager::Save(bad, "DeviceId");
    // Starts after the bad value is saved, so the one line counted comes from DeviceId() replacing
    // it.
    ff::Log::StartCapture();
    const std::string id = SaveManager::DeviceId();
    const auto lines = ff::Log::StopCapture();
    EXPECT_TRUE(std::regex_match(id, kUuid4)) << id;
    EXPECT_EQ(SaveManager::GetString("DeviceId"), id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("DeviceId"), std::string::npos) << lines[0];
  }
  SaveManager::Save(7, "DeviceId");  // an integer under the key
  EXPECT_TRUE(std::regex_match(SaveManager::DeviceId(), kUuid4));
}

TEST_F(DeviceIdTest, MakingItLeavesTheGamesDrawsAsTheyWere) {
  ff::Random::Seed(1234);
  std::vector<int> expected;
  for (int i = 0; i < 8; ++i) expected.push_back(ff::Random::Range(0, 1000000));
  // Replays the same seed with the SaveManager made between the first and second draws. An id that
  // used this generator would shift the later seven, and the lists would differ.
  ff::Random::Seed(1234);
  std::vector<int> got;
  got.push_back(ff::Random::Range(0, 1000000));
  MakeSaveManager(*world_);
  // Had no id been made, the equal lists would prove nothing.
  ASSERT_TRUE(SaveManager::HasKey("DeviceId"));
  for (int i = 1; i < 8; ++i) got.push_back(ff::Random::Range(0, 1000000));
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace fftest
