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

// Editor values of the block spawner.
struct SpawnerSettings {
  int32_t colCount = 5;
  int32_t rowBase = 0;           // opening rows built when the run's course is created
  ff::Vector3 position{};        // top of the lane, where rows are queued
  std::vector<float> columnX;    // x of each column's spawn point, column 0 (left) first
  int32_t eRowBrCount = 0;       // barrier pieces of a refilled half row
  int32_t sRowBrCount = 0;       // no rule uses it
  int32_t rRowBrCount = 0;       // barrier pieces of a random row, new or refilled
  int32_t hRowBrCount = 0;       // barrier pieces of a new half row
};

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
