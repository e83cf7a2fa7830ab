#include "web/BrowserServices.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include "services/HouseAdvert.h"
#include "services/LocalClients.h"
#include "services/ScriptedClients.h"

namespace {

// clang-format off
EM_JS(int, NotificationsAllowed, (), {
  if (typeof Notification === 'undefined') return 0;
  if (Notification.permission === 'default' && !Module.notificationAsked) {
    // Asked once; the browser may wait for the player's next click to show the question.
    Module.notificationAsked = true;
    Notification.requestPermission().catch(function() {});
  }
  return Notification.permission === 'granted' ? 1 : 0;
});

EM_JS(int, ShowNotification, (int handle, const char* title, const char* text), {
  try {
    var shown = new Notification(UTF8ToString(title), {body: UTF8ToString(text), tag: 'gin-rummy-' + handle});
    Module.notifications = Module.notifications || {};
    Module.notifications[handle] = shown;
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, CloseNotification, (int handle), {
  var shown = Module.notifications && Module.notifications[handle];
  if (shown) {
    shown.close();
    delete Module.notifications[handle];
  }
});

// clang-format on

class BrowserNotifier : public DesktopNotifier {
 public:
  std::optional<uint32_t> Show(int id, const NotificationContent& content) override {
    if (NotificationsAllowed()) {
      const uint32_t handle = next_++;
      if (ShowNotification(static_cast<int>(handle), content.title.c_str(), content.text.c_str())) return handle;
    }
    // Not allowed (or refused): the reminder goes to the log, as without a notification service.
    auto logged = log_.Show(id, content);
    if (!logged) return std::nullopt;
    return *logged | kLogHandle;
  }
  void Close(uint32_t handle) override {
    if (handle & kLogHandle)
      log_.Close(handle & ~kLogHandle);
    else
      CloseNotification(static_cast<int>(handle));
  }

 private:
  static constexpr uint32_t kLogHandle = 0x80000000u;  // marks the log's handles
  uint32_t next_ = 1;
  LogNotifier log_;
};

constexpr double kReminderCheckMs = 1000;

void CheckReminders(void* arg) {
  auto* scheduler = static_cast<std::weak_ptr<LocalReminderScheduler>*>(arg);
  if (auto s = scheduler->lock()) s->RunPending();
}

}  // namespace

std::unique_ptr<DesktopNotifier> MakeDesktopNotifier() { return std::make_unique<BrowserNotifier>(); }

ServicesSetup BrowserServices(const std::string& dataDir) {
  ServicesSetup s;
  s.makeClients = [dataDir](HouseAdvertPanel* panel) {
    ServiceClients c;
    c.clock = WallClock::System();
    c.analytics = std::make_shared<LocalAnalyticsClient>(dataDir, c.clock);
    c.remoteConfig = std::make_shared<LocalRemoteConfigClient>(dataDir);
    c.push = std::make_shared<ScriptedPush>();  // never sends: a page has no push inbox
    c.adverts = std::make_shared<HouseAdvertClient>(panel, 0);
    auto reminders = std::make_shared<LocalReminderScheduler>(dataDir, c.clock, MakeDesktopNotifier(), false);
    // Kept for the page's life, like the scene; the check stops mattering once the scheduler is gone.
    emscripten_set_interval(CheckReminders, kReminderCheckMs, new std::weak_ptr<LocalReminderScheduler>(reminders));
    c.reminders = std::move(reminders);
    return c;
  };
  return s;
}
