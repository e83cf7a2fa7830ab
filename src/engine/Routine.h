#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "common/Coroutine.h"

// Resumable routines on the frame loop, written as C++20 coroutines:
//   Routine Deal() { for (...) { ...; co_await WaitSeconds(0.1f); } }
// A routine runs synchronously up to its first wait when it is started.
// A wait of s seconds resumes in the first later frame whose game time has
// reached the wake time. A stopped routine never runs again.
// A wait for a callback (an animation's completion, say) resumes inside that
// callback, at the point of the frame where a plain callback would have run.

using RoutineHandle = uint64_t;  // 0 names no routine

struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
};
struct WaitNextFrame {};
// Hands `start` a callback and suspends until it is called. A callback called
// before `start` returns does not suspend; one called after the routine was
// stopped, or a second time, does nothing.
struct WaitCallback {
  std::function<void(std::function<void()> done)> start;
};

class RoutineScheduler;

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    RoutineHandle id = 0;
    double wakeTime = 0;
    uint64_t suspendFrame = 0;
    bool waitingCallback = false;  // resumed by its callback, not by the clock

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    struct Awaiter {
      promise_type* p;
      double seconds;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) noexcept;
      void await_resume() const noexcept {}
    };
    struct CallbackAwaiter {
      promise_type* p;
      std::function<void(std::function<void()>)> start;
      bool await_ready() const noexcept { return false; }
      bool await_suspend(std::coroutine_handle<>);
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitSeconds w) { return Awaiter{this, w.seconds}; }
    Awaiter await_transform(WaitNextFrame) { return Awaiter{this, 0}; }
    CallbackAwaiter await_transform(WaitCallback w) { return CallbackAwaiter{this, std::move(w.start)}; }
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  std::coroutine_handle<promise_type> handle_{};
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  RoutineHandle Start(Routine routine);
  void Stop(RoutineHandle handle);
  bool IsRunning(RoutineHandle handle) const;
  size_t Count() const { return entries_.size(); }

  // Resumes every routine whose wait has elapsed by `now`, in start order.
  void Resume(double now, uint64_t frame);
  std::optional<double> NextWakeTime() const;

  double now = 0;
  uint64_t frame = 0;

 private:
  struct Entry {
    std::coroutine_handle<Routine::promise_type> h;
    bool stopped = false;
    bool running = false;
  };
  friend struct Routine::promise_type::CallbackAwaiter;
  void RunEntry(RoutineHandle id);
  // Resumes a routine whose callback has come, unless it was stopped meanwhile.
  void ResumeWaiting(RoutineHandle id);
  // By handle, which is start order.
  std::map<RoutineHandle, Entry> entries_;
  RoutineHandle next_ = 1;
};
