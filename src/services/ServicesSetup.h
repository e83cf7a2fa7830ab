#pragma once
#include <functional>
#include <memory>
#include <string>

#include "common/Durations.h"
#include "services/Clients.h"

class DesktopNotifier;
class HouseAdvertPanel;
class SessionScheduler;

// The clients of one scene's online managers.
struct ServiceClients {
  std::shared_ptr<AnalyticsClient> analytics;
  std::shared_ptr<RemoteConfigClient> remoteConfig;
  std::shared_ptr<PushClient> push;
  std::shared_ptr<AdvertisingClient> adverts;
  std::shared_ptr<NotificationScheduler> reminders;
  std::shared_ptr<WallClock> clock;
};

// How the scene builder sets up the services: which clients serve them and
// the settings of the scene. The process sets it once before building the
// scene; the headless default has clients that never answer, so a scene
// built for tests or the simulator sends nothing and shows no advert.
struct ServicesSetup {
  NotificationMessage RemoteNotification = NotificationMessage::none;
  std::string appId = "house";
  std::string adUnitIDInterstitial = "0000000000000000/0000000000";
  std::string testDevice;
  // Seconds before the first advert may show (the manager starts its countdown here).
  float firstAdvertAfter = kFirstAdvertSeconds;
  // Makes the clients for a new scene, once its advert panel exists.
  std::function<ServiceClients(HouseAdvertPanel* panel)> makeClients;

  static ServicesSetup& Current();
  // Scripted clients that stay silent unless a test drives them.
  static ServicesSetup Headless();
  // Makes where a scene's due reminders are shown.
  using NotifierFactory = std::function<std::unique_ptr<DesktopNotifier>()>;
  // Makes the session scheduler that shows a scene's reminders after the game
  // has closed; empty: none, the reminders then stay in the file.
  using SessionFactory = std::function<std::unique_ptr<SessionScheduler>()>;
  // The desktop's local clients over the data directory, due reminders shown
  // through `makeNotifier` and handed to `makeSession`'s scheduler at the
  // close; the next `adsFailLoads` advert loads fail.
  static ServicesSetup Desktop(const std::string& dataDir, NotifierFactory makeNotifier, SessionFactory makeSession,
                               int adsFailLoads = 0);
};
