#include "platform/ad_sdk.h"

#include <mutex>
#include <vector>

#include "platform/log.h"
#include "platform/main_thread.h"

namespace ff {

// What a queued event needs once it lands: the handlers, and the poster of their world. The
// poster is the only part another thread reads, so only it is locked.
struct AdSdk::Shared {
  std::mutex posterMutex;
  MainThreadPoster poster;
  bool bound = false;
  std::vector<Handler> handlers[kAdEventKinds];
};

namespace {

AdSdk*& InstalledSlot() {
  static AdSdk* sdk = nullptr;
  return sdk;
}

}  // namespace

AdSdk::AdSdk() : shared_(std::make_shared<Shared>()) {}

AdSdk::~AdSdk() = default;

void AdSdk::Subscribe(AdEventKind kind, Handler handler) {
  const auto i = static_cast<size_t>(kind);
  if (i >= static_cast<size_t>(kAdEventKinds) || !handler) return;
  {
    std::lock_guard<std::mutex> lock(shared_->posterMutex);
    if (!shared_->bound) {
      shared_->poster = MainThreadPoster::Current();
      shared_->bound = true;
    }
  }
  shared_->handlers[i].push_back(std::move(handler));
}

void AdSdk::UnsubscribeAll() {
  for (auto& list : shared_->handlers) list.clear();
}

void AdSdk::Raise(AdEvent event) {
  MainThreadPoster poster;
  {
    std::lock_guard<std::mutex> lock(shared_->posterMutex);
    if (!shared_->bound) {
      Log::Info("ad sdk: an event came before anything listened; dropped");
      return;
    }
    poster = shared_->poster;
  }
  std::weak_ptr<Shared> weak = shared_;
  poster.Post([weak, event = std::move(event)] {
    auto shared = weak.lock();
    if (!shared) return;  // the SDK has gone
    const auto i = static_cast<size_t>(event.kind);
    if (i >= static_cast<size_t>(kAdEventKinds)) return;
    // By index: a handler may subscribe another one while it runs.
    auto& list = shared->handlers[i];
    for (size_t h = 0; h < list.size(); ++h) {
      Handler fn = list[h];  // the handler may drop every handler while it runs
      fn(event);
    }
  });
}

AdSdk* AdSdks::Installed() { return InstalledSlot(); }
void AdSdks::Install(AdSdk* sdk) { InstalledSlot() = sdk; }

}  // namespace ff
