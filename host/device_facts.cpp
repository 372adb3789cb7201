/*
 * Gathers the facts the host reports about the machine from uname and two small text files.
 * ReadDeviceFacts asks one function for the system and one for the model, then adds the fixed
 * names and the build's version. An unreadable file counts as empty text, so a missing source
 * leads to the next fallback and not to an error.
 */
#include "host/device_facts.h"

#include <sys/utsname.h>

#include <fstream>
#include <string_view>

#ifndef FF_VERSION
#define FF_VERSION "0.0.0"
#endif

namespace ff::host {

namespace {

std::string Trim(std::string s) {
  const char* space = " \t\r\n";
  const size_t a = s.find_first_not_of(space);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(space) - a + 1);
}

// A value of os-release: quoted or not, with its backslash escapes.
std::string Unquote(std::string v) {
  v = Trim(std::move(v));
  if (v.size() < 2 || (v.front() != '"' && v.front() != '\'') || v.back() != v.front()) return v;
  std::string out;
  // The bounds leave out both quotes. A backslash is dropped only when another character follows
  // it inside the quotes, so one standing right before the closing quote is kept.
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if (v[i] == '\\' && i + 2 < v.size()) ++i;
    out += v[i];
  }
  return out;
}

// Firmware that was never filled in names no model.
bool Placeholder(std::string_view s) {
  for (std::string_view p : {"To be filled by O.E.M.", "System Product Name", "Default string", "None", "Not Specified"})
    if (s == p) return true;
  return false;
}

}  // namespace

std::string OsDescription(const std::string& osReleasePath) {
  std::string kernel;
  utsname u{};
  if (uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release;
  std::string pretty, name, version;
  std::ifstream in(osReleasePath);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    // An empty line has no '=', so the first test settles it before front(), which needs a
    // non-empty string.
    if (eq == std::string::npos || line.front() == '#') continue;
    const std::string key = Trim(line.substr(0, eq));
    if (key == "PRETTY_NAME")
      pretty = Unquote(line.substr(eq + 1));
    else if (key == "NAME")
      name = Unquote(line.substr(eq + 1));
    else if (key == "VERSION")
      version = Unquote(line.substr(eq + 1));
  }
  // Trim removes the joining space when a part is missing: "Debian" with no version stays
  // "Debian", and two empty parts stay empty.
  if (pretty.empty()) pretty = Trim(name + " " + version);
  if (kernel.empty()) return pretty.empty() ? "Linux" : pretty;
  return pretty.empty() ? kernel : kernel + " (" + pretty + ")";
}

std::string DeviceModel(const std::string& productNamePath) {
  std::string model;
  {
    std::ifstream in(productNamePath);
    std::getline(in, model);
  }
  model = Trim(model);
  if (!model.empty() && !Placeholder(model)) return model;
  utsname u{};
  return std::string("Desktop ") + (uname(&u) == 0 ? u.machine : "computer");
}

DeviceFacts ReadDeviceFacts(const FactSources& from) {
  DeviceFacts f;
  f.os = OsDescription(from.osRelease);
  f.model = DeviceModel(from.productName);
  f.productName = kProductName;
  f.packageId = kPackageId;
  f.version = FF_VERSION;
  return f;
}

}  // namespace ff::host
