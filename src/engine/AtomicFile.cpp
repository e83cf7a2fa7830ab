#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
std::string Failure(const std::string& what, int err) { return "cannot " + what + ": " + std::strerror(err); }
}  // namespace

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a write that makes no progress would never end
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

int ReadWholeFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int err = errno;
      ::close(fd);
      return err;
    }
  }
  ::close(fd);
  return 0;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error,
                         const AtomicWriteOptions& options) {
  static std::atomic<unsigned> counter{0};
  const fs::path target(path);
  const fs::path dir = target.parent_path();
  const std::string temp = !options.tempPath.empty()
                               ? options.tempPath
                               : (dir / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter++)))
                                     .string();

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int err = errno;
    error = Failure("create " + temp, err);
    return false;
  }
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    error = Failure("write " + temp, err);
    ::unlink(temp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    const int err = errno;
    error = Failure("close " + temp, err);
    ::unlink(temp.c_str());
    return false;
  }

  if (options.beforeRename && !options.beforeRename(temp)) {
    error = "write abandoned before renaming " + temp;  // the temporary file stays, as after a crash
    return false;
  }

  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    error = Failure("rename " + temp + " to " + path, err);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}
