// The Latin-square partitions window and the set-index dialog: the list is
// cleaned as it is read, separators dragged to the top vanish, members of
// a factor table show an external column's own icon, and the set-index
// dialog keeps or refuses what it writes.
#include "builder_factors/factorlist/LatinSquarePartitions.h"

#include "FactorListFixture.h"
#include "builder_factors/factorlist/SetIndexDialog.h"
#include "platform/screen/GoldenImage.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace factorlist_test {
namespace {

// Block Blk's one set is Latin over a and b with partitions given.
Strings LatinBlock(const std::string& partitions) {
  // Lines are swapped by exact match with the shared fixture text. If that text changes, a line
  // that no longer matches is silently left as it was, and the set is then not the Latin one the
  // tests expect.
  Strings s = ThreeFactors();
  for (auto& l : s) {
    if (l == "\tFactors: a b c") l = "\tFactors: a b";
    if (l == "\t\tSets:> 2 1") l = "\t\tSets:> 2";
    if (l == "\t\tTypes:> Norm Norm") l = "\t\tTypes:> Latin";
    // The partition list travels in the same string behind a carriage return. Inserting a new
    // element here would invalidate the iterators of the running loop.
    if (l == "\t\tAccessTypes:> Factor Factor") l = "\t\tAccessTypes:> Factor\r\t\t1_LatinSets:> " + partitions;
  }
  return s;
}

class LatinTest : public FactorListTest {
 protected:
  // Opens set 0, whose partitions are in 1_LatinSets. The result is null when the front window is
  // not a partitions window, so a test must check it before using the helpers below.
  WindowPtr OpenLatin(const char* owner, const char* attr = ">>Factors") {
    OpenLatinSquareConfigure(Ref(std::string(owner) + attr), 0);
    WindowPtr w = FrontWindow();
    return GetLatinSquarePartitionsRec(w) ? w : nullptr;
  }
  static ListHandle List(WindowPtr w) { return GetObjectListRecord(w)->list; }
  // The bottom of the data bounds is one past the last row, which makes it the row count for a
  // list starting at row 0.
  static short Rows(WindowPtr w) { return (**List(w)).dataBounds.bottom; }
  // Gives the vertical middle of a row, 40 pixels in from its left edge, in global coordinates as
  // the input calls expect.
  static Point RowPoint(WindowPtr w, short row) {
    Rect r{};
    LRect(&r, ::Cell{row, 0}, List(w));
    return Global(w, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 40)});
  }
  // Queues a click two ticks ahead; it takes effect once events are processed, so a test must
  // drain them or be inside a dialog before looking at the result.
  void ClickItem(WindowPtr w, short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    input->Click(Global(w, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)}), 0,
                 TickCount() + 2, 1);
  }
};

TEST_F(LatinTest, AListEndingInANameGetsItsSeparatorWhenRead) {
  OpenLines(LatinBlock("a ; b"));
  WindowPtr w = OpenLatin("Blk");
  ASSERT_NE(w, nullptr);
  // The stored list has changed although nothing was clicked: opening the window is enough to
  // write the closing separator back. The window shows one row per token, so a ; b ; gives 4 rows.
  EXPECT_EQ(Values("Blk>>Factors>>1_LatinSets"), (Strings{"a", ";", "b", ";"}));
  EXPECT_EQ(Rows(w), 4);
  EXPECT_EQ(Title(w), "Latin Square: 1");
  Drain();
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "latin-partitions.png");
}

TEST_F(LatinTest, ASeparatorDraggedToTheTopIsCleanedAway) {
  OpenLines(LatinBlock("a ; b ;"));
  WindowPtr w = OpenLatin("Blk");
  ASSERT_NE(w, nullptr);
  Drain();
  const UInt32 t = TickCount() + 2;
  // Row 1 is the separator after a. It is carried over row 0 to a point above the list, with
  // rising times so that the events arrive as one drag. The plain move would give ; a b ; and the
  // cleaning drops the leading separator, leaving a and b in one partition.
  input->MouseDown(RowPoint(w, 1), 0, t);
  input->MoveMouse(RowPoint(w, 0), t + 4);
  const Point above = Global(w, Point{2, 40});
  input->MoveMouse(above, t + 8);
  input->MouseUp(above, t + 12);
  Drain();
  EXPECT_EQ(Values("Blk>>Factors>>1_LatinSets"), (Strings{"a", "b", ";"}));
  // One undo must bring back the separator as well as the order, so the cleaning has to belong to
  // the same step as the move.
  DoScriptUndo(GetDialogFromWindow(w));
  EXPECT_EQ(Values("Blk>>Factors>>1_LatinSets"), (Strings{"a", ";", "b", ";"})) << "one Move step";
}

TEST_F(LatinTest, AnExternalColumnOfATableShowsItsFactorsIcon) {
  Strings s = ThreeFactors();
  s.insert(s.begin() + 5, {"T::", "\tFactorTable: a x", "\t\tSets:> 2", "\t\tTypes:> Latin",
                           "\t\tFactTypes:> External Normal", "\t\t1_LatinSets:> a ; x ;"});
  OpenLines(s);
  WindowPtr w = OpenLatin("T", ">>FactorTable");
  ASSERT_NE(w, nullptr);
  LatinSquarePartitionsRec* rec = GetLatinSquarePartitionsRec(w);
  // The icons are packed as shorts, one per row, so the four tokens a ; x ; take four times the
  // size of a short. The size is asserted first because the reads below index the raw bytes.
  ASSERT_EQ(inflength(rec->icons), static_cast<SInt32>(4 * sizeof(short)));
  const short* icons = reinterpret_cast<const short*>(inftext(rec->icons));
  EXPECT_EQ(icons[0], 0) << "the External column a is a factor entry of its own";
  // Separator rows carry -1 in place of an icon, while x, a Normal column, gets the general member
  // icon.
  EXPECT_EQ(icons[1], -1);
  EXPECT_EQ(icons[2], kLatinMemberIcon);
  EXPECT_EQ(icons[3], -1);
}

TEST_F(LatinTest, TheChooseButtonOpensTheSetIndexDialogOfTheSet) {
  OpenLines(LatinBlock("a ; b ;"));
  WindowPtr w = OpenLatin("Blk");
  ASSERT_NE(w, nullptr);
  Drain();
  bool shown = false;
  // The callback is set up before the click because it has to run while the dialog is in front. It
  // presses OK itself, and the flag records that the front window was a different one from the
  // partitions window.
  later.At(TickCount() + 20, [&] {
    WindowPtr d = FrontWindow();
    shown = d != w;
    ExpectGoldenWindow(d, MENTOVA_TEST_FIXTURES, "set-index-from-latin.png");
    ClickItem(d, si_OK);
  });
  // In this window the item with the cancel number is the Choose button.
  ClickItem(w, kObjectListCancel);
  Drain();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Expressions("Blk>>Factors>>Indices"), (Strings{"DEFAULT"}));
}

class SetIndexTest : public FactorListTest {
 protected:
  void ClickItem(WindowPtr w, short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    input->Click(Global(w, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)}), 0,
                 TickCount() + 2, 1);
  }
  // Chooses `choice` in the dialog's pop-up showing `current`.
  void Choose(WindowPtr d, short current, short choice) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(d), si_PopUp, &r);
    const Point press = Global(d, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)});
    const Point top = Global(d, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    // The open menu lies with its current item over the control, so the target is measured from
    // there in rows of 16 pixels, plus 8 to hit the middle. One item further down is 16 + 8 = 24
    // pixels below the top, and one item up is 8 above it.
    const Point over{static_cast<short>(top.v + (choice - current) * 16 + 8), static_cast<short>(top.h + 10)};
    const UInt32 now = TickCount();
    // Press, move and release are 4 ticks apart and end 10 ticks from now, so a later click must
    // be timed after that.
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
  }
};

TEST_F(SetIndexTest, CancelKeepsTheTokenAndOKWritesTheChoice) {
  Strings s = ThreeFactors();
  s.insert(s.begin() + 11, "\t\tIndices:> @SubjectNumber");
  OpenLines(s);
  // The dialog call does not return until the dialog closes, so the click that closes it is
  // scheduled beforehand.
  later.At(TickCount() + 10, [&] { ClickItem(FrontWindow(), si_Cancel); });
  DoCrossingTypeIndexDialog(Ref("Blk>>Factors>>Indices"), 0);
  EXPECT_EQ(Expressions("Blk>>Factors>>Indices"), (Strings{"@SubjectNumber"}));
  // The pop-up opens on the entry for @SubjectNumber, which is why that is passed as the current
  // choice. The selection ends about 20 ticks in, well ahead of the OK click at 40.
  later.At(TickCount() + 10, [&] { Choose(FrontWindow(), indexby_SubjectInGroup, indexby_Default); });
  later.At(TickCount() + 40, [&] { ClickItem(FrontWindow(), si_OK); });
  DoCrossingTypeIndexDialog(Ref("Blk>>Factors>>Indices"), 0);
  EXPECT_EQ(Expressions("Blk>>Factors>>Indices"), (Strings{"DEFAULT"}));
}

TEST_F(SetIndexTest, TheGroupIndexWithoutGroupsKeepsTheDialogOpen) {
  Strings s = ThreeFactors();
  // With the Groups line replaced, the experiment holds its block directly and has no group to
  // index by.
  for (auto& l : s)
    if (l == "\tGroups: G") l = "\tBlocks: Blk";
  s.insert(s.begin() + 11, "\t\tIndices:> DEFAULT");
  OpenLines(s);
  // The experiment is named through shell globals, which are set for this dialog and reset after
  // it so that later tests do not inherit them.
  std::snprintf(currentExperimentName, sizeof currentExperimentName, "Exp");
  CurrentInChange = 1;
  int passes = 0;
  later.At(TickCount() + 10, [&] { Choose(FrontWindow(), indexby_Default, indexby_Group); });
  later.At(TickCount() + 40, [&] { ClickItem(FrontWindow(), si_OK); });
  // The refused OK leaves the dialog running, so this later Cancel is what lets the call return.
  // Counting it shows that the dialog was still handling events at that point.
  later.At(TickCount() + 80, [&] {
    passes++;
    ClickItem(FrontWindow(), si_Cancel);
  });
  DoCrossingTypeIndexDialog(Ref("Blk>>Factors>>Indices"), 0);
  currentExperimentName[0] = 0;
  CurrentInChange = 0;
  EXPECT_EQ(passes, 1) << "the dialog was still open after OK";
  // The message list must be known to hold something before its last element is read.
  ASSERT_FALSE(seen().empty());
  EXPECT_EQ(seen().back().text, BuilderString(_msg_EXPERIMENT_HAS_NO_GRPS));
  EXPECT_EQ(Expressions("Blk>>Factors>>Indices"), (Strings{"DEFAULT"}));
}

}  // namespace
}  // namespace factorlist_test
