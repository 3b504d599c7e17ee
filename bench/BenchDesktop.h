// The headless desktop a builder window's benchmark opens on: the screen,
// the window and dialog managers and the program's environment, set up
// once per program.
#pragma once

#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"

namespace bench {

inline void HeadlessDesktop(const std::vector<VirtualScreen>& screens = DefaultVirtualScreens()) {
  static bool done = false;
  if (done) return;
  done = true;
  StartScreen(ScreenBackendChoice::kHeadless);
  SetVirtualScreens(screens);
  InitWindows();
  InitDialogs(nullptr);
  FillVelmarEnvFromSystem();
}

}  // namespace bench
