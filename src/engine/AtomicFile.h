#pragma once
#include <functional>
#include <string>

// Files written whole. A file replaced by WriteFileAtomically is, after a
// crash at any moment, either the old one or the new one, never a part: the
// text goes into a temporary file in the same directory, which is synced and
// renamed over the file, and the directory is synced so that the rename lasts
// too.
struct AtomicWriteOptions {
  // The temporary file, in the file's directory. Empty: a hidden name beside
  // the file, unique to this process and this write (".NAME.tmp-PID-N"), so
  // that readers of the directory can skip files still being written.
  std::string tempPath;
  // Test seam: called after the temporary file is written and synced, just
  // before the rename. Returning false abandons the write there, leaving the
  // temporary file behind, as a crash at that moment would.
  std::function<bool(const std::string& tempPath)> beforeRename;
};

// True when the file holds `text`. Otherwise `error` says which step failed
// and why ("cannot write TEMP: reason"), the file is as it was, and the
// temporary file is removed (unless beforeRename abandoned the write).
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error,
                         const AtomicWriteOptions& options = {});

// All of `text` to the descriptor, resuming after interruptions. False when a
// write fails or makes no progress (errno tells why).
bool WriteAll(int fd, const std::string& text);

// The whole file appended to `out`: 0, or the errno of the failure (ENOENT
// when there is no such file). Only a regular file of at most `limit` bytes
// is read, and nothing can make the read block or grow without end:
// a symbolic link is refused (ELOOP), so is anything else that is not a
// regular file, a FIFO, a device or a directory (EINVAL), and so is a file
// larger than `limit` (EFBIG), of which no more than `limit` bytes are read.
int ReadWholeFile(const std::string& path, std::string& out, size_t limit);
// The reason of a ReadWholeFile failure in words ("not a regular file").
std::string ReadFailureText(int err, size_t limit);

// Lines appended to a log-like file (opened O_RDWR | O_APPEND) never merge:
// AppendLine writes the line ("...\n") and, when the write stops part way
// (a full disk, a file size limit), cuts the part written off again, so the
// file still ends at a line's end. 0, or the errno of the failure.
int AppendLine(int fd, const std::string& line);
// Cuts off a last line without its newline (left by a crash or an earlier
// failure), so that the next line appended starts on a line of its own.
void CutPartialLine(int fd);
