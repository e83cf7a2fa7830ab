#pragma once
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/Durations.h"
#include "engine/Object.h"
#include "services/Clients.h"

// Event names and parameter names shared by the screens.
class T {
 public:
  static inline const std::string MAINMENU = "main_menu_scene";
  static inline const std::string STATISTICS = "statistics_popup";
  static inline const std::string MATCH_SETTING = "matching_setting_popup";
  static inline const std::string ADS_MANAGER = "adsmanager";
  static inline const std::string GAME_SCENE = "gameplayScene";
  static inline const std::string ROUNDSCENE = "RoundScene";
  static inline const std::string SETTING_SCENE = "SettiingScene";
  static inline const std::string CLICK_ACTION = "click";
  static inline const std::string CLICK_SELECT_MODE_ACTION = "click_def";
};

// One usage event as it left the game: a name and exactly one parameter.
struct AnalyticsEvent {
  std::string name;
  std::string parameter;
  EventValue value;

  friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

// The gateway from the game to analytics, remote configuration and push
// messages. Nothing here ever holds the game up: until analytics answers that
// it is available, events are dropped (never queued) and the advert interval
// keeps its default.
class OnlineServicesManager : public Behaviour {
 public:
  static constexpr float kDefaultAdsInterval = kAdvertIntervalSeconds;
  static inline const std::string kAdsIntervalKey = "adsIntertitialDurationShow";

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  ~OnlineServicesManager() override;

  float TimeAdsIntertital() const { return _timeAdsIntertital; }
  bool IsSupported() const { return isSupported; }
  void SetIsSupported(bool value) { isSupported = value; }

  void logEventString(const std::string& eventName, const std::string& action, const std::string& value);
  void logEventInt(const std::string& eventName, const std::string& action, int value);
  void logEventFloat(const std::string& eventName, const std::string& action, double value);

  void initAnalytics();
  void initRemoteMessage();
  void initRemoteConfig();
  void fetch();
  void RefrectProperties();
  void OnTokenReceived(PushClient* sender, const std::string& token);
  void OnMessageReceived(PushClient* sender, const PushMessage& e);

  NotificationMessage RemoteNotification = NotificationMessage::none;
  // The first manager created keeps the instance; a later one destroys itself.
  static inline OnlineServicesManager* instance = nullptr;
  // Seconds of frame time since creation. A double: a float stops counting
  // single frames after a few days.
  double TimeStartGame = 0;

  // The clients, set with the scene; a missing one is a service that never answers.
  std::shared_ptr<AnalyticsClient> Analytics;
  std::shared_ptr<RemoteConfigClient> RemoteConfig;
  std::shared_ptr<PushClient> Messaging;

  // The latest events handed to the analytics client, in order (a bounded history).
  std::vector<AnalyticsEvent> SentEvents;
  static constexpr size_t kSentEventsKept = 4096;

 private:
  void Send(const std::string& eventName, const std::string& action, const EventValue& value, const char* line);
  // A client's answer, run on the main thread while this manager lives.
  template <class F>
  auto OnMain(F f);

  bool isSupported = false;
  float _timeAdsIntertital = kDefaultAdsInterval;
  bool duplicate_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
