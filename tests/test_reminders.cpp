// Reminder notifications: the day table, the life cycle, the local scheduler and
// the session scheduler that shows them after the game has closed.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "ServicesFixture.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/DbusNotifier.h"
#include "services/LocalReminders.h"
#include "services/NotificationManager.h"
#include "services/ScriptedClients.h"
#include "services/SessionScheduler.h"

namespace {

constexpr int kZone = 120;  // the tests' local zone: UTC+02:00
using Kind = ScheduledCall::Kind;
constexpr int64_t kDay = 86400000;

// Records what would have gone to the desktop; safe from the timer thread.
class RecordingNotifier : public DesktopNotifier {
 public:
  // Kept apart from the notifier and shared: a scheduler takes its notifier by unique_ptr and is
  // destroyed in mid-test, while the log stays readable and collects from each scheduler the test
  // makes after it.
  struct Log {
    std::mutex mutex;
    std::vector<int> shown;        // reminder ids
    std::vector<uint32_t> closed;  // handles
  };
  explicit RecordingNotifier(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  // The handle is the id plus 100, so reminder 1 gives 101. A scheduler that closed by id instead
  // of by the returned handle would show up as a 1 in `closed`.
  std::optional<uint32_t> Show(int id, const NotificationContent&) override {
    std::lock_guard lock(log_->mutex);
    log_->shown.push_back(id);
    return static_cast<uint32_t>(100 + id);
  }
  void Close(uint32_t handle) override {
    std::lock_guard lock(log_->mutex);
    log_->closed.push_back(handle);
  }

 private:
  std::shared_ptr<Log> log_;
};

std::string LocalText(const FixedClock& clock, int64_t ms) { return FormatCivil(clock.ToLocal(ms)); }

}  // namespace

// ---------- the manager over a recording scheduler ----------

class ReminderTest : public ::testing::Test {
 protected:
  // Adding the component already makes the manager call the scheduler, before a frame has run. The
  // scheduler outlives the scene, so its calls pile up over several builds until the test clears
  // them.
  void Build() {
    scene = std::make_unique<Scene>();
    manager = scene->CreateObject("NotificationManager")->AddComponent<NotificationManager>(scheduler, clock);
  }
  std::vector<Kind> Kinds() const {
    std::vector<Kind> k;
    for (auto& c : scheduler->calls) k.push_back(c.kind);
    return k;
  }

  std::shared_ptr<RecordingScheduler> scheduler = std::make_shared<RecordingScheduler>();
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(0, kZone);
  std::unique_ptr<Scene> scene;
  NotificationManager* manager = nullptr;
};

// Walks through one week and checks each delay twice: as a number of days, and by the weekday it
// lands on. On Wednesday, 3 and 4 days lead to Saturday and Sunday. Saturday breaks the pattern: 1
// and 7 days lead to Sunday and the Saturday after, so reminder 2 waits a full week instead of
// coming on the day of leaving.
TEST_F(ReminderTest, TheDayTable) {
  struct Case {
    const char* today;
    int day1, day2;
    int falls1, falls2;  // weekdays, 0 Sunday
  };
  // 2024-06-02 was a Sunday.
  const Case cases[] = {
      {"Sunday", 6, 7, 6, 0},   {"Monday", 5, 6, 6, 0}, {"Tuesday", 4, 5, 6, 0},  {"Wednesday", 3, 4, 6, 0},
      {"Thursday", 2, 3, 6, 0}, {"Friday", 1, 2, 6, 0}, {"Saturday", 1, 7, 0, 6},
  };
  for (int i = 0; i < 7; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.today);
    scheduler->calls.clear();
    clock->now = FixedClock::Local(2024, 6, 2 + i, 10, 0, kZone);
    ASSERT_EQ(clock->LocalWeekdayNow(), i);
    Build();
    EXPECT_EQ(manager->day1, 1);  // the creation values until the first frame
    EXPECT_EQ(manager->day2, 2);
    scene->Tick(1.0 / 60);
    EXPECT_EQ(manager->day1, c.day1);
    EXPECT_EQ(manager->day2, c.day2);
    scene->SetApplicationPaused(true);
    // Build gave ClearShown and two Cancels at 0 to 2, and the pause adds two Schedules, so the
    // reminders are at 3 and 4. The assertion stops the test before those indexes could run past
    // the end.
    ASSERT_EQ(scheduler->calls.size(), 5u);
    const ScheduledCall& r1 = scheduler->calls[3];
    const ScheduledCall& r2 = scheduler->calls[4];
    EXPECT_EQ(r1.id, 1);
    EXPECT_EQ(r2.id, 2);
    EXPECT_EQ(r1.delay, c.day1 * kDay);
    EXPECT_EQ(r2.delay, c.day2 * kDay);
    EXPECT_EQ(clock->ToLocal(clock->now + r1.delay).weekday, c.falls1);
    EXPECT_EQ(clock->ToLocal(clock->now + r2.delay).weekday, c.falls2);
    EXPECT_EQ(clock->ToLocal(clock->now + r1.delay).hour, 10);
  }
}

// Being in the game means no reminders: starting and resuming clear the shown ones and cancel both
// pending ones, while pausing and quitting schedule both. The calls are cleared between the steps
// so that each comparison sees one transition.
TEST_F(ReminderTest, TheLifeCycle) {
  clock->now = FixedClock::Local(2024, 6, 5, 18, 0, kZone);  // a Wednesday
  Build();
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::ClearShown, Kind::Cancel, Kind::Cancel}));
  EXPECT_EQ(scheduler->calls[1].id, 1);
  EXPECT_EQ(scheduler->calls[2].id, 2);
  scheduler->calls.clear();
  scene->Tick(1.0 / 60);
  EXPECT_TRUE(scheduler->calls.empty());

  scene->SetApplicationPaused(true);
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Schedule, Kind::Schedule}));
  EXPECT_EQ(scheduler->calls[0].content, NotificationManager::ReminderContent());
  scheduler->calls.clear();
  scene->SetApplicationPaused(false);
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::ClearShown, Kind::Cancel, Kind::Cancel}));
  scheduler->calls.clear();
  scene->ApplicationQuit();
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Schedule, Kind::Schedule}));
  scheduler->calls.clear();
  // Unlike a resume, Stop leaves the shown notifications alone and only cancels what is pending.
  manager->Stop();
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Cancel, Kind::Cancel}));
}

TEST_F(ReminderTest, TheContentAndTheLongestDelay) {
  NotificationContent c = NotificationManager::ReminderContent();
  EXPECT_EQ(c.title, "Gin Rummy");
  EXPECT_EQ(c.text, "We are missing you , want to play?");
  EXPECT_EQ((std::vector<int>{c.red, c.green, c.blue, c.alpha}), (std::vector<int>{255, 68, 68, 255}));
  EXPECT_TRUE(c.sound && c.vibration && c.lights);
  EXPECT_TRUE(c.soundName.empty());
  EXPECT_EQ(c.largeIcon, "app_icon");
  EXPECT_EQ(c.channel, "default");
  EXPECT_TRUE(c.actions.empty());
  EXPECT_FALSE(c.repeats);
  // Seven days is the longest delay in the day table, and 604,800,000 ms fits a signed 32-bit
  // integer, whose maximum is 2,147,483,647.
  EXPECT_EQ(7 * NotificationManager::kDayMilliseconds, 604800000);
  EXPECT_LE(7 * NotificationManager::kDayMilliseconds, INT32_MAX);
}

TEST_F(ReminderTest, AnActionIsLoggedEscaped) {
  Build();
  Debug::ClearRecent();
  manager->OnAction("open\nnow");
  EXPECT_TRUE(Debug::HasLine("Got action open\\nnow"));
}

// ---------- the local scheduler ----------

class LocalReminderTest : public ::testing::Test {
 protected:
  // The dispatcher is one instance for the whole program, so work queued by an earlier test could
  // otherwise run in this one.
  void SetUp() override { MainThreadDispatcher::Instance().Clear(); }
  // Without the thread, due times are looked at when the test calls RunPending, so the fixed clock
  // decides what is shown. Each scheduler gets its own notifier over the one shared log.
  std::shared_ptr<LocalReminderScheduler> MakeScheduler(bool thread = false) {
    return std::make_shared<LocalReminderScheduler>(dir.path, clock, std::make_unique<RecordingNotifier>(log), thread);
  }
  // A game started now: its scene and reminder manager, first frame run.
  void Start() {
    scheduler = MakeScheduler();
    scene = std::make_unique<Scene>();
    manager = scene->CreateObject("NotificationManager")->AddComponent<NotificationManager>(scheduler, clock);
    scene->Tick(1.0 / 60);
    scheduler->RunPending();
  }
  void Pause(bool paused) {
    scene->SetApplicationPaused(paused);
    scheduler->RunPending();
  }
  // The file as written.
  std::vector<LocalReminderScheduler::Pending> OnDisk() const {
    // Goes through the scheduler's own Parse, so the list is what a next start would load; a
    // malformed file fails the test instead of passing for an empty list.
    std::vector<LocalReminderScheduler::Pending> list;
    EXPECT_TRUE(LocalReminderScheduler::Parse(dir.Read(LocalReminderScheduler::kFileName), list));
    return list;
  }
  std::vector<std::string> DueLocal() const {
    std::vector<std::string> out;
    for (auto& p : OnDisk()) out.push_back(std::to_string(p.id) + " " + LocalText(*clock, p.due));
    return out;
  }

  ServicesTempDir dir;
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(0, kZone);
  std::shared_ptr<RecordingNotifier::Log> log = std::make_shared<RecordingNotifier::Log>();
  std::shared_ptr<LocalReminderScheduler> scheduler;
  std::unique_ptr<Scene> scene;
  NotificationManager* manager = nullptr;
};

TEST_F(LocalReminderTest, LeavingOnFridayMorningAndSaturdayEvening) {
  struct Case {
    int day, hour;
    std::vector<std::string> due;
  };
  // The times follow from the day table: Saturday's 1 and 7 days from 20:00 on the 8th give 20:00
  // on the 9th and on the 15th.
  const Case cases[] = {
      {7, 9, {"1 2024-06-08 09:00:00", "2 2024-06-09 09:00:00"}},   // Friday: Saturday and Sunday
      {8, 20, {"1 2024-06-09 20:00:00", "2 2024-06-15 20:00:00"}},  // Saturday: Sunday, next Saturday
      {2, 7, {"1 2024-06-08 07:00:00", "2 2024-06-09 07:00:00"}},   // Sunday: six and seven days
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due[0]);
    clock->now = FixedClock::Local(2024, 6, c.day, c.hour, 0, kZone);
    Start();
    Pause(true);
    EXPECT_EQ(DueLocal(), c.due);
    // The file says when in words too, for a person checking it.
    EXPECT_NE(dir.Read(LocalReminderScheduler::kFileName).find("\"dueLocal\":\"" + c.due[0].substr(2) + "\""),
              std::string::npos);
    scene.reset();
    scheduler.reset();
  }
}

TEST_F(LocalReminderTest, ComingBackCancelsBothAndClosesTheShownOnes) {
  clock->now = FixedClock::Local(2024, 6, 7, 9, 0, kZone);
  Start();
  Pause(true);
  clock->now = FixedClock::Local(2024, 6, 8, 9, 0, kZone) + 1;  // a day minimised
  scheduler->RunPending();
  EXPECT_EQ(log->shown, std::vector<int>{1});
  EXPECT_EQ(DueLocal(), std::vector<std::string>{"2 2024-06-09 09:00:00"});
  scheduler->RunPending();
  EXPECT_EQ(log->shown, std::vector<int>{1});  // shown once

  clock->now += 3600000;  // back at 10:00
  Pause(false);
  EXPECT_EQ(log->closed, std::vector<uint32_t>{101});
  EXPECT_TRUE(OnDisk().empty());
  EXPECT_TRUE(scheduler->ShownHandles().empty());

  Pause(true);  // leaving again: from the new moment, and it is Saturday now
  EXPECT_EQ(DueLocal(), (std::vector<std::string>{"1 2024-06-09 10:00:00", "2 2024-06-15 10:00:00"}));
}

TEST_F(LocalReminderTest, PauseThenQuitLeavesOneOfEach) {
  clock->now = FixedClock::Local(2024, 6, 4, 22, 15, kZone);  // a Tuesday
  Start();
  Pause(true);
  // The quit schedules the same two ids again. Due times ending in :05 show that its entries
  // replaced those of the pause, made five seconds before.
  clock->now += 5000;
  scene->ApplicationQuit();
  scheduler->RunPending();
  std::vector<LocalReminderScheduler::Pending> list = OnDisk();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id + list[1].id, 3);
  EXPECT_EQ(DueLocal(), (std::vector<std::string>{"1 2024-06-08 22:15:05", "2 2024-06-09 22:15:05"}));
  EXPECT_EQ(list[0].content, NotificationManager::ReminderContent());
}

TEST_F(LocalReminderTest, AfterAQuitNothingShowsThemAndTheNextStartCancelsThem) {
  clock->now = FixedClock::Local(2024, 6, 7, 9, 0, kZone);
  Start();
  scene->ApplicationQuit();
  scheduler->RunPending();
  scene.reset();
  scheduler.reset();
  ASSERT_EQ(OnDisk().size(), 2u);

  // Started again on Monday: both are past due, and neither is shown.
  clock->now = FixedClock::Local(2024, 6, 10, 8, 0, kZone);
  // This scheduler has no manager, so nothing cancels the reminders before it works. Reminders
  // read from the file stay pending and are not shown even when past due, so a player who has just
  // started the game gets no old notification. It is destroyed before Start makes the next
  // scheduler on the same file.
  auto later = MakeScheduler();
  later->RunPending();
  EXPECT_TRUE(log->shown.empty());
  EXPECT_EQ(later->PendingReminders().size(), 2u);
  later.reset();
  Start();
  EXPECT_TRUE(OnDisk().empty());
  EXPECT_TRUE(log->shown.empty());
}

TEST_F(LocalReminderTest, ABrokenFileIsReplacedOnTheNextChange) {
  // Well-formed JSON, but the id is text. The list is refused with one log line, the game starts
  // without it, and the pause then writes a new file with both reminders.
  dir.Write(LocalReminderScheduler::kFileName, "{\"reminders\":[{\"id\":\"one\"}]}");
  Debug::ClearRecent();
  clock->now = FixedClock::Local(2024, 6, 7, 9, 0, kZone);
  Start();
  EXPECT_EQ(CountLinesContaining("is not a reminder list"), 1);
  Pause(true);
  EXPECT_EQ(OnDisk().size(), 2u);
}

// Numbers in the file are whole and in range, or the file is refused: a
// floating-point number is never converted to an integer unchecked.
TEST(ReminderFileTest, NumbersOutOfRangeRefuseTheFile) {
  // The readable rows mark the limits: an id may be a signed 32-bit number, so -2147483648 passes
  // and 2147483648 does not; a due time starts at 0; a colour part runs from 0 to 255, and the
  // colour may be left out. 9223372036854775807 fits a signed 64-bit integer and is still refused,
  // so the upper limit for a due time lies below the type's own.
  const struct {
    const char* reminder;
    bool readable;
  } cases[] = {
      {R"({"id":7,"due":1718000000000,"color":[255,0,128,255]})", true},
      {R"({"id":-2147483648,"due":0})", true},
      {R"({"id":1e300,"due":1})", false},
      {R"({"id":1.5,"due":1})", false},
      {R"({"id":2147483648,"due":1})", false},
      {R"({"id":1,"due":1e300})", false},
      {R"({"id":1,"due":-1e300})", false},
      {R"({"id":1,"due":-1})", false},
      {R"({"id":1,"due":9223372036854775807})", false},
      {R"({"id":1,"due":18446744073709551615})", false},
      {R"({"id":1,"due":1,"color":[256,0,0,0]})", false},
      {R"({"id":1,"due":1,"color":[-1,0,0,0]})", false},
      {R"({"id":1,"due":1,"color":[1e300,0,0,0]})", false},
  };
  for (const auto& c : cases) {
    std::vector<LocalReminderScheduler::Pending> list;
    EXPECT_EQ(LocalReminderScheduler::Parse(std::string(R"({"reminders":[)") + c.reminder + "]}", list), c.readable)
        << c.reminder;
  }
}

TEST_F(LocalReminderTest, ScheduleReplacesByIdAndCancelRemoves) {
  clock->now = 1000;
  scheduler = MakeScheduler();
  NotificationContent content = NotificationManager::ReminderContent();
  scheduler->ScheduleOneTime(1, 5000, content);
  scheduler->ScheduleOneTime(2, 9000, content);
  // The second call for id 1 drops the first and appends, so the order in the file becomes 2, 1.
  scheduler->ScheduleOneTime(1, 7000, content);
  scheduler->RunPending();
  std::vector<LocalReminderScheduler::Pending> list = OnDisk();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, 2);
  EXPECT_EQ(list[1].id, 1);
  // Due is the clock at the call plus the delay: 1000 + 7000.
  EXPECT_EQ(list[1].due, 8000);
  scheduler->Cancel(2);
  scheduler->Cancel(3);  // not pending: nothing
  scheduler->RunPending();
  ASSERT_EQ(OnDisk().size(), 1u);
  EXPECT_EQ(OnDisk()[0].id, 1);
}

TEST_F(LocalReminderTest, TheTimerThreadShowsADueReminderWithNoFrames) {
  auto systemClock = WallClock::System();
  auto threaded =
      std::make_shared<LocalReminderScheduler>(dir.path, systemClock, std::make_unique<RecordingNotifier>(log), true);
  threaded->ScheduleOneTime(1, 40, NotificationManager::ReminderContent());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken after the sleep and released at the end of each pass, so the timer thread can get the
    // log in between.
    std::lock_guard lock(log->mutex);
    shown = !log->shown.empty();
  }
  EXPECT_TRUE(shown);
  // Queued work still runs before the thread ends, so after the reset the close is in the log,
  // which can then be read without the lock.
  threaded->ClearShown();
  threaded.reset();  // joins the thread after its last work
  EXPECT_EQ(log->closed, std::vector<uint32_t>{101});
  EXPECT_TRUE(OnDisk().empty());
}

TEST(SessionNotifierTest, WithNoServiceTheReminderGoesToTheLog) {
  Debug::ClearRecent();
  // A null service is allowed: Show writes the text to the log and still returns a handle, so the
  // caller can treat the reminder as shown and close it later.
  SessionNotifier noService(nullptr);
  auto handle = noService.Show(1, NotificationManager::ReminderContent());
  ASSERT_TRUE(handle.has_value());
  EXPECT_TRUE(Debug::HasLine("reminder 1: Gin Rummy: We are missing you , want to play?"));
  noService.Close(*handle);
  EXPECT_EQ(CountLinesContaining("closed"), 1);

  // A bus that does not answer: logged once as such, and the reminder still reaches the log.
  Debug::ClearRecent();
  SessionNotifier deadBus(std::make_unique<DbusNotifier>("unix:path=/nonexistent/bus"));
  EXPECT_TRUE(deadBus.Show(2, NotificationManager::ReminderContent()).has_value());
  EXPECT_EQ(CountLinesContaining("did not answer"), 1);
  EXPECT_TRUE(Debug::HasLine("reminder 2: Gin Rummy: We are missing you , want to play?"));
}

// ---------- the desktop notification service over D-Bus ----------

namespace {

// A private session bus with a small notification service on it, answering
// Notify with the next id and recording what it was asked.
class FakeNotificationService {
 public:
  // Runs the daemon, which prints its address and then its process id, connects to it, claims the
  // notification name and starts the server thread. The daemon forks and goes on after pclose, so
  // its id is needed to stop it. The id is stored before the connection is tried, so the
  // destructor can end the daemon after a failed start too.
  bool Start() {
    FILE* p = popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!p) return false;
    char line[512];
    if (fgets(line, sizeof line, p)) address = line;
    if (fgets(line, sizeof line, p)) daemonPid = std::atoi(line);
    pclose(p);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
    if (address.empty() || daemonPid <= 0) return false;
    DBusError err;
    dbus_error_init(&err);
    // A private connection, since the notifier under test connects to the same address from the
    // same process and must not share this one. libdbus requires its owner to close it before the
    // last unref.
    bus = dbus_connection_open_private(address.c_str(), &err);
    // The name is owned before Start returns, so the first Notify finds its receiver. DO_NOT_QUEUE
    // turns a name already taken into a failure instead of a place in the queue.
    if (!bus || !dbus_bus_register(bus, &err) ||
        dbus_bus_request_name(bus, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      dbus_error_free(&err);
      return false;
    }
    // Last, because from here on the connection belongs to the server thread until the destructor
    // has joined it.
    server = std::thread([this] { Serve(); });
    return true;
  }
  // The order matters: the server must have left its loop before the connection it uses is closed,
  // and the daemon goes last so that it does not vanish under the loop. Serve waits at most 20 ms
  // for each read, so it soon sees `stop`.
  ~FakeNotificationService() {
    stop = true;
    if (server.joinable()) server.join();
    if (bus) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
    if (daemonPid > 0) kill(daemonPid, SIGTERM);
  }

  std::string address;
  std::mutex mutex;
  std::vector<std::string> notified;  // "summary|body"
  std::vector<uint32_t> closed;

 private:
  void Serve() {
    // The id is raised before use, so the first notification gets 42.
    uint32_t next = 41;
    // Waits up to 20 ms for traffic and ends when the bus is gone; the inner loop then empties the
    // queue, as one read can bring in several messages.
    while (!stop && dbus_connection_read_write(bus, 20)) {
      while (DBusMessage* m = dbus_connection_pop_message(bus)) {
        DBusMessage* reply = nullptr;
        if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
          DBusMessageIter it;
          std::vector<std::string> strings;
          dbus_message_iter_init(m, &it);
          // Collects the top-level strings and passes over numbers, arrays and the hint map. In a
          // Notify call these are the application name, the icon, the summary and the body, so
          // indexes 2 and 3 hold the text. The strings belong to the message and are copied before
          // it is released.
          do {
            if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
              const char* s = nullptr;
              dbus_message_iter_get_basic(&it, &s);
              strings.push_back(s);
            }
          } while (dbus_message_iter_next(&it));
          {
            // Recorded before the reply goes out, so a caller that has its answer also finds its
            // entry in the list.
            std::lock_guard lock(mutex);
            notified.push_back(strings.size() >= 4 ? strings[2] + "|" + strings[3] : "?");
          }
          reply = dbus_message_new_method_return(m);
          dbus_uint32_t id = ++next;
          dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        } else if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "CloseNotification")) {
          dbus_uint32_t id = 0;
          dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
          {
            std::lock_guard lock(mutex);
            closed.push_back(id);
          }
          reply = dbus_message_new_method_return(m);
        }
        if (reply) {
          dbus_connection_send(bus, reply, nullptr);
          dbus_message_unref(reply);
        }
        dbus_message_unref(m);
      }
    }
  }

  DBusConnection* bus = nullptr;
  int daemonPid = 0;
  std::atomic<bool> stop{false};
  std::thread server;
};

}  // namespace

TEST(DbusNotifierTest, ShowsAndClosesThroughTheDesktopsNotificationService) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-daemon on this machine";
  FakeNotificationService service;
  ASSERT_TRUE(service.Start());
  DbusNotifier notifier(service.address);
  std::optional<uint32_t> handle = notifier.Show(1, NotificationManager::ReminderContent());
  ASSERT_TRUE(handle.has_value()) << notifier.error();
  EXPECT_EQ(*handle, 42u);
  notifier.Close(*handle);
  // Close has to have reached the service by now, as the list is checked without waiting. The lock
  // is declared after `service` and so is released before its destructor joins the server thread,
  // which may want the same mutex.
  std::lock_guard lock(service.mutex);
  EXPECT_EQ(service.notified, std::vector<std::string>{"Gin Rummy|We are missing you , want to play?"});
  EXPECT_EQ(service.closed, std::vector<uint32_t>{42});
}

// ---------- the session scheduler: reminders after the game has closed ----------

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "/usr/games/gin-rummy";

// Hands out unit names and records the jobs asked for (id, due), for the tests that need no commands.
class FakeSessionScheduler : public SessionScheduler {
 public:
  using Started = std::vector<std::pair<int, int64_t>>;
  explicit FakeSessionScheduler(std::shared_ptr<Started> started = std::make_shared<Started>())
      : started_(std::move(started)) {}
  // Always gives a name, so each reminder counts as handed over and its unit name goes into the
  // file.
  std::optional<std::string> Start(int id, int64_t due) override {
    started_->push_back({id, due});
    return "gin-rummy-reminder-0000beef-" + std::to_string(id);
  }
  void Stop(const std::string&) override {}

 private:
  std::shared_ptr<Started> started_;
};

}  // namespace

// The game against stand-ins for systemd-run and systemctl at the front of
// PATH, which write their name and arguments, one a line, to a file. The data
// directory's name holds what a shell would act on.
class SessionTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThreadDispatcher::Instance().Clear();
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    dataDir = dir.File("data $(touch pwned); `touch pwned` 'q\" *");
    fs::create_directories(dataDir);
    fs::create_directories(bin);
    StandIns(0, 0, "");
    UsePath(bin + ":" + oldPath);
  }
  void TearDown() override { UsePath(oldPath); }
  static void UsePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

  // systemd-run exits with `runStatus`, systemctl with `ctlStatus`, both saying `message` on stderr.
  void StandIns(int runStatus, int ctlStatus, const std::string& message) const {
    for (auto [name, status] : {std::pair{"systemd-run", runStatus}, std::pair{"systemctl", ctlStatus}}) {
      const std::string script = bin + "/" + name;
      // Each call appends its own name without the directory, its arguments and a closing `==`,
      // then writes the message to stderr and exits with the given status. `calls` and `message`
      // are put in single quotes, so neither may contain one. The stream is a temporary and closes
      // at the end of the statement, so the script is complete before it is run.
      std::ofstream(script) << "#!/bin/sh\n{ printf '%s\\n' \"${0##*/}\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                               "done; echo ==; } >> '"
                            << calls << "'\necho '" << message << "' >&2\nexit " << status << "\n";
      fs::permissions(script, fs::perms::owner_all);
    }
  }
  // Each command run so far: its name and arguments.
  std::vector<std::vector<std::string>> Calls() const {
    // A `==` line ends one command and opens the next, so an empty entry is left at the end and
    // dropped. With no file the one initial entry is dropped and the result is empty. An argument
    // that contains a line break would count as two.
    std::vector<std::vector<std::string>> out(1);
    std::ifstream in(calls);
    for (std::string line; std::getline(in, line);) {
      if (line == "==")
        out.emplace_back();
      else
        out.back().push_back(line);
    }
    out.pop_back();
    return out;
  }
  void ForgetCalls() const { fs::remove(calls); }

  std::shared_ptr<LocalReminderScheduler> MakeScheduler(std::unique_ptr<SessionScheduler> session) {
    return std::make_shared<LocalReminderScheduler>(dataDir, clock, std::make_unique<RecordingNotifier>(log), false,
                                                    std::move(session));
  }
  // A game started: its reminder manager's first frame run, and the scheduler's work done.
  void Start(std::unique_ptr<SessionScheduler> session) {
    scheduler = MakeScheduler(std::move(session));
    scene = std::make_unique<Scene>();
    scene->CreateObject("NotificationManager")->AddComponent<NotificationManager>(scheduler, clock);
    scene->Tick(1.0 / 60);
    scheduler->RunPending();
  }
  void Start() { Start(std::make_unique<SystemdUserScheduler>(kProgram, dataDir)); }
  // The quit schedules the reminders; destroying the scheduler is what asks for the timers. The
  // scene goes first, as its manager uses the scheduler.
  void Close() {
    scene->ApplicationQuit();
    scene.reset();
    scheduler.reset();
  }
  std::vector<LocalReminderScheduler::Pending> OnDisk() const {
    std::vector<LocalReminderScheduler::Pending> list;
    std::ifstream in(fs::path(dataDir) / LocalReminderScheduler::kFileName);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(LocalReminderScheduler::Parse(text.str(), list));
    return list;
  }
  std::string Unit(int id) const { return SystemdUserScheduler(kProgram, dataDir).UnitName(id); }
  // The full argument list, compared as a whole so that an option added, lost or moved fails the
  // test. The time is given in UTC and does not depend on the zone of the machine. What follows
  // `--` is the command to run, not an option of systemd-run.
  std::vector<std::string> TimerFor(int id, const std::string& when) const {
    return {"systemd-run",
            "--user",
            "--quiet",
            "--collect",
            "--unit=" + Unit(id),
            "--on-calendar=" + when,
            "--timer-property=AccuracySec=1min",
            "--description=Gin Rummy reminder " + std::to_string(id),
            "--",
            kProgram,
            "--data-dir",
            dir.path + "/data $$(touch pwned); `touch pwned` 'q\" *",  // "$$": a literal "$" to the service manager
            "--show-reminder",
            std::to_string(id)};
  }

  // `bin` and `calls` are built from `dir`, and members are initialised in the order of
  // declaration, so `dir` must stay above them.
  ServicesTempDir dir;
  std::string bin = dir.File("bin");
  std::string calls = dir.File("calls.txt");
  std::string dataDir;
  std::string oldPath;
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(FixedClock::Local(2024, 6, 7, 9, 0, kZone), kZone);
  std::shared_ptr<RecordingNotifier::Log> log = std::make_shared<RecordingNotifier::Log>();
  std::shared_ptr<LocalReminderScheduler> scheduler;
  std::unique_ptr<Scene> scene;
};

TEST_F(SessionTimerTest, TheCloseAsksForATimerPerReminderAndTheNextStartStopsThem) {
  Start();
  EXPECT_TRUE(Calls().empty());  // nothing to stop: no close before
  scene->SetApplicationPaused(true);
  scheduler->RunPending();
  EXPECT_TRUE(Calls().empty());  // minimised: the game shows them itself
  Close();

  // Left on Friday 09:00 at UTC+02:00: Saturday and Sunday 09:00 there.
  EXPECT_EQ(Calls(), (std::vector<std::vector<std::string>>{TimerFor(1, "2024-06-08 07:00:00 UTC"),
                                                            TimerFor(2, "2024-06-09 07:00:00 UTC")}));
  EXPECT_FALSE(fs::exists(dir.File("pwned")));
  EXPECT_FALSE(fs::exists("pwned"));
  std::vector<LocalReminderScheduler::Pending> list = OnDisk();
  ASSERT_EQ(list.size(), 2u);
  // Each name is kept in the file, where the next start finds which timers to stop.
  EXPECT_EQ(list[0].timer, Unit(1));
  EXPECT_EQ(list[1].timer, Unit(2));
  EXPECT_TRUE(SystemdUserScheduler::IsReminderUnit(Unit(1)));
  EXPECT_NE(Unit(1), SystemdUserScheduler(kProgram, dir.File("other")).UnitName(1));

  // The next start: a timer that has run already is no longer loaded (status 5), which is no failure.
  ForgetCalls();
  StandIns(0, 5, "Unit not loaded.");
  Debug::ClearRecent();
  clock->now += kDay / 2;
  Start();
  EXPECT_EQ(Calls(), (std::vector<std::vector<std::string>>{{"systemctl", "--user", "stop", Unit(1) + ".timer"},
                                                            {"systemctl", "--user", "stop", Unit(2) + ".timer"}}));
  EXPECT_EQ(CountLinesContaining("no session scheduler"), 0);
  EXPECT_TRUE(OnDisk().empty());
  EXPECT_TRUE(log->shown.empty());
}

TEST_F(SessionTimerTest, OnlyTheIdReachesTheCommandNeverTheText) {
  clock->now = 1717750800000;  // 2024-06-07 09:00:00 UTC
  scheduler = MakeScheduler(std::make_unique<SystemdUserScheduler>(kProgram, dataDir));
  NotificationContent content = NotificationManager::ReminderContent();
  content.title = "$(reboot) `halt`";
  content.text = "x; shutdown -h now | tee out & echo \"$HOME\" > f";
  scheduler->ScheduleOneTime(7, 1500, content);  // due at 09:00:01.5: its timer a moment later, never earlier
  // No RunPending came before: destroying the scheduler has to do the queued work first and then
  // ask for the timer.
  scheduler.reset();
  EXPECT_EQ(Calls(), std::vector<std::vector<std::string>>{TimerFor(7, "2024-06-07 09:00:02 UTC")});
  EXPECT_EQ(OnDisk().at(0).content, content);  // the text stays in the file, for the job to show
}

TEST_F(SessionTimerTest, WithNoSchedulerTheCloseLogsOnceAndKeepsTheFileAsBefore) {
  struct Case {
    const char* name;
    bool onPath;
    int callsAsked;      // the first failure ends the tries
    const char* logged;  // in the one log line
  };
  const Case cases[] = {
      {"not on PATH", false, 0, "systemd-run: No such file or directory"},
      {"no user bus", true, 1, "systemd-run: Failed to connect to bus: No medium found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetCalls();
    StandIns(1, 1, "Failed to connect to bus: No medium found");
    // The directory `empty` is not created, so the command is not found and the count stays 0. In
    // the other case the first systemd-run fails and the second reminder is not tried, hence 1.
    UsePath(c.onPath ? bin : dir.File("empty"));
    Debug::ClearRecent();
    Start();
    Close();
    EXPECT_EQ(static_cast<int>(Calls().size()), c.callsAsked);
    EXPECT_EQ(CountLinesContaining("no session scheduler"), 1);
    EXPECT_EQ(CountLinesContaining(c.logged), 1);
    std::vector<LocalReminderScheduler::Pending> list = OnDisk();
    ASSERT_EQ(list.size(), 2u);
    // No timer name is stored after a failure, so the start below runs no systemctl and the number
    // of calls stays the same.
    EXPECT_TRUE(list[0].timer.empty() && list[1].timer.empty());
    // The next start has no timer to stop and cancels them as before.
    Start();
    EXPECT_EQ(static_cast<int>(Calls().size()), c.callsAsked);
    EXPECT_TRUE(OnDisk().empty());
    scene.reset();
    scheduler.reset();
  }
}

// What `gin-rummy --show-reminder ID` does with the file a close left.
TEST_F(SessionTimerTest, TheJobShowsItsReminderOnceAndTakesItOut) {
  auto started = std::make_shared<FakeSessionScheduler::Started>();
  Start(std::make_unique<FakeSessionScheduler>(started));
  scene->SetApplicationPaused(true);
  scheduler->RunPending();
  // Written at a pause, not handed over: no job may show it.
  EXPECT_FALSE(
      LocalReminderScheduler(dataDir, clock, std::make_unique<RecordingNotifier>(log), false).ShowHandedOver(1));
  const int64_t leftAt = clock->now;
  scene->ApplicationQuit();
  scene.reset();
  EXPECT_TRUE(started->empty());  // handed over when the scheduler goes
  scheduler.reset();
  EXPECT_EQ(*started, (FakeSessionScheduler::Started{{1, leftAt + kDay}, {2, leftAt + 2 * kDay}}));

  clock->now = leftAt + kDay;
  {
    // Plays the process that the timer starts, as a second scheduler on the same file. It takes
    // the reminder out when it shows it, so the second call finds nothing. It is given no session
    // scheduler, and it is gone before the file is read below.
    LocalReminderScheduler job(dataDir, clock, std::make_unique<RecordingNotifier>(log), false);
    EXPECT_TRUE(job.ShowHandedOver(1));
    EXPECT_FALSE(job.ShowHandedOver(1));  // shown already
    EXPECT_FALSE(job.ShowHandedOver(3));  // never scheduled
  }
  EXPECT_EQ(log->shown, std::vector<int>{1});
  std::vector<LocalReminderScheduler::Pending> list = OnDisk();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, 2);
  EXPECT_EQ(list[0].timer, "gin-rummy-reminder-0000beef-2");

  // The next start stops the one left; a name in the file that no close could have made reaches no command.
  std::string text = LocalReminderScheduler(dataDir, clock, nullptr, false).Serialize(list);
  // 29 is the length of the name being replaced. systemctl would read `--user` as an option, so a
  // name from the file is checked before it is used in a command.
  text.replace(text.find("gin-rummy-reminder-0000beef-2"), 29, "--user");
  std::ofstream(fs::path(dataDir) / LocalReminderScheduler::kFileName) << text;
  Debug::ClearRecent();
  Start();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(CountLinesContaining("not a reminder's timer: --user"), 1);
}

TEST(SessionCommandTest, RunsWithoutAShellAndWaitsABoundedTime) {
  CommandResult said = RunCommand({"sh", "-c", "echo 'no bus' >&2; exit 3"}, 5000);
  EXPECT_TRUE(said.started);
  EXPECT_FALSE(said.timedOut);
  EXPECT_EQ(said.exitStatus, 3);
  EXPECT_EQ(said.error, "no bus\n");

  CommandResult literal = RunCommand({"test", "$(false)", "=", "$(false)"}, 5000);  // no expansion: equal strings
  EXPECT_EQ(literal.exitStatus, 0);

  const auto before = std::chrono::steady_clock::now();
  CommandResult hung = RunCommand({"sleep", "30"}, 100);
  EXPECT_TRUE(hung.started && hung.timedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));

  // A program that cannot be started is told apart from one that fails: `started` is false and
  // `error` holds the system's text, without a line break.
  CommandResult missing = RunCommand({"no-such-command-here"}, 5000);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, "No such file or directory");

  // Bound to the name of the test program, so renaming the build target needs a change here.
  EXPECT_EQ(fs::path(OwnExecutable()).filename(), "ginrummy_tests");
}

TEST(DbusNotifierTest, TheJobShowsItsReminderThroughTheDesktopsNotificationService) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-daemon on this machine";
  FakeNotificationService service;
  ASSERT_TRUE(service.Start());
  ServicesTempDir dir;
  auto clock = std::make_shared<FixedClock>(FixedClock::Local(2024, 6, 7, 9, 0, kZone), kZone);
  {
    // Plays the closing game. It shows nothing itself and gets no notifier; leaving the block
    // hands the reminder over, and without that ShowHandedOver would refuse it.
    LocalReminderScheduler closing(dir.path, clock, nullptr, false, std::make_unique<FakeSessionScheduler>());
    closing.ScheduleOneTime(1, kDay, NotificationManager::ReminderContent());
  }
  clock->now += kDay;
  LocalReminderScheduler job(dir.path, clock,
                             std::make_unique<SessionNotifier>(std::make_unique<DbusNotifier>(service.address)), false);
  EXPECT_TRUE(job.ShowHandedOver(1));
  std::lock_guard lock(service.mutex);
  EXPECT_EQ(service.notified, std::vector<std::string>{"Gin Rummy|We are missing you , want to play?"});
}
