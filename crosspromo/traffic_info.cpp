/*
 * Turns the host's device and app facts into query-ready text, read afresh at the call so later
 * changes show; the advertising id comes from VexoManager and skips the escaping.
 */
#include "crosspromo/traffic_info.h"

#include "crosspromo/request.h"
#include "crosspromo/vexo_manager.h"
#include "platform/system.h"

namespace VexoAds {

std::string TrafficInfo::Idfa() { return VexoManager::GetGaid(); }
std::string TrafficInfo::OS() { return UrlEncode(ff::System::Facts().os); }
std::string TrafficInfo::DeviceModel() { return UrlEncode(ff::System::Facts().model); }
std::string TrafficInfo::DeviceId() { return UrlEncode(ff::System::Facts().deviceId); }
std::string TrafficInfo::AppName() { return UrlEncode(ff::System::Facts().productName); }
std::string TrafficInfo::AppVersion() { return UrlEncode(ff::System::Facts().version); }
std::string TrafficInfo::Bundle() { return UrlEncode(ff::System::Facts().packageId); }
// The result must not be escaped again: "%" is not a kept character, so "%20" would become
// "%2520".
std::string TrafficInfo::UrlEncode(std::string_view param) { return UriEscape(param); }

}  // namespace VexoAds
