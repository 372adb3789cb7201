// The simulator as a designer runs it: the same seed gives the same files, a recorded
// simulation replays to the same save, several seeds and two tunings give their tables, and
// content/README.md's pace table is what the shipped content plays like.
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/run_fleetforge.h"
#include "tests/support/saved_keys.h"
#include "tests/support/temp_dir.h"

namespace ff::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

RunResult Simulate(const std::string& out, const std::vector<std::string>& args) {
  std::string cmd = ShellQuote(FF_BINARY) + " --out " + ShellQuote(out);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  return RunShell(cmd, out.substr(0, out.rfind('/')));
}

TEST(SimulateScenario, TheSameSeedGivesTheSameFilesByteForByte) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  const std::vector<std::string> args = {"--simulate", "0.6", "--bot", "casual", "--seed", "7"};
  RunResult a = Simulate(dir + "/a", args);
  RunResult b = Simulate(dir + "/b", args);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  for (const char* file : {"timeline.csv", "runs.csv", "pace.md"}) {
    const std::string x = Slurp(dir + "/a/" + file);
    EXPECT_GT(x.size(), 40u) << file;
    EXPECT_EQ(x, Slurp(dir + "/b/" + file)) << file;
  }
  // The bot played both modes: runs were flown and ships merged.
  EXPECT_NE(Slurp(dir + "/a/runs.csv").find(",stage,"), std::string::npos);
  for (const char* png : {"money.png", "progress.png", "rows.png"}) EXPECT_TRUE(fs::exists(dir + "/a/" + png)) << png;
  // Another seed lays out other boxes: its runs take other times (the merge side has no chance
  // in it, and runs that are all won pay the same).
  RunResult c = Simulate(dir + "/c", {"--simulate", "0.6", "--bot", "casual", "--seed", "8"});
  ASSERT_EQ(c.exitCode, 0) << c.err;
  EXPECT_NE(Slurp(dir + "/a/runs.csv"), Slurp(dir + "/c/runs.csv"));
}

TEST(SimulateScenario, ARecordedSimulationReplaysToTheSameSave) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  const std::string rec = dir + "/play.rec";
  // Two sessions with time away between them, merge and rush in each.
  RunResult sim = Simulate(dir + "/sim", {"--simulate", "1.2", "--bot", "casual", "--record", rec});
  ASSERT_EQ(sim.exitCode, 0) << sim.err;
  const std::string recording = Slurp(rec);
  EXPECT_NE(recording.find(" restart "), std::string::npos);
  EXPECT_NE(recording.find(" quit"), std::string::npos);
  RunResult replay = RunShell(ShellQuote(FF_BINARY) + " --replay " + ShellQuote(rec) + " --headless --data-dir " +
                                  ShellQuote(dir + "/replayed"),
                              dir);
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  const nlohmann::json simulated = SavedKeys(dir + "/sim/save");
  EXPECT_TRUE(simulated.contains("TopLv")) << simulated.dump();
  EXPECT_EQ(simulated, SavedKeys(dir + "/replayed"));
}

TEST(SimulateScenario, SeveralSeedsAndTwoTuningsGiveTheirTables) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  RunResult seeds = Simulate(dir + "/seeds", {"--simulate", "0.3", "--bot", "idle", "--jobs", "2", "--seed", "3"});
  ASSERT_EQ(seeds.exitCode, 0) << seeds.err;
  const std::string table = Slurp(dir + "/seeds/seeds.md");
  EXPECT_NE(table.find("2 seeds of the `idle` bot"), std::string::npos) << table;
  EXPECT_NE(table.find("| money per hour |"), std::string::npos) << table;
  EXPECT_TRUE(fs::exists(dir + "/seeds/seed-3/timeline.csv"));
  EXPECT_TRUE(fs::exists(dir + "/seeds/seed-4/timeline.csv"));

  // A retune: every price halved would be a different game; here the interval between payouts
  // is doubled, so the compared tuning earns less.
  const fs::path content = fs::path(dir) / "slower";
  fs::copy(fs::path(FF_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  std::string economy = Slurp(content / "economy.json");
  const size_t at = economy.find("\"interval\"");
  ASSERT_NE(at, std::string::npos);
  const size_t colon = economy.find(':', at), end = economy.find_first_of(",}", colon);
  economy.replace(colon + 1, end - colon - 1, " 10");
  std::ofstream(content / "economy.json", std::ios::trunc) << economy;
  RunResult cmp = Simulate(dir + "/cmp", {"--simulate", "0.3", "--bot", "idle", "--compare", content.string()});
  ASSERT_EQ(cmp.exitCode, 0) << cmp.err;
  const std::string md = Slurp(dir + "/cmp/compare.md");
  EXPECT_NE(md.find("| money per hour |"), std::string::npos) << md;
  for (const char* png : {"compare_money.png", "compare_progress.png", "compare_rows.png"})
    EXPECT_TRUE(fs::exists(dir + "/cmp/" + png)) << png;
  EXPECT_NE(Slurp(dir + "/cmp/this/timeline.csv"), Slurp(dir + "/cmp/compared/timeline.csv"));
}

TEST(SimulateScenario, ABadCommandLineIsRefusedWithItsReason) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--simulate", "1", "--bot", "speedy"}, "--bot wants one of idle, casual, expert"},
      {{"--simulate", "0"}, "--simulate wants simulated hours"},
      {{"--bot", "idle"}, "--bot belongs to --simulate"},
      {{"--simulate", "1", "--jobs", "0"}, "--jobs wants 1 to 64"},
      {{"--simulate", "1", "--script", "x"}, "--simulate plays by itself"},
  };
  for (const Case& c : cases) {
    RunResult r = Simulate(dir + "/out", c.args);
    EXPECT_NE(r.exitCode, 0) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// content/README.md carries the pace of the shipped content between two marks; the simulator
// makes it, so a retune that changes the pace changes the table (regenerate it with the
// command the README gives).
TEST(SimulateScenario, TheContentReadmesPaceTableIsWhatTheShippedContentPlays) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  RunResult r = Simulate(dir + "/pace", {"--simulate", "6", "--bot", "casual", "--seed", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string made = Slurp(dir + "/pace/pace.md");
  const std::string readme = Slurp(fs::path(FF_SOURCE_DIR) / "content" / "README.md");
  const std::string begin = "<!-- pace: begin -->\n", end = "<!-- pace: end -->";
  const size_t b = readme.find(begin), e = readme.find(end);
  ASSERT_NE(b, std::string::npos) << "content/README.md has no pace table";
  ASSERT_NE(e, std::string::npos);
  EXPECT_EQ(readme.substr(b + begin.size(), e - b - begin.size()), made)
      << "the pace changed: regenerate the table in content/README.md with\n"
         "  fleetforge --simulate 6 --bot casual --seed 1 --out /tmp/pace && cat /tmp/pace/pace.md";
}

// content/README.md carries every stage as the three bots fly it with the ship a player has
// for it; the simulator makes it, so a retune of the rush shows there.
TEST(SimulateScenario, TheContentReadmesStageTableIsWhatTheShippedContentPlays) {
#ifdef FF_SLOW_BUILD
  GTEST_SKIP() << "a hundred runs of the rush: checked in the plain builds";
#endif
  TempDir tmp;
  const std::string dir = tmp.path().string();
  RunResult r = Simulate(dir + "/stages", {"--stage-table"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string made = Slurp(dir + "/stages/stages.md");
  const std::string readme = Slurp(fs::path(FF_SOURCE_DIR) / "content" / "README.md");
  const std::string begin = "<!-- stages: begin -->\n", end = "<!-- stages: end -->";
  const size_t b = readme.find(begin), e = readme.find(end);
  ASSERT_NE(b, std::string::npos) << "content/README.md has no stage table";
  ASSERT_NE(e, std::string::npos);
  EXPECT_EQ(readme.substr(b + begin.size(), e - b - begin.size()), made)
      << "the rush plays otherwise: regenerate the table in content/README.md with\n"
         "  fleetforge --stage-table --out /tmp/stages && cat /tmp/stages/stages.md";

  // What the table is for: steering decides every stage. With the ship a player has when the
  // stage comes up, the expert clears it every time, the casual player within a few tries and
  // the player who never steers never does; and the top ship left alone ends within about two
  // minutes.
  std::istringstream lines(made);
  std::string line;
  int stages = 0;
  while (std::getline(lines, line)) {
    int stage = 0, ship = 0, expertWon = 0, expertOf = 0, casualWon = 0, casualOf = 0, idleWon = 0, idleOf = 0;
    char first[32] = {};
    if (std::sscanf(line.c_str(),
                    "| %d | %d | %d of %d (best %*d rows) | %31[^|]| %d of %d (best %*d rows) | %d of %d (best %*d rows) |",
                    &stage, &ship, &expertWon, &expertOf, first, &casualWon, &casualOf, &idleWon, &idleOf) != 9)
      continue;
    ++stages;
    SCOPED_TRACE(line);
    EXPECT_EQ(expertWon, expertOf) << "the expert clears stage " << stage;
    EXPECT_EQ(idleWon, 0) << "a ship nobody steers fails stage " << stage;
    EXPECT_GE(casualWon, 1) << "the casual player clears stage " << stage << " in a few tries";
    EXPECT_EQ(std::string(first).rfind("at try ", 0), 0u) << first;
  }
  EXPECT_EQ(stages, 14) << made;
  int rows = 0, seconds = 0;
  const size_t top = made.find("with no steering: ");
  ASSERT_NE(top, std::string::npos) << made;
  ASSERT_EQ(std::sscanf(made.c_str() + top, "with no steering: %d rows in %d s.", &rows, &seconds), 2) << made;
  EXPECT_LE(seconds, 150) << "the top ship nobody steers lasts about two minutes at most";
}

}  // namespace
}  // namespace ff::test
