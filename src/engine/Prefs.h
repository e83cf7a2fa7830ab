#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Json.h"

// Texts and integers under keys. A file-backed store keeps them in
// <dataDir>/prefs.json, one JSON object whose members are the keys (a text as
// a string, an integer as a number), and rewrites the file on every change by
// atomic replace, so the file on disk is always either the old or the new one.
class PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.json";
  // A longer file is refused. A history of the most rounds kept (about 500
  // bytes each, more with the escapes of stored text) stays well below it.
  static constexpr size_t kMaxFileBytes = size_t{128} << 20;

  // Kept in memory only: lost when the store goes away.
  static std::unique_ptr<PrefStore> InMemory();
  // Loads <dataDir>/prefs.json, creating the directory when needed. A file
  // that cannot be read as a JSON object is moved aside to
  // prefs.json.broken-<time> and the store starts empty; one that cannot be
  // read for want of permission is left in place and never written over (the
  // store starts empty and keeps its values in memory only); members that are
  // neither a text nor a 32-bit integer are ignored (one log line names them).
  static std::unique_ptr<PrefStore> OpenFile(const std::string& dataDir);

  bool IsFileBacked() const { return !path_.empty(); }
  const std::string& FilePath() const { return path_; }

  // Setting a key to the text it already holds changes nothing and writes
  // nothing (unless the last write failed: then the file is written again).
  void SetString(const std::string& key, const std::string& value);
  // The default when the key is absent or holds an integer.
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int value);
  // The default when the key is absent or holds a text.
  int GetInt(const std::string& key, int def = 0) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the file again when the last write failed. True when the disk
  // holds every value (always for a memory store).
  bool Save();

  // Test seam: called after the temporary file is written and synced, just
  // before it replaces the real one. Returning false abandons the write
  // there, leaving the temporary file behind, as a crash at that moment would.
  static inline std::function<bool(const std::string& tempPath)> beforeRename;

  // The records of one game event reach the disk together: changes made while
  // a batch lives are written once, in one atomic replace, when the outermost
  // batch ends, so a crash leaves the state before the event or after it.
  class Batch {
   public:
    explicit Batch(PrefStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch() { store_.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PrefStore& store_;
  };

 private:
  PrefStore() = default;
  void Changed();
  void EndBatch();
  std::string* StoredString(const std::string& key);
  bool WriteFile();
  void Load();

  Json::Value values_ = Json::Value::object();
  std::string dir_;
  std::string path_;
  bool diskBehind_ = false;
  bool keepFile_ = false;  // the file on disk could not be read: never replaced
  int batchDepth_ = 0;
  bool batchChanged_ = false;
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
