#include "engine/Prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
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

// One change of the store, as the journal holds it: a text set, an integer
// set, a key deleted, every key deleted, or the end of a text replaced.
struct PrefStore::Op {
  enum class Kind : char { Text = 's', Int = 'i', Erase = 'd', EraseAll = 'c', End = 't' };
  Kind kind = Kind::Text;
  std::string key;
  std::string text;    // the text set, or the new end
  int64_t number = 0;  // the integer set, or the bytes of the text kept before the new end
};

namespace {
using Op = PrefStore::Op;

// The file a journal belongs to: its length and a hash of its bytes.
struct FileId {
  bool exists = false;
  uint64_t size = 0;
  uint64_t hash = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

FileId IdOf(std::string_view text) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return {true, text.size(), hash};
}

std::string HeaderLine(const FileId& id) {
  Json::Value header = Json::Value::object();
  header["file"] = id.size;
  header["hash"] = id.hash;
  return Json::Dump(header) + "\n";
}

bool ReadHeader(const Json::Value& v, FileId& id) {
  if (!v.is_object() || v.size() != 2) return false;
  auto size = v.find("file"), hash = v.find("hash");
  if (size == v.end() || hash == v.end() || !size->is_number_unsigned() || !hash->is_number_unsigned()) return false;
  id = {true, size->get<uint64_t>(), hash->get<uint64_t>()};
  return true;
}

Json::Value OpToJson(const Op& op) {
  Json::Value v = Json::Value::array();
  v.push_back(std::string(1, static_cast<char>(op.kind)));
  if (op.kind == Op::Kind::EraseAll) return v;
  v.push_back(op.key);
  if (op.kind == Op::Kind::Int || op.kind == Op::Kind::End) v.push_back(op.number);
  if (op.kind == Op::Kind::Text || op.kind == Op::Kind::End) v.push_back(op.text);
  return v;
}

bool OpFromJson(const Json::Value& v, Op& op) {
  if (!v.is_array() || v.empty() || !v[0].is_string() || v[0].get_ref<const std::string&>().size() != 1) return false;
  op.kind = static_cast<Op::Kind>(v[0].get_ref<const std::string&>()[0]);
  auto text = [&v](size_t i, std::string& out) {
    if (!v[i].is_string()) return false;
    out = v[i].get<std::string>();
    return true;
  };
  switch (op.kind) {
    case Op::Kind::EraseAll:
      return v.size() == 1;
    case Op::Kind::Erase:
      return v.size() == 2 && text(1, op.key);
    case Op::Kind::Text:
      return v.size() == 3 && text(1, op.key) && text(2, op.text);
    case Op::Kind::Int: {
      int32_t n = 0;
      if (v.size() != 3 || !text(1, op.key) || !Json::Get(v[2], n)) return false;
      op.number = n;
      return true;
    }
    case Op::Kind::End:
      if (v.size() != 4 || !text(1, op.key) || !v[2].is_number_unsigned() || !text(3, op.text)) return false;
      op.number = static_cast<int64_t>(std::min<uint64_t>(v[2].get<uint64_t>(), PrefStore::kMaxFileBytes));
      return true;
  }
  return false;
}

// The change made to `values`; false, changing nothing, when it cannot be
// made (the end of a text that is not there).
bool Apply(Json::Value& values, const Op& op) {
  switch (op.kind) {
    case Op::Kind::Text: {
      auto it = values.find(op.key);
      if (it != values.end() && it->is_string())
        it->get_ref<std::string&>().assign(op.text);  // keeps its room: the saved round is written often
      else
        values[op.key] = op.text;
      return true;
    }
    case Op::Kind::Int:
      values[op.key] = static_cast<int32_t>(op.number);
      return true;
    case Op::Kind::Erase:
      values.erase(op.key);
      return true;
    case Op::Kind::EraseAll:
      values = Json::Value::object();
      return true;
    case Op::Kind::End: {
      auto it = values.find(op.key);
      if (it == values.end() || !it->is_string()) return false;
      std::string& text = it->get_ref<std::string&>();
      const auto keep = static_cast<size_t>(op.number);
      if (text.size() < keep) return false;
      text.resize(keep);
      text += op.text;
      return true;
    }
  }
  return false;
}

// Whether every change of `ops`, one after the other, can be made to
// `values` (only the end of a text can fail: the text must be there), told
// without making them.
bool CanApply(const Json::Value& values, const std::vector<Op>& ops) {
  std::unordered_map<std::string, std::optional<size_t>> length;  // of the texts changed so far; none: no text
  bool allErased = false;
  for (const Op& op : ops) {
    switch (op.kind) {
      case Op::Kind::Text:
        length[op.key] = op.text.size();
        break;
      case Op::Kind::Int:
      case Op::Kind::Erase:
        length[op.key] = std::nullopt;
        break;
      case Op::Kind::EraseAll:
        length.clear();
        allErased = true;
        break;
      case Op::Kind::End: {
        std::optional<size_t> size;
        if (auto it = length.find(op.key); it != length.end()) {
          size = it->second;
        } else if (!allErased) {
          auto v = values.find(op.key);
          if (v != values.end() && v->is_string()) size = v->get_ref<const std::string&>().size();
        }
        if (!size || *size < static_cast<size_t>(op.number)) return false;
        length[op.key] = static_cast<size_t>(op.number) + op.text.size();
        break;
      }
    }
  }
  return true;
}

std::string LineOf(const std::vector<Op>& ops) {
  Json::Value line = Json::Value::array();
  for (const Op& op : ops) line.push_back(OpToJson(op));
  return Json::Dump(line) + "\n";
}

// Which file a path names now (0 when none): a file replaced by another
// store of the same directory, or a journal removed by one, is noticed.
uint64_t FileNumber(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::atomic<uint64_t> nextVersion{1};

// The file-backed stores alive in the process (all used from the main thread).
std::vector<PrefStore*>& LiveStores() {
  // Never destroyed: the process-wide store may be destroyed after it at exit.
  static auto* stores = new std::vector<PrefStore*>();
  return *stores;
}
}  // namespace

// Writes the commits in their order: each as one journal line, or, when the
// journal has grown too long or an earlier write failed, as the whole file.
// It keeps its own copy of the values (as of the last commit it was given),
// so that a rewrite never has to ask the committing thread for them.
class PrefStore::Writer {
 public:
  using Seam = std::function<bool(const std::string&)>;
  struct Job {
    std::vector<Op> ops;
    bool durable = false;
    Seam seam;
  };
  struct Start {
    std::string dir, path, journalPath, tempPath;
    Json::Value values;
    FileId file;               // the file on disk, if it was read
    uint64_t fileNumber = 0;   // and its FileNumber
    uint64_t journalKeep = 0;  // bytes of the journal on disk that belong to it
    bool threaded = true;
  };

  explicit Writer(Start start)
      : dir_(std::move(start.dir)),
        path_(std::move(start.path)),
        journalPath_(std::move(start.journalPath)),
        tempPath_(std::move(start.tempPath)),
        mirror_(std::move(start.values)),
        file_(start.file),
        fileNumber_(start.fileNumber),
        journalKeep_(start.journalKeep),
        journalBytes_(start.journalKeep),
        rewriteNeeded_(!start.file.exists) {
    if (start.threaded) thread_ = std::thread([this] { Run(); });
  }

  ~Writer() {
    if (journalFd_ >= 0) ::close(journalFd_);
  }

  void Submit(Job job) {
    if (!thread_.joinable()) {
      std::vector<Job> jobs;
      jobs.push_back(std::move(job));
      Process(jobs);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  void Wait() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }

  // Folds the journal into the file and ends the thread.
  void Close(const Seam& seam) {
    Wait();
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stop_ = true;
      }
      wake_.notify_one();
      thread_.join();
    }
    if (journalBytes_ > 0 || rewriteNeeded_) {
      if (Rewrite(seam)) behind_ = false;
    }
  }

  bool Behind() const { return behind_; }
  uint64_t appends() const { return appends_; }
  uint64_t rewrites() const { return rewrites_; }
  uint64_t syncs() const { return syncs_; }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, with nothing left to write
      // Commits that queued up meanwhile go out as one write: the last state wins.
      std::vector<Job> jobs(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
      queue_.clear();
      busy_ = true;
      lock.unlock();
      Process(jobs);
      lock.lock();
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
  }

  void Process(std::vector<Job>& jobs) {
    std::vector<Op> ops;
    bool durable = false;
    for (Job& job : jobs) {
      durable = durable || job.durable;
      for (Op& op : job.ops) {
        Apply(mirror_, op);
        ops.push_back(std::move(op));
      }
    }
    const Seam& seam = jobs.back().seam;
    if (ops.empty() && !rewriteNeeded_) return;
    const bool tooLong = journalBytes_ > std::max<uint64_t>(kMinJournalBytes, file_.size);
    const bool ok = rewriteNeeded_ || tooLong ? Rewrite(seam) : Append(LineOf(ops), durable, seam);
    const bool wasBehind = behind_;
    behind_ = !ok;
    if (!ok) rewriteNeeded_ = true;  // the journal may have missed a commit: start again from a whole file
    if (ok && wasBehind) Debug::Log("Preferences: " + path_ + " written again");
  }

  bool Rewrite(const Seam& seam) {
    const std::string text = Json::Dump(mirror_) + "\n";
    AtomicWriteOptions options;
    options.tempPath = tempPath_;
    options.beforeRename = seam;
    std::string error;
    if (!WriteFileAtomically(path_, text, error, options)) {
      if (!behind_) Debug::LogError("Preferences: " + error);  // one line when the disk starts falling behind
      return false;
    }
    ++rewrites_;
    syncs_ += 2;  // the file and its directory
    file_ = IdOf(text);
    fileNumber_ = FileNumber(path_);
    // The file holds everything now; the journal beside it names the old one
    // and would be ignored, but it goes, so that it is not read for nothing.
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
    ::unlink(journalPath_.c_str());
    journalKeep_ = journalBytes_ = 0;
    journalInDirectory_ = false;
    rewriteNeeded_ = false;
    return true;
  }

  bool OpenJournal() {
    if (journalFd_ >= 0) return true;
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (journalKeep_ > 0 ? 0 : O_TRUNC);
    journalFd_ = ::open(journalPath_.c_str(), flags, 0644);
    if (journalFd_ < 0) return false;
    if (journalKeep_ > 0) {
      // Whatever follows the last line read back (a line cut off by a crash) goes.
      if (::ftruncate(journalFd_, static_cast<off_t>(journalKeep_)) != 0) return CloseJournal();
      journalInDirectory_ = true;
      journalNumber_ = FileNumber(journalPath_);
      return true;
    }
    const std::string header = HeaderLine(file_);
    if (AppendLine(journalFd_, header) != 0) return CloseJournal();
    journalKeep_ = journalBytes_ = header.size();
    journalNumber_ = FileNumber(journalPath_);
    return true;
  }

  bool CloseJournal() {
    ::close(journalFd_);
    journalFd_ = -1;
    journalKeep_ = journalBytes_ = 0;
    return false;
  }

  bool Append(const std::string& line, bool durable, const Seam& seam) {
    auto failed = [this](const std::string& what) {
      if (!behind_) Debug::LogError("Preferences: cannot " + what + " " + journalPath_ + ": " + std::strerror(errno));
      if (journalFd_ >= 0) CloseJournal();
      return false;
    };
    // Another store of this directory (the one this store took over from)
    // rewrote the file or removed the journal since: this journal would name
    // the wrong file, so the whole file is written instead.
    if (FileNumber(path_) != fileNumber_ || (journalFd_ >= 0 && FileNumber(journalPath_) != journalNumber_)) {
      if (journalFd_ >= 0) CloseJournal();
      return Rewrite(seam);
    }
    if (!OpenJournal()) return failed("open");
    if (seam && !seam(journalPath_)) {
      if (!behind_) Debug::LogError("Preferences: write abandoned before appending to " + journalPath_);
      return false;
    }
    if (AppendLine(journalFd_, line) != 0) return failed("append to");
    ++appends_;
    journalBytes_ += line.size();
    journalKeep_ = journalBytes_;
    if (durable) {
      if (::fdatasync(journalFd_) != 0) return failed("sync");
      ++syncs_;
      if (!journalInDirectory_) {
        SyncDirectory(dir_);  // a journal just made must itself survive
        ++syncs_;
        journalInDirectory_ = true;
      }
    }
    return true;
  }

  const std::string dir_, path_, journalPath_, tempPath_;
  // The writer's own (the writer thread's, or the caller's without one).
  Json::Value mirror_;
  FileId file_;
  uint64_t fileNumber_;
  uint64_t journalNumber_ = 0;
  uint64_t journalKeep_;
  uint64_t journalBytes_;
  bool rewriteNeeded_;
  bool journalInDirectory_ = false;
  int journalFd_ = -1;

  std::atomic<bool> behind_{false};
  std::atomic<uint64_t> appends_{0}, rewrites_{0}, syncs_{0};
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<Job> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() { Detach(); }

void PrefStore::Detach() {
  std::erase(LiveStores(), this);
  if (!writer_) return;
  const int depth = std::exchange(batchDepth_, 0);
  Commit(true, false);
  batchDepth_ = depth;
  writer_->Close(beforeCommit);
  writer_.reset();
  pending_.clear();
}

std::unique_ptr<PrefStore> PrefStore::InMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

std::unique_ptr<PrefStore> PrefStore::OpenFile(const std::string& dataDir) { return OpenFile(dataDir, FileOptions{}); }

std::unique_ptr<PrefStore> PrefStore::OpenFile(const std::string& dataDir, FileOptions options) {
  auto store = std::unique_ptr<PrefStore>(new PrefStore());
  store->dir_ = dataDir.empty() ? std::string(".") : dataDir;
  store->path_ = (fs::path(store->dir_) / kFileName).string();
  std::error_code ec;
  fs::create_directories(store->dir_, ec);
  if (ec) Debug::LogError("Preferences: cannot create " + store->dir_ + ": " + ec.message());
  // A store opened on the directory of a live one takes it over: that one
  // writes what it holds and from then on keeps its values in memory only.
  for (PrefStore* live : LiveStores())
    if (fs::path(live->dir_) == fs::path(store->dir_)) live->Detach();
  RemoveStaleTemporaries(store->dir_);
  store->Load(options);
  LiveStores().push_back(store.get());
  return store;
}

void PrefStore::Load(const FileOptions& options) {
  Writer::Start start;
  start.dir = dir_;
  start.path = path_;
  start.journalPath = (fs::path(dir_) / kJournalName).string();
  // Named after this process, so that a later run can tell a dead writer's file (RemoveStaleTemporaries).
  start.tempPath = path_ + kTempInfix + std::to_string(::getpid());
  start.threaded = options.writerThread && kHaveThreads;  // a build without threads writes inline

  std::string text;
  const int err = ReadWholeFile(path_, text, kMaxFileBytes);
  if (err == EACCES || err == EPERM) {
    // The file may be fine, only not ours to read: keep it, and never write
    // over it with an empty store.
    keepFile_ = true;
    Debug::LogError("Preferences: " + path_ + " cannot be read (" + ErrnoText(err) +
                    "): left as it is; nothing is saved in this run");
    return;
  }
  std::optional<std::vector<std::pair<std::string, Json::Value>>> members;
  if (err == 0) members = ParseMembers(text);
  if (err != ENOENT && !members) {
    // Keep the unreadable file for inspection; the next write would replace it otherwise.
    std::string aside = path_ + ".broken-" + Timestamp();
    for (int n = 1; fs::exists(aside); ++n) aside = path_ + ".broken-" + Timestamp() + "-" + std::to_string(n);
    const std::string reason = err != 0 ? ReadFailureText(err, kMaxFileBytes) : "not a JSON object";
    if (::rename(path_.c_str(), aside.c_str()) == 0)
      Debug::LogError("Preferences: " + path_ + " unreadable (" + reason + "), moved to " + aside);
    else
      Debug::LogError("Preferences: " + path_ + " unreadable (" + reason +
                      "), cannot move it aside: " + ErrnoText(errno));
  }
  if (members) {
    start.file = IdOf(text);
    start.fileNumber = FileNumber(path_);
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
  std::string().swap(text);

  // The journal: the commits since the file was written, one a line.
  std::string journal;
  const int journalErr = ReadWholeFile(start.journalPath, journal, kMaxFileBytes);
  if (journalErr != 0 && journalErr != ENOENT)
    Debug::LogError("Preferences: " + start.journalPath + " unreadable (" + ReadFailureText(journalErr, kMaxFileBytes) +
                    "), ignored");
  size_t at = journal.find('\n');
  FileId named;
  if (journalErr == 0 && at != std::string::npos) {
    const std::optional<Json::Value> header = Json::Parse(std::string_view(journal).substr(0, at));
    if (!header || !ReadHeader(*header, named) || !start.file.exists || !(named == start.file)) {
      at = std::string::npos;  // left over from before the file was last written whole
    } else {
      ++at;
      start.journalKeep = at;
    }
  }
  while (at != std::string::npos && at < journal.size()) {
    const size_t end = journal.find('\n', at);
    std::optional<Json::Value> line;
    if (end != std::string::npos) line = Json::Parse(std::string_view(journal).substr(at, end - at));
    std::vector<Op> ops;
    bool readable = line && line->is_array();
    for (size_t i = 0; readable && i < line->size(); ++i) {
      Op op;
      readable = OpFromJson((*line)[i], op);
      if (readable) ops.push_back(std::move(op));
    }
    // A line is one commit: all of it, or nothing of it and nothing after it.
    if (!readable || !CanApply(values_, ops)) {
      Debug::LogWarning("Preferences: " + start.journalPath + " ends in a line that cannot be read (byte " +
                        std::to_string(at) + "): read up to there");
      break;
    }
    for (const Op& op : ops) Apply(values_, op);
    at = end + 1;
    start.journalKeep = at;
  }

  if (!options.ownKeys.empty()) {
    std::string dropped;
    for (auto it = values_.begin(); it != values_.end();) {
      const bool own = std::find(options.ownKeys.begin(), options.ownKeys.end(), it.key()) != options.ownKeys.end();
      if (!own && it->is_string() && it->get_ref<const std::string&>().size() > kMaxForeignTextBytes) {
        dropped += (dropped.empty() ? "\"" : ", \"") + it.key() + "\"";
        it = values_.erase(it);
      } else {
        ++it;
      }
    }
    if (!dropped.empty())
      Debug::LogWarning("Preferences: texts longer than " + std::to_string(kMaxForeignTextBytes) +
                        " bytes under keys the game does not use dropped: " + dropped);
  }
  start.values = values_;
  writer_ = std::make_unique<Writer>(std::move(start));
}

std::string* PrefStore::StoredString(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return nullptr;
  return &it->get_ref<std::string&>();
}

bool PrefStore::Behind() const { return writer_ && writer_->Behind(); }

void PrefStore::Touch(const std::string& key) { versions_[key] = nextVersion++; }

// Applies the change and keeps it for the next commit, in place of the
// pending changes it makes pointless.
void PrefStore::Record(Op op) {
  Apply(values_, op);
  if (op.kind == Op::Kind::EraseAll) {
    versions_.clear();
  } else {
    Touch(op.key);
  }
  if (!writer_) return;
  if (op.kind == Op::Kind::EraseAll) {
    pending_.clear();
  } else if (op.kind == Op::Kind::End) {
    // A new end after a pending change of the same key: one change.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      if (it->kind == Op::Kind::EraseAll) break;
      if (it->key != op.key) continue;
      const auto keep = static_cast<size_t>(op.number);
      if (it->kind == Op::Kind::Text && it->text.size() >= keep) {
        it->text.resize(keep);
        it->text += op.text;
        return;
      }
      if (it->kind == Op::Kind::End && keep >= static_cast<size_t>(it->number)) {
        it->text.resize(keep - static_cast<size_t>(it->number));
        it->text += op.text;
        return;
      }
      if (it->kind == Op::Kind::End) {
        *it = std::move(op);
        return;
      }
      break;
    }
  } else {
    std::erase_if(pending_, [&op](const Op& p) { return p.kind != Op::Kind::EraseAll && p.key == op.key; });
  }
  pending_.push_back(std::move(op));
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
  if (const std::string* stored = StoredString(key); stored && *stored == value && !Behind()) return;
  Record(Op{Op::Kind::Text, key, value, 0});
}

bool PrefStore::ReplaceEnd(const std::string& key, const std::string& end, const std::string& tail) {
  const std::string* stored = StoredString(key);
  if (!stored || stored->size() < end.size()) return false;
  const size_t keep = stored->size() - end.size();
  if (stored->compare(keep, end.size(), end) != 0) return false;
  // The journal holds the new end as a text of its own: it must not begin inside a character.
  if (keep < stored->size() && (static_cast<unsigned char>((*stored)[keep]) & 0xC0) == 0x80) return false;
  Record(Op{Op::Kind::End, key, tail, static_cast<int64_t>(keep)});
  return true;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return def;
  return it->get_ref<const std::string&>();
}

void PrefStore::SetInt(const std::string& key, int value) { Record(Op{Op::Kind::Int, key, {}, value}); }

int PrefStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  int32_t value = 0;
  if (it == values_.end() || !Json::Get(*it, value)) return def;
  return value;
}

bool PrefStore::HasKey(const std::string& key) const { return values_.contains(key); }

void PrefStore::DeleteKey(const std::string& key) {
  if (values_.contains(key)) Record(Op{Op::Kind::Erase, key, {}, 0});
}

void PrefStore::DeleteAll() { Record(Op{Op::Kind::EraseAll, {}, {}, 0}); }

uint64_t PrefStore::Version(const std::string& key) const {
  auto it = versions_.find(key);
  return it == versions_.end() ? 0 : it->second;
}

void PrefStore::Commit(bool durable, bool evenEmpty) {
  if (!writer_ || (pending_.empty() && !evenEmpty)) return;
  const auto start = std::chrono::steady_clock::now();
  Writer::Job job;
  job.ops = std::move(pending_);
  pending_.clear();
  job.durable = durable;
  job.seam = beforeCommit;
  writer_->Submit(std::move(job));
  ++commits_;
  callerSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PrefStore::Flush() {
  if (batchDepth_ == 0) Commit(false, false);
}

void PrefStore::EndBatch() {
  if (--batchDepth_ > 0) return;
  Commit(true, false);
}

bool PrefStore::Save() {
  if (!IsFileBacked()) return true;
  if (keepFile_) return false;
  if (batchDepth_ == 0) Commit(true, false);
  writer_->Wait();
  if (Behind() && batchDepth_ == 0) {
    // After a failed write an empty commit is enough: the writer writes the whole file.
    Commit(true, true);
    writer_->Wait();
  }
  return !Behind();
}

PrefStore::Counters PrefStore::IoCounters() const {
  Counters c;
  c.commits = commits_;
  c.callerSeconds = callerSeconds_;
  if (writer_) {
    c.appends = writer_->appends();
    c.rewrites = writer_->rewrites();
    c.syncs = writer_->syncs();
  }
  return c;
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
