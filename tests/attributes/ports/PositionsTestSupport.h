// The Positions editor run headless: the desktop on a virtual clock, input
// scheduled through the input driver, and work done inside the editor's
// own loop at a given tick (to look at its windows or to schedule input
// where they turned out to be).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PortsTestSupport.h"
#include "attributes/AttributeModules.h"
#include "attributes/ports/PositionsEditor.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/events/LaterSteps.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "runtime/extensions/DCODParams.h"
#include "runtime/extensions/QORX.h"
#include "toolkit/dialogs/DialogItems.h"

SInt16 PositionsMain(SInt32 msg, SInt16, void* data, SInt32);


struct PositionsTest : PortsTest {
  void SetUp() override {
    PortsTest::SetUp();
    ApplicationResource = appFile;
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    input = std::make_unique<InputDriver>();
    later = std::make_unique<LaterSteps>();
  }
  void TearDown() override {
    later.reset();
    input.reset();
    std::vector<WindowPtr> left;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) left.push_back(w);
    for (WindowPtr w : left) {
      if (IsDialogWindow(w)) DisposeDialog(w);
      else DisposeWindow(w);
    }
    ResetEventState();
    clock_test::UseRealClock();
    PortsTest::TearDown();
  }

  // Runs the editor on the attribute at `path`; its returnValue.
  SInt16 Run(const std::string& path, const char* options = nullptr) {
    char title[] = "Port";
    DCODParams params{title, Ref(path), 0};
    if (options) {
      // Option texts reach the editor through their saved message code.
      GetMsgCodeStruct code{};
      std::string text = options;
      code.string = text.data();
      EXPECT_EQ(PositionsMain(kQORXStringMessage, 0, &code, 0), 1);
      EXPECT_EQ(PositionsMain(code.msgCode, 0, &params, 0), 1);
    } else {
      EXPECT_EQ(PositionsMain('DCOD', 0, &params, 0), 1);
    }
    return params.returnValue;
  }

  // Where an item of the controls window is on the screen now.
  static Point ItemAt(short item, short dv = 0, short dh = 0) {
    Rect r{};
    GetDItemRect(controls, item, &r);
    PortSwitch port(controls);
    Point p{static_cast<short>((r.top + r.bottom) / 2 + dv), static_cast<short>((r.left + r.right) / 2 + dh)};
    LocalToGlobal(&p);
    return p;
  }
  // The middle of port row `row` (its name column), or of its check column.
  static Point RowAt(short listItem, short row, bool check = false) {
    const short nameItem = listItem == kPosPortList ? kPosPortName : kPosPointName;
    const short checkItem = listItem == kPosPortList ? kPosPortCheck : kPosPointCheck;
    Rect r{};
    GetDItemRect(controls, check ? checkItem : nameItem, &r);
    const short h = static_cast<short>(r.bottom - r.top);
    PortSwitch port(controls);
    Point p{static_cast<short>(r.top + row * h + h / 2), static_cast<short>((r.left + r.right) / 2)};
    LocalToGlobal(&p);
    return p;
  }
  static Point OnArea(short h, short v) {
    Point p{v, h};
    PortSwitch port(area);
    LocalToGlobal(&p);
    return p;
  }

  // Input from now on, a few ticks apart.
  void Key(UInt8 code, EventModifiers mods = 0, UInt32 in = 4) { input->PressKey(code, mods, Soon(in), 1); }
  void ClickAt(Point where, EventModifiers mods = 0, UInt32 in = 4) { input->Click(where, mods, Soon(in), 1); }
  static UInt32 Soon(UInt32 ticks) { return TickCount() + ticks; }
  void Drag(Point from, Point to, EventModifiers mods = 0, UInt32 start = 4) {
    input->MouseDown(from, mods, Soon(start));
    input->MoveMouse(Point{static_cast<short>((from.v + to.v) / 2), static_cast<short>((from.h + to.h) / 2)}, Soon(start + 2));
    input->MoveMouse(to, Soon(start + 4));
    input->MouseUp(to, Soon(start + 6));
  }
  // A point of item `item` of dialog `d` on the screen, `dv` and `dh` from its top-left.
  static Point ItemOf(DialogPtr d, short item, short dv = 0, short dh = 0) {
    Rect r{};
    GetDItemRect(d, item, &r);
    PortSwitch port(d);
    Point p{static_cast<short>(r.top + dv), static_cast<short>(r.left + dh)};
    LocalToGlobal(&p);
    return p;
  }
  // Clicks item `item` of the front dialog.
  void ClickFrontItem(short item, UInt32 in = 2) {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    ASSERT_NE(d, nullptr);
    ClickAt(ItemOf(d, item, 10, 10), 0, in);
  }
  static void SavePNG(const char* name) {
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/" + name;
    EXPECT_EQ(SaveScreenPNG(path.c_str()), noErr) << path;
  }

  std::unique_ptr<InputDriver> input;
  std::unique_ptr<LaterSteps> later;
};
