#include "engine/Prefs.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kTempInfix = ".tmp-";

std::string ErrnoText(int err) { return std::strerror(err); }

bool IsStoredInt(const Json::Value& v) {
  int32_t ignored = 0;
  return Json::Get(v, ignored);
}

// The members of the object in `text`, in their order, each once (the last of
// two with one name, in the place of the first); nothing when the text is no
// JSON object. The text is parsed into the sorted json type, noting the order
// of the names on the way: ordered_json finds each member by a linear search,
// which made loading quadratic in the member count.
std::optional<std::vector<std::pair<std::string, Json::Value>>> ParseMembers(const std::string& text) {
  using Sorted = nlohmann::json;
  std::vector<std::string> names;
  auto noteName = [&names](int depth, Sorted::parse_event_t event, Sorted& parsed) {
    if (depth == 1 && event == Sorted::parse_event_t::key) names.push_back(parsed.get<std::string>());
    return true;
  };
  Sorted object = Sorted::parse(text, noteName, /*allow_exceptions=*/false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  std::vector<std::pair<std::string, Json::Value>> members;
  members.reserve(object.size());
  for (std::string& name : names) {
    auto it = object.find(name);
    if (it == object.end()) continue;  // a repeated name, taken at its first place
    members.emplace_back(std::move(name), Json::Value(std::move(*it)));
    object.erase(it);
  }
  return members;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Temporary files of writers that died between writing and renaming.
void RemoveStaleTemporaries(const std::string& dir) {
  const std::string prefix = std::string(PrefStore::kFileName) + kTempInfix;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (pid <= 0 || *end != '\0' || pid > std::numeric_limits<pid_t>::max()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // writer may still be alive
    std::error_code removeError;
    fs::remove(entry.path(), removeError);
  }
}
}  // namespace

std::unique_ptr<PrefStore> PrefStore::InMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

std::unique_ptr<PrefStore> PrefStore::OpenFile(const std::string& dataDir) {
  auto store = std::unique_ptr<PrefStore>(new PrefStore());
  store->dir_ = dataDir.empty() ? std::string(".") : dataDir;
  store->path_ = (fs::path(store->dir_) / kFileName).string();
  std::error_code ec;
  fs::create_directories(store->dir_, ec);
  if (ec) Debug::LogError("Preferences: cannot create " + store->dir_ + ": " + ec.message());
  RemoveStaleTemporaries(store->dir_);
  store->Load();
  return store;
}

void PrefStore::Load() {
  std::string text;
  const int err = ReadWholeFile(path_, text, kMaxFileBytes);
  if (err == ENOENT) return;  // first run
  if (err == EACCES || err == EPERM) {
    // The file may be fine, only not ours to read: keep it, and never write
    // over it with an empty store.
    keepFile_ = true;
    diskBehind_ = true;
    Debug::LogError("Preferences: " + path_ + " cannot be read (" + ErrnoText(err) +
                    "): left as it is; nothing is saved in this run");
    return;
  }
  std::optional<std::vector<std::pair<std::string, Json::Value>>> members;
  if (err == 0) members = ParseMembers(text);
  if (!members) {
    // Keep the unreadable file for inspection; the next write would replace it otherwise.
    std::string aside = path_ + ".broken-" + Timestamp();
    for (int n = 1; fs::exists(aside); ++n) aside = path_ + ".broken-" + Timestamp() + "-" + std::to_string(n);
    const std::string reason = err != 0 ? ReadFailureText(err, kMaxFileBytes) : "not a JSON object";
    if (::rename(path_.c_str(), aside.c_str()) == 0)
      Debug::LogError("Preferences: " + path_ + " unreadable (" + reason + "), moved to " + aside);
    else
      Debug::LogError("Preferences: " + path_ + " unreadable (" + reason +
                      "), cannot move it aside: " + ErrnoText(errno));
    return;
  }
  std::string ignored;
  // The names are distinct: appended as they are, with no search for each.
  auto& stored = static_cast<Json::Value::object_t::Container&>(values_.get_ref<Json::Value::object_t&>());
  for (auto& [key, value] : *members) {
    if (value.is_string() || IsStoredInt(value))
      stored.emplace_back(key, std::move(value));
    else
      ignored += (ignored.empty() ? "\"" : ", \"") + key + "\"";
  }
  // Dropped at the next write: say so once.
  if (!ignored.empty())
    Debug::LogWarning("Preferences: members neither a text nor a 32-bit integer ignored: " + ignored);
}

std::string* PrefStore::StoredString(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return nullptr;
  return &it->get_ref<std::string&>();
}

// The stored text is assigned in place, keeping its room: the saved round is
// written several times a turn.
void PrefStore::SetString(const std::string& key, const std::string& value) {
  if (std::string* stored = StoredString(key)) {
    if (*stored == value && !diskBehind_) return;
    stored->assign(value);
  } else {
    values_[key] = value;
  }
  Changed();
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return def;
  return it->get_ref<const std::string&>();
}

void PrefStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  Changed();
}

int PrefStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  int32_t value = 0;
  if (it == values_.end() || !Json::Get(*it, value)) return def;
  return value;
}

bool PrefStore::HasKey(const std::string& key) const { return values_.contains(key); }

void PrefStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) > 0) Changed();
}

void PrefStore::DeleteAll() {
  values_ = Json::Value::object();
  Changed();
}

bool PrefStore::Save() {
  if (!IsFileBacked() || !diskBehind_) return true;
  if (keepFile_) return false;
  Changed();
  return !diskBehind_;
}

void PrefStore::Changed() {
  if (!IsFileBacked() || keepFile_) return;
  if (batchDepth_ > 0) {
    batchChanged_ = true;
    return;
  }
  const bool wasBehind = diskBehind_;
  diskBehind_ = !WriteFile();
  if (!diskBehind_ && wasBehind) Debug::Log("Preferences: " + path_ + " written again");
}

void PrefStore::EndBatch() {
  if (--batchDepth_ > 0 || !batchChanged_) return;
  batchChanged_ = false;
  Changed();
}

bool PrefStore::WriteFile() {
  AtomicWriteOptions options;
  // Named after this process, so that a later run can tell a dead writer's file (RemoveStaleTemporaries).
  options.tempPath = path_ + kTempInfix + std::to_string(::getpid());
  options.beforeRename = beforeRename;
  std::string error;
  if (WriteFileAtomically(path_, Json::Dump(values_) + "\n", error, options)) return true;
  // One line when the disk starts falling behind, not one per write.
  if (!diskBehind_) Debug::LogError("Preferences: " + error);
  return false;
}

namespace {
std::unique_ptr<PrefStore>& CurrentStore() {
  static std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  return store;
}
}  // namespace

void Preferences::SetStore(std::unique_ptr<PrefStore> store) {
  CurrentStore() = store ? std::move(store) : PrefStore::InMemory();
}

PrefStore& Preferences::Store() { return *CurrentStore(); }

std::string DefaultDataDir() {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {  // relative values are invalid by the convention and ignored
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    base = fs::path(home && *home ? home : ".") / ".local" / "share";
  }
  const fs::path dir = base / "gin-rummy";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) Debug::LogError("Preferences: cannot create " + dir.string() + ": " + ec.message());
  return dir.string();
}
