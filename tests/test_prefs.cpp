/*
 * Checks a store of texts and integers kept in a directory on disk, along with the atomic file
 * writer and the choice of default data directory. Most tests write through one store, close it or
 * copy its files, then compare the raw bytes or what a second store reads back. Changes reach the
 * disk either as a whole new file put in place by a rename or as lines in a journal, which closing
 * the store folds into the file. The static hook PrefStore::beforeCommit is shared by all stores
 * and makes a write fail when it returns false, which stands in for a crash. Tests therefore call
 * Flush or Save before they change the hook or look at the disk, unless closing the store does
 * that work.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {
// Binary mode keeps the bytes exact for the comparisons. A file that cannot be opened gives an
// empty text, not an exception.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Goes around the store to plant any content, broken or not. The stream closes on return, so a
// store opened next sees all of it.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// The rfind from position 0 is a starts-with test. Subdirectories are not entered, and directory
// order is unspecified, so a caller that compares several files has to sort. The prefix
// "prefs.json" also matches the broken and temporary files derived from that name.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

// Gives each test an empty directory of its own and undoes the process-wide state that a test may
// leave: the commit hook and the installed store.
class PrefsTest : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path file;

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the buffer must be writable and dir
    // can be taken from it only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = dir / "prefs.json";
    // The recent log lines are shared by the whole process. Tests that expect none, or exactly
    // one, would otherwise count lines of an earlier test.
    Debug::ClearRecent();
  }
  void TearDown() override {
    // Hooks set by the tests capture local variables by reference, so none may stay installed once
    // the test body has ended.
    PrefStore::beforeCommit = nullptr;
    // Lets go of an installed file store while its directory still exists, since closing a store
    // can write to it.
    Preferences::SetStore(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A second call on the same directory while an earlier store is still open is allowed, and
  // several tests rely on it.
  std::unique_ptr<PrefStore> Open() { return PrefStore::OpenFile(dir.string()); }
};
}  // namespace

// The inner scope closes the store, so the file alone must hold everything. Members keep the order
// in which their keys were first set, a key that changes type keeps its place, and a deleted key
// leaves no trace.
TEST_F(PrefsTest, ValuesSurviveAReopenAndTheFileIsOneCompactObject) {
  {
    auto store = Open();
    store->SetString("GameData", R"({"RoundID":1})");
    store->SetString("Empty", "");
    store->SetString("Text", "quote \" backslash \\ newline \n \xE2\x99\xA0");
    store->SetInt("RateMe", 1);
    store->SetInt("Min", INT_MIN);
    store->SetInt("Max", INT_MAX);
    store->SetInt("Switched", 5);
    store->SetString("Switched", "now text");
    store->SetString("Gone", "x");
    store->DeleteKey("Gone");
  }
  EXPECT_EQ(ReadFile(file),
            "{\"GameData\":\"{\\\"RoundID\\\":1}\",\"Empty\":\"\",\"Text\":\"quote \\\" backslash \\\\ newline \\n "
            "\xE2\x99\xA0\",\"RateMe\":1,\"Min\":-2147483648,\"Max\":2147483647,\"Switched\":\"now text\"}\n");

  auto store = Open();
  EXPECT_EQ(store->GetString("GameData"), R"({"RoundID":1})");
  EXPECT_TRUE(store->HasKey("Empty"));
  // An empty text is a value of its own. The default is returned only when there is no text under
  // the key.
  EXPECT_EQ(store->GetString("Empty", "default"), "");
  EXPECT_EQ(store->GetString("Text"), "quote \" backslash \\ newline \n \xE2\x99\xA0");
  EXPECT_EQ(store->GetInt("RateMe"), 1);
  EXPECT_EQ(store->GetInt("Min"), INT_MIN);
  EXPECT_EQ(store->GetInt("Max"), INT_MAX);
  EXPECT_EQ(store->GetString("Switched"), "now text");
  EXPECT_EQ(store->GetInt("Switched", -7), -7);     // a text is not an integer
  EXPECT_EQ(store->GetString("RateMe", "d"), "d");  // nor the other way round
  EXPECT_FALSE(store->HasKey("Gone"));
  EXPECT_EQ(store->GetString("Gone", "d"), "d");
  EXPECT_EQ(store->GetInt("Gone", 9), 9);
  EXPECT_TRUE(Debug::RecentLines().empty());
}

// Deleting everything leaves a valid empty object, not a missing or empty file; an empty file
// would count as broken on the next open.
TEST_F(PrefsTest, DeleteAllEmptiesTheFile) {
  {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetString("b", "x");
    store->DeleteAll();
  }
  EXPECT_EQ(ReadFile(file), "{}\n");
  auto store = Open();
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_FALSE(store->HasKey("b"));
}

TEST_F(PrefsTest, CrashBetweenTemporaryFileAndRenameKeepsTheOldFile) {
  {
    auto store = Open();
    store->SetString("GameData", "old round");
    store->SetInt("RateMe", 0);
  }
  const std::string before = ReadFile(file);

  std::string tempPath, tempText;
  // The hook receives the path of the finished file before it takes effect. Each call overwrites
  // both variables, so the checks below see the last attempt, including one made while the store
  // closes.
  PrefStore::beforeCommit = [&](const std::string& path) {
    tempPath = path;
    tempText = ReadFile(path);
    return false;  // the process dies here
  };
  {
    auto store = Open();
    store->SetString("GameData", "new round");
    EXPECT_FALSE(store->Save());  // still failing: the disk is behind
  }
  // The new file had been written completely, in the same directory, but never took the old one's place.
  EXPECT_EQ(fs::path(tempPath).parent_path(), dir);
  EXPECT_EQ(tempText, "{\"GameData\":\"new round\",\"RateMe\":0}\n");
  EXPECT_EQ(ReadFile(file), before);

  PrefStore::beforeCommit = nullptr;
  auto reopened = Open();
  EXPECT_EQ(reopened->GetString("GameData"), "old round");
  EXPECT_EQ(reopened->GetInt("RateMe", -1), 0);
}

// Covers both ways to recover: Save retries the missed write of "b", and the ordinary write of "d"
// also carries the missed "c". Each Flush comes before the hook changes, so that a pending write
// is tried under the hook meant for it.
TEST_F(PrefsTest, AFailedWriteIsCaughtUpByTheNextOneOrBySave) {
  auto store = Open();
  store->SetString("a", "1");
  store->Flush();
  PrefStore::beforeCommit = [](const std::string&) { return false; };
  store->SetString("b", "2");
  store->Flush();
  PrefStore::beforeCommit = nullptr;
  EXPECT_TRUE(store->Save());
  // Open runs before the assignment destroys the old store, so for a moment two stores share the
  // directory. The old one's closing must not undo what the new one has read.
  store = Open();  // takes over from the first one, which has written everything
  EXPECT_EQ(store->GetString("b"), "2");

  PrefStore::beforeCommit = [](const std::string&) { return false; };
  store->SetString("c", "3");
  store->Flush();
  PrefStore::beforeCommit = nullptr;
  store->SetString("d", "4");
  store->Flush();
  auto reopened = Open();
  EXPECT_EQ(reopened->GetString("c"), "3");
  EXPECT_EQ(reopened->GetString("d"), "4");
}

TEST_F(PrefsTest, ABatchIsWrittenOnceWhenTheOutermostEnds) {
  auto store = Open();
  store->SetString("Statistics", "0");
  std::vector<std::string> written;
  PrefStore::beforeCommit = [&](const std::string& path) {
    written.push_back(ReadFile(path));
    return true;
  };
  {
    // Batches nest, and the end of the inner one writes nothing. Only when the outer one ends do
    // the three changes go out together, so no reader can find new statistics beside an old
    // history.
    PrefStore::Batch outer(*store);
    store->SetString("Statistics", "1");
    {
      PrefStore::Batch inner(*store);
      store->SetString("History", "[1]");
    }
    EXPECT_TRUE(written.empty());
    store->DeleteKey("GameData");  // absent: no change
    store->SetString("GameData", "");
    EXPECT_TRUE(written.empty());
  }
  EXPECT_TRUE(store->Save());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], "{\"Statistics\":\"1\",\"History\":\"[1]\",\"GameData\":\"\"}\n");
  { PrefStore::Batch unchanged(*store); }
  // Neither an empty batch nor a Save with nothing pending causes a write, so the count stays at
  // one.
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(written.size(), 1u);

  // A crash at the batch's write (a journal line now) leaves all of the state before it.
  PrefStore::beforeCommit = [](const std::string&) { return false; };
  {
    PrefStore::Batch batch(*store);
    store->SetString("Statistics", "2");
    store->SetString("History", "[1,2]");
  }
  EXPECT_FALSE(store->Save());
  // The hook is still failing while the second store opens. Were it cleared first, the first
  // store, which still holds the unsaved batch, could write it and the reopened one might read
  // "2".
  auto reopened = Open();
  PrefStore::beforeCommit = nullptr;
  EXPECT_EQ(reopened->GetString("Statistics"), "1");
  EXPECT_EQ(reopened->GetString("History"), "[1]");
}

TEST_F(PrefsTest, AKeyHoldingAnIntegerBecomesAText) {
  auto store = Open();
  store->SetInt("RateMe", 1);
  store->SetString("RateMe", "x");
  EXPECT_EQ(store->GetString("RateMe"), "x");
  EXPECT_EQ(store->GetInt("RateMe", -1), -1);
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(ReadFile(file), "{\"RateMe\":\"x\"}\n");
  EXPECT_EQ(PrefStore::OpenFile(dir.string())->GetString("RateMe"), "x");
}

TEST_F(PrefsTest, TheSameTextAgainWritesNothingUnlessTheDiskIsBehind) {
  // Writes are made without the writer thread, so the hook's plain counter needs no locking and is
  // settled after each Flush.
  auto store = PrefStore::OpenFile(dir.string(), {{}, /*writerThread=*/false});
  store->SetString("a", "1");
  store->Flush();
  int writes = 0;
  PrefStore::beforeCommit = [&](const std::string&) {
    ++writes;
    return true;
  };
  store->SetString("a", "1");
  store->Flush();
  EXPECT_EQ(writes, 0);
  store->SetString("a", "2");
  store->Flush();
  EXPECT_EQ(writes, 1);

  // After a failed write the same text is written again.
  PrefStore::beforeCommit = [](const std::string&) { return false; };
  store->SetString("a", "3");
  store->Flush();
  PrefStore::beforeCommit = [&](const std::string&) {
    ++writes;
    return true;
  };
  // Memory already holds "3", but the failed write left "2" on the disk. Skipping equal texts by
  // looking at memory alone would lose the change; the retry brings the count from 1 to 2.
  store->SetString("a", "3");
  store->Flush();
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(PrefStore::OpenFile(dir.string())->GetString("a"), "3");
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  // Besides cut-off text and bad bytes, valid JSON whose top level is not an object counts as
  // broken too, such as [1,2], 42 or null. So does an empty file.
  const std::vector<std::string> broken{"",
                                        "{",
                                        "{\"a\":\"x\"",
                                        "[1,2]",
                                        "\"text\"",
                                        "42",
                                        "null",
                                        "{\"a\":1} trailing",
                                        "\xFF\xFE\x00\x01",
                                        "{\"a\":\"\xFF\"}"};
  for (const auto& content : broken) {
    SCOPED_TRACE(::testing::PrintToString(content));
    // Clears the file and what the previous content left aside, so that exactly one moved file can
    // be expected for each content. The list is complete before anything is removed, so no
    // directory is changed while it is being walked.
    for (const auto& p : FilesStartingWith(dir, "prefs.json")) fs::remove(p);
    WriteFile(file, content);
    Debug::ClearRecent();

    auto store = Open();
    EXPECT_FALSE(store->HasKey("a"));
    // The broken file is renamed, not copied: nothing stands under the old name until the next
    // write.
    EXPECT_FALSE(fs::exists(file));
    auto aside = FilesStartingWith(dir, "prefs.json.broken-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), content);
    EXPECT_EQ(Debug::RecentLines().size(), 1u);
    EXPECT_TRUE(Debug::HasLineContaining(aside[0].string()));

    // The next write starts a new file and leaves the broken one alone.
    store->SetInt("a", 2);
    EXPECT_EQ(Open()->GetInt("a"), 2);
    EXPECT_EQ(ReadFile(aside[0]), content);
  }
}

// Both files are moved aside by one process in quick succession, so the name given must be unique
// for every move, or the second would replace the first.
TEST_F(PrefsTest, TwoBrokenFilesInARowAreBothKept) {
  WriteFile(file, "first");
  Open();
  WriteFile(file, "second");
  Open();
  auto aside = FilesStartingWith(dir, "prefs.json.broken-");
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents{ReadFile(aside[0]), ReadFile(aside[1])};
  // The directory gives the two files in no fixed order.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PrefsTest, MembersOfOtherTypesAreIgnored) {
  // Integers must fit an int: 2147483647 is kept, while 2147483648 and -2147483649 are one step
  // outside the range and are dropped, not clamped. 2.0 is dropped as well, because its type is
  // floating point although its value is whole.
  WriteFile(file, R"({"text":"x","int":-5,"bool":true,"null":null,"float":1.5,"whole float":2.0,"array":[1],)"
                  R"("object":{"k":1},"too big":2147483648,"too small":-2147483649,"max":2147483647})");
  auto store = Open();
  EXPECT_EQ(store->GetString("text"), "x");
  EXPECT_EQ(store->GetInt("int"), -5);
  EXPECT_EQ(store->GetInt("max"), INT_MAX);
  for (const char* key : {"bool", "null", "float", "whole float", "array", "object", "too big", "too small"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(store->HasKey(key));
    EXPECT_EQ(store->GetInt(key, 77), 77);
    EXPECT_EQ(store->GetString(key, "d"), "d");
  }
  EXPECT_TRUE(FilesStartingWith(dir, "prefs.json.broken-").empty());
  // Dropped at the next write, so named once on loading.
  ASSERT_EQ(Debug::RecentLines().size(), 1u);
  // The quotes belong to the search. Without them "float" would also be found inside "whole float"
  // and prove nothing about its own entry.
  for (const char* key : {"bool", "null", "float", "whole float", "array", "object", "too big", "too small"})
    EXPECT_TRUE(Debug::HasLineContaining(std::string("\"") + key + "\"")) << key;
  EXPECT_FALSE(Debug::HasLineContaining("\"text\""));
}

// A file this user may not read is no broken file: it stays where it is,
// whole, and the run saves nothing over it.
TEST_F(PrefsTest, AFileThatCannotBeReadForWantOfPermissionIsKept) {
  const std::string content = R"({"StatisticsData":"{\"Knock\":3}"})";
  WriteFile(file, content);
  // Access for the owner only. When the test runs as the superuser, the child that checks as
  // another user is shut out by exactly this.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dir, fs::perms::all);  // a writable directory: renaming the file aside would succeed
  // Runs either in this process or in a forked child, so it uses only EXPECT checks, whose result
  // the child can hand on through its exit status.
  auto check = [&] {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("StatisticsData"));
    EXPECT_TRUE(Debug::HasLineContaining("cannot be read"));
    store->SetInt("RateMe", 1);
    EXPECT_EQ(store->GetInt("RateMe"), 1);  // kept in memory
    {
      PrefStore::Batch batch(*store);
      store->SetString("GameData", "x");
    }
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(fs::exists(file));
  };
  if (geteuid() != 0) {
    fs::permissions(file, fs::perms::none);
    check();
  } else {
    // Permissions do not hold the superuser back: check as another user.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first, because after setuid the process no longer has the right to change
      // it. Exit status 2 tells a failed switch of user apart from a failed check.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      check();
      // Failures recorded in the child are unknown to the parent's copy of the test framework, so
      // they travel as the exit status. _exit skips the destructors and exit handlers inherited
      // from the parent, which would otherwise clean up the parent's directory or report twice.
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // Without this the comparison below could not read the file when the test runs as an ordinary
  // user.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(file), content);
  EXPECT_TRUE(FilesStartingWith(dir, "prefs.json.broken-").empty());
  EXPECT_EQ(FilesStartingWith(dir, "prefs.json").size(), 1u);
}

TEST_F(PrefsTest, TemporaryFilesOfDeadWritersAreRemovedOnOpen) {
  // A child that has ended and been waited for supplies a process number that was real a moment
  // ago and now belongs to no process. The parent's number serves as one that is still running.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const fs::path dead = dir / ("prefs.json.tmp-" + std::to_string(child));
  const fs::path alive = dir / ("prefs.json.tmp-" + std::to_string(getppid()));
  WriteFile(dead, "{\"half");
  WriteFile(alive, "{\"in flight");
  Open();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
}

TEST_F(PrefsTest, PreferencesUseTheInstalledStoreAndDefaultToMemory) {
  // Passing null installs a new, empty memory store, so Preferences can be used at any time. Doing
  // it again below discards the key "k".
  Preferences::SetStore(nullptr);
  EXPECT_FALSE(Preferences::Store().IsFileBacked());
  Preferences::SetString("k", "memory");
  Preferences::SetStore(nullptr);
  EXPECT_FALSE(Preferences::HasKey("k"));  // a fresh memory store

  Preferences::SetStore(Open());
  Preferences::SetString("k", "disk");
  Preferences::SetInt("n", 3);
  EXPECT_TRUE(Preferences::Save());
  EXPECT_EQ(Preferences::GetString("k"), "disk");
  EXPECT_EQ(Preferences::GetInt("n"), 3);
  Preferences::DeleteKey("n");
  // The new store is opened while the old one is still installed, so the deletion of "n" has to be
  // visible to it without the old store having been closed first.
  Preferences::SetStore(Open());
  EXPECT_EQ(Preferences::GetString("k"), "disk");
  EXPECT_FALSE(Preferences::HasKey("n"));
  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("k"));
  Preferences::SetStore(nullptr);  // closing folds the journal into the file
  EXPECT_EQ(ReadFile(file), "{}\n");
}

namespace {
// Sets or unsets an environment variable for the scope of a test.
class EnvOverride {
 public:
  // The old value is copied, since setenv may invalidate the pointer from getenv. A null value
  // means unset, which differs from setting an empty text. Only the pointer to the name is kept,
  // so the name must outlive the object; the callers pass literals.
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable did not exist, so that the destructor unsets it instead of leaving it
  // set to an empty text.
  std::optional<std::string> old_;
};
}  // namespace

TEST_F(PrefsTest, DefaultDataDirFollowsXdgDataHomeElseHome) {
  const std::string home = (dir / "home").string();
  // HOME points into the temporary directory because DefaultDataDir creates the directory it
  // returns. The real home stays untouched.
  EnvOverride homeEnv("HOME", home.c_str());
  {
    const std::string xdg = (dir / "xdg").string();
    EnvOverride xdgEnv("XDG_DATA_HOME", xdg.c_str());
    EXPECT_EQ(DefaultDataDir(), xdg + "/gin-rummy");
    EXPECT_TRUE(fs::is_directory(xdg + "/gin-rummy"));
  }
  // Unset, empty and relative values all fall back to HOME. The cast gives the list a single
  // element type; a bare nullptr beside the literals would not compile.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    SCOPED_TRACE(xdg ? xdg : "(unset)");
    EnvOverride xdgEnv("XDG_DATA_HOME", xdg);
    EXPECT_EQ(DefaultDataDir(), home + "/.local/share/gin-rummy");
    EXPECT_TRUE(fs::is_directory(home + "/.local/share/gin-rummy"));
  }
}

// The writer behind the store and the local clients' files.
TEST_F(PrefsTest, AtomicWritesReplaceTheWholeFileOrLeaveItAsItWas) {
  const fs::path target = dir / "inbox.json";
  std::string error;
  WriteFile(target, "old text");
  ASSERT_TRUE(WriteFileAtomically(target.string(), "new text", error)) << error;
  EXPECT_EQ(ReadFile(target), "new text");
  EXPECT_EQ(FilesStartingWith(dir, ".").size(), 0u);  // no temporary file left

  // Abandoned just before the rename: the new text waits complete in a hidden
  // file beside the old one.
  AtomicWriteOptions crash;
  std::string temp;
  crash.beforeRename = [&](const std::string& path) {
    temp = path;
    return false;
  };
  EXPECT_FALSE(WriteFileAtomically(target.string(), "newer text", error, crash));
  EXPECT_EQ(fs::path(temp).parent_path(), dir);
  EXPECT_EQ(fs::path(temp).filename().string().rfind(".inbox.json.tmp-", 0), 0u) << temp;
  EXPECT_EQ(ReadFile(temp), "newer text");
  EXPECT_EQ(ReadFile(target), "new text");
  // An abandoned write leaves its temporary file, as a crash would. It is removed here because the
  // last count of hidden files expects none.
  fs::remove(temp);

  // Failures name their step; nothing is left behind.
  EXPECT_FALSE(WriteFileAtomically((dir / "missing" / "x.json").string(), "text", error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // A plain file cannot be renamed over a directory, so this attempt fails only at the last step,
  // when the temporary file already exists. The count below shows that a real failure, unlike the
  // abandoned write, cleans up after itself.
  fs::create_directories(dir / "occupied" / "child");
  EXPECT_FALSE(WriteFileAtomically((dir / "occupied").string(), "text", error));
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(dir / "occupied" / "child"));
  EXPECT_EQ(FilesStartingWith(dir, ".").size(), 0u);
  EXPECT_EQ(ReadFile(target), "new text");
}

// A file of many members loads whole, in its order: each member is kept, the
// last of two with one name wins in the place of the first, and the next
// write gives back the same text.
TEST_F(PrefsTest, AFileOfManyMembersLoadsEveryMemberInItsOrder) {
  constexpr int kMembers = 80'000;
  // Builds the object without its closing brace, so that callers can append members. Even numbers
  // hold texts and odd ones integers: key2 is "text 2" and key3 is 3. The value of key0 is a
  // parameter because the duplicate at the end of the file changes it.
  auto members = [](const std::string& first) {
    std::string text = "{\"key0\":\"" + first + "\"";
    for (int i = 1; i < kMembers; ++i) {
      text += ",\"key" + std::to_string(i) + "\":";
      text += i % 2 == 0 ? "\"text " + std::to_string(i) + "\"" : std::to_string(i);
    }
    return text;
  };
  WriteFile(file, members("text 0") + ",\"key0\":\"again\",\"ignored\":[1]}");
  auto store = Open();
  EXPECT_EQ(store->GetString("key0"), "again");
  EXPECT_EQ(store->GetString("key79998"), "text 79998");
  EXPECT_EQ(store->GetInt("key79999"), 79999);
  EXPECT_FALSE(store->HasKey("ignored"));
  // The write holds every member kept, in the file's order.
  store->SetString("added", "last");
  store.reset();
  const std::string written = members("again") + ",\"added\":\"last\"}\n";
  EXPECT_EQ(ReadFile(file), written);
}

namespace {
// What a killed process leaves: the store's files as they are on the disk
// now, copied to another directory while the store lives on.
fs::path DiskStateCopy(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const char* name : {PrefStore::kFileName, PrefStore::kJournalName})
    if (fs::exists(from / name)) fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
  return to;
}
}  // namespace

TEST_F(PrefsTest, CommitsAreJournalLinesThatAReopenAfterAKillReadsBack) {
  auto store = Open();
  store->SetString("GameData", "round 1");
  store->SetInt("RateMe", 1);
  ASSERT_TRUE(store->Save());  // the first write of a new store is the whole file
  const std::string fileBefore = ReadFile(file);
  store->SetString("GameData", "round 2");
  store->SetString("History", "{\"Rounds\":[]}");
  // Replaces the end of a text only if it matches: {"Rounds":[]} loses "]}" and gains "1]}",
  // giving {"Rounds":[1]}. The later call turns that into {"Rounds":[1,2]}. A journal of such
  // edits must be replayed in order, since each depends on the text before it.
  ASSERT_TRUE(store->ReplaceEnd("History", "]}", "1]}"));
  EXPECT_FALSE(store->ReplaceEnd("History", "]]", "x"));  // not its end: nothing changes
  store->Flush();
  store->DeleteKey("RateMe");
  ASSERT_TRUE(store->ReplaceEnd("History", "]}", ",2]}"));
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(ReadFile(file), fileBefore);  // the file is not rewritten for a commit

  const fs::path killed = DiskStateCopy(dir, dir / "killed");
  auto reopened = PrefStore::OpenFile(killed.string());
  EXPECT_EQ(reopened->GetString("GameData"), "round 2");
  EXPECT_EQ(reopened->GetString("History"), "{\"Rounds\":[1,2]}");
  EXPECT_FALSE(reopened->HasKey("RateMe"));
  EXPECT_TRUE(Debug::RecentLines().empty());

  // Closing folds the journal into the file, which alone holds everything then.
  store.reset();
  EXPECT_FALSE(fs::exists(dir / PrefStore::kJournalName));
  EXPECT_EQ(ReadFile(file), "{\"GameData\":\"round 2\",\"History\":\"{\\\"Rounds\\\":[1,2]}\"}\n");
}

TEST_F(PrefsTest, AJournalLineCutOffOrDamagedEndsTheJournalThere) {
  auto store = Open();
  store->SetString("a", "1");
  ASSERT_TRUE(store->Save());
  store->SetString("a", "2");
  ASSERT_TRUE(store->Save());
  const fs::path killed = DiskStateCopy(dir, dir / "killed");
  const std::string journal = ReadFile(killed / PrefStore::kJournalName);
  // Each tail follows a sound journal that ends with "a" as "2". In the third, the first line
  // changes a key that is absent, so reading stops there and the well-formed line after it is not
  // applied either: "a" stays "2" and does not become "4".
  struct Case {
    const char* what;
    std::string tail;
  } cases[] = {
      {"a line cut off", "[[\"s\",\"a\",\"3"},
      {"a line of zeros", std::string(40, '\0') + "\n"},
      {"a change that cannot be made", "[[\"t\",\"missing\",0,\"x\"]]\n[[\"s\",\"a\",\"4\"]]\n"},
      {"a line of another form", "{\"a\":\"3\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(killed / PrefStore::kJournalName, journal + c.tail);
    {
      auto reopened = PrefStore::OpenFile(killed.string(), {{}, /*writerThread=*/false});
      EXPECT_EQ(reopened->GetString("a"), "2");
      // The next commit goes after the last line read, not after the damage.
      reopened->SetString("b", "5");
      reopened->Flush();
      // Copied before the store closes, because closing would fold the journal and hide where the
      // new line was put.
      const fs::path again = DiskStateCopy(killed, dir / "again");
      EXPECT_EQ(PrefStore::OpenFile(again.string())->GetString("b"), "5");
      fs::remove_all(again);
      reopened.reset();
    }
    // Closing has just rewritten this file, and a journal counts only for the file it names.
    // Putting back the original, which still holds "a" as "1", makes the next case's journal valid
    // again.
    WriteFile(killed / PrefStore::kFileName, ReadFile(file));
  }
}

TEST_F(PrefsTest, AJournalOfAnotherFileIsIgnored) {
  auto store = Open();
  store->SetString("a", "1");
  ASSERT_TRUE(store->Save());
  store->SetString("a", "2");
  ASSERT_TRUE(store->Save());
  const fs::path killed = DiskStateCopy(dir, dir / "killed");
  // A kill between rewriting the file and removing the journal: the journal names the old file.
  WriteFile(killed / PrefStore::kFileName, "{\"a\":\"3\"}\n");
  // The leftover journal would set "a" to "2". Reading "3" shows that it was not applied to a file
  // it does not belong to.
  EXPECT_EQ(PrefStore::OpenFile(killed.string())->GetString("a"), "3");
}

TEST_F(PrefsTest, OnlyABatchIsSyncedAndTheJournalIsFoldedOnceLong) {
  auto store = PrefStore::OpenFile(dir.string(), {{}, /*writerThread=*/false});
  store->SetString("a", "1");
  store->Flush();
  const PrefStore::Counters first = store->IoCounters();
  EXPECT_EQ(first.rewrites, 1u);
  // Three saves in one frame: one line, not synced.
  store->SetString("GameData", "x");
  store->SetString("GameData", "y");
  store->SetInt("n", 2);
  store->Flush();
  PrefStore::Counters c = store->IoCounters();
  EXPECT_EQ(c.appends, 1u);
  EXPECT_EQ(c.syncs, first.syncs);
  {
    // Unlike the plain saves above, a batch is forced to the disk when it ends. Its two changes
    // still make one line, so appends go from 1 to 2.
    PrefStore::Batch batch(*store);
    store->SetString("Statistics", "1");
    store->SetString("History", "[1]");
  }
  c = store->IoCounters();
  EXPECT_EQ(c.appends, 2u);
  EXPECT_GT(c.syncs, first.syncs);

  // A journal as long as the file (at least kMinJournalBytes) is folded into it.
  const std::string big(4096, 'r');
  // Writes twice the threshold in pieces of a little over 4096 bytes, which forces at least one
  // fold. The number at the end makes each text differ from the last, since an equal text would
  // not be written.
  for (size_t written = 0; written < 2 * PrefStore::kMinJournalBytes; written += big.size()) {
    store->SetString("GameData", big + std::to_string(written));
    store->Flush();
  }
  EXPECT_GE(store->IoCounters().rewrites, 2u);
  const fs::path journal = dir / PrefStore::kJournalName;
  // The length is bounded, not exact: the journal may pass the threshold before it is folded, so
  // room for two more texts is allowed. After a fold there may be no journal at all, which counts
  // as zero.
  EXPECT_LE(fs::exists(journal) ? fs::file_size(journal) : 0, PrefStore::kMinJournalBytes + 2 * big.size());
  const std::string last = store->GetString("GameData");
  const fs::path killed = DiskStateCopy(dir, dir / "killed");
  EXPECT_EQ(PrefStore::OpenFile(killed.string())->GetString("GameData"), last);
}

TEST_F(PrefsTest, LongTextsUnderKeysTheGameDoesNotUseAreDropped) {
  // The two lengths sit on either side of the limit: a foreign text of exactly
  // kMaxForeignTextBytes is kept, and one byte more is dropped. Length does not matter for a key
  // named in the options, and integers are not affected.
  const std::string longText(PrefStore::kMaxForeignTextBytes + 1, 'x');
  const std::string shortText(PrefStore::kMaxForeignTextBytes, 'y');
  WriteFile(file, "{\"Own\":\"" + longText + "\",\"Foreign\":\"" + longText + "\",\"Small\":\"" + shortText +
                      "\",\"Number\":7}");
  auto store = PrefStore::OpenFile(dir.string(), {{"Own"}});
  EXPECT_EQ(store->GetString("Own"), longText);
  EXPECT_FALSE(store->HasKey("Foreign"));
  EXPECT_EQ(store->GetString("Small"), shortText);
  EXPECT_EQ(store->GetInt("Number"), 7);
  // Without the game's keys nothing is dropped.
  EXPECT_TRUE(PrefStore::OpenFile(dir.string())->HasKey("Foreign"));
}
