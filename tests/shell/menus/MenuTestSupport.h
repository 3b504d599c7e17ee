// The menu tests: the application's menus and texts, entries compiled from
// text, a headless desktop, and an experiment made current by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"
#include "editor/commands/EditorCommands.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"
#include "shell/menus/Commands.h"
#include "shell/menus/MenuEnabling.h"
#include "shell/menus/Menus.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

// Each test starts with no menus from an earlier one, nothing loaded, no unsaved changes and no
// switch posted. The code under test keeps this state in globals, so TearDown resets it as well.
// Time comes from a virtual clock and the screens are virtual.
struct MenuTest : EvaluatorTest {
  void SetUp() override {
    EvaluatorTest::SetUp();
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    ResetExtensionCalls();
    shell_test::ResetShellServices();
    options = OptionRecord{};
    loadedState = none_loaded;
    configDirty = 0;
    changeToThisExperiment = 0;
    // Makes the first check of a test read the script, whatever version the previous test ended
    // with.
    lastCheckGenVersion = -1;
  }
  void TearDown() override {
    // The windows go first, while the menus and services still stand; the base fixture is taken
    // down last, in the reverse of SetUp.
    for (WindowPtr w : windows) DisposeWindow(w);
    windows.clear();
    shell_test::ResetMenus();
    ResetExtensionCalls();
    shell_test::ResetShellServices();
    loadedState = none_loaded;
    configDirty = 0;
    changeToThisExperiment = 0;
    ResetEventState();
    clock_test::UseRealClock();
    EvaluatorTest::TearDown();
  }

  // A script is loaded and experiment `name` (an entry) is current.
  void MakeCurrent(const char* name, short state = script_loaded) {
    loadedState = state;
    // Sets the globals directly, without going through a switch of experiment. A name too long for
    // the buffer is cut to fit.
    std::snprintf(currentExperimentName, sizeof currentExperimentName, "%s", name);
    CurrentInChange = 1;
  }

  // Takes the keyword from the application's own texts, so a script entry in a test is spelled as
  // the shell looks it up.
  static std::string Kw(short slot) { return ConstantString(ZYM_SHELL_KEYWORDS, slot, "?"); }

  static std::string Text(MenuHandle menu, SInt16 item) {
    Str255 s;
    GetMenuItemText(menu, item, s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
  }
  // Item 0 asks about the menu as a whole. A menu that is not in the bar counts as off, so a test
  // that expects false should know that the menu exists.
  static bool On(SInt16 menu, SInt16 item) {
    MenuHandle m = GetMenuHandle(menu);
    return m && IsMenuItemEnabled(m, item);
  }
  // Packs a choice as the menu manager does, the menu in the high 16 bits and the item in the low
  // ones: menu 502, item 3 gives 32899075. The item must not be negative, or its sign bits would
  // cover the menu.
  static SInt32 Cmd(SInt16 menu, SInt16 item) { return (static_cast<SInt32>(menu) << 16) | item; }

  // The window is visible and in front of the others as soon as it is made. TearDown disposes of
  // it, so a test must not do so itself.
  WindowPtr Window(const char* title, bool goAway = true) {
    Rect r{60, 60, 200, 300};
    Str255 t;
    t[0] = static_cast<unsigned char>(std::strlen(title));
    std::memcpy(t + 1, title, t[0]);
    WindowPtr w = NewCWindow(nullptr, &r, t, true, 0, reinterpret_cast<WindowPtr>(-1), goAway, 0);
    windows.push_back(w);
    return w;
  }

  std::vector<WindowPtr> windows;
};
