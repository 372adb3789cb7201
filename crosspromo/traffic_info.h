#pragma once
// The device and app facts an ad request carries (ff::System::Facts, set by the host at
// start-up), escaped for the query; the advertising id as the provider gives it.
#include <string>
#include <string_view>

namespace VexoAds {

class TrafficInfo {
 public:
  static std::string Idfa();
  static std::string OS();
  static std::string DeviceModel();
  static std::string DeviceId();
  static std::string AppName();
  static std::string AppVersion();
  static std::string Bundle();

 private:
  static std::string UrlEncode(std::string_view param);
};

}  // namespace VexoAds
