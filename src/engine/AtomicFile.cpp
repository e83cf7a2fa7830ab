/*
 * Moves bytes between strings and files through raw POSIX calls: a bounded read, a whole-file
 * replacement, and a line append that undoes a partial write. WriteAll carries the bytes for both
 * writers, and CutPartialLine is the undo step of AppendLine. Failures come back as an errno value
 * or as a sentence built from one, so errno is copied before a later close, unlink or truncate can
 * overwrite it.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
std::string Failure(const std::string& what, int err) { return "cannot " + what + ": " + std::strerror(err); }

void TruncateTo(int fd, off_t size) {
  while (::ftruncate(fd, size) != 0 && errno == EINTR) {
  }
}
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

int ReadWholeFile(const std::string& path, std::string& out, size_t limit) {
  // O_NONBLOCK: opening a FIFO waits for a writer otherwise.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  else if (static_cast<uintmax_t>(st.st_size) > limit)
    err = EFBIG;
  const size_t start = out.size();
  char buffer[8192];
  while (err == 0) {
    // One byte past the limit tells a file that grew meanwhile.
    const size_t room = limit - (out.size() - start) + 1;
    // With a limit of 10 and 10 bytes already read, room is 1: getting that byte makes 11 and ends
    // in EFBIG, while end of file at that point is success.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
      if (out.size() - start > limit) err = EFBIG;
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
    }
  }
  ::close(fd);
  // Text the caller already had in out stays; only what this call appended is dropped.
  if (err != 0) out.resize(start);
  return err;
}

std::string ReadFailureText(int err, size_t limit) {
  switch (err) {
    case ELOOP:
      return "a symbolic link";
    case EINVAL:
      return "not a regular file";
    case EFBIG:
      return "larger than " + std::to_string(limit) + " bytes";
    default:
      return std::strerror(err);
  }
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
  // Synced before the rename, or a crash could leave the final name on a file whose data had not
  // reached the disk.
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

void CutPartialLine(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  off_t end = st.st_size;
  char buffer[4096];
  while (end > 0) {
    // Scans backwards in blocks of up to 4096 bytes: a 5000-byte file is read from 904 to 5000,
    // then from 0 to 904.
    const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
    const ssize_t n = ::pread(fd, buffer, static_cast<size_t>(end - start), start);
    if (n <= 0) return;  // unreadable: leave the file as it is
    for (ssize_t i = n; i > 0; --i) {
      if (buffer[i - 1] != '\n') continue;
      // The newline at index i - 1 is kept, so the new size is start + i: "ab\ncd" has it at index
      // 2 and is cut to 3 bytes. A file already ending in a newline is not touched.
      if (start + i < st.st_size) TruncateTo(fd, start + i);
      return;
    }
    end = start;
  }
  if (st.st_size > 0) TruncateTo(fd, 0);  // one partial line and nothing before it
}

int AppendLine(int fd, const std::string& line) {
  if (WriteAll(fd, line)) return 0;
  // A write that returned 0 may leave errno at 0, and handing that back would read as success.
  const int err = errno != 0 ? errno : EIO;
  CutPartialLine(fd);
  return err;
}
