#include "ads/firebase_manager.h"

#include <string>

#include "ads/analytics_sdk.h"
#include "platform/app.h"
#include "platform/log.h"

namespace Tracking {

void FirebaseManager::Awake() {
  if (check_.valid()) return;
  // The worker gets its own copy of the folder: it reads nothing the frame loop writes.
  check_ = std::async(std::launch::async, [dataDir = ff::App::DataDir()] {
    const auto status = AnalyticsSdk::CheckAndFixDependencies(dataDir);
    if (status == AnalyticsSdk::DependencyStatus::Available) {
      AnalyticsSdk::DefaultInstance();
    } else {
      ff::Log::Error("Could not resolve all analytics SDK dependencies: " +
                     std::string(AnalyticsSdk::StatusName(status)));
    }
  });
}

void FirebaseManager::WaitForCheck() {
  if (check_.valid()) check_.wait();
}

FirebaseManager::~FirebaseManager() { WaitForCheck(); }

}  // namespace Tracking
