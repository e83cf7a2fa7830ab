#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The user's session scheduler: runs the game later, also after it has quit,
// to show one reminder (`--show-reminder ID`). Each such job has a unit name,
// which the reminder file keeps so that the next start can stop it.
class SessionScheduler {
 public:
  virtual ~SessionScheduler() = default;
  // Has reminder `id` shown at `due` (milliseconds since the epoch); the job's
  // unit name, or nothing when the scheduler refused.
  virtual std::optional<std::string> Start(int id, int64_t due) = 0;
  // Takes away the job `unit` if it has not run yet.
  virtual void Stop(const std::string& unit) = 0;
};

// Transient timers of the user's service manager, asked for through
// `systemd-run --user` and stopped through `systemctl --user`, both found on
// PATH and run with fixed argument vectors (no shell). The first failure is
// logged and ends the use of the scheduler in this process.
class SystemdUserScheduler : public SessionScheduler {
 public:
  // How long one command may take before it is killed.
  static constexpr int kCommandTimeoutMs = 5000;

  // `program` runs the job (the game's own binary) with `dataDir`, made absolute.
  SystemdUserScheduler(std::string program, const std::string& dataDir);

  std::optional<std::string> Start(int id, int64_t due) override;
  void Stop(const std::string& unit) override;

  // The unit for reminder `id` of this data directory: "gin-rummy-reminder-",
  // a hash of the directory (two data directories never share a unit) and the id.
  std::string UnitName(int id) const;
  // The command asking for the timer that shows reminder `id` at `due`.
  std::vector<std::string> StartCommand(int id, int64_t due) const;
  // True for a name UnitName could have made; a name read from the file is
  // checked before it reaches a command.
  static bool IsReminderUnit(const std::string& unit);

 private:
  bool Unavailable(const std::string& why);  // logs once; false

  std::string program_;
  std::string dataDir_;
  bool unavailable_ = false;
};

// What became of a command run without a shell.
struct CommandResult {
  bool started = false;  // false: not found on PATH or not runnable
  bool timedOut = false;
  int exitStatus = -1;  // the exit status, or -1 when killed by a signal
  std::string error;    // what it wrote to standard error (the first 4 KiB), or why it did not start
};

// Runs `command[0]` found on PATH with the arguments that follow, standard
// input and output on /dev/null; waits at most `timeoutMs`, then kills it.
CommandResult RunCommand(const std::vector<std::string>& command, int timeoutMs);

// The running program's own file, from /proc/self/exe; empty when unknown.
std::string OwnExecutable();
