#pragma once
// The command line of fleetforge.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace ff::host {

struct Options {
  bool headless = false;
  bool debug = false;
  bool checkContent = false;
  bool help = false;
  double frameTime = 1.0 / 60.0;     // headless (and recorded, replayed) frame time in seconds
  bool frameTimeGiven = false;       // --frame-time was on the command line
  std::string dataDir;               // empty: the per-user preference folder
  std::string contentDir;            // empty: the default content folder
  std::string scene;                 // empty: the game's first scene; else a registered one
  std::optional<std::string> script; // a file, or "-" for stdin
  std::optional<uint64_t> seed;
  std::optional<DateTime> now;        // start of the game's local clock
  // Automation of the window build: quit after this many frames; save the last frame drawn.
  int64_t frames = -1;
  std::string screenshot;
  // Initial window size in window points; 0 = portrait, fitted to the desktop.
  int windowWidth = 0, windowHeight = 0;
  // The desktop's test-ad SDK: "ready", "slow", "fail" or "off"; unset: the content's default.
  std::optional<std::string> ads;
  // The window's renderer: "auto" (by the OpenGL found), "gl" or "software".
  std::string renderer = "auto";
  // Overrides the saved battery saver (30 fps) for this run; unset: the saved choice.
  std::optional<bool> batterySaver;
  // The window taps this object once it is active (to reach a screen for measurements).
  std::string tap;
  // Play-testing: simulated hours a bot plays headless; its name, report folder, a second
  // content folder to compare with, and how many seeds run at once.
  std::optional<double> simulateHours;
  std::string bot;
  std::string out;
  std::string compare;
  int jobs = 1;
  // Play-testing: every stage's tries by the three bots, written as a table (--out).
  bool stageTable = false;
  // Writes every input of the run to this file (host/replay.h); replays such a file.
  std::string record;
  std::string replay;
};

// Fills out from argv[1..]; on a bad argument returns false with a one-line reason.
bool ParseOptions(const std::vector<std::string_view>& args, Options& out, std::string& error);
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();

}  // namespace ff::host
