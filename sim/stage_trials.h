#pragma once
// The rush as each bot meets it: every stage flown with the ship a player has when the stage
// comes up, by the expert, the casual and the idle bot, several tries each. The table a designer
// tunes the rush's skill by.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "sim/simulate.h"

namespace Sim {

struct Trial {
  bool won = false;
  int32_t rows = 0;
  double seconds = 0;
};

struct StageRow {
  int32_t stage = 0;
  int32_t shipLevel = 0;  // the ship the casual bot first flew the stage with
  std::vector<Trial> expert, casual, idle;
};

struct StageTable {
  std::vector<StageRow> rows;
  Trial idleTopEndless;   // an endless run of the top ship with no steering
  int32_t topLevel = 0;
};

// The ship level for each stage, from a simulation's runs: the ship of the first run of it.
std::vector<std::pair<int32_t, int32_t>> StageShips(const std::vector<RunRecord>& runs, int32_t lastStage);

// Plays the table: each stage's tries on a save that holds only that ship, at that stage.
// base gives the clock, content and frame time; dataDir the folder the tries play in (made
// fresh each try).
bool PlayStageTable(const SimConfig& base, const ff::host::GameSetup& setup,
                    const std::vector<std::pair<int32_t, int32_t>>& stageShips, int tries, StageTable* out,
                    std::string* error);

void WriteStageTable(const StageTable& table, std::ostream& out);

}  // namespace Sim
