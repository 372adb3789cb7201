/*
 * Turns a simulation's samples and runs into CSV files and Markdown reports, and reads the CSV
 * files back. PaceOf boils the samples and runs down to times, averages and rates, and both
 * WritePaceTable and WriteSummary print from it, so the two reports agree. The CSV writers and
 * readers share their header strings, and a column has to keep its place in the header, the writer
 * and the parser alike. No state is kept between calls.
 */
#include "sim/timeline.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>


namespace Sim {

namespace {

// Fixed text for a double, the same on every machine: no locale, a set number of decimals.
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The pieces are views into line, so they last only as long as its text does. Empty fields are
// kept: "a,,b" gives three, a trailing comma adds an empty one, and an empty line gives one.
// Quotes have no special meaning.
std::vector<std::string_view> SplitCsv(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    out.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

template <typename T>
bool Num(std::string_view s, T* out) {
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars for doubles is locale-free; the values were written with %f.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    // The whole field must be used up, so "12x" and an empty field fail. from_chars also accepts
    // "inf" and "nan", which isfinite turns away.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(*out);
  } else {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size();
  }
}

constexpr const char* kTimelineHeader =
    "hours,played_hours,money,gems,top_level,income_per_second,stage,runs,rows_per_run,earned";
constexpr const char* kRunsHeader = "run,start_hours,kind,stage,ship_level,force,shield,rows,won,reward,seconds";

}  // namespace

// Amounts are cut down, not rounded, so a report never shows more than there is: 999999 gives
// "999.9K", not "1000K", and 1250000 gives "1.2M". A trailing ".0" is dropped, so 2000000 is "2M".
// Below 1000 only the whole part is printed. The units must stay largest first, because the first
// one that fits is used.
std::string Money(double v) {
  if (!std::isfinite(v)) return "-";
  if (v < 0) return "-" + Money(-v);
  // As the game writes money (K, M, B), one decimal, printed from the exact amount so a report
  // never shows the single-precision tail the HUD may.
  static constexpr std::pair<double, char> kUnits[] = {{1e12, 'T'}, {1e9, 'B'}, {1e6, 'M'}, {1e3, 'K'}};
  for (const auto& [size, unit] : kUnits)
    if (v >= size) {
      std::string s = Fixed(std::floor(v / size * 10) / 10, 1);
      if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
      return s + unit;
    }
  return Fixed(std::floor(v), 0);
}

std::string Hours(double h) {
  if (h < 0 || !std::isfinite(h)) return "-";
  // Rounding to whole minutes comes before the split into hours, so 1.9999 h becomes 120 minutes
  // and prints as "2 h 00 min", never as 1 h 60 min.
  const int64_t minutes = static_cast<int64_t>(std::llround(h * 60));
  if (minutes < 60) return std::to_string(minutes) + " min";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%" PRId64 " h %02d min", minutes / 60, static_cast<int>(minutes % 60));
  return buf;
}

void WriteTimelineCsv(const SimResult& r, std::ostream& out) {
  out << kTimelineHeader << '\n';
  for (const Sample& s : r.timeline)
    out << Fixed(s.hours, 4) << ',' << Fixed(s.playedHours, 4) << ',' << s.money << ',' << s.gems << ','
        << s.topLevel << ',' << Fixed(s.incomePerSecond, 2) << ',' << s.stage << ',' << s.runs << ','
        << s.rowsPerRun << ',' << s.earned << '\n';
}

void WriteRunsCsv(const SimResult& r, std::ostream& out) {
  out << kRunsHeader << '\n';
  // Runs are numbered from 1 by their place in the list; the reader checks that the number parses
  // and then drops it, so the order of lines is what counts.
  int i = 0;
  for (const RunRecord& run : r.runs)
    out << ++i << ',' << Fixed(run.startHours, 4) << ',' << (run.stage ? "stage" : "endless") << ','
        << run.stageLevel << ',' << run.shipLevel << ',' << run.force << ',' << run.shield << ',' << run.rows
        << ',' << (run.won ? 1 : 0) << ',' << run.reward << ',' << Fixed(run.seconds, 2) << '\n';
}

namespace {

// A CSV the writers above made: its header, then one row a line; false with the line that is not.
template <typename Row, typename Parse>
bool ReadRows(std::istream& in, const char* header, const char* what, const char* expected, std::vector<Row>* out,
              std::string* error, Parse parse) {
  std::string line;
  int n = 1;
  // The header must match exactly, which also catches one kind of CSV given in place of the other.
  // On a mismatch out keeps its old contents; on a bad row further down it holds the rows before
  // it.
  if (!std::getline(in, line) || line != header) {
    *error = "line 1: not " + std::string(what) + " (expected the header \"" + header + "\")";
    return false;
  }
  out->clear();
  while (std::getline(in, line)) {
    // Blank lines are skipped but still counted, so the number in an error matches the line in the
    // file.
    ++n;
    if (line.empty()) continue;
    Row row;
    if (!parse(SplitCsv(line), &row)) {
      *error = "line " + std::to_string(n) + ": expected " + expected;
      return false;
    }
    out->push_back(row);
  }
  return true;
}

}  // namespace

bool ReadTimelineCsv(std::istream& in, std::vector<Sample>* out, std::string* error) {
  return ReadRows(in, kTimelineHeader, "a timeline", "10 numbers", out, error,
                  [](const std::vector<std::string_view>& f, Sample* s) {
                    // The count is tested first, since the indexing after it is only valid with
                    // all the fields there.
                    return f.size() == 10 && Num(f[0], &s->hours) && Num(f[1], &s->playedHours) &&
                           Num(f[2], &s->money) && Num(f[3], &s->gems) && Num(f[4], &s->topLevel) &&
                           Num(f[5], &s->incomePerSecond) && Num(f[6], &s->stage) && Num(f[7], &s->runs) &&
                           Num(f[8], &s->rowsPerRun) && Num(f[9], &s->earned);
                  });
}

bool ReadRunsCsv(std::istream& in, std::vector<RunRecord>* out, std::string* error) {
  // Held in a local because ReadRows is given only a pointer to its characters.
  const std::string expected = std::string("a run (") + kRunsHeader + ")";
  return ReadRows(in, kRunsHeader, "a runs file", expected.c_str(), out, error,
                  [](const std::vector<std::string_view>& f, RunRecord* r) {
                    int index = 0, won = 0;
                    if (f.size() != 11 || !Num(f[0], &index) || !Num(f[1], &r->startHours) ||
                        (f[2] != "stage" && f[2] != "endless") || !Num(f[3], &r->stageLevel) ||
                        !Num(f[4], &r->shipLevel) || !Num(f[5], &r->force) || !Num(f[6], &r->shield) ||
                        !Num(f[7], &r->rows) || !Num(f[8], &won) || !Num(f[9], &r->reward) || !Num(f[10], &r->seconds))
                      return false;
                    r->stage = f[2] == "stage";
                    r->won = won != 0;
                    return true;
                  });
}

// Entry i of hoursToLevel is the time of the first sample showing level i + 1 or higher, and
// hoursToStage works the same way. Samples at 0 h with level 1 and 2 h with level 3 give 0, 2, 2:
// a skipped level takes the time of the jump. The times are only as fine as the samples, and a
// later drop changes nothing.
Pace PaceOf(const std::vector<Sample>& timeline, const std::vector<RunRecord>& runs) {
  Pace p;
  for (const Sample& s : timeline) {
    while (static_cast<int32_t>(p.hoursToLevel.size()) < s.topLevel) p.hoursToLevel.push_back(s.hours);
    while (static_cast<int32_t>(p.hoursToStage.size()) < s.stage) p.hoursToStage.push_back(s.hours);
  }
  for (const RunRecord& r : runs)
    if (r.stage && r.won) {
      // The win counts from the end of the run: a start at 10.5 h and 90 seconds of flight give
      // 10.525 h.
      p.firstStageWon = r.startHours + r.seconds / 3600.0;
      break;
    }
  // Divides by all the simulated hours, not just the played ones; the test avoids dividing by
  // zero.
  if (!timeline.empty() && timeline.back().hours > 0)
    p.moneyPerHour = static_cast<double>(timeline.back().earned) / timeline.back().hours;
  // Stage and endless runs are averaged together. A level gets an entry only when a run used it,
  // so the count below is at least 1.
  std::map<int32_t, std::pair<int64_t, int>> rows;
  for (const RunRecord& r : runs) {
    auto& [sum, count] = rows[r.shipLevel];
    sum += r.rows;
    ++count;
  }
  for (const auto& [lv, sc] : rows) p.rowsByShipLevel.push_back({lv, static_cast<double>(sc.first) / sc.second});
  return p;
}

void WritePaceTable(const SimResult& r, std::ostream& out) {
  const Pace p = PaceOf(r.timeline, r.runs);
  // The first stage run flown with each ship level, and what it paid.
  std::map<int32_t, const RunRecord*> firstRun;
  // The pointers lead into r.runs, which stays unchanged while the table is written.
  for (const RunRecord& run : r.runs)
    if (run.stage && !firstRun.count(run.shipLevel)) firstRun[run.shipLevel] = &run;
  out << "| ship level | reached | first stage run with it | rows | reward |\n|---|---|---|---|---|\n";
  for (size_t i = 0; i < p.hoursToLevel.size(); ++i) {
    const int32_t lv = static_cast<int32_t>(i) + 1;
    out << "| " << lv << " | " << Hours(p.hoursToLevel[i]) << " | ";
    if (auto it = firstRun.find(lv); it != firstRun.end())
      out << "stage " << it->second->stageLevel << (it->second->won ? ", won" : ", lost") << " | " << it->second->rows << " | "
          << Money(static_cast<double>(it->second->reward)) << " |\n";
    else
      out << "- | - | - |\n";
  }
  out << "\n| stage | reached |\n|---|---|\n";
  // Starts at index 1, so the first row is stage 2; WriteSummary lists stage 1 as well.
  for (size_t i = 1; i < p.hoursToStage.size(); ++i) out << "| " << i + 1 << " | " << Hours(p.hoursToStage[i]) << " |\n";
  out << "\nFirst stage won after " << Hours(p.firstStageWon) << "; money earned " << Money(p.moneyPerHour)
      << " an hour on average.\n";
}

void WriteSummary(const SimResult& r, std::ostream& out, bool timing) {
  const Pace p = PaceOf(r.timeline, r.runs);
  out << "# Simulation: `" << r.bot << "` bot, " << Fixed(r.hours, 1) << " simulated hours, seed " << r.seed << "\n\n";
  // With no samples the closing figures come from a default Sample instead of back() on an empty
  // list.
  const Sample last = r.timeline.empty() ? Sample{} : r.timeline.back();
  out << "Content " << r.contentHash.substr(0, 12) << "; " << r.sessions << " sessions, "
      << Fixed(last.playedHours, 1) << " h of them played; " << r.runs.size() << " runs.\n\n";
  if (!r.stuck.empty()) out << "**The bot got stuck:** " << r.stuck << ".\n\n";
  out << "| at the end | |\n|---|---|\n";
  out << "| ship level | " << last.topLevel << " |\n| stage to play | " << last.stage << " |\n| money | "
      << Money(static_cast<double>(last.money)) << " |\n| gems | " << last.gems << " |\n| income | "
      << Money(last.incomePerSecond) << " a second |\n| money per hour | " << Money(p.moneyPerHour) << " |\n\n";

  out << "## Time to each ship level\n\n| level | time |\n|---|---|\n";
  for (size_t i = 0; i < p.hoursToLevel.size(); ++i) out << "| " << i + 1 << " | " << Hours(p.hoursToLevel[i]) << " |\n";
  out << "\n## Time to each stage\n\n| stage | reached |\n|---|---|\n";
  for (size_t i = 0; i < p.hoursToStage.size(); ++i) out << "| " << i + 1 << " | " << Hours(p.hoursToStage[i]) << " |\n";
  out << "\nFirst stage won: " << Hours(p.firstStageWon) << ".\n";

  out << "\n## Rows per run by ship level\n\n| ship level | runs | mean rows | won |\n|---|---|---|---|\n";
  std::map<int32_t, std::pair<int, int>> runsWon;
  for (const RunRecord& run : r.runs) {
    runsWon[run.shipLevel].first++;
    runsWon[run.shipLevel].second += run.won ? 1 : 0;
  }
  // Both maps are built from the same runs, so each level here already has its counts in runsWon.
  for (const auto& [lv, mean] : p.rowsByShipLevel)
    out << "| " << lv << " | " << runsWon[lv].first << " | " << Fixed(mean, 1) << " | " << runsWon[lv].second << " |\n";

  out << "\n## Money per hour\n\n| hour | earned | money at its end |\n|---|---|---|\n";
  int64_t earnedBefore = 0;
  int hour = 1;
  for (const Sample& s : r.timeline) {
    // The first sample at or past each full hour closes it, and 1e-9 forgives rounding just short
    // of the hour. With 500 earned by hour 1 and 1200 by hour 2, the second row shows 700. A
    // sample closes one hour at most, so samples need to come at least hourly for the rows to keep
    // step; an unfinished last hour gets no row.
    if (s.hours + 1e-9 < hour) continue;
    out << "| " << hour << " | " << Money(static_cast<double>(s.earned - earnedBefore)) << " | "
        << Money(static_cast<double>(s.money)) << " |\n";
    earnedBefore = s.earned;
    ++hour;
  }
  // Real seconds differ from one execution to the next, so leave timing off when reports are to be
  // compared as text. Simulated time is printed in hours, real time in seconds.
  if (timing) {
    out << "\n## Speed\n\n| frames | simulated | real | times real time |\n|---|---|---|---|\n";
    out << "| merge | " << Fixed(r.speed.mergeSeconds / 3600, 2) << " h | " << Fixed(r.speed.mergeReal, 1) << " s | "
        << Fixed(r.speed.Merge(), 0) << "x |\n";
    out << "| rush | " << Fixed(r.speed.rushSeconds / 3600, 2) << " h | " << Fixed(r.speed.rushReal, 1) << " s | "
        << Fixed(r.speed.Rush(), 0) << "x |\n";
    out << "| all | " << Fixed((r.speed.mergeSeconds + r.speed.rushSeconds) / 3600, 2) << " h | "
        << Fixed(r.speed.mergeReal + r.speed.rushReal, 1) << " s | " << Fixed(r.speed.Overall(), 0) << "x |\n";
  }
}

}  // namespace Sim
