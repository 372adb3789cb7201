#pragma once
// One content file read field by field, stopping at the first problem with one line naming the
// file and the field: "<file>: <field>: <what>". Every content loader of the game reads through
// it, so a bad file reads the same whichever part of the game it belongs to.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/content_section.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/math.h"

namespace Script {

// Reads one content file, stopping at the first problem with "<file>: <field>: <what>".
class ContentFileReader {
 public:
  using json = nlohmann::json;

  // What a value of the wrong kind is called in this file's messages: some files say "a number"
  // of a fraction too.
  enum class Fractions { told, asNumbers };

  ContentFileReader(std::string path, std::string* error, Fractions fractions = Fractions::told)
      : path_(std::move(path)), error_(error), fractions_(fractions) {}

  // The largest content file read: the shipped ones are a few KiB, and the parsed tree of a file
  // costs many times its size.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} << 20;

  bool Parse(json* out) {
    // Looked at before it is opened: opening a pipe waits for a writer, and a device such as
    // /dev/zero never ends.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path_, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      return Fail("", "not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    if (!ec && size > kMaxFileBytes) return Fail("", TooLarge());
    std::ifstream in(path_, std::ios::binary);
    if (!in) return Fail("", "cannot be read");
    // Bounded as it is read too, for a file that grew since it was looked at.
    std::string text;
    if (!ec) text.reserve(static_cast<size_t>(size));
    char chunk[16384];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      text.append(chunk, static_cast<size_t>(in.gcount()));
      if (text.size() > kMaxFileBytes) return Fail("", TooLarge());
    }
    if (in.bad()) return Fail("", "cannot be read");
    // The parser reports where the text breaks only through its exceptions: a syntax error, and
    // a number too large for a double ("1e400"), which is not a parse_error.
    try {
      *out = json::parse(text);
    } catch (const json::exception& e) {
      std::string what = e.what();
      if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
      return Fail("", "not valid JSON: " + what);
    }
    return true;
  }

  bool Fail(const std::string& field, const std::string& what) {
    if (error_ && error_->empty()) *error_ = path_ + ": " + (field.empty() ? "" : field + ": ") + what;
    return false;
  }

  // Every key of obj must be one of allowed.
  bool Object(const json& obj, const std::string& field, std::initializer_list<const char*> allowed) {
    if (!obj.is_object()) return Fail(field.empty() ? "(top level)" : field, "expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* a : allowed) known = known || it.key() == a;
      if (!known) return Fail(Join(field, it.key()), "unknown field");
    }
    return true;
  }

  // Every field named must be there (after Object, for files whose fields are all required).
  bool HasAll(const json& obj, const std::string& field, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
      if (!obj.contains(f)) return Fail(Join(field, f), "missing");
    return true;
  }

  const json* Required(const json& obj, const std::string& field, const char* name) {
    auto it = obj.find(name);
    if (it == obj.end()) {
      Fail(Join(field, name), "missing");
      return nullptr;
    }
    return &*it;
  }

  bool Int(const json& obj, const std::string& field, const char* name, int64_t lo, int64_t hi, int32_t* out) {
    const json* v = Required(obj, field, name);
    if (!v) return false;
    return IntValue(*v, Join(field, name), lo, hi, out);
  }

  bool IntValue(const json& v, const std::string& field, int64_t lo, int64_t hi, int32_t* out) {
    if (!v.is_number_integer()) return Fail(field, "expected an integer, got " + KindOf(v));
    const bool negative = v.is_number_unsigned() ? false : v.get<int64_t>() < 0;
    const int64_t n = negative ? v.get<int64_t>()
                               : static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), uint64_t(INT64_MAX)));
    if (n < lo || n > hi)
      return Fail(field, std::to_string(n) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    *out = static_cast<int32_t>(n);
    return true;
  }

  bool Number(const json& obj, const std::string& field, const char* name, double lo, double hi, float* out) {
    const json* v = Required(obj, field, name);
    if (!v) return false;
    return NumberValue(*v, Join(field, name), lo, hi, out);
  }

  bool NumberValue(const json& v, const std::string& field, double lo, double hi, float* out) {
    if (!v.is_number()) return Fail(field, "expected a number, got " + KindOf(v));
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
      return Fail(field, Format(d) + " is outside " + Format(lo) + ".." + Format(hi));
    *out = static_cast<float>(d);
    return true;
  }

  bool BoolValue(const json& v, const std::string& field, bool* out) {
    if (!v.is_boolean()) return Fail(field, "expected true or false, got " + KindOf(v));
    *out = v.get<bool>();
    return true;
  }

  bool StringValue(const json& v, const std::string& field, bool nonEmpty, std::string* out) {
    if (!v.is_string()) return Fail(field, "expected a text, got " + KindOf(v));
    if (nonEmpty && v.get_ref<const std::string&>().empty()) return Fail(field, "must not be empty");
    *out = v.get<std::string>();
    return true;
  }

  // "#rrggbb", either case.
  bool HexColourValue(const json& v, const std::string& field, ff::Color* out) {
    if (!v.is_string() || !ParseHexColour(v.get_ref<const std::string&>(), out))
      return Fail(field, "expected a colour \"#rrggbb\"");
    return true;
  }

  bool Bool(const json& obj, const std::string& field, const char* name, bool* out) {
    const json* v = Required(obj, field, name);
    if (!v) return false;
    return BoolValue(*v, Join(field, name), out);
  }

  // Four numbers from 0 to 1: red, green, blue, alpha.
  bool Colour(const json& obj, const std::string& field, const char* name, ff::Color* out) {
    const json* v = Required(obj, field, name);
    if (!v) return false;
    return UnitColourValue(*v, Join(field, name), out);
  }

  bool UnitColourValue(const json& value, const std::string& at, ff::Color* out) {
    const json* v = &value;
    if (!v->is_array() || v->size() != 4) return Fail(at, "expected a list of four numbers (red, green, blue, alpha)");
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
      const json& e = (*v)[i];
      if (!e.is_number()) return Fail(Index(at, i), "expected a number, got " + KindOf(e));
      const double d = e.get<double>();
      if (!std::isfinite(d) || d < 0 || d > 1) return Fail(Index(at, i), Format(d) + " is outside 0..1");
      c[i] = static_cast<float>(d);
    }
    *out = {c[0], c[1], c[2], c[3]};
    return true;
  }

  // Absent optional strings keep *out.
  bool String(const json& obj, const std::string& field, const char* name, bool required, bool nonEmpty,
              std::string* out) {
    auto it = obj.find(name);
    if (it == obj.end()) return required ? Fail(Join(field, name), "missing") : true;
    if (!it->is_string()) return Fail(Join(field, name), "expected a text, got " + KindOf(*it));
    if (nonEmpty && it->get_ref<const std::string&>().empty()) return Fail(Join(field, name), "must not be empty");
    *out = it->get<std::string>();
    return true;
  }

  const json* Array(const json& obj, const std::string& field, const char* name, size_t minSize = 0) {
    const json* v = Required(obj, field, name);
    if (!v) return nullptr;
    if (!v->is_array()) {
      Fail(Join(field, name), "expected a list, got " + KindOf(*v));
      return nullptr;
    }
    if (v->size() < minSize) {
      Fail(Join(field, name), "needs at least " + std::to_string(minSize) + " entries");
      return nullptr;
    }
    return v;
  }

  static std::string Join(const std::string& field, const std::string& name) {
    return field.empty() ? name : field + "." + name;
  }
  static std::string Index(const std::string& field, size_t i) { return field + "[" + std::to_string(i) + "]"; }

  // "#rrggbb" (either case) to a colour; false for anything else.
  static bool ParseHexColour(const std::string& text, ff::Color* out) {
    if (text.size() != 7 || text[0] != '#') return false;
    unsigned v = 0;
    for (size_t i = 1; i < 7; ++i) {
      const char ch = text[i];
      unsigned digit = 0;
      if (ch >= '0' && ch <= '9') digit = static_cast<unsigned>(ch - '0');
      else if (ch >= 'a' && ch <= 'f') digit = static_cast<unsigned>(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F') digit = static_cast<unsigned>(ch - 'A' + 10);
      else return false;
      v = v * 16 + digit;
    }
    *out = ff::Color::Rgb(v);
    return true;
  }

  // A declared section (core/content_section.h) read from obj: every field it declares and no
  // other, each by its rule, in the order declared. A rule may narrow that: one with
  // Applies(reader) false leaves its field out of this object (an unknown field if there), and
  // one with `optional` set lets its field be absent. A refused section leaves *out partly read.
  template <class Section>
  bool ReadSection(const json& obj, const std::string& field, Section* out) {
    return ReadSection(*this, obj, field, out);
  }

  // The same through a file's own reader r, whose rules may ask it for what only the file knows
  // (the level table's size, say).
  template <class Reader, class Section>
  static bool ReadSection(Reader& r, const json& obj, const std::string& field, Section* out) {
    if (!obj.is_object()) return r.Fail(field.empty() ? "(top level)" : field, "expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      Section::EachField(*out, [&](const char* name, auto&, const auto& rule) {
        if (it.key() != name) return true;
        known = Applies(rule, r);
        return false;  // the walk stops at the field named
      });
      if (!known) return r.Fail(Join(field, it.key()), "unknown field");
    }
    return Section::EachField(*out, [&](const char* name, auto&, const auto& rule) {
             return !Applies(rule, r) || Optional(rule) || obj.contains(name) || r.Fail(Join(field, name), "missing");
           }) &&
           Section::EachField(*out, [&](const char* name, auto& member, const auto& rule) {
             return !Applies(rule, r) || !obj.contains(name) || rule.Read(r, obj.at(name), Join(field, name), &member);
           });
  }

  template <class Rule, class Reader>
  static bool Applies(const Rule& rule, const Reader& r) {
    if constexpr (requires { rule.Applies(r); }) return rule.Applies(r);
    else return true;
  }
  template <class Rule>
  static constexpr bool Optional(const Rule&) {
    if constexpr (requires { Rule::optional; }) return Rule::optional;
    else return false;
  }

  std::string KindOf(const json& v) const {
    return fractions_ == Fractions::asNumbers && v.is_number_float() ? "a number" : Kind(v);
  }

  static std::string Kind(const json& v) {
    switch (v.type()) {
      case json::value_t::null: return "null";
      case json::value_t::boolean: return "true/false";
      case json::value_t::string: return "a text";
      case json::value_t::array: return "a list";
      case json::value_t::object: return "an object";
      case json::value_t::number_float: return "a fraction";
      default: return "a number";
    }
  }
  static std::string Format(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
  }

 private:
  static std::string TooLarge() { return "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB"; }

  std::string path_;
  std::string* error_;
  Fractions fractions_;
};

// Loads a content file from the game's content folder into a fresh T and, when it reads,
// hands it to install; a refusal is logged as the loader worded it and installs nothing.
template <class T, class Load, class Install>
bool LoadAndInstall(Load load, Install install) {
  auto content = std::make_shared<T>();
  std::string error;
  if (!load(ff::App::ContentDir(), content.get(), &error)) {
    ff::Log::Error(error);
    return false;
  }
  install(std::move(content));
  return true;
}


}  // namespace Script
