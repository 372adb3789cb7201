/*
 * Turns scene.json in a content folder into a checked SceneContent. Parsing, the section checks
 * and the reading of the sections run in that order and stop at the first failure.
 * CheckSceneContent takes the same path but keeps no result, while LoadAndInstallSceneContent
 * pairs the loader with the installer.
 */
#include "core/scene_content.h"

#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "core/content_reader.h"
#include "platform/app.h"
#include "platform/log.h"

namespace Script {

namespace {

using nlohmann::json;

constexpr const char* kFile = "scene.json";

}  // namespace

// *out is written only on a match; after false it keeps its old value.
bool ParseUIType(std::string_view name, UIType* out) {
  if (name == "merge")
    *out = UIType::merge;
  else if (name == "rush")
    *out = UIType::rush;
  else if (name == "start")
    *out = UIType::start;
  else
    return false;
  return true;
}

bool LoadSceneContent(const std::string& dir, SceneContent* out, std::string* error) {
  std::string local;
  // The reader needs a string to report into even when the caller passes none.
  std::string* err = error ? error : &local;
  err->clear();
  // This file's messages do not tell a fraction from a whole number.
  ContentFileReader r((std::filesystem::path(dir) / kFile).string(), err, ContentFileReader::Fractions::asNumbers);
  json doc;
  const std::initializer_list<const char*> sections = {"SceneController", "UIManager", "GameController", "FadeView"};
  // HasAll must come before the doc.at() calls below, which throw on a missing name.
  if (!r.Parse(&doc) || !r.Object(doc, "", sections) || !r.HasAll(doc, "", sections)) return false;
  SceneContent c;
  const bool ok = r.ReadSection<SceneControllerSettings>(doc.at("SceneController"), "SceneController", &c) &&
                  r.ReadSection<UIManagerSettings>(doc.at("UIManager"), "UIManager", &c) &&
                  r.ReadSection<GameControllerSettings>(doc.at("GameController"), "GameController", &c) &&
                  r.ReadSection<FadeViewSettings>(doc.at("FadeView"), "FadeView", &c);
  if (!ok) return false;
  // Moved out only once every section has passed, so a file refused at FadeView leaves *out
  // untouched.
  if (out) *out = std::move(c);
  return true;
}

bool CheckSceneContent(const std::string& dir, std::string* error) { return LoadSceneContent(dir, nullptr, error); }

bool LoadAndInstallSceneContent() { return LoadAndInstall<SceneContent>(LoadSceneContent, InstallSceneContent); }

}  // namespace Script
