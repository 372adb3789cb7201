/*
 * Keeps a program clock and formats or parses dates and numbers by locale. A date is held as
 * separate calendar fields and turned into a count of seconds from 1970-01-01 whenever arithmetic
 * is needed, then back again. The clock is a start date plus a running total of seconds that
 * callers feed in through Advance, so it stands still between those calls. The locale is an index
 * into a fixed table, taken from the environment on first use and replaced by Set or
 * SetFromEnvironment. Both parsers walk the text with one Cursor and leave the range checks to
 * DateTime::Make.
 */
#include "platform/clock.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/log.h"

namespace ff {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must already be 1..12, since it indexes the table directly.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Proleptic Gregorian day numbers, 0 = 1970-01-01 (H. Hinnant's civil-date algorithms).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end, where it shifts no other month.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years: -1 gives era -1, not
  // 0. That keeps yoe within 0..399.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  auto yoe = static_cast<std::int64_t>(y - era * 400);
  // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0: April gives 31, May
  // gives 61.
  std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives era
  // 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int* y, int* m, int* d) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. Day 1460 is the leap day closing the fourth
  // year: (1460 - 1) / 365 = 3, so it stays in year 3 instead of spilling into year 4.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverse of the month formula above: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 /
  // 153 = 1, April.
  std::int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// A left-to-right reader of fixed date forms.
struct Cursor {
  std::string_view text;
  // Stays within 0..text.size(). A failed Number may already have moved it, so callers give up on
  // the first failure instead of retrying.
  size_t pos = 0;

  bool AtEnd() const { return pos == text.size(); }
  bool Expect(char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // minDigits..maxDigits decimal digits, nothing else.
  std::optional<int> Number(int minDigits, int maxDigits) {
    int value = 0;
    int n = 0;
    while (n < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + (text[pos] - '0');
      ++pos;
      ++n;
    }
    if (n < minDigits) return std::nullopt;
    // A longer run of digits is refused, not split: "123" read with a maximum of 2 fails here.
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return std::nullopt;
    return value;
  }
};

struct ClockState {
  DateTime start = Clock::SystemLocalNow();
  double elapsed = 0.0;
};

// Built on the first call, so unless SetStart replaces it, the start is the system time at the
// first use of the clock.
ClockState& ClockNow() {
  static ClockState state;
  return state;
}

// ---- Locales -------------------------------------------------------------------------------

enum class DateOrder { MonthDayYear, DayMonthYear };

struct LocaleInfo {
  const char* name;
  DateOrder order;
  char dateSeparator;
  bool padDate;     // dd/MM rather than d/M
  bool twelveHour;  // h:mm:ss tt rather than HH:mm:ss
  char decimal;
};

// Order matters: a language-only match takes the first row, so "en-AU" from the environment
// becomes en-US.
constexpr LocaleInfo kLocales[] = {
    {"en-US", DateOrder::MonthDayYear, '/', false, true, '.'},
    {"en-GB", DateOrder::DayMonthYear, '/', true, false, '.'},
    {"de-DE", DateOrder::DayMonthYear, '.', true, false, ','},
    {"fr-FR", DateOrder::DayMonthYear, '/', true, false, ','},
    {"invariant", DateOrder::MonthDayYear, '/', true, false, '.'},
};
// Must stay the position of the "invariant" row in kLocales.
constexpr int kInvariant = 4;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// "de_DE.UTF-8@euro" -> "de-DE"
std::string Normalise(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '.' || c == '@') break;
    out.push_back(c == '_' ? '-' : c);
  }
  return out;
}

// Index into kLocales, or -1. With fallback, a known language or the C locale also match.
int Resolve(std::string_view raw, bool fallback) {
  std::string name = Normalise(raw);
  for (int i = 0; i < static_cast<int>(std::size(kLocales)); ++i) {
    if (SameText(name, kLocales[i].name)) return i;
  }
  // Encoding suffixes are already cut off here, so "C.UTF-8" matches too.
  if (SameText(name, "C") || SameText(name, "POSIX")) return kInvariant;
  if (!fallback) return -1;
  std::string_view language = std::string_view(name).substr(0, name.find('-'));
  for (int i = 0; i < static_cast<int>(std::size(kLocales)); ++i) {
    std::string_view other = kLocales[i].name;
    if (SameText(language, other.substr(0, other.find('-')))) return i;
  }
  return kInvariant;
}

// The first variable that is set and not empty decides alone. If LC_ALL names an unknown language
// the result is invariant, and LANG is not consulted.
int FromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return Resolve(value, true);
  }
  return kInvariant;
}

struct LocaleState {
  // Must be declared before name, whose initialiser reads it.
  int index = FromEnvironment();
  std::string name = kLocales[index].name;
};

LocaleState& CurrentLocale() {
  static LocaleState state;
  return state;
}

const LocaleInfo& Info() { return kLocales[CurrentLocale().index]; }

// Index and name change together, so Name() agrees with the row used for formatting.
void Select(int index) {
  CurrentLocale().index = index;
  CurrentLocale().name = kLocales[index].name;
}

}  // namespace

// ---- DateTime --------------------------------------------------------------------------------

bool DateTime::IsValid() const {
  // The month test has to come before DaysInMonth, which would otherwise index outside its table.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
         minute <= 59 && second >= 0 && second <= 59;
}

std::optional<DateTime> DateTime::Make(int year, int month, int day, int hour, int minute,
                                       int second) {
  DateTime t{year, month, day, hour, minute, second};
  if (!t.IsValid()) return std::nullopt;
  return t;
}

// Counts the fields as they stand, with no time zone applied; the 64-bit day count widens the
// whole sum.
std::int64_t DateTime::ToSeconds() const {
  return DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 gives day 0, rest -1,
  // which becomes day -1, rest 86399, or 1969-12-31T23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  DateTime t;
  CivilFromDays(days, &t.year, &t.month, &t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
  return FromSeconds(ToSeconds() + seconds);
}

std::string DateTime::ToIso() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return buf;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text, std::string* error) {
  // Fills error only on failure and only if the caller passed one; the reason in brackets tells a
  // bad value from a bad form.
  auto refuse = [&](const std::string& why) -> std::optional<DateTime> {
    if (error != nullptr) {
      *error = "\"" + std::string(text) + "\" is not a date-time of the form 2026-12-20T10:00:00";
      if (!why.empty()) *error += " (" + why + ")";
    }
    return std::nullopt;
  };
  Cursor c{text};
  auto year = c.Number(4, 4);
  if (!year || !c.Expect('-')) return refuse("");
  auto month = c.Number(2, 2);
  if (!month || !c.Expect('-')) return refuse("");
  auto day = c.Number(2, 2);
  if (!day || !c.Expect('T')) return refuse("");
  auto hour = c.Number(2, 2);
  if (!hour || !c.Expect(':')) return refuse("");
  auto minute = c.Number(2, 2);
  if (!minute || !c.Expect(':')) return refuse("");
  auto second = c.Number(2, 2);
  if (!second || !c.AtEnd()) return refuse("");
  // The form is right by now, but the date may not exist: 2026-02-29 gets this far and is refused
  // because 2026 is no leap year.
  auto t = Make(*year, *month, *day, *hour, *minute, *second);
  if (!t) return refuse("a field is out of range");
  return t;
}

// Negative when to is earlier than from. Both are compared as plain calendar readings, so a
// daylight-saving change between them is not counted.
std::int64_t SecondsBetween(const DateTime& from, const DateTime& to) {
  return to.ToSeconds() - from.ToSeconds();
}

double HoursBetween(const DateTime& from, const DateTime& to) {
  return static_cast<double>(SecondsBetween(from, to)) / 3600.0;
}

// ---- Clock -----------------------------------------------------------------------------------

void Clock::SetStart(const DateTime& start) {
  ClockNow().start = start;
  // Without this reset, time gathered under the old start would be added to the new one.
  ClockNow().elapsed = 0.0;
}

void Clock::StartFromSystem() { SetStart(SystemLocalNow()); }

DateTime Clock::Start() { return ClockNow().start; }

DateTime Clock::Now() {
  const ClockState& s = ClockNow();
  // Only whole seconds show: after 59.9 elapsed seconds the clock reads 59 past the start, while
  // the fraction stays in elapsed.
  return s.start.AddSeconds(static_cast<std::int64_t>(std::floor(s.elapsed)));
}

void Clock::Advance(double seconds) {
  // NaN, infinite, zero and negative steps are ignored, so elapsed falls only when SetStart clears
  // it.
  if (std::isfinite(seconds) && seconds > 0.0) ClockNow().elapsed += seconds;
}

double Clock::Elapsed() { return ClockNow().elapsed; }

std::int64_t Clock::NowUtc() {
  const ClockState& s = ClockNow();
  // Converts the start and then adds elapsed time, instead of converting Now(), so a
  // daylight-saving change during the run cannot make the result jump.
  return LocalToUtc(s.start) + static_cast<std::int64_t>(std::floor(s.elapsed));
}

std::int64_t Clock::LocalToUtc(const DateTime& local) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0.
  t.tm_year = local.year - 1900;
  t.tm_mon = local.month - 1;
  t.tm_mday = local.day;
  t.tm_hour = local.hour;
  t.tm_min = local.minute;
  t.tm_sec = local.second;
  t.tm_isdst = -1;  // the zone's own rule for that date
  const std::time_t utc = std::mktime(&t);
  // Out of the C library's range: the zone-less count, off by the zone's offset at most.
  if (utc == static_cast<std::time_t>(-1)) return local.ToSeconds();
  return static_cast<std::int64_t>(utc);
}

DateTime Clock::SystemLocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A leap second (tm_sec 60) is held at 59.
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

// ---- Locale ----------------------------------------------------------------------------------

bool Locale::Set(std::string_view name) {
  // No fallback here: "de_DE.UTF-8" is accepted as de-DE, but "en-AU" is refused and the current
  // locale stays.
  int index = Resolve(name, false);
  if (index < 0) {
    Log::Error("Locale: unknown locale \"" + std::string(name) + "\"; keeping " +
               CurrentLocale().name);
    return false;
  }
  Select(index);
  return true;
}

void Locale::SetFromEnvironment() { Select(FromEnvironment()); }

const std::string& Locale::Name() { return CurrentLocale().name; }

std::vector<std::string> Locale::Names() {
  std::vector<std::string> out;
  for (const LocaleInfo& info : kLocales) out.emplace_back(info.name);
  return out;
}

std::string Locale::FormatDateTime(const DateTime& t) {
  const LocaleInfo& info = Info();
  int first = info.order == DateOrder::MonthDayYear ? t.month : t.day;
  int second = info.order == DateOrder::MonthDayYear ? t.day : t.month;
  char buf[80];
  if (info.twelveHour) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1; AM or PM tells them apart.
    int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    std::snprintf(
        buf, sizeof buf,
        info.padDate ? "%02d%c%02d%c%04d %d:%02d:%02d %s" : "%d%c%d%c%04d %d:%02d:%02d %s", first,
        info.dateSeparator, second, info.dateSeparator, t.year, hour12, t.minute, t.second,
        t.hour < 12 ? "AM" : "PM");
  } else {
    std::snprintf(buf, sizeof buf,
                  info.padDate ? "%02d%c%02d%c%04d %02d:%02d:%02d" : "%d%c%d%c%04d %02d:%02d:%02d",
                  first, info.dateSeparator, second, info.dateSeparator, t.year, t.hour, t.minute,
                  t.second);
  }
  return buf;
}

// Padding is optional on input, whatever padDate says. Separator, field order and 12- or 24-hour
// form must match the current locale.
std::optional<DateTime> Locale::ParseDateTime(std::string_view text) {
  const LocaleInfo& info = Info();
  Cursor c{text};
  auto first = c.Number(1, 2);
  if (!first || !c.Expect(info.dateSeparator)) return std::nullopt;
  auto second = c.Number(1, 2);
  if (!second || !c.Expect(info.dateSeparator)) return std::nullopt;
  auto year = c.Number(4, 4);
  if (!year || !c.Expect(' ')) return std::nullopt;
  auto hour = c.Number(1, 2);
  if (!hour || !c.Expect(':')) return std::nullopt;
  auto minute = c.Number(2, 2);
  if (!minute || !c.Expect(':')) return std::nullopt;
  auto sec = c.Number(2, 2);
  if (!sec) return std::nullopt;
  int h = *hour;
  if (info.twelveHour) {
    // Exactly two characters must remain, so nothing can follow the AM or PM mark.
    if (!c.Expect(' ') || text.size() - c.pos != 2) return std::nullopt;
    std::string_view mark = text.substr(c.pos);
    bool pm = SameText(mark, "PM");
    if (!pm && !SameText(mark, "AM")) return std::nullopt;
    if (h < 1 || h > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    h = h % 12 + (pm ? 12 : 0);
  } else if (!c.AtEnd()) {
    return std::nullopt;
  }
  bool monthFirst = info.order == DateOrder::MonthDayYear;
  return DateTime::Make(*year, monthFirst ? *first : *second, monthFirst ? *second : *first, h,
                        *minute, *sec);
}

char Locale::DecimalSeparator() { return Info().decimal; }

// Seven significant digits, then the locale's decimal mark and a capital E: 0.5 gives "0,5" in
// de-DE, and 1e10 gives "1E+10".
std::string Locale::FormatGeneral(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // to_chars is locale-free and defined as printf's %.7g in the C locale.
  auto result = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                              std::chars_format::general, 7);
  // to_chars writes no terminating zero, so the end pointer sets the length.
  std::string out(buf, result.ptr);
  char decimal = Info().decimal;
  for (char& c : out) {
    if (c == 'e') c = 'E';
    if (c == '.') c = decimal;
  }
  return out;
}

}  // namespace ff
