/*
 * Asks the user's systemd manager to run the game at a reminder's due time, and withdraws such
 * jobs. Start turns the id and time into an argument vector, runs it through RunCommand and
 * returns the unit name, which Stop later takes to end the timer. Both share unavailable_: a
 * failed command sets it and nothing clears it, so later calls return at once instead of waiting
 * out another timeout. RunCommand blocks its caller until the child has ended.
 */
#include "services/SessionScheduler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"
#include "services/Clients.h"

extern char** environ;

namespace {

constexpr const char* kUnitPrefix = "gin-rummy-reminder-";
constexpr size_t kErrorKept = 4096;

// The user's service manager expands $VARIABLES in a job's command line; "$$" stands for one "$".
std::string KeepDollars(const std::string& text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    if (c == '$') out.push_back('$');
  }
  return out;
}

std::string FirstLine(const std::string& text) {
  // Without a newline, find gives npos and substr keeps the whole text.
  std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "no message" : TextForLog(line);
}

}  // namespace

// ---------- systemd user timers ----------

SystemdUserScheduler::SystemdUserScheduler(std::string program, const std::string& dataDir)
    : program_(std::move(program)) {
  // The job does not start in the game's working directory, so a relative path would point
  // elsewhere. Normalising also gives "save" and "./save" the same unit hash. If the lookup fails,
  // the path is kept as given.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(dataDir, ec);
  dataDir_ = ec ? dataDir : absolute.lexically_normal().string();
}

std::string SystemdUserScheduler::UnitName(int id) const {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : dataDir_) hash = (hash ^ c) * 16777619u;
  // Eight hex digits and the closing zero. A hash of 0x2c3d with id 7 ends the name in
  // "00002c3d-7".
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash));
  return std::string(kUnitPrefix) + hex + "-" + std::to_string(id);
}

bool SystemdUserScheduler::IsReminderUnit(const std::string& unit) {
  // The name must start with the prefix and go on after it, so it cannot be read as an option. The
  // character check below also keeps out dots, slashes and the wildcards that systemctl would
  // expand.
  if (unit.rfind(kUnitPrefix, 0) != 0 || unit.size() == std::strlen(kUnitPrefix)) return false;
  for (char c : unit)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

std::vector<std::string> SystemdUserScheduler::StartCommand(int id, int64_t due) const {
  // Whole seconds, never before the due time; in UTC, so the zone of the session does not matter.
  const int64_t seconds = due / 1000 + (due % 1000 > 0 ? 1 : 0);
  // A due time of 61500 ms is rounded up to second 62, while 62000 stays at 62.
  const std::string when = FormatCivil(CivilFromMilliseconds(seconds * 1000)) + " UTC";
  // Arguments before "--" belong to systemd-run, those after it form the job's command line, where
  // dollars are expanded and so have to be doubled. AccuracySec lets the timer fire up to a minute
  // late.
  return {"systemd-run",
          "--user",
          "--quiet",
          "--collect",  // a failed job leaves no unit behind to block the name
          "--unit=" + UnitName(id),
          "--on-calendar=" + when,
          "--timer-property=AccuracySec=1min",
          "--description=Gin Rummy reminder " + std::to_string(id),
          "--",
          KeepDollars(program_),
          "--data-dir",
          KeepDollars(dataDir_),
          "--show-reminder",
          std::to_string(id)};
}

bool SystemdUserScheduler::Unavailable(const std::string& why) {
  if (!unavailable_)
    Debug::LogWarning("reminders: no session scheduler (" + why + "); after a quit the reminders will not show");
  unavailable_ = true;
  return false;
}

std::optional<std::string> SystemdUserScheduler::Start(int id, int64_t due) {
  if (unavailable_) return std::nullopt;
  if (program_.empty()) {
    Unavailable("the game's own program is unknown");
    return std::nullopt;
  }
  CommandResult run = RunCommand(StartCommand(id, due), kCommandTimeoutMs);
  if (!run.started) {
    Unavailable("systemd-run: " + run.error);
    return std::nullopt;
  }
  if (run.timedOut || run.exitStatus != 0) {
    Unavailable("systemd-run: " + (run.timedOut ? std::string("no answer") : FirstLine(run.error)));
    return std::nullopt;
  }
  return UnitName(id);
}

void SystemdUserScheduler::Stop(const std::string& unit) {
  if (unavailable_) return;
  if (!IsReminderUnit(unit)) {
    Debug::LogWarning("reminders: not a reminder's timer: " + TextForLog(unit));
    return;
  }
  // Only the timer is stopped, so a reminder job already running is left alone.
  CommandResult run = RunCommand({"systemctl", "--user", "stop", unit + ".timer"}, kCommandTimeoutMs);
  constexpr int kNotLoaded = 5;  // the timer has run already, or its session ended
  if (!run.started)
    Unavailable("systemctl: " + run.error);
  else if (run.timedOut || (run.exitStatus != 0 && run.exitStatus != kNotLoaded))
    Unavailable("systemctl: " + (run.timedOut ? std::string("no answer") : FirstLine(run.error)));
}

// ---------- commands ----------

CommandResult RunCommand(const std::vector<std::string>& command, int timeoutMs) {
  CommandResult result;
  int errorPipe[2];
  if (command.empty() || pipe2(errorPipe, O_CLOEXEC) != 0) {
    result.error = command.empty() ? "no command" : std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The copy made by dup2 lacks the close-on-exec flag, so the child keeps it as standard error
  // while both original pipe ends close at exec.
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
  std::vector<char*> argv;
  // The pointers borrow from `command`, which outlives the spawn; the list must end in a null
  // pointer.
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end open, read would never report end of file and each command
  // would last until its timeout.
  close(errorPipe[1]);
  if (spawned != 0) {
    close(errorPipe[0]);
    result.error = std::strerror(spawned);
    return result;
  }
  result.started = true;

  // Standard error until the command closes it or the time is up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // Worked out anew on each pass, so a command that keeps writing cannot extend its time.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{errorPipe[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready <= 0) continue;  // interrupted, or the time is up: checked above
    char buffer[512];
    const ssize_t n = read(errorPipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output past the limit is still read, then dropped, so the child does not block on a full
    // pipe.
    if (result.error.size() < kErrorKept) result.error.append(buffer, static_cast<size_t>(n));
  }
  close(errorPipe[0]);
  int status = 0;
  // Needed after a kill too, or the child would remain as a zombie; a signal arriving meanwhile
  // only repeats the wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string OwnExecutable() {
  std::error_code ec;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return "";
  // A program replaced while it runs (an upgrade) reads as "PATH (deleted)": the new one is at PATH.
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return path;
}
