// The headless host driven through its script interface, on the host's demo scene (--scene Demo),
// with no display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

using Lines = std::vector<std::string>;

// fleetforge on the demo scene instead of the game's loading screen.
constexpr const char* kDemo = " --scene Demo";

// Hides the helper of the same name in test, so a plain RunScript call here goes to the demo
// scene. The scene option is put in front of the caller's own arguments.
test::RunResult RunScript(const std::string& dataDir, std::string_view script, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {"--scene", "Demo"});
  return test::RunScript(dataDir, script, args);
}

// Position of each word of want in the event log, in order; fails if one is missing or out of order.
void ExpectInOrder(const std::string& log, const Lines& want) {
  // The search resumes after each match, so a word listed twice must occur twice. Other events may
  // stand between the wanted ones.
  size_t at = 0;
  for (const auto& w : want) {
    size_t found = log.find(w, at);
    ASSERT_NE(found, std::string::npos) << "\"" << w << "\" missing (in order) from: " << log;
    at = found + w.size();
  }
}

// The log keeps growing over the run, so each text command prints the earlier clicks as well. That
// is why the panel's click must be missing from the first line and present in the second.
TEST(DemoScenario, HitTestingGivesTheTopmostElement) {
  test::TempDir dir;
  // The dragged image lies over the panel at (300, 900); (540, 1100) is panel only; (60, 1880)
  // is bare screen.
  auto r = RunScript(dir.path().string(),
                     "frames 2\n"
                     "down 300 900\nup 300 900\ntext eventLog\n"
                     "down 540 1100\nup 540 1100\ntext eventLog\n"
                     "down 60 1880\nup 60 1880\ntext eventLog\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_NE(out[0].find("click:dragImage"), std::string::npos) << out[0];
  EXPECT_EQ(out[0].find("click:backPanel"), std::string::npos) << out[0];
  EXPECT_NE(out[1].find("click:backPanel"), std::string::npos) << out[1];
  // The log already holds two clicks here, so a tap that hit nothing shows as an unchanged line,
  // not as an empty one.
  EXPECT_EQ(out[2], out[1]) << "a tap on bare screen reached something";
}

// The closing move takes the pointer off the drop zone; without it there would be no exit:dropZone
// to find at the end of the log.
TEST(DemoScenario, DragEventsComeInOrder) {
  test::TempDir dir;
  auto r = RunScript(dir.path().string(),
                     "frames 2\n"
                     "drag dragImage dropZone\n"
                     "move 100 1880\n"
                     "text eventLog\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 1u) << r.out;
  // Enter on the press, begin once the pointer has moved, drags, the drop target entered
  // through the see-through dragged image, drop on it, end, and exit when the pointer leaves.
  ExpectInOrder(out[0], {"enter:dragImage", "begin:dragImage", "drag:dragImage", "exit:dragImage",
                         "enter:dropZone", "drop:dropZone", "end:dragImage", "exit:dropZone"});
  EXPECT_EQ(out[0].find("click:dragImage"), std::string::npos) << "a drag is not a click";
}

// The first run asks for the popup before anything has fetched it and stops there. The second run
// leaves that line out and goes through open, count, close and open again.
TEST(DemoScenario, APopupFetchedTwiceIsTwoFreshCopies) {
  test::TempDir dir;
  auto r = RunScript(dir.path().string(),
                     "frames 2\n"
                     "active DemoPopup/panel\n"
                     "tap demoButton\nframes 15\n"
                     "text popupText\ntap counterButton\ntap counterButton\ntext counterButton\n"
                     "tap closeButton\nframes 30\n"
                     "tap demoButton\nframes 15\n"
                     "text DemoPopup/panel/popupText\ntext counterButton\n");
  // The first line fails: no popup exists before it is fetched.
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("script line 2: no object named \"DemoPopup/panel\""), std::string::npos) << r.err;

  r = RunScript(dir.path().string(),
                "frames 2\n"
                "tap demoButton\nframes 15\n"
                "text popupText\ntap counterButton\ntap counterButton\ntext counterButton\n"
                "tap closeButton\nframes 30\n"
                "tap demoButton\nframes 15\n"
                "text DemoPopup/panel/popupText\ntext counterButton\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The popup number goes on from 1 to 2 while the tap count falls from 2 back to 0. A reused copy
  // would still say "taps: 2".
  EXPECT_EQ(r.OutLines(), (Lines{"Popup #1", "taps: 2", "Popup #2", "taps: 0"}));
}

// The script asks for both views three times: before the event, after it, and after the close
// button. That gives six answers in pairs, and the event log is the seventh line.
TEST(DemoScenario, AGameEventShowsTheViewsConfiguredForIt) {
  test::TempDir dir;
  auto r = RunScript(dir.path().string(),
                     "frames 2\n"
                     "active InfoView\nactive BadgeView\n"
                     "tap eventButton\nframes 20\n"
                     "active InfoView\nactive BadgeView\n"
                     "tap closeInfo\nframes 20\n"
                     "active InfoView\nactive BadgeView\n"
                     "text eventLog\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 7u) << r.out;
  // InfoView lists the events itself; BadgeView is shown by a reaction set on the view system.
  EXPECT_EQ(Lines(out.begin(), out.begin() + 6), (Lines{"false", "false", "true", "true", "false", "false"}));
  ExpectInOrder(out[6], {"event:ShowInfo", "event:HideInfo"});
}

// The second until has a limit of 0 seconds and still passes, because the popup is already active
// when the line is reached.
TEST(DemoScenario, UntilWaitsForAnObjectAndSoundsListsWhatPlayed) {
  test::TempDir dir;
  // The popup shows on the frame of the tap's release; until runs no frame for what is shown.
  auto r = RunScript(dir.path().string(),
                     "frames 2\nsounds\ndrag dragImage dropZone\ntap demoButton\nuntil DemoPopup/panel 1\n"
                     "until DemoPopup/panel 0\nframes 20\ntap counterButton\nsounds\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The first list is empty because nothing has been played yet. The second follows the order of
  // play: the drop, then one click for each of the two button taps.
  EXPECT_EQ(r.OutLines(), (Lines{"[]", R"(["Merge Done","click","click"])"}));

  // Waiting in vain fails the line once the time is up, counted on the frame clock.
  r = RunScript(dir.path().string(), "frames 1\nuntil nowhere 0.5\ntext title\n", {"--frame-time", "0.1"});
  // At 0.1 s a frame, the wait of 0.5 s is used up after about five frames. The run then ends with
  // code 3, and the text command after it prints nothing.
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("script line 2: \"nowhere\" not active after 0.5 s"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST(DemoScenario, BadLinesStopTheRunWithTheirLineNumber) {
  struct Case {
    const char* script;
    const char* err;
    Lines out;  // what the lines before it printed
  } cases[] = {
      {"frames 1\ntext title\n\n# note\nframes x\ntext title\n", "script line 5: frames wants a whole number",
       {"Fleetforge host demo"}},
      {"frames 1\nlaunch rockets\n", "script line 2: unknown command \"launch\"", {}},
      {"frames 1\ntap nowhere\ntext title\n", "script line 2: no active object named \"nowhere\"", {}},
      {"frames 1\ntext backPanel\n", "script line 2: \"backPanel\" shows no text", {}},
      {"frames 1\nkey Hyper\n", "script line 2: no key named \"Hyper\"", {}},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    auto r = RunScript(dir.path().string(), c.script);
    // Code 3 means that a script line failed; a refused command line gives 2 instead.
    EXPECT_EQ(r.exitCode, 3) << c.script;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.script << "\nstderr: " << r.err;
    // Comparing the whole output also proves that nothing after the bad line was run: the first
    // case has a second text title, yet the title is printed once.
    EXPECT_EQ(r.OutLines(), c.out) << c.script;
  }
}

// The three expected lines answer active, text and prefs in turn. The tap, the frames and the
// screenshot print nothing, and the text command after quit is not reached.
TEST(DemoScenario, StdoutHoldsOnlyWhatWasAskedFor) {
  test::TempDir dir;
  auto r = RunScript(dir.path().string(),
                     "frames 3\nseconds 0.5\ntap demoButton\nframes 5\nactive title\ntext title\nprefs\n"
                     "screenshot " + dir.File("a.png") + "\nquit\ntext title\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "true\nFleetforge host demo\n{}\n");
  EXPECT_NE(r.err.find("demo: quit hooks ran"), std::string::npos) << "quit is orderly";
}

// Reaching the end of the script also exits with 0, but only an explicit quit runs the hooks, so a
// script that depends on them has to end with quit.
TEST(DemoScenario, AScriptThatJustEndsRunsNoQuitHooks) {
  test::TempDir dir;
  auto r = RunScript(dir.path().string(), "frames 3\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("demo: quit hooks ran"), std::string::npos) << r.err;
}

// Runs a and b have the same arguments and c differs only in its seed, so a difference in seedText
// between a and c comes from the seed.
TEST(DemoScenario, NowFrameTimeAndSeedSetTheRun) {
  test::TempDir dir;
  const char* script = "frames 1\nseconds 2.5\ntext clockText\ntext seedText\n";
  auto a = RunScript(dir.path().string(), script, {"--now", "2026-12-20T23:59:59", "--seed", "7"});
  auto b = RunScript(dir.path().string(), script, {"--now", "2026-12-20T23:59:59", "--seed", "7"});
  auto c = RunScript(dir.path().string(), script, {"--now", "2026-12-20T23:59:59", "--seed", "8"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(a.OutLines().size(), 2u) << a.out;
  // 23:59:59 plus 2.5 s passes midnight to 00:00:01.5, and the text drops the fraction. The one
  // frame before it is too short to reach the next second.
  EXPECT_EQ(a.OutLines()[0], "2026-12-21T00:00:01");  // the clock runs on game time
  EXPECT_EQ(a.OutLines()[1], b.OutLines()[1]);        // same seed, same draws
  EXPECT_NE(a.OutLines()[1], c.OutLines()[1]);

  // Four frames of half a second are two seconds of game time.
  auto d = RunScript(dir.path().string(), "frames 4\ntext clockText\n",
                     {"--now", "2026-12-20T10:00:00", "--frame-time", "0.5"});
  ASSERT_EQ(d.exitCode, 0) << d.err;
  EXPECT_EQ(d.out, "2026-12-20T10:00:02\n");
}

// Both runs share one data directory, so the second starts with the value the first one saved. The
// key is found in either case, and unmuting stores a 0 instead of removing the entry.
TEST(DemoScenario, MuteIsSavedAcrossRuns) {
  test::TempDir dir;
  auto a = RunScript(dir.path().string(), "prefs\nkey M\nprefs\nquit\n");
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(a.OutLines(), (Lines{"{}", "{\"Muted\":1}"}));
  auto b = RunScript(dir.path().string(), "prefs\nkey m\nprefs\n");
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(b.OutLines(), (Lines{"{\"Muted\":1}", "{\"Muted\":0}"}));
}

TEST(DemoScenario, PrefsPrintsIntegersAsNumbersAndTextsAsStringsOnOneLine) {
  test::TempDir dir;
  {
    // The inner block ends the store's life before fleetforge opens the same directory.
    PrefStore store;
    ASSERT_TRUE(store.Open(dir.path().string()));
    store.SetInt("Gem", 5);
    store.SetString("Money", "250");
    store.SetString("MergeBag", "1,0,\n2,");  // a line break stays inside the one line
    ASSERT_TRUE(store.Save());
  }
  auto r = RunScript(dir.path().string(), "prefs\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The keys come out sorted by name, not in the order they were set: MergeBag was set last but
  // stands before Money. Money keeps its quotes because it was stored as a string, although it
  // looks like a number.
  EXPECT_EQ(r.out, "{\"Gem\":5,\"MergeBag\":\"1,0,\\n2,\",\"Money\":\"250\"}\n");
}

TEST(DemoScenario, ACorruptSaveIsSetAsideAndTheGameStarts) {
  test::TempDir dir;
  // Kept in a variable because the file set aside is later compared with it byte for byte.
  const std::string garbage = "this was never a database";
  { std::ofstream(dir.File("prefs.db"), std::ios::binary) << garbage; }
  auto r = RunScript(dir.path().string(), "frames 2\ntext title\nkey M\nprefs\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The mute key still works after the bad file was moved, so the run has a fresh store that can
  // be written to.
  EXPECT_EQ(r.OutLines(), (Lines{"Fleetforge host demo", "{\"Muted\":1}"}));
  EXPECT_NE(r.err.find("moved aside"), std::string::npos) << r.err;
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    // rfind with position 0 can match only at the start of the name, which makes this a prefix
    // test. The fresh prefs.db and the log are skipped.
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) != 0) continue;
    ++aside;
    std::ifstream in(e.path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "kept untouched";
  }
  // One start must leave one copy, and it is counted before the next run so that only this start
  // is judged.
  EXPECT_EQ(aside, 1);
  // The fresh save works: the next run reads what this one wrote.
  auto again = RunScript(dir.path().string(), "prefs\n");
  EXPECT_EQ(again.out, "{\"Muted\":1}\n") << again.err;
}

// Built by hand, since RunScript would supply a script. DISPLAY is removed and SDL's dummy video
// driver is chosen, so the result does not depend on the machine's screen.
TEST(DemoScenario, HeadlessWithoutAScriptRunsItsFramesAndQuits) {
  test::TempDir dir;
  const std::string shot = dir.File("end.png");
  auto r = test::RunShell("env -u DISPLAY SDL_VIDEODRIVER=dummy " + test::ShellQuote(FF_BINARY) +
                              " --headless --frames 20 --screenshot " + test::ShellQuote(shot) + " --data-dir " +
                              test::ShellQuote(dir.path().string()) + kDemo,
                          dir.path().string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(r.err.find("quit after 20 frames"), std::string::npos) << r.err;
  // Running out of --frames counts as a quit and runs the hooks, unlike a script that reaches its
  // end.
  EXPECT_NE(r.err.find("demo: quit hooks ran"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_TRUE(std::filesystem::exists(dir.File("fleetforge.log")));
}

TEST(DemoScenario, ScriptFromStdin) {
  test::TempDir dir;
  // The doubled backslashes leave \n for printf to turn into line breaks. The paths are quoted
  // here, and the whole command is quoted once more for sh -c.
  std::string cmd = "printf 'frames 2\\ntext title\\n' | env -u DISPLAY SDL_VIDEODRIVER=dummy " +
                    test::ShellQuote(FF_BINARY) + " --headless --script - --data-dir " +
                    test::ShellQuote(dir.path().string()) + kDemo;
  // RunShell feeds /dev/null to the last command; the pipe feeds fleetforge.
  auto r = test::RunShell("sh -c " + test::ShellQuote(cmd), dir.path().string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Fleetforge host demo\n");
}

// SDL_VIDEODRIVER is unset along with the X11 and Wayland variables, because a dummy driver
// inherited from the caller's environment would let the window open.
TEST(DemoScenario, WithoutADisplayTheWindowBuildSaysSoInOneLine) {
  test::TempDir dir;
  auto r = test::RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + test::ShellQuote(FF_BINARY) +
                              " --data-dir " + test::ShellQuote(dir.path().string()),
                          dir.path().string());
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.out.empty()) << r.out;
  // Must come before the line count: on an empty string size() - 1 wraps round to npos, which is
  // also what find returns, and the check would pass.
  ASSERT_FALSE(r.err.empty());
  // The first line break must be the last character, which allows exactly one line.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

// args goes to the shell unquoted so that it splits into option and value. Every other argument is
// valid, so the refusal can only be due to this one.
TEST(DemoScenario, BadCommandLinesAreRefused) {
  test::TempDir dir;
  for (const char* args : {"--frame-time 0", "--now yesterday", "--seed x", "--fly"}) {
    auto r = test::RunShell(test::ShellQuote(FF_BINARY) + " --headless --data-dir " +
                                test::ShellQuote(dir.path().string()) + " " + args,
                            dir.path().string());
    EXPECT_EQ(r.exitCode, 2) << args;
    // The message must name the option, which is the part before the first space: "--seed x" gives
    // "--seed". In "--fly" find returns npos, and substr then takes the whole text.
    EXPECT_NE(r.err.find(std::string(args).substr(0, std::string(args).find(' '))), std::string::npos)
        << args << ": " << r.err;
  }
}

// Tries a path that does not exist and one that exists but is a directory. Both are refused with
// code 2, like a bad command line, since no script line has been run yet.
TEST(DemoScenario, AScriptThatCannotBeReadIsRefused) {
  test::TempDir dir;
  for (const std::string& script : {dir.File("missing.script"), dir.path().string()}) {
    auto r = RunScript(dir.path().string(), "", {"--script", script});
    EXPECT_EQ(r.exitCode, 2) << script;
    EXPECT_NE(r.err.find("cannot read script \"" + script + "\""), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace
}  // namespace ff
