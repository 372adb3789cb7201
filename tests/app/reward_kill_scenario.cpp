// A reward on screen when the game is killed outright is offered again at the next start until
// it is claimed, and paid once: the unlock popup ("NewLock") a merge opened, and the money of a
// run's result popup ("StageOver" after a cleared stage, whose stage level and best rows are saved
// already, or "RushFinish" after an endless run).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

constexpr const char* kEnv = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";

// Plays script (which ends by waiting) on dir's data folder and kills the game with SIGKILL
// once its stdout holds `lines` lines; a game that never gets there is killed after 30 s.
test::RunResult PlayThenKill(const test::TempDir& dir, const std::string& script, int lines, const char* now,
                             const std::vector<std::string>& extra = {}) {
  std::string more;
  for (const auto& a : extra) more += " " + test::ShellQuote(a);
  const std::string data = dir.path().string();
  const std::string path = data + "/kill.script", out = data + "/kill.out", err = data + "/kill.err";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
  // The output file exists before the game starts, so the wait never reads a missing one.
  const std::string cmd = "( : >" + test::ShellQuote(out) + "; " + std::string(kEnv) + test::ShellQuote(FF_BINARY) + " --headless --data-dir " +
                          test::ShellQuote(data) + " --script " + test::ShellQuote(path) + " --seed 7 --now " + now + more +
                          " >" + test::ShellQuote(out) + " 2>" + test::ShellQuote(err) + " & pid=$!; i=0; " +
                          "while [ \"$(wc -l < " + test::ShellQuote(out) + ")\" -lt " + std::to_string(lines) +
                          " ] && [ $i -lt 600 ] && kill -0 $pid 2>/dev/null; do i=$((i+1)); sleep 0.05; done; " +
                          "kill -KILL $pid 2>/dev/null; wait $pid; echo \"exit $?\"; cat " + test::ShellQuote(out) +
                          "; cat " + test::ShellQuote(err) + " >&2 )";
  return test::RunShell(cmd, data);
}

// The unlock popup's offers at a start: its analytics event, logged by both sinks.
int UnlockOffers(const test::RunResult& r) {
  int n = 0;
  for (size_t at = r.err.find("\"name\":\"Merge Unlock\""); at != std::string::npos;
       at = r.err.find("\"name\":\"Merge Unlock\"", at + 1))
    ++n;
  return n / 2;
}

constexpr const char* kWait = "seconds 100000\n";

TEST(RewardKillScenario, AnUnlockPopupKilledOnScreenIsOfferedAgainUntilClaimedAndPaysOnce) {
  test::TempDir dir;
  // A new player merges the two level-1 items: level 2 is new, its popup opens; killed there.
  auto first = PlayThenKill(dir, std::string("until MergeUI 4\ndrag Slot0 Slot1\nuntil NewLock 2\nprefs\n") + kWait, 1,
                            "2026-12-20T10:00:00");
  test::Lines out = first.OutLines();
  ASSERT_EQ(out.size(), 2u) << first.out << first.err;
  EXPECT_EQ(out[0], "exit 137") << "killed";
  EXPECT_EQ(test::Saved(out[1])["Gem"], 0);
  EXPECT_EQ(UnlockOffers(first), 1);

  // Started again and killed again without a claim: offered again, still unpaid.
  auto second = PlayThenKill(dir, std::string("until NewLock 4\nprefs\n") + kWait, 1, "2026-12-20T10:01:00");
  out = second.OutLines();
  ASSERT_EQ(out.size(), 2u) << second.out << second.err;
  EXPECT_EQ(UnlockOffers(second), 1) << "offered again, once";
  EXPECT_EQ(test::Saved(out[1])["Gem"], 0);

  // Offered again, claimed, killed right after the claim's save.
  auto third = PlayThenKill(
      dir, std::string("until NewLock 4\nframes 15\ntap claimBtn\nseconds 0.5\ntext gemText\nprefs\n") + kWait, 2,
      "2026-12-20T10:02:00");
  out = third.OutLines();
  ASSERT_EQ(out.size(), 3u) << third.out << third.err;
  EXPECT_EQ(UnlockOffers(third), 1);
  EXPECT_EQ(out[1], "10") << "the claim paid";
  EXPECT_EQ(test::Saved(out[2])["Gem"], 10);

  // The next start offers nothing and pays nothing again.
  auto fourth = test::RunGame(dir, "until MergeUI 4\nframes 30\ntext gemText\nprefs\nquit\n", "2026-12-20T10:03:00");
  ASSERT_EQ(fourth.exitCode, 0) << fourth.err;
  out = fourth.OutLines();
  ASSERT_EQ(out.size(), 2u) << fourth.out;
  EXPECT_EQ(UnlockOffers(fourth), 0) << "not offered again";
  EXPECT_EQ(out[0], "10");
  EXPECT_EQ(test::Saved(out[1])["Gem"], 10) << "paid once";
}

TEST(RewardKillScenario, AClearedStagesRewardKilledOnScreenIsOfferedAgainUntilClaimedAndPaysOnce) {
  test::TempDir dir;
  // The top ship on a course it cannot lose: the stage is won.
  test::WriteTopShipAtStageOne(dir);
  auto run = PlayThenKill(dir,
                          std::string("until MergeUI 4\ntap startRushStage\nuntil claimBtn 240\n"
                                      "text StageOver/panel/textUI\nprefs\n") +
                              kWait,
                          2, "2026-12-20T10:00:00", test::SureWinCourse(dir));
  test::Lines out = run.OutLines();
  ASSERT_EQ(out.size(), 3u) << run.out << run.err;
  EXPECT_EQ(out[0], "exit 137") << "killed";
  EXPECT_EQ(out[1], "Success");
  auto saved = test::Saved(out[2]);
  EXPECT_EQ(saved["GameLv"], 2);
  EXPECT_EQ(saved["TopRow"], 57) << "the stage's rows are saved when it is won";
  EXPECT_EQ(saved["Money"], "1000") << "not paid yet";
  ASSERT_TRUE(saved["RunReward"].is_string()) << out[2];
  const int64_t reward = std::stoll(saved["RunReward"].get<std::string>());
  EXPECT_GT(reward, 0);

  // Started again, killed again without a claim: offered again, still unpaid.
  run = PlayThenKill(dir, std::string("until OfflineReward 4\nframes 15\ntext OfflineReward/panel/moneyText\nprefs\n") + kWait,
                     2, "2026-12-20T10:01:00");
  out = run.OutLines();
  ASSERT_EQ(out.size(), 3u) << run.out << run.err;
  EXPECT_EQ(out[1], "1.1K") << "the stage's reward";
  EXPECT_EQ(test::Saved(out[2])["Money"], "1000");

  // Claimed, killed right after the claim's save.
  run = PlayThenKill(dir, std::string("until OfflineReward 4\nframes 15\ntap claimBtn\nseconds 0.5\nprefs\n") + kWait, 1,
                     "2026-12-20T10:02:00");
  out = run.OutLines();
  ASSERT_EQ(out.size(), 2u) << run.out << run.err;
  saved = test::Saved(out[1]);
  EXPECT_EQ(saved["Money"], std::to_string(1000 + reward)) << "paid";
  EXPECT_EQ(saved["RunReward"], "0");
  EXPECT_EQ(saved["GameLv"], 2);
  EXPECT_EQ(saved["TopRow"], 57);

  // Not offered again, not paid again.
  auto next = test::RunGame(dir, "until MergeUI 4\nframes 30\nprefs\nuntil OfflineReward 1\n", "2026-12-20T10:03:00");
  EXPECT_EQ(next.exitCode, 3) << next.err;
  EXPECT_NE(next.err.find("\"OfflineReward\" not active"), std::string::npos) << next.err;
  out = next.OutLines();
  ASSERT_EQ(out.size(), 1u) << next.out;
  EXPECT_EQ(test::Saved(out[0])["Money"], std::to_string(1000 + reward)) << "paid once";
}

// Leaving a cleared stage's popup without its money takes the offer away.
TEST(RewardKillScenario, AStageRewardLeftBehindIsNotOfferedAgain) {
  test::TempDir dir;
  test::WriteTopShipAtStageOne(dir);
  auto run = test::RunGame(dir,
                           "until MergeUI 4\ntap startRushStage\nuntil claimBtn 240\nseconds 1\ntap backButton\n"
                           "until MergeUI 5\nprefs\nquit\n",
                           test::kNow, test::SureWinCourse(dir));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  test::Lines out = run.OutLines();
  ASSERT_EQ(out.size(), 1u) << run.out;
  EXPECT_EQ(test::Saved(out[0])["RunReward"], "0");
  EXPECT_EQ(test::Saved(out[0])["Money"], "1000");
  auto next = test::RunGame(dir, "until MergeUI 4\nframes 30\nuntil OfflineReward 1\n", "2026-12-20T10:03:00");
  EXPECT_EQ(next.exitCode, 3) << next.err;
}

TEST(RewardKillScenario, AnEndlessRunsRewardKilledOnScreenIsOfferedAgainUntilClaimedAndPaysOnce) {
  test::TempDir dir;
  // The first ship in an endless run, left alone: its shield goes within seconds.
  test::WriteSave(dir, {{"FirstPlay", 1},
                        {"Money", std::string("1000")},
                        {"PlayerShip", 1},
                        {"MergeBag", std::string(test::kStartingBag)}});
  auto run = PlayThenKill(dir, std::string("until MergeUI 4\ntap startRushBtn\nuntil calimBtn 240\nprefs\n") + kWait, 1,
                          "2026-12-20T10:00:00");
  test::Lines out = run.OutLines();
  ASSERT_EQ(out.size(), 2u) << run.out << run.err;
  EXPECT_EQ(out[0], "exit 137") << "killed";
  auto saved = test::Saved(out[1]);
  EXPECT_EQ(saved["Money"], "1000") << "not paid yet";
  ASSERT_TRUE(saved["RunReward"].is_string()) << out[1];
  const int64_t reward = std::stoll(saved["RunReward"].get<std::string>());
  EXPECT_GT(reward, 0);

  // Started again: offered; claimed, killed right after the claim's save.
  run = PlayThenKill(dir, std::string("until OfflineReward 4\nframes 15\ntap claimBtn\nseconds 0.5\nprefs\n") + kWait, 1,
                     "2026-12-20T10:01:00");
  out = run.OutLines();
  ASSERT_EQ(out.size(), 2u) << run.out << run.err;
  saved = test::Saved(out[1]);
  EXPECT_EQ(saved["Money"], std::to_string(1000 + reward)) << "paid";
  EXPECT_EQ(saved["RunReward"], "0");

  // Not offered again, not paid again.
  auto next = test::RunGame(dir, "until MergeUI 4\nframes 30\nprefs\nuntil OfflineReward 1\n", "2026-12-20T10:03:00");
  EXPECT_EQ(next.exitCode, 3) << next.err;
  out = next.OutLines();
  ASSERT_EQ(out.size(), 1u) << next.out;
  EXPECT_EQ(test::Saved(out[0])["Money"], std::to_string(1000 + reward)) << "paid once";
}

}  // namespace
}  // namespace ff
