// scripts/install-deps.sh against stand-ins for dpkg-query, id and apt-get: which packages it
// finds missing, when it updates and installs, and what it tells a user who is not root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

// Runs the real install script in a shell whose PATH starts with a temporary folder of small fake
// tools, so no package is touched. The fakes take their answers from environment variables set by
// Run, and the fake apt-get appends each call to a log. The tests then judge the script by its
// exit code, its output and that log. A tool must be made executable after it is written, or the
// PATH lookup would pass over it to the system's own.
void WriteTool(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// A file that cannot be opened gives an empty string, so an absent log fails a comparison with
// expected calls.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class InstallDepsTest : public ::testing::Test {
 protected:
  // The fake dpkg-query takes the package name from its third argument, so it depends on how the
  // script words that query. The apt-get log appears only with the first call, which lets its
  // absence prove that apt-get never ran.
  void SetUp() override {
    bin_ = dir_.File("bin");
    std::filesystem::create_directory(bin_);
    // Every package counts as installed unless it is named in $MISSING.
    WriteTool(bin_ + "/dpkg-query",
              "for p in $MISSING; do [ \"$p\" = \"$3\" ] && { echo \"no packages found matching $3\" >&2; exit 1; }; done\n"
              "printf 'install ok installed'\n");
    WriteTool(bin_ + "/id", "echo \"$FAKE_UID\"\n");
    WriteTool(bin_ + "/apt-get", "echo \"apt-get $*\" >>\"$APT_LOG\"\n");
  }
  // The system folders stay on PATH behind the fakes for bash and the ordinary tools. Quoting
  // keeps a list such as "libbox2d-dev xvfb" in one variable, which the fake dpkg-query then
  // splits at the space.
  test::RunResult Run(const std::string& missing, int uid) {
    return test::RunShell("env PATH=" + test::ShellQuote(bin_) + ":/usr/bin:/bin MISSING=" + test::ShellQuote(missing) +
                              " FAKE_UID=" + std::to_string(uid) + " APT_LOG=" + test::ShellQuote(AptLog()) +
                              " FF_POLICY_RC_D=" + test::ShellQuote(dir_.File("policy-rc.d")) +
                              " bash " + test::ShellQuote(std::string(FF_SOURCE_DIR) + "/scripts/install-deps.sh"),
                          dir_.path().string());
  }
  std::string AptLog() const { return dir_.File("apt.log"); }

  test::TempDir dir_;
  std::string bin_;
};

TEST_F(InstallDepsTest, DoesNothingWhenEverythingIsThere) {
  for (int uid : {0, 1000}) {
    auto r = Run("", uid);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(AptLog())) << ReadFile(AptLog());
  }
}

TEST_F(InstallDepsTest, AsRootUpdatesOnceThenInstallsOnlyWhatIsMissing) {
  auto r = Run("libbox2d-dev xvfb", 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The whole log is compared, so a second update, another order or an extra package would fail.
  EXPECT_EQ(ReadFile(AptLog()),
            "apt-get update -qq\n"
            "apt-get install -y -qq --no-install-recommends libbox2d-dev xvfb\n");
}

TEST_F(InstallDepsTest, InstallsTheNginxTheHouseAdTestsServeWith) {
  auto r = Run("nginx", 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(AptLog()),
            "apt-get update -qq\n"
            "apt-get install -y -qq --no-install-recommends nginx\n");
}

TEST_F(InstallDepsTest, NoServiceStartsWhileInstallingAndThePolicyGoesAfterwards) {
  // apt-get notes what a service's start would be told while it runs.
  WriteTool(bin_ + "/apt-get", "[ -x \"$FF_POLICY_RC_D\" ] && \"$FF_POLICY_RC_D\"; echo \"$1 $?\" >>\"$APT_LOG\"\n");
  auto r = Run("nginx", 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The fake logs the policy's exit status, and 101 is the policy-rc.d code for a forbidden
  // action. With no executable policy in place the failed test would log 1 instead.
  EXPECT_EQ(ReadFile(AptLog()), "update 101\ninstall 101\n") << "services denied (101) while apt-get runs";
  EXPECT_FALSE(std::filesystem::exists(dir_.File("policy-rc.d"))) << "the policy is ours to remove";

  // A policy the machine already has stays as it is.
  std::filesystem::remove(AptLog());
  // This policy exits with 0, so a script that put its own in place would show up as 101 in the
  // log.
  WriteTool(dir_.File("policy-rc.d"), "exit 0\n");
  r = Run("nginx", 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(AptLog()), "update 0\ninstall 0\n");
  EXPECT_EQ(ReadFile(dir_.File("policy-rc.d")), "#!/bin/sh\nexit 0\n");
}

TEST_F(InstallDepsTest, NotRootPrintsTheExactSudoLineAndFails) {
  auto r = Run("libbox2d-dev xvfb", 1000);
  EXPECT_NE(r.exitCode, 0);
  // The newline put in front lets the command match as a complete line even when it is the first
  // output, and joining both streams accepts it on either.
  EXPECT_NE(("\n" + r.out + r.err).find("\nsudo apt-get install -y libbox2d-dev xvfb\n"), std::string::npos)
      << r.out << r.err;
  EXPECT_FALSE(std::filesystem::exists(AptLog())) << ReadFile(AptLog());
}

}  // namespace
}  // namespace ff
