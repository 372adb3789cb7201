#include "core/scene_content.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/content_reader.h"
#include "platform/app.h"
#include "platform/log.h"

namespace Script {

namespace {

using nlohmann::json;

constexpr const char* kFile = "scene.json";

// Every field of this file is required: Object checks that all are there.
class Reader : public ContentFileReader {
 public:
  using ContentFileReader::ContentFileReader;

  // obj must be an object holding exactly the fields named (each one is required).
  bool Object(const json& obj, const std::string& field, std::initializer_list<const char*> fields) {
    return ContentFileReader::Object(obj, field, fields) && HasAll(obj, field, fields);
  }

  bool Text(const json& obj, const std::string& field, const char* name, std::string* out) {
    const json& v = obj.at(name);
    if (!v.is_string()) return Fail(Join(field, name), "expected a text, got " + Kind(v));
    if (v.get_ref<const std::string&>().empty()) return Fail(Join(field, name), "must not be empty");
    *out = v.get<std::string>();
    return true;
  }

  bool Mode(const json& obj, const std::string& field, const char* name, UIType* out) {
    std::string text;
    if (!Text(obj, field, name, &text)) return false;
    if (text == "merge")
      *out = UIType::merge;
    else if (text == "rush")
      *out = UIType::rush;
    else if (text == "start")
      *out = UIType::start;
    else
      return Fail(Join(field, name), "\"" + text + "\" is not a mode: merge, rush or start");
    return true;
  }

  // This file's messages do not tell a fraction from a whole number.
  static std::string Kind(const json& v) {
    switch (v.type()) {
      case json::value_t::null: return "null";
      case json::value_t::boolean: return "true/false";
      case json::value_t::string: return "a text";
      case json::value_t::array: return "a list";
      case json::value_t::object: return "an object";
      default: return "a number";
    }
  }
};

}  // namespace

bool LoadSceneContent(const std::string& dir, SceneContent* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  err->clear();
  Reader r((std::filesystem::path(dir) / kFile).string(), err);
  json doc;
  if (!r.Parse(&doc) || !r.Object(doc, "", {"SceneController", "UIManager", "GameController", "FadeView"}))
    return false;
  SceneContent c;
  const json& sc = doc.at("SceneController");
  const json& ui = doc.at("UIManager");
  const json& gc = doc.at("GameController");
  const json& fade = doc.at("FadeView");
  // The bar must take some time to fill: with none the text would never leave 0%.
  const bool ok = r.Object(sc, "SceneController", {"gameScene", "loadTime"}) &&
                  r.Text(sc, "SceneController", "gameScene", &c.gameScene) &&
                  r.Number(sc, "SceneController", "loadTime", 0.1, 30, &c.loadTime) &&
                  r.Object(ui, "UIManager", {"currentType"}) && r.Mode(ui, "UIManager", "currentType", &c.currentType) &&
                  r.Object(gc, "GameController", {"shipRenderSpeed"}) &&
                  r.Number(gc, "GameController", "shipRenderSpeed", -720, 720, &c.shipRenderSpeed) &&
                  r.Object(fade, "FadeView", {"showSeconds", "hideSeconds"}) &&
                  r.Number(fade, "FadeView", "showSeconds", 0.05, 3, &c.fadeShowSeconds) &&
                  r.Number(fade, "FadeView", "hideSeconds", 0.05, 3, &c.fadeHideSeconds);
  if (!ok) return false;
  if (out) *out = std::move(c);
  return true;
}

bool CheckSceneContent(const std::string& dir, std::string* error) { return LoadSceneContent(dir, nullptr, error); }

bool LoadAndInstallSceneContent() { return LoadAndInstall<SceneContent>(LoadSceneContent, InstallSceneContent); }

}  // namespace Script
