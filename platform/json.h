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
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace ff {
namespace json_detail {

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
nlohmann::json Write(const T& value);

struct Writer {
  nlohmann::json& out;
  template <class F>
  void operator()(const char* name, F& field) {
    out[name] = Write(field);
  }
};

template <class T>
nlohmann::json Write(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(value);
  } else if constexpr (std::is_integral_v<T>) {
    return value;
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<double>(value);
  } else if constexpr (IsVector<T>::value) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& element : value) array.push_back(Write<typename T::value_type>(element));
    return array;
  } else if constexpr (HasFields<T>) {
    nlohmann::json object = nlohmann::json::object();
    Writer writer{object};
    const_cast<T&>(value).Fields(writer);  // the writer only reads the fields
    return object;
  } else {
    static_assert(kAlwaysFalse<T>, "ff::ToJson: unsupported field type");
  }
}

inline bool Refuse(std::string_view path, std::string_view expected) {
  std::string line;
  if (path.empty()) {
    line.append("JSON: the text is not ").append(expected).append("; nothing read");
  } else {
    line.append("JSON: field \"").append(path).append("\" is not ").append(expected);
    line.append("; it keeps its value");
  }
  Log::Error(line);
  return false;
}

template <class T>
bool Read(const nlohmann::json& in, T& value, std::string_view path);

struct Reader {
  const nlohmann::json& in;
  std::string_view path;
  template <class F>
  void operator()(const char* name, F& field) {
    auto it = in.find(name);
    if (it == in.end()) return;
    std::string sub = path.empty() ? std::string(name) : std::string(path) + "." + name;
    Read(*it, field, sub);
  }
};

template <class I>
bool ReadInteger(const nlohmann::json& in, I& value, std::string_view path) {
  if (!in.is_number_integer()) return Refuse(path, "an integer");
  if (in.is_number_unsigned()) {
    auto u = in.get<std::uint64_t>();
    if (!std::in_range<I>(u)) return Refuse(path, "an integer in range");
    value = static_cast<I>(u);
  } else {
    auto s = in.get<std::int64_t>();
    if (!std::in_range<I>(s)) return Refuse(path, "an integer in range");
    value = static_cast<I>(s);
  }
  return true;
}

template <class T>
bool Read(const nlohmann::json& in, T& value, std::string_view path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) return Refuse(path, "a boolean");
    value = in.get<bool>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) return Refuse(path, "a string");
    value = in.get_ref<const std::string&>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!ReadInteger(in, raw, path)) return false;
    value = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(in, value, path);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!in.is_number()) return Refuse(path, "a number");
    double d = in.get<double>();
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
      return Refuse(path, "a number in range");
    }
    value = static_cast<T>(d);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!in.is_array()) return Refuse(path, "an array");
    T parsed;
    parsed.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      typename T::value_type element{};
      if (!Read(in[i], element, std::string(path) + "[" + std::to_string(i) + "]")) return false;
      parsed.push_back(std::move(element));
    }
    value = std::move(parsed);
    return true;
  } else if constexpr (HasFields<T>) {
    if (!in.is_object()) return Refuse(path, "an object");
    Reader reader{in, path};
    value.Fields(reader);
    return true;
  } else {
    static_assert(kAlwaysFalse<T>, "ff::FromJson: unsupported field type");
  }
}

}  // namespace json_detail

template <class T>
std::string ToJson(const T& value) {
  return json_detail::Write(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// what names the thing read (a preference key, a file) in log lines.
template <class T>
bool FromJson(std::string_view text, T& value, std::string_view what = {}) {
  nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) {
    std::string line = "JSON: malformed text";
    if (!what.empty()) line.append(" in \"").append(what).append("\"");
    Log::Error(line + "; nothing read");
    return false;
  }
  return json_detail::Read(parsed, value, what);
}

}  // namespace ff
