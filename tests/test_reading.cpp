// Files of the data directory are read only when they are regular files of a
// bounded size: a FIFO, a device or an endless file in their place neither
// blocks the game nor fills its memory, and each refusal is logged once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "ServicesFixture.h"
#include "engine/AtomicFile.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "services/LocalClients.h"
#include "services/LocalReminders.h"

namespace fs = std::filesystem;

namespace {

// A read that blocks ends the test program (SIGALRM) instead of hanging it.
class Watchdog {
 public:
  Watchdog() { ::alarm(20); }
  ~Watchdog() { ::alarm(0); }
};

enum class Kind { Fifo, LinkToDevice, Directory, TooLarge };

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Fifo:
      return "a FIFO";
    case Kind::LinkToDevice:
      return "a link to the zero device";
    case Kind::Directory:
      return "a directory";
    case Kind::TooLarge:
      return "a file one byte over the limit";
  }
  return "";
}

// The log's words for the refusal of `kind`.
const char* Reason(Kind kind) {
  switch (kind) {
    case Kind::LinkToDevice:
      return "a symbolic link";
    case Kind::TooLarge:
      return "larger than";
    default:
      return "not a regular file";
  }
}

// `kind` made at `path`; a file too large is sparse, so it costs no disk.
void Make(Kind kind, const std::string& path, size_t limit) {
  switch (kind) {
    case Kind::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
      break;
    case Kind::LinkToDevice:
      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0) << std::strerror(errno);
      break;
    case Kind::Directory:
      ASSERT_TRUE(fs::create_directory(path));
      break;
    case Kind::TooLarge:
      std::ofstream(path) << "{}";
      fs::resize_file(path, limit + 1);
      break;
  }
}

const Kind kKinds[] = {Kind::Fifo, Kind::LinkToDevice, Kind::Directory, Kind::TooLarge};

}  // namespace

TEST(ReadWholeFile, ReadsOnlyARegularFileWithinTheLimit) {
  Watchdog watchdog;
  ServicesTempDir dir;
  const size_t limit = 16;
  dir.Write("regular", "{\"a\":1}");
  dir.Write("at the limit", std::string(limit, 'x'));
  dir.Write("link target", "{}");
  ASSERT_EQ(::symlink(dir.File("link target").c_str(), dir.File("link").c_str()), 0);
  for (Kind kind : kKinds) Make(kind, dir.File(Name(kind)), limit);

  const struct {
    std::string name;
    int err;
    std::string text;
  } cases[] = {
      {"regular", 0, "{\"a\":1}"},
      {"at the limit", 0, std::string(limit, 'x')},
      {"missing", ENOENT, ""},
      {"link", ELOOP, ""},  // even to a regular file: a link may lead out of the directory
      {Name(Kind::Fifo), EINVAL, ""},
      {Name(Kind::LinkToDevice), ELOOP, ""},
      {Name(Kind::Directory), EINVAL, ""},
      {Name(Kind::TooLarge), EFBIG, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "before:";
    EXPECT_EQ(ReadWholeFile(dir.File(c.name), out, limit), c.err);
    EXPECT_EQ(out, "before:" + c.text);  // a refused file adds nothing
  }
  EXPECT_EQ(ReadFailureText(EFBIG, limit), "larger than 16 bytes");
  EXPECT_EQ(ReadFailureText(EINVAL, limit), "not a regular file");
  EXPECT_EQ(ReadFailureText(ELOOP, limit), "a symbolic link");
}

// Every reader of the data directory, given each kind of file it must not
// read: it returns at once and says so in one log line.
TEST(DataDirectoryReaders, RefuseWhatIsNoRegularFileOfBoundedSizeWithOneLogLine) {
  struct Reader {
    const char* name;
    std::string file;  // relative to the data directory
    size_t limit;
    bool skipsOtherFiles;  // passes over what is not a regular file without a word
    std::function<void(const std::string& dataDir)> read;
  };
  const Reader readers[] = {
      {"preferences", PrefStore::kFileName, PrefStore::kMaxFileBytes, false,
       [](const std::string& dataDir) { PrefStore::OpenFile(dataDir); }},
      {"remote configuration", LocalRemoteConfigClient::kFileName, LocalRemoteConfigClient::kMaxFileBytes, false,
       [](const std::string& dataDir) { LocalRemoteConfigClient(dataDir).FetchAsync(0, nullptr); }},
      {"reminders", LocalReminderScheduler::kFileName, LocalReminderScheduler::kMaxFileBytes, false,
       [](const std::string& dataDir) { LocalReminderScheduler(dataDir, nullptr, nullptr, false); }},
      {"push inbox", std::string(LocalPushClient::kInboxName) + "/1.json", LocalPushClient::kMaxMessageBytes, true,
       [](const std::string& dataDir) {
         LocalPushClient client(dataDir);
         client.OnMessageReceived([](const PushMessage&) { ADD_FAILURE() << "a message was delivered"; });
         client.ReadInbox();
       }},
  };
  Watchdog watchdog;
  for (const Reader& reader : readers) {
    for (Kind kind : kKinds) {
      SCOPED_TRACE(std::string(reader.name) + ", " + Name(kind));
      ServicesTempDir dir;
      const std::string path = dir.File(reader.file);
      fs::create_directories(fs::path(path).parent_path());
      Make(kind, path, reader.limit);
      Debug::ClearRecent();
      reader.read(dir.path);
      const bool skipped = reader.skipsOtherFiles && kind != Kind::TooLarge;
      EXPECT_EQ(CountLinesContaining(Reason(kind)), skipped ? 0 : 1);
    }
  }
}

// The analytics file is appended to, not read: what is not a regular file in
// its place leaves analytics unavailable instead of blocking once a FIFO fills.
TEST(DataDirectoryReaders, AnalyticsAppendOnlyToARegularFile) {
  Watchdog watchdog;
  for (Kind kind : {Kind::Fifo, Kind::LinkToDevice}) {  // a directory cannot be opened for writing anyway
    SCOPED_TRACE(Name(kind));
    ServicesTempDir dir;
    Make(kind, dir.File(LocalAnalyticsClient::kFileName), 0);
    LocalAnalyticsClient client(dir.path, nullptr);
    std::optional<DependencyStatus> status;
    client.CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
    MainThreadDispatcher::Instance().Drain();
    MainThreadDispatcher::Instance().Drain();
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->available);
    EXPECT_NE(status->text.find(Reason(kind)), std::string::npos) << status->text;
    client.SetAnalyticsCollectionEnabled(true);
    for (int n = 0; n < 2000; ++n) client.LogEvent("event", "parameter", std::string(100, 'x'));
  }
}

// The log is appended to as well: what is not a regular file in its place
// leaves the game without a log file rather than blocking it once a FIFO fills.
TEST(DataDirectoryReaders, TheLogAppendsOnlyToARegularFile) {
  Watchdog watchdog;
  for (Kind kind : {Kind::Fifo, Kind::LinkToDevice}) {
    SCOPED_TRACE(Name(kind));
    ServicesTempDir dir;
    const std::string path = dir.File("gin-rummy.log");
    Make(kind, path, 0);
    Debug::SetLogFile(path);
    for (int n = 0; n < 2000; ++n) Debug::Log(std::string(100, 'x'));
    Debug::SetLogFile("");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));  // left as it was
  }
  ServicesTempDir dir;
  const std::string path = dir.File("gin-rummy.log");
  Debug::SetLogFile(path);
  Debug::Log("kept");
  Debug::SetLogFile("");
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("kept"), std::string::npos);
}
