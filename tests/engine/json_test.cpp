/*
 * Checks how plain structs are turned into JSON text and read back. A struct lists its fields once
 * in Fields, and ToJson and FromJson both go through that list. Reading works on an object that
 * already has values: a good field replaces its value, while an absent or unusable one leaves it
 * alone. The return value tells only whether the text as a whole was usable; a single bad field is
 * reported through the log, which the fixture captures.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace ff {
namespace {

// Read by number: the text "Rush" is refused as a wrong type further down.
enum class Mode { Merge = 1, Rush = 2 };

struct Slot {
  int level = 0;
  std::string label;
  bool operator==(const Slot&) const = default;
  // The visitor gets each member by reference, so the same list serves writing and reading, and a
  // name cannot differ between the two.
  template <class V>
  void Fields(V& v) {
    v("level", level);
    v("label", label);
  }
};

// The defaults differ from the values in Sample, so a field that is skipped on reading shows up in
// the comparison.
struct Save {
  int gem = 1;
  std::int64_t money = 2;
  float speed = 0.5f;
  double hours = 0.25;
  bool firstPlay = true;
  std::string name = "start";
  Mode mode = Mode::Merge;
  std::vector<int> buyCount = {1, 2};
  std::vector<Slot> slots;
  Slot held;
  bool operator==(const Save&) const = default;
  template <class V>
  void Fields(V& v) {
    v("gem", gem);
    v("money", money);
    v("speed", speed);
    v("hours", hours);
    v("firstPlay", firstPlay);
    v("name", name);
    v("mode", mode);
    v("buyCount", buyCount);
    v("slots", slots);
    v("held", held);
  }
};

Save Sample() {
  Save s;
  s.gem = -30;
  s.money = std::numeric_limits<std::int64_t>::min();
  s.speed = 0.1f;
  s.hours = 1.0 / 3.0;
  s.firstPlay = false;
  // Text outside ASCII, quotes and a line break must survive escaping.
  s.name = "物品栏已满 \"quoted\"\n";
  s.mode = Mode::Rush;
  // The default holds two numbers, so reading an empty list has to replace the old content and not
  // add to it.
  s.buyCount = {};
  s.slots = {{3, "a"}, {0, ""}, {12, "c"}};
  s.held = {7, "held"};
  return s;
}

class JsonTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::StartCapture(); }
  void TearDown() override { Log::StopCapture(); }
};

TEST_F(JsonTest, RoundTripKeepsEveryField) {
  const Save original = Sample();
  Save read;
  ASSERT_TRUE(FromJson(ToJson(original), read));
  EXPECT_EQ(read, original);
  EXPECT_FALSE(Log::Captured("JSON"));
}

TEST_F(JsonTest, FieldsAreWrittenByName) {
  Slot slot{4, "x"};
  // Parsed values are compared, so the order of the keys does not matter here.
  EXPECT_EQ(nlohmann::json::parse(ToJson(slot)),
            nlohmann::json::parse(R"({"level":4,"label":"x"})"));
}

TEST_F(JsonTest, UnknownFieldsAreIgnoredAndAbsentOnesKeepTheirValues) {
  Save s = Sample();
  ASSERT_TRUE(
      FromJson(R"({"gem": 5, "extra": [1, {"a": 2}], "held": {"level": 9, "more": 1}})", s));
  Save expected = Sample();
  expected.gem = 5;
  expected.held.level = 9;
  EXPECT_EQ(s, expected);
}

// A number that does not fit counts as a wrong type: 4294967296 is 2^32 and would wrap to 0 in a
// 32-bit int, and 1e300 is beyond float. The log names the exact place, such as "buyCount[1]" or
// "held.level".
TEST_F(JsonTest, WronglyTypedFieldKeepsItsValueAndIsLogged) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {R"({"gem": "12"})", "gem"},
      {R"({"gem": 1.5})", "gem"},
      {R"({"gem": 4294967296})", "gem"},
      {R"({"money": 18446744073709551615})", "money"},
      {R"({"speed": "fast"})", "speed"},
      {R"({"speed": 1e300})", "speed"},
      {R"({"firstPlay": 1})", "firstPlay"},
      {R"({"name": null})", "name"},
      {R"({"mode": "Rush"})", "mode"},
      {R"({"buyCount": 3})", "buyCount"},
      {R"({"buyCount": [1, "2", 3]})", "buyCount[1]"},
      {R"({"slots": [{"level": 1}, 5]})", "slots[1]"},
      {R"({"held": [7]})", "held"},
      {R"({"held": {"level": true}})", "held.level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Log::StartCapture();
    Save s = Sample();
    EXPECT_TRUE(FromJson(c.text, s));
    // One bad element rejects its whole list: after [1, "2", 3] the list is still empty, as in
    // Sample, and does not hold the 1.
    EXPECT_EQ(s, Sample());
    EXPECT_TRUE(Log::Captured(std::string("\"") + c.field + "\"")) << c.field;
  }
}

TEST_F(JsonTest, OtherFieldsOfTheTextAreStillRead) {
  Save s = Sample();
  ASSERT_TRUE(FromJson(R"({"gem": "x", "name": "ok", "held": {"level": "y", "label": "z"}})", s));
  EXPECT_EQ(s.gem, Sample().gem);
  EXPECT_EQ(s.name, "ok");
  EXPECT_EQ(s.held.level, Sample().held.level);
  EXPECT_EQ(s.held.label, "z");
}

TEST_F(JsonTest, MalformedTextChangesNothing) {
  // "[1, 2]" and "17" are valid JSON but not objects, so they fail too. Where a good gem comes
  // before the error, it must not be stored.
  for (const char* text : {"", "{", "{\"gem\": 5", "not json", "{\"gem\": 5,}", "[1, 2]", "17",
                           "{\"gem\": 5} trailing"}) {
    SCOPED_TRACE(text);
    Log::StartCapture();
    Save s = Sample();
    EXPECT_FALSE(FromJson(text, s, "MergeData"));
    EXPECT_EQ(s, Sample());
    EXPECT_TRUE(Log::Captured("ERROR: JSON"));
  }
}

struct Limits {
  std::int64_t big = std::numeric_limits<std::int64_t>::max();
  std::uint64_t ubig = std::numeric_limits<std::uint64_t>::max();
  std::int32_t small = std::numeric_limits<std::int32_t>::min();
  float tiny = std::numeric_limits<float>::denorm_min();
  float huge = std::numeric_limits<float>::max();
  double precise = 0.1;
  template <class V>
  void Fields(V& v) {
    v("big", big);
    v("ubig", ubig);
    v("small", small);
    v("tiny", tiny);
    v("huge", huge);
    v("precise", precise);
  }
};

TEST_F(JsonTest, NumbersAtTheirLimitsRoundTrip) {
  Limits original;
  // Zeros in every field, so that the defaults, which are the limits themselves, cannot pass for
  // values that were read.
  Limits read{0, 0, 0, 0.f, 0.f, 0.0};
  ASSERT_TRUE(FromJson(ToJson(original), read));
  EXPECT_EQ(read.big, original.big);
  EXPECT_EQ(read.ubig, original.ubig);
  EXPECT_EQ(read.small, original.small);
  EXPECT_EQ(read.tiny, original.tiny);
  EXPECT_EQ(read.huge, original.huge);
  EXPECT_EQ(read.precise, original.precise);
}

struct Reading {
  float f = 1.5f;
  double d = 2.5;
  template <class V>
  void Fields(V& v) {
    v("f", f);
    v("d", d);
  }
};

TEST_F(JsonTest, NonFiniteNumbersAreWrittenAsNullAndDoNotReadBack) {
  // JSON has no form for these values. They become null, which is then refused as a number, so the
  // reader keeps its own 1.5 and 2.5.
  const float fs[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()};
  for (float f : fs) {
    SCOPED_TRACE(f);
    Reading r{f, static_cast<double>(f)};
    std::string text = ToJson(r);
    EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(R"({"f": null, "d": null})"));
    Log::StartCapture();
    Reading read;
    EXPECT_TRUE(FromJson(text, read));
    EXPECT_EQ(read.f, 1.5f);
    EXPECT_EQ(read.d, 2.5);
    EXPECT_TRUE(Log::Captured("\"f\" is not a number"));
    EXPECT_TRUE(Log::Captured("\"d\" is not a number"));
  }
}

TEST_F(JsonTest, IntegersKeepTheirSignednessInTheText) {
  Limits l;
  nlohmann::json j = nlohmann::json::parse(ToJson(l));
  // This value is above the largest signed 64-bit number and would come out negative if it were
  // written as signed.
  EXPECT_EQ(j["ubig"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(j["small"].get<std::int64_t>(), std::numeric_limits<std::int32_t>::min());
  // The keys come out in alphabetical order, not in the order of Fields.
  EXPECT_EQ(ToJson(Slot{-3, ""}), R"({"label":"","level":-3})");
}

}  // namespace
}  // namespace ff
