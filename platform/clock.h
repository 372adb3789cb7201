#pragma once
// The game's local date and time, and the locale it is shown in.
//
// DateTime is a local wall-clock time to the second, with no time zone; spans between two of
// them are taken as plain seconds (no daylight-saving adjustment). Clock::Now() is the start time
// plus the game time the frame loop has reported through Advance(); the start time is the system's
// local time when the process starts, or whatever --now gave.
//
// DateTime and the free functions are plain values: pure, any thread. Clock and Locale hold one
// process-wide state each (not per world) with no lock: main thread only.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

struct DateTime {
  int year = 1;
  int month = 1;   // 1..12
  int day = 1;     // 1..days of the month
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59

  /// Fields in order of significance, so the default comparison is chronological.
  friend auto operator<=>(const DateTime&, const DateTime&) = default;

  /// Every field in range, year 1..9999. The calls below take any fields without checking;
  /// out-of-range ones give meaningless (never crashing) results.
  bool IsValid() const;
  /// nullopt unless the fields make a valid DateTime.
  static std::optional<DateTime> Make(int year, int month, int day, int hour = 0, int minute = 0,
                                      int second = 0);

  /// Seconds since 1970-01-01 00:00:00 of the same (zone-less) calendar; negative before.
  std::int64_t ToSeconds() const;
  /// The inverse of ToSeconds, proleptic Gregorian; beyond 9999 the result is not IsValid().
  static DateTime FromSeconds(std::int64_t seconds);
  DateTime AddSeconds(std::int64_t seconds) const;

  /// The strict ISO form 2026-12-20T10:00:00, as --now takes it. Allocates.
  std::string ToIso() const;
  /// Only that exact form (no zone, no fraction, nothing around it). On failure nullopt, and
  /// *error (if given) says what is wrong with the text, quoting it.
  static std::optional<DateTime> ParseIso(std::string_view text, std::string* error = nullptr);
};

inline DateTime operator+(const DateTime& t, std::int64_t seconds) { return t.AddSeconds(seconds); }
inline DateTime operator-(const DateTime& t, std::int64_t seconds) {
  return t.AddSeconds(-seconds);
}
/// to - from, in seconds and in hours (plain seconds: no daylight-saving adjustment).
std::int64_t SecondsBetween(const DateTime& from, const DateTime& to);
double HoursBetween(const DateTime& from, const DateTime& to);

class Clock {
 public:
  /// The start time (from --now), taken as given; game time elapsed restarts at 0.
  static void SetStart(const DateTime& start);
  /// Back to the system's local time now as the start; elapsed restarts at 0.
  static void StartFromSystem();
  static DateTime Start();
  /// Start + whole seconds of game time elapsed (rounded down).
  static DateTime Now();
  /// Called by the frame loop (a frame hook the host adds) with each frame's scaled game time;
  /// zero, negative or non-finite values are ignored.
  static void Advance(double seconds);
  /// Game seconds added by Advance since the last SetStart or StartFromSystem.
  static double Elapsed();
  /// The system's local wall clock now, whatever the start; a leap second reads as 59.
  static DateTime SystemLocalNow();
  /// Now() as an instant: seconds since 1970-01-01 00:00:00 UTC. The start is taken in the
  /// system's time zone (TZ) as it stands at this call, the game time elapsed is added as is; the
  /// same moment reads the same in every zone and locale.
  static std::int64_t NowUtc();
  /// local, a wall-clock time of the system's time zone, as seconds since the Unix epoch (UTC).
  /// A time a daylight-saving change skips or repeats is taken as the zone's C library takes it.
  static std::int64_t LocalToUtc(const DateTime& local);
};

/// A small table of locales. The current one is picked from LC_ALL, LC_TIME or LANG (the first set)
/// on first use, or set explicitly; names are like "de-DE" (POSIX "de_DE.UTF-8" is accepted too).
/// An unknown name falls back to the locale of its language if there is one, else "invariant".
class Locale {
 public:
  /// Exact name or POSIX form, any case ("C" and "POSIX" mean invariant); false (and a log
  /// line) for a name not in the table, keeping the current locale (no fallback by language).
  static bool Set(std::string_view name);
  /// Picks again from LC_ALL, LC_TIME or LANG, with the fallback above; never fails.
  static void SetFromEnvironment();
  static const std::string& Name();
  /// Every locale of the table, invariant last. Allocates.
  static std::vector<std::string> Names();

  /// The general date-time form: short date, a blank, long time.
  ///   en-US  12/20/2026 10:00:00 AM   (M/d/yyyy h:mm:ss tt)
  ///   en-GB  20/12/2026 10:00:00      fr-FR the same
  ///   de-DE  20.12.2026 10:00:00
  ///   invariant 12/20/2026 10:00:00
  static std::string FormatDateTime(const DateTime& t);
  /// The same form back in the current locale; nullopt for any other text or a field out of
  /// range. Leading zeros of day, month and hour may be left out.
  static std::optional<DateTime> ParseDateTime(std::string_view text);

  static char DecimalSeparator();
  /// A float in general form: at most 7 significant digits, no trailing zeros or point,
  /// exponent form (9.223372E+18) when the decimal exponent is >= 7 or < -4, this locale's
  /// decimal separator. Equals printf("%.7G", double(value)) in the C locale, separator aside.
  /// NaN and the infinities read "NaN", "Infinity" and "-Infinity" (printf says NAN and INF).
  static std::string FormatGeneral(float value);
};

inline std::string FormatGeneral(float value) { return Locale::FormatGeneral(value); }

}  // namespace ff
