#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/Clients.h"
#include "services/SessionScheduler.h"

// Where a due reminder is shown.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Puts the notification up; a handle for Close, or nothing when it could not be shown.
  virtual std::optional<uint32_t> Show(int id, const NotificationContent& content) = 0;
  virtual void Close(uint32_t handle) = 0;
};

// Writes the notification to the development log.
class LogNotifier : public DesktopNotifier {
 public:
  std::optional<uint32_t> Show(int id, const NotificationContent& content) override;
  void Close(uint32_t handle) override;

 private:
  uint32_t next_ = 1;
};

// Reminders kept in <dataDir>/reminders.json: the pending ones (id, due time,
// content). Every change rewrites the file atomically. While the process lives a due reminder is shown through the
// notifier, also while the game is paused: a timer thread wakes when one is
// due. Reminders read from the file belong to a process that has ended: this
// process never shows them, only replaces or cancels them.
//
// With a session scheduler, the reminders still waiting when the scheduler is
// destroyed (the game closes) are handed to it, each as a job that runs the
// game to show that one (ShowHandedOver); the file names each job, and the
// next start stops them. Without one, or when it refuses, they stay in the file only.
//
// The scheduler never blocks its caller on the notifier, the disk or the
// session scheduler: with the timer thread that work happens there. Without it
// (tests), RunPending() does it on the caller's thread.
class LocalReminderScheduler : public NotificationScheduler {
 public:
  static constexpr const char* kFileName = "reminders.json";
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;  // a longer file is refused

  struct Pending {
    int id = 0;
    int64_t due = 0;  // milliseconds since the epoch
    NotificationContent content;
    bool inherited = false;  // read from the file at start
    std::string timer;       // the session scheduler's job showing it after a quit
    bool operator==(const Pending&) const = default;
  };

  LocalReminderScheduler(std::string dataDir, std::shared_ptr<WallClock> clock,
                         std::unique_ptr<DesktopNotifier> notifier, bool timerThread,
                         std::unique_ptr<SessionScheduler> session = nullptr);
  ~LocalReminderScheduler() override;

  void ScheduleOneTime(int id, int64_t delayMilliseconds, const NotificationContent& content) override;
  void Cancel(int id) override;
  void ClearShown() override;

  // Writes the file when it changed, closes the cleared notifications and shows the due reminders.
  void RunPending();
  // Shows reminder `id` of the file, if it was handed to the session
  // scheduler, and takes it out of the file: the job after a quit. False when
  // the file holds no such reminder.
  bool ShowHandedOver(int id);
  std::vector<Pending> PendingReminders() const;
  std::vector<uint32_t> ShownHandles() const;
  std::string FilePath() const;

  // The file's form; Parse gives false for text that is not such a file.
  std::string Serialize(const std::vector<Pending>& pending) const;
  static bool Parse(const std::string& text, std::vector<Pending>& pending);

 private:
  void Load();
  bool WorkDue() const;  // with mutex_ held
  bool RunOnce();        // true when something was cleared meanwhile
  void StopLastTimers();
  void HandOver();
  void TimerLoop();

  std::string dataDir_;
  std::shared_ptr<WallClock> clock_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::unique_ptr<SessionScheduler> session_;

  std::mutex runMutex_;       // one RunPending at a time, so the file is written in order
  mutable std::mutex mutex_;  // the state below; never held across the notifier or the disk
  std::condition_variable wake_;
  std::vector<Pending> pending_;
  std::vector<uint32_t> shown_;            // shown by this process and not yet cleared
  std::vector<uint32_t> toClose_;          // cleared, still to be closed
  std::vector<std::string> timersToStop_;  // the jobs the last close handed over
  uint64_t clears_ = 0;
  bool dirty_ = false;
  bool stop_ = false;
  bool writeFailed_ = false;
  std::thread timer_;
};
