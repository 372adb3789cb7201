// The video buttons as a player meets them through the real binary with the desktop's test ads
// (--ads): a video button is locked while no video has loaded and unlocks once one has; a video
// closed early leaves its button working for a retry; with no ad service a video
// press does nothing (no payout, no run ended, no video asked for), and the plain claim still
// pays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

test::RunResult Play(const test::TempDir& dir, const char* ads, const std::string& script) {
  return test::RunGame(dir, script, test::kNow, {"--ads", ads});
}

// Level 1 + level 1 merged: the unlock popup of level 2 is open.
constexpr const char* kToUnlock = "until MergeUI 6\nseconds 1\ndrag Slot0 Slot1\nuntil NewLock 2\nseconds 0.5\n";
// A video started, closed two seconds in, and a second left for the next one to load.
std::string CloseEarly(const char* button) {
  return std::string("tap ") + button + "\nseconds 2\ntap AdOverlay/closeBtn\nseconds 1\n";
}
// A video started and watched to its end.
std::string WatchThrough(const char* button) {
  return std::string("tap ") + button + "\nframes 2\nactive AdOverlay\nseconds 5.2\ntap AdOverlay/closeBtn\n";
}

TEST(VideoButtonsScenario, AfterAnUnlockVideoClosedEarlyTheRetryPays30Gems) {
  test::TempDir dir;
  auto r = Play(dir, "ready",
                std::string(kToUnlock) + CloseEarly("rvClaim") + "text gemText\nactive NewLock\n" +
                    WatchThrough("rvClaim") + "seconds 1\ntext gemText\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 5u) << r.out;
  EXPECT_EQ(out[0], "0") << "no reward for the video closed early";
  EXPECT_EQ(out[1], "true") << "the popup stays";
  EXPECT_EQ(out[2], "true") << "the retry plays a video";
  EXPECT_EQ(out[3], "30");
  EXPECT_EQ(test::Saved(out[4])["Gem"], 30);
}

// An endless run played to its end, its result popup open (the interstitial closed first when
// there are ads).
std::string ToRunResult(bool ads) {
  return std::string("until MergeUI 6\nseconds 1\ntap startRushBtn\n") +
         (ads ? "until AdOverlay 80\nseconds 2.1\ntap AdOverlay/closeBtn\nuntil calimBtn 3\n" : "until calimBtn 80\n") +
         "seconds 1\ntext RushFinish/panel/moneyText\n";
}

TEST(VideoButtonsScenario, AfterARunsVideoClosedEarlyTheRetryDoublesTheReward) {
  test::TempDir dir;
  auto r = Play(dir, "ready",
                ToRunResult(true) + CloseEarly("rvBtn") + "active RushFinish\n" + WatchThrough("rvBtn") +
                    "until MergeUI 5\ntext moneyText\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 5u) << r.out;
  const int64_t reward = std::stoll(out[0]);
  EXPECT_GT(reward, 0);
  EXPECT_EQ(out[1], "true") << "the popup stays after the early close: nothing paid, the run not ended";
  EXPECT_EQ(out[2], "true") << "the retry plays a video";
  // A new player's 200, then twice the reward, once.
  EXPECT_EQ(out[3], std::to_string(200 + 2 * reward));
  EXPECT_EQ(test::Saved(out[4])["Money"], std::to_string(200 + 2 * reward));
}

int Occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

TEST(VideoButtonsScenario, WithNoAdServiceARunsVideoPressDoesNothingAndThePlainClaimPays) {
  test::TempDir dir;
  auto r = Play(dir, "off",
                ToRunResult(false) + "tap rvBtn\nseconds 2\nactive RushFinish\nactive RushUI\n"
                                     "tap calimBtn\nuntil MergeUI 5\ntext moneyText\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 5u) << r.out;
  const int64_t reward = std::stoll(out[0]);
  EXPECT_GT(reward, 0);
  EXPECT_EQ(out[1], "true") << "the popup stays: nothing paid, the run not ended";
  EXPECT_EQ(out[2], "true") << "still in the rush mode";
  EXPECT_EQ(out[3], std::to_string(200 + reward)) << "the plain reward, once";
  EXPECT_EQ(test::Saved(out[4])["Money"], std::to_string(200 + reward));
  EXPECT_EQ(Occurrences(r.err, R"("name":"Show Ad Rv","sdk":"analytics")"), 0) << "no video was asked for";
}

TEST(VideoButtonsScenario, WithNoAdServiceTheUnlockVideoPressDoesNothingAndThePlainClaimPays) {
  test::TempDir dir;
  auto r = Play(dir, "off",
                std::string(kToUnlock) + "tap rvClaim\nseconds 1\nactive NewLock\ntext gemText\n"
                                         "tap claimBtn\nseconds 0.5\ntext gemText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "true");
  EXPECT_EQ(out[1], "0");
  EXPECT_EQ(out[2], "10") << "the plain claim's gems";
  EXPECT_EQ(Occurrences(r.err, R"("name":"Show Ad Rv","sdk":"analytics")"), 0) << "no video was asked for";
}

TEST(VideoButtonsScenario, WhileNoVideoHasLoadedTheUnlockVideoIsLockedAndTheClaimStillPays) {
  test::TempDir dir;
  // fail: every load fails, no video is ever ready.
  auto r = Play(dir, "fail",
                std::string(kToUnlock) + "tap rvClaim\nseconds 1\nactive NewLock\ntext gemText\n"
                                         "tap claimBtn\nseconds 0.5\ntext gemText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "true") << "a locked button takes no press: the popup stays";
  EXPECT_EQ(out[1], "0");
  EXPECT_EQ(out[2], "10") << "the plain claim's gems";
  EXPECT_EQ(r.err.find("RV Fail:"), std::string::npos) << "the press reached nothing";
  EXPECT_EQ(Occurrences(r.err, R"("name":"Show Ad Rv","sdk":"analytics")"), 0);
}

TEST(VideoButtonsScenario, TheUnlockVideoUnlocksOnceAVideoHasLoaded) {
  test::TempDir dir;
  // slow: the SDK starts six seconds in, its first video is there twelve seconds later; the first
  // press comes after the start, while the video loads.
  auto r = Play(dir, "slow",
                std::string(kToUnlock) + "seconds 6\ntap rvClaim\nseconds 1\nactive NewLock\nseconds 14\n" + WatchThrough("rvClaim") +
                    "seconds 1\ntext gemText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "true") << "locked before the video has loaded: the press reached nothing";
  EXPECT_EQ(out[1], "true") << "unlocked once it has: the video plays";
  EXPECT_EQ(out[2], "30");
}

}  // namespace
}  // namespace ff
