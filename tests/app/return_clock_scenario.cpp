// The return reward across outside changes between two starts on one data folder: the device's
// clock set back and forward again, its time zone, its locale. Each start says whether the return
// reward popup was offered; one absence is paid once, and a change of zone or locale is no absence.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/game_run.h"

namespace ff {
namespace {

struct Start {
  const char* now;     // --now: the device's local clock at the start
  const char* tz;      // TZ of the process (POSIX form: no zone files needed)
  const char* locale;  // LC_ALL of the process
  bool offered;        // the return reward popup is up after the start
};

struct Case {
  const char* name;
  std::vector<Start> starts;  // the first one is a first play (a fresh data folder)
};

// fleetforge on dir's data folder with TZ and LC_ALL of its own, playing script.
test::RunResult Launch(const test::TempDir& dir, const Start& s, const std::string& script = "until MergeUI 4\nframes 30\nquit\n") {
  const std::string data = dir.path().string();
  const std::string path = data + "/clock.script";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TZ=" +
                    test::ShellQuote(s.tz) + " LC_ALL=" + test::ShellQuote(s.locale) + " LC_TIME= LANG= " +
                    test::ShellQuote(FF_BINARY) + " --headless --data-dir " + test::ShellQuote(data) + " --script " +
                    test::ShellQuote(path) + " --seed 7 --now " + s.now;
  return test::RunShell(cmd, data);
}

// The return reward offered at a start: its analytics event, sent once per offer.
int Offers(const test::RunResult& r) {
  int n = 0;
  for (size_t at = r.err.find("\"name\":\"Offline Reward\""); at != std::string::npos;
       at = r.err.find("\"name\":\"Offline Reward\"", at + 1))
    ++n;
  return n;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReturnClockScenario : public ::testing::TestWithParam<Case> {};

TEST_P(ReturnClockScenario, OneAbsenceIsPaidOnceAndAChangeOfZoneOrLocaleIsNoAbsence) {
  test::TempDir dir;
  const Case& c = GetParam();
  for (size_t i = 0; i < c.starts.size(); ++i) {
    const Start& s = c.starts[i];
    const test::RunResult r = Launch(dir, s);
    ASSERT_EQ(r.exitCode, 0) << "start " << i << ": " << r.err;
    // Two sinks (attribution, analytics) log each event.
    EXPECT_EQ(Offers(r), s.offered ? 2 : 0)
        << "start " << i << " (" << s.now << ", TZ " << s.tz << ", " << s.locale << ")";
  }
}

const Case kCases[] = {
    // Ten hours away pay the cap; the clock set back then pays nothing, and set forward again to
    // where it was, thirty seconds later, the same ten hours are not paid a second time.
    {"ClockSetBackThenForward",
     {{"2026-12-20T10:00:00", "UTC0", "C", false},
      {"2026-12-20T20:00:00", "UTC0", "C", true},
      {"2026-12-20T11:00:00", "UTC0", "C", false},
      {"2026-12-20T20:00:30", "UTC0", "C", false}}},
    // Set back a whole day and played there for a while: still nothing until the device's clock
    // passes the latest quit, and from there only the real time away counts.
    {"ClockSetBackADay",
     {{"2026-12-20T10:00:00", "UTC0", "C", false},
      {"2026-12-19T10:00:00", "UTC0", "C", false},
      {"2026-12-19T22:00:00", "UTC0", "C", false},
      {"2026-12-20T10:00:10", "UTC0", "C", false},
      {"2026-12-20T20:00:00", "UTC0", "C", true}}},
    // Flown east, started again seconds later: the local clock jumped nine hours ahead.
    {"ZoneEastSecondsApart",
     {{"2026-12-20T10:00:00", "UTC0", "C", false}, {"2026-12-20T19:00:05", "JST-9", "C", false}}},
    // West then back: the clock goes back five hours, then forward five.
    {"ZoneWestAndBack",
     {{"2026-12-20T10:00:00", "UTC0", "C", false},
      {"2026-12-20T05:00:10", "EST5", "C", false},
      {"2026-12-20T10:00:20", "UTC0", "C", false}}},
    // A real absence across a zone change is still paid, once.
    {"ZoneChangeAndTenHoursAway",
     {{"2026-12-20T10:00:00", "UTC0", "C", false},
      {"2026-12-21T05:00:00", "JST-9", "C", true},
      {"2026-12-21T05:01:00", "JST-9", "C", false}}},
    // 1 May: en-GB writes 01/05/2026, which the invariant locale reads as 5 January, and back.
    {"LocaleChangesAMinuteApart",
     {{"2026-05-01T10:00:00", "UTC0", "en_GB.UTF-8", false},
      {"2026-05-01T10:01:00", "UTC0", "C", false},
      {"2026-05-01T10:02:00", "UTC0", "en_GB.UTF-8", false},
      {"2026-05-01T10:03:00", "UTC0", "de_DE.UTF-8", false},
      {"2026-05-01T10:04:00", "UTC0", "en_US.UTF-8", false}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReturnClockScenario, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A save of an earlier version holds only "QuitDate", in its locale's text: ten hours since
// then still pay the cap, once; from then on the instant is saved beside it.
TEST(ReturnClockScenario, AnOldSaveWithOnlyTheQuitDatePaysAsBefore) {
  test::TempDir dir;
  test::WriteSave(dir, {{"FirstPlay", 1},
                        {"Money", std::string("200")},
                        {"MergeBag", std::string(test::kStartingBag)},
                        {"QuitDate", std::string("12/20/2026 00:00:00")}});
  const test::RunResult r = Launch(dir, {"2026-12-20T10:00:00", "UTC0", "C", true},
                                    "until OfflineReward 4\nframes 15\ntext OfflineReward/panel/moneyText\n"
                                    "tap claimBtn\nseconds 0.5\ntext moneyText\nprefs\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const test::Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "144K") << "the cap: eight hours of two level-1 items";
  EXPECT_EQ(out[1], "144.2K");
  const auto saved = test::Saved(out[2]);
  EXPECT_TRUE(saved.contains("QuitTime")) << out[2];

  const Start again{"2026-12-20T10:01:00", "UTC0", "C", false};
  const test::RunResult next = Launch(dir, again);
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(Offers(next), 0) << "paid once";
}

}  // namespace
}  // namespace ff
