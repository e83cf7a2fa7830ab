/*
 * Stands in for online services with files in a data directory: events are appended to a log,
 * configuration is read from a JSON object, and push messages are picked up from an inbox. Results
 * and messages reach their callbacks through RunInLaterFrame, not from inside the call that asked.
 * Analytics needs CheckAndFixDependencies to open its file before LogEvent writes anything, and
 * configuration needs ActivateFetched after a fetch before GetDouble sees the new values.
 * PushInboxPoller drives ReadInbox from the frame loop, and WritePushMessage is the sending side
 * of the same inbox.
 */
#include "services/LocalClients.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/Dispatcher.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

std::string IsoTime(int64_t ms) {
  CivilTime t = CivilFromMilliseconds(ms);
  char buf[40];
  // The remainder is shifted to stay positive for times before 1970: -1 ms gives 999, not -1.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second, static_cast<int>(((ms % 1000) + 1000) % 1000));
  return buf;
}

// One token per process: the service would hand the same one to every subscriber.
const std::string& ProcessToken() {
  // Made at the first call and kept for the life of the process: 32 random hex digits.
  static const std::string token = [] {
    std::random_device device;
    std::string t;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) t.push_back(hex[device() % 16]);
    return t;
  }();
  return token;
}

}  // namespace

// ---------- analytics ----------

LocalAnalyticsClient::LocalAnalyticsClient(std::string dataDir, std::shared_ptr<WallClock> clock)
    : dataDir_(std::move(dataDir)), clock_(clock ? std::move(clock) : WallClock::System()) {}

LocalAnalyticsClient::~LocalAnalyticsClient() {
  if (fd_ >= 0) ::close(fd_);
}

std::string LocalAnalyticsClient::FilePath() const { return (fs::path(dataDir_) / kFileName).string(); }

// Opens the event file once and reports whether it can be used. A later call keeps an open
// descriptor, and after a failure it tries again.
void LocalAnalyticsClient::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  DependencyStatus status;
  int err = 0;
  if (fd_ < 0 && !dataDir_.empty()) {
    // A FIFO, a device or a link in the file's place is no file to append to
    // (a FIFO would block the game once full).
    fd_ = ::open(FilePath().c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat st {};
    if (fd_ < 0) {
      // Taken at once, before another call can change errno.
      err = errno;
    } else if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      err = EINVAL;
      ::close(fd_);
      fd_ = -1;
    } else {
      CutPartialLine(fd_);  // a line an earlier run left unfinished
    }
  }
  if (dataDir_.empty()) {
    status.text = "UnavailableOther (no data directory)";
  } else if (fd_ < 0) {
    status.text = "UnavailableOther (" + FilePath() + ": " + ReadFailureText(err, 0) + ")";
  } else {
    status.available = true;
    status.text = "Available";
  }
  if (done) RunInLaterFrame([done = std::move(done), status] { done(status); });
}

// Events are dropped while collection is off or the file is not open. appendFailing_ remembers the
// last outcome, so the log gets a line only when appending starts to fail or works again.
void LocalAnalyticsClient::LogEvent(const std::string& name, const std::string& parameter, const EventValue& value) {
  if (!collecting_ || fd_ < 0) return;
  Json::Value line = Json::Value::object();
  line["time"] = IsoTime(clock_->NowMilliseconds());
  line["event"] = name;
  line["parameter"] = parameter;
  std::visit([&](const auto& v) { line["value"] = v; }, value);
  // One write with O_APPEND: the line lands whole after the last one, or
  // not at all. One error line while appends fail, not one per event.
  const int err = AppendLine(fd_, Json::Dump(line) + "\n");
  if (err != 0 && !appendFailing_)
    Debug::LogError("analytics: cannot append to " + FilePath() + ": " + ErrnoText(err));
  else if (err == 0 && appendFailing_)
    Debug::Log("analytics: appending to " + FilePath() + " again");
  appendFailing_ = err != 0;
}

// ---------- remote configuration ----------

void LocalRemoteConfigClient::FetchAsync(double, std::function<void(FetchStatus)> done) {
  const std::string path = (fs::path(dataDir_) / kFileName).string();
  FetchStatus status = FetchStatus::Completed;
  // An earlier fetch that was not activated is discarded, so after a failure there is nothing to
  // activate and the active values stay as they were.
  fetched_.reset();
  std::error_code ec;
  if (dataDir_.empty() || !fs::exists(path, ec)) {
    // An empty map still counts as fetched: activating it removes the values of an earlier file,
    // and GetDouble falls back to the defaults.
    fetched_.emplace();  // nothing configured: the defaults stand
  } else {
    std::string error;
    std::string text;
    const int readError = ReadWholeFile(path, text, kMaxFileBytes);
    std::optional<Json::Value> json = readError == 0 ? Json::Parse(text) : std::nullopt;
    std::map<std::string, double> values;
    if (readError != 0) {
      error = "cannot read " + path + ": " + ReadFailureText(readError, kMaxFileBytes);
    } else if (!json || !json->is_object()) {
      error = path + " is not a JSON object";
    } else {
      // Only keys that have a default are looked up. With defaults for "a" and "b", a file of
      // {"a": 5, "c": 1} yields a = 5, leaves b at its default and ignores c.
      for (const auto& [key, def] : defaults_) {
        (void)def;
        auto it = json->find(key);
        if (it == json->end()) continue;
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
          error = path + ": \"" + key + "\" is not a finite number";
          // One bad value fails the whole fetch, so a file is never applied in part.
          break;
        }
        values[key] = it->get<double>();
      }
    }
    if (error.empty()) {
      fetched_ = std::move(values);
    } else {
      status = FetchStatus::Failed;
      Debug::LogError("remote configuration: " + error);
    }
  }
  if (done) RunInLaterFrame([done = std::move(done), status] { done(status); });
}

// Replaces the active values as a whole rather than merging them. Returns false when no fetch
// result is waiting, which includes a second call in a row.
bool LocalRemoteConfigClient::ActivateFetched() {
  if (!fetched_) return false;
  active_ = std::move(*fetched_);
  fetched_.reset();
  return true;
}

double LocalRemoteConfigClient::GetDouble(const std::string& key) const {
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return 0;
}

// ---------- push messages ----------

LocalPushClient::LocalPushClient(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::string LocalPushClient::InboxPath() const {
  return dataDir_.empty() ? std::string() : (fs::path(dataDir_) / kInboxName).string();
}

// The token is delivered once per client, to the first handler given; later handlers are not
// called.
void LocalPushClient::OnTokenReceived(std::function<void(const std::string&)> handler) {
  if (!handler || tokenSent_) return;
  tokenSent_ = true;
  RunInLaterFrame([handler = std::move(handler)] { handler(ProcessToken()); });
}

void LocalPushClient::OnMessageReceived(std::function<void(const PushMessage&)> handler) {
  onMessage_ = std::move(handler);
}

// Takes the waiting messages out of the inbox and queues them for the handler. Returns false when
// a file could be neither removed nor set aside, which tells the poller to read again although no
// new file arrives.
bool LocalPushClient::ReadInbox() {
  if (!onMessage_ || dataDir_.empty()) return true;
  bool taken = true;
  std::error_code ec;
  std::vector<fs::path> files;
  // The directory is listed in full first, because the loop below renames and removes files in it.
  for (fs::directory_iterator it(InboxPath(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Hidden names are files still being written.
    if (name.empty() || name[0] == '.' || it->path().extension() != ".json") continue;
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // Names from WritePushMessage begin with a zero-padded time, so sorting by name delivers older
  // messages first.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::string text;
    const int err = ReadWholeFile(file.string(), text, kMaxMessageBytes);
    if (err == ENOENT) continue;  // taken meanwhile
    std::optional<Json::Value> json = err == 0 ? Json::Parse(text) : std::nullopt;
    PushMessage message;
    bool ok = json && json->is_object() && json->contains("from") && Json::Get((*json)["from"], message.from);
    const std::string shown = TextForLog(file.filename().string());
    if (!ok) {
      // With ".broken" added the extension is no longer ".json", so later reads pass the file by
      // and it is reported once.
      fs::path aside = file;
      aside += ".broken";
      fs::rename(file, aside, ec);
      const std::string why =
          err != 0 ? " cannot be read (" + ReadFailureText(err, kMaxMessageBytes) + ")" : " is not a message";
      Debug::LogWarning("push message " + shown + why +
                        (ec ? ", and cannot be set aside: " + ec.message() : ": set aside as " + shown + ".broken"));
      if (ec) taken = false;
      continue;
    }
    // Removed before it is handed over, so it is delivered once.
    if (!fs::remove(file, ec) || ec) {
      Debug::LogWarning("push message " + shown + " cannot be removed: " + ec.message());
      taken = false;
      continue;
    }
    // The handler is copied into the task, so replacing it later does not affect messages already
    // queued.
    RunInLaterFrame([handler = onMessage_, message] { handler(message); });
  }
  return taken;
}

void PushInboxPoller::Start() {
  if (!Client || Client->InboxPath().empty()) return;
  // The watcher's thread only hands the news to the main thread, which also wakes a sleeping loop.
  watcher_ = std::make_unique<DirectoryWatcher>(Client->InboxPath(), [mail = std::weak_ptr<bool>(mayHaveMail_)] {
    MainThreadDispatcher::Instance().Enqueue([mail] {
      if (auto m = mail.lock()) *m = true;
    });
  });
}

// Reads at most once per kInterval, and with a working watcher only when something may have come.
// The flag is a hint and not a count, so several arrivals lead to one read.
void PushInboxPoller::Update() {
  countedAt_ = Time::time();
  if (!Client || !Client->Subscribed()) return;
  elapsed_ += Time::deltaTime();
  if (elapsed_ < kInterval) return;
  elapsed_ = 0;
  if (Watching() && !*mayHaveMail_) return;  // nothing came since the last read
  // Cleared first: what arrives during the read is handed over after it.
  *mayHaveMail_ = false;
  // Files that could not be taken raise no new event, so the flag is set again to retry after the
  // next interval.
  if (!Client->ReadInbox()) *mayHaveMail_ = true;
}

// Says when Update next has work, or nothing while there is none to expect. elapsed_ was last
// advanced at countedAt_, so the rest of the interval is counted from there.
std::optional<double> PushInboxPoller::NextUpdateTime() const {
  if (!Client || !Client->Subscribed()) return std::nullopt;
  if (Watching() && !*mayHaveMail_) return std::nullopt;
  return countedAt_ + (kInterval - elapsed_);
}

// Creates the inbox if needed and writes one message file into it. On failure it returns false
// with the reason in `error`.
bool WritePushMessage(const std::string& dataDir, const std::string& from, std::string& error) {
  static std::atomic<unsigned> counter{0};
  fs::path inbox = fs::path(dataDir) / LocalPushClient::kInboxName;
  std::error_code ec;
  fs::create_directories(inbox, ec);
  if (ec) {
    error = "cannot create " + inbox.string() + ": " + ec.message();
    return false;
  }
  char name[80];
  // Time, process id and a counter keep names apart even for two messages within one millisecond.
  // The padding to 13 digits makes text order match time order: 42 becomes 0000000000042.
  std::snprintf(name, sizeof name, "%013lld-%d-%u.json", static_cast<long long>(WallClock::System()->NowMilliseconds()),
                static_cast<int>(::getpid()), counter++);
  Json::Value message = Json::Value::object();
  message["from"] = from;
  return WriteFileAtomically((inbox / name).string(), Json::Dump(message) + "\n", error);
}
