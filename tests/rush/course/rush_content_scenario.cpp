// The game refuses a broken rush content the way it refuses a broken merge content: the check
// and an ordinary start both stop with the one line naming the file and the field.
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

// Runs the game binary as a separate process and judges it by exit code and error output alone.
// Each broken case gets its own copy of the content tree, where Replace swaps the first match of a
// text for another; then a content check and a scripted start both read that copy. A text that is
// not found fails the test and leaves the file as it was.
void Replace(const fs::path& p, const std::string& from, const std::string& to) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << p;
  text.replace(at, from.size(), to);
  std::ofstream(p) << text;
}

TEST(RushContentScenario, ABrokenRushFileStopsTheCheckAndTheStart) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    // The queue case turns the old list into the value of an extra field "old", which keeps the
    // JSON well formed. Its text stops after the file name because that edit changes two things.
    const char* mustName;
  } cases[] = {
      {"rush_spawn.json", R"("energyRow": 3)", R"("energyRow": 0)", "rush_spawn.json: energyRow"},
      {"block_queue.json", R"("queueList": [)", R"("queueList": [], "old": [)", "block_queue.json: "},
      {"rush_course.json", R"("rowInterval": 20)", R"("rowInterval": "wide")", "rush_course.json: controller.rowInterval"},
  };
  for (const auto& c : cases) {
    test::TempDir data;
    const fs::path content = data.path() / "content";
    fs::copy(fs::path(FF_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    Replace(content / c.file, c.from, c.to);

    const std::string check = std::string(FF_BINARY) + " --check-content --data-dir " +
                              test::ShellQuote(data.path().string()) + " --content " + test::ShellQuote(content.string());
    auto checked = test::RunShell(check, data.path().string());
    EXPECT_NE(checked.exitCode, 0) << c.file;
    EXPECT_NE(checked.err.find(c.mustName), std::string::npos) << checked.err;

    // The script quits after one frame, so a start that accepted the content would end as well
    // instead of running on.
    auto start = test::RunScript(data.path().string(), "frames 1\nquit\n", {"--content", content.string()});
    EXPECT_NE(start.exitCode, 0) << c.file;
    EXPECT_NE(start.err.find(c.mustName), std::string::npos) << start.err;
  }
}

TEST(RushContentScenario, TheShippedRushFilesPassTheCheck) {
  test::TempDir data;
  auto r = test::RunShell(std::string(FF_BINARY) + " --check-content --data-dir " + test::ShellQuote(data.path().string()),
                          data.path().string());
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace ff
