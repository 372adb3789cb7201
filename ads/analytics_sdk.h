#pragma once
// The two event services as this host provides them: each appends every event it receives as
// one JSON line {"sdk", "name", "value", "time"} to events.jsonl in the data folder, flushed at
// once, and logs it. "time" is the game clock's local date and time.
#include <atomic>
#include <map>
#include <string>
#include <string_view>

namespace Tracking {

// The attribution SDK: in-app events with a map of values.
class AttributionSdk {
 public:
  static void TrackEvent(const std::string& eventName, const std::map<std::string, std::string>& values);
};

// The analytics SDK: events with one named text parameter.
class AnalyticsSdk {
 public:
  enum class DependencyStatus { Available, UnavailableMissing, UnavailableOther };
  // Whether the SDK can run here: its event file in dataDir can be written.
  static DependencyStatus CheckAndFixDependencies(const std::string& dataDir);
  static std::string_view StatusName(DependencyStatus s);
  // Requesting the default app instance starts the SDK.
  static void DefaultInstance();
  static bool Started() { return started.load(); }

  static void LogEvent(const std::string& eventName, const std::string& parameterName, const std::string& value);

  inline static std::atomic<bool> started{false};
};

// events.jsonl in the data folder.
std::string EventsFilePath();

}  // namespace Tracking
