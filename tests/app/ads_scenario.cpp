// The ads as a player meets them, through the real binary with the desktop's test-ad SDK
// (--ads): the unlock popup's video, closed early or watched through; every load failing and
// retried; the interstitial after a run, whose close opens the result popup; the run's reward
// doubled by a video; a banner asked for before the SDK started; and the refused mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// Runs the game once at a fixed clock with the given ad mode. The tests then read the process from
// outside: each active, text or prefs command in the script gives one line of output, so an index
// into those lines is a position among those commands, while the log is searched in the error
// text.
test::RunResult Play(const test::TempDir& dir, const char* ads, const std::string& script) {
  return test::RunGame(dir, script, test::kNow, {"--ads", ads});
}

// Counts matches that do not overlap, since the search resumes after the whole needle: "aa" is
// found once in "aaa". The needle must not be empty, or the position would never move on.
int Occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// The analytics SDK's copy of an event as the log shows it.
std::string Event(const std::string& name) { return R"("name":")" + name + R"(","sdk":"analytics","time":)"; }

// Level 1 + level 1 merged: the unlock popup of level 2 is open.
constexpr const char* kToUnlock = "until MergeUI 6\nseconds 1\ndrag Slot0 Slot1\nuntil NewLock 2\nseconds 0.5\n";

TEST(AdsScenario, AVideoWatchedThroughOnTheUnlockPopupPays30GemsOnce) {
  test::TempDir dir;
  // The 5.2 seconds outlast the five-second countdown, so the close comes after the reward is
  // earned. The second reading of the gems, three seconds later, would show a payment made twice.
  auto r = Play(dir, "ready",
                std::string(kToUnlock) +
                    "tap rvClaim\nframes 2\nactive AdOverlay\ntext AdOverlay/countdown\n"
                    // Watched through: the reward comes at the end of the countdown.
                    "seconds 5.2\ntext AdOverlay/countdown\ntap AdOverlay/closeBtn\nseconds 0.5\n"
                    "active AdOverlay\ntext gemText\nseconds 3\ntext gemText\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 7u) << r.out;
  EXPECT_EQ(out[0], "true") << "the video covers the game";
  EXPECT_EQ(out[1], "Reward in 5 s");
  EXPECT_EQ(out[2], "Reward earned!");
  EXPECT_EQ(out[3], "false") << "closed";
  EXPECT_EQ(out[4], "30");
  EXPECT_EQ(out[5], "30") << "paid once";
  EXPECT_EQ(test::Saved(out[6])["Gem"], 30);
  // Counting the analytics copy alone makes one event one match, whatever the other service logs.
  EXPECT_EQ(Occurrences(r.err, Event("OnRewardedAdReceivedRewardEvent")), 1) << r.err;
  EXPECT_EQ(Occurrences(r.err, "RV :30"), 1);
  EXPECT_EQ(Occurrences(r.err, Event("OnRewardedAdDismissedEvent")), 1);
}

TEST(AdsScenario, AVideoClosedEarlyPaysNothingAndThePopupStays) {
  test::TempDir dir;
  // The video is closed two seconds into its five, and the six seconds that follow run past the
  // moment the countdown would have ended. A reward still pending after the close would show in
  // the gem text.
  auto r = Play(dir, "ready",
                std::string(kToUnlock) +
                    "tap rvClaim\nseconds 2\ntap AdOverlay/closeBtn\nseconds 6\n"
                    "active AdOverlay\nactive NewLock\ntext gemText\nprefs\n"
                    // The plain claim still pays its own gems.
                    "tap claimBtn\nseconds 0.5\ntext gemText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 5u) << r.out;
  EXPECT_EQ(out[0], "false");
  EXPECT_EQ(out[1], "true") << "no reward: the popup is still there";
  EXPECT_EQ(out[2], "0");
  // The save may lack the key or hold 0; both count as unpaid.
  EXPECT_FALSE(test::Saved(out[3]).contains("Gem") && test::Saved(out[3])["Gem"] != 0);
  EXPECT_EQ(out[4], "10");
  EXPECT_EQ(Occurrences(r.err, Event("OnRewardedAdReceivedRewardEvent")), 0) << r.err;
  EXPECT_NE(r.err.find("rewarded video closed early, no reward"), std::string::npos);
}

TEST(AdsScenario, WhenEveryLoadFailsTheLockedVideoClaimPaysNothingAndTheRetriesAreLogged) {
  test::TempDir dir;
  auto r = Play(dir, "fail", std::string(kToUnlock) + "tap rvClaim\nseconds 0.5\ntext gemText\nprefs\nseconds 12\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[0], "0") << "no video could be shown: nothing paid";
  EXPECT_EQ(test::Saved(out[1])["Gem"], 0);
  // No video ever loads, so the video claim stays locked: the tap reaches no request at all.
  EXPECT_EQ(r.err.find("RV Fail:0"), std::string::npos) << "a locked video button took the tap";
  // Both formats fail and retry after 2, 4, 8 s, each reporting the count before its failure.
  for (const char* n : {"0", "1", "2"}) {
    EXPECT_NE(r.err.find(std::string("\"value\":\"Rewarded ad failed to load. RetryAttempt : ") + n + "\""),
              std::string::npos)
        << n << "\n"
        << r.err;
    EXPECT_NE(r.err.find(std::string("\"value\":\"Interstitial ad failed to load. RetryAttempt : ") + n + "\""),
              std::string::npos)
        << n;
  }
  EXPECT_EQ(r.err.find("OnRewardedAdLoadedEvent"), std::string::npos);
  EXPECT_EQ(r.err.find("test ads: rewarded video shown"), std::string::npos);
}

// The rush buttons sit above the banner's strip: a tap on their centre starts the run while the
// banner shows.
constexpr const char* kEndlessRush = "tap startRushBtn\n";

TEST(AdsScenario, TheInterstitialAfterARunIsShownAndItsCloseOpensTheResultPopup) {
  test::TempDir dir;
  // The banner is tapped before the run starts, and RushUI must still be inactive a second later.
  // The close button is read twice, at once and after 2.1 seconds, on either side of its
  // two-second delay. Waiting for calimBtn after the close ties the result popup to the
  // interstitial being dismissed.
  auto r = Play(dir, "ready",
                std::string("until MergeUI 6\nseconds 1\nactive Banner\ntap Banner\nseconds 1\nactive RushUI\n") +
                    kEndlessRush +
                    "until RushUI 2\nuntil AdOverlay 80\nactive AdOverlay/countdown\nactive AdOverlay/closeBtn\n"
                    "seconds 2.1\nactive AdOverlay/closeBtn\ntap AdOverlay/closeBtn\nuntil calimBtn 3\n"
                    "active AdOverlay\ntext RushFinish/panel/moneyText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 7u) << r.out;
  EXPECT_EQ(out[0], "true") << "the banner is up on the merge screen";
  EXPECT_EQ(out[1], "false") << "a tap on the banner starts nothing of the game's";
  EXPECT_EQ(out[2], "false") << "an interstitial has no countdown";
  EXPECT_EQ(out[3], "false") << "no close for its first two seconds";
  EXPECT_EQ(out[4], "true");
  EXPECT_EQ(out[5], "false");
  EXPECT_NE(out[6], "0") << "the result popup shows the run's reward";
  const size_t shown = r.err.find("test ads: interstitial shown");
  const size_t hidden = r.err.find("\"name\":\"OnInterstitialDismissedEvent\"");
  ASSERT_NE(shown, std::string::npos);
  ASSERT_NE(hidden, std::string::npos);
  // A missing event makes find return npos, the largest size_t, so this comparison fails on
  // absence as well as on wrong order.
  EXPECT_LT(r.err.find("\"name\":\"Show Ad Int\""), hidden);
  EXPECT_LT(shown, hidden);
}

TEST(AdsScenario, ARunsRewardDoubledByAWatchedVideoPaysTwiceTheReward) {
  test::TempDir dir;
  // The interstitial has to be closed first, as the result popup with rvBtn opens only after it.
  // The run's reward is read from the popup before the video, because the final balance is worked
  // out from it.
  auto r = Play(dir, "ready",
                std::string("until MergeUI 6\nseconds 1\n") + kEndlessRush +
                    "until AdOverlay 80\nseconds 2.1\ntap AdOverlay/closeBtn\nuntil calimBtn 3\nseconds 1\n"
                    "text RushFinish/panel/moneyText\ntext moneyText\n"
                    "tap rvBtn\nframes 2\nactive AdOverlay/countdown\nseconds 5.2\ntap AdOverlay/closeBtn\n"
                    "until MergeUI 5\ntext moneyText\nprefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 5u) << r.out;
  // The reward depends on how the run went, so it is taken from the label rather than fixed; stoll
  // throws, and so fails the test, if the label does not begin with a number.
  const int64_t reward = std::stoll(out[0]);
  EXPECT_GT(reward, 0) << "rows passed";
  EXPECT_EQ(out[2], "true") << "the video plays";
  // 200 is the balance before the reward. A reward of 35 must end at 270: 235 would mean no
  // doubling, and 305 a plain payment on top of the doubled one.
  EXPECT_EQ(out[3], std::to_string(200 + 2 * reward)) << "twice the reward, once";
  // Money is saved as text, so the expected value is a string, unlike the integer Gem.
  EXPECT_EQ(test::Saved(out[4])["Money"], std::to_string(200 + 2 * reward));
  EXPECT_EQ(Occurrences(r.err, Event("OnRewardedAdReceivedRewardEvent")), 1);
}

TEST(AdsScenario, ABannerAskedForBeforeTheSdkStartedShowsOnceItHas) {
  test::TempDir dir;
  // slow: the SDK reports its start six seconds in, after the loading screen's hand-over.
  auto r = Play(dir, "slow", "until MergeUI 6\nactive MergeUI\nuntil Banner 8\nactive Banner\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[1], "true");
  EXPECT_EQ(out[0], "true");
  const size_t asked = r.err.find("Sdk Init fail!");
  ASSERT_NE(asked, std::string::npos) << "the hand-over asked before the start";
  EXPECT_LT(asked, r.err.find("OnInterstitialLoadedEvent")) << "asked before the SDK had started";
}

TEST(AdsScenario, OffIsNoSdkAtAllAndAnUnknownModeIsRefused) {
  {
    test::TempDir dir;
    auto r = Play(dir, "off", "until MergeUI 6\nseconds 1\nactive Banner\n");
    // A hidden object makes active print false and the run goes on; a name that matches no object
    // at all stops the script with an error. The exit code therefore tells a hidden banner from
    // one that was never made.
    EXPECT_NE(r.exitCode, 0) << "no banner object exists without an SDK";
    EXPECT_NE(r.err.find("no object named \"Banner\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ads: no ad SDK on this host"), std::string::npos);
    EXPECT_NE(r.err.find("Sdk Init fail!"), std::string::npos);
  }
  {
    test::TempDir dir;
    // The script only quits, because the option is refused before any of it can run.
    auto r = Play(dir, "sometimes", "quit\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--ads wants ready, slow, fail or off, got \"sometimes\""), std::string::npos) << r.err;
  }
}

TEST(AdsScenario, TheContentCanChooseTheTestAdsWhenNoOptionIsGiven) {
  test::TempDir dir;
  const std::filesystem::path content = dir.path() / "content";
  // The mode is edited in a copy, so the content folder in the source tree stays as it is for the
  // other tests.
  std::filesystem::copy(std::filesystem::path(FF_SOURCE_DIR) / "content", content,
                        std::filesystem::copy_options::recursive);
  nlohmann::json ads;
  // The temporary stream closes at the end of the statement, before the same file is opened again
  // for writing.
  std::ifstream(content / "ads.json") >> ads;
  ads["TestAds"]["mode"] = "ready";
  std::ofstream(content / "ads.json") << ads.dump(2);
  auto r = test::RunGame(dir, "until MergeUI 6\nseconds 1\nactive Banner\n", test::kNow, {"--content", content.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.OutLines(), Lines{"true"});
  EXPECT_NE(r.err.find("test ads: ready"), std::string::npos);
  // The option still wins.
  test::TempDir other;
  // A second temporary folder gives this run a save of its own, while the edited content still
  // asks for the ready mode; only the option can turn the ads off.
  auto off = test::RunGame(other, "until MergeUI 6\nseconds 1\nquit\n", test::kNow,
                           {"--content", content.string(), "--ads", "off"});
  ASSERT_EQ(off.exitCode, 0) << off.err;
  EXPECT_EQ(off.err.find("test ads:"), std::string::npos);
}

}  // namespace
}  // namespace ff
