// The program's start: the process is started headless with a fresh home
// and `--quit-when-idle`, so it quits at its first idle pass; the figure is
// the wall time from starting it to its exit, which bounds the time to the
// first idle pass from above.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double StartOnce(const std::string& program, const std::string& home) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // a sanitized build ends through exit()
    execl(program.c_str(), program.c_str(), "--quit-when-idle", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the program ended with status %d\n", status);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main() {
  const std::string program = std::string(MENTOVA_BUILD_DIR) + "/app/mentova";
  char templ[] = "/tmp/startup_bench_XXXXXX";
  const std::string home = mkdtemp(templ);
  const double first = StartOnce(program, home);
  std::vector<double> later;
  for (int i = 0; i < 9; ++i) later.push_back(StartOnce(program, home));
  std::sort(later.begin(), later.end());
  std::printf("start to first idle pass: first %.1f ms, median %.1f ms, max %.1f ms (goal under 1000 ms)\n", first,
              later[later.size() / 2], later.back());
  std::filesystem::remove_all(home);
  return first < 1000 && later.back() < 1000 ? 0 : 1;
}
