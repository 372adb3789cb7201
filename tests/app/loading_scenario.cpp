// fleetforge from a fresh data folder: the loading screen fills its bar to 100% and hands over to
// the merge screen, once, sending "Show Ad Bn" once; the first start grants 200, saves it and
// opens no popup.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// The percentage a `text loadText` line shows; -1 for anything else.
int Percent(const std::string& line) {
  if (line.empty() || line.back() != '%') return -1;
  try {
    return std::stoi(line.substr(0, line.size() - 1));
  } catch (...) {
    return -1;
  }
}

TEST(LoadingScenario, TheBarFillsToFullWithinOneToThreeSecondsThenHandsOver) {
  for (const char* seed : {"1", "2", "3"}) {
    test::TempDir dir;
    // Frames of a twentieth of a second; the bar is read after each one until it is gone.
    constexpr float kDt = 0.05f;
    std::string script = "text loadText\n";
    for (int i = 0; i < 100; ++i) script += "frames 1\ntext loadText\n";
    auto r = test::RunScript(dir.path().string(), script,
                             {"--seed", seed, "--now", test::kNow, "--frame-time", "0.05"});
    // The run stops where the loading screen has gone: the line after the last reading.
    ASSERT_EQ(r.exitCode, 3) << r.err;
    ASSERT_NE(r.err.find("no active object named \"loadText\""), std::string::npos) << r.err;
    Lines out = r.OutLines();
    ASSERT_GE(out.size(), 3u) << r.out;
    EXPECT_EQ(out.front(), "0%") << "before the first frame";
    int last = -1, filling = 0, full = 0;
    for (const auto& line : out) {
      const int p = Percent(line);
      ASSERT_GE(p, 0) << line;
      ASSERT_LE(p, 100) << line;
      EXPECT_GE(p, last) << "the bar never goes back";
      last = p;
      (p < 100 ? filling : full) += 1;
    }
    EXPECT_EQ(out.back(), "100%") << "seed " << seed;
    // Filling takes the authored 2 s times 0.5 to 1.5; the scene is in a frame or two later.
    EXPECT_GE((filling - 1) * kDt, 1.f - kDt - 1e-3f) << "seed " << seed;
    EXPECT_LE((filling - 1) * kDt, 3.f + kDt) << "seed " << seed;
    EXPECT_LE(full, 3) << "the game scene comes in as soon as the bar is full";

    // The banner's event went out once per analytics service, after the bar was full.
    size_t events = 0;
    for (size_t at = r.err.find("\"Show Ad Bn\""); at != std::string::npos; at = r.err.find("\"Show Ad Bn\"", at + 1))
      ++events;
    EXPECT_EQ(events, 2u) << r.err;
  }
}

TEST(LoadingScenario, TheMergeScreenFollowsWithinTheLoadingTime) {
  test::TempDir dir;
  auto r = test::RunGame(dir, "until MergeUI 3.2\nactive MergeUI\nactive RushUI\nactive StartUI\ntext lvText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.OutLines(), (Lines{"true", "false", "false", "1"}));
}

TEST(LoadingScenario, TheFirstStartGrants200SavesItAndOpensNoPopup) {
  test::TempDir dir;
  auto r = test::RunGame(dir, "until MergeUI 4\nframes 10\ntext moneyText\ntext gemText\nprefs\n"
                              // A popup would catch this press: the purchase goes through.
                              "tap buyButton\ntext moneyText\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0], "200");
  EXPECT_EQ(out[1], "0");
  auto saved = test::Saved(out[2]);
  EXPECT_EQ(saved["Money"], "200");
  EXPECT_EQ(saved["FirstPlay"], 1);
  EXPECT_EQ(saved["MergeBag"].is_null() ? std::string(test::kStartingBag) : saved["MergeBag"].get<std::string>(),
            test::kStartingBag);
  EXPECT_EQ(out[3], "100");
  EXPECT_EQ(r.err.find("Offline Reward"), std::string::npos) << "no return reward on a first start";

  // Started again (the first was killed): the 200 came once; the purchase was kept.
  auto again = test::RunGame(dir, "until MergeUI 4\ntext moneyText\n", "2026-12-20T10:01:00");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "100\n");
}

}  // namespace
}  // namespace ff
