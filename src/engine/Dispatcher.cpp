#include "engine/Dispatcher.h"

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  static MainThreadDispatcher d;
  return d;
}
void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
}
void MainThreadDispatcher::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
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
}
