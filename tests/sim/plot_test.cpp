/*
 * Checks a chart at four depths: the ticks and labels of its axes, the layout with its value
 * ranges, the draw list made from a Plot, and the saved PNG. Most tests fill a Plot, run it
 * through BuildPlot and LayOutPlot by way of Built, and find a series again among the quads by its
 * colour, so series compared in one plot need distinct colours. ExpectX and ExpectY work out from
 * the layout's frame and ranges where a value should land. The PNG tests use the same
 * expectations, scaled to the picture, and look for the colours in the pixels read back.
 */
#include "sim/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/png_pixels.h"
#include "tests/support/temp_dir.h"

namespace Sim {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- AxisTicks ---------------------------------------------------------------------------

struct TickCase {
  // Serves as the failure text and, with other characters turned into underscores, as the end of
  // the test's name, so it must stay unique among the cases after that change.
  const char* what;
  double lo, hi;
  bool log;
  AxisUnit unit;
  std::vector<std::string> labels;  // exact labels; empty: only the general rules are checked
  std::optional<double> holds;      // a value the ticks' span must hold (a widened degenerate range)
};

// gtest prints a parameter through this operator and would dump its raw bytes without it. It has
// to stay in TickCase's namespace to be found.
std::ostream& operator<<(std::ostream& os, const TickCase& c) { return os << c.what; }

class AxisTicksTable : public ::testing::TestWithParam<TickCase> {};

// The rules on count, order, step and bounds run for every case; exact labels are compared only
// where the case lists them.
TEST_P(AxisTicksTable, TicksAreReadableAndInOrder) {
  const TickCase& c = GetParam();
  const Ticks t = AxisTicks(c.lo, c.hi, c.log, c.unit);
  // Stops the test here on a mismatch, because the loop below reads labels by the index of a
  // value.
  ASSERT_EQ(t.values.size(), t.labels.size());
  if (!c.labels.empty()) {
    EXPECT_EQ(t.labels, c.labels);
  }
  if (c.log) {
    // A log axis may have as few as two ticks, and long ranges must skip decades: 10 to 1e12 spans
    // twelve of them and is labelled at every second, which gives six.
    EXPECT_GE(t.values.size(), 2u);
    EXPECT_LE(t.values.size(), 12u);
  } else {
    EXPECT_GE(t.values.size(), 4u);
    EXPECT_LE(t.values.size(), 8u);
  }
  for (size_t i = 0; i < t.values.size(); ++i) {
    // Holds for the odd inputs too. The range from -1e308 to 1e308 is wider than the largest
    // double, so a plain hi - lo overflows to infinity, and the ticks must still come out finite.
    EXPECT_TRUE(std::isfinite(t.values[i])) << i;
    EXPECT_FALSE(t.labels[i].empty()) << i;
    if (c.log) {
      EXPECT_GT(t.values[i], 0) << i;
    }
    if (i > 0) {
      EXPECT_LT(t.values[i - 1], t.values[i]) << i;
      // Neighbours with the same text would make the axis unreadable, so the labels need enough
      // digits to tell one step from the next.
      EXPECT_NE(t.labels[i - 1], t.labels[i]) << i;
    }
  }
  if (!c.log && t.values.size() >= 2) {
    // One step throughout, of the form 1, 2 or 5 x 10^k.
    const double step = t.values[1] - t.values[0];
    // The tolerance is relative to the step, since the steps in the table run from far below 1 to
    // hundreds of digits.
    for (size_t i = 2; i < t.values.size(); ++i) EXPECT_NEAR(t.values[i] - t.values[i - 1], step, step * 1e-6);
    // The 1e-9 keeps rounding from picking the wrong power of ten: a step a hair short of 0.1 has
    // a log10 just under -1, which would floor to -2 and give a mantissa near 10 instead of 1.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 5) < 1e-6)
        << "step " << step;
  }
  // Ticks of a proper range lie inside it.
  const double lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
  // Leaves out the ranges that have to be replaced or widened before they can carry ticks: NaN or
  // infinite ends, equal ends, a log range reaching zero or below, and a width lost beside the
  // size of its ends, such as 1 to 1 + 1e-12.
  if (std::isfinite(lo) && std::isfinite(hi) && hi > lo && (!c.log || lo > 0) && hi - lo > 1e-9 * std::abs(hi))
    for (double v : t.values) {
      // The slack is a billionth of the range's width, enough for a tick on an end that rounding
      // has pushed just past it.
      EXPECT_GE(v, lo - (hi - lo) * 1e-9);
      EXPECT_LE(v, hi + (hi - lo) * 1e-9);
    }
  if (c.holds && !t.values.empty()) {
    // A replaced range must still show the value it came from: 5 to 5 has to give ticks on both
    // sides of 5 or on it, and a NaN beside 5 has to keep the 5 in view.
    EXPECT_LE(t.values.front(), *c.holds);
    EXPECT_GE(t.values.back(), *c.holds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plot, AxisTicksTable,
    ::testing::Values(
        TickCase{"zero to ten", 0, 10, false, AxisUnit::Number, {"0", "2", "4", "6", "8", "10"}, {}},
        TickCase{"money to a thousand", 0, 1000, false, AxisUnit::Money, {"0", "200", "400", "600", "800", "1K"}, {}},
        TickCase{"money in halves of K", 0, 2500, false, AxisUnit::Money, {"0", "500", "1K", "1.5K", "2K", "2.5K"}, {}},
        TickCase{"millions off zero", 1.5e6, 4.5e6, false, AxisUnit::Money,
                 {"1.5M", "2M", "2.5M", "3M", "3.5M", "4M", "4.5M"}, {}},
        TickCase{"across zero", -3, 7, false, AxisUnit::Number, {"-2", "0", "2", "4", "6"}, {}},
        TickCase{"swapped ends", 10, 0, false, AxisUnit::Number, {"0", "2", "4", "6", "8", "10"}, {}},
        TickCase{"two days of play", 0, 48, false, AxisUnit::Hours, {"0h", "10h", "20h", "30h", "40h"}, {}},
        TickCase{"half an hour", 0, 0.5, false, AxisUnit::Hours, {"0h", "0.1h", "0.2h", "0.3h", "0.4h", "0.5h"}, {}},
        TickCase{"billions", 0, 5e9, false, AxisUnit::Money, {"0", "1B", "2B", "3B", "4B", "5B"}, {}},
        TickCase{"tiny range", 0, 1e-6, false, AxisUnit::Number, {}, {}},
        TickCase{"tiny next to big", 1, 1 + 1e-12, false, AxisUnit::Number, {}, 1.0},
        TickCase{"huge range", 0, 1e300, false, AxisUnit::Money, {}, {}},
        TickCase{"past the doubles' reach", -1e308, 1e308, false, AxisUnit::Money, {}, {}},
        TickCase{"degenerate", 5, 5, false, AxisUnit::Number, {}, 5.0},
        TickCase{"degenerate at zero", 0, 0, false, AxisUnit::Money, {}, 0.0},
        TickCase{"degenerate below zero", -2, -2, false, AxisUnit::Number, {}, -2.0},
        TickCase{"degenerate in the millions", 3e6, 3e6, false, AxisUnit::Money, {}, 3e6},
        TickCase{"no numbers at all", kNaN, kNaN, false, AxisUnit::Money, {}, {}},
        TickCase{"one end NaN", kNaN, 5, false, AxisUnit::Number, {}, 5.0},
        TickCase{"one end infinite", 0, kInf, false, AxisUnit::Money, {}, 0.0},
        TickCase{"both ends infinite", -kInf, kInf, false, AxisUnit::Money, {}, {}},
        TickCase{"log decades", 1, 1e6, true, AxisUnit::Money, {"1", "10", "100", "1K", "10K", "100K", "1M"}, {}},
        TickCase{"log below one", 0.01, 100, true, AxisUnit::Number, {"0.01", "0.1", "1", "10", "100"}, {}},
        TickCase{"log: too many decades, every second", 10, 1e12, true, AxisUnit::Money,
                 {"100", "10K", "1M", "100M", "10B", "1T"}, {}},
        TickCase{"log within a decade", 2, 50, true, AxisUnit::Money, {"2", "5", "10", "20", "50"}, {}},
        TickCase{"log from zero", 0, 100, true, AxisUnit::Money, {"1", "10", "100"}, {}},
        TickCase{"log of negatives only", -5, -1, true, AxisUnit::Money, {}, {}},
        TickCase{"log degenerate", 5, 5, true, AxisUnit::Money, {}, 5.0},
        TickCase{"log over the whole double range", 1e-300, 1e300, true, AxisUnit::Number, {}, 1.0},
        TickCase{"log of NaN and inf", kNaN, kInf, true, AxisUnit::Money, {}, {}}),
    [](const ::testing::TestParamInfo<TickCase>& info) {
      // gtest takes only letters, digits and underscores in a name and refuses duplicates, so "log
      // below one" becomes log_below_one.
      std::string name;
      // The cast matters because isalnum is undefined for a negative char.
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

struct FormatCase {
  // The step decides how many digits are written: 1.002e6 with a step of 2000 needs "1.002M",
  // while 0.30000000000000004 with a step of 0.1 is cut to "0.3".
  double value, step;
  AxisUnit unit;
  const char* text;
};

// The unit decides the form: 1500 is "1.5K" as money but stays "1500" as a plain number, and hours
// carry their "h" even at zero. NaN has a text of its own, "?".
TEST(Plot, AxisValuesAreWrittenAsTheGameWritesMoneyAndHours) {
  const FormatCase cases[] = {
      {1500, 500, AxisUnit::Money, "1.5K"},   {2.3e6, 1e5, AxisUnit::Money, "2.3M"},
      {1e9, 1e9, AxisUnit::Money, "1B"},      {999, 1, AxisUnit::Money, "999"},
      {-2500, 500, AxisUnit::Money, "-2.5K"}, {1.002e6, 2000, AxisUnit::Money, "1.002M"},
      {12, 2, AxisUnit::Hours, "12h"},        {0.5, 0.5, AxisUnit::Hours, "0.5h"},
      {0, 10, AxisUnit::Hours, "0h"},         {0.30000000000000004, 0.1, AxisUnit::Number, "0.3"},
      {1500, 500, AxisUnit::Number, "1500"},  {1e18, 1e18, AxisUnit::Money, "1e18"},
      {2e-7, 1e-7, AxisUnit::Number, "2e-7"}, {kNaN, 1, AxisUnit::Money, "?"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(FormatAxisValue(c.value, c.step, c.unit), c.text) << c.value;
}

// ---- BuildPlot ---------------------------------------------------------------------------

const ff::Rect kArea{0, 0, 1080, 720};

// Compares red, green and blue with a small tolerance and ignores alpha, so a translucent quad
// still counts as its series' colour.
bool SameColor(ff::Color a, ff::Color b) {
  return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

// One plot drawn and laid out over the same area, so that the quads in list can be checked against
// the frame and ranges in layout.
struct Built {
  ff::DrawList list;
  // Owns the strings that the list's text commands refer to, so it has to live as long as the list
  // is read.
  std::deque<std::string> texts;
  PlotLayout layout;

  explicit Built(const Plot& plot, ff::Rect area = kArea) {
    BuildPlot(plot, area, list, texts);
    layout = LayOutPlot(plot, area);
  }
  // Keeps the order of drawing, which the tests that pick quads by index rely on.
  std::vector<ff::QuadCommand> QuadsOf(ff::Color c) const {
    std::vector<ff::QuadCommand> out;
    for (const ff::QuadCommand& q : list.quads())
      if (SameColor(q.color, c)) out.push_back(q);
    return out;
  }
  // The series' squares inside the frame (the legend's swatch lies above it).
  std::vector<ff::QuadCommand> MarkersOf(ff::Color c) const {
    // A marker is told from a piece of line by being unturned, square and wider than 6 px, where a
    // solid line is 3 to 4 px thick. The 20 px above the frame leave room for a marker on its top
    // edge.
    std::vector<ff::QuadCommand> out;
    for (const ff::QuadCommand& q : QuadsOf(c))
      if (q.rotation == 0 && q.size.x == q.size.y && q.size.x > 6 && q.centre.y > layout.frame.y - 20) out.push_back(q);
    return out;
  }
  bool HasText(std::string_view s) const {
    return std::any_of(list.texts().begin(), list.texts().end(), [&](const ff::TextCommand& t) { return t.text == s; });
  }
};

// Where a value should land, from the frame and the ranges alone.
float ExpectX(const PlotLayout& l, double x) {
  // The x axis is linear even when logY is set. With a range of 0 to 10, x = 2.5 lands a quarter
  // of the frame's width from its left side.
  return static_cast<float>(l.frame.x + (x - l.xMin) / (l.xMax - l.xMin) * l.frame.w);
}
float ExpectY(const PlotLayout& l, double y) {
  // On a log axis the share is taken between the logarithms, so y must be above 0: in a range of 1
  // to 1e4, y = 10 gives (1 - 0) / (4 - 0) = 0.25.
  double f = l.logY ? (std::log10(y) - std::log10(l.yMin)) / (std::log10(l.yMax) - std::log10(l.yMin))
                    : (y - l.yMin) / (l.yMax - l.yMin);
  // Screen y grows downwards, so the share is counted up from the frame's bottom edge.
  return static_cast<float>(l.frame.y + l.frame.h - f * l.frame.h);
}

// Sets all four ends of the ranges, so no fitting or margin comes in and a test knows where each
// value belongs.
Plot Fixed(double x0, double x1, double y0, double y1, bool logY = false) {
  Plot p;
  p.title = "Money over play time";
  p.xLabel = "hours played";
  p.yLabel = "money";
  p.logY = logY;
  p.xMin = x0, p.xMax = x1, p.yMin = y0, p.yMax = y1;
  return p;
}

TEST(Plot, TheFrameFillsMostOfTheArea) {
  Plot p = Fixed(0, 10, 0, 100);
  p.series.push_back({"fast tuning", PlotColor(0), {{0, 1}, {10, 90}}});
  const PlotLayout home = LayOutPlot(p, kArea);
  // The first two areas share kArea's size, so their frames must be home's, moved by the area's
  // origin. The third has another size and meets only the general bounds.
  for (ff::Rect area : {kArea, ff::Rect{40, 1000, 1080, 720}, ff::Rect{0, 0, 1000, 600}}) {
    const PlotLayout l = LayOutPlot(p, area);
    if (area.w == kArea.w && area.h == kArea.h) {
      // Moving the area moves the chart with it.
      EXPECT_FLOAT_EQ(l.frame.x, home.frame.x + area.x);
      EXPECT_FLOAT_EQ(l.frame.y, home.frame.y + area.y);
      EXPECT_FLOAT_EQ(l.frame.w, home.frame.w);
      EXPECT_FLOAT_EQ(l.frame.h, home.frame.h);
    }
    // The chart paints its own paper first: it does not depend on the list's clear colour.
    Built b(p, area);
    ASSERT_FALSE(b.list.quads().empty());
    const ff::QuadCommand& paper = b.list.quads().front();
    // The first quad alone would not show that the paper comes first, since a text could precede
    // it; items() holds the order across both kinds.
    EXPECT_EQ(b.list.items().front().kind, ff::DrawKind::Quad);
    EXPECT_FLOAT_EQ(paper.centre.x, area.x + area.w / 2);
    EXPECT_FLOAT_EQ(paper.centre.y, area.y + area.h / 2);
    EXPECT_FLOAT_EQ(paper.size.x, area.w);
    EXPECT_FLOAT_EQ(paper.size.y, area.h);
    EXPECT_GT(std::min({paper.color.r, paper.color.g, paper.color.b}), 0.9f);
    EXPECT_GE(l.frame.x, area.x);
    EXPECT_GE(l.frame.y, area.y);
    EXPECT_LE(l.frame.x + l.frame.w, area.x + area.w);
    EXPECT_LE(l.frame.y + l.frame.h, area.y + area.h);
    // In an area of 1080 by 720 the frame has to be wider than 756 and taller than 360, so titles,
    // labels and legend cannot squeeze it.
    EXPECT_GT(l.frame.w, area.w * 0.7f);
    EXPECT_GT(l.frame.h, area.h * 0.5f);
    EXPECT_EQ(l.xMin, 0);
    EXPECT_EQ(l.xMax, 10);
    EXPECT_EQ(l.yMin, 0);
    EXPECT_EQ(l.yMax, 100);
  }
}

TEST(Plot, AMarkerSitsWhereItsValueMapsOnALinearAxis) {
  Plot p = Fixed(0, 10, 0, 100);
  Series s{"", PlotColor(1), {{2, 10}, {5, 50}, {8, 90}}};
  s.markers = true;
  p.series.push_back(s);
  Built b(p);
  const auto m = b.MarkersOf(s.color);
  // Three points must give exactly three markers, and the indexing below depends on it.
  ASSERT_EQ(m.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(m[i].centre.x, ExpectX(b.layout, s.points[i].first), 0.5f) << i;
    EXPECT_NEAR(m[i].centre.y, ExpectY(b.layout, s.points[i].second), 0.5f) << i;
  }
  // Independently of the mapping's code: the middle of both ranges is the middle of the frame,
  // and a larger y is higher on the screen.
  const ff::Rect& f = b.layout.frame;
  EXPECT_NEAR(m[1].centre.x, f.x + f.w / 2, 0.5f);
  EXPECT_NEAR(m[1].centre.y, f.y + f.h / 2, 0.5f);
  EXPECT_LT(m[2].centre.y, m[0].centre.y);
}

TEST(Plot, ALogAxisMapsDecadesEvenlyAndLeavesOutZeroAndBelow) {
  Plot p = Fixed(0, 10, 1, 1e4, true);
  // The points at 0 and -3 have no logarithm, so only the first and the last can be drawn.
  Series s{"", PlotColor(2), {{2, 10}, {4, 0}, {6, -3}, {8, 1000}}};
  s.markers = true;
  p.series.push_back(s);
  Built b(p);
  // Goes over all quads of the colour, not just the markers: log10(0) is minus infinity and could
  // also show up as a piece of line that is not finite or falls below the frame.
  for (const ff::QuadCommand& q : b.QuadsOf(s.color)) {
    EXPECT_TRUE(std::isfinite(q.centre.x) && std::isfinite(q.centre.y) && std::isfinite(q.size.x));
    EXPECT_LE(q.centre.y, b.layout.frame.y + b.layout.frame.h + 4);
  }
  const auto m = b.MarkersOf(s.color);
  ASSERT_EQ(m.size(), 2u);
  const ff::Rect& f = b.layout.frame;
  EXPECT_NEAR(m[0].centre.x, ExpectX(b.layout, 2), 0.5f);
  EXPECT_NEAR(m[0].centre.y, f.y + f.h * 0.75f, 0.5f);  // 10 is one decade of four up
  EXPECT_NEAR(m[1].centre.x, ExpectX(b.layout, 8), 0.5f);
  EXPECT_NEAR(m[1].centre.y, f.y + f.h * 0.25f, 0.5f);  // 1000: three of four
  // No line bridges the points left out: each remaining point stands alone.
  Series line{"", PlotColor(3), {{0, 10}, {5, 0}, {10, 1000}}};
  p.series = {line};
  Built lb(p);
  // A bridge from the first point to the last would be about as long as the frame is wide; under
  // 10 px leaves room only for a dot at each point.
  for (const ff::QuadCommand& q : lb.QuadsOf(line.color)) EXPECT_LT(q.size.x, 10) << "a line through y = 0";
}

TEST(Plot, ALineRunsFromPointToPointAtItsAngle) {
  Plot p = Fixed(0, 10, 0, 100);
  // The name is empty on purpose of the loop below, which wants each quad of this colour on the
  // diagonal; a legend swatch would not be.
  const Series s{"", PlotColor(0), {{0, 0}, {10, 100}}};
  p.series.push_back(s);
  Built b(p);
  const auto quads = b.QuadsOf(s.color);
  ASSERT_FALSE(quads.empty());
  const ff::Rect& f = b.layout.frame;
  // Negative because screen y grows downwards, so a rising line turns the other way; quads carry
  // their rotation in degrees.
  const float angle = static_cast<float>(-std::atan2(f.h, f.w) * 180 / 3.14159265358979323846);
  float length = 0;
  for (const ff::QuadCommand& q : quads) {
    // Its centre on the diagonal from bottom-left to top-right.
    const float t = (q.centre.x - f.x) / f.w;
    EXPECT_NEAR(q.centre.y, f.y + f.h - t * f.h, 1.f);
    EXPECT_NEAR(q.rotation, angle, 0.1f);
    EXPECT_GE(q.size.y, 3.f);
    EXPECT_LE(q.size.y, 4.f);
    // Each quad is longer than the way it covers by one thickness, half at either end: 100 px of a
    // 4 px line make a quad of 104. Taking the thickness off lets the pieces add up to the
    // diagonal.
    length += q.size.x - q.size.y;
  }
  EXPECT_NEAR(length, std::hypot(f.w, f.h), 2.f);
}

TEST(Plot, ADashedLineIsCutIntoDashesOverTheSameWay) {
  Plot p = Fixed(0, 10, 0, 100);
  // Both series take the same points, so their quad counts and lengths compare directly, and the
  // colours tell them apart.
  Series solid{"", PlotColor(0), {{0, 0}, {10, 100}}};
  Series dashed{"", PlotColor(1), {{0, 0}, {10, 100}}};
  dashed.dashed = true;
  p.series = {solid, dashed};
  Built b(p);
  const auto whole = b.QuadsOf(solid.color), dashes = b.QuadsOf(dashed.color);
  ASSERT_FALSE(dashes.empty());
  EXPECT_GT(dashes.size(), whole.size() * 10);
  const ff::Rect& f = b.layout.frame;
  float on = 0;
  for (const ff::QuadCommand& q : dashes) {
    EXPECT_LE(q.size.x, 21.f);
    on += q.size.x;
  }
  // Some of the way drawn, some left blank.
  const float way = std::hypot(f.w, f.h);
  // Between 40 and 80 percent of the diagonal must be inked: less would mean missing dashes, more
  // would mean gaps too small to see.
  EXPECT_GT(on, way * 0.4f);
  EXPECT_LT(on, way * 0.8f);
}

TEST(Plot, StepsHoldTheirLevelUntilTheNextPoint) {
  Plot p = Fixed(0, 10, 0, 100);
  Series s{"", PlotColor(4), {{0, 0}, {5, 50}, {10, 100}}};
  s.steps = true;
  p.series.push_back(s);
  Built b(p);
  const auto quads = b.QuadsOf(s.color);
  // Three points make two steps, and each step is one level quad and one upright quad, in that
  // order.
  ASSERT_EQ(quads.size(), 4u);
  // Upright pieces are tall quads, not level ones turned by 90 degrees, which is why their size.y
  // is the longer side below.
  for (const ff::QuadCommand& q : quads) EXPECT_EQ(q.rotation, 0);
  // Level 0 from hour 0 to 5, then up to 50 at hour 5.
  EXPECT_NEAR(quads[0].centre.x, ExpectX(b.layout, 2.5), 0.5f);
  EXPECT_NEAR(quads[0].centre.y, ExpectY(b.layout, 0), 0.5f);
  EXPECT_GT(quads[0].size.x, quads[0].size.y);
  EXPECT_NEAR(quads[1].centre.x, ExpectX(b.layout, 5), 0.5f);
  // 25 is the middle of the rise from 0 to 50, where the upright quad has its centre.
  EXPECT_NEAR(quads[1].centre.y, ExpectY(b.layout, 25), 0.5f);
  EXPECT_GT(quads[1].size.y, quads[1].size.x);
}

TEST(Plot, TheLegendSitsAboveTheFrameAndTextIsLargeEnough) {
  Plot p = Fixed(0, 10, 0, 100);
  for (size_t i = 0; i < 6; ++i)
    p.series.push_back({"tuning " + std::to_string(i), PlotColor(i), {{0, 10.0 * i}, {10, 100 - 10.0 * i}}});
  Built b(p);
  for (size_t i = 0; i < 6; ++i) {
    const auto it = std::find_if(b.list.texts().begin(), b.list.texts().end(),
                                 [&](const ff::TextCommand& t) { return t.text == p.series[i].name; });
    // Guards the use of the iterator on the next line, which must not be the end.
    ASSERT_NE(it, b.list.texts().end()) << i;
    EXPECT_LE(it->rect.y + it->rect.h, b.layout.frame.y) << i;
  }
  for (const ff::TextCommand& t : b.list.texts()) {
    EXPECT_GE(t.fontSize, 22) << t.text;
    // A minFontSize of 0 is passed over; a positive one is held to the same floor of 22 as the
    // font size.
    if (t.minFontSize > 0) {
      EXPECT_GE(t.minFontSize, 22) << t.text;
    }
  }
  EXPECT_TRUE(b.HasText("Money over play time"));
  EXPECT_TRUE(b.HasText("hours played"));
  EXPECT_TRUE(b.HasText("money"));
  // Six distinct colours.
  for (size_t i = 0; i < 6; ++i)
    for (size_t j = i + 1; j < 6; ++j) EXPECT_FALSE(SameColor(PlotColor(i), PlotColor(j))) << i << " " << j;
}

TEST(Plot, TextsStayValidAfterThePlotIsGone) {
  ff::DrawList list;
  // A deque leaves its elements in place on push_back. A vector would move its strings as it
  // grows, and short strings take their characters with them, leaving the list's views dangling.
  std::deque<std::string> texts;
  {
    Plot p = Fixed(0, 10, 0, 100);
    // Both strings are too long for the inline buffer of the common standard libraries, so their
    // characters sit on the heap and go with the plot; a view into the plot itself would not
    // survive the block.
    p.title = std::string(40, 't');
    p.series.push_back({std::string(30, 'n'), PlotColor(0), {{1, 1}, {2, 2}}});
    BuildPlot(p, kArea, list, texts);
  }
  for (int i = 0; i < 200; ++i) texts.push_back("more");  // the deque grows; views must not move
  int seen = 0;
  for (const ff::TextCommand& t : list.texts()) {
    if (t.text == std::string(40, 't')) ++seen;
    if (t.text == std::string(30, 'n')) ++seen;
  }
  // The title and the legend name must each appear once, uncut.
  EXPECT_EQ(seen, 2);
}

TEST(Plot, FittedRangesHoldTheDataWithAMargin) {
  Plot p;
  p.series.push_back({"a", PlotColor(0), {{0, 150}, {24, 5000}}});
  PlotLayout l = LayOutPlot(p, kArea);
  EXPECT_EQ(l.xMin, 0);  // hours start at 0, not below
  EXPECT_GT(l.xMax, 24);
  // The margin on the right stays below 3 hours for 24 hours of data, so the curve still fills the
  // frame.
  EXPECT_LT(l.xMax, 27);
  EXPECT_LT(l.yMin, 150);
  EXPECT_GE(l.yMin, 0);
  EXPECT_GT(l.yMax, 5000);
  EXPECT_LT(l.yMax, 6000);
  p.logY = true;
  l = LayOutPlot(p, kArea);
  // The same data as before: 150 goes down to 100 and 5000 up to 10000.
  EXPECT_DOUBLE_EQ(l.yMin, 100);  // whole decades
  EXPECT_DOUBLE_EQ(l.yMax, 10000);
}

struct EmptyCase {
  const char* what;
  Plot plot;
};

TEST(Plot, APlotWithNothingToDrawShowsItsAxesAndSaysNoData) {
  // Leaves all ranges unset, so the layout has to find usable axes without one point it can draw.
  auto with = [](std::vector<Series> s, bool logY = false) {
    Plot p;
    p.title = "nothing yet";
    p.logY = logY;
    p.series = std::move(s);
    return p;
  };
  const EmptyCase cases[] = {
      {"no series", with({})},
      {"a series without points", with({{"a", PlotColor(0), {}}})},
      {"only NaN and inf", with({{"a", PlotColor(0), {{kNaN, 1}, {1, kInf}, {kInf, kNaN}}}})},
      {"only zero and below on a log axis", with({{"a", PlotColor(0), {{1, 0}, {2, -4}}}}, true)},
  };
  for (const EmptyCase& c : cases) {
    Built b(c.plot);
    EXPECT_TRUE(b.HasText("no data")) << c.what;
    EXPECT_TRUE(b.HasText("nothing yet")) << c.what;
    // The frame's four sides in ink, and tick labels on both axes.
    size_t ink = b.QuadsOf(ff::Color::Rgb(0x222222)).size();
    EXPECT_GE(ink, 4u) << c.what;
    // The title and "no data" make two of the six, and the axis labels are not set, so the tick
    // labels must supply most of the rest.
    EXPECT_GE(b.list.texts().size(), 6u) << c.what;
    // Nothing of the series' colour inside the frame.
    for (const Series& s : c.plot.series)
      for (const ff::QuadCommand& q : b.QuadsOf(s.color)) EXPECT_LT(q.centre.y, b.layout.frame.y) << c.what;
  }
}

TEST(Plot, WildDataDrawsFiniteQuadsInsideTheArea) {
  Plot p;
  p.series.push_back({"wild", PlotColor(0),
                      {{0, 1}, {kNaN, 5}, {1, kInf}, {2, -kInf}, {3, 1e308}, {4, -1e308}, {1e308, 2}, {5, kNaN}, {6, 3}}});
  // Steps, dashes and markers together, so each way of drawing meets infinite x, values near zero
  // and values near the top of the doubles.
  Series steps{"steps", PlotColor(1), {{0, 1}, {1e-300, 2}, {kInf, 3}, {2, 1e300}}};
  steps.steps = true;
  steps.dashed = true;
  steps.markers = true;
  p.series.push_back(steps);
  for (bool logY : {false, true}) {
    p.logY = logY;
    // Runs once with a fitted top and once with a top of 10, where the large values lie far
    // outside the range and must be cut off at the area.
    for (std::optional<double> fixed : {std::optional<double>{}, std::optional<double>{10}}) {
      p.yMax = fixed;
      Built b(p);
      EXPECT_FALSE(b.HasText("no data"));
      // Keeps the dashes bounded: a line towards 1e300 cut into dashes along its full length would
      // never come to an end.
      EXPECT_LT(b.list.quads().size(), 5000u);
      for (const ff::QuadCommand& q : b.list.quads()) {
        ASSERT_TRUE(std::isfinite(q.centre.x) && std::isfinite(q.centre.y) && std::isfinite(q.size.x) &&
                    std::isfinite(q.size.y) && std::isfinite(q.rotation));
        EXPECT_GE(q.centre.x, kArea.x - 1);
        EXPECT_LE(q.centre.x, kArea.x + kArea.w + 1);
        EXPECT_GE(q.centre.y, kArea.y - 1);
        EXPECT_LE(q.centre.y, kArea.y + kArea.h + 1);
      }
    }
  }
}

TEST(Plot, ManyPointsMakeNoMoreQuadsThanPixelsCanShow) {
  Plot p;
  Series s{"dense", PlotColor(0), {}};
  // 100001 points with x from 0 to 100 and y from 1000 to 2000, far more than the chart has
  // columns of pixels.
  for (int i = 0; i <= 100000; ++i) s.points.emplace_back(i / 1000.0, 1000.0 + i * 0.01);
  p.series.push_back(s);
  Built b(p);
  EXPECT_LT(b.QuadsOf(s.color).size(), 3000u);
  // Thinning the points out must not lose the curve.
  EXPECT_GT(b.QuadsOf(s.color).size(), 10u);
}

// ---- SavePlotPng -------------------------------------------------------------------------

bool Near(ff::test::Pixel p, ff::Color c, int tolerance = 12) {
  // Colour channels run from 0 to 1 and pixels from 0 to 255; the tolerance is in pixel levels and
  // takes up rounding and blending.
  return std::abs(p.r - std::lround(c.r * 255)) <= tolerance && std::abs(p.g - std::lround(c.g * 255)) <= tolerance &&
         std::abs(p.b - std::lround(c.b * 255)) <= tolerance;
}

// A pixel of colour c within r pixels of (x, y).
bool FoundNear(const ff::test::PngPixels& png, int x, int y, ff::Color c, int r = 2) {
  // One matching pixel is enough, which absorbs the rounding of the expected position.
  return png.Count(x - r, y - r, x + r + 1, y + r + 1, [&](ff::test::Pixel p) { return Near(p, c); }) > 0;
}

struct SizeCase {
  int width, height;
};

TEST(Plot, ThePngHasTheAskedSizeAndTheSeriesWhereItMaps) {
  ff::test::TempDir dir;
  Plot p = Fixed(0, 10, 0, 100);
  const Series flat{"level", PlotColor(3), {{0, 50}, {10, 50}}};
  // Crosses the flat line at x = 5, so the samples at x = 3 and x = 7 see the flat line alone.
  Series rising{"rising", PlotColor(0), {{1, 10}, {9, 90}}};
  rising.markers = true;
  p.series = {flat, rising};
  for (SizeCase size : {SizeCase{1080, 720}, SizeCase{540, 360}, SizeCase{1600, 900}}) {
    const std::string path = dir.File("plot_" + std::to_string(size.width) + ".png");
    std::string error;
    ASSERT_TRUE(SavePlotPng(p, path, error, size.width, size.height)) << error;
    EXPECT_TRUE(error.empty());
    ff::test::PngPixels png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), size.width);
    EXPECT_EQ(png.height(), size.height);
    // The layout is in 1080-wide logical px, scaled to the picture.
    const float scale = size.width / 1080.f;
    // The logical width stays 1080 and the height follows the picture's shape: 540 by 360 has a
    // scale of 0.5 and lays out as 1080 by 720, while 1600 by 900 lays out as 1080 by 607.5.
    const PlotLayout l = LayOutPlot(p, {0, 0, 1080, size.height / scale});
    auto px = [&](double x) { return static_cast<int>(std::lround(ExpectX(l, x) * scale)); };
    auto py = [&](double y) { return static_cast<int>(std::lround(ExpectY(l, y) * scale)); };
    EXPECT_TRUE(FoundNear(png, px(3), py(50), flat.color)) << size.width;
    EXPECT_TRUE(FoundNear(png, px(7), py(50), flat.color)) << size.width;
    EXPECT_TRUE(FoundNear(png, px(1), py(10), rising.color)) << size.width;
    EXPECT_TRUE(FoundNear(png, px(9), py(90), rising.color)) << size.width;
    // Away from the curves: white paper, dark frame.
    EXPECT_FALSE(FoundNear(png, px(3), py(80), flat.color, 6)) << size.width;
    EXPECT_TRUE(Near(png.At(2, 2), ff::Color::White()));
    // Samples the frame's left side at y = 75, away from y = 50 where the flat line meets it.
    EXPECT_TRUE(FoundNear(png, static_cast<int>(l.frame.x * scale), py(75), ff::Color::Rgb(0x222222), 2));
  }
}

TEST(Plot, AnEmptyPlotStillMakesAPicture) {
  ff::test::TempDir dir;
  Plot p;
  p.title = "no runs";
  std::string error;
  // No size is passed, so the 1080 by 720 checked below are the defaults.
  ASSERT_TRUE(SavePlotPng(p, dir.File("empty.png"), error)) << error;
  ff::test::PngPixels png(dir.File("empty.png"));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 1080);
  EXPECT_EQ(png.height(), 720);
  // Ink of the "no data" text in the frame's middle.
  const PlotLayout l = LayOutPlot(p, kArea);
  const int cx = static_cast<int>(l.frame.x + l.frame.w / 2), cy = static_cast<int>(l.frame.y + l.frame.h / 2);
  EXPECT_GT(png.Count(cx - 150, cy - 30, cx + 150, cy + 30, [](ff::test::Pixel p) { return p.r < 160; }), 50);
}

TEST(Plot, ABadPathOrSizeGivesFalseAndAReason) {
  ff::test::TempDir dir;
  Plot p;
  // The plot itself can be drawn, so a failure can come only from the path or the size.
  p.series.push_back({"a", PlotColor(0), {{0, 1}, {1, 2}}});
  struct Bad {
    std::string path;
    int width, height;
    const char* mentions;
  };
  const Bad cases[] = {
      {dir.File("no/such/folder/plot.png"), 1080, 720, "no/such/folder/plot.png"},
      {dir.path().string(), 1080, 720, ""},  // a folder, not a file
      {dir.File("zero.png"), 0, 720, "0x720"},
      {dir.File("negative.png"), 1080, -5, "1080x-5"},
      {dir.File("tall.png"), 1080, 5000, "1080x5000"},
      {dir.File("huge.png"), 100000, 720, "100000x720"},
      {dir.File("wide.png"), 5000, 720, "5000x720"},
  };
  for (const Bad& c : cases) {
    std::string error;
    EXPECT_FALSE(SavePlotPng(p, c.path, error, c.width, c.height)) << c.path;
    EXPECT_FALSE(error.empty()) << c.path;
    // The reason has to name what was wrong, the path or the size written as width x height, so
    // that the caller can show it as it is.
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  // A refused size must not leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("zero.png")));
}

}  // namespace
}  // namespace Sim
