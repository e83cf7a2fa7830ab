#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Work handed to the main thread from any thread; the frame loop drains it in
// a later frame, never inside the call that queued it.
class MainThreadDispatcher {
 public:
  static MainThreadDispatcher& Instance();
  void Enqueue(std::function<void()> action);
  void Drain();  // main thread only
  size_t Pending();
  void Clear();

 private:
  std::mutex mutex_;
  std::atomic<bool> queued_{false};  // lets an empty drain skip the lock
  std::vector<std::function<void()>> queue_;
};
