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
    // This loop rejects keys that are not listed; a listed key that is absent passes here and is
    // left to Required when the field is read. A new field must therefore go into the allowed list
    // as well as into the reads, or a file that carries it is refused.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* a : allowed) known = known || it.key() == a;
      if (!known) return Fail(Join(field, it.key()), "unknown field");
    }
    return true;
  }

  // obj[name], a declared section: the file's messages name a section of the wrong kind.
  template <class Section>
  bool Read(const json& obj, const std::string& field, const char* name, Section* out) {
    const json* v = Required(obj, field, name);
    if (!v) return false;
    const std::string at = Join(field, name);
    if (!v->is_object()) return Fail(at, "expected an object, got " + Kind(*v));
    return ReadSection(*this, *v, at, out);
  }
};

}  // namespace

bool ReadShipContent(const std::string& dir, ShipSettings* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  Reader r((std::filesystem::path(dir) / "rush_ship.json").string(), err);
  json d;
  if (!r.Parse(&d) || !r.Object(d, "", {"stats", "controller", "cameraShake"})) return false;
  ShipSettings s;
  const json* stats = r.Required(d, "", "stats");
  if (!stats || !r.Object(*stats, "stats", {"basicShip"}) ||
      !r.Read(*stats, "stats", "basicShip", static_cast<ShipBasicSettings*>(&s)) ||
      !r.Read(d, "", "controller", static_cast<ShipControllerSettings*>(&s)))
    return false;
  // The ship's own moves clamp it to the play area: a start outside it would jump at the first move.
  const ff::Vector3 p = s.position;
  if (p.x < kShipMinX || p.x > kShipMaxX || p.y < kShipMinY || p.y > kShipMaxY)
    return r.Fail("controller.position", "(" + Format(p.x) + ", " + Format(p.y) + ") is outside the play area x " +
                                             Format(kShipMinX) + ".." + Format(kShipMaxX) + ", y " + Format(kShipMinY) +
                                             ".." + Format(kShipMaxY));
  if (!r.Read(d, "", "cameraShake", static_cast<ShipShakeSettings*>(&s))) return false;

  if (out) *out = std::move(s);
  return true;
}

}  // namespace Rush
