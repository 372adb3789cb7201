#pragma once
// Work handed to the frame loop from other threads (SDK callbacks, start-up checks). Each world
// has its own queue: a posted callable runs on the main thread at the timers step of that
// world's next frame, in posting order, and never in another world. Nothing from another thread
// touches game state directly.
//
// Take a poster on the main thread and hand it to the worker:
//   auto post = ff::MainThreadPoster::Current();
//   std::thread([post] { ...; post([] { /* back on the main thread, in that world */ }); });
#include <functional>
#include <memory>

namespace ff {

class World;
struct MainThreadQueueState;

class MainThreadPoster {
 public:
  /// A poster bound to no world: every Post is dropped with a log line. Any thread.
  MainThreadPoster() = default;
  /// A poster bound to the current world, or bound to none (with a log line) outside any world. Main thread only.
  static MainThreadPoster Current();
  /// A poster bound to world. Main thread only.
  static MainThreadPoster Of(World& world);

  /// Queues fn for the bound world's next frame; dropped with a log line if that world is gone. Any thread.
  void Post(std::function<void()> fn) const;
  /// Same as Post. Any thread.
  void operator()(std::function<void()> fn) const { Post(std::move(fn)); }
  /// True while the bound world is alive (it may be gone by the time a post lands). Any thread.
  bool alive() const;

 private:
  std::shared_ptr<MainThreadQueueState> state_;  // copies share it; the world closes it when torn down
};

/// Posts fn to the current world. Main thread only: elsewhere, or outside any world, fn is dropped with a log line.
void PostToMainThread(std::function<void()> fn);
/// Runs what was posted to world before this call; world's frame calls it at the timers step. Main thread only.
void RunMainThreadQueue(World& world);

}  // namespace ff
