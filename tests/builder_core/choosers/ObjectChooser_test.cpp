// The object chooser: its row cells, modal confirming and cancelling,
// several rows chosen in order, filters that shift rows against values,
// trashed rows refused, the modeless window's registrations, geometry and
// idle re-read, Option-confirm, growing and copying a row.
#include "builder_core/choosers/ObjectChooser.h"

#include <string>
#include <vector>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "platform/memory/Memory.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "foundations/messages/StringConstants.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "shell/events/EventLoop.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using edit_test::Strings;

// What the select procedure was given, one name and one row for each call. ClosedByCaller adds to
// names alone, so the two vectors can differ in length.
struct Chosen {
  std::vector<std::string> names;
  std::vector<short> rows;
};
// Global because the callbacks are plain functions and can't capture. Its address also goes in as
// the chooser's data pointer, and Record checks that it comes back unchanged.
Chosen chosen;

void Record(EntryRef* ref, HierRec* hrec, LogicalAddress data, Cell cell, WindowPtr) {
  char name[kEntryNameBufferSize];
  chosen.names.push_back(ref && GetEntryName(name, ref) ? name : "<none>");
  chosen.rows.push_back(cell.v);
  EXPECT_EQ(hrec, nullptr);
  EXPECT_EQ(data, &chosen);
}

// Leaves out value 0 and adds a separator after value 1.
short SkipFirst(EntryRef*, LogicalAddress, WindowPtr, short index, VersionMarker**, SInt32*, LineDrawProc*) {
  // Zero hides the value and 1 shows it; the line flag is added to the 1. For B1, B2, B3 the rows
  // become B2, a separator, B3.
  if (index == 0) return 0;
  return index == 1 ? (1 | filter_ADD_LINE_AFTER) : 1;
}

// Modal choosers are driven by steps queued in later before the call. Modeless ones return at
// once, so their tests queue input and then run the event loop with Drain.
class ChooserTest : public BuilderWindowTest {
 protected:
  // The record and the scrap outlive a single test, so both are emptied here. Otherwise choices or
  // a copied block from an earlier test could satisfy a later check.
  void SetUp() override {
    BuilderWindowTest::SetUp();
    chosen = Chosen{};
    ZeroScrap();
  }
  // Blocks B1 to B3 listed in the entry "List"; B2 in the trash.
  void ThreeBlocks() {
    OpenLines({"B1:: 1", "B2:: 1", "B3:: 1", "List:: B1, B2, B3"});
    char yes[] = "TRUE";
    // A block counts as trashed through an attribute of its own entry, so B2 stays among the
    // values of List and still gets a row.
    EntryRef* trash = LocateOrCreateDataAttrib(Ref("B2"), BuilderString(_str_IN_TRASH));
    ASSERT_NE(trash, nullptr);
    SetOrAddATok(trash, 0, yes);
  }
  // Opens the chooser on List with Record as its select procedure. Only the flags, filter and icon
  // vary; a test that needs a modal title or no procedure calls OpenObjectList itself.
  WindowPtr Open(short flags, ObjectListFilterProc filter = nullptr, SInt32 icon = 181) {
    Str255 title;
    c2pstrcpy(title, "Blocks");
    return OpenObjectList(Ref("List"), title, kBlockScrap, Record, &chosen, icon, flags, filter);
  }
  // Rows are taken as 18 pixels high, so the middle of row 2 is 45 pixels below the top of the
  // list. The row is the one shown, which under a filter need not be the value's index.
  static Point RowPoint(WindowPtr w, short row) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), kObjectListList, &r);
    return Global(w, Point{static_cast<short>(r.top + row * 18 + 9), static_cast<short>(r.left + 30)});
  }
  static Point ItemPoint(WindowPtr w, short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    return Global(w, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)});
  }
  // Runs the shell's event loop until the input is delivered.
  void Drain() {
    // Queued input has due times, so the clock must be moved on for it to arrive. Each tick gets
    // three passes of the event loop, and 30 ticks is the limit.
    for (int i = 0; i < 30 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    // Delivered input can leave further events behind. At least five passes run, and up to 40
    // while the queue isn't empty, so the loop ends even if events keep coming.
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  // Returns the raw bytes by length, because a cell can hold a zero byte in the middle that would
  // end a C string early.
  static std::string Cell0(WindowPtr w, short row) {
    char bytes[300];
    short len = sizeof bytes;
    LGetCell(bytes, &len, Cell{row, 0}, GetObjectListListHandle(w));
    return std::string(bytes, static_cast<size_t>(len));
  }
  // Builds the four bytes that end a row cell, high byte first: the resource file number, then the
  // icon id. Id 181 gives 00 B5 as the last two. The UInt16 casts keep a negative number from
  // spreading its sign into the other half.
  static std::string Icon(short id) {
    const UInt32 v = (static_cast<UInt32>(static_cast<UInt16>(ApplicationResource)) << 16) | static_cast<UInt16>(id);
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  }
  LaterSteps later;
};

TEST_F(ChooserTest, RowCellsHoldTrashMarkNameBackslashPaddingAndIcon) {
  ThreeBlocks();
  WindowPtr w = Open(0);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(IsWindowVisible(w)) << "the caller shows it";
  // The name and backslash take 3 bytes, so one zero byte is added and the icon starts at an even
  // offset.
  EXPECT_EQ(Cell0(w, 0), std::string("B1\\") + '\0' + Icon(181));
  // The mark makes this 4 bytes, so no padding follows. The literal is split after \x01 because B
  // and 2 are hex digits and would be read as part of the escape.
  EXPECT_EQ(Cell0(w, 1), std::string("\x01" "B2\\") + Icon(181)) << "trashed, already even";
  EXPECT_EQ((**GetObjectListListHandle(w)).dataBounds.bottom, 3);
  EXPECT_EQ(ObjectListPositionToIndex(w, 2), 2) << "no filter, no mapping";
  // The window opens hidden, so it has to be shown, brought to the front and given time to draw
  // before the picture is taken.
  ShowWindow(w);
  SelectWindow(w);
  Drain();
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "objects-list.png");
  CloseObjectList(w);
}

TEST_F(ChooserTest, FlagsHideButtonsAndTheHeaderTextIsCut) {
  ThreeBlocks();
  struct Case {
    short flags;
    bool okShown, cancelShown;
  };
  const Case cases[] = {{0, true, true}, {ol_HideOK, false, true}, {ol_HideCancel, true, false},
                        {ol_HideOK | ol_HideCancel, false, false}};
  for (const Case& c : cases) {
    WindowPtr w = Open(c.flags);
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), kObjectListOK, &r);
    // Hiding a dialog item moves its rectangle far to the right and leaves it in the dialog, so a
    // left edge of 8192 or more means hidden.
    EXPECT_EQ(r.left < 8192, c.okShown) << c.flags;
    GetDItemRect(GetDialogFromWindow(w), kObjectListCancel, &r);
    EXPECT_EQ(r.left < 8192, c.cancelShown) << c.flags;
    GetDItemRect(GetDialogFromWindow(w), kObjectListSpare, &r);
    EXPECT_GT(r.left, 8191) << "the spare button is always hidden at open";
    CloseObjectList(w);
  }
  WindowPtr w = Open(0);
  SetObjectWindowString(w, std::string(150, 'h').c_str());
  // Byte 0 of a Pascal string is its length: of the 150 characters given, 99 are kept.
  EXPECT_EQ(GetObjectListRecord(w)->topString[0], 99);
  CloseObjectList(w);
}

TEST_F(ChooserTest, ModalConfirmAndCancel) {
  ThreeBlocks();
  // The name expected in the record depends on both confirmed and withProc, since confirming
  // without a procedure succeeds but reports nothing.
  struct Case {
    const char* what;
    bool selectRow;
    short item;      // clicked, or 0 for Command-period
    bool withProc;
    bool confirmed;
  };
  const Case cases[] = {{"OK without a select procedure", true, kObjectListOK, false, true},
                        {"OK", true, kObjectListOK, true, true},
                        {"Cancel", true, kObjectListCancel, true, false},
                        {"Command-period", false, 0, true, false}};
  for (const Case& c : cases) {
    chosen = Chosen{};
    later.At(TickCount() + 3, [&] {
      WindowPtr front = FrontWindow();
      // The row is clicked at 2 ticks and the button at 10, so the selection is made before the
      // chooser is answered.
      if (c.selectRow) input->Click(RowPoint(front, 2), 0, TickCount() + 2, 1);
      if (c.item)
        input->Click(ItemPoint(front, c.item), 0, TickCount() + 10, 1);
      else
        input->PressKey(47, cmdKey, TickCount() + 10, 1);
    });
    Str255 title;
    c2pstrcpy(title, "Get Blocks");
    WindowPtr got = OpenObjectList(Ref("List"), title, kBlockScrap, c.withProc ? Record : nullptr, &chosen, 181,
                                   ol_Modal, nullptr);
    // A modal chooser has closed its window by the time it returns, so a confirmed result is the
    // marker -1 and must not be used as a window. Null means cancelled.
    EXPECT_EQ(got, c.confirmed ? reinterpret_cast<WindowPtr>(intptr_t{-1}) : nullptr) << c.what;
    EXPECT_EQ(chosen.names, (c.confirmed && c.withProc) ? Strings{"B3"} : Strings{}) << c.what;
    EXPECT_EQ(FrontWindow(), nullptr) << c.what << ": closed";
  }
}

TEST_F(ChooserTest, ModalChooserLooksRight) {
  ThreeBlocks();
  later.At(TickCount() + 3, [&] {
    WindowPtr front = FrontWindow();
    const auto* def = reinterpret_cast<const WindowDefinition*>(*reinterpret_cast<WindowPeek>(front)->windowDefProc);
    // A window procedure ID is 16 times the definition's resource ID plus its variation code, so
    // this puts the ID back together from the two parts.
    EXPECT_EQ(def->defID * 16 + def->varCode, movableDBoxProc) << "the movable-modal frame";
    input->Click(RowPoint(front, 0), 0, TickCount() + 2, 1);
  });
  // Waits for the click on row 0, due about tick 5, so that the picture shows it selected. Cancel
  // then lets the call below return.
  later.At(TickCount() + 12, [&] {
    ExpectGoldenWindow(FrontWindow(), MENTOVA_TEST_FIXTURES, "get-chooser.png");
    input->Click(ItemPoint(FrontWindow(), kObjectListCancel), 0, TickCount() + 2, 1);
  });
  Str255 title;
  c2pstrcpy(title, "Get Blocks");
  EXPECT_EQ(OpenObjectList(Ref("List"), title, kBlockScrap, Record, &chosen, 181, ol_Modal, nullptr), nullptr);
}

TEST_F(ChooserTest, EverySelectedRowReachesTheSelectProcedureTopFirst) {
  ThreeBlocks();
  later.At(TickCount() + 3, [&] {
    WindowPtr front = FrontWindow();
    // The lower row is picked first and the upper one added with Command, so a result in click
    // order would be B3, B1 and fail the check.
    input->Click(RowPoint(front, 2), 0, TickCount() + 2, 1);
    input->Click(RowPoint(front, 0), cmdKey, TickCount() + 30, 1);
    input->Click(ItemPoint(front, kObjectListOK), 0, TickCount() + 60, 1);
  });
  Str255 title;
  c2pstrcpy(title, "Get Blocks");
  OpenObjectList(Ref("List"), title, kBlockScrap, Record, &chosen, 181, ol_Modal | ol_Multiple, nullptr);
  EXPECT_EQ(chosen.names, (Strings{"B1", "B3"}));
  EXPECT_EQ(chosen.rows, (std::vector<short>{0, 2}));
}

TEST_F(ChooserTest, AFilterShiftsRowsAndChoosingAndCopyingFollowTheRowShown) {
  ThreeBlocks();
  WindowPtr w = Open(0, SkipFirst);
  ASSERT_NE(w, nullptr);
  ListHandle list = GetObjectListListHandle(w);
  ASSERT_EQ((**list).dataBounds.bottom, 3) << "B2, a separator, B3";
  EXPECT_EQ(static_cast<UInt8>(Cell0(w, 1)[0]), 2) << "separator";
  // Row 0 shows value 1 and the separator stands for no value. By row 2 the hidden value and the
  // added separator balance out, so row and index agree again.
  EXPECT_EQ(ObjectListPositionToIndex(w, 0), 1);
  EXPECT_EQ(ObjectListPositionToIndex(w, 1), -1);
  EXPECT_EQ(ObjectListPositionToIndex(w, 2), 2);
  Rect box{}, row{};
  EXPECT_EQ(ZoomFromObjectList(w, &box, Ref("B3"), 'DESI'), 1) << "a window of B3 zooms out of its row";
  // LRect gives the row in the window's own coordinates, the same ones the zoom reports.
  LRect(&row, Cell{2, 0}, list);
  EXPECT_EQ(box, row);
  EXPECT_EQ(ZoomFromObjectList(w, &box, Ref("B1"), 'DESI'), 0) << "B1 is not shown";

  LSetSelect(true, Cell{2, 0}, list);
  DoSelectedObject(w);
  EXPECT_EQ(chosen.names, (Strings{"B3"}));

  EditObjectList(w, edit_Copy, 0);
  // With a null handle GetScrap copies nothing and returns the length, or a negative error when
  // that type isn't there.
  EXPECT_GT(GetScrap(nullptr, kBlockScrap, nullptr), 0);
  Handle h = NewHandle(0);
  GetScrap(h, kBlockScrap, nullptr);
  // The comparison stops at the first zero byte, so it checks the name at the start of the record
  // and nothing after it.
  EXPECT_STREQ(*h, "B3") << "the record of the row shown";
  DisposeHandle(h);
  CloseObjectList(w);
}

TEST_F(ChooserTest, ATrashedRowStopsChoosingOutsideTheTrashList) {
  ThreeBlocks();
  WindowPtr w = Open(ol_Multiple);
  ListHandle list = GetObjectListListHandle(w);
  // All three rows are selected so that a trashed one stands between two good ones. B1 is chosen
  // before B2 is met, and B3 is never reached.
  for (short row : {0, 1, 2}) LSetSelect(true, Cell{row, 0}, list);
  DoSelectedObject(w);
  EXPECT_EQ(chosen.names, (Strings{"B1"})) << "B2 stops the pass";
  EXPECT_NE(Messages().find(BuilderString(_msg_CANT_EDIT_TRASH)), std::string::npos);
  CloseObjectList(w);

  chosen = Chosen{};
  // The same list and flags as above; the trash icon alone makes this the trash list.
  WindowPtr trash = Open(ol_Multiple, nullptr, kTrashIcon);
  for (short row : {0, 1, 2}) LSetSelect(true, Cell{row, 0}, GetObjectListListHandle(trash));
  DoSelectedObject(trash);
  EXPECT_EQ(chosen.names, (Strings{"B1", "B2", "B3"})) << "the trash list chooses trashed rows";
  Rect box{};
  EXPECT_EQ(ZoomFromObjectList(trash, &box, Ref("B1"), 'DESI'), 0) << "nothing zooms out of the trash";
  ShowWindow(trash);
  SelectWindow(trash);
  Drain();
  ExpectGoldenWindow(trash, MENTOVA_TEST_FIXTURES, "trash-list.png");
  CloseObjectList(trash);
}

TEST_F(ChooserTest, ModelessChooserRegistersKeepsItsPlaceAndCloses) {
  ThreeBlocks();
  // Taken before any window opens, so that the count after both have closed can be compared with
  // it.
  const short regs = toolkit_test::RefWindowCount();
  WindowPtr w = Open(ol_InMenu);
  WindowPtr second = Open(0);
  EXPECT_NE(w, second) << "every request opens a new window";
  // Both windows share the entry and code, and the lookup gives the one opened first.
  EXPECT_EQ(GetRefWindow(Ref("List"), ObjectListWindowCode(kBlockScrap), 0), w);
  EXPECT_EQ(shell_test::WindowsInMenu().size(), 1u);
  // Closed before the move, so the place stored at the end is that of w.
  CloseObjectList(second);
  MoveWindow(w, 70, 90, false);
  CloseObjectList(w);
  EXPECT_EQ(toolkit_test::RefWindowCount(), regs);
  EXPECT_TRUE(shell_test::WindowsInMenu().empty());
  // Closing writes the window's place under the list's name in BuilderData, left edge first and
  // then top.
  const Strings data = Values("BuilderData>>List>>DisplayData");
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data[0], "70");
  EXPECT_EQ(data[1], "90");

  WindowPtr again = Open(0);
  Rect box{};
  short zoomed = 0;
  GetWindowPosition(again, &box, &zoomed);
  EXPECT_EQ(box.left, 70) << "the place comes back";
  EXPECT_EQ(box.top, 90);
  CloseObjectList(again);
}

TEST_F(ChooserTest, IdleReReadsAChangedListAndClosesWhenItGoes) {
  // List starts without values, so the chooser opens with no rows and has no selected index to
  // give.
  OpenLines({"B1:: 1", "B2:: 1", "Holder:: 1", "\tList: "});
  Str255 title;
  c2pstrcpy(title, "Blocks");
  WindowPtr w = OpenObjectList(Ref("Holder>>List"), title, kBlockScrap, Record, &chosen, 181, 0, nullptr);
  EXPECT_EQ((**GetObjectListListHandle(w)).dataBounds.bottom, 0);
  EXPECT_EQ(SelectedObjectIndex(w), -1);
  char b1[] = "B1";
  AddATok(Ref("Holder>>List"), -1, 0, b1);
  // Called directly in place of waiting for idle time. Adding the value doesn't touch the window;
  // the rows change only in this pass.
  ObjectListBackground(w);
  EXPECT_EQ((**GetObjectListListHandle(w)).dataBounds.bottom, 1) << "the new value shows";
  // With the attribute gone the idle pass closes the window itself. The test therefore doesn't
  // close it, and w serves only to look up a record that is no longer there.
  KillAttribType(Ref("Holder"), "List");
  ObjectListBackground(w);
  EXPECT_EQ(GetObjectListRecord(w), nullptr);
}

// Takes the place of the window's close procedure, so it has to pass the call on to
// CloseObjectList or the window would stay open.
short ClosedByCaller(WindowPtr wind) {
  chosen.names.push_back("closed");
  return CloseObjectList(wind);
}

TEST_F(ChooserTest, OptionConfirmClosesAfterChoosingAndGrowingKeepsTheWidth) {
  ThreeBlocks();
  WindowPtr w = Open(0);
  // Callers put their own close procedure in; the chooser keeps working.
  GetObjectListRecord(w)->rec.CloseProc = ClosedByCaller;
  ShowWindow(w);
  SelectWindow(w);
  Drain();
  const SInt32 width = WindWidth(w);
  const Rect bounds = w->portRect;
  // Two pixels inside the bottom right corner, where a drag resizes the window.
  const Point corner = Global(w, Point{static_cast<short>(bounds.bottom - 2), static_cast<short>(bounds.right - 2)});
  const UInt32 now = TickCount();
  input->MouseDown(corner, 0, now + 1);
  // The drag goes 60 down and 80 across, but only the height may follow it.
  input->MoveMouse(Point{static_cast<short>(corner.v + 60), static_cast<short>(corner.h + 80)}, now + 4);
  input->MouseUp(Point{static_cast<short>(corner.v + 60), static_cast<short>(corner.h + 80)}, now + 8);
  Drain();
  EXPECT_EQ(WindWidth(w), width) << "the width stays";
  EXPECT_EQ(WindHeight(w), bounds.bottom - bounds.top + 60);

  // Drained before OK is clicked, so that row 0 is already selected when the choice is made.
  input->Click(RowPoint(w, 0), 0, TickCount() + 2, 1);
  Drain();
  input->Click(ItemPoint(w, kObjectListOK), optionKey, TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(chosen.names, (Strings{"B1", "closed"})) << "through the window's own close procedure";
  EXPECT_EQ(FrontWindow(), nullptr) << "Option closes it";

  WindowPtr small = Open(0);
  ShowWindow(small);
  SelectWindow(small);
  Drain();
  {
    const Rect now = small->portRect;
    const Point grip = Global(small, Point{static_cast<short>(now.bottom - 2), static_cast<short>(now.right - 2)});
    // Drags 1000 pixels up, far beyond the window's own height, to reach the lower limit; the move
    // to the left must again leave the width alone.
    const Point far{static_cast<short>(grip.v - 1000), static_cast<short>(grip.h - 100)};
    const UInt32 t = TickCount();
    input->MouseDown(grip, 0, t + 1);
    input->MoveMouse(far, t + 4);
    input->MouseUp(far, t + 8);
    Drain();
    EXPECT_EQ(WindWidth(small), width);
    EXPECT_EQ(WindHeight(small), 36) << "no lower than 36";
  }
  CloseObjectList(small);
}

}  // namespace
