// The house rules of the game's code, read from the includes of every source: each rung of the
// ladder (the ground, the services, the modes, the assembly) includes only the platform layer and
// the rungs below it; only the assembly names both modes; no game source reaches the device, the
// engine behind the platform layer, SDL or SQLite. The tests mirror the ladder: a rung's tests
// include nothing of the rungs above or beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fftest {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = FF_SOURCE_DIR;

struct Include {
  std::string text;  // as written, without the quotes or brackets
  bool angled = false;
  int line = 0;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<Include> out;
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    std::smatch m;
    if (std::regex_search(line, m, kInclude)) out.push_back({m[2].str(), m[1].str() == "<", n});
  }
  return out;
}

// The .h and .cpp files under a folder of the tree, with their paths from the root.
std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> out;
  const fs::path base = kRoot / dir;
  if (!fs::exists(base)) return out;
  for (const auto& e : fs::recursive_directory_iterator(base)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext == ".h" || ext == ".cpp") out.push_back(fs::relative(e.path(), kRoot).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool Under(const std::string& path, const std::string& dir) { return path.rfind(dir + "/", 0) == 0; }

// The rung of the game's code an include or a file belongs to ("" when it is none of them).
std::string RungOf(const std::string& path) {
  for (const char* rung : {"core", "ads", "crosspromo", "props", "merge", "rush", "game"})
    if (Under(path, rung)) return rung;
  return "";
}

const std::set<std::string> kServices = {"ads", "crosspromo", "props"};
const std::set<std::string> kModes = {"merge", "rush"};

// What the code of a rung may include of the game's code, besides the platform layer.
std::set<std::string> AllowedFor(const std::string& rung) {
  std::set<std::string> allowed = {"core"};
  if (kServices.count(rung)) allowed.insert(rung);
  if (kModes.count(rung)) {
    allowed.insert(kServices.begin(), kServices.end());
    allowed.insert(rung);
  }
  if (rung == "game") {
    allowed.insert(kServices.begin(), kServices.end());
    allowed.insert(kModes.begin(), kModes.end());
    allowed.insert("game");
  }
  return allowed;
}

// The folders of the game's code, as the libraries gather them.
const std::vector<std::string> kSourceDirs = {"core", "ads", "crosspromo", "props", "merge", "rush", "game"};

std::vector<std::string> GameSources() {
  std::vector<std::string> out;
  for (const auto& dir : kSourceDirs) {
    auto files = FilesUnder(dir);
    out.insert(out.end(), files.begin(), files.end());
  }
  return out;
}

TEST(House, TheGameSourcesAreFound) {
  // A wrong source folder would make every rule below pass on nothing.
  const auto files = GameSources();
  for (const auto& dir : kSourceDirs)
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const std::string& f) { return Under(f, dir); })) << dir;
  EXPECT_TRUE(std::count(files.begin(), files.end(), "core/game_manager.h"));
  EXPECT_TRUE(std::count(files.begin(), files.end(), "merge/ui/merge_ui.h"));
  EXPECT_TRUE(std::count(files.begin(), files.end(), "rush/ship/rush_ui.h"));
}

TEST(House, EachRungIncludesOnlyThePlatformAndTheRungsBelowIt) {
  for (const auto& file : GameSources()) {
    const std::string rung = RungOf(file);
    const auto allowed = AllowedFor(rung);
    for (const auto& inc : IncludesOf(kRoot / file)) {
      if (inc.angled) continue;
      const std::string target = RungOf(inc.text);
      if (target.empty()) continue;  // the platform layer, or a rule below
      EXPECT_TRUE(allowed.count(target)) << file << ":" << inc.line << " includes \"" << inc.text << "\": "
                                         << rung << " may not include " << target;
    }
  }
}

TEST(House, OnlyTheAssemblyNamesBothModes) {
  for (const auto& file : GameSources()) {
    if (RungOf(file) == "game") continue;
    std::string merge, rush;
    for (const auto& inc : IncludesOf(kRoot / file)) {
      if (inc.angled) continue;
      if (Under(inc.text, "merge") && merge.empty()) merge = inc.text;
      if (Under(inc.text, "rush") && rush.empty()) rush = inc.text;
    }
    EXPECT_TRUE(merge.empty() || rush.empty())
        << file << " includes both modes: \"" << merge << "\" and \"" << rush << "\"";
  }
}

TEST(House, NoGameSourceReachesTheDeviceTheEngineSdlOrSqlite) {
  for (const auto& file : GameSources())
    for (const auto& inc : IncludesOf(kRoot / file)) {
      const bool device = !inc.angled && (Under(inc.text, "engine") || Under(inc.text, "host") || Under(inc.text, "sim"));
      const bool library = inc.text.rfind("SDL", 0) == 0 || inc.text.find("sqlite") != std::string::npos;
      EXPECT_FALSE(device || library) << file << ":" << inc.line << " includes " << (inc.angled ? "<" : "\"")
                                      << inc.text << (inc.angled ? ">" : "\"");
    }
}

// The play-testing machines sit on top, beside the program: they drive the device and read the
// game, and nothing below them knows they exist.
TEST(House, NothingBelowThePlayTestingMachinesIncludesThem) {
  std::vector<std::string> files = GameSources();
  for (const char* dir : {"host", "engine", "platform"}) {
    auto more = FilesUnder(dir);
    files.insert(files.end(), more.begin(), more.end());
  }
  ASSERT_TRUE(std::count(files.begin(), files.end(), "host/session.h"));
  for (const auto& file : files)
    for (const auto& inc : IncludesOf(kRoot / file))
      EXPECT_FALSE(!inc.angled && Under(inc.text, "sim")) << file << ":" << inc.line << " includes \"" << inc.text << "\"";
  for (const auto& file : FilesUnder("sim"))
    for (const auto& inc : IncludesOf(kRoot / file))
      EXPECT_FALSE(!inc.angled && Under(inc.text, "engine")) << file << ":" << inc.line << " includes \"" << inc.text << "\"";
}

// ---- the tests mirror the ladder ----

struct TestTree {
  const char* dir;                  // under tests/
  std::vector<std::string> banned;  // rungs neither its includes nor its fixtures may reach
};

void PrintTo(const TestTree& tree, std::ostream* os) { *os << "tests/" << tree.dir; }

// A test tree may include its own rung and the ones below, the platform layer, the device (its
// screenshots draw) and the shared test support; never a rung above or beside its own, neither
// that rung's code nor its tests' fixtures.
class TestTreeIncludes : public ::testing::TestWithParam<TestTree> {};

TEST_P(TestTreeIncludes, ReachNothingAboveOrBesideTheirRung) {
  const TestTree& tree = GetParam();
  const std::string dir = std::string("tests/") + tree.dir;
  const auto files = FilesUnder(dir);
  ASSERT_FALSE(files.empty()) << dir;
  for (const auto& file : files)
    for (const auto& inc : IncludesOf(kRoot / file)) {
      if (inc.angled) continue;
      std::string path = inc.text;
      if (Under(path, "tests")) path = path.substr(6);  // a fixture belongs to its rung
      const std::string target = RungOf(path);
      EXPECT_FALSE(std::count(tree.banned.begin(), tree.banned.end(), target))
          << file << ":" << inc.line << " includes \"" << inc.text << "\": the tests of " << tree.dir
          << " may not reach " << target;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rungs, TestTreeIncludes,
    ::testing::Values(TestTree{"core", {"ads", "crosspromo", "props", "merge", "rush", "game"}},
                      TestTree{"ads", {"crosspromo", "props", "merge", "rush", "game"}},
                      TestTree{"crosspromo", {"ads", "props", "merge", "rush", "game"}},
                      TestTree{"props", {"ads", "crosspromo", "merge", "rush", "game"}},
                      TestTree{"merge", {"rush", "game"}}, TestTree{"rush", {"merge", "game"}}),
    [](const auto& info) { return std::string(info.param.dir); });

}  // namespace
}  // namespace fftest
