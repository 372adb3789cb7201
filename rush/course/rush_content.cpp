#include "rush/course/rush_content.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/content_reader.h"
#include "platform/app.h"
#include "platform/log.h"

namespace Rush {

namespace {

using nlohmann::json;

// Reads one content file, stopping at the first problem with "<file>: <field>: <what>".
class Reader : public Script::ContentFileReader {
 public:
  using ContentFileReader::ContentFileReader;

  // A divisor of the rules: "every N rows" needs N of at least 1.
  bool Divisor(const json& obj, const std::string& field, const char* name, int32_t* out) {
    const json* v = Required(obj, field, name);
    return v && Period().Read(*this, *v, Join(field, name), out);
  }

  // [x, y] in world units; z is 0 (the lane is flat).
  bool Point(const json& obj, const std::string& field, const char* name, ff::Vector3* out) {
    const json* v = Required(obj, field, name);
    return v && LanePoint().Read(*this, *v, Join(field, name), out);
  }
};

std::string PathOf(const std::string& dir, const char* file) {
  return (std::filesystem::path(dir) / file).string();
}

bool ReadSpawn(const std::string& dir, RushContent* c, std::string* error) {
  Reader r(PathOf(dir, "rush_spawn.json"), error);
  json d;
  if (!r.Parse(&d)) return false;
  RushSpawn_SO& s = c->spawn;
  const bool ok = r.ReadSection(d, "", &s);
  if (!ok) return false;
  if (s.maxEnergy < s.minEnergy)
    return r.Fail("maxEnergy", std::to_string(s.maxEnergy) + " is below minEnergy " + std::to_string(s.minEnergy) +
                                   "; the energy number is drawn from minEnergy up to maxEnergy - 1");
  if (s.maxSpeed < s.speed)
    return r.Fail("maxSpeed", Reader::Format(s.maxSpeed) + " is below speed " + Reader::Format(s.speed) +
                                  "; the rows would start faster than their limit");
  if (s.minRowInterval > s.rowIntervalCount)
    return r.Fail("minRowInterval", std::to_string(s.minRowInterval) + " is above rowIntervalCount " +
                                        std::to_string(s.rowIntervalCount) + "; the spacing only ever shrinks");
  return true;
}

bool ReadQueue(const std::string& dir, RushContent* c, std::string* error) {
  Reader r(PathOf(dir, "block_queue.json"), error);
  json d;
  if (!r.Parse(&d) || !r.Object(d, "", {"queueList"})) return false;
  const json* list = r.Array(d, "", "queueList");
  if (!list) return false;
  if (list->empty()) return r.Fail("queueList", "must not be empty: opening row k takes entry k modulo its length");
  c->queue.queueList.clear();
  for (size_t i = 0; i < list->size(); ++i) {
    const json& e = (*list)[i];
    const std::string at = Reader::Index("queueList", i);
    if (!e.is_string()) return r.Fail(at, "expected a row kind, got " + Reader::Kind(e));
    auto kind = ParseBlockRow(e.get_ref<const std::string&>());
    if (!kind)
      return r.Fail(at, "\"" + e.get<std::string>() + "\" is not a row kind (Empty, Full, HalfLeft, HalfRight, Random)");
    c->queue.queueList.push_back(*kind);
  }
  return true;
}

bool ReadCourse(const std::string& dir, RushContent* c, std::string* error) {
  Reader r(PathOf(dir, "rush_course.json"), error);
  json d;
  if (!r.Parse(&d) || !r.Object(d, "", {"spawner", "controller", "manager", "cell"})) return false;

  // The cell first: the lane's spacing is checked against its size.
  const json* cell = r.Required(d, "", "cell");
  CellSettings& ce = c->cell;
  if (!cell || !r.ReadSection(*cell, "cell", &ce)) return false;

  const json* sp = r.Required(d, "", "spawner");
  SpawnerSettings& s = c->spawner;
  if (!sp || !r.Object(*sp, "spawner", {"colCount", "rowBase", "position", "columnX", "eRowBrCount", "sRowBrCount",
                                        "rRowBrCount", "hRowBrCount"}))
    return false;
  if (!r.Int(*sp, "spawner", "colCount", 1, 16, &s.colCount)) return false;
  if (s.colCount != 5)
    return r.Fail("spawner.colCount", std::to_string(s.colCount) + " columns; the barrier rule takes columns 0 and 4 as "
                                                                   "the edges of the lane, so the lane has 5");
  const int32_t pieces = ce.barrierPieces;
  if (!r.Int(*sp, "spawner", "rowBase", 0, 1000, &s.rowBase) || !r.Point(*sp, "spawner", "position", &s.position) ||
      !r.Int(*sp, "spawner", "eRowBrCount", 0, pieces, &s.eRowBrCount) ||
      !r.Int(*sp, "spawner", "sRowBrCount", 0, pieces, &s.sRowBrCount) ||
      !r.Int(*sp, "spawner", "rRowBrCount", 0, pieces, &s.rRowBrCount) ||
      !r.Int(*sp, "spawner", "hRowBrCount", 0, pieces, &s.hRowBrCount))
    return false;
  const json* cols = r.Array(*sp, "spawner", "columnX");
  if (!cols) return false;
  if (cols->size() != static_cast<size_t>(s.colCount))
    return r.Fail("spawner.columnX", std::to_string(cols->size()) + " spawn points for " + std::to_string(s.colCount) +
                                         " columns; each column needs one");
  s.columnX.clear();
  for (size_t i = 0; i < cols->size(); ++i) {
    float x = 0;
    if (!r.NumberValue((*cols)[i], Reader::Index("spawner.columnX", i), -10000, 10000, &x)) return false;
    if (i > 0 && x - s.columnX.back() < ce.size)
      return r.Fail(Reader::Index("spawner.columnX", i),
                    "columns must run left to right at least a cell (" + Reader::Format(ce.size) + ") apart");
    s.columnX.push_back(x);
  }

  const json* ct = r.Required(d, "", "controller");
  ControllerSettings& k = c->controller;
  if (!ct || !r.ReadSection(*ct, "controller", &k)) return false;
  if (k.rowInterval < ce.size)
    return r.Fail("controller.rowInterval", Reader::Format(k.rowInterval) + " is less than a cell (" +
                                                Reader::Format(ce.size) + "): rows one block apart would overlap");
  if (s.position.y <= k.position.y)
    return r.Fail("spawner.position", "the spawner must stand above the controller (rows come down the lane)");

  const json* mg = r.Required(d, "", "manager");
  return mg && r.ReadSection<RushManagerSettings>(*mg, "manager", c);
}

}  // namespace

bool LoadRushContent(const std::string& dir, RushContent* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  err->clear();
  RushContent c;
  if (!ReadSpawn(dir, &c, err) || !ReadQueue(dir, &c, err) || !ReadCourse(dir, &c, err) ||
      !ReadShipContent(dir, &c.ship, err))
    return false;
  if (out) *out = std::move(c);
  return true;
}

bool CheckRushContent(const std::string& dir, std::string* error) { return LoadRushContent(dir, nullptr, error); }

bool LoadAndInstallRushContent() { return Script::LoadAndInstall<RushContent>(LoadRushContent, InstallRushContent); }

}  // namespace Rush
