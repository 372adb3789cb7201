#pragma once
// The game played headless through its script host, the way QA plays it: a fresh data folder (or
// one holding a save written here first), a fixed seed and a fixed start of the local clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/prefs.h"
#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff::test {

using Lines = std::vector<std::string>;

inline constexpr const char* kNow = "2026-12-20T10:00:00";

// fleetforge --seed 7 --now <now> on the data folder, playing script.
inline RunResult RunGame(const TempDir& dir, std::string_view script, const char* now = kNow,
                         std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--seed", "7", "--now", now};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunScript(dir.path().string(), script, args);
}

// A save as a returning player's device holds it, written before the game starts.
using SavedValue = std::variant<int, std::string>;
inline void WriteSave(const TempDir& dir, const std::vector<std::pair<std::string, SavedValue>>& values) {
  PrefStore store;
  ASSERT_TRUE(store.Open(dir.path().string()));
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value))
      store.SetInt(key, *i);
    else
      store.SetString(key, std::get<std::string>(value));
  }
  ASSERT_TRUE(store.Save());
  store.Close();
}

// A `prefs` line as JSON; an empty object when the line is not one.
inline nlohmann::json Saved(const std::string& line) {
  auto j = nlohmann::json::parse(line, nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

// A `sounds` line as the list of names.
inline std::vector<std::string> Sounds(const std::string& line) {
  auto j = nlohmann::json::parse(line, nullptr, false);
  std::vector<std::string> out;
  if (j.is_array())
    for (const auto& s : j) out.push_back(s.get<std::string>());
  return out;
}

inline int Count(const std::vector<std::string>& names, std::string_view name) {
  int n = 0;
  for (const auto& s : names) n += s == name;
  return n;
}

// The merge bag a new player starts with, as the save writes it.
inline constexpr const char* kStartingBag = "1,1,0,0,0,0,0,0,0,0,0,0,";

// A returning player at stage 1 flying the top level's ship with the starting bag: strong
// enough to clear the stage, and the bag keeps a run's reward easy to work out.
inline void WriteTopShipAtStageOne(const TempDir& dir, const std::string& money = "1000") {
  WriteSave(dir, {{"FirstPlay", 1},
                  {"Money", money},
                  {"TopLv", 13},
                  {"PlayerShip", 14},
                  {"GameLv", 1},
                  {"MergeBag", std::string(kStartingBag)}});
}

// A player some minutes in: level 7 reached, a mixed bag with a pair of 7s to merge, as the
// screenshots show one.
inline void WriteMidGameSave(const TempDir& dir) {
  WriteSave(dir, {{"FirstPlay", 1},
                  {"Money", std::string("1234567")},
                  {"Gem", 55},
                  {"TopLv", 6},
                  {"PlayerShip", 7},
                  {"Cheap", 3},
                  {"GameLv", 3},
                  {"MergeBag", std::string("7,5,5,3,2,1,1,6,7,4,2,0,")}});
}

// The shipped content with a course no ship can lose: boxes of 1 that never grow. Scenarios that
// need a stage won, not a test of the tuning, fly it (`--content` plus this folder) so a retune of
// the course never decides them.
inline std::vector<std::string> SureWinCourse(const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path to = dir.path() / "sure_win_content";
  fs::remove_all(to);
  fs::copy(fs::path(FF_SOURCE_DIR) / "content", to, fs::copy_options::recursive);
  nlohmann::json spawn;
  std::ifstream(to / "rush_spawn.json") >> spawn;
  spawn["minBlockNum"] = 1;
  spawn["blockNumGrowth"] = 0.0;
  spawn["blockNumRatio"] = 0.0;
  std::ofstream(to / "rush_spawn.json", std::ios::trunc) << spawn.dump(1);
  return {"--content", to.string()};
}

}  // namespace ff::test
