#pragma once
// The rush course's shared data: the tuning record of a run, the opening row kinds, and the
// kinds of cells and rows. Both records are authored (content/rush_spawn.json and
// content/block_queue.json) and never changed by a run: the rush manager keeps the authored
// record and hands the course a copy, made again after every run, so each run starts from the
// authored values however far the last one raised the difficulty.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Rush {

// The kind of one cell of a row.
enum class BlockType : int32_t {
  Box = 0,      // a box with a strength number; the ship wears it down
  Barrier = 1,  // no rule of the course makes one
  Energy = 2,   // an energy pickup with an energy number; adds to the ship's shield
  Empty = 3,    // no rule of the course makes one
};

// The kind of one row.
enum class EBlockRow : int32_t {
  Empty = 0,      // no row
  Full = 1,       // a cell in every column, as the cell template shows it
  HalfLeft = 2,   // the left half of the columns, the middle one included
  HalfRight = 3,  // the right half of the columns, the middle one included
  Random = 4,     // a varying number of cells in varying columns
};

// The rush controller's playerAction; no rule reads it.
enum class EPlayerStats : int32_t { Stay = 0, Move = 1 };

// Names as the content files write them ("HalfLeft"), and back; nullopt for an unknown name.
std::string_view Name(EBlockRow row);
std::optional<EBlockRow> ParseBlockRow(std::string_view name);

// The opening row kinds: entry k (modulo the length) is the kind of the k-th opening row.
// Never empty once loaded.
class BlockQueue_SO {
 public:
  std::vector<EBlockRow> queueList;
};

// The tuning of a run, in declared order. "Rows" counts the rows the controller has taken into
// play in this run, the opening row included. Lengths in world units, speeds in units per
// second. Every field starts at 0: the values are authored.
class RushSpawn_SO {
 public:
  int32_t minBlockCount = 0;      // least cells of a new random row before its random extra
  int32_t randomBlockCount = 0;   // random extra bound; the size recycled random rows grow to
  int32_t lvUpNeedRow = 0;        // rows between raises of randomBlockCount (divisor)
  int32_t minBlockNum = 0;        // ordinary boxes draw minBlockNum .. 2 x minBlockNum - 1
  int32_t blockTier = 0;          // stored
  float blockNumGrowth = 0;       // strength step, truncated before it is added
  int32_t blockGrowthNeedRow = 0; // rows between strength steps (divisor)
  float blockNumRatio = 0;        // a row of n cells allows ceil(n / ratio) before high strength is certain
  float blockStrengthBosst = 0;   // factor of a high-strength box
  int32_t fullRow = 0;            // stored
  int32_t barrierCount = 0;       // stored (the spawner has its own barrier counts)
  int32_t maxBarrierCount = 0;    // stored
  int32_t barrierGrowthNeedRow = 0;  // stored
  int32_t minEnergy = 0;          // energy numbers draw minEnergy .. maxEnergy - 1
  int32_t maxEnergy = 0;
  int32_t energyRow = 0;          // energy period (divisor)
  int32_t rushLvNeedRow = 0;      // stored
  float speed = 0;                // row speed
  float maxSpeed = 0;
  float speedBoost = 0;           // speed step; 0 or less: no speed-ups
  int32_t speedLvupNeedRow = 0;   // rows between speed steps (divisor)
  int32_t rowIntervalCount = 0;   // row spacing in block units
  int32_t minRowInterval = 0;
  int32_t riLvupNeedRow = 0;      // rows between spacing steps (divisor)
  float dmgspeed = 0;             // stored (the ship has its own damage rate)
};

// A data asset type of the game with no fields; nothing uses it.
class QuestData_SO {};

}  // namespace Rush
