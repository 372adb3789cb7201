#pragma once
// What the host tells the game about the device and the app (ff::System::Facts), read once at
// start-up: the operating system (uname, and the distribution's name from os-release), the
// machine's model (the firmware's product name when readable), the product name, the package id
// and the version the build was made as. The device id is not the host's: the game's save keeps
// it (Script::SaveManager::DeviceId), so it is left as it is.
#include <string>

#include "platform/system.h"

namespace ff::host {

inline constexpr const char* kProductName = "Fleetforge";
inline constexpr const char* kPackageId = "com.fleetforge.game";

// Where the facts are read from; tests point them at files of their own.
struct FactSources {
  std::string osRelease = "/etc/os-release";
  std::string productName = "/sys/class/dmi/id/product_name";
};

// "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"; without a readable os-release, the
// kernel alone.
std::string OsDescription(const std::string& osReleasePath);
// The product name, or "Desktop <machine>" (e.g. "Desktop x86_64") when it cannot be read or is
// a firmware placeholder.
std::string DeviceModel(const std::string& productNamePath);
// Every fact but the device id (empty here).
DeviceFacts ReadDeviceFacts(const FactSources& from = {});

}  // namespace ff::host
