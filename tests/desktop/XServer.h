// An X server of a test's own: Xvfb (or Xorg with the dummy driver for two
// joined screens) on a free display number, stopped when the object goes.
#pragma once

#include <string>
#include <vector>

#include "ChildProcess.h"

namespace desktop {

class XServer {
 public:
  // One 1280 x 1024 screen of Xvfb. `workDir` holds its log.
  bool StartXvfb(const std::string& workDir, std::string* error);
  // Two 1280 x 1024 heads side by side (two RandR outputs of Xorg's dummy
  // driver); false when no such server can start here.
  bool StartTwoHeads(const std::string& workDir, std::string* error);
  void Stop() { process_.Stop(); }
  // ":N"
  const std::string& Display() const { return display_; }
  std::string Log() const { return process_.Output(); }

 private:
  bool Launch(std::vector<std::string> argv, const std::string& workDir, std::string* error);
  ChildProcess process_;
  std::string display_;
};

}  // namespace desktop
