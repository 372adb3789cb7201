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

namespace VexoAds {

struct PanelSettings {
  int width = 320;
  int height = 50;
  bool isDebug = false;
  bool autoShow = true;
  bool autoHide = true;
};

struct Settings {
  std::string server;
  std::string publisherId;
  std::string advertisingIdProvider;
  PanelSettings panel;

  // A server is set: the panel asks it for ads.
  bool Enabled() const { return !server.empty(); }
};

// Reads and validates dir/crosspromo.json. On failure *error holds the one line to show.
bool LoadSettings(const std::string& dir, Settings* out, std::string* error);
bool CheckSettings(const std::string& dir, std::string* error);

// The settings in force; null until installed (the panel then makes no request).
void InstallSettings(std::shared_ptr<const Settings> settings);
const Settings* InstalledSettings();
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallSettings();

}  // namespace VexoAds
