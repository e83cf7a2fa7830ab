#include "services/DirectoryWatcher.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/Log.h"

namespace {
// A file renamed into the directory (an atomic write) or closed after writing.
constexpr uint32_t kArrivals = IN_MOVED_TO | IN_CLOSE_WRITE;
// The directory itself made, or moved into its place.
constexpr uint32_t kMade = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
}  // namespace

struct DirectoryWatcher::Watch {
  std::string directory, name;
  std::function<void()> arrived;
  int events = -1;  // the kernel's file events
  int stop = -1;    // written to end the thread
  int parentWatch = -1, directoryWatch = -1;
  std::thread thread;

  ~Watch() {
    if (thread.joinable()) {
      const uint64_t one = 1;
      // An eventfd refuses a write only when its counter would overflow: one write cannot.
      [[maybe_unused]] const ssize_t written = ::write(stop, &one, sizeof one);
      thread.join();
    }
    if (events >= 0) ::close(events);
    if (stop >= 0) ::close(stop);
  }

  // True when the directory is watched now. Watching a directory already
  // watched gives its watch again.
  bool WatchDirectory() {
    directoryWatch = inotify_add_watch(events, directory.c_str(), kArrivals | IN_MOVE_SELF | IN_ONLYDIR);
    return directoryWatch >= 0;
  }

  void Run() {
    alignas(inotify_event) char buffer[4096];
    pollfd waits[2] = {{events, POLLIN, 0}, {stop, POLLIN, 0}};
    while (true) {
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (waits[1].revents != 0) return;
      bool came = false;
      ssize_t n;
      while ((n = ::read(events, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(p);
          p += sizeof(inotify_event) + e->len;
          if (e->mask & IN_Q_OVERFLOW) {
            came = true;  // events were lost: look at the directory anyway
          } else if (e->wd == directoryWatch) {
            if (e->mask & IN_MOVE_SELF) {
              // Moved away: what lands there no longer lands in the directory.
              inotify_rm_watch(events, directoryWatch);
              directoryWatch = -1;
            } else if (e->mask & IN_IGNORED) {
              directoryWatch = -1;  // removed; its parent tells when it is back
            } else if ((e->mask & kArrivals) && e->len > 0 && e->name[0] != '.') {
              came = true;
            }
          } else if (e->wd == parentWatch && e->len > 0 && name == e->name) {
            if (WatchDirectory()) came = true;
          }
        }
      }
      if (came) arrived();
    }
  }
};

DirectoryWatcher::DirectoryWatcher(const std::string& directory, std::function<void()> arrived) {
  if (!arrived) return;
  auto watch = std::make_unique<Watch>();
  watch->directory = directory;
  watch->arrived = std::move(arrived);
  const std::filesystem::path path(directory);
  watch->name = path.filename().string();
  const std::string parent = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  watch->events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  watch->stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (watch->events < 0 || watch->stop < 0) {
    Debug::LogWarning("cannot watch " + directory + ": " + std::strerror(errno));
    return;
  }
  watch->parentWatch = inotify_add_watch(watch->events, parent.c_str(), kMade);
  const bool watched = watch->WatchDirectory();  // fails while the directory is still to be made
  if (watch->parentWatch < 0 && !watched) {
    // A data directory still to be made is no fault; anything else (the
    // system's limit of watches) is worth a line.
    if (errno != ENOENT) Debug::LogWarning("cannot watch " + directory + ": " + std::strerror(errno));
    return;
  }
  Watch* w = watch.get();
  w->thread = std::thread([w] { w->Run(); });
  watch_ = std::move(watch);
}

#else

// No file events here: the reader keeps its own cadence.
struct DirectoryWatcher::Watch {};

DirectoryWatcher::DirectoryWatcher(const std::string&, std::function<void()>) {}

#endif

DirectoryWatcher::~DirectoryWatcher() = default;
