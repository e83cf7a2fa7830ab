#include "engine/Routine.h"

#include <algorithm>
#include <memory>

namespace {
constexpr double kTimeEpsilon = 1e-7;
}

void Routine::promise_type::Awaiter::await_suspend(std::coroutine_handle<>) noexcept {
  p->wakeTime = p->scheduler->now + seconds;
  p->suspendFrame = p->scheduler->frame;
}

bool Routine::promise_type::CallbackAwaiter::await_suspend(std::coroutine_handle<>) {
  struct Pending {
    RoutineScheduler* scheduler;
    RoutineHandle id;
    bool suspended = false;
    bool called = false;
  };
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
  for (auto& e : entries_)
    if (e.h) e.h.destroy();
}

std::vector<RoutineScheduler::Entry>::iterator RoutineScheduler::FindEntry(RoutineHandle id) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, RoutineHandle key) { return e.id < key; });
  return it != entries_.end() && it->id == id ? it : entries_.end();
}

std::vector<RoutineScheduler::Entry>::const_iterator RoutineScheduler::FindEntry(RoutineHandle id) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, RoutineHandle key) { return e.id < key; });
  return it != entries_.end() && it->id == id ? it : entries_.end();
}

RoutineHandle RoutineScheduler::Start(Routine routine) {
  auto h = routine.Release();
  if (!h) return 0;
  h.promise().scheduler = this;
  RoutineHandle id = next_++;
  h.promise().id = id;
  entries_.push_back(Entry{id, h});
  RunEntry(id);
  return id;
}

void RoutineScheduler::RunEntry(RoutineHandle id) {
  auto it = FindEntry(id);
  if (it == entries_.end()) return;
  it->running = true;
  auto h = it->h;
  h.resume();
  // The routine may have started or stopped others: the entry may have moved.
  it = FindEntry(id);
  it->running = false;
  if (h.done() || it->stopped) {
    h.destroy();
    entries_.erase(it);
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  auto it = FindEntry(handle);
  if (it == entries_.end()) return;
  if (it->running) {
    it->stopped = true;  // destroyed when it suspends
    return;
  }
  it->h.destroy();
  entries_.erase(it);
}

void RoutineScheduler::ResumeWaiting(RoutineHandle id) {
  auto it = FindEntry(id);
  if (it == entries_.end() || it->stopped || it->running || !it->h.promise().waitingCallback) return;
  it->h.promise().waitingCallback = false;
  RunEntry(id);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  auto it = FindEntry(handle);
  return it != entries_.end() && !it->stopped;
}

void RoutineScheduler::Resume(double t, uint64_t f) {
  now = t;
  frame = f;
  // A routine resumed here could tick a nested frame; that one gets its own list.
  std::vector<RoutineHandle> due;
  due.swap(dueScratch_);
  due.clear();
  for (const Entry& e : entries_) {
    const auto& p = e.h.promise();
    if (!e.stopped && !p.waitingCallback && p.suspendFrame < f && p.wakeTime <= t + kTimeEpsilon) due.push_back(e.id);
  }
  for (RoutineHandle id : due) {
    auto it = FindEntry(id);
    if (it == entries_.end() || it->stopped) continue;
    RunEntry(id);
  }
  due.swap(dueScratch_);
}

std::optional<double> RoutineScheduler::NextWakeTime() const {
  std::optional<double> best;
  for (const Entry& e : entries_) {
    if (e.stopped || e.h.promise().waitingCallback) continue;
    double w = e.h.promise().wakeTime;
    if (!best || w < *best) best = w;
  }
  return best;
}
