// Running lpstat and lp: spawned by name from PATH with the C locale (so
// lpstat's answer reads the same everywhere), their output read through a
// pipe, each given a bounded time so a stuck queue cannot hang printing.
#include "platform/print/PrintQueue.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/print/Printing.h"

extern char** environ;

namespace {

constexpr int kQueueTimeoutMs = 30000;

// The environment with the C locale for the child.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) == 0 || std::strncmp(*e, "LANG=", 5) == 0 ||
        std::strncmp(*e, "LANGUAGE=", 9) == 0)
      continue;
    env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

// Runs `argv` and collects its standard output; the exit status, or -1
// when it could not be started, was killed or ran out of time.
int Run(const std::vector<std::string>& argv, std::string* out) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return -1;
  }
  bool timedOut = false;
  char buf[512];
  for (;;) {
    pollfd p{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, kQueueTimeoutMs);
    if (ready == 0) {
      timedOut = true;
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      timedOut = true;
      break;
    }
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out) out->append(buf, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

bool PrintQueuePresent() {
  std::string out;
  if (Run({"lpstat", "-d"}, &out) != 0) return false;
  return out.find("system default destination:") != std::string::npos;
}

OSStatus SendToPrintQueue(const std::string& path) {
  if (path.empty() || path[0] != '/') return kPMInvalidParameter;
  return Run({"lp", path}, nullptr) == 0 ? OSStatus(noErr) : OSStatus(kPMGeneralError);
}
