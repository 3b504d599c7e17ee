// A script opened from lines (the editing tests' fixture) on a fresh
// headless desktop with the virtual clock and the input driver, for the
// builder's windows; at the end every window is closed and the desktop and
// the shell's settings put back.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "script/edit/editing/EditFixture.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

// The shell's settings a builder test may change (the options, the
// current experiment, the script's dirty flag), put back when it ends.
class ShellStateGuard {
 public:
  ShellStateGuard() : options_(options), inChange_(CurrentInChange), dirty_(configDirty) {
    std::memcpy(experiment_, currentExperimentName, sizeof experiment_);
  }
  ~ShellStateGuard() {
    options = options_;
    CurrentInChange = inChange_;
    configDirty = dirty_;
    std::memcpy(currentExperimentName, experiment_, sizeof experiment_);
  }
  ShellStateGuard(const ShellStateGuard&) = delete;
  ShellStateGuard& operator=(const ShellStateGuard&) = delete;

 private:
  OptionRecord options_;
  short inChange_;
  SInt16 dirty_;
  char experiment_[sizeof currentExperimentName];
};

// Closes every window as a closing script does, through the windows' own
// close procedures, so what they keep beside them (the hierarchy window and
// its palette, their globals) goes with them; what is left (dialogs,
// windows without procedures) is disposed of with its registry entry.
inline void CloseEveryWindow() {
  CloseWindowsWithScript();
  std::vector<WindowPtr> left;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) left.push_back(w);
  for (WindowPtr w : left) {
    DeregisterWindow(w);
    if (IsDialogWindow(w))
      DisposeDialog(w);
    else
      DisposeWindow(w);
  }
}

class BuilderWindowTest : public edit_test::EditTest {
 protected:
  // First, so it is put back after every other member and the tear-down.
  ShellStateGuard shellState;

  void SetUp() override {
    edit_test::EditTest::SetUp();
    ApplicationResource = appFile;
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    FillVelmarEnvFromSystem();
    shell_test::ResetWindowsMenu();
    input = std::make_unique<InputDriver>();
  }
  void TearDown() override {
    CloseEveryWindow();
    input.reset();
    shell_test::ResetWindowsMenu();
    ResetEventState();
    clock_test::UseRealClock();
    edit_test::EditTest::TearDown();
  }
  static Point Global(WindowPtr w, Point local) {
    PortSwitch port(w);
    LocalToGlobal(&local);
    return local;
  }
  std::unique_ptr<InputDriver> input;
};
