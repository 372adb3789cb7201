#include "rush/ship/hud_content.h"

#include <cmath>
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

constexpr const char* kFile = "rush_hud.json";

// Every field of this file is required: Object checks that all are there.
class Reader : public Script::ContentFileReader {
 public:
  using ContentFileReader::ContentFileReader;

  // obj must be an object holding exactly the fields named (each one is required).
  bool Object(const json& obj, const std::string& field, std::initializer_list<const char*> fields) {
    // Must succeed before a field is read: the readers below use at(), which throws on a missing
    // key.
    return ContentFileReader::Object(obj, field, fields) && HasAll(obj, field, fields);
  }
};

}  // namespace

bool LoadRushHudContent(const std::string& dir, RushHudContent* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  err->clear();
  Reader r((std::filesystem::path(dir) / kFile).string(), err);
  json doc;
  if (!r.Parse(&doc) || !r.Object(doc, "", {"RushUI", "RushBg", "StageOver"})) return false;
  RushHudContent c;
  const RushBgSettings& b = c.background;
  const bool ok = r.ReadSection(doc.at("RushUI"), "RushUI", &c.hud) &&
                  r.ReadSection(doc.at("RushBg"), "RushBg", &c.background) &&
                  r.ReadSection(doc.at("StageOver"), "StageOver", &c.popups);
  if (!ok) return false;
  // A tile below the lower marker at the start would be sent up before it ever showed, and with
  // the marker above the top tile every tile would go up again in every frame.
  const float lowest = b.topTileY - 200.f * static_cast<float>(b.tiles - 1);
  if (!(b.outY < lowest))
    return r.Fail("RushBg.outY", Reader::Format(b.outY) + " is not below the lowest tile (" + Reader::Format(lowest) +
                                     " = topTileY - 200 x (tiles - 1)); tiles would leave before they showed");
  if (out) *out = std::move(c);
  return true;
}

bool CheckRushHudContent(const std::string& dir, std::string* error) { return LoadRushHudContent(dir, nullptr, error); }

bool LoadAndInstallRushHudContent() { return Script::LoadAndInstall<RushHudContent>(LoadRushHudContent, InstallRushHudContent); }

}  // namespace Rush
