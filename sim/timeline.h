#pragma once
// What a simulation keeps: the state of the game once a simulated minute, every rush, and the
// files a designer reads (timeline.csv, runs.csv, summary.md).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "sim/bot.h"

namespace Sim {

struct Sample {
  double hours = 0;        // simulated time since the start (played and away)
  double playedHours = 0;  // of which the game was open
  int64_t money = 0;
  int32_t gems = 0;
  int32_t topLevel = 0;    // the highest ship level reached
  double incomePerSecond = 0;
  int32_t stage = 0;       // the stage level to play next
  int32_t runs = 0;
  int32_t rowsPerRun = 0;  // the last run's rows
  int64_t earned = 0;      // money gained so far, spending left out
};

struct Speed {
  double mergeSeconds = 0, mergeReal = 0;  // simulated and real seconds of merge frames
  double rushSeconds = 0, rushReal = 0;    // of rush frames
  double Merge() const { return mergeReal > 0 ? mergeSeconds / mergeReal : 0; }
  double Rush() const { return rushReal > 0 ? rushSeconds / rushReal : 0; }
  double Overall() const {
    const double r = mergeReal + rushReal;
    return r > 0 ? (mergeSeconds + rushSeconds) / r : 0;
  }
};

struct SimResult {
  std::string bot;
  uint64_t seed = 0;
  std::string contentHash;
  double hours = 0;
  std::vector<Sample> timeline;
  std::vector<RunRecord> runs;
  Speed speed;
  int sessions = 0;
  std::string stuck;  // why the bot got stuck, if it did
};

// The three files; the same result gives the same bytes.
void WriteTimelineCsv(const SimResult& r, std::ostream& out);
void WriteRunsCsv(const SimResult& r, std::ostream& out);
// timing: false leaves the speed (the one figure that depends on the machine) out.
void WriteSummary(const SimResult& r, std::ostream& out, bool timing);

// Read back a timeline.csv / runs.csv written by the above (a comparison or a seed table reads
// the runs of other processes). False with a reason naming the line on a bad file.
bool ReadTimelineCsv(std::istream& in, std::vector<Sample>* out, std::string* error);
bool ReadRunsCsv(std::istream& in, std::vector<RunRecord>* out, std::string* error);

// Figures of a result a designer compares across seeds and tunings.
struct Pace {
  std::vector<double> hoursToLevel;  // entry L-1: hours until ship level L (-1: never)
  std::vector<double> hoursToStage;  // entry S-1: hours until stage S was to play (-1: never)
  double firstStageWon = -1;         // hours
  double moneyPerHour = 0;           // earned per simulated hour
  std::vector<std::pair<int32_t, double>> rowsByShipLevel;  // mean rows per run
};
Pace PaceOf(const std::vector<Sample>& timeline, const std::vector<RunRecord>& runs);

// The pace table content/README.md carries: time to each ship level and stage, the first
// stage won, and the money a stage run paid at each ship level. Deterministic.
void WritePaceTable(const SimResult& r, std::ostream& out);

// Money as the game shows it (1.5K, 2.3M).
std::string Money(double v);
std::string Hours(double h);  // "1 h 05 min", "12 min", "-" for never

}  // namespace Sim
