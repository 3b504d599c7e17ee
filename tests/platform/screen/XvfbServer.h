// An X server of its own for a test (Xvfb on a display numbered from the
// process), with DISPLAY pointing at it while it runs.
#pragma once

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// An X server of its own for the test; skipped where Xvfb is missing.
class Xvfb {
 public:
  bool Start(int width, int height) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
    display_ = 90 + static_cast<int>(getpid() % 50);
    const std::string name = ":" + std::to_string(display_);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
      execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return false;
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_);
    for (int i = 0; i < 100; ++i) {
      struct stat st;
      if (stat(socket.c_str(), &st) == 0) {
        const char* before = std::getenv("DISPLAY");
        hadDisplay_ = before != nullptr;
        if (before) savedDisplay_ = before;
        setenv("DISPLAY", name.c_str(), 1);
        displaySet_ = true;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // SDL's video lets go of the server before it goes: a later test that
  // starts another driver quits the running one, which would talk to a
  // server no longer there and end the program. The display libraries SDL
  // opened stay loaded, so what they keep is still theirs at the end.
  ~Xvfb() {
    if (pid_ <= 0) return;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      dl_iterate_phdr(
          [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
          },
          nullptr);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (!displaySet_) return;
    if (hadDisplay_) setenv("DISPLAY", savedDisplay_.c_str(), 1);
    else unsetenv("DISPLAY");
  }

 private:
  pid_t pid_ = -1;
  int display_ = 0;
  bool displaySet_ = false;
  bool hadDisplay_ = false;
  std::string savedDisplay_;
};

// While held, SDL renders in software onto window surfaces of X's own
// rather than textures: the GL drivers keep memory past their unloading.
struct SoftwareRendering {
  SoftwareRendering() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  ~SoftwareRendering() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "");
  }
  SoftwareRendering(const SoftwareRendering&) = delete;
  SoftwareRendering& operator=(const SoftwareRendering&) = delete;
};
