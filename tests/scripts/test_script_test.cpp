// scripts/test.sh against stand-ins for cmake, ctest, the compiler and setarch: which presets it
// builds and tests, how it runs a sanitizer the kernel's address layout upsets, and that a preset
// this machine cannot run is skipped with a line saying so, never silently.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

// The file is closed by the end of the first statement, since a script still open for writing
// cannot be executed on Linux.
void WriteTool(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// A missing file gives no lines, so a run that called no tool compares as an empty list.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What one pretended machine can do; the defaults describe one where everything runs. The tests
// fill it by position, so the order of the fields matters.
struct Machine {
  bool clang = true;
  std::string asan = "ok";  // ok | norandom (runs only with randomisation off) | broken | nobuild
  std::string tsan = "ok";
  // Empty matches no preset name, so every ctest call passes.
  std::string failingPreset;  // whose ctest fails
};

class TestScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script under test is a copy in a tree of its own, next to an install-deps.sh that only
    // exits 0, so calling that neighbour installs nothing.
    const std::filesystem::path root = dir_.path() / "tree";
    std::filesystem::create_directories(root / "scripts");
    std::filesystem::copy_file(std::string(FF_SOURCE_DIR) + "/scripts/test.sh", root / "scripts/test.sh");
    WriteTool((root / "scripts/install-deps.sh").string(), "exit 0\n");
    script_ = (root / "scripts/test.sh").string();
    bin_ = dir_.File("bin");
    std::filesystem::create_directory(bin_);
    // Only these real tools: PATH leaves /usr/bin out, so the machine's own clang is not seen.
    for (const char* tool : {"bash", "sed", "mktemp", "rm", "timeout", "grep", "uname", "head", "dirname",
                             "mkdir", "chmod", "cat", "nproc"}) {
      // The first folder that has the tool wins. The break is needed where both have it:
      // create_symlink throws if the link is already there. A tool found in neither is left out.
      for (const char* dir : {"/usr/bin/", "/bin/"}) {
        if (std::filesystem::exists(std::string(dir) + tool)) {
          std::filesystem::create_symlink(std::string(dir) + tool, bin_ + "/" + tool);
          break;
        }
      }
    }
    WriteTool(bin_ + "/cmake",
              "echo \"cmake $*\" >>\"$LOG\"\n"
              "if [ \"$1\" = --preset ]; then\n"
              "  mkdir -p \"build/$2\" && echo \"CMAKE_CXX_COMPILER:FILEPATH=$FAKE_BIN/c++\" >\"build/$2/CMakeCache.txt\"\n"
              "fi\n");
    // Logs its arguments together with the NORANDOM it inherited, 0 if unset. The comparison on
    // the last line is the exit status: called as ctest --preset NAME, it fails just for
    // $FAIL_PRESET.
    WriteTool(bin_ + "/ctest",
              "echo \"ctest $* norandom=${NORANDOM:-0}\" >>\"$LOG\"\n"
              "[ \"$2\" != \"$FAIL_PRESET\" ]\n");
    // Accepts the form setarch ARCH -R COMMAND and exits 99 for another second argument. It
    // changes no real address layout: it drops the first two arguments and runs the rest with
    // NORANDOM=1, which the probe tests and ctest logs.
    WriteTool(bin_ + "/setarch", "[ \"$2\" = -R ] || exit 99\nshift 2\nNORANDOM=1 exec \"$@\"\n");
    // The compiler writes a probe that behaves as $ASAN_MODE / $TSAN_MODE say.
    WriteTool(bin_ + "/c++",
              "out=; mode=$ASAN_MODE\n"
              "while [ $# -gt 0 ]; do\n"
              "  case \"$1\" in -o) out=$2; shift ;; -fsanitize=thread) mode=$TSAN_MODE ;; esac; shift\n"
              "done\n"
              "[ \"$mode\" = nobuild ] && { echo '/usr/bin/ld: cannot find -lsan: No such file' >&2; exit 1; }\n"
              "printf '#!/bin/sh\\n[ %s = ok ] && exit 0\\n[ %s = norandom ] && [ \"$NORANDOM\" = 1 ] && exit 0\\n"
              "echo \"FATAL: ThreadSanitizer: unexpected memory mapping 0x7f0000000000\" >&2\\nexit 66\\n' "
              "\"$mode\" \"$mode\" >\"$out\"\n"
              "chmod +x \"$out\"\n");
  }

  // Plays one machine. It can be called repeatedly in a test, so whatever depends on the machine
  // is set afresh each time. env -i keeps the caller's own variables from reaching the script, and
  // the shell is given by its full path because PATH holds just bin_.
  test::RunResult Run(const Machine& m) {
    // Removing a file that is not there is no error, so the first call passes too; later ones
    // clear what the previous machine had.
    std::filesystem::remove(bin_ + "/clang");
    std::filesystem::remove(bin_ + "/clang++");
    if (m.clang) {
      WriteTool(bin_ + "/clang", "exit 0\n");
      WriteTool(bin_ + "/clang++", "exit 0\n");
    }
    // The tools append to the log, so without this the lines of an earlier run would count for
    // this one.
    std::filesystem::remove(Log());
    return test::RunShell("env -i PATH=" + test::ShellQuote(bin_) + " FAKE_BIN=" + test::ShellQuote(bin_) +
                              " TMPDIR=" + test::ShellQuote(dir_.path().string()) + " FF_JOBS=2" +
                              " LOG=" + test::ShellQuote(Log()) + " ASAN_MODE=" + m.asan + " TSAN_MODE=" + m.tsan +
                              " FAIL_PRESET=" + test::ShellQuote(m.failingPreset) + " /bin/bash " +
                              test::ShellQuote(script_),
                          dir_.path().string());
  }
  std::string Log() const { return dir_.File("tools.log"); }
  // The builds and test runs the tools saw, in order.
  std::vector<std::string> BuildsAndTests() const {
    std::vector<std::string> out;
    // rfind with position 0 tests for a prefix. Configure lines (cmake --preset ...) are dropped,
    // so the tests do not pin when or how often a preset is configured.
    for (const std::string& line : ReadLines(Log()))
      if (line.rfind("cmake --build", 0) == 0 || line.rfind("ctest", 0) == 0) out.push_back(line);
    return out;
  }

  test::TempDir dir_;
  std::string bin_, script_;
};

// norandom: the presets whose tests run with randomisation off.
std::vector<std::string> Ran(const std::vector<std::string>& presets, const std::vector<std::string>& norandom = {}) {
  // Builds the log lines expected for the presets, each built and then tested before the next.
  // Ran({"tsan"}, {"tsan"}) gives "cmake --build --preset tsan -j 2" and "ctest --preset tsan -j 2
  // norandom=1".
  std::vector<std::string> lines;
  for (const std::string& p : presets) {
    const bool off = std::find(norandom.begin(), norandom.end(), p) != norandom.end();
    lines.push_back("cmake --build --preset " + p + " -j 2");
    lines.push_back("ctest --preset " + p + " -j 2 norandom=" + (off ? "1" : "0"));
  }
  return lines;
}

TEST_F(TestScriptTest, RunsEachPresetItCanAndSaysWhichItSkippedAndWhy) {
  // The part from FATAL on is what the probe prints to stderr; the script has to pass it on as the
  // reason.
  const char* kTsanRefused =
      "=== tsan: SKIPPED on this machine: a -fsanitize=thread program does not run here: "
      "FATAL: ThreadSanitizer: unexpected memory mapping 0x7f0000000000 ===";
  struct Case {
    const char* name;
    Machine machine;  // clang, asan, tsan, failing preset
    std::vector<std::string> ran;
    std::vector<std::string> skipLines;  // every line of stdout that says SKIPPED, in order
  };
  // Each skipped preset is expected twice: in a === line, then in a plain line after all the ===
  // lines. A norandom probe exits 66 when run directly and 0 under setarch, so its preset still
  // runs; a broken one fails both ways. The asan mode decides for sanitize and fuzz alike, which
  // is why both are marked in the last case.
  const Case cases[] = {
      {"everything runs", {true, "ok", "ok", ""}, Ran({"release", "sanitize", "clang", "fuzz", "tsan"}), {}},
      {"no clang", {false, "ok", "ok", ""}, Ran({"release", "sanitize", "tsan"}),
       {"=== clang: SKIPPED on this machine: clang/clang++ not found (scripts/install-deps.sh installs the clang "
        "package) ===",
        "=== fuzz: SKIPPED on this machine: clang/clang++ not found (the fuzz targets need clang's libFuzzer) ===",
        "clang: SKIPPED (clang/clang++ not found (scripts/install-deps.sh installs the clang package))",
        "fuzz: SKIPPED (clang/clang++ not found (the fuzz targets need clang's libFuzzer))"}},
      {"tsan refused by the address layout", {true, "ok", "broken", ""}, Ran({"release", "sanitize", "clang", "fuzz"}),
       {kTsanRefused,
        "tsan: SKIPPED (a -fsanitize=thread program does not run here: FATAL: ThreadSanitizer: unexpected memory "
        "mapping 0x7f0000000000)"}},
      {"no tsan runtime", {true, "ok", "nobuild", ""}, Ran({"release", "sanitize", "clang", "fuzz"}),
       {"=== tsan: SKIPPED on this machine: cannot build a program with -fsanitize=thread: /usr/bin/ld: cannot "
        "find -lsan: No such file ===",
        "tsan: SKIPPED (cannot build a program with -fsanitize=thread: /usr/bin/ld: cannot find -lsan: No such "
        "file)"}},
      {"tsan runs with randomisation off", {true, "ok", "norandom", ""},
       Ran({"release", "sanitize", "clang", "fuzz", "tsan"}, {"tsan"}), {}},
      {"asan runs with randomisation off", {true, "norandom", "ok", ""},
       Ran({"release", "sanitize", "clang", "fuzz", "tsan"}, {"sanitize", "fuzz"}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Run(c.machine);
    // Holds for every case: a skipped preset does not make the run fail.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(BuildsAndTests(), c.ran);
    std::vector<std::string> skipLines;
    for (const std::string& line : r.OutLines())
      if (line.find("SKIPPED") != std::string::npos) skipLines.push_back(line);
    EXPECT_EQ(skipLines, c.skipLines) << r.out;
    // Checked in both directions: the note must appear when a probe needed setarch and must be
    // absent otherwise.
    const bool norandom = c.machine.tsan == "norandom" || c.machine.asan == "norandom";
    EXPECT_EQ(r.out.find("needs address-space randomisation off; running its tests under setarch -R") !=
                  std::string::npos,
              norandom)
        << r.out;
  }
}

TEST_F(TestScriptTest, FailingTestsStopTheRunWithAnError) {
  // All probes pass on this machine; only the ctest of sanitize fails.
  auto r = Run({true, "ok", "ok", "sanitize"});
  EXPECT_NE(r.exitCode, 0) << r.out;
  // The failing preset is in the list because its ctest logs before it returns its status. clang,
  // fuzz and tsan, which come later in a full run, must not have started.
  EXPECT_EQ(BuildsAndTests(), Ran({"release", "sanitize"}));
  EXPECT_EQ(r.out.find("summary"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ff
