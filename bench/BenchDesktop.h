// The headless desktop a builder window's benchmark opens on: the screen,
// the window and dialog managers and the program's environment, set up
// once per program.
#pragma once

#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Drawing.h"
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

// An off-screen 32-bit world of `width` x `height` painted one colour (the
// frames the screen benchmarks copy); null when memory is short.
inline GWorldPtr SolidPicture(SInt16 width, SInt16 height, const RGBColor& colour) {
  const Rect all{0, 0, height, width};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &all, nullptr, nullptr, 0) != noErr) return nullptr;
  CGrafPtr saved;
  GDHandle device;
  GetGWorld(&saved, &device);
  SetGWorld(world, nullptr);
  RGBForeColor(&colour);
  PaintRect(&all);
  SetGWorld(saved, device);
  return world;
}

}  // namespace bench
