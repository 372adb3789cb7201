// Recording and replay in the window build under a virtual X display: a headless recording
// replayed in the window ends with the same save as replayed headless, and what the window
// records (here its --tap) replays headless to the save the window left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/app/game_run.h"
#include "tests/support/run_fleetforge.h"
#include "tests/support/saved_keys.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

using test::SavedKeys;

// fleetforge in a small window under xvfb-run with these arguments.
test::RunResult RunWindow(const test::TempDir& work, const std::string& args) {
  // The X11 GL stack and D-Bus keep allocations to the end of the process: no leak check here.
  const std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                          "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s " +
                          test::ShellQuote("-screen 0 800x1280x24") + " " + test::ShellQuote(FF_BINARY) +
                          " --window 270x480 " + args;
  return test::RunShell(cmd, work.path().string());
}

test::RunResult RunHeadless(const test::TempDir& work, const std::string& args) {
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                          test::ShellQuote(FF_BINARY) + " --headless " + args;
  return test::RunShell(cmd, work.path().string());
}

TEST(ReplayWindowScreenshot, AHeadlessRecordingReplaysInTheWindowToTheSameSave) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  test::TempDir work;
  const fs::path played = work.path() / "played", window = work.path() / "window",
                 headless = work.path() / "headless";
  fs::create_directories(played);
  const std::string rec = work.File("play.rec");
  // Merge, claim the unlock, a steered endless rush, and quit.
  auto r = test::RunScript(played.string(),
                           "until MergeUI 4\ntap buyButton\ndrag Slot0 Slot1\nuntil NewLock 1\nframes 15\n"
                           "tap claimBtn\nseconds 0.5\ntap startRushBtn\nuntil RushUI 2\nseconds 0.7\n"
                           "down 540 1500\nmove 480 1500\nmove 400 1500\nframes 60\nmove 600 1500\n"
                           "move 680 1500\nframes 60\nup 680 1500\nseconds 2\nquit\n",
                           // Steps of 50 ms: the window, paced at the display's rate, still steps by them.
                           {"--seed", "5", "--now", test::kNow, "--frame-time", "0.05", "--record", rec});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  auto w = RunWindow(work, "--replay " + test::ShellQuote(rec) + " --data-dir " + test::ShellQuote(window.string()));
  ASSERT_EQ(w.exitCode, 0) << w.err;
  EXPECT_NE(w.err.find("frame pacing at"), std::string::npos) << "it played in the window\n" << w.err;
  auto h = RunHeadless(work, "--replay " + test::ShellQuote(rec) + " --data-dir " + test::ShellQuote(headless.string()));
  ASSERT_EQ(h.exitCode, 0) << h.err;

  const nlohmann::json want = SavedKeys(headless), got = SavedKeys(window);
  EXPECT_EQ(got, want) << "headless: " << want.dump() << "\nwindow:   " << got.dump();
  EXPECT_EQ(want, SavedKeys(played));
  EXPECT_EQ(want.value("RushPlayTime", 0), 1) << want.dump();
  // Every recorded frame ran, one per display frame: none skipped, none merged.
  const std::string frames = "replay: ";
  const size_t at = h.err.find(frames);
  ASSERT_NE(at, std::string::npos) << h.err;
  const std::string count = h.err.substr(at, h.err.find('\n', at) - at);
  EXPECT_NE(w.err.find(count), std::string::npos) << count << "\n" << w.err;
}

TEST(ReplayWindowScreenshot, WhatTheWindowRecordsReplaysHeadlessToTheSameSave) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  test::TempDir work;
  const fs::path window = work.path() / "window", headless = work.path() / "headless";
  const std::string rec = work.File("window.rec");
  // The window taps the rush's start once the merge screen is up, and the rush runs on its own.
  auto w = RunWindow(work, "--seed 9 --now " + std::string(test::kNow) + " --tap startRushBtn --frames 420 --record " +
                               test::ShellQuote(rec) + " --data-dir " + test::ShellQuote(window.string()));
  ASSERT_EQ(w.exitCode, 0) << w.err;
  const std::string text = ReadFile(rec);
  EXPECT_NE(text.find(" down "), std::string::npos) << "the tap was recorded\n" << text;
  EXPECT_NE(text.find("\n420 quit\n"), std::string::npos) << "--frames quits in order\n" << text;

  auto h = RunHeadless(work, "--replay " + test::ShellQuote(rec) + " --data-dir " + test::ShellQuote(headless.string()));
  ASSERT_EQ(h.exitCode, 0) << h.err;
  EXPECT_NE(h.err.find("replay: 420 frames in 1 session"), std::string::npos) << h.err;
  const nlohmann::json want = SavedKeys(window), got = SavedKeys(headless);
  EXPECT_EQ(got, want) << "window:   " << want.dump() << "\nheadless: " << got.dump();
  EXPECT_EQ(want.value("RushPlayTime", 0), 1) << "the tap started a rush\n" << want.dump();
}

}  // namespace
}  // namespace ff
