// A content folder whose levels.json is not an ordinary file: a link to /dev/zero, a pipe, a
// file past the size bound. Both the content check and an ordinary start refuse it at once,
// naming the file, and exit as for any other broken content file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

struct BadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* refusal;
};

TEST(ContentFileScenario, ALevelsFileThatIsNotARegularFileUnderTheBoundIsRefusedAtOnce) {
  const BadFile cases[] = {
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
      {"17 MiB",
       [](const fs::path& p) {
         std::ofstream(p).put('[');
         fs::resize_file(p, std::uintmax_t{17} << 20);
       },
       "larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    // Two ways in, each refused as any broken content file is: the check exits 5, a start 1.
    struct Way {
      const char* name;
      bool check;
      int exitCode;
    } ways[] = {{"--check-content", true, 5}, {"a start", false, 1}};
    for (const auto& w : ways) {
      const std::string what = std::string(c.name) + ", " + w.name;
      test::TempDir data, other;
      const fs::path content = other.path() / "content";
      fs::copy(fs::path(FF_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
      fs::remove(content / "levels.json");
      c.make(content / "levels.json");
      std::vector<std::string> args =
          w.check ? std::vector<std::string>{FF_BINARY, "--check-content", "--data-dir", data.path().string()}
                  : test::HeadlessArgs(data.path().string());
      args.insert(args.end(), {"--content", content.string()});
      const auto start = std::chrono::steady_clock::now();
      test::Background run(args, other.path().string());
      ASSERT_TRUE(run.started()) << what;
      run.Send("frames 1\nquit\n");
      const int code = run.Wait(5);  // the old reader never came back from these
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%s: exit %d after %.3f s\n", what.c_str(), code, took);
      EXPECT_EQ(code, w.exitCode) << what << " (-2: still running after 5 s)\n" << run.Err();
      const std::string line = (content / "levels.json").string() + ": " + c.refusal;
      EXPECT_NE(run.Err().find(line), std::string::npos) << what << "\n" << run.Err();
    }
  }
}

}  // namespace
}  // namespace ff
