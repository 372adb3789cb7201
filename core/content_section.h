#pragma once
// A section of a content file declared once: its fields' types, defaults, rules and reasons. The
// section's struct, the reader's walk over it and a component holding the section's values all
// follow from the one list, so a field cannot be read in one place and forgotten in another.
// Light on purpose: a component that holds a section includes this, not the JSON reader.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace Script {

// A section of a content file (an object of fields) is declared once, as a list of rows
//   X(type, name, default, rule, why)
// and FF_CONTENT_SECTION(LIST) inside a struct makes both its members (`type name = default;`)
// and the walk ContentFileReader::ReadSection (core/content_reader.h) takes over them. The rule
// is how the field is read and what bounds it keeps (the rules below); why says what the value
// is for.
//   #define FF_PANEL_FIELDS(X) X(int32_t, width, 320, Script::IntIn(1, 2000), "placement size")
//   struct PanelSettings { FF_CONTENT_SECTION(FF_PANEL_FIELDS) };
// A default with a brace in it goes in parentheses.
#define FF_CONTENT_MEMBER(type, name, value, rule, why) type name = value;
#define FF_CONTENT_VISIT(type, name, value, rule, why) visit(#name, section.name, rule) &&
#define FF_CONTENT_SECTION(LIST)                            \
  LIST(FF_CONTENT_MEMBER)                                   \
  template <class Section, class Visit>                     \
  static bool EachField(Section& section, Visit&& visit) {  \
    return LIST(FF_CONTENT_VISIT) true;                     \
  }

// The same for a section whose members keep names of their own (a component's, fixed by the
// code that uses them) while the file names the fields otherwise: rows
//   X(type, name, "key", default, rule, why)
// with the key the file's field name, which the reader's walk and its messages use.
#define FF_CONTENT_KEYED_MEMBER(type, name, key, value, rule, why) type name = value;
#define FF_CONTENT_KEYED_VISIT(type, name, key, value, rule, why) visit(key, section.name, rule) &&
#define FF_CONTENT_KEYED_SECTION(LIST)                      \
  LIST(FF_CONTENT_KEYED_MEMBER)                             \
  template <class Section, class Visit>                     \
  static bool EachField(Section& section, Visit&& visit) {  \
    return LIST(FF_CONTENT_KEYED_VISIT) true;               \
  }

// The rules a declared field is read by: each reads one value through the file's reader, or
// fails naming the field (`at`).
struct TextRule {
  bool nonEmpty;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, std::string* out) const {
    return r.StringValue(v, at, nonEmpty, out);
  }
};
inline TextRule AnyText() { return {false}; }
inline TextRule NonEmptyText() { return {true}; }

struct FlagRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, bool* out) const {
    return r.BoolValue(v, at, out);
  }
};
inline FlagRule Flag() { return {}; }

struct IntRule {
  int64_t lo, hi;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, int32_t* out) const {
    return r.IntValue(v, at, lo, hi, out);
  }
};
inline IntRule IntIn(int64_t lo, int64_t hi) { return {lo, hi}; }

struct NumberRule {
  double lo, hi;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, float* out) const {
    return r.NumberValue(v, at, lo, hi, out);
  }
};
inline NumberRule NumberIn(double lo, double hi) { return {lo, hi}; }

// Four numbers from 0 to 1 (red, green, blue, alpha); or "#rrggbb" (HexColour).
struct UnitColourRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, ff::Color* out) const {
    return r.UnitColourValue(v, at, out);
  }
};
inline UnitColourRule UnitColour() { return {}; }
struct HexColourRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, ff::Color* out) const {
    return r.HexColourValue(v, at, out);
  }
};
inline HexColourRule HexColour() { return {}; }

// [x, y], each within lo..hi; into a point on the ground plane (z 0) or a size.
struct PairRule {
  double lo, hi;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, ff::Vector2* out) const {
    return ReadPair(r, v, at, &out->x, &out->y);
  }
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, ff::Vector3* out) const {
    out->z = 0;
    return ReadPair(r, v, at, &out->x, &out->y);
  }

 private:
  template <class Reader, class Json>
  bool ReadPair(Reader& r, const Json& v, const std::string& at, float* x, float* y) const {
    if (!v.is_array()) return r.Fail(at, "expected [x, y], got " + Reader::Kind(v));
    if (v.size() != 2) return r.Fail(at, "expected [x, y], got " + std::to_string(v.size()) + " numbers");
    return r.NumberValue(v[0], at + "[0]", lo, hi, x) && r.NumberValue(v[1], at + "[1]", lo, hi, y);
  }
};
inline PairRule PairIn(double lo, double hi) { return {lo, hi}; }

// A declared section inside a section, read by the same walk through the same reader.
struct SectionRule {
  template <class Reader, class Json, class Section>
  bool Read(Reader& r, const Json& v, const std::string& at, Section* out) const {
    return Reader::ReadSection(r, v, at, out);
  }
};
inline SectionRule Section() { return {}; }

// A non-empty text that must be one of a set of names: "\"x\" is not a <what>: <names>".
template <class E>
struct NamedRule {
  bool (*parse)(std::string_view, E*);
  const char* what;
  const char* names;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, E* out) const {
    std::string text;
    if (!r.StringValue(v, at, true, &text)) return false;
    if (!parse(text, out)) return r.Fail(at, "\"" + text + "\" is not " + what + ": " + names);
    return true;
  }
};
template <class E>
NamedRule<E> OneOf(bool (*parse)(std::string_view, E*), const char* what, const char* names) {
  return {parse, what, names};
}

}  // namespace Script
