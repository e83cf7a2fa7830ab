/*
 * Fixed ids 1 and 2 tie leaving and returning together: pausing or quitting works out the days
 * from the local weekday and schedules both ids, while waking or resuming clears what was shown
 * and cancels them. Without a scheduler these calls do nothing beyond updating the day counts.
 */
#include "services/NotificationManager.h"

#include "engine/Log.h"

NotificationManager::NotificationManager(std::shared_ptr<NotificationScheduler> scheduler,
                                         std::shared_ptr<WallClock> clock)
    : scheduler_(std::move(scheduler)), clock_(clock ? std::move(clock) : WallClock::System()) {}

void NotificationManager::Awake() { CancelAll(); }

void NotificationManager::Start() { updateDateNextToDate(); }

void NotificationManager::OnApplicationPause(bool paused) {
  if (paused)
    checkShowSatarday();
  else
    CancelAll();
}

void NotificationManager::OnApplicationQuit() { checkShowSatarday(); }

void NotificationManager::CancelAll() {
  if (!scheduler_) return;
  scheduler_->ClearShown();
  scheduler_->Cancel(1);
  scheduler_->Cancel(2);
}

NotificationManager::Days NotificationManager::DaysFrom(int weekday) {
  // Saturday and Sunday of the coming weekend; on a Saturday, tomorrow and next Saturday.
  static constexpr Days kTable[7] = {{6, 7}, {5, 6}, {4, 5}, {3, 4}, {2, 3}, {1, 2}, {1, 7}};
  // The double modulo brings negative weekdays into 0 to 6 as well: -1 becomes 6, a Saturday,
  // giving 1 and 7.
  return kTable[((weekday % 7) + 7) % 7];
}

void NotificationManager::updateDateNextToDate() {
  Days d = DaysFrom(clock_->LocalWeekdayNow());
  day1 = d.day1;
  day2 = d.day2;
}

void NotificationManager::checkShowSatarday() {
  // Counted afresh because the weekday may have changed since Start. On a Wednesday this gives 3
  // and 4, so the reminders come 72 and 96 hours from now.
  updateDateNextToDate();
  OneTimeBigIcon(1, day1 * kDayMilliseconds);
  OneTimeBigIcon(2, day2 * kDayMilliseconds);
}

NotificationContent NotificationManager::ReminderContent() {
  NotificationContent c;
  c.title = "Gin Rummy";
  c.text = "We are missing you , want to play?";
  c.red = 255;
  c.green = 68;
  c.blue = 68;
  c.alpha = 255;
  c.sound = c.vibration = c.lights = true;
  c.largeIcon = "app_icon";
  c.channel = "default";
  c.repeats = false;
  return c;
}

void NotificationManager::OneTimeBigIcon(int id, int64_t time) {
  if (scheduler_) scheduler_->ScheduleOneTime(id, time, ReminderContent());
}

void NotificationManager::Stop() {
  // Unlike CancelAll, this leaves notifications already shown on screen.
  if (!scheduler_) return;
  scheduler_->Cancel(1);
  scheduler_->Cancel(2);
}

void NotificationManager::OnAction(const std::string& identifier) {
  Debug::Log("Got action " + TextForLog(identifier));
}
