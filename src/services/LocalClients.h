#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/Durations.h"
#include "engine/AtomicFile.h"
#include "engine/Object.h"
#include "services/Clients.h"
#include "services/DirectoryWatcher.h"

// The clients that serve the online managers on the desktop. Nothing leaves
// the machine: everything lives in files of the data directory. Every answer
// and event reaches its handler on the main thread in a later frame.

// Analytics: one JSON line per event appended to <dataDir>/analytics.jsonl.
class LocalAnalyticsClient : public AnalyticsClient {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  LocalAnalyticsClient(std::string dataDir, std::shared_ptr<WallClock> clock);
  ~LocalAnalyticsClient() override;

  // Available when the file opens for appending; the answer comes in a later frame.
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }
  void SetUserProperty(const std::string& name, const std::string& value) override { properties_[name] = value; }
  // {"time":...,"event":...,"parameter":...,"value":...} written in one piece.
  void LogEvent(const std::string& name, const std::string& parameter, const EventValue& value) override;

  const std::map<std::string, std::string>& UserProperties() const { return properties_; }
  std::string FilePath() const;

 private:
  std::string dataDir_;
  std::shared_ptr<WallClock> clock_;
  int fd_ = -1;
  bool appendFailing_ = false;
  bool collecting_ = false;
  std::map<std::string, std::string> properties_;
};

// Remote configuration from <dataDir>/remote-config.json, re-read by every fetch.
class LocalRemoteConfigClient : public RemoteConfigClient {
 public:
  static constexpr const char* kFileName = "remote-config.json";
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;  // a longer file is refused
  explicit LocalRemoteConfigClient(std::string dataDir) : dataDir_(std::move(dataDir)) {}

  void SetDefaults(const std::map<std::string, double>& defaults) override { defaults_ = defaults; }
  // No file: completed, nothing new. Not a JSON object, or a key of the
  // defaults holding anything but a finite number: failed, one log line.
  void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchStatus)> done) override;
  bool ActivateFetched() override;
  double GetDouble(const std::string& key) const override;

 private:
  std::string dataDir_;
  std::map<std::string, double> defaults_, active_;
  std::optional<std::map<std::string, double>> fetched_;
};

// Push messages: JSON files {"from": ...} dropped into <dataDir>/push-inbox/.
class LocalPushClient : public PushClient {
 public:
  static constexpr const char* kInboxName = "push-inbox";
  static constexpr size_t kMaxMessageBytes = size_t{1} << 20;  // a longer message is set aside
  explicit LocalPushClient(std::string dataDir);

  // The token of this process, handed over once, in a later frame.
  void OnTokenReceived(std::function<void(const std::string&)> handler) override;
  void OnMessageReceived(std::function<void(const PushMessage&)> handler) override;

  // Takes every message file out of the inbox and hands each to the handler
  // in a later frame, oldest first; a file that is not a message is renamed
  // to <name>.broken and logged. Nothing is read before a handler is installed.
  // False when a message file stayed behind (it could not be taken: the
  // next read tries it again).
  bool ReadInbox();
  bool Subscribed() const { return static_cast<bool>(onMessage_); }
  // Empty without a data directory: there is no inbox then.
  std::string InboxPath() const;

 private:
  std::string dataDir_;
  std::function<void(const PushMessage&)> onMessage_;
  bool tokenSent_ = false;
};

// Reads the inbox once a second of frame time while the client is subscribed
// and something may have come. A watcher of the inbox tells when files
// arrive, so a still window has nothing to wake for; without one (or when
// the watch cannot be set up) every second may bring a message.
class PushInboxPoller : public Behaviour {
 public:
  static constexpr float kInterval = kPushInboxPollSeconds;
  std::shared_ptr<LocalPushClient> Client;
  void Start() override;
  void Update() override;
  // The next read's time, while a read has something to look at.
  std::optional<double> NextUpdateTime() const override;
  bool Watching() const { return watcher_ && watcher_->Watching(); }

 private:
  float elapsed_ = 0;
  double countedAt_ = 0;  // the game time elapsed_ was counted to
  // Something may be in the inbox: at first, after the watcher saw a file
  // arrive (handed to the main thread), or when a read left a file behind.
  // Shared with the hand-overs, which may come after the poller is gone.
  std::shared_ptr<bool> mayHaveMail_ = std::make_shared<bool>(true);
  std::unique_ptr<DirectoryWatcher> watcher_;
};

// Writes one push message into the inbox of `dataDir` (what `--push-message` does).
bool WritePushMessage(const std::string& dataDir, const std::string& from, std::string& error);
