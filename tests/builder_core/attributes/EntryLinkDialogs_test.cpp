// The entry browser and the list-part dialog driven through the input
// driver: the level shown for an argument, going to the top level, a
// double click, the value after a pause, and the list-part texts.
#include "builder_core/attributes/EntryLinkDialogs.h"

#include <string>
#include <vector>

#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"

namespace {

using edit_test::Strings;

// Item numbers within the entry browser. They address whichever dialog is in front, so a step must
// use them only while the browser is up.
constexpr short kLinkOK = 1, kList = 2, kGlobal = 4, kLinkCancel = 6, kValue = 9;
// Item numbers of the list-part dialog, which is a different window: 1 is OK in both dialogs.
constexpr short kPartOK = 1, kWhole = 15;

// The dialog calls return only once the dialog has been answered, so each test queues its clicks
// and readings in later first and then makes the call. A step that never confirms or cancels would
// leave the call waiting.
class EntryLinkTest : public BuilderWindowTest {
 protected:
  // Gives a screen point at the item's vertical middle and 10 pixels in from its left edge. An
  // item with top 100, bottom 120 and left 50 yields v 110, h 60 in the window, which Global then
  // converts.
  Point ItemPoint(WindowPtr w, short item, short dv = 0) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    return Global(w, Point{static_cast<short>((r.top + r.bottom) / 2 + dv), static_cast<short>(r.left + 10)});
  }
  // Looks up the front window when called, not when the click lands, so call it from a step that
  // runs with the wanted dialog already open.
  void Press(short item, UInt32 after = 2) { input->Click(ItemPoint(FrontWindow(), item), 0, TickCount() + after, 1); }
  // The selected row's text of the front browser, "" without one.
  static std::string SelectedRow() {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    ListHandle list = GetDialogList(d, kList);
    const short row = GetDialogListSelect(d, kList);
    if (!list || row < 0) return "";
    char text[256];
    // LGetCell takes the buffer size in len and puts the cell's length back there. The bytes have
    // no terminator, so the string is built from that length.
    SInt16 len = sizeof text;
    LGetCell(text, &len, Cell{row, 0}, list);
    return std::string(text, static_cast<size_t>(len));
  }
  // Rows count from 0, so dataBounds.bottom is the number of rows. A missing list ends the loop at
  // once and gives an empty vector.
  static std::vector<std::string> Rows() {
    ListHandle list = GetDialogList(GetDialogFromWindow(FrontWindow()), kList);
    std::vector<std::string> rows;
    for (short i = 0; list && i < (**list).dataBounds.bottom; ++i) {
      char text[256];
      // Set afresh for each row, since the previous call left the last cell's length here and a
      // longer cell would be cut to it.
      SInt16 len = sizeof text;
      LGetCell(text, &len, Cell{i, 0}, list);
      rows.emplace_back(text, static_cast<size_t>(len));
    }
    return rows;
  }
  // The name buffer is both argument and result. It is copied to out even after a cancel, which
  // lets a test check that the argument was left alone.
  short Browse(const std::string& start, std::string* out, short allowSublist = 0) {
    Str255 name;
    StringToPString(start, name);
    const short got = DoGetLinkToEntry(name, allowSublist);
    *out = PStringToString(name);
    return got;
  }
  LaterSteps later;
};

TEST_F(EntryLinkTest, AnAttributePathOpensAtItsLevelAndGlobalListsTheSortedEntries) {
  // A leading tab makes a line an attribute of the entry above it, so Dur and Pos belong to Trial.
  OpenLines({"Trial:: x", "\tDur: 5", "\tPos: 1, 2", "Alpha:: a", "Words:: a, b, c"});
  std::vector<std::string> rows, globals;
  std::string selected, globalSelected;
  // The level is read before the click on kGlobal is queued. That click lands about tick 5, well
  // ahead of the second step at tick 12.
  later.At(TickCount() + 3, [&] {
    rows = Rows();
    selected = SelectedRow();
    ExpectGoldenWindow(FrontWindow(), MENTOVA_TEST_FIXTURES, "entry-link.png");
    Press(kGlobal);
  });
  later.At(TickCount() + 12, [&] {
    globals = Rows();
    globalSelected = SelectedRow();
    Press(kLinkOK);
  });
  std::string out;
  EXPECT_EQ(Browse("\"Trial>>Pos\"", &out), 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Dur", "Pos"}));
  EXPECT_EQ(selected, "Pos");
  // Stops the test on a shorter list, because begin() + 3 below would run past its end.
  ASSERT_GE(globals.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(globals.begin(), globals.begin() + 3),
            (std::vector<std::string>{"Alpha", "Trial", "Words"}));
  EXPECT_EQ(globalSelected, "Trial") << "the path's top-level entry stays selected";
  EXPECT_EQ(out, "\"Trial\"");
}

TEST_F(EntryLinkTest, OKGivesTheExtendedNameAndCancelLeavesTheArgument) {
  OpenLines({"Trial:: x", "\tDur: 5", "Alpha:: a"});
  // No row is clicked, so OK takes the row the browser opened on.
  later.At(TickCount() + 3, [&] { Press(kLinkOK); });
  std::string out;
  EXPECT_EQ(Browse("\"Trial>>Dur\"", &out), 1);
  EXPECT_EQ(out, "\"Trial>>Dur\"");

  // A cancelled name comes back exactly as given, without the quotes that an accepted one gains.
  later.At(TickCount() + 3, [&] { Press(kLinkCancel); });
  EXPECT_EQ(Browse("Nowhere", &out), 0);
  EXPECT_EQ(out, "Nowhere");

  // An argument naming nothing opens on the global entries, first selected.
  std::string first;
  later.At(TickCount() + 3, [&] {
    first = SelectedRow();
    Press(kLinkOK);
  });
  EXPECT_EQ(Browse("Nowhere", &out), 1);
  EXPECT_EQ(first, "Alpha");
  EXPECT_EQ(out, "\"Alpha\"");
}

TEST_F(EntryLinkTest, ADoubleClickOpensAnEntryWithAttributesAndTakesOneWithout) {
  OpenLines({"Trial:: x", "\tDur: 5", "Alpha:: a"});
  std::vector<std::string> opened;
  // Two clicks on one spot, 4 ticks apart, make the double click. Rows are taken as 16 pixels
  // high, so row 1 is hit 24 pixels below the top of the list.
  auto doubleClickRow = [&](short row) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(FrontWindow()), kList, &r);
    const Point at =
        Global(FrontWindow(), Point{static_cast<short>(r.top + row * 16 + 8), static_cast<short>(r.left + 20)});
    input->Click(at, 0, TickCount() + 2, 1);
    input->Click(at, 0, TickCount() + 6, 1);
  };
  later.At(TickCount() + 3, [&] { doubleClickRow(1); });  // Trial
  // Waits until tick 20, as the second click of the first pair lands only about tick 9. The second
  // double click also ends the dialog, so OK is never pressed.
  later.At(TickCount() + 20, [&] {
    opened = Rows();
    doubleClickRow(0);  // Dur, without attributes
  });
  std::string out;
  EXPECT_EQ(Browse("Alpha", &out), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"Dur"}));
  EXPECT_EQ(out, "\"Trial>>Dur\"");
}

TEST_F(EntryLinkTest, TheValueShowsOnlyAfterTheSelectionHasStood) {
  OpenLines({"Words:: alpha, beta, gamma"});
  ScreenImage early, late, blank;
  Rect box{};
  // Three pictures of the value box are taken at about ticks 2, 15 and 30, on both sides of the
  // 20-tick pause.
  later.At(TickCount() + 2, [&] {
    GetDItemRect(GetDialogFromWindow(FrontWindow()), kValue, &box);
    Point tl = Global(FrontWindow(), Point{box.top, box.left});
    Point br = Global(FrontWindow(), Point{box.bottom, box.right});
    // The item's rectangle is in window coordinates but ScreenArea reads the screen. The converted
    // box is kept for the two later steps, which rely on this one having run.
    box = Rect{tl.v, tl.h, br.v, br.h};
    early = ScreenArea(box);
  });
  later.At(TickCount() + 15, [&] { blank = ScreenArea(box); });
  later.At(TickCount() + 30, [&] {
    late = ScreenArea(box);
    Press(kLinkCancel);
  });
  std::string out;
  Browse("Words", &out);
  EXPECT_EQ(blank.pixels, early.pixels) << "nothing before 20 ticks";
  EXPECT_NE(late.pixels, early.pixels) << "the value after 20 ticks";
}

TEST_F(EntryLinkTest, ListPartsAreParsedDefaultedAndWritten) {
  OpenLines({"Words:: a, b, c, d", "Other:: x"});
  struct Case {
    const char* start;
    const char* want;
  };
  // Words holds four values, so a missing last number becomes 4: a bare Words turns into 1 to 4.
  // Nowhere has no values to count and gets 1 to 1.
  const Case cases[] = {
      // The entry exists and the second number is missing: a sublist of its count.
      {"Column(Words, 2)", "Sublist(Words, 2, 4, 1)"},
      {"Row(Words, 3, 2)", "Row(Words, 3, 2)"},
      {"Column(Words, 1, 2)", "Column(Words, 1, 2)"},
      {"Words", "Sublist(Words, 1, 4, 1)"},
      {"Sublist(Nowhere)", "Sublist(Nowhere, 1, 1, 1)"},
  };
  // Only the first case is compared with the picture, since the dialog's contents change with the
  // argument.
  bool first = true;
  for (const Case& c : cases) {
    later.At(TickCount() + 3, [&] {
      if (first) ExpectGoldenWindow(FrontWindow(), MENTOVA_TEST_FIXTURES, "list-part.png");
      first = false;
      Press(kPartOK);
    });
    Str255 name;
    StringToPString(c.start, name);
    EXPECT_EQ(GetListName(name), 1) << c.start;
    EXPECT_EQ(PStringToString(name), c.want) << c.start;
  }
  // Through the browser: a list-part argument goes to the list-part dialog.
  later.At(TickCount() + 3, [&] { Press(kPartOK); });
  std::string out;
  EXPECT_EQ(Browse("Row(Other, 1, 1)", &out), 1);
  EXPECT_EQ(out, "Row(Other, 1, 1)");
}

TEST_F(EntryLinkTest, TheWholeEntryIsTakenThroughTheBrowser) {
  OpenLines({"Words:: a, b", "Other:: x"});
  // The first click leaves the list-part dialog for the browser. The second step looks up the
  // front window anew, so its OK reaches the browser.
  later.At(TickCount() + 3, [&] { Press(kWhole); });
  later.At(TickCount() + 12, [&] { Press(kLinkOK); });
  Str255 name;
  StringToPString("Column(Words, 2)", name);
  EXPECT_EQ(GetListName(name), 1);
  EXPECT_EQ(PStringToString(name), "\"Words\"");
}

TEST_F(EntryLinkTest, TheEntryNameEditorWritesTheFirstToken) {
  OpenLines({"Alpha:: a", "Trial:: x", "\tDur: 5", "E::", "\tLink: \"Trial\""});
  std::string opened;
  // The row is clicked at 2 ticks and OK at 8, so the new selection is in place before it is
  // taken. The rows are sorted, which puts Alpha first.
  later.At(TickCount() + 3, [&] {
    opened = SelectedRow();
    Rect r{};
    GetDItemRect(GetDialogFromWindow(FrontWindow()), kList, &r);
    const Point first = Global(FrontWindow(), Point{static_cast<short>(r.top + 8), static_cast<short>(r.left + 20)});
    input->Click(first, 0, TickCount() + 2, 1);
    Press(kLinkOK, 8);
  });
  EXPECT_EQ(GetAndWriteEntryName(Ref("E>>Link")), 1);
  EXPECT_EQ(opened, "Trial") << "the browser opens on the first token";
  EXPECT_EQ(Definition("E").find('{'), std::string::npos) << "a name, not a literal holding quotes";
  EXPECT_EQ(Values("E>>Link"), (Strings{"Alpha"}));

  // Cancelling must return 0 and keep the Alpha written by the first call.
  later.At(TickCount() + 3, [&] { Press(kLinkCancel); });
  EXPECT_EQ(GetAndWriteEntryName(Ref("E>>Link")), 0);
  EXPECT_EQ(Values("E>>Link"), (Strings{"Alpha"}));
}

}  // namespace
