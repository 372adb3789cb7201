#pragma once
// Objects to JSON text and back, by field name. A type lists its fields once, in a member
// template that hands each field with its name to a visitor:
//
//   struct Loadout {
//     int level = 1;
//     std::string name;
//     std::vector<Slot> slots;  // Slot has its own Fields()
//     template <class V> void Fields(V& v) { v("level", level); v("name", name); v("slots", slots);
//     }
//   };
//   std::string text = ff::ToJson(loadout);
//   ff::FromJson(text, loadout, "Loadout");
//
// Field types: bool, the integer types, float, double, enums (as their number), std::string,
// std::vector of any of these, and nested types with Fields(). Fields() is also used for
// writing, so it must only hand fields to the visitor.
//
// Reading: fields the text does not name keep their values; names the type does not list are
// ignored; a value of the wrong JSON type (or out of the field's range) is logged with the field's
// path and leaves the field as it was; a vector is replaced whole or not at all. Malformed text,
// or text whose top level does not match the object, returns false and changes nothing.
// Floats are written exactly (widened to double); a NaN or infinity is written as null and so
// does not read back.
//
// Both calls are plain functions of their arguments: any thread, no shared state, no engine
// needed. The templates below walk the object; the document they build or read is the engine's
// (JsonDocument), which keeps the parser out of every file that includes this one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ff {
namespace json_detail {

struct Node;  // one value inside a JsonDocument; the engine's own type

enum class Kind { Null, Bool, Signed, Unsigned, Float, String, Array, Object };

/// Read-only view of one value of a parsed document. Valid while its document lives; copying
/// it copies the view, not the value.
class In {
 public:
  explicit In(const Node* node) : node_(node) {}
  Kind kind() const;  ///< what the value is
  bool Bool() const;                ///< only when kind() is Bool
  std::int64_t Signed() const;      ///< only when kind() is Signed
  std::uint64_t Unsigned() const;   ///< only when kind() is Unsigned
  double Number() const;            ///< any of Signed, Unsigned, Float
  const std::string& Text() const;  ///< only when kind() is String; owned by the document
  std::size_t Size() const;         ///< elements of an Array, members of an Object, else 0
  In At(std::size_t i) const;       ///< i < Size() of an Array
  /// The member called name of an Object; false (and *out untouched) when there is none.
  bool Member(const char* name, In* out) const;

 private:
  const Node* node_;
};

/// One value of a document being built; starts as null. Valid while its document lives.
class Out {
 public:
  explicit Out(Node* node) : node_(node) {}
  void SetBool(bool v);
  void SetSigned(std::int64_t v);
  void SetUnsigned(std::uint64_t v);
  void SetNumber(double v);  ///< a NaN or infinity is written as null
  void SetText(std::string_view v);
  void SetArray();            ///< becomes an empty array
  Out Append();               ///< after SetArray: a new null element at the end
  void SetObject();           ///< becomes an empty object
  Out Member(const char* name);  ///< after SetObject: the member (created null if new)

 private:
  Node* node_;
};

/// Owns one JSON value tree (null at first). One thread at a time.
class JsonDocument {
 public:
  JsonDocument();
  ~JsonDocument();
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  /// Replaces the tree with text parsed; on malformed text logs one line (naming what, when
  /// given) and returns false, the tree then null. Never throws.
  bool Parse(std::string_view text, std::string_view what);
  /// The tree as compact text; invalid UTF-8 in strings becomes U+FFFD.
  std::string Dump() const;
  In root() const;
  Out root();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Logs that the value at path is not what was expected (path empty: the whole text) and
/// returns false.
bool Refuse(std::string_view path, std::string_view expected);

struct FieldProbe {
  template <class F>
  void operator()(const char*, F&) {}
};
template <class T>
concept HasFields = requires(T& t, FieldProbe& probe) {
  t.Fields(probe);
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
constexpr bool kAlwaysFalse = false;

template <class T>
void Write(const T& value, Out out);

struct Writer {
  Out out;
  template <class F>
  void operator()(const char* name, F& field) {
    Write(field, out.Member(name));
  }
};

template <class T>
void Write(const T& value, Out out) {
  if constexpr (std::is_same_v<T, bool>) {
    out.SetBool(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out.SetText(value);
  } else if constexpr (std::is_enum_v<T>) {
    Write(static_cast<std::underlying_type_t<T>>(value), out);
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      out.SetSigned(value);
    } else {
      out.SetUnsigned(value);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    out.SetNumber(static_cast<double>(value));
  } else if constexpr (IsVector<T>::value) {
    out.SetArray();
    for (const auto& element : value) Write<typename T::value_type>(element, out.Append());
  } else if constexpr (HasFields<T>) {
    out.SetObject();
    Writer writer{out};
    const_cast<T&>(value).Fields(writer);  // the writer only reads the fields
  } else {
    static_assert(kAlwaysFalse<T>, "ff::ToJson: unsupported field type");
  }
}

template <class T>
bool Read(In in, T& value, std::string_view path);

struct Reader {
  In in;
  std::string_view path;
  template <class F>
  void operator()(const char* name, F& field) {
    In member(nullptr);
    if (!in.Member(name, &member)) return;
    std::string sub = path.empty() ? std::string(name) : std::string(path) + "." + name;
    Read(member, field, sub);
  }
};

template <class I>
bool ReadInteger(In in, I& value, std::string_view path) {
  if (in.kind() == Kind::Unsigned) {
    std::uint64_t u = in.Unsigned();
    if (!std::in_range<I>(u)) return Refuse(path, "an integer in range");
    value = static_cast<I>(u);
    return true;
  }
  if (in.kind() == Kind::Signed) {
    std::int64_t s = in.Signed();
    if (!std::in_range<I>(s)) return Refuse(path, "an integer in range");
    value = static_cast<I>(s);
    return true;
  }
  return Refuse(path, "an integer");
}

template <class T>
bool Read(In in, T& value, std::string_view path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (in.kind() != Kind::Bool) return Refuse(path, "a boolean");
    value = in.Bool();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (in.kind() != Kind::String) return Refuse(path, "a string");
    value = in.Text();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!ReadInteger(in, raw, path)) return false;
    value = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(in, value, path);
  } else if constexpr (std::is_floating_point_v<T>) {
    Kind k = in.kind();
    if (k != Kind::Signed && k != Kind::Unsigned && k != Kind::Float) {
      return Refuse(path, "a number");
    }
    double d = in.Number();
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
      return Refuse(path, "a number in range");
    }
    value = static_cast<T>(d);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (in.kind() != Kind::Array) return Refuse(path, "an array");
    T parsed;
    parsed.reserve(in.Size());
    for (std::size_t i = 0; i < in.Size(); ++i) {
      typename T::value_type element{};
      if (!Read(in.At(i), element, std::string(path) + "[" + std::to_string(i) + "]")) {
        return false;
      }
      parsed.push_back(std::move(element));
    }
    value = std::move(parsed);
    return true;
  } else if constexpr (HasFields<T>) {
    if (in.kind() != Kind::Object) return Refuse(path, "an object");
    Reader reader{in, path};
    value.Fields(reader);
    return true;
  } else {
    static_assert(kAlwaysFalse<T>, "ff::FromJson: unsupported field type");
  }
}

}  // namespace json_detail

/// value as compact JSON text (see the top of this file). Allocates the text and a temporary
/// tree of the whole value: not for a steady-state frame.
template <class T>
std::string ToJson(const T& value) {
  json_detail::JsonDocument doc;
  json_detail::Write(value, doc.root());
  return doc.Dump();
}

/// Reads text into value (see the top of this file); false when the text is malformed or its
/// top level is not what value is, value then unchanged. what names the thing read (a
/// preference key, a file) in log lines.
template <class T>
bool FromJson(std::string_view text, T& value, std::string_view what = {}) {
  json_detail::JsonDocument doc;
  if (!doc.Parse(text, what)) return false;
  return json_detail::Read(std::as_const(doc).root(), value, what);
}

}  // namespace ff
