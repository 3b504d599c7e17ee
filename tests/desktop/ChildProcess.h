// A program the desktop suite starts as its own process: its environment
// given whole, its standard output and error kept in a file for the
// failure message, and killed and reaped when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts `argv[0]` (a path) in `workDir` with exactly `env`; its output
  // goes to `logPath`. False with `error` set when it cannot start.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& workDir,
             const std::string& logPath, std::string* error);
  // Its exit status (as waitpid gives it) once it has ended within
  // `timeout`; nothing while it still runs.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  bool Running();
  // SIGTERM, then SIGKILL when it does not end within a second; reaped.
  void Stop();
  // What it wrote so far (the tail, for failure messages).
  std::string Output(size_t tail = 4000) const;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string logPath_;
};

// The environment for a child: PATH and the locale kept, the rest given.
std::vector<std::string> BaseEnvironment();

}  // namespace desktop
