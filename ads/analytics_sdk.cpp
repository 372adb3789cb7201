/*
 * Sends the events of both services to the log and to events.jsonl, and tests whether that file
 * can be opened. TrackEvent and LogEvent only pick out a name and a value; WriteLine does the
 * output, opening and closing the file for each event so that no handle stays open between calls.
 * Events are written whether or not the started flag is set.
 */
#include "ads/analytics_sdk.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/app.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace Tracking {

namespace {

// The log comes first, so an event still shows there when the file cannot be opened; the file line
// is then skipped.
void WriteLine(std::string_view sdk, const std::string& name, const std::string& value) {
  nlohmann::json line = {
      {"sdk", sdk}, {"name", name}, {"value", value}, {"time", ff::Clock::Now().ToIso()}};
  // Names and values are the game's own texts, but keep a stray byte from aborting the dump.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  ff::Log::Info(std::string("event ") + text);
  if (std::FILE* f = std::fopen(EventsFilePath().c_str(), "a")) {
    std::fputs(text.c_str(), f);
    std::fputc('\n', f);
    std::fflush(f);
    std::fclose(f);
  }
}

}  // namespace

std::string EventsFilePath() { return (std::filesystem::path(ff::App::DataDir()) / "events.jsonl").string(); }

void AttributionSdk::TrackEvent(const std::string& eventName, const std::map<std::string, std::string>& values) {
  // The game sends one entry, keyed by the event's own name.
  auto it = values.find(eventName);
  // Without an entry under the event's own name the event is still written, with an empty value.
  WriteLine("attribution", eventName, it != values.end() ? it->second : std::string());
}

void AnalyticsSdk::LogEvent(const std::string& eventName, const std::string& /*parameterName*/,
                            const std::string& value) {
  WriteLine("analytics", eventName, value);
}

// Append mode creates a missing file and keeps the lines of an existing one, but the folder must
// already exist. The error_code form reports a failed lookup as false instead of throwing.
AnalyticsSdk::DependencyStatus AnalyticsSdk::CheckAndFixDependencies(const std::string& dataDir) {
  std::error_code ec;
  const std::filesystem::path dir(dataDir);
  if (!std::filesystem::is_directory(dir, ec)) return DependencyStatus::UnavailableMissing;
  std::FILE* f = std::fopen((dir / "events.jsonl").string().c_str(), "a");
  if (!f) return DependencyStatus::UnavailableOther;
  std::fclose(f);
  return DependencyStatus::Available;
}

std::string_view AnalyticsSdk::StatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

// The flag is atomic because FirebaseManager calls this from its worker thread.
void AnalyticsSdk::DefaultInstance() { started.store(true); }

}  // namespace Tracking
