/*
 * Checks a line-based script language, first the parser and then the runner. ParseScriptLine turns
 * one line into a command or into none, and the error text separates a line to skip from a bad
 * one. RunScript reads a stream, passes each command to a ScriptTarget and stops at a bad line, a
 * refused command or a finished target. Recorder stands in for the target and keeps the commands
 * it accepted.
 */
#include "host/script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ff::host {
namespace {

TEST(ScriptLine, CommandsAndTheirArguments) {
  std::string err;
  auto c = ParseScriptLine("frames 12", err);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->op, ScriptOp::Frames);
  EXPECT_EQ(c->count, 12);

  // Leading spaces and the carriage return of a Windows line ending must not become part of an
  // argument.
  c = ParseScriptLine("  down 540 960.5\r", err);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->op, ScriptOp::Down);
  EXPECT_FLOAT_EQ(c->x, 540);
  EXPECT_FLOAT_EQ(c->y, 960.5f);

  // Quotes let a name contain spaces and are not kept in the result.
  c = ParseScriptLine("drag Slot0 \"Demo/Drop Zone\"", err);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->op, ScriptOp::Drag);
  EXPECT_EQ(c->a, "Slot0");
  EXPECT_EQ(c->b, "Demo/Drop Zone");

  c = ParseScriptLine("seconds 1.5", err);
  ASSERT_TRUE(c);
  EXPECT_DOUBLE_EQ(c->seconds, 1.5);

  c = ParseScriptLine("screenshot out/shot.png", err);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->a, "out/shot.png");

  c = ParseScriptLine("until \"NewLock/panel\" 2.5", err);
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->op, ScriptOp::Until);
  EXPECT_EQ(c->a, "NewLock/panel");
  EXPECT_DOUBLE_EQ(c->seconds, 2.5);

  c = ParseScriptLine("sounds", err);
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->op, ScriptOp::Sounds);

  for (const char* word : {"prefs", "quit"}) EXPECT_TRUE(ParseScriptLine(word, err)) << word;
}

TEST(ScriptLine, BlankAndCommentLinesAreSkippedWithoutError) {
  for (const char* line : {"", "   ", "\t", "# frames x", "   # note", "\r"}) {
    // Filled beforehand to show that the parser clears it. A leftover message would make a skipped
    // line look like a bad one.
    std::string err = "stale";
    EXPECT_FALSE(ParseScriptLine(line, err)) << line;
    EXPECT_TRUE(err.empty()) << line << ": " << err;
  }
}

// A wrong number of arguments is answered with the command's usage, a wrong value with what was
// expected. Command words are case-sensitive, and nan is refused as a coordinate although common
// number parsers accept it.
TEST(ScriptLine, MisreadLinesSayWhy) {
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"jump 3", "unknown command"},
      {"frames", "frames N"},
      {"frames 3 4", "frames N"},
      {"frames -2", "whole number"},
      {"frames 2.5", "whole number"},
      {"seconds -1", "non-negative"},
      {"down 10", "down X Y"},
      {"move ten 20", "two numbers"},
      {"up 1 nan", "two numbers"},
      {"tap", "tap NAME"},
      {"tap \"Slot0", "unterminated quote"},
      {"tap \"\"", "non-empty name"},
      {"drag A", "drag NAME NAME"},
      {"screenshot shot.bmp", ".png"},
      {"prefs all", "prefs"},
      {"until MergeUI", "until NAME S"},
      {"until MergeUI soon", "non-negative number of seconds"},
      {"until MergeUI -1", "non-negative number of seconds"},
      {"until \"\" 3", "non-empty name"},
      {"sounds all", "sounds"},
      {"Frames 3", "unknown command"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(ParseScriptLine(c.line, err)) << c.line;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.line << ": " << err;
  }
}

struct Recorder : ScriptTarget {
  std::vector<ScriptOp> ops;
  bool finished = false;
  int failAt = -1;  // index of the command to refuse
  bool Execute(const ScriptCommand& cmd, std::string& error) override {
    // ops holds accepted commands only, so its size is the index of the command now arriving. With
    // failAt 1 the second is refused; the default -1 matches no size.
    if (static_cast<int>(ops.size()) == failAt) {
      error = "no object named \"" + cmd.a + "\"";
      return false;
    }
    ops.push_back(cmd.op);
    if (cmd.op == ScriptOp::Quit) finished = true;
    return true;
  }
  bool Finished() const override { return finished; }
};

TEST(RunScript, StopsAtTheFirstBadLineAndNamesIt) {
  std::istringstream in("frames 2\n\n# comment\ntap A\nfrobnicate\nframes 1\n");
  Recorder r;
  ScriptResult res = RunScript(in, r);
  EXPECT_FALSE(res.ok);
  EXPECT_EQ(res.line, 5);
  EXPECT_NE(res.reason.find("frobnicate"), std::string::npos);
  EXPECT_EQ(r.ops, (std::vector<ScriptOp>{ScriptOp::Frames, ScriptOp::Tap}));
}

TEST(RunScript, ARefusedCommandStopsTheRunWithItsLine) {
  std::istringstream in("frames 1\ntap Missing\nframes 1\n");
  Recorder r;
  r.failAt = 1;
  ScriptResult res = RunScript(in, r);
  EXPECT_FALSE(res.ok);
  EXPECT_EQ(res.line, 2);
  // The name comes from the target's own error, which must reach the result.
  EXPECT_NE(res.reason.find("Missing"), std::string::npos);
}

TEST(RunScript, NothingRunsAfterQuit) {
  std::istringstream in("frames 1\nquit\nframes 1\n");
  Recorder r;
  // Quitting early counts as success even though a line is left.
  EXPECT_TRUE(RunScript(in, r).ok);
  EXPECT_EQ(r.ops, (std::vector<ScriptOp>{ScriptOp::Frames, ScriptOp::Quit}));
}

}  // namespace
}  // namespace ff::host
