#pragma once
#include <string>
#include <vector>

// The development log: never shown to the player. Lines go to a file in the
// data directory (when one is set), to stderr with --verbose, and to a short
// in-memory history that tests read.
namespace Debug {
void Log(const std::string& line);
void LogWarning(const std::string& line);
void LogError(const std::string& line);

void SetLogFile(const std::string& path);  // empty: no file
void SetVerbose(bool verbose);
const std::vector<std::string>& RecentLines();
void ClearRecent();
bool HasLine(const std::string& exact);
bool HasLineContaining(const std::string& part);
}  // namespace Debug
