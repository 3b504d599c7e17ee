// The graphic layout window open on a small experiment, driven through the
// input driver on the virtual clock: presses are scripted as timelines
// (press, moves, release at given ticks) and go through the window's event
// procedure as the event loop would hand them over. Messages are answered
// by the test and remembered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tree/LayoutFixture.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/edit/LayoutNameEdit.h"
#include "builder_layout/edit/LayoutTools.h"
#include "builder_layout/palette/ToolPalette.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/system/Beep.h"
#include "platform/time/Clock.h"

namespace layout_edit_test {

// A mouse position at a tick after the press.
struct Move {
  Point where;  // window coordinates
  UInt32 after;
};

class LayoutEditTest : public layout_test::LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    InitDialogs(nullptr);
    clock_test::UseVirtualClock();
    FlushEvents(everyEvent, 0);
    options.usePalette = 0;
    options.askObjName = 0;
    options.switchToConnect = 0;
    options.interactiveScroll = 0;
    options.safetyLevel = 3;
    beep_test::ClearBeeps();
    messages().clear();
    answer() = MSG_OK;
    lastClickOnThisOne = 0;
    graphic_need_update = 0;
    MsgPrintStartHook = &Hook;
    input = std::make_unique<InputDriver>();
  }
  void TearDown() override {
    input.reset();
    FlushEvents(everyEvent, 0);
    if (graphic) CloseGraphicLayoutWindow(GetDialogWindow(graphic));
    CloseOthers();
    MsgPrintStartHook = nullptr;
    MsgPrintDebuggingHook = nullptr;
    in_name_edit = 0;
    option_click_which = -1;
    clock_test::UseRealClock();
    LayoutTest::TearDown();
  }

  // E owns the groups G1 and G2 (and `more`), G1 the block B1, B1 the
  // template T.
  void OpenExperiment(const edit_test::Strings& more = {}) {
    std::string groups = "\tGroups: G1 G2";
    for (const std::string& g : more) groups += " " + g;
    edit_test::Strings lines{"E::", groups, "G1::", "\tBlocks: B1", "G2:: 1", "B1::", "\tTrialTypes: T", "T:: 1"};
    for (const std::string& g : more) lines.push_back(g + ":: 1");
    OpenLines(lines);
    Mark("E", "Experiment");
    Mark("G1", "Group", {"E"});
    Mark("G2", "Group", {"E"});
    for (const std::string& g : more) Mark(g, "Group", {"E"});
    Mark("B1", "Block", {"G1"});
    Mark("T", "TrialType", {"B1"});
    ShowLayout();
  }
  // Opens the layout on the script as it stands, active and read.
  void ShowLayout() {
    OpenGraphicLayout();
    ASSERT_NE(graphic, nullptr);
    ASSERT_NE(p, nullptr);
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(graphic))));
    ActivateGraphicLayout(GetDialogWindow(graphic), 1);
    Idle();
  }

  // A point on an item's icon, and one on its name.
  static Point IconOf(const std::string& name) {
    LayoutItem* item = name == "Trash" ? layout->at(trash_item) : Item(name);
    EXPECT_NE(item, nullptr) << name;
    return item ? Point{static_cast<short>(YPos(item) + 8), static_cast<short>(XPos(item) + 8)} : Point{0, 0};
  }
  static Point NameOf(const std::string& name) {
    LayoutItem* item = Item(name);
    EXPECT_NE(item, nullptr) << name;
    return item ? Point{static_cast<short>(YPos(item) + 8), static_cast<short>(XPos(item) + 20)} : Point{0, 0};
  }
  static Point Offset(Point pt, short dh, short dv) {
    return Point{static_cast<short>(pt.v + dv), static_cast<short>(pt.h + dh)};
  }

  // One press at `where` (window coordinates), the mouse following `moves`,
  // released `upAfter` ticks after the press, handled by the window.
  void Press(Point where, EventModifiers modifiers = 0, const std::vector<Move>& moves = {}, UInt32 upAfter = 2) {
    const UInt32 now = TickCount();
    Point last = where;
    input->MouseDown(GlobalPoint(graphic, where), modifiers, now);
    for (const Move& m : moves) {
      input->MoveMouse(GlobalPoint(graphic, m.where), now + m.after);
      last = m.where;
    }
    input->MouseUp(GlobalPoint(graphic, last), now + upAfter);
    EventRecord event{};
    ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 0, nullptr));
    GraphicLayoutEvent(GetDialogWindow(graphic), &event);
    // Whatever the press left waiting is let go before the next one.
    for (EventRecord rest{}; input->Pending();) {
      clock_test::AdvanceTicks(1);
      EventAvail(everyEvent, &rest);
    }
    FlushEvents(mDownMask | mUpMask, 0);
  }
  // A key through the window.
  void Key(char key, EventModifiers modifiers = 0) {
    EventRecord event{};
    event.what = keyDown;
    event.message = static_cast<UInt32>(static_cast<unsigned char>(key));
    event.modifiers = modifiers;
    event.when = TickCount();
    GraphicLayoutEvent(GetDialogWindow(graphic), &event);
  }
  void Idle() { GraphicLayoutBackground(GetDialogWindow(graphic)); }

  static std::vector<std::string> Selected() {
    std::vector<std::string> out;
    for (LayoutItem& item : layout->items)
      if (item.selected == 1) out.push_back(item.index == trash_item ? "Trash" : item.name);
    return out;
  }
  static void SelectOnly(const std::vector<std::string>& names) {
    for (LayoutItem& item : layout->items) item.selected = 0;
    for (const std::string& n : names) {
      LayoutItem* item = n == "Trash" ? layout->at(trash_item) : Item(n);
      ASSERT_NE(item, nullptr) << n;
      item->selected = 1;
    }
  }
  // The editors the tests opened close as the user would close them.
  static void CloseOthers() {
    std::vector<WindowPtr> open;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (!graphic || w != GetDialogWindow(graphic)) open.push_back(w);
    for (WindowPtr w : open)
      if (WindowProcRec* rec = WindowProcs(w); rec && rec->CloseProc) rec->CloseProc(w);
  }
  // The window titles other than the layout's, front first.
  static std::vector<std::string> OtherWindows() {
    std::vector<std::string> out;
    for (WindowPtr w = FrontWindow(); w; w = GetNextWindow(w)) {
      if (graphic && w == GetDialogWindow(graphic)) continue;
      Str255 title;
      GetWTitle(w, title);
      out.emplace_back(reinterpret_cast<const char*>(title + 1), title[0]);
    }
    return out;
  }

  // Messages shown, and the answer each gets.
  static std::vector<std::string>& messages() {
    static std::vector<std::string> m;
    return m;
  }
  static short& answer() {
    static short a = MSG_OK;
    return a;
  }
  static short Hook(short* result, char*, short, char* text) {
    if (!text) return 0;
    messages().push_back(text);
    *result = answer();
    return 1;
  }
  static std::string Message(short which) { return BuilderString(which); }

  std::unique_ptr<InputDriver> input;
};

}  // namespace layout_edit_test
