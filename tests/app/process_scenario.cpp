// The program as a process among others: one copy per data folder, and an orderly quit on the
// signals a desktop or a terminal sends.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/game_run.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

// Every file of a folder with its bytes and its last write: a copy that only reads leaves it equal.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    out[e.path().filename().string()] =
        std::to_string(e.last_write_time().time_since_epoch().count()) + "|" + bytes.str();
  }
  return out;
}

std::string LastPrefsLine(const std::string& out) {
  std::string last;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l.front() == '{') last = l;
  return last;
}

// How a second copy is started on a folder another copy is playing on.
struct SecondCopy {
  const char* name;
  bool checkContent;
};

TEST(ProcessScenario, ASecondCopyOnTheSameDataFolderIsRefusedAndTouchesNothing) {
  const SecondCopy cases[] = {{"a scripted game", false}, {"a content check", true}};
  for (const auto& c : cases) {
    test::TempDir dir, other;
    const std::string data = dir.path().string();
    // The first copy plays until the merge screen, then waits for its next script line.
    test::Background first(test::HeadlessArgs(data, {"--seed", "7", "--now", test::kNow}), other.path().string());
    ASSERT_TRUE(first.started());
    first.Send("until MergeUI 5\ntap buyButton\nprefs\n");
    ASSERT_TRUE(first.WaitForOut("MergeBag", 30)) << c.name << "\n" << first.Err();
    const auto before = Snapshot(dir.path());

    test::RunResult second;
    if (c.checkContent) {
      second = test::RunShell(test::ShellQuote(FF_BINARY) + " --check-content --data-dir " + test::ShellQuote(data),
                              other.path().string());
    } else {
      test::TempDir scriptDir;
      second = test::RunScript(scriptDir.path().string(),
                               "until MergeUI 5\ntap buyButton\ntap buyButton\ntap buyButton\nquit\n",
                               {"--data-dir", data, "--seed", "7", "--now", test::kNow});
    }
    EXPECT_NE(second.exitCode, 0) << c.name;
    EXPECT_NE(second.err.find("the data folder \"" + data + "\" is in use by another copy of Fleetforge"),
              std::string::npos)
        << c.name << "\n" << second.err;
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << c.name << "\n" << second.err;
    EXPECT_TRUE(Snapshot(dir.path()) == before) << c.name << ": the second copy changed the data folder";

    // The first goes on and saves as if alone.
    first.Send("seconds 1\nquit\n");
    EXPECT_EQ(first.Wait(30), 0) << c.name << "\n" << first.Err();
    // Once it has quit, the folder is free for the next start, which finds the first copy's bag.
    test::TempDir scriptDir;
    auto next = test::RunScript(scriptDir.path().string(), "prefs\nquit\n", {"--data-dir", data});
    ASSERT_EQ(next.exitCode, 0) << c.name << "\n" << next.err;
    auto saved = test::Saved(LastPrefsLine(next.out));
    EXPECT_EQ(saved.value("MergeBag", ""), "1,1,1,0,0,0,0,0,0,0,0,0,") << c.name << "\n" << next.out;
    EXPECT_TRUE(saved.contains("QuitDate")) << c.name;
  }
}

// How the game is busy when the signal comes.
struct Busy {
  const char* name;
  const char* lines;  // after the merge screen is up and the save printed
  bool clockRuns;     // game time passes until the signal
};

TEST(ProcessScenario, SigtermAndSigintQuitInOrderWithinASecond) {
  const Busy busy[] = {{"in a long seconds line", "seconds 100000\nquit\n", true},
                       {"waiting for its next script line", "", false}};
  for (int sig : {SIGTERM, SIGINT}) {
    for (const auto& b : busy) {
      const std::string what = std::string(sig == SIGTERM ? "SIGTERM " : "SIGINT ") + b.name;
      test::TempDir dir, other;
      const std::string data = dir.path().string();
      test::Background game(test::HeadlessArgs(data, {"--seed", "7", "--now", test::kNow}), other.path().string());
      ASSERT_TRUE(game.started());
      game.Send("until MergeUI 5\ntap buyButton\nprefs\n");
      ASSERT_TRUE(game.WaitForOut("MergeBag", 30)) << what << "\n" << game.Err();
      const auto atSignal = test::Saved(LastPrefsLine(game.Out()));
      game.Send(b.lines);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const auto sent = std::chrono::steady_clock::now();
      game.Signal(sig);
      const int code = game.Wait(1.0);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
      EXPECT_EQ(code, 0) << what << " (-2: still running after 1 s)\n" << game.Err();
      std::printf("%s: exited %d after %.3f s\n", what.c_str(), code, took);
      // The quit hooks ran: the quit is logged, the save holds the bag and the date of the quit.
      EXPECT_NE(game.Err().find("fleetforge quit after"), std::string::npos) << what << "\n" << game.Err();
      test::TempDir scriptDir;
      auto next = test::RunScript(scriptDir.path().string(), "prefs\nquit\n", {"--data-dir", data});
      ASSERT_EQ(next.exitCode, 0) << what << "\n" << next.err;
      auto saved = test::Saved(LastPrefsLine(next.out));
      EXPECT_EQ(saved.value("MergeBag", ""), "1,1,1,0,0,0,0,0,0,0,0,0,") << what;
      ASSERT_TRUE(saved.contains("QuitDate")) << what;
      if (b.clockRuns) {
        EXPECT_NE(saved["QuitDate"], atSignal["QuitDate"]) << what << ": the date is not the quit's";
      }
    }
  }
}

}  // namespace
}  // namespace ff
