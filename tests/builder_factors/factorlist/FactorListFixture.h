// Shared set-up of the factor-list tests: a small experiment whose block B
// lists factors in crossing sets, a headless desktop with the Edit menu,
// and helpers that read rows, click rows and pop-ups, drag rows and let
// the idle procedures run.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_factors/factorlist/FactorListWindow.h"
#include "builder_factors/factorlist/LatinSquarePartitions.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/LaterSteps.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "shell/events/EventLoop.h"
#include "shell/menus/Menus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace factorlist_test {

using edit_test::Strings;

// The builder data of objects: each (name, type, owners).
inline Strings Data(const std::vector<std::vector<std::string>>& objects, const Strings& factorNames) {
  Strings out = {"BuilderData::"};
  for (const auto& o : objects) {
    out.push_back("\t" + o[0] + ":");
    out.push_back("\t\tObjectType:> " + o[1]);
    // The owner line is written only when a third field is given, so {"d", "Factor"} yields an
    // entry without any Links.
    if (o.size() > 2) out.push_back("\t\tLinks:> " + o[2]);
  }
  out.push_back("\tDesk:");
  out.push_back("\tTrash:");
  // The name list is one line and has to stay the last one: LongNamesAreKeptWholeAndDrawnCut
  // appends a further factor to it through lines.back().
  std::string list = "\t\"Factors In Script\":";
  for (const auto& f : factorNames) list += " " + f;
  out.push_back(list);
  return out;
}

// Block B lists a, b (set 1) and c (set 2).
inline Strings ThreeFactors() {
  // Tests replace some of these lines by their exact text and insert attributes at index 10,
  // between Types and AccessTypes, so neither the wording nor the order can change without
  // changing them too.
  Strings s = {"Experiments:: Exp", "Exp::", "\tGroups: G", "G::", "\tBlocks: Blk",
               "Blk::", "\tTrialTypes:", "\tFactors: a b c", "\t\tSets:> 2 1", "\t\tTypes:> Norm Norm",
               "\t\tAccessTypes:> Factor Factor",
               "a::", "\tLevels:", "b::", "\tLevels:", "c::", "\tLevels:", "d::", "\tLevels:"};
  // d is a factor of the experiment that no block owns, which leaves it free for the import test
  // to pick.
  Strings data = Data({{"Exp", "Experiment"}, {"G", "Group", "Exp"}, {"Blk", "Block", "G"}, {"a", "Factor", "Blk"},
                       {"b", "Factor", "Blk"}, {"c", "Factor", "Blk"}, {"d", "Factor"}},
                      {"a", "b", "c", "d"});
  s.insert(s.end(), data.begin(), data.end());
  return s;
}

// Tests queue mouse input with the helpers below, let Drain carry it out, and then compare the
// script's values with the rows of the window.
class FactorListTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    // The first byte is the length of a Pascal string. The literal is split after it because the E
    // and d of "Edit" are hex digits and would be read into the escape.
    editMenu = NewMenu(kEditMenu, reinterpret_cast<const unsigned char*>("\x04" "Edit"));
    // There must be at least 17 items, since TheWindowLivesWithItsObject reads the text of item
    // 17.
    for (int i = 0; i < 20; i++) AppendMenu(editMenu, reinterpret_cast<const unsigned char*>("\x04" "Item"));
    InsertMenu(editMenu, 0);
    ZeroScrap();
    options.askObjName = 0;
  }
  void TearDown() override {
    ClearScriptUndo();
    // The windows are gathered before any is closed, because closing one takes it out of the list
    // that GetNextWindow walks.
    std::vector<WindowPtr> open;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) open.push_back(w);
    for (WindowPtr w : open) {
      if (GetListWindowData(w)) CloseListWindow(w);
      else if (GetLatinSquarePartitionsRec(w)) CloseLatinSquarePartitions(w);
      else if (GetObjectListRecord(w)) CloseObjectList(w);
    }
    DeleteMenu(kEditMenu);
    DisposeMenu(editMenu);
    BuilderWindowTest::TearDown();
  }
  WindowPtr Open(const char* name) {
    // The window is looked up by its object afterwards, so a failed opening shows as a null
    // result, which callers test for before using it.
    OpenFactorList(Ref(name), nullptr);
    return GetRefWindow(Ref(name), kFactorListWindowCode, 0);
  }
  static DialogPtr D(WindowPtr w) { return GetDialogFromWindow(w); }
  static ListWindowData* Data(WindowPtr w) { return GetListWindowData(w); }
  static short Rows(WindowPtr w) { return (**Data(w)->list).dataBounds.bottom; }
  static std::string Cell(WindowPtr w, short row) {
    char bytes[400];
    // The length goes in as the room in the buffer and comes back as the number of bytes in the
    // cell.
    short len = sizeof bytes;
    LGetCell(bytes, &len, ::Cell{row, 0}, Data(w)->list);
    return std::string(bytes, static_cast<size_t>(len));
  }
  // Each row as its kind: "f:<name>", "cross:<type>", "access:<type>", "sep".
  static Strings RowKinds(WindowPtr w) {
    Strings out;
    for (short r = 0; r < Rows(w); r++) {
      const std::string c = Cell(w, r);
      // The first byte of a cell tells its kind. A pop-up row keeps its code in the second byte,
      // read unsigned so that it can't turn negative, and a factor's name starts at the third.
      switch (c[0]) {
        case LIST_NAME: out.push_back("f:" + c.substr(2)); break;
        case CROSS_TYPE_POPUP: out.push_back("cross:" + std::to_string(static_cast<unsigned char>(c[1]))); break;
        case ACCESS_TYPE_POPUP: out.push_back("access:" + std::to_string(static_cast<unsigned char>(c[1]))); break;
        default: out.push_back("sep"); break;
      }
    }
    return out;
  }
  static Rect RowRect(WindowPtr w, short row) {
    Rect r{};
    LRect(&r, ::Cell{row, 0}, Data(w)->list);
    return r;
  }
  // The point is half-way down the row and h pixels from its left edge, turned from window to
  // global coordinates as the mouse input needs.
  static Point RowPoint(WindowPtr w, short row, short h = 40) {
    const Rect r = RowRect(w, row);
    return Global(w, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + h)});
  }
  // The first loop moves the clock tick by tick so that queued input falls due; the second gives
  // at least five more passes for idle work and goes on while events wait. Both stop after 40
  // rounds, so a test can't hang here.
  void Drain() {
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  void Show(WindowPtr w) {
    ShowWindow(w);
    SelectWindow(w);
    Drain();
  }
  void Select(WindowPtr w, short row) {
    // Every row is set, not just the wanted one, so an earlier selection never remains beside it.
    for (short r = 0; r < Rows(w); r++) LSetSelect(r == row, ::Cell{r, 0}, Data(w)->list);
  }
  // Drags row `from` and lets go over row `to` (its middle).
  void Drag(WindowPtr w, short from, short to) {
    const UInt32 t = TickCount() + 2;
    input->MouseDown(RowPoint(w, from), 0, t);
    // The mouse first moves 20 pixels sideways within the starting row, and only then to the
    // target.
    input->MoveMouse(RowPoint(w, from, 60), t + 4);
    input->MoveMouse(RowPoint(w, to), t + 8);
    input->MouseUp(RowPoint(w, to), t + 12);
    Drain();
  }
  // Drags row `from` below the last row.
  void DragPastEnd(WindowPtr w, short from) {
    const Rect last = RowRect(w, static_cast<short>(Rows(w) - 1));
    // Six pixels under the last row there is no row to hit, which is what asks for a new set.
    const Point below = Global(w, Point{static_cast<short>(last.bottom + 6), static_cast<short>(last.left + 40)});
    const UInt32 t = TickCount() + 2;
    input->MouseDown(RowPoint(w, from), 0, t);
    input->MoveMouse(RowPoint(w, from, 60), t + 4);
    input->MoveMouse(below, t + 8);
    input->MouseUp(below, t + 12);
    Drain();
  }
  // Presses the pop-up of `row` (showing item `current`) and lets go over
  // item `choice`, 16 pixels an item.
  void ChoosePopUp(WindowPtr w, short row, short current, short choice) {
    const Rect r = RowRect(w, row);
    const Point press = Global(w, Point{static_cast<short>((r.top + r.bottom) / 2), 100});
    const Point top = Global(w, Point{static_cast<short>(r.top + 3), 91});
    // The menu opens with the current item over the pop-up, so the distance counts from that item:
    // going from 8 to 5 gives -3 * 16 + 8, 40 pixels above the top. The input is only queued here,
    // and the caller has to run Drain.
    const Point over{static_cast<short>(top.v + (choice - current) * 16 + 8), static_cast<short>(top.h + 10)};
    const UInt32 now = TickCount();
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
  }
  static std::string Title(WindowPtr w) {
    Str255 t{};
    GetWTitle(w, t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  // The text of the entries named (by default the block, the builder data
  // and the factors), to compare states byte for byte.
  static std::string ScriptText(const Strings& entries = {"Blk", "BuilderData", "a", "b", "c", "d"}) {
    std::string all;
    for (const auto& e : entries) all += Definition(e) + "\n";
    return all;
  }
  static void Edit(WindowPtr w, short code) { ListEdit(w, code, 0); }
  MenuHandle editMenu = nullptr;
  // Actions set for a coming tick, for tests in which a dialog or chooser must be answered before
  // the call that opened it returns.
  LaterSteps later;
};

}  // namespace factorlist_test
