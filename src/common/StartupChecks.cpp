/*
 * Finds out at start-up whether progress can be saved in a directory and words the problem for the
 * player. An empty string means no problem was found. The write test runs first, and free space is
 * looked at only if it passes.
 */
#include "common/StartupChecks.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace Startup {

namespace {
std::string gMenuNotice;

std::string WriteProblem(const std::string& dir, int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "Progress cannot be saved: " + dir + " is not writable";
    case ENOSPC:
    case EDQUOT:
      return "Progress cannot be saved: the disk of " + dir + " is full";
    default:
      return "Progress cannot be saved: " + dir + " cannot be written to (" + std::strerror(err) + ")";
  }
}

// 0, or the errno of creating, writing or removing a small file in `dir`.
int TryWrite(const std::string& dir) {
  const std::string probe = (std::filesystem::path(dir) / (".write-check-" + std::to_string(::getpid()))).string();
  // O_EXCL makes the open fail if the name is already taken, so no existing file is overwritten.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  int err = 0;
  // A short write need not set errno; a zero is then reported as a full disk.
  if (::write(fd, "{}\n", 3) != 3) err = errno != 0 ? errno : ENOSPC;
  if (::close(fd) != 0 && err == 0) err = errno;
  // Removal is tried even after a failed write, and the first error is the one kept.
  if (::unlink(probe.c_str()) != 0 && err == 0) err = errno;
  return err;
}
}  // namespace

std::string DataDirWriteProblem(const std::string& dir) {
  const int err = TryWrite(dir);
  return err != 0 ? WriteProblem(dir, err) : std::string();
}

std::string DataDirSpaceProblem(const std::string& dir) {
  struct statvfs fs {};
  // If the query itself fails, no shortage is reported.
  if (::statvfs(dir.c_str(), &fs) == 0) {
    const uintmax_t freeBytes = uintmax_t{fs.f_bavail} * fs.f_frsize;
    if (freeBytes < kMinFreeBytes)
      return "Progress may not be saved: only " + std::to_string(freeBytes / 1024) + " KB free for " + dir;
  }
  return {};
}

std::string DataDirProblem(const std::string& dir) {
  std::string problem = DataDirWriteProblem(dir);
  return problem.empty() ? DataDirSpaceProblem(dir) : problem;
}

void SetMenuNotice(std::string text) { gMenuNotice = std::move(text); }
const std::string& MenuNotice() { return gMenuNotice; }

}  // namespace Startup
