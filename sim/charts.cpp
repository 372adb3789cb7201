/*
 * Draws one or two sets of simulation results as three PNG charts. Each chart is a Plot filled
 * with series, one set after the other, and is saved before the next is begun, so a failed save
 * returns false at once and leaves the earlier pictures on disk. The second set may be empty; when
 * it is not, its curves are dashed, the bot field tells the curves apart and the file names get a
 * prefix.
 */
#include "sim/charts.h"

#include <algorithm>
#include <map>

#include "sim/plot.h"

namespace Sim {

namespace {

// With two sets the caller has to give the results different bot fields: "compared" and "money
// held" make "compared: money held".
std::string Label(const SimResult& r, const char* what, bool two) {
  return two ? r.bot + ": " + what : std::string(what);
}

// A curve for every result of one set; the compared set's dashed.
void AddSet(Plot& plot, const std::vector<const SimResult*>& set, bool compared, bool two, size_t colour,
            const char* what, double (*value)(const Sample&), bool steps) {
  for (const SimResult* r : set) {
    Series s;
    s.name = Label(*r, what, two);
    s.color = PlotColor(colour);
    s.dashed = compared;
    s.steps = steps;
    s.points.reserve(r->timeline.size());
    for (const Sample& x : r->timeline) s.points.push_back({x.hours, value(x)});
    plot.series.push_back(std::move(s));
  }
}

}  // namespace

bool DrawCharts(const std::vector<const SimResult*>& a, const std::vector<const SimResult*>& b,
                const std::filesystem::path& folder, std::string* error) {
  const bool two = !b.empty();
  const std::string prefix = two ? "compare_" : "";
  auto save = [&](const Plot& plot, const char* name) {
    // SavePlotPng takes the string by reference, so error must not be null.
    return SavePlotPng(plot, (folder / (prefix + name)).string(), *error);
  };

  Plot money;
  money.title = "Money and income over time";
  money.xLabel = "simulated hours";
  money.yLabel = "coins (log scale)";
  // A log axis leaves out points at or below zero, so a stretch without income breaks that curve.
  money.logY = true;
  for (int set = 0; set < (two ? 2 : 1); ++set) {
    const auto& results = set == 0 ? a : b;
    AddSet(money, results, set == 1, two, 0, "money held", [](const Sample& s) { return static_cast<double>(s.money); }, false);
    // A sample holds income by the second: 2.5 is drawn as 9000 an hour.
    AddSet(money, results, set == 1, two, 1, "income an hour", [](const Sample& s) { return s.incomePerSecond * 3600; }, false);
    AddSet(money, results, set == 1, two, 2, "money earned", [](const Sample& s) { return static_cast<double>(s.earned); }, false);
  }
  if (!save(money, "money.png")) return false;

  Plot progress;
  progress.title = "Ship level and stage over time";
  progress.xLabel = "simulated hours";
  progress.yLabel = "level";
  progress.yUnit = AxisUnit::Number;
  progress.yMin = 0;
  for (int set = 0; set < (two ? 2 : 1); ++set) {
    const auto& results = set == 0 ? a : b;
    // Drawn as steps, since a level holds until it changes; a sloped line would show levels nobody
    // had.
    AddSet(progress, results, set == 1, two, 0, "top ship level", [](const Sample& s) { return static_cast<double>(s.topLevel); }, true);
    AddSet(progress, results, set == 1, two, 3, "stage to play", [](const Sample& s) { return static_cast<double>(s.stage); }, true);
  }
  if (!save(progress, "progress.png")) return false;

  Plot rows;
  rows.title = "Rows per run by ship level";
  rows.xLabel = "ship level flown";
  rows.yLabel = "rows passed (mean)";
  rows.xUnit = AxisUnit::Number;
  rows.yUnit = AxisUnit::Number;
  rows.yMin = 0;
  for (int set = 0; set < (two ? 2 : 1); ++set) {
    for (const SimResult* r : set == 0 ? a : b) {
      Series s;
      s.name = two ? r->bot : "mean rows";
      s.color = PlotColor(set == 0 ? 0 : 4);
      s.dashed = set == 1;
      s.markers = true;
      // The loop binds to a member of the temporary PaceOf returns, which keeps the whole
      // temporary alive until the loop ends.
      for (const auto& [lv, mean] : PaceOf(r->timeline, r->runs).rowsByShipLevel) s.points.push_back({static_cast<double>(lv), mean});
      rows.series.push_back(std::move(s));
      // A stage's length at each ship level: what a run must pass to win.
      std::map<int32_t, int32_t> need;
      // Of several stages met on one ship level the longest counts: stage levels 3 and 5 need 61
      // and 65 rows, and 65 is kept.
      for (const RunRecord& run : r->runs)
        if (run.stage) need[run.shipLevel] = std::max(need[run.shipLevel], run.stageLevel * 2 + 55);
      // Drawn for the first set alone; with no stage run there is no series, and so no empty
      // legend entry.
      if (set == 0 && !need.empty()) {
        Series n;
        n.name = "rows of its longest stage";
        n.color = PlotColor(2);
        n.dashed = true;
        n.markers = true;
        for (const auto& [lv, count] : need) n.points.push_back({static_cast<double>(lv), static_cast<double>(count)});
        rows.series.push_back(std::move(n));
      }
    }
  }
  return save(rows, "rows.png");
}

}  // namespace Sim
