#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Json.h"
#include "engine/Threads.h"

// Texts and integers under keys. A file-backed store keeps them in
// <dataDir>/prefs.json, one JSON object whose members are the keys (a text as
// a string, an integer as a number), and a journal beside it
// (<dataDir>/prefs.journal): each commit appends one line holding only what
// changed, so a commit costs what changed, however large the file has grown.
// When the journal has grown as large as the file (and when the store is
// closed) the file is rewritten whole by atomic replace and the journal
// starts again; a journal whose first line does not name the file beside it
// is left over from before such a rewrite and is ignored. After a crash at
// any moment the store reads back as it was after one of its commits, never
// a part of one.
//
// Changes are committed together: those of a batch when the batch ends,
// the others at the next Flush (the frame loop calls it once a frame), so
// the several saves of one game event reach the disk in one write. A batch
// holds the records of an event that must survive a power loss too, so its
// commit is synced to the disk; the others are not (a crash of the game
// keeps them, a power loss may lose the last few). The writes are made in
// commit order by a writer thread, so the caller never waits for the disk.
class PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.json";
  static constexpr const char* kJournalName = "prefs.journal";
  // A longer file or journal is refused. A history of the most rounds kept
  // (about 500 bytes each, more with the escapes of stored text) stays well
  // below it.
  static constexpr size_t kMaxFileBytes = size_t{128} << 20;
  // A text longer than this under a key the game does not use is dropped on
  // loading: nothing reads it, and it would be written again at every rewrite.
  static constexpr size_t kMaxForeignTextBytes = size_t{64} << 10;
  // The journal is folded into the file once it is this long, or as long as
  // the file if that is more.
  static constexpr size_t kMinJournalBytes = size_t{1} << 20;

  struct FileOptions {
    // The keys the game uses. When given, texts under any other key longer
    // than kMaxForeignTextBytes are dropped on loading (one log line).
    std::vector<std::string> ownKeys;
    // False: every write is made on the committing thread (for platforms
    // without threads, and for tests that look at each write).
    bool writerThread = kHaveThreads;
  };

  // What a file-backed store has done, for measurements.
  struct Counters {
    uint64_t commits = 0;      // commits handed to the writer
    uint64_t appends = 0;      // journal lines written
    uint64_t rewrites = 0;     // whole files written
    uint64_t syncs = 0;        // fsync and fdatasync calls
    double callerSeconds = 0;  // time the committing thread spent committing
  };

  // Kept in memory only: lost when the store goes away.
  static std::unique_ptr<PrefStore> InMemory();
  // Loads <dataDir>/prefs.json and its journal, creating the directory when
  // needed. A file that cannot be read as a JSON object is moved aside to
  // prefs.json.broken-<time> and the store starts empty; one that cannot be
  // read for want of permission is left in place and never written over (the
  // store starts empty and keeps its values in memory only); members that are
  // neither a text nor a 32-bit integer are ignored (one log line names them).
  // Journal lines that cannot be read end the journal there (one log line).
  static std::unique_ptr<PrefStore> OpenFile(const std::string& dataDir);
  static std::unique_ptr<PrefStore> OpenFile(const std::string& dataDir, FileOptions options);
  // Commits what is pending, waits for the writer and folds the journal into
  // the file, so that the file alone holds every value.
  ~PrefStore();

  bool IsFileBacked() const { return !path_.empty(); }
  const std::string& FilePath() const { return path_; }

  // Setting a key to the text it already holds changes nothing and writes
  // nothing (unless the last write failed: then the file is written again).
  void SetString(const std::string& key, const std::string& value);
  // The text under `key`, which ends with `end`, gets `tail` in place of that
  // end: a long text that grows at its end is stored by its new end alone.
  // False, changing nothing, when the key holds no text ending with `end`.
  bool ReplaceEnd(const std::string& key, const std::string& end, const std::string& tail);
  // The default when the key is absent or holds an integer.
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int value);
  // The default when the key is absent or holds a text.
  int GetInt(const std::string& key, int def = 0) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // A stamp of the key's last change, unique among all stores of the process
  // (0 for a key never changed in this store since it was opened): a reader
  // that remembers it knows whether the value is still the one it saw.
  uint64_t Version(const std::string& key) const;

  // Commits the changes made outside a batch since the last commit.
  void Flush();
  // Commits, syncs to the disk and waits until the writer is done (writing
  // the whole file again when an earlier write failed). True when the disk
  // holds every value (always for a memory store).
  bool Save();

  Counters IoCounters() const;

  // Test seam: called before a commit reaches the disk: before a journal
  // line is appended (with the journal's path) and after the temporary file
  // of a rewrite is written and synced, just before it replaces the real one
  // (with the temporary file's path). Returning false abandons the write
  // there, as a crash at that moment would (a rewrite leaves its temporary
  // file behind). It is called on the writer thread, as it was when the
  // commit was made.
  static inline std::function<bool(const std::string& path)> beforeCommit;

  // The records of one game event that must survive a power loss reach the
  // disk together: changes made while a batch lives are committed once, in
  // one synced write, when the outermost batch ends, so a crash leaves the
  // state before the event or after it.
  class Batch {
   public:
    explicit Batch(PrefStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch() { store_.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PrefStore& store_;
  };

  struct Op;
  class Writer;

 private:
  PrefStore();
  void Record(Op op);
  void Detach();
  void Touch(const std::string& key);
  void EndBatch();
  void Commit(bool durable, bool evenEmpty);
  std::string* StoredString(const std::string& key);
  void Load(const FileOptions& options);
  bool Behind() const;

  Json::Value values_ = Json::Value::object();
  std::unordered_map<std::string, uint64_t> versions_;
  std::vector<Op> pending_;
  std::unique_ptr<Writer> writer_;
  std::string dir_;
  std::string path_;
  bool keepFile_ = false;  // the file on disk could not be read: never replaced
  int batchDepth_ = 0;
  double callerSeconds_ = 0;
  uint64_t commits_ = 0;
};

// The game's view of the preference store: one process-wide store, in memory
// until a file-backed one is installed.
class Preferences {
 public:
  static void SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
  static std::string GetString(const std::string& key, const std::string& def = "") {
    return Store().GetString(key, def);
  }
  static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
  static int GetInt(const std::string& key, int def = 0) { return Store().GetInt(key, def); }
  static bool HasKey(const std::string& key) { return Store().HasKey(key); }
  static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static bool Save() { return Store().Save(); }
  static void Flush() { Store().Flush(); }
  // A batch on the current store (PrefStore::Batch); the store must not be
  // replaced while it lives.
  struct Batch : PrefStore::Batch {
    Batch() : PrefStore::Batch(Store()) {}
  };

  // Replaces the store; nullptr installs a fresh memory store.
  static void SetStore(std::unique_ptr<PrefStore> store);
  static PrefStore& Store();
};

// $XDG_DATA_HOME/gin-rummy, else ~/.local/share/gin-rummy; created when missing.
std::string DefaultDataDir();
