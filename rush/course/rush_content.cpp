/*
 * Turns a content folder's JSON files into one RushContent, or refuses them with a single error
 * line. LoadRushContent passes a local record through the readers in turn and hands it out once
 * they have all succeeded. Sections check single fields by their declared rules, and the functions
 * here add the checks that compare two values. Order matters in the course file, where the cell's
 * values bound the spawner's and the controller's.
 */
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
};

// rush_course.json's reader: the spawner's bounds follow the cell template read before it, and
// its column list the column count read before the list (colCount is declared first).
class CourseReader : public Reader {
 public:
  // Keeps a reference to the record being filled, not a copy, so the getters below see values as
  // soon as they are read. The record must outlive the reader.
  CourseReader(std::string path, std::string* error, const RushContent& c)
      : Reader(std::move(path), error), c_(c) {}
  int32_t barrierPieces() const { return c_.cell.barrierPieces; }
  float cellSize() const { return c_.cell.size; }
  int32_t columns() const { return c_.spawner.colCount; }

 private:
  const RushContent& c_;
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
  // The controller steps the speed only while it is below maxSpeed, so a run starting above the
  // limit would stay above it.
  if (s.maxSpeed < s.speed)
    return r.Fail("maxSpeed", Reader::Format(s.maxSpeed) + " is below speed " + Reader::Format(s.speed) +
                                  "; the rows would start faster than their limit");
  // Each step takes the larger of count - 1 and the minimum: with count 3 and minimum 5, the first
  // step would widen the spacing to 5.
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
    // Must come before get_ref below, which throws when the value is not a string.
    if (!e.is_string()) return r.Fail(at, "expected a row kind, got " + Reader::Kind(e));
    auto kind = ParseBlockRow(e.get_ref<const std::string&>());
    if (!kind)
      return r.Fail(at, "\"" + e.get<std::string>() + "\" is not a row kind (Empty, Full, HalfLeft, HalfRight, Random)");
    c->queue.queueList.push_back(*kind);
  }
  return true;
}

bool ReadCourse(const std::string& dir, RushContent* c, std::string* error) {
  CourseReader r(PathOf(dir, "rush_course.json"), error, *c);
  json d;
  if (!r.Parse(&d) || !r.Object(d, "", {"spawner", "controller", "manager", "cell"})) return false;

  // The cell first: the lane's spacing is checked against its size.
  const json* cell = r.Required(d, "", "cell");
  CellSettings& ce = c->cell;
  if (!cell || !r.ReadSection(*cell, "cell", &ce)) return false;

  const json* sp = r.Required(d, "", "spawner");
  SpawnerSettings& s = c->spawner;
  // Hands over the CourseReader itself, because the spawner's rules call columns(),
  // barrierPieces() and cellSize() on it.
  if (!sp || !Reader::ReadSection(r, *sp, "spawner", &s)) return false;

  const json* ct = r.Required(d, "", "controller");
  ControllerSettings& k = c->controller;
  if (!ct || !r.ReadSection(*ct, "controller", &k)) return false;
  // At a spacing of 1, rows stand one rowInterval apart: with cells of 20 and an interval of 18
  // they would overlap by 2. Equal values pass.
  if (k.rowInterval < ce.size)
    return r.Fail("controller.rowInterval", Reader::Format(k.rowInterval) + " is less than a cell (" +
                                                Reader::Format(ce.size) + "): rows one block apart would overlap");
  if (s.position.y <= k.position.y)
    return r.Fail("spawner.position", "the spawner must stand above the controller (rows come down the lane)");

  const json* mg = r.Required(d, "", "manager");
  // RushContent inherits the manager's fields, so naming the base type makes the section fill them
  // directly in c.
  return mg && r.ReadSection<RushManagerSettings>(*mg, "manager", c);
}

}  // namespace

bool LoadRushContent(const std::string& dir, RushContent* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  err->clear();
  RushContent c;
  // Stops at the first reader that fails, so err keeps that reader's line and out stays untouched.
  if (!ReadSpawn(dir, &c, err) || !ReadQueue(dir, &c, err) || !ReadCourse(dir, &c, err) ||
      !ReadShipContent(dir, &c.ship, err))
    return false;
  if (out) *out = std::move(c);
  return true;
}

// A null out runs the full validation and drops the result.
bool CheckRushContent(const std::string& dir, std::string* error) { return LoadRushContent(dir, nullptr, error); }

bool LoadAndInstallRushContent() { return Script::LoadAndInstall<RushContent>(LoadRushContent, InstallRushContent); }

}  // namespace Rush
