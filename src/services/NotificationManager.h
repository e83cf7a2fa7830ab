#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "services/Clients.h"

// Asks a player who has left to come back: leaving (pause or quit) schedules
// two one-time reminders on the coming weekend, coming back cancels them.
class NotificationManager : public Behaviour {
 public:
  static constexpr int64_t kDayMilliseconds = 86400000;

  // The scheduler and the clock are given at creation, where pending reminders are cancelled.
  explicit NotificationManager(std::shared_ptr<NotificationScheduler> scheduler = nullptr,
                               std::shared_ptr<WallClock> clock = nullptr);

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void updateDateNextToDate();
  void checkShowSatarday();
  void OneTimeBigIcon(int id, int64_t time);
  void Stop();
  void OnAction(const std::string& identifier);

  // The content of both reminders.
  static NotificationContent ReminderContent();
  // Whole days from a local weekday (0 Sunday) to the two reminders.
  struct Days {
    int day1, day2;
  };
  static Days DaysFrom(int weekday);

  int day1 = 1;
  int day2 = 2;

 private:
  void CancelAll();
  std::shared_ptr<NotificationScheduler> scheduler_;
  std::shared_ptr<WallClock> clock_;
};
