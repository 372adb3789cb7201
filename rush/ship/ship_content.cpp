#include "rush/ship/ship_content.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/content_reader.h"

namespace Rush {

namespace {

using nlohmann::json;

std::string Format(double d) { return Script::ContentFileReader::Format(d); }

// Reads one file, stopping at the first problem with "<file>: <field>: <what>".
class Reader : public Script::ContentFileReader {
 public:
  using ContentFileReader::ContentFileReader;

  // obj is an object whose every key is one of allowed.
  bool Object(const json& obj, const std::string& field, std::initializer_list<const char*> allowed) {
    if (!obj.is_object()) return Fail(field.empty() ? "(top level)" : field, "expected an object, got " + Kind(obj));
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* a : allowed) known = known || it.key() == a;
      if (!known) return Fail(Join(field, it.key()), "unknown field");
    }
    return true;
  }

  // A sub-object with exactly the allowed fields.
  const json* Section(const json& obj, const std::string& field, const char* name,
                      std::initializer_list<const char*> allowed) {
    const json* v = Required(obj, field, name);
    if (!v || !Object(*v, Join(field, name), allowed)) return nullptr;
    return v;
  }

  bool Text(const json& obj, const std::string& field, const char* name, std::string* out) {
    return String(obj, field, name, true, true, out);
  }

  // [x, y], each within lo..hi.
  bool Pair(const json& obj, const std::string& field, const char* name, double lo, double hi, float* x, float* y) {
    const json* v = Required(obj, field, name);
    if (!v) return false;
    const std::string at = Join(field, name);
    if (!v->is_array()) return Fail(at, "expected [x, y], got " + Kind(*v));
    if (v->size() != 2) return Fail(at, "expected [x, y], got " + std::to_string(v->size()) + " numbers");
    return NumberValue((*v)[0], at + "[0]", lo, hi, x) && NumberValue((*v)[1], at + "[1]", lo, hi, y);
  }

  // "#rrggbb".
  bool Colour(const json& obj, const std::string& field, const char* name, ff::Color* out) {
    const json* v = Required(obj, field, name);
    return v && HexColourValue(*v, Join(field, name), out);
  }

};

constexpr int64_t kMaxStat = 1'000'000'000;

}  // namespace

bool ReadShipContent(const std::string& dir, ShipSettings* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  Reader r((std::filesystem::path(dir) / "rush_ship.json").string(), err);
  json d;
  if (!r.Parse(&d) || !r.Object(d, "", {"stats", "controller", "cameraShake"})) return false;
  ShipSettings s;

  const json* stats = r.Section(d, "", "stats", {"basicShip"});
  if (!stats) return false;
  const json* basic = r.Section(*stats, "stats", "basicShip", {"name", "shipLv", "shield", "force", "defence"});
  if (!basic || !r.Text(*basic, "stats.basicShip", "name", &s.basicName) ||
      !r.Int(*basic, "stats.basicShip", "shipLv", 1, 1000, &s.basicShipLv) ||
      !r.Int(*basic, "stats.basicShip", "shield", 1, kMaxStat, &s.basicShield) ||
      !r.Int(*basic, "stats.basicShip", "force", 1, kMaxStat, &s.basicForce) ||
      !r.Int(*basic, "stats.basicShip", "defence", 0, kMaxStat, &s.basicDefence))
    return false;

  const json* c = r.Section(d, "", "controller",
                            {"dmgSpeed", "position", "triggerSize", "modelSize", "shieldRadius", "shieldColour",
                             "fresnelPower", "shieldTipOffset", "shieldTipSize"});
  if (!c) return false;
  const std::string at = "controller";
  float x = 0, y = 0, w = 0, h = 0, tx = 0, ty = 0;
  if (!r.Number(*c, at, "dmgSpeed", 0.01, 1000, &s.dmgSpeed) || !r.Pair(*c, at, "position", -10000, 10000, &x, &y) ||
      !r.Pair(*c, at, "triggerSize", 0.1, 1000, &w, &h) || !r.Number(*c, at, "modelSize", 0.1, 1000, &s.modelSize) ||
      !r.Number(*c, at, "shieldRadius", 0.1, 1000, &s.shieldRadius) ||
      !r.Colour(*c, at, "shieldColour", &s.shieldColour) ||
      !r.Number(*c, at, "fresnelPower", 0.01, 4, &s.fresnelPower) ||
      !r.Pair(*c, at, "shieldTipOffset", -1000, 1000, &tx, &ty) ||
      !r.Number(*c, at, "shieldTipSize", 0.1, 1000, &s.shieldTipSize))
    return false;
  // The ship's own moves clamp it to the play area: a start outside it would jump at the first move.
  if (x < kShipMinX || x > kShipMaxX || y < kShipMinY || y > kShipMaxY)
    return r.Fail("controller.position", "(" + Format(x) + ", " + Format(y) + ") is outside the play area x " +
                                             Format(kShipMinX) + ".." + Format(kShipMaxX) + ", y " + Format(kShipMinY) +
                                             ".." + Format(kShipMaxY));
  s.position = {x, y, 0};
  s.triggerSize = {w, h};
  s.shieldTipOffset = {tx, ty, 0};

  const json* k = r.Section(d, "", "cameraShake", {"duration", "amplitude", "frequency"});
  if (!k || !r.Number(*k, "cameraShake", "duration", 0.01, 5, &s.shakeDuration) ||
      !r.Number(*k, "cameraShake", "amplitude", 0, 20, &s.shakeAmplitude) ||
      !r.Number(*k, "cameraShake", "frequency", 0.1, 200, &s.shakeFrequency))
    return false;

  if (out) *out = std::move(s);
  return true;
}

}  // namespace Rush
