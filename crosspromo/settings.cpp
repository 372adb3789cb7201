#include "crosspromo/settings.h"

#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "core/content_reader.h"
#include "platform/app.h"
#include "platform/log.h"

namespace VexoAds {

namespace {

using nlohmann::json;

constexpr const char* kFile = "crosspromo.json";

bool Unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Every field of this file is required: Object checks that all are there.
class Reader : public Script::ContentFileReader {
 public:
  using ContentFileReader::ContentFileReader;

  bool Object(const json& obj, const std::string& field, std::initializer_list<const char*> fields) {
    return ContentFileReader::Object(obj, field, fields) && HasAll(obj, field, fields);
  }

  bool Text(const json& obj, const char* name, std::string* out) {
    return String(obj, "", name, true, false, out);
  }

  // Empty, or "http://" / "https://" and a host with an optional port: the request's path is
  // the game's, so the address may not bring one of its own (a trailing "/" is dropped).
  bool Server(const json& obj, const char* name, std::string* out) {
    std::string s;
    if (!Text(obj, name, &s)) return false;
    if (s.empty()) {
      out->clear();
      return true;
    }
    const size_t scheme = s.find("://");
    const std::string head = scheme == std::string::npos ? "" : s.substr(0, scheme);
    if (head != "http" && head != "https")
      return Fail(name, "\"" + s + "\" is not an http:// or https:// address");
    while (s.size() > scheme + 3 && s.back() == '/') s.pop_back();
    const std::string host = s.substr(scheme + 3);
    if (host.empty() || host == "/") return Fail(name, "\"" + s + "\" names no host");
    for (char c : host)
      if (!Unreserved(c) && c != ':' && c != '[' && c != ']')
        return Fail(name, "\"" + s + "\": only the scheme and the host (and a port) are given here, no path, " +
                              "query or spaces");
    *out = s;
    return true;
  }

  // Only characters a query value carries as they are.
  bool Id(const json& obj, const char* name, bool className, std::string* out) {
    std::string s;
    if (!Text(obj, name, &s)) return false;
    for (char c : s)
      if (!(Unreserved(c) || (className && c == '$')))
        return Fail(name, "\"" + s + "\" may hold only letters, digits and - . _ ~" + (className ? " $" : ""));
    *out = s;
    return true;
  }
};

}  // namespace

bool LoadSettings(const std::string& dir, Settings* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  err->clear();
  Reader r((std::filesystem::path(dir) / kFile).string(), err);
  json doc;
  if (!r.Parse(&doc) || !r.Object(doc, "", {"server", "publisherId", "advertisingIdProvider", "UIAds"}))
    return false;
  Settings s;
  const bool ok = r.Server(doc, "server", &s.server) && r.Id(doc, "publisherId", false, &s.publisherId) &&
                  r.Id(doc, "advertisingIdProvider", true, &s.advertisingIdProvider) &&
                  r.ReadSection(doc.at("UIAds"), "UIAds", &s.panel);
  if (!ok) return false;
  // Ads the server cannot credit to anyone are not asked for.
  if (s.Enabled() && s.publisherId.empty()) return r.Fail("publisherId", "must not be empty when a server is set");
  if (out) *out = std::move(s);
  return true;
}

bool CheckSettings(const std::string& dir, std::string* error) { return LoadSettings(dir, nullptr, error); }

bool LoadAndInstallSettings() { return Script::LoadAndInstall<Settings>(LoadSettings, InstallSettings); }

}  // namespace VexoAds
