/*
 * Holds the pending reminders in memory, mirrors them to a JSON file and shows each through a
 * notifier when its time comes. The public calls only change the lists under mutex_ and ring
 * wake_; the timer thread, or a caller of RunPending, then takes the due and cleared entries out
 * under that lock and does the slow work with it released. runMutex_ is taken before mutex_. On
 * destruction the remaining reminders get session jobs, and the next start reads the file back as
 * inherited entries.
 */
#include "services/LocalReminders.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "services/LocalClients.h"

namespace fs = std::filesystem;

// ---------- log notifier ----------

std::optional<uint32_t> LogNotifier::Show(int id, const NotificationContent& content) {
  Debug::Log("reminder " + std::to_string(id) + ": " + content.title + ": " + content.text);
  return next_++;
}

void LogNotifier::Close(uint32_t handle) { Debug::Log("reminder notification " + std::to_string(handle) + " closed"); }

// ---------- scheduler ----------

LocalReminderScheduler::LocalReminderScheduler(std::string dataDir, std::shared_ptr<WallClock> clock,
                                               std::unique_ptr<DesktopNotifier> notifier, bool timerThread,
                                               std::unique_ptr<SessionScheduler> session)
    : dataDir_(std::move(dataDir)),
      clock_(clock ? std::move(clock) : WallClock::System()),
      notifier_(notifier ? std::move(notifier) : std::make_unique<LogNotifier>()),
      session_(std::move(session)) {
  // Load runs before the timer thread exists, so it fills pending_ and timersToStop_ without
  // taking mutex_.
  Load();
  if (timerThread) timer_ = std::thread([this] { TimerLoop(); });
}

LocalReminderScheduler::~LocalReminderScheduler() {
  if (timer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      // Set under mutex_ so the change cannot fall between the timer thread's test of stop_ and
      // its wait. The notification would then be missed and the join could last a full minute.
      stop_ = true;
    }
    wake_.notify_all();
    timer_.join();
  }
  // Whatever changed last reaches the disk before the process ends, with the
  // jobs that show the reminders still waiting.
  RunPending();
  // The run before this shows what is already due, so only later reminders get jobs. The run after
  // it writes the job names, without which the next start could not stop those jobs.
  HandOver();
  RunPending();
}

std::string LocalReminderScheduler::FilePath() const {
  return dataDir_.empty() ? std::string() : (fs::path(dataDir_) / kFileName).string();
}

void LocalReminderScheduler::Load() {
  const std::string path = FilePath();
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return;
  std::string text;
  const int err = ReadWholeFile(path, text, kMaxFileBytes);
  std::vector<Pending> loaded;
  if (err != 0) {
    Debug::LogWarning("reminders: " + path + " cannot be read (" + ReadFailureText(err, kMaxFileBytes) +
                      "); it will be replaced");
    // dirty_ stays false, so the unreadable file remains on disk until the next change writes the
    // list over it.
    return;
  }
  if (!Parse(text, loaded)) {
    Debug::LogWarning("reminders: " + path + " is not a reminder list; it will be replaced");
    return;
  }
  for (Pending& p : loaded) {
    p.inherited = true;
    // The last close's jobs are stopped (by the first RunPending), and the file forgets them.
    if (session_ && !p.timer.empty()) {
      // With a session scheduler the name moves out of the entry here. ShowHandedOver looks for
      // entries that still have one, so it finds a loaded reminder only in a scheduler built
      // without a session scheduler.
      timersToStop_.push_back(std::move(p.timer));
      p.timer.clear();
      dirty_ = true;
    }
  }
  pending_ = std::move(loaded);
}

// The inherited flag is left out because Load sets it on every entry it reads. Parse ignores
// dueLocal, so editing that field by hand changes nothing.
std::string LocalReminderScheduler::Serialize(const std::vector<Pending>& pending) const {
  Json::Value list = Json::Value::array();
  for (const Pending& p : pending) {
    Json::Value r = Json::Value::object();
    r["id"] = p.id;
    r["due"] = p.due;
    r["dueLocal"] = FormatCivil(clock_->ToLocal(p.due));  // for people reading the file
    r["title"] = p.content.title;
    r["text"] = p.content.text;
    r["color"] = {p.content.red, p.content.green, p.content.blue, p.content.alpha};
    r["sound"] = p.content.sound;
    r["vibration"] = p.content.vibration;
    r["lights"] = p.content.lights;
    r["soundName"] = p.content.soundName;
    r["largeIcon"] = p.content.largeIcon;
    r["channel"] = p.content.channel;
    r["actions"] = p.content.actions;
    r["repeats"] = p.content.repeats;
    if (!p.timer.empty()) r["timer"] = p.timer;
    list.push_back(std::move(r));
  }
  Json::Value root = Json::Value::object();
  root["reminders"] = std::move(list);
  return Json::Dump(root) + "\n";
}

namespace {
// A stored whole number within [lo, hi]. Anything else throws, refusing the
// file: a floating-point number like 1e300 must never be converted to an integer.
int64_t StoredInteger(const Json::Value& v, int64_t lo, int64_t hi) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    const auto i = v.get<int64_t>();
    if (i >= lo && i <= hi) return i;
  } else if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    // The comparison with hi is made unsigned, before the cast: 18446744073709551615 would
    // otherwise turn into -1. A negative hi is ruled out first because its own cast would give a
    // huge bound.
    if (hi >= 0 && u <= static_cast<uint64_t>(hi) && static_cast<int64_t>(u) >= lo) return static_cast<int64_t>(u);
  }
  throw std::out_of_range("not a whole number in range");
}

// Due times are milliseconds since 1970; this bound (year 33658) keeps the
// waits computed from them far from overflowing.
constexpr int64_t kLatestDue = 1'000'000'000'000'000;
}  // namespace

// All or nothing: entries gather in a local list, and one bad entry, such as a due of -1, refuses
// the whole text and leaves out untouched. An absent optional field takes a default, and a color
// that is not an array of four is ignored.
bool LocalReminderScheduler::Parse(const std::string& text, std::vector<Pending>& out) {
  std::optional<Json::Value> json = Json::Parse(text);
  if (!json || !json->is_object() || !json->contains("reminders") || !(*json)["reminders"].is_array()) return false;
  std::vector<Pending> list;
  try {
    for (const Json::Value& r : (*json)["reminders"]) {
      Pending p;
      p.id = static_cast<int>(StoredInteger(r.at("id"), INT32_MIN, INT32_MAX));
      p.due = StoredInteger(r.at("due"), 0, kLatestDue);
      NotificationContent& c = p.content;
      c.title = r.value("title", "");
      c.text = r.value("text", "");
      if (r.contains("color") && r["color"].is_array() && r["color"].size() == 4) {
        c.red = static_cast<uint8_t>(StoredInteger(r["color"][0], 0, 255));
        c.green = static_cast<uint8_t>(StoredInteger(r["color"][1], 0, 255));
        c.blue = static_cast<uint8_t>(StoredInteger(r["color"][2], 0, 255));
        c.alpha = static_cast<uint8_t>(StoredInteger(r["color"][3], 0, 255));
      }
      c.sound = r.value("sound", true);
      c.vibration = r.value("vibration", true);
      c.lights = r.value("lights", true);
      c.soundName = r.value("soundName", "");
      c.largeIcon = r.value("largeIcon", "");
      c.channel = r.value("channel", "");
      if (r.contains("actions")) c.actions = r["actions"].get<std::vector<std::string>>();
      c.repeats = r.value("repeats", false);
      p.timer = r.value("timer", "");
      list.push_back(std::move(p));
    }
  } catch (const std::exception&) {
    return false;
  }
  out = std::move(list);
  return true;
}

void LocalReminderScheduler::ScheduleOneTime(int id, int64_t delayMilliseconds, const NotificationContent& content) {
  {
    std::lock_guard lock(mutex_);
    // Scheduling replaces every entry with this id, inherited ones included, so a reminder from an
    // earlier run does not linger beside the new one.
    std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
    pending_.push_back({id, clock_->NowMilliseconds() + delayMilliseconds, content, false, ""});
    dirty_ = true;
  }
  wake_.notify_all();
}

void LocalReminderScheduler::Cancel(int id) {
  {
    std::lock_guard lock(mutex_);
    // Cancelling an unknown id leaves dirty_ alone and so causes no file write. A notification
    // already on screen is not touched; that takes ClearShown.
    if (std::erase_if(pending_, [id](const Pending& p) { return p.id == id; }) > 0) dirty_ = true;
  }
  wake_.notify_all();
}

// Only moves the handles to toClose_; the next run closes them. The clears_ count lets RunOnce
// notice a clear that came while its new handles were not yet in shown_.
void LocalReminderScheduler::ClearShown() {
  {
    std::lock_guard lock(mutex_);
    toClose_.insert(toClose_.end(), shown_.begin(), shown_.end());
    shown_.clear();
    ++clears_;
  }
  wake_.notify_all();
}

std::vector<LocalReminderScheduler::Pending> LocalReminderScheduler::PendingReminders() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

std::vector<uint32_t> LocalReminderScheduler::ShownHandles() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

// The inherited test must match the one in RunOnce. If an overdue inherited reminder counted as
// work here while RunOnce left it in place, TimerLoop would spin.
bool LocalReminderScheduler::WorkDue() const {
  if (dirty_ || !toClose_.empty() || !timersToStop_.empty()) return true;
  const int64_t now = clock_->NowMilliseconds();
  return std::any_of(pending_.begin(), pending_.end(),
                     [now](const Pending& p) { return !p.inherited && p.due <= now; });
}

void LocalReminderScheduler::RunPending() {
  std::lock_guard run(runMutex_);
  StopLastTimers();
  bool again = true;
  while (again) again = RunOnce();
}

void LocalReminderScheduler::StopLastTimers() {
  std::vector<std::string> units;
  {
    std::lock_guard lock(mutex_);
    units.swap(timersToStop_);
  }
  // session_ needs no null test: Load fills timersToStop_ only when there is a session scheduler.
  for (const std::string& unit : units) session_->Stop(unit);
}

void LocalReminderScheduler::HandOver() {
  if (!session_) return;
  std::vector<Pending> waiting;
  {
    std::lock_guard lock(mutex_);
    for (const Pending& p : pending_)
      if (!p.inherited && p.timer.empty()) waiting.push_back(p);
  }
  // Works on copies so that mutex_ is free during Start. One refusal ends the loop: jobs already
  // started keep their names, and the rest stay in the file without one.
  for (const Pending& p : waiting) {
    std::optional<std::string> unit = session_->Start(p.id, p.due);
    if (!unit) break;  // the session scheduler has logged why
    std::lock_guard lock(mutex_);
    for (Pending& q : pending_)
      if (q.id == p.id) q.timer = *unit;
    dirty_ = true;
  }
}

bool LocalReminderScheduler::ShowHandedOver(int id) {
  std::optional<Pending> found;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [id](const Pending& p) { return p.id == id && !p.timer.empty(); });
    if (it == pending_.end()) return false;
    found = std::move(*it);
    // Removed before it is shown, so it is gone even if the notifier gives no handle. The
    // RunPending below writes the shorter list.
    pending_.erase(it);
    dirty_ = true;
  }
  notifier_->Show(found->id, found->content);  // the handle goes with this process
  RunPending();
  return true;
}

bool LocalReminderScheduler::RunOnce() {
  std::unique_lock lock(mutex_);
  const int64_t now = clock_->NowMilliseconds();
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!it->inherited && it->due <= now) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
      dirty_ = true;
    } else {
      ++it;
    }
  }
  std::vector<uint32_t> closing = std::move(toClose_);
  toClose_.clear();
  // Example: clears_ is 3 here and ClearShown runs during a Show below, making it 4. The new
  // handles then go to toClose_ instead of shown_, the method returns true, and the next round
  // closes them.
  const uint64_t clearsBefore = clears_;
  lock.unlock();

  for (uint32_t handle : closing) notifier_->Close(handle);
  std::vector<uint32_t> shownNow;
  for (const Pending& p : due)
    if (auto handle = notifier_->Show(p.id, p.content)) shownNow.push_back(*handle);

  lock.lock();
  // Cleared while these went up: they go again at once.
  std::vector<uint32_t>& into = clears_ == clearsBefore ? shown_ : toClose_;
  into.insert(into.end(), shownNow.begin(), shownNow.end());
  const bool write = dirty_ && !dataDir_.empty();
  std::string text = write ? Serialize(pending_) : std::string();
  // Reset under the same lock that took the text, so a change made during the write sets it again
  // and gets its own write. It is reset without a data directory too, or WorkDue would stay true
  // and TimerLoop would never rest.
  dirty_ = false;
  const bool closeAgain = !toClose_.empty();
  lock.unlock();

  if (write) {
    std::string error;
    if (!WriteFileAtomically(FilePath(), text, error)) {
      // Only the first of several failures in a row is logged; a successful write rearms the
      // message.
      if (!writeFailed_) Debug::LogError("reminders: " + error);
      writeFailed_ = true;
      std::lock_guard relock(mutex_);
      dirty_ = true;  // written again with the next change
    } else {
      writeFailed_ = false;
    }
  }
  return closeAgain;
}

void LocalReminderScheduler::TimerLoop() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (WorkDue()) {
      // RunPending locks mutex_ itself, so it must be free here. It is held again before the loop
      // tests its conditions.
      lock.unlock();
      RunPending();
      lock.lock();
      if (dirty_ && writeFailed_) wake_.wait_for(lock, std::chrono::seconds(5));  // no busy loop on a full disk
      continue;
    }
    // The next due reminder of this process; woken early by any change. A
    // minute at most, so a changed system clock is noticed.
    std::optional<int64_t> next;
    for (const Pending& p : pending_)
      if (!p.inherited && (!next || p.due < *next)) next = p.due;
    auto wait = std::chrono::milliseconds(60000);
    // With a reminder due in 90 seconds this waits 60, loops, then waits 30. The lower bound of 1
    // covers one that came due after WorkDue looked.
    if (next) wait = std::min(wait, std::chrono::milliseconds(std::max<int64_t>(1, *next - clock_->NowMilliseconds())));
    wake_.wait_for(lock, wait);
  }
}
