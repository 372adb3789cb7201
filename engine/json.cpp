// The document behind platform/json.h, on nlohmann::json. A Node* is a nlohmann::json* seen
// through an opaque type; nothing outside this file looks inside.
#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/log.h"

namespace ff::json_detail {
namespace {

using Json = nlohmann::json;

// The casts only relabel the pointer, so J(N(j)) is j itself. No Node is ever constructed, and a
// handle is good only while the Json it points at stays in place.
const Json& J(const Node* n) { return *static_cast<const Json*>(static_cast<const void*>(n)); }
Json& J(Node* n) { return *static_cast<Json*>(static_cast<void*>(n)); }
const Node* N(const Json& j) { return static_cast<const Node*>(static_cast<const void*>(&j)); }
Node* N(Json& j) { return static_cast<Node*>(static_cast<void*>(&j)); }

}  // namespace

Kind In::kind() const {
  // The parser stores 5 as unsigned and -5 as signed, so a caller wanting a signed value must
  // accept both kinds. Null falls to the default along with binary and discarded values.
  switch (J(node_).type()) {
    case Json::value_t::boolean: return Kind::Bool;
    case Json::value_t::number_integer: return Kind::Signed;
    case Json::value_t::number_unsigned: return Kind::Unsigned;
    case Json::value_t::number_float: return Kind::Float;
    case Json::value_t::string: return Kind::String;
    case Json::value_t::array: return Kind::Array;
    case Json::value_t::object: return Kind::Object;
    default: return Kind::Null;
  }
}

// The getters throw on a value of the wrong type, so check kind() first. The numeric ones convert
// between number types: 2.7 read through Signed() gives 2.
bool In::Bool() const { return J(node_).get<bool>(); }
std::int64_t In::Signed() const { return J(node_).get<std::int64_t>(); }
std::uint64_t In::Unsigned() const { return J(node_).get<std::uint64_t>(); }
double In::Number() const { return J(node_).get<double>(); }
const std::string& In::Text() const { return J(node_).get_ref<const std::string&>(); }

std::size_t In::Size() const {
  const Json& j = J(node_);
  return j.is_array() || j.is_object() ? j.size() : 0;
}

// The index is not checked, so i must be below Size(). An object has a Size() too, but indexing it
// by number throws.
In In::At(std::size_t i) const { return In(N(J(node_)[i])); }

// On false *out is left untouched. A member that is present but null still returns true.
bool In::Member(const char* name, In* out) const {
  const Json& j = J(node_);
  if (!j.is_object()) return false;
  auto it = j.find(name);
  if (it == j.end()) return false;
  *out = In(N(*it));
  return true;
}

void Out::SetBool(bool v) { J(node_) = v; }
void Out::SetSigned(std::int64_t v) { J(node_) = v; }
void Out::SetUnsigned(std::uint64_t v) { J(node_) = v; }
void Out::SetNumber(double v) { J(node_) = v; }  // dump() writes a non-finite double as null
void Out::SetText(std::string_view v) { J(node_) = std::string(v); }
void Out::SetArray() { J(node_) = Json::array(); }
// A null node becomes an array here. Growing the array can move its elements, which invalidates
// Out handles taken from earlier Append calls.
Out Out::Append() { return Out(N(J(node_).emplace_back())); }
void Out::SetObject() { J(node_) = Json::object(); }
Out Out::Member(const char* name) { return Out(N(J(node_)[name])); }

struct JsonDocument::Impl {
  Json root;
};

JsonDocument::JsonDocument() : impl_(std::make_unique<Impl>()) {}
JsonDocument::~JsonDocument() = default;

bool JsonDocument::Parse(std::string_view text, std::string_view what) {
  // With exceptions off, bad text yields a discarded value instead of a throw. The previous root
  // is already gone by then, so it is reset to plain null below.
  impl_->root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!impl_->root.is_discarded()) return true;
  impl_->root = nullptr;
  std::string line = "JSON: malformed text";
  if (!what.empty()) line.append(" in \"").append(what).append("\"");
  Log::Error(line + "; nothing read");
  return false;
}

std::string JsonDocument::Dump() const {
  // Compact, on one line. Invalid UTF-8 in a string is written as the replacement character, where
  // the default handler would throw.
  return impl_->root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

In JsonDocument::root() const { return In(N(impl_->root)); }
Out JsonDocument::root() { return Out(N(impl_->root)); }

// Returns false in every case, so a caller can log and fail in one statement. An empty path means
// the whole text was of the wrong type.
bool Refuse(std::string_view path, std::string_view expected) {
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

}  // namespace ff::json_detail
