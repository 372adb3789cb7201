#pragma once
// Work handed to the frame loop from other threads (SDK callbacks, start-up checks). Posted
// callables run on the main thread at the next timers step of the frame loop, in posting order;
// nothing from another thread touches game state directly.
#include <functional>

namespace ff {

// Safe to call from any thread.
void PostToMainThread(std::function<void()> fn);
// Runs what has been posted so far; the frame loop calls this. Main thread only.
void RunMainThreadQueue();

}  // namespace ff
