// The window build under a virtual X display quits in order on SIGTERM and SIGINT, as when its
// window is closed: the quit hooks run and the save is complete.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/game_run.h"

namespace ff {
namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

bool Gone(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

TEST(WindowQuitScreenshot, SigtermAndSigintQuitTheWindowInOrderWithinASecond) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  for (int sig : {SIGTERM, SIGINT}) {
    const char* what = sig == SIGTERM ? "SIGTERM" : "SIGINT";
    test::TempDir dir, other;
    const std::string data = dir.path().string(), pidFile = other.File("game.pid");
    // The shell between xvfb-run and the game writes the game's own id, then becomes the game.
    // The display's own libraries (dbus under SDL's video) leak at exit in a sanitized build; the
    // game's leaks are checked everywhere else.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck = "ASAN_OPTIONS=" + std::string(asan && *asan ? std::string(asan) + ":" : "") +
                                    "detect_leaks=0";
    test::Background window({"env", noLeakCheck, "xvfb-run", "-a", "-s", "-screen 0 800x1280x24", "sh", "-c",
                             "echo $$ > \"$1\"; shift; exec \"$@\"", "sh", pidFile, FF_BINARY, "--data-dir", data,
                             "--seed", "7", "--now", test::kNow},
                            other.path().string(), /*headless=*/false);
    ASSERT_TRUE(window.started());
    // Its frame loop is running once it has said how it paces its frames.
    ASSERT_TRUE(window.WaitForErr("frame pacing at", 30)) << what << "\n" << window.Err();
    // Past the loading screen: its hand-over shows the banner ("Show Ad Bn"); a slow (sanitized,
    // busy) machine takes longer than a fixed wait would allow.
    ASSERT_TRUE(window.WaitForErr("\"name\":\"Show Ad Bn\"", 60)) << what << "\n" << window.Err();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0) << what;
    const auto sent = std::chrono::steady_clock::now();
    kill(pid, sig);
    while (!Gone(pid) && std::chrono::steady_clock::now() - sent < std::chrono::seconds(1))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_TRUE(Gone(pid)) << what << ": still running 1 s after the signal";
    std::printf("%s: the window's game gone after %.3f s\n", what, took);
    if (!Gone(pid)) kill(pid, SIGKILL);
    EXPECT_EQ(window.Wait(10), 0) << what << "\n" << window.Err();
    EXPECT_NE(window.Err().find("fleetforge quit after"), std::string::npos) << what << "\n" << window.Err();

    test::TempDir scriptDir;
    auto next = test::RunScript(scriptDir.path().string(), "prefs\nquit\n", {"--data-dir", data});
    ASSERT_EQ(next.exitCode, 0) << what << "\n" << next.err;
    auto saved = test::Saved(next.OutLines().empty() ? "" : next.OutLines().front());
    EXPECT_TRUE(saved.contains("QuitDate")) << what << "\n" << next.out;
    EXPECT_EQ(saved.value("MergeBag", ""), test::kStartingBag) << what << "\n" << next.out;
  }
}

}  // namespace
}  // namespace ff
