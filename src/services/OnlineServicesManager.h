#pragma once
#include <string>
#include <variant>
#include <vector>

#include "engine/Object.h"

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
  std::variant<std::string, int> value;

  friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

// The gateway to the analytics service. Events are sent only once the
// service is ready; before that they are dropped, never queued. Every event
// sent goes to `SentEvents`, the sink that stands in for the service's client.
class OnlineServicesManager : public Behaviour {
 public:
  // The first manager created keeps the instance; a later one destroys itself.
  static inline OnlineServicesManager* instance = nullptr;

  void Awake() override;
  ~OnlineServicesManager() override;

  bool IsSupported() const { return isSupported; }
  void SetIsSupported(bool value) { isSupported = value; }

  void logEventString(const std::string& eventName, const std::string& action, const std::string& value);
  void logEventInt(const std::string& eventName, const std::string& action, int value);

  std::vector<AnalyticsEvent> SentEvents;

 private:
  bool isSupported = false;
};
