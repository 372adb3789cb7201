// The debug aid through the real binary: with --debug the A key puts a level-1 test item into
// the first free cell of a new player's bag; without it the key is ignored and the bag stays as
// it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/game_run.h"

namespace ff {
namespace {

struct DebugCase {
  const char* name;
  bool debug;
  const char* bag;  // the bag saved at the quit after A
};

class DebugAidScenario : public ::testing::TestWithParam<DebugCase> {};

TEST_P(DebugAidScenario, TheAKeyAddsALevelOneItemOnlyWithDebug) {
  const DebugCase& c = GetParam();
  test::TempDir dir;
  std::vector<std::string> extra;
  if (c.debug) extra.push_back("--debug");
  auto r = test::RunGame(dir, "until MergeUI 6\nseconds 1\nkey A\nframes 3\nquit\n", test::kNow, extra);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The bag as the quit saved it, read by the next start.
  auto again = test::RunGame(dir, "prefs\n");
  ASSERT_EQ(again.OutLines().size(), 1u) << again.out << again.err;
  EXPECT_EQ(test::Saved(again.OutLines()[0])["MergeBag"], c.bag);
}

INSTANTIATE_TEST_SUITE_P(Keys, DebugAidScenario,
                         ::testing::Values(DebugCase{"WithDebug", true, "1,1,1,0,0,0,0,0,0,0,0,0,"},
                                           DebugCase{"WithoutDebug", false, test::kStartingBag}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ff
