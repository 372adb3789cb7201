/*
 * Checks calendar arithmetic, the game clock and the locale-dependent text forms of dates and
 * numbers. Most tests run a table of inputs with expected results, and several check a conversion
 * in both directions. Clock and Locale keep their state in statics shared by the tests, so the
 * fixture puts the locale back and a test that reads the clock sets its start first. Tests that
 * change environment variables save and restore them on their own.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <limits>

#include "platform/log.h"

namespace ff {
namespace {

// Shorthand for a valid time. The result of Make is dereferenced unchecked, so the fields must
// name a real date and time; tests of bad fields call Make directly.
DateTime At(int y, int mo, int d, int h, int mi, int s) {
  return *DateTime::Make(y, mo, d, h, mi, s);
}

// Each test leaves the locale as it found it.
class ClockTest : public ::testing::Test {
 protected:
  // Locale::Name gives a name that Locale::Set accepts back, which is what lets TearDown restore
  // it.
  void SetUp() override { saved_ = Locale::Name(); }
  void TearDown() override { Locale::Set(saved_); }
  std::string saved_;
};

// Each row is checked four ways: adding the seconds, taking them away again, measuring the
// distance, and comparing the order. Adding 86400 to 28 February gives the 29th in 2024 but 1
// March in 2023.
TEST_F(ClockTest, DateTimeArithmeticCrossesMonthsYearsAndLeapDays) {
  struct Case {
    DateTime from;
    std::int64_t seconds;
    DateTime to;
  } cases[] = {
      {At(2026, 12, 31, 23, 59, 59), 1, At(2027, 1, 1, 0, 0, 0)},
      {At(2024, 2, 28, 12, 0, 0), 86400, At(2024, 2, 29, 12, 0, 0)},
      {At(2023, 2, 28, 12, 0, 0), 86400, At(2023, 3, 1, 12, 0, 0)},
      {At(2000, 3, 1, 0, 0, 0), -1, At(2000, 2, 29, 23, 59, 59)},
      {At(1970, 1, 1, 0, 0, 0), -86400 * 365LL, At(1969, 1, 1, 0, 0, 0)},
      {At(2026, 12, 20, 10, 0, 0), 2 * 86400 + 1800, At(2026, 12, 22, 10, 30, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.ToIso());
    EXPECT_EQ(c.from + c.seconds, c.to);
    EXPECT_EQ(c.to - c.seconds, c.from);
    EXPECT_EQ(SecondsBetween(c.from, c.to), c.seconds);
    // The order has to agree with the sign of the step: a row with negative seconds must have from
    // later than to.
    EXPECT_EQ(c.seconds >= 0, c.from <= c.to);
  }
  // Parts of an hour are kept, so 30 minutes is 0.5, and the result is negative when the second
  // time is the earlier one. Both values are exact in binary, which permits a plain equality.
  EXPECT_EQ(HoursBetween(At(2026, 12, 20, 10, 0, 0), At(2026, 12, 20, 10, 30, 0)), 0.5);
  EXPECT_EQ(HoursBetween(At(2026, 12, 20, 10, 0, 0), At(2026, 12, 18, 10, 0, 0)), -48.0);
  EXPECT_LT(At(2026, 1, 1, 0, 0, 0), At(2026, 1, 1, 0, 0, 1));
  EXPECT_GT(At(2027, 1, 1, 0, 0, 0), At(2026, 12, 31, 23, 59, 59));
  // The count behind a DateTime starts at 1970-01-01T00:00:00.
  EXPECT_EQ(DateTime::FromSeconds(0), At(1970, 1, 1, 0, 0, 0));
}

TEST_F(ClockTest, MakeRefusesFieldsOutOfRange) {
  EXPECT_TRUE(DateTime::Make(2024, 2, 29));
  EXPECT_FALSE(DateTime::Make(2023, 2, 29));
  // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 divides by 400 and has one.
  EXPECT_FALSE(DateTime::Make(1900, 2, 29));
  EXPECT_TRUE(DateTime::Make(2000, 2, 29));
  EXPECT_FALSE(DateTime::Make(2026, 4, 31));
  EXPECT_FALSE(DateTime::Make(2026, 13, 1));
  EXPECT_FALSE(DateTime::Make(2026, 0, 1));
  EXPECT_FALSE(DateTime::Make(2026, 1, 0));
  EXPECT_FALSE(DateTime::Make(2026, 1, 1, 24, 0, 0));
  EXPECT_FALSE(DateTime::Make(2026, 1, 1, 0, 60, 0));
  // A second of 60 is refused, so leap seconds cannot be expressed.
  EXPECT_FALSE(DateTime::Make(2026, 1, 1, 0, 0, 60));
  // Years 0 and 10000 fall just outside what four digits can hold from year 1 on.
  EXPECT_FALSE(DateTime::Make(0, 1, 1));
  EXPECT_FALSE(DateTime::Make(10000, 1, 1));
}

TEST_F(ClockTest, IsoFormParsesStrictly) {
  EXPECT_EQ(DateTime::ParseIso("2026-12-20T10:00:00"), At(2026, 12, 20, 10, 0, 0));
  EXPECT_EQ(At(2026, 1, 5, 3, 4, 5).ToIso(), "2026-01-05T03:04:05");
  // Near misses of the one accepted form. The last has the right length of 19 characters, so
  // counting them is not enough, and 2026-02-29 has the right shape but is no real day.
  for (const char* bad : {"", "2026-12-20", "2026-12-20 10:00:00", "2026-12-20T10:00",
                          "2026-12-20T10:00:00Z", "2026-12-20T10:00:00.5", "26-12-20T10:00:00",
                          "2026-1-20T10:00:00", "2026-13-20T10:00:00", "2026-02-29T10:00:00",
                          "2026-12-20T24:00:00", " 2026-12-20T10:00:00", "+2026-12-20T10:00:0"}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_FALSE(DateTime::ParseIso(bad, &error));
    // The error must show a sample of the expected form, so whoever wrote the bad text can correct
    // it.
    EXPECT_NE(error.find("2026-12-20T10:00:00"), std::string::npos) << error;
  }
}

TEST_F(ClockTest, NowIsTheStartPlusGameTime) {
  Clock::SetStart(At(2026, 12, 20, 10, 0, 0));
  EXPECT_EQ(Clock::Now(), At(2026, 12, 20, 10, 0, 0));
  Clock::Advance(0.6);
  // 0.6 s elapsed still reads as the start second: the fraction is cut off, not rounded up.
  EXPECT_EQ(Clock::Now(), At(2026, 12, 20, 10, 0, 0));
  Clock::Advance(0.6);
  // The fractions add up inside the clock: 0.6 + 0.6 = 1.2 gives one whole second. Cutting each
  // step on its own would have stayed at zero.
  EXPECT_EQ(Clock::Now(), At(2026, 12, 20, 10, 0, 1));
  // Negative and NaN steps are ignored, so game time cannot run backwards or be spoiled for good
  // by one bad frame; the elapsed time stays 1.2.
  Clock::Advance(-100.0);
  Clock::Advance(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(Clock::Elapsed(), 1.2);
  // An hour of frames at 60 per second: 216000 steps add 3600 s to the 1.2 s, about 3601.2 in all,
  // hence 11:00:01. The spare 0.2 keeps accumulated rounding error away from a second's edge.
  for (int i = 0; i < 3600 * 60; ++i) Clock::Advance(1.0 / 60.0);
  EXPECT_EQ(Clock::Now(), At(2026, 12, 20, 11, 0, 1));
  EXPECT_EQ(Clock::Start(), At(2026, 12, 20, 10, 0, 0));
  // The system time cannot be predicted here, so only its validity is checked, along with the
  // elapsed time going back to zero.
  Clock::StartFromSystem();
  EXPECT_TRUE(Clock::Now().IsValid());
  EXPECT_EQ(Clock::Elapsed(), 0.0);
}

// The same instant read off the clocks of several zones is one UTC count; POSIX zone texts
// need no zone files. Daylight saving follows the zone's rule for the date.
TEST_F(ClockTest, LocalTimesOfOneInstantInEveryZoneAreOneUtcCount) {
  // In POSIX zone texts the sign counts westward: JST-9 is nine hours ahead of UTC, so 19:00 there
  // is 10:00 UTC, and EST5 is five behind, so 05:00 is the same instant.
  struct Case {
    const char* tz;
    DateTime local;
    std::int64_t utc;
  } cases[] = {
      {"UTC0", At(2026, 12, 20, 10, 0, 0), 1797760800},
      {"JST-9", At(2026, 12, 20, 19, 0, 0), 1797760800},
      {"EST5", At(2026, 12, 20, 5, 0, 0), 1797760800},
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2026, 12, 20, 11, 0, 0), 1797760800},  // winter
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2026, 7, 1, 12, 0, 0), 1782900000},    // summer: +2
      {"UTC0", At(1970, 1, 1, 0, 0, 0), 0},
  };
  const char* before = std::getenv("TZ");
  // Copied because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  const std::string saved = before ? before : "";
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    // Makes the C library read TZ again, so that the conversions below use the row's zone.
    tzset();
    EXPECT_EQ(Clock::LocalToUtc(c.local), c.utc) << c.tz << " " << c.local.ToIso();
    Clock::SetStart(c.local);
    Clock::Advance(90.5);
    EXPECT_EQ(Clock::NowUtc(), c.utc + 90) << c.tz << ": the start's instant plus whole seconds of game time";
  }
  // An unset TZ and an empty one mean different things, so a variable that was absent is removed,
  // not set to "".
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// One time and its exact text in one locale; the text serves both as the expected output and as
// the parser's input.
struct TextCase {
  const char* locale;
  DateTime time;
  const char* text;
};

// en-US leaves month, day and hour unpadded on a 12-hour clock, where hour 0 is 12 AM and 15:04:05
// is 3:04:05 PM. The other locales pad to two digits and use 24 hours, and the invariant form pads
// the year as well: 987 becomes 0987.
TEST_F(ClockTest, DateTimeTextFormPerLocale) {
  const TextCase cases[] = {
      {"en-US", At(2026, 12, 20, 10, 0, 0), "12/20/2026 10:00:00 AM"},
      {"en-US", At(2024, 12, 20, 15, 4, 5), "12/20/2024 3:04:05 PM"},
      {"en-US", At(2026, 1, 2, 0, 5, 9), "1/2/2026 12:05:09 AM"},
      {"en-US", At(2026, 7, 4, 12, 0, 0), "7/4/2026 12:00:00 PM"},
      {"en-US", At(2026, 7, 4, 23, 59, 59), "7/4/2026 11:59:59 PM"},
      {"en-GB", At(2026, 12, 20, 10, 0, 0), "20/12/2026 10:00:00"},
      {"en-GB", At(2026, 1, 5, 3, 4, 5), "05/01/2026 03:04:05"},
      {"fr-FR", At(2026, 12, 20, 10, 0, 0), "20/12/2026 10:00:00"},
      {"fr-FR", At(2026, 1, 5, 23, 4, 5), "05/01/2026 23:04:05"},
      {"de-DE", At(2026, 12, 20, 10, 0, 0), "20.12.2026 10:00:00"},
      {"de-DE", At(2026, 1, 5, 0, 0, 0), "05.01.2026 00:00:00"},
      {"invariant", At(2026, 12, 20, 10, 0, 0), "12/20/2026 10:00:00"},
      {"invariant", At(2026, 1, 5, 3, 4, 5), "01/05/2026 03:04:05"},
      {"invariant", At(987, 1, 5, 3, 4, 5), "01/05/0987 03:04:05"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.text);
    // Fatal, since after a refused Set the row would be checked against the previous locale.
    ASSERT_TRUE(Locale::Set(c.locale));
    EXPECT_EQ(Locale::FormatDateTime(c.time), c.text);
    EXPECT_EQ(Locale::ParseDateTime(c.text), c.time);
  }
}

TEST_F(ClockTest, TextFormRoundTripsThroughTheYearInEveryLocale) {
  for (const std::string& name : Locale::Names()) {
    ASSERT_TRUE(Locale::Set(name));
    // 7777 s is 2 h 9 min 37 s and shares no factor with the length of a day, so no time of day
    // repeats during the year. That gives 4056 times per locale.
    for (DateTime t = At(2027, 1, 1, 0, 0, 0); t < At(2028, 1, 1, 0, 0, 0); t = t + 7777) {
      ASSERT_EQ(Locale::ParseDateTime(Locale::FormatDateTime(t)), t) << name << " " << t.ToIso();
    }
  }
}

// The parser takes exactly what the formatter writes. Some rows are valid in another locale, which
// shows that it does not fall back to a second form, and "-026" fills the four places of a year
// with a sign among them.
TEST_F(ClockTest, ParserRejectsOtherTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"en-US", ""},
      {"en-US", "garbage"},
      {"en-US", "12/20/2026 10:00:00"},  // no AM/PM
      {"en-US", "12/20/2026 10:00:00 XM"},
      {"en-US", "12/20/2026 13:00:00 PM"},  // hour beyond 12
      {"en-US", "12/20/2026 0:00:00 AM"},
      {"en-US", "13/20/2026 10:00:00 AM"},   // month 13
      {"en-US", "2/30/2026 10:00:00 AM"},    // no such day
      {"en-US", "12/20/2026 10:00:00 AM "},  // trailing blank
      {"en-US", "12/20/2026  10:00:00 AM"},
      {"en-US", "12/20/26 10:00:00 AM"},  // two-digit year
      {"en-US", "12/20/2026 10:0:00 AM"},
      {"en-US", "123/20/2026 10:00:00 AM"},
      {"en-GB", "20/12/2026 10:00:00 AM"},
      {"en-GB", "12/20/2026 10:00:00"},  // month 20
      {"en-GB", "20.12.2026 10:00:00"},  // other separator
      {"fr-FR", "31/04/2026 10:00:00"},
      {"de-DE", "20/12/2026 10:00:00"},
      {"de-DE", "20.12.2026 24:00:00"},
      {"de-DE", "20.12.2026 10:60:00"},
      {"de-DE", "20.12.2026 10:00:60"},
      {"de-DE", " 20.12.2026 10:00:00"},
      {"de-DE", "20.12.2026 10:00:00\n"},
      {"de-DE", "20.12.-026 10:00:00"},
      {"invariant", "00/20/2026 10:00:00"},
      {"invariant", "12/00/2026 10:00:00"},
      {"invariant", "12/20/0000 10:00:00"},
  };
  for (const auto& [locale, text] : cases) {
    SCOPED_TRACE(std::string(locale) + " \"" + text + "\"");
    ASSERT_TRUE(Locale::Set(locale));
    EXPECT_FALSE(Locale::ParseDateTime(text));
  }
}

// LC_ALL wins over LC_TIME, which wins over LANG, and an empty value counts as unset. A region
// that is not known falls back on its language, so de_AT gives de-DE and en_AU gives en-US;
// anything else ends at invariant.
TEST_F(ClockTest, LocaleComesFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcTime;
    const char* lang;
    const char* expected;
  } cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", "de-DE"},
      {nullptr, "fr_FR.UTF-8", "en_GB.UTF-8", "fr-FR"},
      {"", "", "en_GB.UTF-8", "en-GB"},
      {nullptr, nullptr, "en_US", "en-US"},
      {nullptr, nullptr, "de_AT@euro", "de-DE"},  // same language
      {nullptr, nullptr, "en_AU.UTF-8", "en-US"},
      {nullptr, nullptr, "C.UTF-8", "invariant"},
      {nullptr, nullptr, "POSIX", "invariant"},
      {nullptr, nullptr, "xx_YY", "invariant"},
      {nullptr, nullptr, nullptr, "invariant"},
  };
  const char* names[] = {"LC_ALL", "LC_TIME", "LANG"};
  std::string saved[3];
  // Kept apart from the saved texts, because an empty string alone could not tell an unset
  // variable from one set to "".
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (had[i]) saved[i] = v;
  }
  for (const Case& c : cases) {
    // Must stay in the same order as names, since the two arrays are walked with one index.
    const char* values[] = {c.lcAll, c.lcTime, c.lang};
    for (int i = 0; i < 3; ++i) {
      // nullptr in the table removes the variable and "" sets it empty, which are separate cases.
      if (values[i] == nullptr) {
        unsetenv(names[i]);
      } else {
        setenv(names[i], values[i], 1);
      }
    }
    Locale::SetFromEnvironment();
    EXPECT_EQ(Locale::Name(), c.expected) << (c.lang ? c.lang : "(none)");
  }
  // Reached even after a failed row, because the loop above uses EXPECT, which does not leave the
  // test.
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST_F(ClockTest, SettingAnUnknownLocaleKeepsTheCurrentOne) {
  // The environment's spelling is accepted and stored as "de-DE". German also has a decimal comma,
  // so a silent fall back to a locale with a point would be noticed at the end.
  ASSERT_TRUE(Locale::Set("de_DE.UTF-8"));
  EXPECT_EQ(Locale::Name(), "de-DE");
  Log::StartCapture();
  EXPECT_FALSE(Locale::Set("xx-YY"));
  EXPECT_TRUE(Log::Captured("\"xx-YY\""));
  Log::StopCapture();
  EXPECT_EQ(Locale::Name(), "de-DE");
  EXPECT_EQ(Locale::DecimalSeparator(), ',');
}

// Seven significant digits with trailing zeros dropped. The exponent form starts at 1E+07 and
// below 0.0001: 1234567 is written out, 12345678 becomes 1.234568E+07, and 0.00001 becomes 1E-05.
TEST_F(ClockTest, FormatGeneralTable) {
  const std::pair<float, const char*> cases[] = {
      {90.f, "90"},
      {1.5f, "1.5"},
      {0.1f * 123, "12.3"},
      {static_cast<float>(9223372036854775807LL), "9.223372E+18"},
      {9223372036.f, "9.223372E+09"},
      {1234567.f, "1234567"},
      {12345678.f, "1.234568E+07"},
      {10000000.f, "1E+07"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-05"},
      {1.f / 3.f, "0.3333333"},
      {-2.5f, "-2.5"},
      {0.f, "0"},
      {0.5f, "0.5"},
      {360.f * 0.5f, "180"},
      {std::numeric_limits<float>::max(), "3.402823E+38"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  ASSERT_TRUE(Locale::Set("en-US"));
  for (const auto& [value, text] : cases) EXPECT_EQ(Locale::FormatGeneral(value), text);
  ASSERT_TRUE(Locale::Set("de-DE"));
  // From here the free function is called, which follows the current locale: only the decimal
  // separator changes, while digits and exponent stay the same.
  EXPECT_EQ(FormatGeneral(1.5f), "1,5");
  EXPECT_EQ(FormatGeneral(0.1f * 123), "12,3");
  EXPECT_EQ(FormatGeneral(static_cast<float>(9223372036854775807LL)), "9,223372E+18");
  EXPECT_EQ(FormatGeneral(90.f), "90");
  ASSERT_TRUE(Locale::Set("fr-FR"));
  EXPECT_EQ(FormatGeneral(0.25f), "0,25");
  ASSERT_TRUE(Locale::Set("en-GB"));
  EXPECT_EQ(FormatGeneral(0.25f), "0.25");
}

TEST_F(ClockTest, FormatGeneralMatchesPrintfOverManyFloats) {
  ASSERT_TRUE(Locale::Set("invariant"));
  // Walk the float bit patterns in big strides: every exponent, many mantissas, both signs.
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 982451) {
    float value;
    auto b = static_cast<std::uint32_t>(bits);
    // Copying the bytes reads the bits as a float without breaking the aliasing rules, which a
    // pointer cast would.
    std::memcpy(&value, &b, sizeof value);
    // printf spells these INF and NAN, unlike the words in the table above, so they cannot be
    // compared here.
    if (!std::isfinite(value)) continue;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.7G", static_cast<double>(value));  // "C" locale
    // Stops at the first mismatch and prints the bit pattern, from which the exact float can be
    // rebuilt.
    ASSERT_EQ(Locale::FormatGeneral(value), expected) << b;
  }
}

}  // namespace
}  // namespace ff
