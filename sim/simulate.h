#pragma once
// fleetforge --simulate: the whole game played headless by a bot, in sessions with time away,
// at the real game's frame time, as fast as the machine goes; the reports written at the end.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "host/options.h"
#include "host/session.h"
#include "sim/timeline.h"

namespace ff::host {
class HeadlessHost;
}

namespace Sim {

struct SimConfig {
  double hours = 24;
  BotProfile bot;
  uint64_t seed = 1;
  std::string contentDir;  // empty: the default
  std::string dataDir;     // the save the bot plays on; made fresh
  ff::host::Options base;  // the rest of the command line (--now, --frame-time, --ads...)
  // Called now and then with the simulated hours done (the progress line).
  std::function<void(double hours, const Speed&)> progress;
  std::string recordPath;  // --record: every fed event, for a replay
};

// A stream that prints nothing, for the headless hosts the bots play through.
std::ostream& Quiet();

// One frame of play: the bot's finger for this frame through the host's input feed, then the
// frame, its real time counted in speed.
void StepFrame(Bot& bot, ff::World& world, ff::host::HeadlessHost& host, double simSeconds, double frameTime, Speed* speed);

// Plays one simulation; false with a reason when a session cannot start.
bool Simulate(const SimConfig& config, const ff::host::GameSetup& setup, SimResult* result, std::string* error);

// The command: --simulate HOURS [--bot NAME] [--seed N] [--out DIR] [--content DIR]
// [--compare DIR] [--jobs N]. Returns the exit code.
int Main(const ff::host::Options& options, const ff::host::GameSetup& setup);

}  // namespace Sim
