// The set information window driven through the input driver: its title,
// renaming a set by typing and waiting (with the cells and the Latin list
// following, and the refused names), the crossing and access pop-ups, the
// weight field, one window per table, and closing when the set goes.
#include <set>
#include <string>

#include "GridFixture.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_factors/factorlist/LatinSquarePartitions.h"
#include "builder_factors/factorlist/SetIndexDialog.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/grid/TableSetInfo.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/GoldenImage.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;

constexpr UInt8 kDeleteKey = 51;

// Set "1" (A and B, a Latin set) and set "Two" (C), with cells of both.
Strings TwoSets() {
  // Both sets have a stored cell, and the cell "_" names no set, so a rename can be checked for
  // what it changes and what it must leave. The Latin list carries its set's name in its own name
  // and therefore has to follow a rename.
  return {"T::",
          " FactorTable: A B C",
          "  Sets:> 2 1",
          "  SetNames:> 1 Two",
          "  Types:> Latin Norm",
          "  AccessTypes:> Factor Factor",
          "  BaseCellWeights:> 1' 1'",
          "  A:> a1 a2",
          "  B:> b1 b2",
          "  C:> c1",
          "  1_LatinSets:> A ; B ;",
          " CrossingValues:",
          "  Target:>",
          "   Duration:>> ",
          "    1_a1_b2_:>>> 3",
          "    Two_c1_:>>> 4",
          "    _:>>> 5"};
}

// Input is queued at ticks just ahead and then drained. A typed name or weight is not written at
// once: it waits for a pause, which the tests let run out with WaitPastPause, or for a click
// elsewhere in the window.
class SetInfoTest : public GridTest {
 protected:
  void TearDown() override {
    ClearScriptUndo();
    std::vector<WindowPtr> open;
    // The windows are gathered first because closing one changes the list being walked. They go
    // before the base class closes the grids and the script they refer to.
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) open.push_back(w);
    for (WindowPtr w : open)
      if (GetSetInfoData(w))
        CloseSetInfoDialog(w);
      else if (GetLatinSquarePartitionsRec(w))
        CloseLatinSquarePartitions(w);
    GridTest::TearDown();
  }
  static EntryRef* Table() { return Ref("T>>FactorTable"); }
  WindowPtr OpenInfo(const char* set) {
    // A writable copy, since data() of a std::string gives the non-const pointer that is passed
    // on.
    std::string name = set;
    OpenSetInfoDialog(Table(), name.data());
    // The window is looked up by its table, not by the set: if the table already has one open for
    // another set, that one is returned. Null means that none was opened.
    WindowPtr w = GetRefWindow(Table(), kSetInfoWindowCode, 0);
    if (w) Show(w);
    return w;
  }
  static std::string Title(WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    return grid_test::Text(t);
  }
  static std::string Field(WindowPtr w, short item) {
    Str255 t;
    GetDItemText(GetDialogFromWindow(w), item, t);
    return grid_test::Text(t);
  }
  // Replaces the field's text by typing: a click in it, Command-A, the text.
  void Type(WindowPtr w, short item, const std::string& text) {
    // The click puts the typing into this field; it is handled before the text is selected, or it
    // would undo the selection.
    input->Click(ItemCentre(GetDialogFromWindow(w), item), 0, TickCount() + 2);
    Drain();
    // The end lies far past the 255 characters a field's text can have here, so the whole text is
    // selected and the typing replaces it.
    SelectDialogItemText(GetDialogFromWindow(w), item, 0, 32767);
    // Typing an empty text would send no keys and leave the old text, so the selection is deleted
    // with a key instead.
    if (text.empty())
      input->PressKey(kDeleteKey, 0, TickCount() + 2);
    else
      input->TypeString(text, 0, TickCount() + 2, 1);
    while (input->Pending() || EventQueueLength() > 0) Drain();
  }
  // Lets the typing pause run out and the idle passes see it.
  void WaitPastPause() {
    // The pause is counted in seconds: with a pause of 2, the clock goes on by 7 seconds, or
    // 7000000 microseconds. Drain then gives the window the idle passes that commit the field.
    clock_test::AdvanceMicroseconds(static_cast<UInt64>(options.nameChangePause + 5) * 1000000);
    Drain();
  }
  // Presses pop-up `item` (showing `current`) and lets go over `choice`,
  // 16 pixels an item.
  void ChoosePopUp(WindowPtr w, short item, short current, short choice) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    const Point press = GlobalPoint(GetDialogFromWindow(w), Point{static_cast<short>((r.top + r.bottom) / 2),
                                                                    static_cast<short>(r.left + 20)});
    // The current item opens under the mouse, so the distance is counted from it: from item 1 to
    // item 3 is 32 pixels down, and the same item is no vertical move at all.
    const Point over{static_cast<short>(press.v + (choice - current) * 16), static_cast<short>(press.h + 10)};
    const UInt32 now = TickCount();
    // Press, move and release get rising times, so that the menu is already tracking when the
    // mouse moves.
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
    Drain();
  }
  static std::set<std::string> Cells() {
    std::set<std::string> out;
    EntryRef* dur = Ref("T>>CrossingValues>>Target>>Duration");
    // Ends at the first index without a cell, and gives an empty set when there is no Duration
    // entry.
    for (SInt16 i = 0; EntryRef* c = dur ? LocateIndexedAttrib(dur, i) : nullptr; i++) out.insert(c->entry->name);
    return out;
  }
  static std::string ScriptText() { return Definition("T"); }
  LaterSteps later;
};

TEST_F(SetInfoTest, TypingANameAndWaitingRenamesTheSetItsCellsAndItsLatinList) {
  OpenLines(TwoSets());
  WindowPtr w = OpenInfo("1");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Title(w), "Info for 1 in T");
  EXPECT_EQ(Field(w, tsi_Name), "1");
  EXPECT_EQ(Field(w, tsi_Weight), "1");
  // Kept to show at the end that a single undo brings back the name, the cells and the Latin list
  // together.
  const std::string before = ScriptText();
  Type(w, tsi_Name, "Fast");
  EXPECT_EQ(Values("T>>FactorTable>>SetNames"), (Strings{"1", "Two"})) << "held back until the pause";
  WaitPastPause();
  EXPECT_EQ(Values("T>>FactorTable>>SetNames"), (Strings{"Fast", "Two"}));
  EXPECT_EQ(Title(w), "Info for Fast in T");
  // Only cells that start with the set's name change: 1_a1_b2_ turns into Fast_a1_b2_, while the
  // other set's cell and "_" stay.
  EXPECT_EQ(Cells(), (std::set<std::string>{"Fast_a1_b2_", "Two_c1_", "_"})) << "the values stay with the set";
  EXPECT_EQ(Values("T>>FactorTable>>Fast_LatinSets"), (Strings{"A", ";", "B", ";"}));
  EXPECT_EQ(Ref("T>>FactorTable>>1_LatinSets"), nullptr);
  Str255 undo{};
  ASSERT_TRUE(CanScriptUndo(GetDialogFromWindow(w), undo));
  EXPECT_EQ(grid_test::Text(undo), "Undo Rename");
  DoScriptUndo(GetDialogFromWindow(w));
  EXPECT_EQ(ScriptText(), before) << "one step";
}

TEST_F(SetInfoTest, RefusedNamesLeaveTheSetAndPutTheOldNameBack) {
  // One name for each ground of refusal: "_" separates the fields of a cell's name, "two" equals
  // Two but for its case, 49 letters are too long, and a set must have a name.
  for (const std::string& name : {std::string("x_y"), std::string("two"), std::string(49, 'n'), std::string()}) {
    OpenLines(TwoSets());
    WindowPtr w = OpenInfo("1");
    ASSERT_NE(w, nullptr);
    const std::string before = ScriptText();
    const size_t messages = Messages().size();
    Type(w, tsi_Name, name);
    WaitPastPause();
    // The whole template is compared, as a refused name must not reach the cells or the Latin list
    // either.
    EXPECT_EQ(ScriptText(), before) << name;
    EXPECT_GT(Messages().size(), messages) << name << ": the refusal is reported";
    EXPECT_EQ(Field(w, tsi_Name), "1") << name;
    EXPECT_EQ(Title(w), "Info for 1 in T") << name;
    // The window is closed before the next round opens the script again.
    CloseSetInfoDialog(w);
  }
}

TEST_F(SetInfoTest, AClickOnAPopUpCommitsTheTypedNameFirst) {
  OpenLines(TwoSets());
  WindowPtr w = OpenInfo("1");
  ASSERT_NE(w, nullptr);
  // There is no wait after the typing, so the name is still uncommitted when the pop-up is
  // pressed.
  Type(w, tsi_Name, "Fast");
  // Latin is chosen where Latin already stands: the type stays as it is, but the partitions window
  // opens, and its title shows which name the set had by then.
  ChoosePopUp(w, tsi_Crossing, cross_Latin, cross_Latin);
  EXPECT_EQ(Values("T>>FactorTable>>SetNames"), (Strings{"Fast", "Two"}));
  EXPECT_EQ(Values("T>>FactorTable>>Types"), (Strings{"Latin", "Norm"}));
  WindowPtr latin = FrontWindow();
  ASSERT_NE(GetLatinSquarePartitionsRec(latin), nullptr) << "the pop-up ran after the rename";
  EXPECT_EQ(Title(latin), "Latin Square: Fast");
}

TEST_F(SetInfoTest, TheCrossingPopUpWritesTheTypeAndOpensTheSetsFollowUp) {
  OpenLines(TwoSets());
  WindowPtr w = OpenInfo("Two");
  ASSERT_NE(w, nullptr);
  // List (4) and Static (7) are never offered: letting go over them writes nothing.
  const std::string before = ScriptText();
  // The release lands on an item that is switched off, so the menu returns no choice.
  ChoosePopUp(w, tsi_Crossing, cross_Norm, cross_List);
  ChoosePopUp(w, tsi_Crossing, cross_Norm, cross_Static);
  EXPECT_EQ(ScriptText(), before);
  ASSERT_NE(setTypes, nullptr);
  // The menu is shared with other pop-ups, so the items switched off for this window have to be
  // switched on again after use.
  EXPECT_TRUE(IsMenuItemEnabled(setTypes, cross_List)) << "the items are enabled again for other pop-ups";

  ChoosePopUp(w, tsi_Crossing, cross_Norm, cross_Latin);
  EXPECT_EQ(Values("T>>FactorTable>>Types"), (Strings{"Latin", "Latin"}));
  WindowPtr latin = FrontWindow();
  ASSERT_NE(GetLatinSquarePartitionsRec(latin), nullptr) << "the partitions window opens";
  // The new Latin list is filled from the set: its one factor C in a partition of its own.
  EXPECT_EQ(Values("T>>FactorTable>>Two_LatinSets"), (Strings{"C", ";"}));
  // The partitions window lies in front; it is closed and the information window brought forward
  // before the next press.
  CloseLatinSquarePartitions(latin);
  SelectWindow(w);
  Drain();
  const std::string latinText = ScriptText();
  ChoosePopUp(w, tsi_Crossing, cross_Latin, cross_Latin);
  EXPECT_NE(GetLatinSquarePartitionsRec(FrontWindow()), nullptr) << "Latin again opens it again";
  EXPECT_EQ(ScriptText(), latinText) << "without writing";
  CloseLatinSquarePartitions(FrontWindow());
  SelectWindow(w);
  Drain();

  int dialogs = 0;
  // Planned before the choice, because the dialog takes over the event loop when it opens. The 30
  // ticks leave time for the mouse to be let go, 10 ticks after the press is queued.
  later.At(TickCount() + 30, [&] {
    WindowPtr front = FrontWindow();
    // If no dialog came up, nothing is clicked and the count stays 0, which the check below
    // reports.
    if (front == w) return;
    dialogs++;
    input->Click(ItemCentre(GetDialogFromWindow(front), si_Cancel), 0, TickCount() + 2);
  });
  ChoosePopUp(w, tsi_Crossing, cross_Latin, cross_Between);
  Drain();
  EXPECT_EQ(dialogs, 1) << "Between opens the set-index dialog";
  // The type is written although the dialog that followed was cancelled.
  EXPECT_EQ(Values("T>>FactorTable>>Types"), (Strings{"Latin", "Between"}));
}

TEST_F(SetInfoTest, AnAccessChoiceWritesItsWord) {
  OpenLines(TwoSets());
  WindowPtr w = OpenInfo("Two");
  ASSERT_NE(w, nullptr);
  ChoosePopUp(w, tsi_Access, access_Factor, access_BlockRandom);
  // Only the entry of the set shown changes; the first set keeps Factor.
  EXPECT_EQ(Values("T>>FactorTable>>AccessTypes"), (Strings{"Factor", "BlockRandom"}));
  Str255 undo{};
  ASSERT_TRUE(CanScriptUndo(GetDialogFromWindow(w), undo));
  EXPECT_EQ(grid_test::Text(undo), "Undo AccessType");
}

TEST_F(SetInfoTest, TheWeightFieldWritesADecimalAndTheGridShowsIt) {
  OpenLines(TwoSets());
  GridRec* grid = OpenGrid("T");
  ASSERT_NE(grid, nullptr);
  Show(grid->wind);
  WindowPtr w = OpenInfo("1");
  ASSERT_NE(w, nullptr);
  Type(w, tsi_Weight, "x");
  WaitPastPause();
  // The set's old entry 1' is replaced by a plain 1, while the other set's entry keeps its form.
  EXPECT_EQ(Values("T>>FactorTable>>BaseCellWeights"), (Strings{"1", "1'"})) << "unreadable writes 1";
  Type(w, tsi_Weight, "3");
  WaitPastPause();
  EXPECT_EQ(Values("T>>FactorTable>>BaseCellWeights"), (Strings{"3", "1'"}));
  // Brings the grid forward and lets its events and idle passes run, so that it reads the new
  // weight before its line is checked.
  SelectWindow(grid->wind);
  Drain();
  const std::string info = grid->grid->info;
  // ", Weight: 3" has 11 characters. The length is tested first because the unsigned subtraction
  // would wrap round on a shorter line.
  EXPECT_TRUE(info.size() >= 11 && info.substr(info.size() - 11) == ", Weight: 3") << info;
}

TEST_F(SetInfoTest, OneWindowATableAMissingSetBeepsAndADeletedSetClosesIt) {
  OpenLines(TwoSets());
  EXPECT_EQ(OpenInfo("Three"), nullptr) << "no window for a missing set";
  WindowPtr one = OpenInfo("1");
  ASSERT_NE(one, nullptr);
  GridRec* grid = OpenGrid("T");
  ASSERT_NE(grid, nullptr);
  // Puts the grid in front, so that the next check can tell whether the information window really
  // came forward.
  Show(grid->wind);
  EXPECT_EQ(OpenInfo("Two"), one) << "the open window comes forward";
  EXPECT_EQ(FrontWindow(), one);
  // Asking for Two does not change the set the window shows; it only brings the table's one window
  // to the front.
  EXPECT_EQ(Title(one), "Info for 1 in T");
  // Moved, closed and opened again: the place is kept under the set's name.
  MoveWindow(one, 140, 120, false);
  // Closing is what writes the window's place into the script, where the next opening for the same
  // set finds it.
  CloseSetInfoDialog(one);
  EXPECT_NE(LocateDataAttrib(Table(), "1SetInfoDisdlayData"), nullptr);
  one = OpenInfo("1");
  ASSERT_NE(one, nullptr);
  // The window's content starts where MoveWindow put it, at 140 across, so the saved place was
  // used.
  EXPECT_EQ(GlobalPoint(GetDialogFromWindow(one), Point{0, 0}).h, 140);
  // Index 0 is the set "1" that the window shows. Deleting it does not close the window; the idle
  // pass in Drain finds the set gone. `one` is not used after this.
  DeleteFactorSet(Table(), 0, 1);
  Drain();
  EXPECT_EQ(GetRefWindow(Table(), kSetInfoWindowCode, 0), nullptr) << "closed at the next idle pass";
}

TEST_F(SetInfoTest, TheGridsSetInfoButtonOpensTheWindowOfTheSetShown) {
  OpenLines(TwoSets());
  GridRec* grid = OpenGrid("T");
  ASSERT_NE(grid, nullptr);
  Show(grid->wind);
  // The button passes on the set the grid is showing, which is the first one when a grid has just
  // been opened.
  input->Click(ItemCentre(GetDialogFromWindow(grid->wind), kGridSetInfo), 0, TickCount() + 2);
  Drain();
  WindowPtr w = GetRefWindow(Table(), kSetInfoWindowCode, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Title(w), "Info for 1 in T");
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "set-info.png");
}

}  // namespace
