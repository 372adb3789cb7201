// The simulator's files: what is written reads back the same, a damaged file is refused with its
// line, the pace figures come from the samples and runs as a designer reads them.
#include "sim/timeline.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Sim {
namespace {

// Other tests hard-code figures worked out from this result, so changing a row means redoing their
// numbers. Each sample row follows the timeline CSV's columns: hours, played hours, money, gems,
// top level, income, stage, runs, rows per run, earned. The played hours stop at 0.75 while the
// clock runs on to 2.
SimResult Example() {
  SimResult r;
  r.bot = "casual";
  r.seed = 3;
  r.hours = 2;
  r.contentHash = "0123456789abcdef0123";
  r.sessions = 2;
  // Level 2 at 0.5 h, level 3 and stage 2 at 1 h, then away.
  r.timeline = {{0.0, 0.0, 200, 0, 1, 10.2, 1, 0, 0, 0},
                {0.5, 0.5, 1500, 10, 2, 20.4, 1, 1, 42, 2500},
                {1.0, 0.75, 900, 10, 3, 41.0, 2, 2, 57, 6000},
                {2.0, 0.75, 900, 10, 3, 41.0, 2, 2, 57, 6000}};
  // Same order as the runs CSV after its run number: start hours, stage run or not, stage, ship
  // level, force, shield, rows, won, reward, seconds. Only the second run is won, and ship level 3
  // has two runs to average.
  r.runs = {{0.25, true, 1, 2, 14, 35, 42, false, 856, 71.5}, {0.9, true, 1, 3, 20, 40, 57, true, 4742, 84.25},
            {0.95, false, 2, 3, 20, 40, 61, false, 5000, 90}};
  return r;
}

TEST(Timeline, WhatIsWrittenReadsBackTheSame) {
  const SimResult r = Example();
  std::stringstream t, runs;
  WriteTimelineCsv(r, t);
  WriteRunsCsv(r, runs);
  std::vector<Sample> samples;
  std::vector<RunRecord> back;
  std::string error;
  ASSERT_TRUE(ReadTimelineCsv(t, &samples, &error)) << error;
  ASSERT_TRUE(ReadRunsCsv(runs, &back, &error)) << error;
  ASSERT_EQ(samples.size(), r.timeline.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    EXPECT_DOUBLE_EQ(samples[i].hours, r.timeline[i].hours);
    EXPECT_EQ(samples[i].money, r.timeline[i].money);
    EXPECT_EQ(samples[i].topLevel, r.timeline[i].topLevel);
    EXPECT_EQ(samples[i].earned, r.timeline[i].earned);
    // Income may be rounded to two decimals on the way out, hence the tolerance of half a
    // hundredth; the counts must match exactly.
    EXPECT_NEAR(samples[i].incomePerSecond, r.timeline[i].incomePerSecond, 0.005);
  }
  ASSERT_EQ(back.size(), r.runs.size());
  EXPECT_EQ(back[1].won, true);
  EXPECT_EQ(back[2].stage, false);
  EXPECT_EQ(back[1].reward, 4742);
  EXPECT_EQ(back[0].rows, 42);
  // The same result, the same bytes: no locale, no machine in the CSV.
  std::stringstream again;
  WriteTimelineCsv(r, again);
  // str() gives the whole buffer whatever the read position, so t still holds its full text after
  // being parsed.
  EXPECT_EQ(again.str(), t.str());
}

TEST(Timeline, ADamagedFileIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "line 1"},
      {"hours,money\n", "line 1"},
      {"hours,played_hours,money,gems,top_level,income_per_second,stage,runs,rows_per_run,earned\n1,2,3\n", "line 2"},
      {"hours,played_hours,money,gems,top_level,income_per_second,stage,runs,rows_per_run,earned\n"
       "0.0,0.0,1,0,1,0.0,1,0,0,0\n0.1,0.1,x,0,1,0.0,1,0,0,0\n",
       "line 3"},
      {"hours,played_hours,money,gems,top_level,income_per_second,stage,runs,rows_per_run,earned\n"
       "nan,0.0,1,0,1,0.0,1,0,0,0\n",
       "line 2"},
  };
  for (const Case& c : cases) {
    std::stringstream in(c.text);
    std::vector<Sample> out;
    std::string error;
    EXPECT_FALSE(ReadTimelineCsv(in, &out, &error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // The row has all eleven fields the header names, so it is the kind, sprint, that must be
  // refused and not the field count.
  std::stringstream runs("run,start_hours,kind,stage,ship_level,force,shield,rows,won,reward,seconds\n"
                         "1,0.1,sprint,1,2,14,35,42,0,856,71.0\n");
  std::vector<RunRecord> out;
  std::string error;
  EXPECT_FALSE(ReadRunsCsv(runs, &out, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST(Timeline, ThePaceComesFromTheSamplesAndTheRuns) {
  const SimResult r = Example();
  const Pace p = PaceOf(r.timeline, r.runs);
  // Index 0 is level 1, and each entry is the hour of the first sample at that level. The sample
  // at 2.0 h repeats level 3 and adds nothing.
  EXPECT_EQ(p.hoursToLevel, (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_EQ(p.hoursToStage, (std::vector<double>{0.0, 1.0}));
  // The first stage won ends its run: started at 0.9 h, 84.25 s long.
  EXPECT_DOUBLE_EQ(p.firstStageWon, 0.9 + 84.25 / 3600);
  // Dividing by the 0.75 played hours would give 8000 instead.
  EXPECT_DOUBLE_EQ(p.moneyPerHour, 3000);  // 6000 earned in 2 h, away time included
  ASSERT_EQ(p.rowsByShipLevel.size(), 2u);
  EXPECT_EQ(p.rowsByShipLevel[0], (std::pair<int32_t, double>{2, 42}));
  // The mean of 57 and 61 rows.
  EXPECT_EQ(p.rowsByShipLevel[1], (std::pair<int32_t, double>{3, 59}));  // a stage and an endless run
  // Nothing won, nothing sampled: never, not zero.
  const Pace none = PaceOf({}, {});
  EXPECT_LT(none.firstStageWon, 0);
  EXPECT_TRUE(none.hoursToLevel.empty());
}

TEST(Timeline, TheTablesSayWhatHappened) {
  const SimResult r = Example();
  std::stringstream pace, summary, noTiming;
  WritePaceTable(r, pace);
  // The row carries the stage run begun at 0.9 h, not the endless one begun at 0.95 h, and its
  // reward of 4742 is cut to 4.7K.
  EXPECT_NE(pace.str().find("| 3 | 1 h 00 min | stage 1, won | 57 | 4.7K |"), std::string::npos) << pace.str();
  EXPECT_NE(pace.str().find("| 2 | 30 min | stage 1, lost | 42 | 856 |"), std::string::npos) << pace.str();
  EXPECT_NE(pace.str().find("| 1 | 0 min | - | - | - |"), std::string::npos) << pace.str();
  WriteSummary(r, summary, true);
  WriteSummary(r, noTiming, false);
  EXPECT_NE(summary.str().find("## Speed"), std::string::npos);
  EXPECT_EQ(noTiming.str().find("## Speed"), std::string::npos) << "the machine's speed is the one figure left out";
  // 0.9 h plus 84.25 s is about 0.9234 h, or 55.4 minutes.
  EXPECT_NE(summary.str().find("First stage won: 55 min."), std::string::npos) << summary.str();
}

TEST(Timeline, MoneyAndHoursAreWrittenForReading) {
  struct Case {
    double v;
    const char* money;
  } money[] = {{0, "0"}, {999.9, "999"}, {1000, "1K"}, {9900, "9.9K"}, {1234567, "1.2M"}, {2.5e9, "2.5B"},
               {7.1e12, "7.1T"}, {-1500, "-1.5K"},
               // cut, not rounded, as the game cuts
               {1990, "1.9K"}, {999999, "999.9K"}};
  // Below 1000 there is no decimal, and a zero decimal is dropped, so 1000 is 1K. Cutting also
  // keeps 999999 from turning into 1M.
  for (const Case& c : money) EXPECT_EQ(Money(c.v), c.money) << c.v;
  EXPECT_EQ(Hours(-1), "-");
  EXPECT_EQ(Hours(0.2), "12 min");
  EXPECT_EQ(Hours(1.5), "1 h 30 min");
  // Hours do not roll over into days, and minutes after an hour take two digits: 0.05 h is 03 min.
  EXPECT_EQ(Hours(26.05), "26 h 03 min");
}

}  // namespace
}  // namespace Sim
