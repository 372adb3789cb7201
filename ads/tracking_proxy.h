#pragma once
// The one sink of analytics events. Every event goes to both outside services, the attribution
// SDK and the analytics SDK, with its name and value exactly as given.
#include <string>

namespace Tracking {

class TrackingProxy {
 public:
  static void Track(const std::string& eventName, const std::string& value);
};

}  // namespace Tracking
