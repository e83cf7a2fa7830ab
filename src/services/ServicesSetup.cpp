/*
 * Builds the sets of clients a scene can run on and keeps the setup in use by the process. Current
 * starts as the headless setup on its first call and returns a reference, so a change made through
 * it is seen by later callers. Clients are made only when makeClients is called.
 */
#include "services/ServicesSetup.h"

#include "services/HouseAdvert.h"
#include "services/LocalClients.h"
#include "services/LocalReminders.h"
#include "services/ScriptedClients.h"

ServicesSetup& ServicesSetup::Current() {
  static ServicesSetup setup = Headless();
  return setup;
}

ServicesSetup ServicesSetup::Headless() {
  ServicesSetup s;
  s.makeClients = [](HouseAdvertPanel*) {
    ServiceClients c;
    c.analytics = std::make_shared<ScriptedAnalytics>();
    c.remoteConfig = std::make_shared<ScriptedRemoteConfig>();
    c.push = std::make_shared<ScriptedPush>();
    c.adverts = std::make_shared<ScriptedAdverts>();
    c.reminders = std::make_shared<RecordingScheduler>();
    c.clock = WallClock::System();
    return c;
  };
  return s;
}

ServicesSetup ServicesSetup::Desktop(const std::string& dataDir, NotifierFactory makeNotifier,
                                     SessionFactory makeSession, int adsFailLoads) {
  ServicesSetup s;
  s.RemoteNotification = NotificationMessage::enable;
  // Captured by copy, since the lambda runs after Desktop has returned.
  s.makeClients = [dataDir, makeNotifier, makeSession, adsFailLoads](HouseAdvertPanel* panel) {
    ServiceClients c;
    // The clock is made first because the analytics and reminder clients take it.
    c.clock = WallClock::System();
    c.analytics = std::make_shared<LocalAnalyticsClient>(dataDir, c.clock);
    c.remoteConfig = std::make_shared<LocalRemoteConfigClient>(dataDir);
    c.push = std::make_shared<LocalPushClient>(dataDir);
    c.adverts = std::make_shared<HouseAdvertClient>(panel, adsFailLoads);
    // Calling an empty makeSession would throw, so it becomes a null scheduler.
    c.reminders = std::make_shared<LocalReminderScheduler>(dataDir, c.clock, makeNotifier(), true,
                                                           makeSession ? makeSession() : nullptr);
    return c;
  };
  return s;
}
