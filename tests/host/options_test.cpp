/*
 * Checks how command-line arguments become an Options value, and how ParseOptions reports the ones
 * it refuses. Accepted lines go through Parse, which starts from a fresh Options, so values from
 * an earlier call can't leak into the next. Refused lines call ParseOptions directly, because
 * there the error text is what matters.
 */
#include "host/options.h"

#include <gtest/gtest.h>

namespace ff::host {
namespace {

Options Parse(std::vector<std::string_view> args) {
  Options o;
  std::string err;
  // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns a
  // value. After a refusal the test goes on with whatever o holds.
  EXPECT_TRUE(ParseOptions(args, o, err)) << err;
  return o;
}

TEST(Options, DefaultsOpenTheWindowAtSixtyFps) {
  Options o = Parse({});
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.debug);
  EXPECT_DOUBLE_EQ(o.frameTime, 1.0 / 60.0);
  EXPECT_TRUE(o.dataDir.empty());
  EXPECT_FALSE(o.seed);
  EXPECT_FALSE(o.now);
  // The parser refuses -1 from the command line, so this value can only mean that no count was
  // given.
  EXPECT_EQ(o.frames, -1);
  EXPECT_TRUE(o.scene.empty()) << "the game's own first scene";
  EXPECT_EQ(o.renderer, "auto");
  EXPECT_FALSE(o.batterySaver) << "the saved choice";
  EXPECT_TRUE(o.tap.empty());
}

TEST(Options, TheWindowsRendererBatterySaverAndTap) {
  Options o = Parse({"--renderer", "software", "--battery-saver", "on", "--tap", "startRushBtn"});
  EXPECT_EQ(o.renderer, "software");
  EXPECT_EQ(o.batterySaver, true);
  EXPECT_EQ(o.tap, "startRushBtn");
  // The joined form --name=value must read the same as two separate arguments.
  o = Parse({"--renderer=gl", "--battery-saver=off"});
  EXPECT_EQ(o.renderer, "gl");
  EXPECT_EQ(o.batterySaver, false);
}

TEST(Options, EveryOptionIsRead) {
  Options o = Parse({"--headless", "--frame-time", "0.02", "--data-dir", "/tmp/x", "--seed", "42", "--now",
                     "2026-12-20T10:00:00", "--script=-", "--content", "c", "--check-content", "--debug",
                     "--frames", "5", "--screenshot", "a.png", "--window", "800x600", "--scene", "Demo"});
  EXPECT_TRUE(o.headless);
  EXPECT_DOUBLE_EQ(o.frameTime, 0.02);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.now, DateTime::Make(2026, 12, 20, 10, 0, 0));
  EXPECT_EQ(o.script, "-");
  EXPECT_EQ(o.contentDir, "c");
  EXPECT_TRUE(o.checkContent);
  EXPECT_TRUE(o.debug);
  EXPECT_EQ(o.frames, 5);
  EXPECT_EQ(o.screenshot, "a.png");
  EXPECT_EQ(o.windowWidth, 800);
  EXPECT_EQ(o.windowHeight, 600);
  EXPECT_EQ(o.scene, "Demo");
}

// Passes no --headless, so the flag here can come only from the script option.
TEST(Options, AScriptImpliesHeadless) { EXPECT_TRUE(Parse({"--script", "s.txt"}).headless); }

TEST(Options, BadArgumentsAreRefusedWithTheirName) {
  struct Case {
    std::vector<std::string_view> args;
    // Text the error must contain: the option's name, or the phrase for a missing or unwanted
    // value.
    const char* mentions;
  } cases[] = {
      {{"--frame-time", "0"}, "--frame-time"},
      {{"--frame-time", "abc"}, "--frame-time"},
      {{"--frame-time"}, "needs a value"},
      {{"--seed", "-3"}, "--seed"},
      {{"--seed", "12x"}, "--seed"},
      {{"--now", "2026-02-30T10:00:00"}, "--now"},
      {{"--now", "tomorrow"}, "--now"},
      {{"--frames", "-1"}, "--frames"},
      {{"--headless=yes"}, "takes no value"},
      {{"--bogus"}, "--bogus"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--window", "800"}, "--window"},
      {{"--window", "20x20"}, "--window"},
      {{"--scene", ""}, "--scene"},
      {{"--scene"}, "needs a value"},
      {{"--renderer", "vulkan"}, "--renderer"},
      {{"--battery-saver", "yes"}, "--battery-saver"},
      {{"--tap", ""}, "--tap"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string err;
    EXPECT_FALSE(ParseOptions(c.args, o, err)) << c.mentions;
    EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace ff::host
