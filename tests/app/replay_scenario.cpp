// Recorded play replayed through the real binary: a recording of merge and rush played again
// into a fresh data folder ends with the same save and the same last frame, one made on other
// content is refused before the save is touched, and one with a restart plays both sessions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/app/game_run.h"
#include "tests/support/run_fleetforge.h"
#include "tests/support/saved_keys.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> FileLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

using test::SavedKeys;

// fleetforge --headless --replay FILE --data-dir DIR [args], no display; output files in work.
test::RunResult Replay(const test::TempDir& work, const std::string& recording, const fs::path& dataDir,
                       const std::vector<std::string>& args = {}, bool headless = true) {
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
  cmd += test::ShellQuote(FF_BINARY);
  if (headless) cmd += " --headless";
  cmd += " --replay " + test::ShellQuote(recording) + " --data-dir " + test::ShellQuote(dataDir.string());
  for (const auto& a : args) cmd += " " + test::ShellQuote(a);
  return test::RunShell(cmd, work.path().string());
}

// A new player's merge and an endless rush: buy, merge into the unlock popup and claim it, start
// the rush, steer left and right, mute (a host key, saved), and look at the save.
const char* kMergeAndRush =
    "until MergeUI 4\ntap buyButton\ndrag Slot0 Slot1\nuntil NewLock 1\nframes 15\ntap claimBtn\nseconds 0.5\n"
    "tap startRushBtn\nuntil RushUI 2\nseconds 0.7\n"
    "down 540 1500\nmove 520 1500\nmove 480 1500\nmove 400 1500\nframes 60\n"
    "move 450 1500\nmove 600 1500\nmove 680 1500\nframes 90\nmove 560 1500\nup 560 1500\n"
    "seconds 3\nkey M\nprefs\n";

struct Recorded {
  test::RunResult run;
  std::vector<std::string> lines;  // of the recording
};

Recorded Record(const fs::path& dataDir, const std::string& script,
                const std::string& recording, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"--seed", "3", "--now", test::kNow, "--record", recording};
  args.insert(args.end(), extra.begin(), extra.end());
  fs::create_directories(dataDir);
  Recorded r{test::RunScript(dataDir.string(), script, args), {}};
  r.lines = FileLines(recording);
  return r;
}

TEST(ReplayScenario, AReplayIntoAFreshFolderEndsWithTheSameSaveAndTheSameLastFrame) {
  struct Case {
    const char* what;
    std::string script;
    const char* last;  // the recording's last kind of line
  };
  const Case cases[] = {
      {"an orderly quit", std::string(kMergeAndRush) + "quit\n", "quit"},
      // No quit hooks in the recorded run: none in the replay either.
      {"a script that just ends", kMergeAndRush, "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir work;
    const std::string rec = work.File("play.rec"), shotA = work.File("a.png"), shotB = work.File("b.png");
    const Recorded played = Record(work.path() / "played", c.script, rec, {"--screenshot", shotA});
    ASSERT_EQ(played.run.exitCode, 0) << played.run.err;
    ASSERT_GT(played.lines.size(), 30u) << ReadFile(rec);
    EXPECT_EQ(played.lines[0], "fleetforge-recording 1");
    EXPECT_EQ(played.lines[1], "seed 3");
    EXPECT_EQ(played.lines[2], std::string("now ") + test::kNow);
    const std::string& lastLine = played.lines.back();
    EXPECT_EQ(lastLine.substr(lastLine.find(' ') + 1), c.last) << lastLine;

    const test::RunResult replayed = Replay(work, rec, work.path() / "replayed", {"--screenshot", shotB});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, "") << "a replay runs no script: nothing on stdout";
    const std::string frames = lastLine.substr(0, lastLine.find(' '));
    EXPECT_NE(replayed.err.find("replay: " + frames + " frames in 1 session"), std::string::npos) << replayed.err;

    const nlohmann::json a = SavedKeys(work.path() / "played"), b = SavedKeys(work.path() / "replayed");
    EXPECT_EQ(b, a) << "played:   " << a.dump() << "\nreplayed: " << b.dump();
    // The play reached the save: the merge, the claimed unlock, the rush, the mute.
    EXPECT_EQ(a.value("PlayerShip", 0), 2) << a.dump();
    EXPECT_EQ(a.value("NewLockOpen", -1), 0) << a.dump();
    EXPECT_EQ(a.value("RushPlayTime", 0), 1) << a.dump();
    EXPECT_EQ(a.value("Muted", 0), 1) << a.dump();
    const bool quits = std::string(c.last) == "quit";
    EXPECT_EQ(played.run.err.find("fleetforge quit after") != std::string::npos, quits) << played.run.err;
    EXPECT_EQ(replayed.err.find("fleetforge quit after " + frames + " frames") != std::string::npos, quits)
        << replayed.err;
    // The script's own `prefs` line saw what the store holds after the replay (but the quit's keys).
    auto during = test::Saved(played.run.OutLines().at(0));
    during.erase("DeviceId");
    EXPECT_EQ(during.value("MergeBag", ""), a.value("MergeBag", "x"));

    const std::string pngA = ReadFile(shotA), pngB = ReadFile(shotB);
    ASSERT_FALSE(pngA.empty());
    EXPECT_TRUE(pngA == pngB) << "the last frames differ: " << shotA << " " << shotB;
  }
}

TEST(ReplayScenario, ARecordingMadeOnOtherContentIsRefusedAndTouchesNoSave) {
  test::TempDir work;
  const std::string rec = work.File("play.rec");
  const Recorded played = Record(work.path() / "played", "until MergeUI 4\ndrag Slot0 Slot1\nquit\n", rec);
  ASSERT_EQ(played.run.exitCode, 0) << played.run.err;

  const fs::path content = work.path() / "content";
  fs::copy(std::string(FF_SOURCE_DIR) + "/content", content, fs::copy_options::recursive);
  // The same content elsewhere is the same content.
  const test::RunResult same = Replay(work, rec, work.path() / "same", {"--content", content.string()});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(SavedKeys(work.path() / "same"), SavedKeys(work.path() / "played"));

  // One value changed: a merge pays out every 6 s instead of 5.
  const fs::path economy = content / "economy.json";
  std::string text = ReadFile(economy);
  ASSERT_NE(text.find("\"interval\": 5.0"), std::string::npos) << text;
  text.replace(text.find("\"interval\": 5.0"), 15, "\"interval\": 6.0");
  std::ofstream(economy, std::ios::binary) << text;

  // A fresh folder is not even made; a returning player's save stays as it was, byte for byte.
  const fs::path fresh = work.path() / "fresh", returning = work.path() / "returning";
  {
    test::TempDir saveDir;
    test::WriteSave(saveDir, {{"FirstPlay", 1}, {"Money", std::string("1000")}});
    fs::copy(saveDir.path(), returning, fs::copy_options::recursive);
  }
  const std::string saveBefore = ReadFile(returning / "prefs.db");
  ASSERT_FALSE(saveBefore.empty());
  const auto listing = [](const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> filesBefore = listing(returning);
  for (const fs::path& dataDir : {fresh, returning}) {
    SCOPED_TRACE(dataDir.filename().string());
    const test::RunResult r = Replay(work, rec, dataDir, {"--content", content.string()});
    EXPECT_EQ(r.exitCode, 6) << r.err;
    const std::string recorded = played.lines.at(3).substr(std::string("content ").size());
    EXPECT_NE(r.err.find("replay: the recording was made with other content (recorded " + recorded.substr(0, 8) +
                         "..., this folder "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("...); stopping"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(fresh)) << "the data folder was made";
  EXPECT_EQ(listing(returning), filesBefore) << "a log, a lock or a journal was written";
  EXPECT_TRUE(ReadFile(returning / "prefs.db") == saveBefore) << "the save was touched";
}

// The clock a session quit at, from its log line.
std::optional<DateTime> QuitClock(const std::string& log) {
  const std::string mark = " frames, clock ";
  const size_t at = log.rfind(mark);
  if (at == std::string::npos) return std::nullopt;
  return DateTime::ParseIso(log.substr(at + mark.size(), 19));
}

TEST(ReplayScenario, ARecordingWithARestartPlaysBothSessionsLikeAGameStartedAgain) {
  test::TempDir work;
  const fs::path played = work.path() / "played";
  // The first session merges and quits; the player comes back two hours later (the next seed
  // up, as a restart gives it) to the same folder, claims what the ships earned meanwhile,
  // buys, merges, plays a rush and quits.
  const std::string recA = work.File("a.rec"), recB = work.File("b.rec");
  const Recorded a = Record(played,
                            "until MergeUI 4\ndrag Slot0 Slot1\nuntil NewLock 1\nframes 15\ntap claimBtn\n"
                            "seconds 2\ntap buyButton\nquit\n",
                            recA);
  ASSERT_EQ(a.run.exitCode, 0) << a.run.err;
  const auto quitAt = QuitClock(a.run.err);
  ASSERT_TRUE(quitAt) << a.run.err;
  constexpr int64_t kAway = 7200;
  std::vector<std::string> args = {"--seed", "4", "--now", quitAt->AddSeconds(kAway).ToIso(), "--record", recB};
  const test::RunResult b = test::RunScript(played.string(),
                                            "until OfflineReward 4\nframes 15\ntap claimBtn\nseconds 0.5\n"
                                            "tap buyButton\ndrag Slot0 Slot2\n"
                                            // A rush, whose course comes from the seed, to its end.
                                            "tap startRushBtn\nuntil RushUI 2\nseconds 0.7\ndown 540 1500\n"
                                            "move 400 1500\nframes 60\nup 400 1500\nuntil calimBtn 120\n"
                                            "seconds 1\ntap calimBtn\nuntil MergeUI 5\nquit\n",
                                            args);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const std::vector<std::string> linesB = FileLines(recB);

  // Both as one recording: the first one's quit is the restart, the second's frames follow on.
  const std::string& quitLine = a.lines.back();
  ASSERT_EQ(quitLine.substr(quitLine.find(' ')), " quit");
  const uint64_t framesA = std::stoull(quitLine);
  std::string both;
  for (size_t i = 0; i + 1 < a.lines.size(); ++i) both += a.lines[i] + "\n";
  both += std::to_string(framesA) + " restart " + std::to_string(kAway) + "\n";
  ASSERT_GT(linesB.size(), 8u);
  for (size_t i = 7; i < linesB.size(); ++i) {
    const size_t space = linesB[i].find(' ');
    both += std::to_string(framesA + std::stoull(linesB[i].substr(0, space))) + linesB[i].substr(space) + "\n";
  }
  const std::string rec = work.File("both.rec");
  std::ofstream(rec, std::ios::binary) << both;

  const fs::path replayed = work.path() / "replayed";
  const test::RunResult r = Replay(work, rec, replayed);
  ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << both;
  EXPECT_NE(r.err.find("in 2 sessions"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("restart: away 7200 s, the clock starts at " + quitAt->AddSeconds(kAway).ToIso()),
            std::string::npos)
      << r.err;
  const nlohmann::json want = SavedKeys(played), got = SavedKeys(replayed);
  EXPECT_EQ(got, want) << "played:   " << want.dump() << "\nreplayed: " << got.dump();
  // The second session's quit is the one saved: two hours and a few seconds on.
  EXPECT_EQ(want.value("QuitDate", "").substr(0, 13), "12/20/2026 12") << want.dump();
  EXPECT_GT(want.value("TopRow", 0), 0) << "the second session's rush passed rows\n" << want.dump();

  // The window replays one session only, and says so before it opens.
  const test::RunResult window = Replay(work, rec, work.path() / "window", {}, false);
  EXPECT_EQ(window.exitCode, 2) << window.err;
  EXPECT_NE(window.err.find("restarts 1 times: replay it with --headless"), std::string::npos) << window.err;
  EXPECT_FALSE(fs::exists(work.path() / "window"));
}

TEST(ReplayScenario, TheCommandLineMayNotContradictTheRecording) {
  test::TempDir work;
  const std::string rec = work.File("play.rec");
  const Recorded played = Record(work.path() / "played", "frames 3\nquit\n", rec);
  ASSERT_EQ(played.run.exitCode, 0) << played.run.err;
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"--seed", "3", "--now", test::kNow}, 0, "replay: 3 frames in 1 session"},
      {{"--seed", "4"}, 2, "replay: --seed 4 contradicts the recording, which has 3"},
      {{"--frame-time", "0.02"}, 2, "--frame-time 0.02 contradicts"},
      {{"--debug"}, 2, "--debug (on) contradicts"},
      {{"--script", "x"}, 2, "--replay and --script do not go together"},
  };
  for (const Case& c : cases) {
    const test::RunResult r = Replay(work, rec, work.path() / "replayed", c.args);
    EXPECT_EQ(r.exitCode, c.code) << c.says << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The quit line made unreadable.
  std::string text;
  for (size_t i = 0; i + 1 < played.lines.size(); ++i) text += played.lines[i] + "\n";
  std::ofstream(work.File("bad.rec"), std::ios::binary) << text << "3 jump\n";
  const test::RunResult bad = Replay(work, work.File("bad.rec"), work.path() / "bad");
  EXPECT_EQ(bad.exitCode, 2) << bad.err;
  EXPECT_NE(bad.err.find("line " + std::to_string(played.lines.size()) + ": unknown event \"jump\""),
            std::string::npos)
      << bad.err;
  EXPECT_FALSE(fs::exists(work.path() / "bad"));
}

}  // namespace
}  // namespace ff
