#pragma once
// Routines: coroutines owned by a component and resumed by the frame loop's timer pass.
//   ff::Routine Lose() { co_await ff::WaitForSeconds(0.7f); ... }
//   StartRoutine(Lose());
#include <coroutine>
#include <exception>

namespace ff {

/// A routine: a coroutine owned by a component, resumed by the frame loop. Move-only; the
/// coroutine frame is freed with the Routine unless Component::StartRoutine took it.
class Routine {
 public:
  struct promise_type {
    double wakeTime = 0;  // game time at which to resume
    bool waitFrame = false;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;
  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();
  /// Hands the coroutine over; the caller then owns (and must destroy) the frame.
  Handle Release() { auto h = h_; h_ = {}; return h; }

 private:
  Handle h_{};
};

/// co_await WaitForSeconds(s): resume after s seconds of game (scaled) time, in the timer pass.
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}  // WaitForSeconds(0.7f) also with clang 14
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
/// co_await NextFrame(): resume in the timer pass of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace ff
