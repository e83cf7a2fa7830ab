#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/Clients.h"

// Clients that answer only when told to: the headless scene's services (a
// game with no outside service: nothing answers, nothing is shown) and the
// tests' doubles. Every call is recorded.

class ScriptedAnalytics : public AnalyticsClient {
 public:
  struct Event {
    std::string name, parameter;
    EventValue value;
    bool operator==(const Event&) const = default;
  };
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled = enabled; }
  void SetUserProperty(const std::string& name, const std::string& value) override { userProperties[name] = value; }
  void LogEvent(const std::string& name, const std::string& parameter, const EventValue& value) override {
    events.push_back({name, parameter, value});
  }
  // Gives the answer to the pending check, on the caller's thread; false when none is pending.
  bool Answer(DependencyStatus status);

  int checks = 0;
  std::optional<bool> collectionEnabled;
  std::map<std::string, std::string> userProperties;
  std::vector<Event> events;

 private:
  std::function<void(DependencyStatus)> pending_;
};

class ScriptedRemoteConfig : public RemoteConfigClient {
 public:
  void SetDefaults(const std::map<std::string, double>& d) override { defaults = d; }
  void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchStatus)> done) override;
  bool ActivateFetched() override;
  double GetDouble(const std::string& key) const override;
  // Ends the pending fetch with these values (kept only when it completed).
  bool Finish(FetchStatus status, std::map<std::string, double> values = {});

  int fetches = 0;
  std::optional<double> lastCacheExpiration;
  std::map<std::string, double> defaults, active;

 private:
  std::function<void(FetchStatus)> pending_;
  std::optional<std::map<std::string, double>> fetched_;
};

class ScriptedPush : public PushClient {
 public:
  void OnTokenReceived(std::function<void(const std::string&)> handler) override;
  void OnMessageReceived(std::function<void(const PushMessage&)> handler) override;
  bool SendToken(const std::string& token);
  bool SendMessage(const std::string& from);

  int calls = 0;  // any call at all

 private:
  std::function<void(const std::string&)> onToken_;
  std::function<void(const PushMessage&)> onMessage_;
};

class ScriptedInterstitial;

class ScriptedAdverts : public AdvertisingClient {
 public:
  void Initialize(const std::string& appId) override { initializedWith = appId; }
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;

  // The events, raised on the caller's thread.
  bool FinishLoad(bool loaded, const std::string& error = "no fill");
  bool Close();

  std::optional<std::string> initializedWith;
  std::string unitId;
  std::vector<AdRequest> loads;
  int shows = 0;
  int pendingLoads = 0;
  bool loaded = false;
  bool onScreen = false;
  ScriptedInterstitial* slot = nullptr;
};

struct ScheduledCall {
  enum class Kind { Schedule, Cancel, ClearShown } kind;
  int id = 0;
  int64_t delay = 0;
  NotificationContent content;
  bool operator==(const ScheduledCall&) const = default;
};

class RecordingScheduler : public NotificationScheduler {
 public:
  void ScheduleOneTime(int id, int64_t delay, const NotificationContent& content) override {
    calls.push_back({ScheduledCall::Kind::Schedule, id, delay, content});
  }
  void Cancel(int id) override { calls.push_back({ScheduledCall::Kind::Cancel, id, 0, {}}); }
  void ClearShown() override { calls.push_back({ScheduledCall::Kind::ClearShown, 0, 0, {}}); }
  std::vector<ScheduledCall> calls;
};

// A clock standing still at a set moment, in a zone a fixed offset from UTC.
class FixedClock : public WallClock {
 public:
  FixedClock(int64_t nowMs = 0, int utcOffsetMinutes = 0) : now(nowMs), offsetMinutes(utcOffsetMinutes) {}
  // The moment that reads as this local date and time.
  static int64_t Local(int year, int month, int day, int hour, int minute, int utcOffsetMinutes);
  int64_t NowMilliseconds() const override { return now; }
  CivilTime ToLocal(int64_t ms) const override { return CivilFromMilliseconds(ms + offsetMinutes * int64_t{60000}); }
  int64_t now;
  int offsetMinutes;
};
