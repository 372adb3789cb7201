/*
 * Checks that one tracking call reaches both an attribution and an analytics service, and that the
 * analytics SDK starts only after a start-up check that finds a usable data folder. The fixture
 * points the process-wide data folder at a temporary one before each test and puts the old one
 * back afterwards; the event test then reads the JSON lines written there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ads/analytics_sdk.h"
#include "ads/firebase_manager.h"
#include "ads/tracking_proxy.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "tests/support/temp_dir.h"

namespace {

class TrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::Log::SetStderr(false);
    previousDir_ = ff::App::DataDir();
    ff::App::SetDataDir(dir_.path().string());
    // The flag is static, so a start made by one test would otherwise still show in the next.
    Tracking::AnalyticsSdk::started = false;
  }
  void TearDown() override {
    ff::App::SetDataDir(previousDir_);
    ff::Log::SetStderr(true);
  }
  // Rereads the file from its beginning, so a later call also returns the earlier events; a line
  // that is not JSON makes parse throw and fails the test.
  std::vector<nlohmann::json> Lines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_.File("events.jsonl"));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  ff::test::TempDir dir_;
  std::string previousDir_;
};

TEST_F(TrackingTest, EveryEventReachesBothServicesUnchanged) {
  ff::Clock::SetStart(*ff::DateTime::Make(2026, 12, 20, 10, 0, 0));
  ff::Log::StartCapture();
  Tracking::TrackingProxy::Track("Offline Reward", "mins:90");
  Tracking::TrackingProxy::Track("Level_Archieved_3", "");
  EXPECT_TRUE(ff::Log::Captured("Offline Reward"));
  ff::Log::StopCapture();
  const auto lines = Lines();
  // Two calls times two services: the attribution copy comes first, so indexes 1 and 3 hold the
  // analytics copies.
  ASSERT_EQ(lines.size(), 4u);
  const char* sdks[] = {"attribution", "analytics", "attribution", "analytics"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i]["sdk"], sdks[i]);
    EXPECT_EQ(lines[i]["time"], "2026-12-20T10:00:00");
  }
  EXPECT_EQ(lines[1]["name"], "Offline Reward");
  EXPECT_EQ(lines[1]["value"], "mins:90");
  EXPECT_EQ(lines[3]["name"], "Level_Archieved_3");
  EXPECT_EQ(lines[3]["value"], "") << "an empty value is still sent";
  Tracking::TrackingProxy::Track("Show Ad Rv", "number:2");
  EXPECT_EQ(Lines().size(), 6u) << "appended, and on disk at once";
}

TEST_F(TrackingTest, StartUpCheckStartsTheSdkInAWritableDataFolder) {
  ff::World world;
  auto* fm = world.CreateObject("Firebase")->AddComponent<Tracking::FirebaseManager>();
  fm->WaitForCheck();
  EXPECT_TRUE(Tracking::AnalyticsSdk::Started());
}

TEST_F(TrackingTest, FailedStartUpCheckOnlyLogsAnError) {
  ff::App::SetDataDir(dir_.File("missing"));
  ff::Log::StartCapture();
  {
    ff::World world;
    auto* fm = world.CreateObject("Firebase")->AddComponent<Tracking::FirebaseManager>();
    fm->WaitForCheck();
  }
  EXPECT_TRUE(ff::Log::Captured("dependencies: UnavailableMissing"));
  ff::Log::StopCapture();
  EXPECT_FALSE(Tracking::AnalyticsSdk::Started());
}

}  // namespace
