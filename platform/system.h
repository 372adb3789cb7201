#pragma once
// The device outside the game: opening an address in the system's browser, the clipboard, and
// the facts about the device and the app. The host plugs in a backend that reaches the real
// system; without one (headless runs, tests) an opened address is logged and recorded, never
// launched, and the clipboard is kept in memory. Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace ff {

class SystemBackend {
 public:
  virtual ~SystemBackend() = default;
  /// Hands an http(s) address to the system; false if it could not.
  virtual bool OpenURL(const std::string& url) = 0;
  virtual void SetClipboard(const std::string& text) = 0;
};

struct DeviceFacts {
  std::string os;           // operating system description, e.g. "Linux 6.1 (Debian 12)"
  std::string model;        // device model
  std::string deviceId;     // random id made at first start, kept in the save
  std::string productName;  // "Fleetforge"
  std::string packageId;    // reverse-domain id of the app
  std::string version;      // from the build
};

class System {
 public:
  /// Only http:// and https:// addresses (scheme case-insensitive, something after it) are
  /// opened; anything else is refused with a log line and false. Every address handed over is
  /// logged and recorded (OpenedURLs) before the backend, if any, gets it.
  static bool OpenURL(std::string_view url);
  /// Addresses handed over since the last ClearOpened, oldest first (tests).
  static const std::vector<std::string>& OpenedURLs();
  static void ClearOpened();

  static void SetClipboard(std::string_view text);
  /// The last text put on the clipboard through SetClipboard.
  static const std::string& Clipboard();

  /// Set by the host at start-up; empty fields until then.
  static const DeviceFacts& Facts();
  static void SetFacts(DeviceFacts facts);

  /// Not owned; must outlive its use, until SetBackend(nullptr).
  static void SetBackend(SystemBackend* backend);
};

}  // namespace ff
