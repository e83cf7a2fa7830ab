#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The outside services the online managers talk to, each behind a small
// interface: the managers never know whether a local client, a test double or
// something else answers. Answers and events may come from any thread; the
// managers hand them to the main thread themselves.

// ---------- wall clock ----------

// A calendar time in some zone.
struct CivilTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 Sunday .. 6 Saturday
  bool operator==(const CivilTime&) const = default;
};

// Milliseconds since 1970-01-01 00:00 UTC and a local zone.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t NowMilliseconds() const = 0;
  virtual CivilTime ToLocal(int64_t milliseconds) const = 0;
  int LocalWeekdayNow() const { return ToLocal(NowMilliseconds()).weekday; }

  // The machine's clock and zone.
  static std::shared_ptr<WallClock> System();
};

// UTC calendar arithmetic, valid for any date after year 0.
CivilTime CivilFromMilliseconds(int64_t milliseconds);
int64_t MillisecondsFromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// "2024-06-07 09:00:00"
std::string FormatCivil(const CivilTime& t);

// ---------- analytics ----------

using EventValue = std::variant<std::string, int, double>;

struct DependencyStatus {
  bool available = false;
  std::string text;  // "Available", or what is missing and why
};

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  // Checks what the client needs on this machine; `done` runs later, once.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  // One event with exactly one parameter.
  virtual void LogEvent(const std::string& name, const std::string& parameter, const EventValue& value) = 0;
};

// ---------- remote configuration ----------

enum class FetchStatus { Completed = 0, Failed = 1, Cancelled = 2 };

class RemoteConfigClient {
 public:
  virtual ~RemoteConfigClient() = default;
  virtual void SetDefaults(const std::map<std::string, double>& defaults) = 0;
  // Fetches the service's values; `done` runs later, once.
  virtual void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchStatus)> done) = 0;
  // Makes the last fetched values the active ones; false when nothing new was fetched.
  virtual bool ActivateFetched() = 0;
  // The active value, else the default, else 0.
  virtual double GetDouble(const std::string& key) const = 0;
};

// ---------- push messages ----------

// Whether the push message handlers are installed.
enum class NotificationMessage { none = 0, enable = 1 };

struct PushMessage {
  std::string from;
};

class PushClient {
 public:
  virtual ~PushClient() = default;
  // Installing a handler subscribes; each handler runs later, possibly many times.
  virtual void OnTokenReceived(std::function<void(const std::string& token)> handler) = 0;
  virtual void OnMessageReceived(std::function<void(const PushMessage& message)> handler) = 0;
};

// ---------- interstitial adverts ----------

struct AdRequest {
  std::vector<std::string> testDevices;
};

struct AdEventArgs {
  std::string message;  // why a load failed; empty otherwise
};

// One advert slot bound to a unit identifier, reused for every load.
class InterstitialAd {
 public:
  using Handler = std::function<void(InterstitialAd* sender, const AdEventArgs& e)>;
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  // Puts the loaded advert on screen; after this it is no longer loaded.
  virtual void Show() = 0;

  Handler OnAdLoaded, OnAdFailedToLoad, OnAdOpening, OnAdClosed, OnAdLeavingApplication;
};

class AdvertisingClient {
 public:
  virtual ~AdvertisingClient() = default;
  virtual void Initialize(const std::string& appId) = 0;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
};

// ---------- local notifications ----------

struct NotificationContent {
  std::string title;
  std::string text;
  uint8_t red = 255, green = 255, blue = 255, alpha = 255;  // background colour
  bool sound = true, vibration = true, lights = true;
  std::string soundName;  // empty: the default sound
  std::string largeIcon;
  std::string channel;
  std::vector<std::string> actions;
  bool repeats = false;
  bool operator==(const NotificationContent&) const = default;
};

class NotificationScheduler {
 public:
  virtual ~NotificationScheduler() = default;
  // One notification `delayMilliseconds` from now; replaces a pending one with the same id.
  virtual void ScheduleOneTime(int id, int64_t delayMilliseconds, const NotificationContent& content) = 0;
  virtual void Cancel(int id) = 0;
  // Removes the notifications already shown.
  virtual void ClearShown() = 0;
};

// ---------- helpers ----------

// Outside text bound for the log: control characters escaped, cut to
// `maxChars` characters (UTF-8 sequences kept whole; invalid bytes escaped).
std::string TextForLog(const std::string& text, size_t maxChars = 200);

// Runs `action` on the main thread in a later frame than this call, through
// the main-thread dispatcher: never inside the call that raised it.
void RunInLaterFrame(std::function<void()> action);

// The thread that runs the frames; the managers note it when they are made.
void NoteMainThread();
bool OnMainThread();
// Runs `action` now when called on the main thread, else queues it there.
void RunOnMainThread(std::function<void()> action);
