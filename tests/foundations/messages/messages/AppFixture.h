// A fresh desktop with the application's resource file open (dialogs,
// icons, cursors, string constants), the virtual clock, the headless input
// driver, and an empty window list; shared by the message, time bar and
// cursor tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/constants/AppStringLists.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/files/ForkIO.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"

class AppFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { appFile = AppStringLists::Load(); }
  static void TearDownTestSuite() { AppStringLists::Unload(); }

  void SetUp() override {
    ASSERT_GT(appFile, 0) << "the application's resource file was not built";
    ApplicationResource = appFile;
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    beep_test::ClearBeeps();
    options.safetyLevel = 3;
    VelmarEnv.suspendSys = 0;
    input = std::make_unique<InputDriver>();
  }

  void TearDown() override {
    input.reset();
    memory_test::FailNthAllocation(0);
    MsgPrintStartHook = nullptr;
    MsgPrintEndHook = nullptr;
    MsgPrintDebuggingHook = nullptr;
    DoExitProc = nullptr;
    DoCancelProc = nullptr;
    DoCancelStack();
    std::vector<WindowPtr> left;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) left.push_back(w);
    for (WindowPtr w : left) {
      if (IsDialogWindow(w))
        DisposeDialog(w);
      else
        DisposeWindow(w);
    }
    ResetEventState();
    clock_test::UseRealClock();
    ApplicationResource = -1;
  }

  // Where an item of dialog `id` appears on screen: the dialog is placed
  // by its template alone, so a copy shows where the real one will be.
  static Point ItemCenter(short id, short item) {
    DialogPtr d = GetNewDialog(id, nullptr, kFirstWindowOfClass);
    EXPECT_NE(d, nullptr);
    if (!d) return Point{};
    int16_t type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    Point p{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
    {
      PortSwitch port(d);
      LocalToGlobal(&p);
    }
    DisposeDialog(d);
    return p;
  }

  // Ticks from now, for scheduled input.
  static UInt32 Soon(UInt32 ticks) { return TickCount() + ticks; }

  // The bytes written to a LOG stream.
  static std::string Contents(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    return s;
  }

  static inline SInt16 appFile = -1;
  std::unique_ptr<InputDriver> input;
};

// What the live alert shows, read while it is up.
struct AlertView {
  bool seen = false;
  bool visible[12] = {};  // by item number
  short defaultItem = 0;
  std::string text, header, tag;  // the parameter texts ^0 to ^2
  std::string titles[12];
};

inline AlertView ReadAlert(DialogPtr d) {
  AlertView v;
  v.seen = d != nullptr;
  if (!d) return v;
  for (short i = 1; i <= 11 && i <= CountDITL(d); ++i) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, i, &type, &h, &r);
    v.visible[i] = r.left <= 8191;
    if ((type & ~itemDisable) == ctrlItem + btnCtrl && h) {
      Str255 t;
      GetControlTitle(reinterpret_cast<ControlHandle>(h), t);
      v.titles[i] = PStringToString(t);
    }
  }
  v.defaultItem = GetDialogDefaultItem(d);
  Str255 p0, p1, p2, p3;
  GetParamText(p0, p1, p2, p3);
  v.text = PStringToString(p0);
  v.header = PStringToString(p1);
  v.tag = PStringToString(p2);
  return v;
}

inline std::vector<short> VisibleButtons(const AlertView& v) {
  std::vector<short> out;
  for (short i : {1, 2, 6, 7})
    if (v.visible[i]) out.push_back(i);
  return out;
}
