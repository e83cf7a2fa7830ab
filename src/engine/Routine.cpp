/*
 * Drives coroutines from the frame clock or from callbacks. Start takes over the coroutine and
 * runs it to its first wait, which records in the promise when it may go on or that a callback
 * will resume it. Resume continues those whose time has come. The scheduler owns the coroutines in
 * its table and destroys them once they finish or are stopped.
 */
#include "engine/Routine.h"

#include <memory>
#include <vector>

namespace {
// Absorbs rounding in summed frame times, so a wake time missed by less than this does not cost
// another frame.
constexpr double kTimeEpsilon = 1e-7;
}

void Routine::promise_type::Awaiter::await_suspend(std::coroutine_handle<>) noexcept {
  p->wakeTime = p->scheduler->now + seconds;
  // Makes even a wait of zero seconds last until a later frame.
  p->suspendFrame = p->scheduler->frame;
}

bool Routine::promise_type::CallbackAwaiter::await_suspend(std::coroutine_handle<>) {
  struct Pending {
    RoutineScheduler* scheduler;
    RoutineHandle id;
    bool suspended = false;
    bool called = false;
  };
  // Shared, because the callback can outlive the coroutine once the routine is stopped; it
  // therefore keeps the id and not the promise. The scheduler itself must outlive a callback that
  // can still resume a routine.
  auto pending = std::make_shared<Pending>(Pending{p->scheduler, p->id});
  p->waitingCallback = true;
  start([pending] {
    if (pending->called) return;
    pending->called = true;
    if (pending->suspended) pending->scheduler->ResumeWaiting(pending->id);
  });
  if (pending->called) {
    p->waitingCallback = false;
    return false;  // called at once: go straight on
  }
  pending->suspended = true;
  return true;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& [id, e] : entries_)
    if (e.h) e.h.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine) {
  auto h = routine.Release();
  // A valid routine gets an id even if it ends during its first run; IsRunning then reports false.
  if (!h) return 0;
  h.promise().scheduler = this;
  RoutineHandle id = next_++;
  h.promise().id = id;
  entries_[id] = Entry{h};
  RunEntry(id);
  return id;
}

void RoutineScheduler::RunEntry(RoutineHandle id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  Entry& e = it->second;  // map entries stay put while the routine starts or stops others
  e.running = true;
  e.h.resume();
  e.running = false;
  // Destruction waits until resume has returned, as a coroutine must not be destroyed while it
  // executes.
  if (e.h.done() || e.stopped) {
    e.h.destroy();
    entries_.erase(it);
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  auto it = entries_.find(handle);
  if (it == entries_.end()) return;
  if (it->second.running) {
    it->second.stopped = true;  // destroyed when it suspends
    return;
  }
  it->second.h.destroy();
  entries_.erase(it);
}

void RoutineScheduler::ResumeWaiting(RoutineHandle id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  Entry& e = it->second;
  if (e.stopped || e.running || !e.h.promise().waitingCallback) return;
  e.h.promise().waitingCallback = false;
  RunEntry(id);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  auto it = entries_.find(handle);
  return it != entries_.end() && !it->second.stopped;
}

void RoutineScheduler::Resume(double t, uint64_t f) {
  now = t;
  frame = f;
  // Listed first: a resumed routine may start or stop others.
  std::vector<RoutineHandle> due;
  for (const auto& [id, e] : entries_) {
    const auto& p = e.h.promise();
    if (!e.stopped && !p.waitingCallback && p.suspendFrame < f && p.wakeTime <= t + kTimeEpsilon) due.push_back(id);
  }
  for (RoutineHandle id : due) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.stopped) continue;
    RunEntry(id);
  }
}

std::optional<double> RoutineScheduler::NextWakeTime() const {
  std::optional<double> best;
  for (const auto& [id, e] : entries_) {
    // A callback has no known time. A routine waiting for the next frame reports the time at which
    // it suspended, which is already due.
    if (e.stopped || e.h.promise().waitingCallback) continue;
    double w = e.h.promise().wakeTime;
    if (!best || w < *best) best = w;
  }
  return best;
}
