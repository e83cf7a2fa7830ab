/*
 * Producers append closures under the mutex, and Drain swaps the whole queue out and runs it in
 * order with the lock released. An action may therefore call Enqueue without deadlock; what it
 * adds waits for a later Drain.
 */
#include "engine/Dispatcher.h"

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  static MainThreadDispatcher d;
  return d;
}
void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(mutex_);
  const bool wasEmpty = queue_.empty();
  queue_.push_back(std::move(action));
  queued_.store(true, std::memory_order_release);
  // Under the lock, so that a wake-up being removed is never called after.
  if (wasEmpty && wakeUp_) wakeUp_();
}
void MainThreadDispatcher::Drain() {
  if (!queued_.load(std::memory_order_acquire)) return;
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
    // Cleared under the same lock as the swap, so an Enqueue cannot slip between them and have its
    // flag erased.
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
void MainThreadDispatcher::SetWakeUp(std::function<void()> wakeUp) {
  std::lock_guard lock(mutex_);
  wakeUp_ = std::move(wakeUp);
}
