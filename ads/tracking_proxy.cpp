/*
 * Wraps the value in a one-entry map keyed by the event name for attribution, then passes
 * analytics plain strings.
 */
#include "ads/tracking_proxy.h"

#include <map>

#include "ads/analytics_sdk.h"

namespace Tracking {

void TrackingProxy::Track(const std::string& eventName, const std::string& value) {
  const std::map<std::string, std::string> values{{eventName, value}};
  AttributionSdk::TrackEvent(eventName, values);
  AnalyticsSdk::LogEvent(eventName, eventName, value);
}

}  // namespace Tracking
