/*
 * Brings the online services up in stages and forwards the game's usage events. Start asks
 * analytics whether it is available; a yes sets isSupported, then installs the push handlers and
 * fetches the remote configuration, whose value ends up in _timeAdsIntertital. The clients'
 * answers come back through OnMain, and Send drops events while isSupported is false.
 */
#include "services/OnlineServicesManager.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

// Wraps a handler so that a client's call is queued for the main thread with its arguments copied.
// Whether the manager still lives is tested when the queued call runs, since it may be destroyed
// in between.
template <class F>
auto OnlineServicesManager::OnMain(F f) {
  std::weak_ptr<bool> alive = alive_;
  return [alive, f = std::move(f)](auto... args) {
    RunOnMainThread([alive, f, args...] {
      if (auto a = alive.lock(); a && *a) f(args...);
    });
  };
}

void OnlineServicesManager::Awake() {
  if (instance && instance != this) {
    // Start tests this flag, so the losing manager does not set the services up a second time.
    duplicate_ = true;
    if (Scene* s = gameObject->scene()) s->Destroy(gameObject);
    return;
  }
  instance = this;
  NoteMainThread();
}

OnlineServicesManager::~OnlineServicesManager() {
  *alive_ = false;
  // A duplicate being destroyed must leave the first manager's pointer in place.
  if (instance == this) instance = nullptr;
}

void OnlineServicesManager::Start() {
  // Without an analytics client push messages and remote configuration are not started from here
  // either, even if their clients are set.
  if (duplicate_ || !Analytics) return;
  Analytics->CheckAndFixDependencies(OnMain([this](DependencyStatus status) {
    if (status.available) {
      // Goes first because it sets isSupported; the event logged when the fetch answers would
      // otherwise be dropped.
      initAnalytics();
      initRemoteMessage();
      initRemoteConfig();
    } else {
      Debug::LogError("Could not resolve all analytics dependencies: " + status.text);
      isSupported = false;
    }
  }));
}

// Read only at a pause, so a still window need not wake for it: the frame
// that ends a still wait counts all of it.
void OnlineServicesManager::Update() { TimeStartGame += Time::deltaTime(); }

void OnlineServicesManager::OnApplicationPause(bool paused) {
  // The time is not reset by a pause, so a later pause reports the whole total again. The cast
  // drops the fraction: 90.7 is sent as 90.
  if (paused) logEventInt("EndGame", "startToPause", static_cast<int>(TimeStartGame));
}

void OnlineServicesManager::OnApplicationQuit() {
  logEventInt("EndGame", "startToQuit", static_cast<int>(TimeStartGame));
}

void OnlineServicesManager::initAnalytics() {
  Debug::Log("Enabling data collection.");
  Analytics->SetAnalyticsCollectionEnabled(true);
  Debug::Log("Set user properties.");
  Analytics->SetUserProperty("sign_up_method", "Google");
  isSupported = true;
}

void OnlineServicesManager::initRemoteMessage() {
  if (RemoteNotification == NotificationMessage::none || !Messaging) return;
  PushClient* sender = Messaging.get();
  Messaging->OnTokenReceived(OnMain([this, sender](const std::string& token) { OnTokenReceived(sender, token); }));
  Messaging->OnMessageReceived(OnMain([this, sender](const PushMessage& e) { OnMessageReceived(sender, e); }));
}

void OnlineServicesManager::OnTokenReceived(PushClient*, const std::string&) {
  // The token identifies this installation: it is never written anywhere.
  Debug::Log("Received Registration Token");
}

void OnlineServicesManager::OnMessageReceived(PushClient*, const PushMessage& e) {
  Debug::Log("Received a new message from: " + TextForLog(e.from));
}

void OnlineServicesManager::initRemoteConfig() {
  if (!RemoteConfig) return;
  RemoteConfig->SetDefaults({{kAdsIntervalKey, double{kDefaultAdsInterval}}});
  fetch();
}

void OnlineServicesManager::fetch() {
  if (!RemoteConfig) return;
  RemoteConfig->FetchAsync(0, OnMain([this](FetchStatus status) {
                             logEventString("OnlineServicesManager", "LoadConfig",
                                            status == FetchStatus::Completed ? "Load_Completed" : "Faild.");
                             // Runs after a failed fetch as well. Activation comes before
                             // RefrectProperties, which reads the interval back from the client.
                             RemoteConfig->ActivateFetched();
                             RefrectProperties();
                           }));
}

void OnlineServicesManager::RefrectProperties() {
  if (RemoteConfig) _timeAdsIntertital = static_cast<float>(RemoteConfig->GetDouble(kAdsIntervalKey));
}

void OnlineServicesManager::Send(const std::string& eventName, const std::string& action, const EventValue& value,
                                 const char* line) {
  if (!isSupported) return;
  if (Analytics) Analytics->LogEvent(eventName, action, value);
  // At 4096 entries the oldest 2048 go in one step, so the costly shift happens once per 2048
  // events rather than at each one.
  if (SentEvents.size() >= kSentEventsKept)
    SentEvents.erase(SentEvents.begin(), SentEvents.begin() + kSentEventsKept / 2);
  SentEvents.push_back({eventName, action, value});
  Debug::Log(line);
}

void OnlineServicesManager::logEventString(const std::string& eventName, const std::string& action,
                                           const std::string& value) {
  Send(eventName, action, value, "LogEvent String");
}

void OnlineServicesManager::logEventInt(const std::string& eventName, const std::string& action, int value) {
  Send(eventName, action, value, "LogEvent Int");
}

void OnlineServicesManager::logEventFloat(const std::string& eventName, const std::string& action, double value) {
  Send(eventName, action, value, "LogEvent Float");
}
