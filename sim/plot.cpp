#include "sim/plot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/renderer.h"
#include "host/text.h"

namespace Sim {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Beyond these the arithmetic of a range (hi - lo, a step of 5 x 10^k) would overflow or lose
// its digits; data out there is a bug in a bot, and still gets a plot.
constexpr double kHuge = 1e300;
constexpr double kTiny = 1e-200;

// The look: dark ink on white, light grid, text no smaller than 22 px.
const ff::Color kInk = ff::Color::Rgb(0x222222);
const ff::Color kSoftInk = ff::Color::Rgb(0x555555);
const ff::Color kGrid = ff::Color::Rgb(0xE2E2E2);
const ff::Color kPaper = ff::Color::Rgb(0xFFFFFF);
constexpr float kPad = 16;
constexpr float kTitlePx = 36, kLabelPx = 26, kTickPx = 24, kLegendPx = 26, kMinPx = 22;
constexpr float kLineWidth = 4, kFrameWidth = 3, kGridWidth = 2, kMarker = 13;
constexpr float kDash = 20, kGap = 12;

double Clamp(double v) { return std::clamp(v, -kHuge, kHuge); }

// A range that can be divided: ordered, finite, not empty.
void Settle(double& lo, double& hi) {
  const bool loOk = std::isfinite(lo), hiOk = std::isfinite(hi);
  if (!loOk && !hiOk) lo = 0, hi = 1;
  else if (!loOk) lo = hi;
  else if (!hiOk) hi = lo;
  lo = Clamp(lo), hi = Clamp(hi);
  if (std::abs(lo) < kTiny) lo = 0;
  if (std::abs(hi) < kTiny) hi = 0;
  if (lo > hi) std::swap(lo, hi);
  const double mag = std::max(std::abs(lo), std::abs(hi));
  if (hi - lo <= mag * 1e-9 || hi - lo < kTiny) {
    const double c = lo * 0.5 + hi * 0.5;
    const double d = c != 0 ? std::abs(c) * 0.1 : 1;
    lo = c - d, hi = c + d;
  }
}

std::string Trimmed(std::string s) {
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 9), v);
  return Trimmed(buf);
}

int DecimalsFor(double step) {
  if (!(step > 0) || step >= 1) return 0;
  return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

// 1.5e15, 2e-7: for what K/M/B and a few decimals cannot write.
std::string Scientific(double v) {
  const int e = static_cast<int>(std::floor(std::log10(std::abs(v))));
  double m = v / std::pow(10.0, e);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", m);
  return Trimmed(buf) + "e" + std::to_string(e);
}

std::vector<double> LinearValues(double lo, double hi, double step) {
  std::vector<double> out;
  const double first = std::ceil(lo / step - 1e-9), last = std::floor(hi / step + 1e-9);
  for (double k = first; k <= last && out.size() < 64; k += 1) out.push_back(k * step);
  return out;
}

// The 1/2/5 x 10^k step giving 4 to 8 ticks, nearest 6.
double LinearStep(double lo, double hi) {
  const double span = hi - lo;
  const int e = static_cast<int>(std::floor(std::log10(span)));
  double best = span, bestScore = 1e9;
  for (int k = e - 2; k <= e + 1; ++k)
    for (double m : {1.0, 2.0, 5.0}) {
      const double step = m * std::pow(10.0, k);
      const double n = std::floor(hi / step + 1e-9) - std::ceil(lo / step - 1e-9) + 1;
      if (n < 4 || n > 8) continue;
      const double score = std::abs(n - 6) + (n < 6 ? 0.1 : 0);  // a tie goes to more ticks
      if (score < bestScore) bestScore = score, best = step;
    }
  return best;
}

Ticks LinearTicks(double lo, double hi, AxisUnit unit) {
  Settle(lo, hi);
  Ticks t;
  const double step = LinearStep(lo, hi);
  t.values = LinearValues(lo, hi, step);
  if (t.values.empty()) t.values = {lo, hi};
  for (double& v : t.values) {
    if (std::abs(v) < step * 1e-6) v = 0;
    t.labels.push_back(FormatAxisValue(v, step, unit));
  }
  return t;
}

// A log range: both ends positive, at least a little apart.
void SettleLog(double& lo, double& hi) {
  if (!(hi > 0) || !std::isfinite(hi)) hi = lo > 0 && std::isfinite(lo) ? lo : 10;
  if (!(lo > 0) || !std::isfinite(lo)) lo = hi / 100;
  if (lo > hi) std::swap(lo, hi);
  lo = std::clamp(lo, kTiny, kHuge), hi = std::clamp(hi, kTiny, kHuge);
  if (hi <= lo * (1 + 1e-9)) lo /= 10, hi *= 10;
}

// Pixels of a value on an axis of [lo, hi] over [p0, p1] (p1 < p0 for y, which grows upward).
double Map(double v, double lo, double hi, bool log, double p0, double p1) {
  if (log) v = std::log10(v), lo = std::log10(lo), hi = std::log10(hi);
  return p0 + (v - lo) / (hi - lo) * (p1 - p0);
}

struct Painter {
  ff::DrawList& out;
  std::deque<std::string>& texts;

  void Box(float x, float y, float w, float h, ff::Color c) {
    ff::QuadCommand q;
    q.centre = {x + w * 0.5f, y + h * 0.5f};
    q.size = {w, h};
    q.color = c;
    out.AddQuad(ff::DrawLayer::Screen, q);
  }
  // A straight piece of line; caps extends it by half its width at both ends, so the pieces of
  // a polyline overlap at the joints instead of leaving notches.
  void Segment(double x0, double y0, double x1, double y1, float width, ff::Color c, bool caps) {
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-3 && !caps) return;
    ff::QuadCommand q;
    q.centre = {static_cast<float>((x0 + x1) * 0.5), static_cast<float>((y0 + y1) * 0.5)};
    q.size = {static_cast<float>(len) + (caps ? width : 0), width};
    q.rotation = len < 1e-3 ? 0 : static_cast<float>(std::atan2(dy, dx) * 180 / kPi);
    // Lines along an axis are fills, which the renderer paints fastest and sharpest.
    if (std::abs(q.rotation) < 1e-3f || std::abs(std::abs(q.rotation) - 180) < 1e-3f) q.rotation = 0;
    else if (std::abs(std::abs(q.rotation) - 90) < 1e-3f) q.rotation = 0, q.size = {q.size.y, q.size.x};
    q.color = c;
    out.AddQuad(ff::DrawLayer::Screen, q);
  }
  void Text(std::string s, float size, ff::Color c, ff::Rect r, ff::HAlign h, ff::VAlign v, float minSize = 0) {
    if (s.empty()) return;
    texts.push_back(std::move(s));
    ff::TextCommand t;
    t.text = texts.back();
    t.fontSize = size;
    t.minFontSize = minSize;
    t.color = c;
    t.rect = r;
    t.hAlign = h;
    t.vAlign = v;
    out.AddText(ff::DrawLayer::Screen, t);
  }
};

// Cuts the segment to the box (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
  x0 = ax, y0 = ay;
  return true;
}

// Draws runs of pixel positions as a line, solid or dashed; the dash pattern runs on across
// the joints of a run so short segments still read as dashed.
struct LineDrawer {
  Painter& paint;
  ff::Color color;
  bool dashed;
  ff::Rect box;  // where a line may show: the frame and a line width around it
  double phase = 0;  // length into the current dash + gap period

  void Piece(double x0, double y0, double x1, double y1) {
    if (!ClipSegment(x0, y0, x1, y1, box.x, box.y, box.x + box.w, box.y + box.h)) return;
    if (!dashed) {
      paint.Segment(x0, y0, x1, y1, kLineWidth, color, true);
      return;
    }
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    double at = 0;
    // A run of a thousand screens long is still only some thousand dashes: the box bounds it.
    while (at < len) {
      const double inPeriod = std::fmod(phase, kDash + kGap);
      const bool on = inPeriod < kDash;
      const double left = on ? kDash - inPeriod : kDash + kGap - inPeriod;
      const double take = std::min(left, len - at);
      if (on) {
        const double a = at / len, b = (at + take) / len;
        paint.Segment(x0 + dx * a, y0 + dy * a, x0 + dx * b, y0 + dy * b, kLineWidth, color, false);
      }
      at += take;
      phase += take;
    }
  }
};

struct Fitted {
  double lo, hi;
};

// A linear range around data [mn, mx] with a margin; money and hours that start at or above 0
// keep 0 as the floor rather than showing a negative strip.
Fitted FitLinear(double mn, double mx, bool any) {
  if (!any) return {0, 1};
  double lo = mn, hi = mx;
  Settle(lo, hi);
  if (mn < mx) {
    const double margin = (hi - lo) * 0.05;
    lo -= margin, hi += margin;
    if (mn >= 0 && lo < 0) lo = 0;
  }
  return {lo, hi};
}

Fitted FitLog(double mn, double mx, bool any) {
  if (!any) return {1, 10};
  double lo = std::pow(10.0, std::floor(std::log10(std::max(mn, kTiny)) + 1e-9));
  double hi = std::pow(10.0, std::ceil(std::log10(std::min(mx, kHuge)) - 1e-9));
  if (hi <= lo) hi = lo * 10;
  return {lo, hi};
}

bool Plottable(double x, double y, bool logY) {
  return std::isfinite(x) && std::isfinite(y) && (!logY || y > 0);
}

bool HasData(const Plot& plot) {
  for (const Series& s : plot.series)
    for (const auto& [x, y] : s.points)
      if (Plottable(x, y, plot.logY)) return true;
  return false;
}

std::optional<double> Usable(const std::optional<double>& v, bool positive) {
  if (!v || !std::isfinite(*v) || (positive && *v <= 0)) return std::nullopt;
  return v;
}

struct Ranges {
  double xMin, xMax, yMin, yMax;
};

Ranges RangesOf(const Plot& plot) {
  double xmn = std::numeric_limits<double>::infinity(), xmx = -xmn, ymn = xmn, ymx = -xmn;
  bool any = false;
  for (const Series& s : plot.series)
    for (const auto& [x, y] : s.points) {
      if (!Plottable(x, y, plot.logY)) continue;
      any = true;
      xmn = std::min(xmn, x), xmx = std::max(xmx, x);
      ymn = std::min(ymn, y), ymx = std::max(ymx, y);
    }
  Fitted fx = FitLinear(xmn, xmx, any);
  Fitted fy = plot.logY ? FitLog(ymn, ymx, any) : FitLinear(ymn, ymx, any);
  if (auto v = Usable(plot.xMin, false)) fx.lo = *v;
  if (auto v = Usable(plot.xMax, false)) fx.hi = *v;
  if (auto v = Usable(plot.yMin, plot.logY)) fy.lo = *v;
  if (auto v = Usable(plot.yMax, plot.logY)) fy.hi = *v;
  Settle(fx.lo, fx.hi);
  if (plot.logY) SettleLog(fy.lo, fy.hi);
  else Settle(fy.lo, fy.hi);
  return {fx.lo, fx.hi, fy.lo, fy.hi};
}

bool Named(const Plot& plot) {
  return std::any_of(plot.series.begin(), plot.series.end(), [](const Series& s) { return !s.name.empty(); });
}

int LegendColumns(size_t n) { return n <= 3 ? static_cast<int>(n) : n == 4 ? 2 : 3; }

// The widest label, from DejaVu Sans' digit advance (about 0.64 em): layout happens without a
// font at hand, so it is estimated with room to spare.
float LabelWidth(const std::vector<std::string>& labels, float px) {
  size_t n = 0;
  for (const std::string& s : labels) n = std::max(n, s.size());
  return static_cast<float>(n) * px * 0.64f;
}

struct Layout {
  PlotLayout plot;
  Ticks xTicks, yTicks;
  float titleY = 0, legendY = 0, yLabelY = 0;
  int legendRows = 0;
};

constexpr float kTitleRow = 52, kLegendRow = 40, kYLabelRow = 48, kXTickRow = 34, kXLabelRow = 36;

Layout Arrange(const Plot& plot, ff::Rect area) {
  Layout l;
  const Ranges r = RangesOf(plot);
  l.plot.xMin = r.xMin, l.plot.xMax = r.xMax, l.plot.yMin = r.yMin, l.plot.yMax = r.yMax;
  l.plot.logY = plot.logY;
  l.xTicks = AxisTicks(r.xMin, r.xMax, false, plot.xUnit);
  l.yTicks = AxisTicks(r.yMin, r.yMax, plot.logY, plot.yUnit);

  float y = area.y + kPad;
  l.titleY = y;
  if (!plot.title.empty()) y += kTitleRow;
  l.legendY = y;
  if (Named(plot)) {
    const int cols = LegendColumns(plot.series.size());
    l.legendRows = static_cast<int>((plot.series.size() + cols - 1) / cols);
    y += kLegendRow * static_cast<float>(l.legendRows);
  }
  l.yLabelY = y;
  y += plot.yLabel.empty() ? 12 : kYLabelRow;
  const float bottom = area.y + area.h - kPad - kXTickRow - (plot.xLabel.empty() ? 0 : kXLabelRow);
  const float left = area.x + kPad + LabelWidth(l.yTicks.labels, kTickPx) + 14;
  // The last x label is centred on the right edge: room for half of it.
  const float right = area.x + area.w - kPad - std::max(20.f, LabelWidth(l.xTicks.labels, kTickPx) * 0.5f);
  l.plot.frame = {left, y, std::max(1.f, right - left), std::max(1.f, bottom - y)};
  return l;
}

// A series as runs of pixel positions: each run is drawn as one line, a point left out ends it.
std::vector<std::vector<std::pair<double, double>>> Runs(const Series& s, const PlotLayout& p) {
  const ff::Rect& f = p.frame;
  std::vector<std::vector<std::pair<double, double>>> runs(1);
  auto add = [&](double px, double py) {
    auto& run = runs.back();
    // Points closer than a pixel to the last one add nothing visible but quads.
    if (!run.empty() && std::abs(run.back().first - px) < 0.75 && std::abs(run.back().second - py) < 0.75) return;
    run.emplace_back(px, py);
  };
  bool have = false;
  double lastY = 0;
  for (const auto& [x, y] : s.points) {
    if (!Plottable(x, y, p.logY)) {
      if (!runs.back().empty()) runs.emplace_back();
      have = false;
      continue;
    }
    const double px = Map(x, p.xMin, p.xMax, false, f.x, f.x + f.w);
    const double py = Map(y, p.yMin, p.yMax, p.logY, f.y + f.h, f.y);
    if (s.steps && have) add(px, lastY);
    add(px, py);
    have = true;
    lastY = py;
  }
  return runs;
}

void DrawSwatch(Painter& paint, const Series& s, float x, float cy, float w) {
  LineDrawer line{paint, s.color, s.dashed, {x - 10, cy - 10, w + 20, 20}};
  line.Piece(x, cy, x + w, cy);
  if (s.markers) paint.Box(x + w * 0.5f - kMarker * 0.5f, cy - kMarker * 0.5f, kMarker, kMarker, s.color);
}

}  // namespace

std::string FormatAxisValue(double v, double step, AxisUnit unit) {
  if (!std::isfinite(v)) return v != v ? "?" : v > 0 ? "inf" : "-inf";
  if (!(step > 0) || !std::isfinite(step)) step = std::abs(v) > 0 ? std::abs(v) : 1;
  const double a = std::abs(v);
  if (a == 0) return unit == AxisUnit::Hours ? "0h" : "0";
  // Steps finer than a few decimals, or values past what K/M/B/T can hold: 2.5e-7, 1e18.
  if (a >= 1e15 || step < 1e-4) return Scientific(v) + (unit == AxisUnit::Hours ? "h" : "");
  if (unit == AxisUnit::Hours) return Fixed(v, DecimalsFor(step)) + "h";
  if (unit == AxisUnit::Number || a < 1000) return Fixed(v, DecimalsFor(step));
  const double scale = a >= 1e12 ? 1e12 : a >= 1e9 ? 1e9 : a >= 1e6 ? 1e6 : 1e3;
  const char suffix = a >= 1e12 ? 'T' : a >= 1e9 ? 'B' : a >= 1e6 ? 'M' : 'K';
  return Fixed(v / scale, DecimalsFor(step / scale)) + suffix;
}

Ticks AxisTicks(double lo, double hi, bool log, AxisUnit unit) {
  if (!log) return LinearTicks(lo, hi, unit);
  SettleLog(lo, hi);
  Ticks t;
  const int first = static_cast<int>(std::ceil(std::log10(lo) - 1e-9));
  const int last = static_cast<int>(std::floor(std::log10(hi) + 1e-9));
  if (last - first >= 1) {
    // Every decade while they fit; past eight of them, every second, fifth... decade.
    const int decades = last - first + 1;
    const int stride = decades <= 8 ? 1 : decades <= 16 ? 2 : decades <= 40 ? 5 : (decades + 7) / 8;
    for (int e = first; e <= last; ++e) {
      if (e % stride != 0 && stride > 1) continue;
      const double v = std::pow(10.0, e);
      t.values.push_back(v);
      t.labels.push_back(FormatAxisValue(v, v, unit));
    }
    if (t.values.size() >= 2) return t;
    t = {};
  }
  // Within about one decade: 1, 2 and 5 of each decade, else a linear spacing.
  for (int e = first - 1; e <= last; ++e)
    for (double m : {1.0, 2.0, 5.0}) {
      const double v = m * std::pow(10.0, e);
      if (v < lo * (1 - 1e-9) || v > hi * (1 + 1e-9)) continue;
      t.values.push_back(v);
      t.labels.push_back(FormatAxisValue(v, std::pow(10.0, e), unit));
    }
  if (t.values.size() >= 3) return t;
  return LinearTicks(lo, hi, unit);
}

ff::Color PlotColor(size_t i) {
  static const unsigned kPalette[] = {0x0072B2, 0xE69F00, 0x009E73, 0xD55E00, 0xCC79A7, 0x56B4E9};
  return ff::Color::Rgb(kPalette[i % (sizeof kPalette / sizeof kPalette[0])]);
}

PlotLayout LayOutPlot(const Plot& plot, ff::Rect area) { return Arrange(plot, area).plot; }

void BuildPlot(const Plot& plot, ff::Rect area, ff::DrawList& out, std::deque<std::string>& texts) {
  const Layout l = Arrange(plot, area);
  const PlotLayout& p = l.plot;
  const ff::Rect& f = p.frame;
  Painter paint{out, texts};
  const std::optional<ff::Rect> callerClip =
      out.CurrentClip() ? std::optional<ff::Rect>(*out.CurrentClip()) : std::nullopt;

  paint.Box(area.x, area.y, area.w, area.h, kPaper);
  paint.Text(plot.title, kTitlePx, kInk, {area.x + kPad, l.titleY, area.w - 2 * kPad, kTitleRow}, ff::HAlign::Centre,
             ff::VAlign::Middle, kMinPx);

  // Grid and tick labels.
  const float fb = f.y + f.h, fr = f.x + f.w;
  for (size_t i = 0; i < l.xTicks.values.size(); ++i) {
    const double px = Map(l.xTicks.values[i], p.xMin, p.xMax, false, f.x, fr);
    if (!(px >= f.x - 0.5 && px <= fr + 0.5)) continue;
    const float x = static_cast<float>(px);
    paint.Box(x - kGridWidth * 0.5f, f.y, kGridWidth, f.h, kGrid);
    paint.Box(x - kGridWidth * 0.5f, fb, kGridWidth, 8, kInk);
    paint.Text(l.xTicks.labels[i], kTickPx, kInk, {x - 80, fb + 8, 160, kXTickRow - 6}, ff::HAlign::Centre,
               ff::VAlign::Top);
  }
  for (size_t i = 0; i < l.yTicks.values.size(); ++i) {
    const double py = Map(l.yTicks.values[i], p.yMin, p.yMax, p.logY, fb, f.y);
    if (!(py >= f.y - 0.5 && py <= fb + 0.5)) continue;
    const float y = static_cast<float>(py);
    paint.Box(f.x, y - kGridWidth * 0.5f, f.w, kGridWidth, kGrid);
    paint.Box(f.x - 8, y - kGridWidth * 0.5f, 8, kGridWidth, kInk);
    paint.Text(l.yTicks.labels[i], kTickPx, kInk, {area.x + kPad, y - 16, f.x - 12 - (area.x + kPad), 32},
               ff::HAlign::Right, ff::VAlign::Middle);
  }
  // Above the axis, clear of the top tick's label.
  paint.Text(plot.yLabel, kLabelPx, kSoftInk, {area.x + kPad, l.yLabelY, area.w - 2 * kPad, kYLabelRow - 16},
             ff::HAlign::Left, ff::VAlign::Middle, kMinPx);
  paint.Text(plot.xLabel, kLabelPx, kSoftInk, {f.x, fb + kXTickRow, f.w, kXLabelRow}, ff::HAlign::Centre,
             ff::VAlign::Middle, kMinPx);

  // The curves, kept inside the frame: a fixed range may cut them.
  if (HasData(plot)) {
    out.SetClip({f.x, f.y, f.w, f.h});
    const ff::Rect box{f.x - kLineWidth, f.y - kLineWidth, f.w + 2 * kLineWidth, f.h + 2 * kLineWidth};
    for (const Series& s : plot.series) {
      LineDrawer line{paint, s.color, s.dashed, box};
      for (const auto& run : Runs(s, p)) {
        // A point alone still shows, as a dot of the line's width.
        if (run.size() == 1 && !s.markers && box.Contains({static_cast<float>(run[0].first), static_cast<float>(run[0].second)}))
          paint.Segment(run[0].first, run[0].second, run[0].first, run[0].second, kLineWidth, s.color, true);
        for (size_t i = 1; i < run.size(); ++i) line.Piece(run[i - 1].first, run[i - 1].second, run[i].first, run[i].second);
      }
      if (!s.markers) continue;
      for (const auto& [x, y] : s.points) {
        if (!Plottable(x, y, p.logY)) continue;
        const double px = Map(x, p.xMin, p.xMax, false, f.x, fr), py = Map(y, p.yMin, p.yMax, p.logY, fb, f.y);
        if (px < box.x || px > box.x + box.w || py < box.y || py > box.y + box.h) continue;
        paint.Box(static_cast<float>(px) - kMarker * 0.5f, static_cast<float>(py) - kMarker * 0.5f, kMarker, kMarker,
                  s.color);
      }
    }
    if (callerClip) out.SetClip(*callerClip);
    else out.ClearClip();
  } else {
    paint.Text("no data", 40, kSoftInk, f, ff::HAlign::Centre, ff::VAlign::Middle);
  }

  // The frame over the curves' ends, so a line on the range's edge does not hide it.
  paint.Box(f.x - kFrameWidth * 0.5f, f.y - kFrameWidth * 0.5f, f.w + kFrameWidth, kFrameWidth, kInk);
  paint.Box(f.x - kFrameWidth * 0.5f, fb - kFrameWidth * 0.5f, f.w + kFrameWidth, kFrameWidth, kInk);
  paint.Box(f.x - kFrameWidth * 0.5f, f.y - kFrameWidth * 0.5f, kFrameWidth, f.h + kFrameWidth, kInk);
  paint.Box(fr - kFrameWidth * 0.5f, f.y - kFrameWidth * 0.5f, kFrameWidth, f.h + kFrameWidth, kInk);

  // The legend: rows of swatch + name above the frame, where no curve goes.
  if (l.legendRows > 0) {
    const int cols = LegendColumns(plot.series.size());
    const float colW = (area.w - 2 * kPad) / static_cast<float>(cols);
    for (size_t i = 0; i < plot.series.size(); ++i) {
      const Series& s = plot.series[i];
      const float x = area.x + kPad + colW * static_cast<float>(i % cols);
      const float y = l.legendY + kLegendRow * static_cast<float>(i / cols);
      const float cy = y + kLegendRow * 0.5f;
      DrawSwatch(paint, s, x + 8, cy, 52);
      paint.Text(s.name, kLegendPx, kInk, {x + 72, y, colW - 80, kLegendRow}, ff::HAlign::Left, ff::VAlign::Middle,
                 kMinPx);
    }
  }
}

bool SavePlotPng(const Plot& plot, const std::string& path, std::string& error, int width, int height) {
  error.clear();
  // The offscreen surface holds the whole portrait screen at the plot's scale: 4096 wide is
  // already some 120 MB of it.
  if (width < 64 || height < 64 || width > 4096 || height > 4096) {
    error = "plot size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 64..4096";
    return false;
  }
  // The renderer fits the portrait screen into its output: an output exactly as wide as the
  // plot, and tall enough for the whole screen at that scale, maps logical px to pixels 1:scale.
  const int outH = static_cast<int>(std::ceil(static_cast<double>(width) * ff::kScreenHeight / ff::kScreenWidth));
  if (height > outH) {
    error = "plot size " + std::to_string(width) + "x" + std::to_string(height) + " is taller than the screen";
    return false;
  }
  ff::host::Fonts fonts;
  if (!fonts.Open()) {
    error = "no font to write the plot's text with";
    return false;
  }
  ff::host::OffscreenTarget target(fonts, width, outH);
  if (!target.ok()) {
    error = std::string("no offscreen renderer: ") + SDL_GetError();
    return false;
  }
  ff::host::Renderer& renderer = target.renderer();
  const ff::host::Letterbox& box = renderer.letterbox();
  const ff::Vector2 a = box.ToLogical({0, 0}), b = box.ToLogical({static_cast<float>(width), static_cast<float>(height)});
  ff::DrawList list;
  std::deque<std::string> texts;
  list.clearColor = kPaper;
  BuildPlot(plot, {a.x, a.y, b.x - a.x, b.y - a.y}, list, texts);
  renderer.Paint(list);

  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = std::string("no surface for the plot: ") + SDL_GetError();
    return false;
  }
  SDL_Rect part{0, 0, width, height};
  bool ok = SDL_RenderReadPixels(renderer.sdl(), &part, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
  if (!ok) error = std::string("cannot read the plot's pixels: ") + SDL_GetError();
  if (ok && IMG_SavePNG(s, path.c_str()) != 0) {
    ok = false;
    error = "cannot write " + path + ": " + IMG_GetError();
  }
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace Sim
