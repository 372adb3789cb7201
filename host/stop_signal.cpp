#include "host/stop_signal.h"

#include <signal.h>

#include <atomic>

namespace ff::host {
namespace {

std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnHostStopSignal(int) { g_stop.store(true, std::memory_order_relaxed); }

}  // namespace

void CatchStopSignals() {
  struct sigaction sa = {};
  sa.sa_handler = OnHostStopSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a host blocked reading its script from stdin gets EINTR and goes on to quit.
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool StopSignalled() { return g_stop.load(std::memory_order_relaxed); }

}  // namespace ff::host
