#include "engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <mutex>

#include "engine/AtomicFile.h"

namespace {
std::mutex gMutex;
std::vector<std::string> gRecent;
int gFile = -1;
std::string gPath;
bool gFileFailing = false;
bool gVerbose = false;
constexpr size_t kRecentMax = 4096;

void CloseFile() {
  if (gFile >= 0) ::close(gFile);
  gFile = -1;
}

void Write(const char* level, const std::string& line) {
  std::lock_guard lock(gMutex);
  if (gRecent.size() >= kRecentMax) gRecent.erase(gRecent.begin(), gRecent.begin() + kRecentMax / 2);
  gRecent.push_back(line);
  if (gFile >= 0) {
    // A failed append leaves no part line for the next one to join; the
    // failure is told on stderr once while it lasts.
    const int err = AppendLine(gFile, level + line + '\n');
    if (err != 0 && !gFileFailing) std::cerr << "log: cannot append to " << gPath << ": " << std::strerror(err) << '\n';
    gFileFailing = err != 0;
  }
  if (gVerbose) std::cerr << level << line << '\n';
}
}  // namespace

namespace Debug {
void Log(const std::string& line) { Write("", line); }
void LogWarning(const std::string& line) { Write("warning: ", line); }
void LogError(const std::string& line) { Write("error: ", line); }

void SetLogFile(const std::string& path) {
  std::lock_guard lock(gMutex);
  CloseFile();
  gPath = path;
  gFileFailing = false;
  if (path.empty()) return;
  // A FIFO, a device or a link in the log's place is no file to append to: a
  // FIFO would block the game once full.
  gFile = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  struct stat st {};
  if (gFile >= 0 && (::fstat(gFile, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(gFile);
    gFile = -1;
    errno = EINVAL;
  }
  if (gFile < 0)
    std::cerr << "log: cannot open " << path << ": " << ReadFailureText(errno, 0) << '\n';
  else
    CutPartialLine(gFile);  // a line an earlier run left unfinished
}
void SetVerbose(bool verbose) { gVerbose = verbose; }
const std::vector<std::string>& RecentLines() { return gRecent; }
void ClearRecent() {
  std::lock_guard lock(gMutex);
  gRecent.clear();
}
bool HasLine(const std::string& exact) {
  std::lock_guard lock(gMutex);
  for (auto& l : gRecent)
    if (l == exact) return true;
  return false;
}
bool HasLineContaining(const std::string& part) {
  std::lock_guard lock(gMutex);
  for (auto& l : gRecent)
    if (l.find(part) != std::string::npos) return true;
  return false;
}
}  // namespace Debug
