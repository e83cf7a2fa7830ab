#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Work handed to the main thread from any thread; the frame loop drains it in
// a later frame, never inside the call that queued it. It is the one way a
// worker's result reaches the game, so it is also what wakes a loop asleep
// waiting for events: the front end installs a wake-up that ends that wait.
class MainThreadDispatcher {
 public:
  static MainThreadDispatcher& Instance();
  void Enqueue(std::function<void()> action);
  void Drain();  // main thread only
  size_t Pending();
  void Clear();
  // Called, from the queuing thread, whenever the queue stops being empty;
  // nothing (the default) for a loop that never sleeps. The loop looks at
  // Pending() before each wait, so one wake-up per filling is enough.
  void SetWakeUp(std::function<void()> wakeUp);

 private:
  std::mutex mutex_;
  std::atomic<bool> queued_{false};  // lets an empty drain skip the lock
  std::vector<std::function<void()>> queue_;
  std::function<void()> wakeUp_;
};
