// Set-up of the builder core's tests: a script opened from lines on a
// headless desktop with a virtual clock, input scheduled through the input
// driver, work done inside a modal loop at a given tick, the script's
// saved text, and the builder's globals reset between tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/events/LaterSteps.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "script/edit/ScriptWrite.h"
#include "script/edit/editing/EditFixture.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"

using edit_test::Strings;

struct BuilderTest : edit_test::EditTest {
  // First, so it is put back after every other member and the tear-down.
  ShellStateGuard shellState;

  void SetUp() override {
    EditTest::SetUp();
    ApplicationResource = appFile;
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    input = std::make_unique<InputDriver>();
    later = std::make_unique<LaterSteps>();
    ResetBuilder();
  }
  void TearDown() override {
    ResetBuilder();
    CloseEveryWindow();
    later.reset();
    input.reset();
    ResetEventState();
    clock_test::UseRealClock();
    EditTest::TearDown();
  }
  static void ResetBuilder() {
    ClearScriptUndo();
    for (ObjectWindowRec& row : objProcRecs)
      if (row.wind) CloseBuildObject(row.wind);
    BuilderMenuItemHandler = nullptr;
    options = OptionRecord{};
    configDirty = 0;
  }
  // Saves the script and answers its text.
  std::string Saved() {
    EXPECT_EQ(SaveConfig(), 0);
    return Read("main.txt");
  }
  static UInt32 Soon(UInt32 ticks) { return TickCount() + ticks; }
  void Key(UInt8 code, EventModifiers mods = 0, UInt32 in = 4) { input->PressKey(code, mods, Soon(in), 1); }
  void Type(const std::string& text, UInt32 in = 4) { input->TypeString(text, 0, Soon(in), 1); }
  void ClickAt(Point where, UInt32 in = 4) { input->Click(where, 0, Soon(in), 1); }
  // Clicks item `item` of the front dialog.
  void ClickFrontItem(short item, UInt32 in = 2) {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    ASSERT_NE(d, nullptr);
    ClickAt(ItemCentre(d, item), in);
  }
  static void SavePNG(const char* name) {
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/" + name;
    EXPECT_EQ(SaveScreenPNG(path.c_str()), noErr) << path;
  }
  static std::string PString(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

  std::unique_ptr<InputDriver> input;
  std::unique_ptr<LaterSteps> later;
};

// Virtual key codes.
constexpr UInt8 kReturnKey = 36;
constexpr UInt8 kPeriodKey = 47;
constexpr UInt8 kSKey = 1;
constexpr UInt8 kWKey = 13;
constexpr UInt8 kBKey = 11;
constexpr UInt8 kOptionKeyCode = 58;
