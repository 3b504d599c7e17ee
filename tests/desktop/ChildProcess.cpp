// Starting, waiting for and stopping the programs the desktop suite runs.
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace desktop {

// Runs a program by fork and exec, then follows it through one pid and one cached wait status.
// Start sets the pid; WaitExit alone reaps the child and keeps its status, and Running and Stop
// both go through it, so a reaped pid is not signalled again. Destruction can block for about six
// seconds while Stop waits after each signal.
ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& workDir, const std::string& logPath, std::string* error) {
  logPath_ = logPath;
  std::vector<char*> args, envp;
  // The pointers borrow the callers' strings, and execve needs both arrays to end in null.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log < 0) {
    *error = "cannot create " + logPath + ": " + std::strerror(errno);
    return false;
  }
  // Reports a failed exec to the parent through a close-on-exec pipe.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(log);
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(log, 1);
    ::dup2(log, 2);
    if (::chdir(workDir.c_str()) == 0) ::execve(args[0], args.data(), envp.data());
    // A failed chdir reports its errno here just as a failed exec does. _exit then skips the exit
    // handlers and stdio buffers copied from the parent.
    const int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(log);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    *error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  pid_ = pid;
  int e = 0;
  // Blocks until the write end is closed everywhere, hence the parent's close above. A successful
  // exec closes the child's copy and gives 0 bytes; a failure delivers a whole errno.
  const ssize_t n = ::read(report[0], &e, sizeof e);
  ::close(report[0]);
  if (n == sizeof e) {
    *error = "cannot start " + argv[0] + ": " + std::strerror(e);
    WaitExit(std::chrono::milliseconds(1000));
    pid_ = -1;
    return false;
  }
  return true;
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
  if (status_ || pid_ < 0) return status_;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = status;
      return status_;
    }
    if (r < 0 && errno != EINTR) return std::nullopt;
    // Checked after waitpid, so a zero timeout still polls once, as Running needs.
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ChildProcess::Running() { return pid_ > 0 && !WaitExit(std::chrono::milliseconds(0)); }

void ChildProcess::Stop() {
  if (pid_ < 0 || status_) return;
  ::kill(pid_, SIGTERM);
  if (!WaitExit(std::chrono::milliseconds(1000))) {
    ::kill(pid_, SIGKILL);
    WaitExit(std::chrono::milliseconds(5000));
  }
}

std::string ChildProcess::Output(size_t tail) const {
  std::ifstream in(logPath_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // With a tail of 4000, a 4100-byte log gives "..." and its last 4000 bytes.
  return s.size() > tail ? "..." + s.substr(s.size() - tail) : s;
}

std::vector<std::string> BaseEnvironment() {
  std::vector<std::string> env;
  // Variables unset here are left out, not passed on empty.
  for (const char* name : {"PATH", "LANG", "LC_ALL", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  return env;
}

}  // namespace desktop
