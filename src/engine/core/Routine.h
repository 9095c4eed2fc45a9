// Timed routines: C++20 coroutines that run across frames.
//
//   Routine Blink() {
//     for (int i = 0; i < 3; ++i) { Toggle(); co_await WaitSeconds(0.2f); }
//   }
//   StartRoutine(Blink());
//
// A routine belongs to the behaviour that started it; stopping all of its
// routines, deactivating its object or destroying it ends them cleanly
// (the coroutine frame is freed, nothing after the pending wait runs).
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace engine {
namespace coro = std::experimental;
}
#endif
#include <exception>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { NextFrame, Seconds } kind = Kind::NextFrame;
  float seconds = 0;
};

struct Routine {
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    // Suspend at the start: the world runs the first step when it adopts it.
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle(h) {}
  Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle) handle.destroy();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle) handle.destroy();
  }
  Handle Release() { return std::exchange(handle, {}); }

  Handle handle;
};

// co_await WaitSeconds(s): resumes on the first frame whose game time has
// reached now + s (never in the same frame).
struct WaitSeconds {
  constexpr explicit WaitSeconds(float s) noexcept : seconds(s) {}  // spelled out for clang 14 (the web build)
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Kind::Seconds, seconds}; }
  void await_resume() const noexcept {}
};

// co_await NextFrame(): resumes in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Kind::NextFrame, 0}; }
  void await_resume() const noexcept {}
};

}  // namespace engine
