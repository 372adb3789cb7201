#pragma once
// The rush course's shared data: the tuning record of a run, the opening row kinds, and the
// kinds of cells and rows. Both records are authored (content/rush_spawn.json and
// content/block_queue.json) and never changed by a run: the rush manager keeps the authored
// record and hands the course a copy, made again after every run, so each run starts from the
// authored values however far the last one raised the difficulty.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/content_section.h"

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
// Strengths are 32-bit: a drawn strength reaches 2 x minBlockNum - 1 and a high-strength box
// that times the factor, so both stay well inside the range.
inline constexpr int64_t kMaxStrength = 100'000'000;
inline constexpr int64_t kStored = 1'000'000;  // fields no rule reads

// A period of the rules: they step every this many rows, so it is at least 1.
struct PeriodRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, int32_t* out) const {
    if (v.is_number_integer() && (!v.is_number_unsigned() || v.template get<uint64_t>() == 0) &&
        v.template get<int64_t>() <= 0)
      return r.Fail(at, std::to_string(v.template get<int64_t>()) +
                            " is not a period: the rules step every this many rows, so it must be at least 1");
    return r.IntValue(v, at, 1, 1'000'000, out);
  }
};
inline PeriodRule Period() { return {}; }

#define FF_RUSH_SPAWN_FIELDS(X)                                                                                \
  X(int32_t, minBlockCount, 0, Script::IntIn(0, 5), "least cells of a new random row before its random extra") \
  X(int32_t, randomBlockCount, 0, Script::IntIn(0, 5), "random extra bound; the size recycled random rows grow to") \
  X(int32_t, lvUpNeedRow, 0, Rush::Period(), "rows between raises of randomBlockCount")                         \
  X(int32_t, minBlockNum, 0, Script::IntIn(1, kMaxStrength), "ordinary boxes draw minBlockNum .. 2 x minBlockNum - 1") \
  X(int32_t, blockTier, 0, Script::IntIn(0, kStored), "stored")                                               \
  X(float, blockNumGrowth, 0, Script::NumberIn(0, 1e6), "strength step, truncated before it is added")          \
  X(int32_t, blockGrowthNeedRow, 0, Rush::Period(), "rows between strength steps")                              \
  X(float, blockNumRatio, 0, Script::NumberIn(0, 1000),                                                         \
    "a row of n cells allows ceil(n / ratio) before high strength is certain")                                  \
  X(float, blockStrengthBosst, 0, Script::NumberIn(1, 10), "factor of a high-strength box")                     \
  X(int32_t, fullRow, 0, Script::IntIn(0, kStored), "stored")                                                 \
  X(int32_t, barrierCount, 0, Script::IntIn(0, kStored), "stored (the spawner has its own barrier counts)")   \
  X(int32_t, maxBarrierCount, 0, Script::IntIn(0, kStored), "stored")                                         \
  X(int32_t, barrierGrowthNeedRow, 0, Script::IntIn(0, kStored), "stored")                                    \
  X(int32_t, minEnergy, 0, Script::IntIn(0, kStored), "energy numbers draw minEnergy .. maxEnergy - 1")       \
  X(int32_t, maxEnergy, 0, Script::IntIn(0, kStored), "the bound of the energy numbers")                      \
  X(int32_t, energyRow, 0, Rush::Period(), "energy period")                                                     \
  X(int32_t, rushLvNeedRow, 0, Script::IntIn(0, kStored), "stored")                                           \
  X(float, speed, 0, Script::NumberIn(0.01, 1000), "row speed")                                                \
  X(float, maxSpeed, 0, Script::NumberIn(0.01, 1000), "the rows' top speed")                                   \
  X(float, speedBoost, 0, Script::NumberIn(0, 1000), "speed step; 0 or less: no speed-ups")                    \
  X(int32_t, speedLvupNeedRow, 0, Rush::Period(), "rows between speed steps")                                   \
  X(int32_t, rowIntervalCount, 0, Script::IntIn(1, 1000), "row spacing in block units")                        \
  X(int32_t, minRowInterval, 0, Script::IntIn(1, 1000), "the least row spacing")                               \
  X(int32_t, riLvupNeedRow, 0, Rush::Period(), "rows between spacing steps")                                    \
  X(float, dmgspeed, 0, Script::NumberIn(0, 1000), "stored (the ship has its own damage rate)")

class RushSpawn_SO {
 public:
  FF_CONTENT_SECTION(FF_RUSH_SPAWN_FIELDS)
};

// A data asset type of the game with no fields; nothing uses it.
class QuestData_SO {};

}  // namespace Rush
