#include "engine/Dispatcher.h"

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  static MainThreadDispatcher d;
  return d;
}
void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
  queued_.store(true, std::memory_order_release);
}
void MainThreadDispatcher::Drain() {
  if (!queued_.load(std::memory_order_acquire)) return;
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
    queued_.store(false, std::memory_order_relaxed);
  }
  for (auto& a : batch) a();
}
size_t MainThreadDispatcher::Pending() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}
void MainThreadDispatcher::Clear() {
  std::lock_guard lock(mutex_);
  queue_.clear();
  queued_.store(false, std::memory_order_relaxed);
}
