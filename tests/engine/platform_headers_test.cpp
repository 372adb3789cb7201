// The game sees the platform through platform/ only; what the engine is built on stays in
// engine/. These read the sources: a header that includes or names an engine library, or game
// code that includes one the game must not use, fails here before it spreads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Finding {
  std::string file;
  int line;
  std::string text;
};

std::vector<Finding> Scan(const fs::path& dir, bool recursive, const std::regex& bad) {
  std::vector<Finding> out;
  if (!fs::exists(dir)) return out;
  auto check = [&](const fs::path& p) {
    if (p.extension() != ".h" && p.extension() != ".cpp") return;
    std::ifstream in(p);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (std::regex_search(line, bad)) out.push_back({p.string(), n, line});
  };
  if (recursive) {
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) check(e.path());
  } else {
    for (auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) check(e.path());
  }
  return out;
}

std::string Describe(const std::vector<Finding>& found) {
  std::ostringstream s;
  for (auto& f : found) s << f.file << ":" << f.line << ": " << f.text << "\n";
  return s.str();
}

TEST(PlatformHeaders, NoneIncludesOrNamesAnEngineLibrary) {
  const std::regex bad(
      R"(#\s*include\s*[<"](nlohmann|sqlite3|box2d|tweeny|SDL)|nlohmann::|\bsqlite3|\bb2[A-Z_]\w*|tweeny::|\bSDL_\w+)");
  fs::path dir = fs::path(FF_SOURCE_DIR) / "platform";
  ASSERT_TRUE(fs::exists(dir / "physics.h"));
  auto found = Scan(dir, false, bad);
  EXPECT_TRUE(found.empty()) << Describe(found);
}

TEST(PlatformHeaders, GameCodeIncludesNoEngineLibrary) {
  // JSON is fine for the game's own files (content, analytics); the rest is the engine's.
  const std::regex bad(R"(#\s*include\s*[<"](sqlite3|box2d|tweeny|SDL))");
  std::vector<Finding> found;
  for (const char* d : {"core", "merge", "ads", "rush", "crosspromo", "props"}) {
    auto more = Scan(fs::path(FF_SOURCE_DIR) / d, true, bad);
    found.insert(found.end(), more.begin(), more.end());
  }
  EXPECT_TRUE(found.empty()) << Describe(found);
}

}  // namespace
