#pragma once
// Charts for the play-testing reports, drawn as the game's own draw commands and painted by the
// host's software renderer, so a designer's plot looks like the game's text and needs no other
// drawing library. BuildPlot is pure (draw commands only); SavePlotPng paints and writes a PNG.
//
// x values are hours of play; y values are money (K/M/B as the game writes it) unless the axis
// unit says otherwise. Points that are NaN or infinite (or y <= 0 on a log axis) are left out,
// and the line breaks there rather than bridging a value that does not exist.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw.h"
#include "platform/math.h"

namespace Sim {

struct Series {
  std::string name;                              // the legend's text
  ff::Color color;
  std::vector<std::pair<double, double>> points; // x, y; drawn in order
  bool dashed = false;                           // a second tuning in a comparison
  bool markers = false;                          // a square at each point (few points)
  bool steps = false;                            // a staircase (levels over time)
};

// How an axis writes its numbers: money "1.5K", hours "12h", or plain "7.5".
enum class AxisUnit { Money, Hours, Number };

struct Plot {
  std::string title, xLabel, yLabel;
  bool logY = false;            // log10 axis; y <= 0 points are left out
  std::vector<Series> series;
  // Optional fixed ranges; unset: fitted to the data with a margin (log: whole decades).
  std::optional<double> xMin, xMax, yMin, yMax;
  AxisUnit xUnit = AxisUnit::Hours;
  AxisUnit yUnit = AxisUnit::Money;
};

struct Ticks { std::vector<double> values; std::vector<std::string> labels; };

// Readable ticks for a range: linear 1/2/5 x 10^k steps (4 to 8 of them); log: each decade
// (labels 1, 10, 100, 1K, 10K, 1M, 1B... as the game writes money: K/M/B), every second or
// further decade when there are too many to read. lo > hi is swapped, lo == hi (or NaN/inf) is
// widened to a range that holds the value; never more than a dozen ticks.
Ticks AxisTicks(double lo, double hi, bool log, AxisUnit unit = AxisUnit::Money);

// A value written as an axis label, with as many decimals as step needs (money: K/M/B/T).
std::string FormatAxisValue(double value, double step, AxisUnit unit);

// The colour-blind safe palette (Okabe-Ito, without its yellow, too faint on white); i wraps.
ff::Color PlotColor(size_t i);

// Where the chart goes inside an area: the plot frame (screen px) and the value ranges it shows.
struct PlotLayout {
  ff::Rect frame;
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  bool logY = false;
};
PlotLayout LayOutPlot(const Plot& plot, ff::Rect area);

// The chart as draw commands inside area (screen px): frame, grid, ticks with labels, axis
// labels, title, one line per series, a legend in rows above the plot frame (never over the
// curves). Texts point into *texts, which must outlive the list (std::deque so views stay
// valid). A plot with nothing to draw shows its axes and "no data".
void BuildPlot(const Plot& plot, ff::Rect area, ff::DrawList& out, std::deque<std::string>& texts);

// BuildPlot painted by the host's renderer into a width x height PNG (default 1080x720). The
// chart is laid out 1080 logical px wide and scaled to width; no taller than the portrait
// screen (height <= width * 16 / 9), 64 to 4096 px a side. False with a reason in error on a bad size, no font or a
// file that cannot be written.
bool SavePlotPng(const Plot& plot, const std::string& path, std::string& error, int width = 1080, int height = 720);

}  // namespace Sim
