/*
 * Reads crosspromo.json into a Settings and checks it before it is installed. The field rules in
 * the header call CheckServer and CheckId while the section is read; LoadSettings then adds the
 * one check that spans two fields. The result is handed over only after everything has passed, so
 * a failed load leaves the caller's settings as they were.
 */
#include "crosspromo/settings.h"

#include <filesystem>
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

}  // namespace

bool CheckServer(std::string* address, std::string* why) {
  std::string& s = *address;
  if (s.empty()) return true;
  const size_t scheme = s.find("://");
  // Without "://" head is empty and refused below, so past that test scheme is a real position.
  // The comparison is case-sensitive: "HTTPS" is refused.
  const std::string head = scheme == std::string::npos ? "" : s.substr(0, scheme);
  if (head != "http" && head != "https") {
    *why = "\"" + s + "\" is not an http:// or https:// address";
    return false;
  }
  while (s.size() > scheme + 3 && s.back() == '/') s.pop_back();
  const std::string host = s.substr(scheme + 3);
  if (host.empty() || host == "/") {
    *why = "\"" + s + "\" names no host";
    return false;
  }
  // Brackets let an IPv6 literal through; the colon serves both it and the port.
  for (char c : host)
    if (!Unreserved(c) && c != ':' && c != '[' && c != ']') {
      *why = "\"" + s + "\": only the scheme and the host (and a port) are given here, no path, query or spaces";
      return false;
    }
  return true;
}

// An empty id passes; LoadSettings refuses an empty publisherId when a server is set.
bool CheckId(const std::string& id, bool className, std::string* why) {
  for (char c : id)
    if (!(Unreserved(c) || (className && c == '$'))) {
      *why = "\"" + id + "\" may hold only letters, digits and - . _ ~" + (className ? " $" : "");
      return false;
    }
  return true;
}

bool LoadSettings(const std::string& dir, Settings* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  err->clear();
  Script::ContentFileReader r((std::filesystem::path(dir) / kFile).string(), err);
  json doc;
  Settings s;
  if (!r.Parse(&doc) || !r.ReadSection(doc, "", &s)) return false;
  // Ads the server cannot credit to anyone are not asked for.
  if (s.Enabled() && s.publisherId.empty()) return r.Fail("publisherId", "must not be empty when a server is set");
  // A null out means check only, which is how CheckSettings uses it.
  if (out) *out = std::move(s);
  return true;
}

bool CheckSettings(const std::string& dir, std::string* error) { return LoadSettings(dir, nullptr, error); }

bool LoadAndInstallSettings() { return Script::LoadAndInstall<Settings>(LoadSettings, InstallSettings); }

}  // namespace VexoAds
