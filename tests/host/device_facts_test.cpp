// The device and app facts the host reads at start-up.
#include "host/device_facts.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace ff::host {
namespace {

// Built from uname at run time, so the expected strings hold on whatever machine runs the tests.
std::string Kernel() {
  utsname u{};
  EXPECT_EQ(uname(&u), 0);
  return std::string(u.sysname) + " " + u.release;
}

std::string Machine() {
  utsname u{};
  EXPECT_EQ(uname(&u), 0);
  return u.machine;
}

TEST(DeviceFacts, TheOsIsTheKernelAndTheDistributionsName) {
  test::TempDir dir;
  struct Case {
    const char* osRelease;  // null: no file
    std::string expected;
  };
  // With no PRETTY_NAME, NAME and VERSION are joined, so "Arch" and "rolling" give "(Arch
  // rolling)"; with none of these, or no file, the kernel stands alone without brackets. The
  // second case has backslash-escaped quotes inside single quotes: the outer pair and the
  // backslashes must both go.
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
       Kernel() + " (Debian GNU/Linux 12 (bookworm))"},
      {"# comment\nPRETTY_NAME='Fancy \\\"OS\\\" 1'\n", Kernel() + " (Fancy \"OS\" 1)"},
      {"NAME=Arch\nVERSION=rolling\n", Kernel() + " (Arch rolling)"},
      {"ID=unknown\n", Kernel()},
      {nullptr, Kernel()},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("os-release");
    // The null case writes nothing, so without this it would read the file the previous case left.
    std::remove(path.c_str());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // OsDescription opens it.
    if (c.osRelease) std::ofstream(path) << c.osRelease;
    EXPECT_EQ(OsDescription(path), c.expected) << (c.osRelease ? c.osRelease : "(none)");
  }
}

TEST(DeviceFacts, TheModelIsTheFirmwaresProductNameOrTheMachine) {
  test::TempDir dir;
  const std::string path = dir.File("product_name");
  std::ofstream(path) << "ThinkPad X1 Carbon Gen 9\n";
  EXPECT_EQ(DeviceModel(path), "ThinkPad X1 Carbon Gen 9");
  // Filler text, blanks alone and an empty file must all count as no name.
  for (const char* placeholder : {"To be filled by O.E.M.\n", "System Product Name\n", "   \n", ""}) {
    std::ofstream(path, std::ios::trunc) << placeholder;
    EXPECT_EQ(DeviceModel(path), "Desktop " + Machine()) << placeholder;
  }
  EXPECT_EQ(DeviceModel(dir.File("missing")), "Desktop " + Machine());
}

// The version the top CMakeLists.txt gives the project.
std::string ProjectVersion() {
  std::ifstream in(std::string(FF_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  // The match holds iterators into this string, so it must outlive m.
  const std::string s = text.str();
  // "project(fleetforge VERSION 1.2.3" yields "1.2.3"; an unreadable file or no match yields "?".
  return std::regex_search(s, m, std::regex(R"(project\(fleetforge VERSION ([0-9.]+))")) ? m[1].str() : "?";
}

TEST(DeviceFacts, TheAppIsFleetforgeAtTheBuildsVersionAndTheIdIsLeftToTheSave) {
  test::TempDir dir;
  std::ofstream(dir.File("product_name")) << "Model Z";
  FactSources from;
  // Never created, so the os expected below is the bare kernel.
  from.osRelease = dir.File("none");
  from.productName = dir.File("product_name");
  const DeviceFacts f = ReadDeviceFacts(from);
  EXPECT_EQ(f.productName, "Fleetforge");
  EXPECT_EQ(f.packageId, "com.fleetforge.game");
  EXPECT_EQ(f.version, ProjectVersion());
  EXPECT_EQ(f.model, "Model Z");
  EXPECT_EQ(f.os, Kernel());
  EXPECT_EQ(f.deviceId, "");
}

}  // namespace
}  // namespace ff::host
