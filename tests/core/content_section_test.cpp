// A declared section read by the content reader's one walk, and the installed-content slots:
// what every content file of the game relies on.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/content_reader.h"
#include "core/content_section.h"
#include "core/content_slot.h"
#include "tests/support/temp_dir.h"

namespace {

using Script::ContentFileReader;

// Gives the OneOf rule the number behind a word: "left" is -1, "right" is 1. Other text returns
// false and leaves *out untouched, which is how "up" ends as a refusal. The words shown in that
// message are the rule's own arguments, so a new side must be added there too.
bool ParseSide(std::string_view name, int32_t* out) {
  if (name == "left") *out = -1;
  else if (name == "right") *out = 1;
  else return false;
  return true;
}

// A row gives a member's type, name, default, rule and a note. The name is both the C++ member and
// the key in the file, so renaming one renames the other. A default with commas inside braces
// needs outer parentheses, as tint's has, because the preprocessor would otherwise split it into
// several arguments.
#define FF_TEST_FIELDS(X)                                                                         \
  X(std::string, label, "plain", Script::NonEmptyText(), "a name")                                \
  X(std::string, note, "", Script::AnyText(), "may be empty")                                     \
  X(bool, shown, false, Script::Flag(), "a switch")                                               \
  X(int32_t, count, 3, Script::IntIn(1, 10), "a small count")                                     \
  X(float, speed, 2.5f, Script::NumberIn(0.5, 8), "a bounded number")                             \
  X(ff::Color, tint, (ff::Color{1, 1, 1, 1}), Script::UnitColour(), "four numbers")                \
  X(ff::Color, mark, ff::Color::Rgb(0x000000), Script::HexColour(), "#rrggbb")                      \
  X(int32_t, side, 1, Script::OneOf(&ParseSide, "a side", "left or right"), "a named value")

struct TestSection {
  FF_CONTENT_SECTION(FF_TEST_FIELDS)
};

// Valid throughout, so a case that spoils one field has one thing to be refused for. Its values
// differ from the defaults wherever the reading test looks, so a skipped field shows.
constexpr const char* kGood =
    R"({"label": "lane", "note": "", "shown": true, "count": 7, "speed": 4.25,
        "tint": [0.5, 0.25, 1, 1], "mark": "#FF8000", "side": "left"})";

TEST(ContentSection, DeclaresItsMembersWithTheirDefaults) {
  // Being const, it compiles only if plain members such as count have an initialiser, so a default
  // lost from the macro stops the build here.
  const TestSection s;
  EXPECT_EQ(s.label, "plain");
  EXPECT_EQ(s.note, "");
  EXPECT_FALSE(s.shown);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.speed, 2.5f);
  EXPECT_EQ(s.tint.a, 1.f);
  EXPECT_EQ(s.side, 1);
}

TEST(ContentSection, ReadsEveryDeclaredField) {
  std::string error;
  ContentFileReader r("test.json", &error);
  TestSection s;
  ASSERT_TRUE(r.ReadSection(nlohmann::json::parse(kGood), "Panel", &s)) << error;
  EXPECT_EQ(s.label, "lane");
  EXPECT_TRUE(s.shown);
  EXPECT_EQ(s.count, 7);
  EXPECT_EQ(s.speed, 4.25f);
  EXPECT_EQ(s.tint.g, 0.25f);
  EXPECT_EQ(s.mark, ff::Color::Rgb(0xff8000));
  EXPECT_EQ(s.side, -1);
}

struct Refusal {
  const char* name;
  const char* key;         // the field changed (or removed, or added)
  const char* value;       // its new JSON value; null removes it
  const char* expected;    // the whole line
};

class RefusedSection : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedSection, NamesTheFileAndTheField) {
  const Refusal& c = GetParam();
  ff::test::TempDir dir;
  nlohmann::json doc = nlohmann::json::parse(kGood);
  // Assigning through operator[] replaces a key or adds an absent one. For "cuont" the correct
  // count therefore stays in place, and the misspelt key is the one fault left to report.
  if (c.value) doc[c.key] = nlohmann::json::parse(c.value);
  else doc.erase(c.key);
  const std::string path = dir.File("test.json");
  // The unnamed stream closes at the end of this statement, so the text is on disk before Parse
  // opens the path.
  std::ofstream(path) << nlohmann::json{{"Panel", doc}}.dump();
  std::string error;
  ContentFileReader r(path, &error);
  nlohmann::json file;
  ASSERT_TRUE(r.Parse(&file));
  TestSection s;
  EXPECT_FALSE(r.ReadSection(file.at("Panel"), "Panel", &s));
  EXPECT_EQ(error, path + ": " + c.expected);
}

// The first entry of a row ends the test's name, so it must be unique and hold only letters,
// digits and underscores. The counts 0 and 11 lie right beside the range 1..10. List parts count
// from 0, so the 2 in tint is part [1].
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedSection,
    ::testing::Values(Refusal{"missing", "count", nullptr, "Panel.count: missing"},
                      Refusal{"unknown", "cuont", "7", "Panel.cuont: unknown field"},
                      Refusal{"int_above", "count", "11", "Panel.count: 11 is outside 1..10"},
                      Refusal{"int_below", "count", "0", "Panel.count: 0 is outside 1..10"},
                      Refusal{"int_as_fraction", "count", "2.5", "Panel.count: expected an integer, got a fraction"},
                      Refusal{"number_above", "speed", "8.5", "Panel.speed: 8.5 is outside 0.5..8"},
                      Refusal{"number_as_text", "speed", "\"fast\"", "Panel.speed: expected a number, got a text"},
                      Refusal{"empty_text", "label", "\"\"", "Panel.label: must not be empty"},
                      Refusal{"flag_as_number", "shown", "1", "Panel.shown: expected true or false, got a number"},
                      Refusal{"colour_part", "tint", "[0.5, 2, 1, 1]", "Panel.tint[1]: 2 is outside 0..1"},
                      Refusal{"hex_colour", "mark", "\"#12345g\"", "Panel.mark: expected a colour \"#rrggbb\""},
                      Refusal{"unnamed", "side", "\"up\"", "Panel.side: \"up\" is not a side: left or right"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

// With asNumbers the 1.5 is called "a number", where the plain reader above calls 2.5 "a
// fraction". The value is still refused in a text field.
TEST(ContentSection, AFileMayCallEveryNumberANumber) {
  std::string error;
  ContentFileReader r("test.json", &error, ContentFileReader::Fractions::asNumbers);
  nlohmann::json doc = nlohmann::json::parse(kGood);
  doc["label"] = 1.5;
  TestSection s;
  EXPECT_FALSE(r.ReadSection(doc, "Panel", &s));
  EXPECT_EQ(error, "test.json: Panel.label: expected a text, got a number");
}

// Members under the names their code uses, fields under the file's names.
#define FF_TEST_KEYED_FIELDS(X)                                                            \
  X(float, shakeSeconds, "duration", 0.5f, Script::NumberIn(0.1, 5), "keyed by the file")    \
  X(ff::Vector3, start, "at", (ff::Vector3{1, 2, 3}), Script::PairIn(-10, 10), "[x, y]")     \
  X(ff::Vector2, box, "size", (ff::Vector2{1, 1}), Script::PairIn(0.5, 10), "[w, h]")

// Rows here carry one more column, the file's key: shakeSeconds is filled from "duration", start
// from "at", box from "size".
struct KeyedSection {
  FF_CONTENT_KEYED_SECTION(FF_TEST_KEYED_FIELDS)
};

TEST(ContentSection, AKeyedSectionReadsTheFilesNamesIntoItsOwn) {
  std::string error;
  ContentFileReader r("test.json", &error);
  KeyedSection s;
  EXPECT_EQ(s.shakeSeconds, 0.5f);
  // Seen as 3 before the reading, so the 0 checked afterwards shows that the pair rule sets z too.
  EXPECT_EQ(s.start.z, 3.f);
  ASSERT_TRUE(r.ReadSection(nlohmann::json::parse(R"({"duration": 2, "at": [-4, 6], "size": [3, 0.5]})"), "Shake", &s))
      << error;
  EXPECT_EQ(s.shakeSeconds, 2.f);
  EXPECT_EQ(s.start, (ff::Vector3{-4, 6, 0})) << "a point of the pair lies on the ground plane";
  EXPECT_EQ(s.box.x, 3.f);
  EXPECT_EQ(s.box.y, 0.5f);
}

// The first case is a complete section plus the member's C++ name, refused because the code's
// names mean nothing in the file. A case carries one fault, so its message does not hang on the
// order of the checks.
TEST(ContentSection, AKeyedSectionsMessagesNameTheFilesFields) {
  const struct {
    const char* doc;
    const char* expected;
  } cases[] = {
      {R"({"duration": 2, "at": [0, 0], "size": [1, 1], "shakeSeconds": 1})", "Shake.shakeSeconds: unknown field"},
      {R"({"at": [0, 0], "size": [1, 1]})", "Shake.duration: missing"},
      {R"({"duration": 9, "at": [0, 0], "size": [1, 1]})", "Shake.duration: 9 is outside 0.1..5"},
      {R"({"duration": 2, "at": [0, 0, 0], "size": [1, 1]})", "Shake.at: expected [x, y], got 3 numbers"},
      {R"({"duration": 2, "at": "here", "size": [1, 1]})", "Shake.at: expected [x, y], got a text"},
      {R"({"duration": 2, "at": [0, 0], "size": [1, 0]})", "Shake.size[1]: 0 is outside 0.5..10"},
  };
  for (const auto& c : cases) {
    std::string error;
    ContentFileReader r("test.json", &error);
    KeyedSection s;
    EXPECT_FALSE(r.ReadSection(nlohmann::json::parse(c.doc), "Shake", &s)) << c.doc;
    EXPECT_EQ(error, std::string("test.json: ") + c.expected);
  }
}

// A field a rule leaves out of some objects (asking the file's reader), and one that may be absent.
struct WideReader : ContentFileReader {
  using ContentFileReader::ContentFileReader;
  bool wide = false;
};
// Applies decides whether the field belongs to the object at all. On false the member keeps its
// default and the key, if present, is refused as unknown; on true the field is required.
struct WideOnlyRule {
  Script::IntRule rule;
  bool Applies(const WideReader& r) const { return r.wide; }
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, int32_t* out) const {
    return rule.Read(r, v, at, out);
  }
};
struct MaybeRule {
  // Excuses absence, not a bad value: without extra the default 3 stays, while extra 0 is still
  // refused as outside 1..10.
  static constexpr bool optional = true;
  Script::IntRule rule;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, int32_t* out) const {
    return rule.Read(r, v, at, out);
  }
};
#define FF_TEST_NARROW_FIELDS(X)                                        \
  X(int32_t, count, 1, Script::IntIn(1, 10), "always")                  \
  X(int32_t, span, 2, (WideOnlyRule{Script::IntIn(1, 10)}), "wide only") \
  X(int32_t, extra, 3, (MaybeRule{Script::IntIn(1, 10)}), "may be absent")

struct NarrowSection {
  FF_CONTENT_SECTION(FF_TEST_NARROW_FIELDS)
};

TEST(ContentSection, ARuleMayLeaveItsFieldOutOrLetItBeAbsent) {
  const struct {
    bool wide;
    const char* doc;
    const char* expected;  // null: read
  } cases[] = {
      {false, R"({"count": 4})", nullptr},
      {true, R"({"count": 4, "span": 5, "extra": 6})", nullptr},
      {false, R"({"count": 4, "span": 5})", "Panel.span: unknown field"},
      {true, R"({"count": 4})", "Panel.span: missing"},
      {true, R"({"count": 4, "span": 11})", "Panel.span: 11 is outside 1..10"},
      {false, R"({"count": 4, "extra": 0})", "Panel.extra: 0 is outside 1..10"},
  };
  for (const auto& c : cases) {
    std::string error;
    WideReader r("test.json", &error);
    r.wide = c.wide;
    NarrowSection s;
    // The reader goes in as an argument so that the rules receive it as a WideReader;
    // WideOnlyRule::Applies could not be called with a plain ContentFileReader.
    const bool read = ContentFileReader::ReadSection(r, nlohmann::json::parse(c.doc), "Panel", &s);
    if (!c.expected) {
      EXPECT_TRUE(read) << c.doc << ": " << error;
      EXPECT_EQ(s.count, 4);
      // Of the two cases that read, the wide one gives both span and extra and the narrow one
      // neither, so the flag alone can pick the expected numbers.
      EXPECT_EQ(s.span, c.wide ? 5 : 2) << "left out, it keeps its default";
      EXPECT_EQ(s.extra, c.wide ? 6 : 3) << "absent, it keeps its default";
    } else {
      EXPECT_FALSE(read) << c.doc;
      EXPECT_EQ(error, std::string("test.json: ") + c.expected);
    }
  }
}

TEST(ContentSection, HexColoursReadInEitherCaseAndNothingElse) {
  ff::Color c;
  EXPECT_TRUE(ContentFileReader::ParseHexColour("#a9283c", &c));
  ff::Color upper;
  EXPECT_TRUE(ContentFileReader::ParseHexColour("#A9283C", &upper));
  EXPECT_EQ(c, upper);
  EXPECT_EQ(c, ff::Color::Rgb(0xa9283c));
  // Wrong in turn: empty, no "#", five digits, seven digits, a space, a letter past f. The last
  // two have the right length, so counting characters is not enough.
  for (const char* bad : {"", "a9283c", "#a9283", "#a9283c0", "#a9 83c", "#g9283c"})
    EXPECT_FALSE(ContentFileReader::ParseHexColour(bad, &c)) << bad;
}

struct SlotA {
  int v = 0;
};
struct SlotB {
  int v = 0;
};

TEST(ContentSlot, OneResetEmptiesEverySlot) {
  Script::ContentSlot<SlotA>::Install(std::make_shared<SlotA>(SlotA{1}));
  Script::ContentSlot<SlotB>::Install(std::make_shared<SlotB>(SlotB{2}));
  ASSERT_NE(Script::ContentSlot<SlotA>::Get(), nullptr);
  EXPECT_EQ(Script::ContentSlot<SlotB>::Get()->v, 2);
  // Names no type, yet must reach both slots. Slots are shared through static calls, so content
  // left installed would still be there for a later test.
  Script::ResetInstalledContent();
  EXPECT_EQ(Script::ContentSlot<SlotA>::Get(), nullptr);
  EXPECT_EQ(Script::ContentSlot<SlotB>::Get(), nullptr);
}

// A component's intake: the installed content at Awake, unless its own was applied first.
struct Taker {
  int value = -1;
  Script::ContentIntake<SlotA> intake;
  void Apply(const SlotA& a) {
    value = a.v;
    // Tells the intake that content has arrived. Without it TakeInstalled would run Apply again
    // and the handed-over 9 would become the installed 5.
    intake.MarkApplied();
  }
  // Takes one member instead of the whole SlotA. The factor sets this path apart: an installed 5
  // gives 50 here and 5 through Apply.
  void ApplyPart(const int& v) { value = v * 10; }
};

TEST(ContentSlot, AnIntakeTakesTheInstalledContentOnlyWhenNoneWasApplied) {
  Script::ContentSlot<SlotA>::Install(std::make_shared<SlotA>(SlotA{5}));
  Taker fresh;
  fresh.intake.TakeInstalled(&fresh, &Taker::Apply);
  EXPECT_EQ(fresh.value, 5);

  Taker handed;
  handed.Apply(SlotA{9});
  handed.intake.TakeInstalled(&handed, &Taker::Apply);
  EXPECT_EQ(handed.value, 9) << "content handed over before Awake stays";

  Taker part;
  part.intake.TakeInstalled(&part, &Taker::ApplyPart, &SlotA::v);
  EXPECT_EQ(part.value, 50);

  // Needed because the 5 from the top of the test is still installed and would be taken below.
  Script::ResetInstalledContent();
  Taker none;
  none.intake.TakeInstalled(&none, &Taker::Apply);
  EXPECT_EQ(none.value, -1) << "nothing installed, nothing taken";
}

}  // namespace
