// The game itself checks content/props.json: a broken copy is refused, naming the file and the
// field, by --check-content and at an ordinary start.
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

// Copies the source tree's content folder into a temporary directory, turns one number in the
// copy's props.json negative, then runs the game binary against that copy twice: once with
// --check-content and once from a short script. Both runs must exit non-zero and print the same
// message on stderr.
TEST(PropsContentScenario, ABrokenPropsFileStopsTheGame) {
  test::TempDir data;
  fs::path content = data.path() / "content";
  fs::copy(fs::path(FF_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  std::string text;
  {
    std::ifstream in(content / "props.json");
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  const std::string from = "\"fireRate\": 1.2";
  // The edit works on raw text, so props.json must keep this exact spelling and spacing. The first
  // match has to lie in the first prop, because the expected message says props[0].
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "\"fireRate\": -1");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // game starts.
  std::ofstream(content / "props.json") << text;

  const std::string mustName = "props.json: props[0].fireRate: -1 is outside";
  auto check = test::RunShell(std::string(FF_BINARY) + " --check-content --data-dir " + test::ShellQuote(data.path().string()) +
                                  " --content " + test::ShellQuote(content.string()),
                              data.path().string());
  EXPECT_NE(check.exitCode, 0);
  EXPECT_NE(check.err.find(mustName), std::string::npos) << check.err;
  auto start = test::RunScript(data.path().string(), "frames 1\nquit\n", {"--content", content.string()});
  EXPECT_NE(start.exitCode, 0);
  EXPECT_NE(start.err.find(mustName), std::string::npos) << start.err;
}

}  // namespace
}  // namespace ff
