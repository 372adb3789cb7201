#pragma once
// The authored data of the rush course, read from JSON files in the content folder:
//   rush_spawn.json    the tuning record of a run (RushSpawn_SO)
//   block_queue.json   the opening row kinds (BlockQueue_SO)
//   rush_course.json   the editor values of the spawner, the controller, the manager and the
//                      cell template (lane layout, barrier counts, block unit, colours)
//   rush_ship.json     the editor values of the ship (rush/ship/ship_content.h)
// Each file is validated whole, like the merge content: a wrong type, a missing or unknown
// field, a divisor of 0 or an empty list refuses the content with one line naming the file and
// the field. The reasons for the values are in content/README.md.
#include <memory>
#include <string>
#include <vector>

#include "core/content_section.h"
#include "core/content_slot.h"
#include "platform/math.h"
#include "rush/course/rush_data.h"
#include "rush/ship/ship_content.h"

namespace Rush {

// [x, y] in world units, each within -10000..10000; z is 0 (the lane is flat).
struct LanePointRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, ff::Vector3* out) const {
    if (!v.is_array()) return r.Fail(at, "expected a list, got " + r.KindOf(v));
    if (v.size() != 2) return r.Fail(at, "expected [x, y], got " + std::to_string(v.size()) + " numbers");
    float x = 0, y = 0;
    if (!r.NumberValue(v[0], Reader::Index(at, 0), -10000, 10000, &x) ||
        !r.NumberValue(v[1], Reader::Index(at, 1), -10000, 10000, &y))
      return false;
    *out = {x, y, 0};
    return true;
  }
};
inline LanePointRule LanePoint() { return {}; }

// The spawner's column count: the barrier rule takes columns 0 and 4 as the lane's edges.
struct LaneColumnsRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, int32_t* out) const {
    if (!r.IntValue(v, at, 1, 16, out)) return false;
    if (*out != 5)
      return r.Fail(at, std::to_string(*out) + " columns; the barrier rule takes columns 0 and 4 as "
                                               "the edges of the lane, so the lane has 5");
    return true;
  }
};
inline LaneColumnsRule LaneColumns() { return {}; }

// Barrier pieces of a row: at most the cell template's (the file's reader knows barrierPieces()).
struct BarrierCountRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, int32_t* out) const {
    return r.IntValue(v, at, 0, r.barrierPieces(), out);
  }
};
inline BarrierCountRule BarrierCount() { return {}; }

// One x per column (the file's reader knows columns(), the count read before), left to right at
// least a cell (cellSize()) apart.
struct ColumnXRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, std::vector<float>* out) const {
    if (!v.is_array()) return r.Fail(at, "expected a list, got " + r.KindOf(v));
    if (v.size() != static_cast<size_t>(r.columns()))
      return r.Fail(at, std::to_string(v.size()) + " spawn points for " + std::to_string(r.columns()) +
                            " columns; each column needs one");
    out->clear();
    for (size_t i = 0; i < v.size(); ++i) {
      float x = 0;
      if (!r.NumberValue(v[i], Reader::Index(at, i), -10000, 10000, &x)) return false;
      if (i > 0 && x - out->back() < r.cellSize())
        return r.Fail(Reader::Index(at, i),
                      "columns must run left to right at least a cell (" + Reader::Format(r.cellSize()) + ") apart");
      out->push_back(x);
    }
    return true;
  }
};
inline ColumnXRule ColumnX() { return {}; }

// Editor values of the block spawner, read after the cell template its bounds follow.
using Positions = std::vector<float>;
#define FF_RUSH_SPAWNER_FIELDS(X)                                                                        \
  X(int32_t, colCount, 5, Rush::LaneColumns(), "columns of the lane")                                     \
  X(int32_t, rowBase, 0, Script::IntIn(0, 1000), "opening rows built when the run's course is created")   \
  X(ff::Vector3, position, (ff::Vector3{}), Rush::LanePoint(), "top of the lane, where rows are queued")  \
  X(int32_t, eRowBrCount, 0, Rush::BarrierCount(), "barrier pieces of a refilled half row")               \
  X(int32_t, sRowBrCount, 0, Rush::BarrierCount(), "no rule uses it")                                     \
  X(int32_t, rRowBrCount, 0, Rush::BarrierCount(), "barrier pieces of a random row, new or refilled")     \
  X(int32_t, hRowBrCount, 0, Rush::BarrierCount(), "barrier pieces of a new half row")                    \
  X(Positions, columnX, {}, Rush::ColumnX(), "x of each column's spawn point, column 0 (left) first")

struct SpawnerSettings {
  FF_CONTENT_SECTION(FF_RUSH_SPAWNER_FIELDS)
};

// Editor values of the rush controller.
#define FF_RUSH_CONTROLLER_FIELDS(X)                                                                      \
  X(ff::Vector3, position, (ff::Vector3{}), Rush::LanePoint(), "the lane's bottom: rows leave 6 block units below it") \
  X(float, rowInterval, 0, Script::NumberIn(0.01, 1000), "the block unit, in world units")                 \
  X(int32_t, stonesPerSide, 0, Script::IntIn(0, 100), "side stones along each edge of the lane")           \
  X(float, stoneX, 0, Script::NumberIn(0, 10000), "their distance from the lane's centre line")            \
  X(float, stoneSpacing, 0, Script::NumberIn(0.01, 10000), "between two stones of one side")

struct ControllerSettings {
  FF_CONTENT_SECTION(FF_RUSH_CONTROLLER_FIELDS)
};

// The strength colours: "#rrggbb" each, at least one.
struct StrengthColoursRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, std::vector<ff::Color>* out) const {
    if (!v.is_array()) return r.Fail(at, "expected a list, got " + r.KindOf(v));
    if (v.empty()) return r.Fail(at, "must not be empty: every strength needs a colour");
    out->clear();
    for (size_t i = 0; i < v.size(); ++i) {
      ff::Color colour;
      if (!r.HexColourValue(v[i], Reader::Index(at, i), &colour)) return false;
      out->push_back(colour);
    }
    return true;
  }
};
inline StrengthColoursRule StrengthColours() { return {}; }

// Editor values of the cell template.
using ColourList = std::vector<ff::Color>;
#define FF_RUSH_CELL_FIELDS(X)                                                                              \
  X(float, size, 0, Script::NumberIn(1, 1000), "a box's side, world units")                                  \
  X(int32_t, strength, 0, Script::IntIn(1, kMaxStrength), "the template's: what the cells of full rows carry") \
  X(int32_t, energy, 0, Script::IntIn(0, kStored), "the template's energy number")                           \
  X(int32_t, barrierPieces, 0, Script::IntIn(0, 16), "beside each cell (even: right side, odd: left)")       \
  X(ColourList, colours, {}, Rush::StrengthColours(), "strength colours, rising strength")

struct CellSettings {
  FF_CONTENT_SECTION(FF_RUSH_CELL_FIELDS)
};

// Editor values of the rush manager.
#define FF_RUSH_MANAGER_FIELDS(X) \
  X(float, crashTimer, 0, Script::NumberIn(0, 1000), "copied into every cell; no rule reads it")

struct RushManagerSettings {
  FF_CONTENT_SECTION(FF_RUSH_MANAGER_FIELDS)
};

struct RushContent : RushManagerSettings {
  RushSpawn_SO spawn;
  BlockQueue_SO queue;
  SpawnerSettings spawner;
  ControllerSettings controller;
  CellSettings cell;
  ShipSettings ship;
};

// Reads and validates the rush content of dir. On failure *error holds the one line to show.
bool LoadRushContent(const std::string& dir, RushContent* out, std::string* error);
bool CheckRushContent(const std::string& dir, std::string* error);

// The content in force, which the rush manager and the course take their values from.
inline void InstallRushContent(std::shared_ptr<const RushContent> content) {
  Script::ContentSlot<RushContent>::Install(std::move(content));
}
// Null until installed.
inline const RushContent* InstalledRushContent() { return Script::ContentSlot<RushContent>::Get(); }
inline std::shared_ptr<const RushContent> InstalledRushContentRef() {
  return Script::ContentSlot<RushContent>::Ref();
}
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallRushContent();

}  // namespace Rush
