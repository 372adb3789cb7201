#pragma once
// The house-ad panel's settings, read from crosspromo.json in the content folder:
//   server                 scheme and host (and port) of the ad server, e.g. "https://ads.example.com";
//                          empty switches the panel off: no request is ever made
//   publisherId            our id with the ad server (letters, digits, "-._~"); needed with a server
//   advertisingIdProvider  name of the advertising-id provider to ask (crosspromo/advertising_id.h);
//                          empty: the request carries no advertising id
//   UIAds                  the panel's editor values: width, height (the placement size sent to
//                          the server), isDebug, autoShow, autoHide
// Validated like the rest of the content: a wrong type, a missing or unknown field, or a value
// out of range refuses the file with one line naming it and the field.
#include <memory>
#include <string>

#include "core/content_section.h"
#include "core/content_slot.h"

namespace VexoAds {

// The panel's editor values ("UIAds"), declared once: UIAds holds them as they are read. The
// placement is a size in the page's pixels: a banner of 2000 would be wider than any screen the
// server lays pages out for.
#define FF_PANEL_FIELDS(X)                                                              \
  X(int, width, 320, Script::IntIn(1, 2000), "placement width sent to the server")    \
  X(int, height, 50, Script::IntIn(1, 2000), "placement height sent to the server")   \
  X(bool, isDebug, false, Script::Flag(), "toasts each result, the request's address") \
  X(bool, autoShow, true, Script::Flag(), "enabled: load, then show")                  \
  X(bool, autoHide, true, Script::Flag(), "disabled: hide")

struct PanelSettings {
  FF_CONTENT_SECTION(FF_PANEL_FIELDS)
};

// Empty, or "http://" / "https://" and a host with an optional port: the request's path is the
// game's, so the address may not bring one of its own (a trailing "/" is dropped). False with
// the reason in *why.
bool CheckServer(std::string* address, std::string* why);
// Only characters a query value carries as they are (and "$" in a class name).
bool CheckId(const std::string& id, bool className, std::string* why);

struct ServerRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, std::string* out) const {
    std::string s, why;
    if (!r.StringValue(v, at, false, &s)) return false;
    if (!CheckServer(&s, &why)) return r.Fail(at, why);
    *out = s;
    return true;
  }
};
struct IdRule {
  bool className;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, std::string* out) const {
    std::string s, why;
    if (!r.StringValue(v, at, false, &s)) return false;
    if (!CheckId(s, className, &why)) return r.Fail(at, why);
    *out = s;
    return true;
  }
};

// crosspromo.json's top level; the panel's values are "UIAds", held as panel.
#define FF_PROMO_FIELDS(X)                                                                                  \
  X(std::string, server, "server", "", VexoAds::ServerRule{}, "the ad server; empty: no request is made")   \
  X(std::string, publisherId, "publisherId", "", VexoAds::IdRule{false}, "our id with the ad server")       \
  X(std::string, advertisingIdProvider, "advertisingIdProvider", "", VexoAds::IdRule{true},                 \
    "the advertising-id provider to ask; empty: none")                                                      \
  X(PanelSettings, panel, "UIAds", {}, Script::Section(), "the panel's editor values")

struct Settings {
  FF_CONTENT_KEYED_SECTION(FF_PROMO_FIELDS)

  // A server is set: the panel asks it for ads.
  bool Enabled() const { return !server.empty(); }
};

// Reads and validates dir/crosspromo.json. On failure *error holds the one line to show.
bool LoadSettings(const std::string& dir, Settings* out, std::string* error);
bool CheckSettings(const std::string& dir, std::string* error);

// The settings in force; null until installed (the panel then makes no request).
inline void InstallSettings(std::shared_ptr<const Settings> settings) {
  Script::ContentSlot<Settings>::Install(std::move(settings));
}
inline const Settings* InstalledSettings() { return Script::ContentSlot<Settings>::Get(); }
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallSettings();

}  // namespace VexoAds
