#pragma once
// Rewarded videos held until the test answers them: watched to the end, none ready, or closed
// before the reward. Install
// plugs it into the ad facade as a started SDK would; the facade's class-level slots are reset by
// the fixtures' FreshProgram.
#include <utility>
#include <vector>

#include "ads/ad_manager.h"

namespace fftest {

struct HeldVideos {
  struct Request {
    Monetize::AdManager::Callback reward, notReady, closed;
  };
  std::vector<Request> requests;
  bool ready = true;  // what IsRvReady answers: a video button unlocks while it is true
  void Install() {
    Monetize::AdManager::IsInitialized = true;
    Monetize::AdManager::IsRvFunc = [this] { return ready; };
    Monetize::AdManager::ShowRvAction = [this](Monetize::AdManager::Callback r, Monetize::AdManager::Callback n,
                                               Monetize::AdManager::Callback c) {
      requests.push_back({std::move(r), std::move(n), std::move(c)});
    };
  }
  void Watch(size_t i = 0) {
    if (auto cb = std::move(requests.at(i).reward)) cb();
  }
  void NoneReady(size_t i = 0) {
    if (auto cb = std::move(requests.at(i).notReady)) cb();
  }
  void CloseEarly(size_t i = 0) {
    if (auto cb = std::move(requests.at(i).closed)) cb();
  }
};

}  // namespace fftest
