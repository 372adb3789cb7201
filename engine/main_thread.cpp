#include "platform/main_thread.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"

namespace ff {

// Shared by a world's queue and every poster bound to it; posters may outlive the world.
struct MainThreadQueueState {
  std::mutex mutex;
  std::vector<std::function<void()>> posted;
  bool open = true;  // false once the world is torn down
};

namespace {

// The world's side of its queue, one per world (a service of its table).
struct MainThreadQueue {
  std::shared_ptr<MainThreadQueueState> state = std::make_shared<MainThreadQueueState>();
  std::vector<std::function<void()>> running;  // main thread only; keeps its capacity

  MainThreadQueue() = default;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;
  ~MainThreadQueue() {
    std::vector<std::function<void()>> dropped;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->open = false;
      dropped.swap(state->posted);
    }
    if (!dropped.empty())
      Log::Info(std::to_string(dropped.size()) + " main-thread call(s) dropped: their world was torn down first");
  }
};

}  // namespace

MainThreadPoster MainThreadPoster::Current() {
  World* w = World::Current();
  if (!w) {
    Log::Error("MainThreadPoster::Current: no world on this thread; its posts will be dropped");
    return {};
  }
  return Of(*w);
}

MainThreadPoster MainThreadPoster::Of(World& world) {
  MainThreadPoster p;
  p.state_ = world.Service<MainThreadQueue>().state;
  return p;
}

void MainThreadPoster::Post(std::function<void()> fn) const {
  if (!fn) return;
  if (state_) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->open) {
      state_->posted.push_back(std::move(fn));
      return;
    }
  }
  Log::Error(state_ ? "main-thread call dropped: its world is gone"
                    : "main-thread call dropped: the poster is bound to no world");
  // fn is destroyed here, on the posting thread, with nothing run.
}

bool MainThreadPoster::alive() const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->open;
}

void PostToMainThread(std::function<void()> fn) {
  if (!fn) return;
  World* w = World::Current();  // a worker thread has none
  if (!w) {
    Log::Error("PostToMainThread: no world on this thread (post through a MainThreadPoster taken on the main "
               "thread); call dropped");
    return;
  }
  MainThreadPoster::Of(*w).Post(std::move(fn));
}

void RunMainThreadQueue(World& world) {
  MainThreadQueue* q = world.FindService<MainThreadQueue>();
  if (!q) return;  // nothing was ever posted to this world
  {
    std::lock_guard<std::mutex> lock(q->state->mutex);
    if (q->state->posted.empty()) return;
    q->running.swap(q->state->posted);
  }
  // A callable may post again; that lands in the next frame.
  for (size_t i = 0; i < q->running.size(); ++i) q->running[i]();
  q->running.clear();
}

}  // namespace ff
