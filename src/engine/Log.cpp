#include "engine/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace {
std::mutex gMutex;
std::vector<std::string> gRecent;
std::ofstream gFile;
bool gVerbose = false;
constexpr size_t kRecentMax = 4096;

void Write(const char* level, const std::string& line) {
  std::lock_guard lock(gMutex);
  if (gRecent.size() >= kRecentMax) gRecent.erase(gRecent.begin(), gRecent.begin() + kRecentMax / 2);
  gRecent.push_back(line);
  if (gFile.is_open()) {
    gFile << level << line << '\n';
    gFile.flush();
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
  if (gFile.is_open()) gFile.close();
  if (!path.empty()) gFile.open(path, std::ios::app);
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
