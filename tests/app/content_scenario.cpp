// The shipped content passes the check; a broken copy is refused, naming the file and the field,
// both by --check-content and at an ordinary start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error; Replace then fails on
// its search.
std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Changes the first occurrence only, so from must first appear at the spot the case means: the
// "force": 15 of levels[1], say. A failed ASSERT leaves this helper alone, with the file
// untouched, and the calling test runs on.
void Replace(const fs::path& p, const std::string& from, const std::string& to) {
  std::string text = Read(p);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << p;
  text.replace(at, from.size(), to);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // binary reads it.
  std::ofstream(p) << text;
}

// An empty contentDir leaves --content out, which makes the binary look for its content itself.
std::string Check(const test::TempDir& data, const std::string& contentDir) {
  return std::string(FF_BINARY) + " --check-content --data-dir " + test::ShellQuote(data.path().string()) +
         (contentDir.empty() ? "" : " --content " + test::ShellQuote(contentDir));
}

TEST(ContentScenario, ShippedContentPasses) {
  test::TempDir data;
  auto r = test::RunShell(Check(data, std::string(FF_SOURCE_DIR) + "/content"), data.path().string());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The binary finds its content without being told where it is.
  auto byDefault = test::RunShell(Check(data, ""), data.path().string());
  EXPECT_EQ(byDefault.exitCode, 0) << byDefault.err;
}

struct Breakage {
  const char* file;
  const char* from;
  const char* to;
  const char* mustName;  // in the error line
};

TEST(ContentScenario, BrokenCopiesAreRefusedNamingFileAndField) {
  const Breakage cases[] = {
      {"levels.json", R"("force": 15)", R"("force": "strong")", "levels.json: levels[1].ship.force"},
      {"economy.json", R"("interval": 5.0)", R"("interval": 5.0, "intervall": 4)", "economy.json: intervall"},
      {"bags.json", R"("columns": 4)", R"("columns": 0)", "bags.json: mergeBag.columns"},
      {"scene.json", R"("loadTime": 2.0)", R"("loadTime": 0)", "scene.json: SceneController.loadTime"},
      {"merge_ui.json", R"("sizeAmp": 1.25)", R"("sizeAmp": 0.5)", "merge_ui.json: trash.sizeAmp"},
  };
  for (const auto& c : cases) {
    // Each case breaks a fresh copy, so one refusal cannot come from an earlier case's edit, and
    // the source tree stays as it is.
    test::TempDir data;
    fs::path content = data.path() / "content";
    fs::copy(fs::path(FF_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    Replace(content / c.file, c.from, c.to);

    auto check = test::RunShell(Check(data, content.string()), data.path().string());
    EXPECT_NE(check.exitCode, 0) << c.file;
    EXPECT_NE(check.err.find(c.mustName), std::string::npos) << check.err;

    // The script quits after one frame, so a start that wrongly accepted the content would end
    // with 0 and fail here instead of running on.
    auto start = test::RunScript(data.path().string(), "frames 1\nquit\n", {"--content", content.string()});
    EXPECT_NE(start.exitCode, 0) << c.file;
    EXPECT_NE(start.err.find(c.mustName), std::string::npos) << start.err;
  }
}

}  // namespace
}  // namespace ff
