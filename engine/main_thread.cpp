#include "platform/main_thread.h"

#include <mutex>
#include <vector>

namespace ff {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_posted;
std::vector<std::function<void()>> g_running;  // main thread only; keeps its capacity
}  // namespace

void PostToMainThread(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_posted.push_back(std::move(fn));
}

void RunMainThreadQueue() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_posted.empty()) return;
    g_running.swap(g_posted);
  }
  // A callable may post again; that lands in the next frame.
  for (auto& fn : g_running) fn();
  g_running.clear();
}

}  // namespace ff
