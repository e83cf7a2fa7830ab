#pragma once
#include <functional>
#include <memory>
#include <string>

// Tells when files may have arrived in a directory, so that its reader need
// not look while nothing comes. A thread of its own waits for the kernel's
// file events (inotify) and calls `arrived`, on that thread, after files were
// moved or written into the directory (hidden names are files still being
// written, and do not count). The directory may not exist yet: its parent is
// watched for it, and its making counts as an arrival (files may be in it by
// the time it is watched). Where there are no such events (another system, a
// page without threads) or the watch cannot be set up, Watching() is false
// and the reader must look on a cadence of its own.
class DirectoryWatcher {
 public:
  DirectoryWatcher(const std::string& directory, std::function<void()> arrived);
  ~DirectoryWatcher();
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  bool Watching() const { return static_cast<bool>(watch_); }

 private:
  struct Watch;  // the system's part, with its thread
  std::unique_ptr<Watch> watch_;
};
