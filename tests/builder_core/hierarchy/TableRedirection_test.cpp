// Redirection into table cells: completing writes into every chosen cell,
// the registered editors and grids, the cell readers and removers, and the
// redirection entries' sharing and lifetime.
#include "HierarchyFixture.h"
#include "builder_core/values/RelatedAttribs.h"

namespace {

using edit_test::Strings;
using hier_test::HierTest;

// NoteCell receives nothing but the cell, so its results have to go into a variable outside the
// test, which must be cleared before a write is checked.
std::vector<std::string> eachCell;
void NoteCell(EntryRef* cell) { eachCell.emplace_back(BuildExtendedName(cell)); }

TEST_F(HierTest, AWriteFillsEveryChosenCell) {
  OpenExperiment();
  HierRec* hrec = EventThroughTable();
  ASSERT_EQ(BuildExtendedName(hrec->outputDest), std::string("T2>>CrossingValues"));
  // A destination is set but no cells are, so the path counts as neither a default write nor a
  // grid write.
  EXPECT_EQ(HierWritingToDefault(hrec), 0);
  EXPECT_EQ(HierWritingToGrid(hrec), 0) << "no cell chosen yet";

  // No cell chosen: the object's own attribute receives the value.
  EntryRef* own = LocateHierAttrib(Ref("Ev"), "Duration", hrec, HIER_WRITE, nullptr, nullptr);
  char v700[] = "700";
  // A write has three steps: locate the place, set the value there, then call EndWriteHierAttrib,
  // which carries the value to the remaining chosen cells.
  SetATok(own, 0, v700);
  EndWriteHierAttrib(own, Ref("Ev"), "Duration", hrec, NoteCell);
  EXPECT_EQ(Values("Ev>>Duration"), (Strings{"700"}));

  ChooseCells(hrec, {{"A"}, {"B"}, {"C"}});
  EXPECT_EQ(HierWritingToGrid(hrec), 1);
  EntryRef* first = LocateHierAttrib(Ref("Ev"), "Duration", hrec, HIER_WRITE, nullptr, nullptr);
  char v250[] = "250";
  SetATok(first, 0, v250);
  eachCell.clear();
  EndWriteHierAttrib(first, Ref("Ev"), "Duration", hrec, NoteCell);
  for (const char* cell : {"A", "B", "C"})
    EXPECT_EQ(Values(std::string("T2>>CrossingValues>>Ev>>Duration>>") + cell), (Strings{"250"})) << cell;
  // A is missing because the caller wrote that cell directly; the callback hears of the cells that
  // were filled from it.
  EXPECT_EQ(eachCell, (std::vector<std::string>{"T2>>CrossingValues>>Ev>>Duration>>B",
                                                "T2>>CrossingValues>>Ev>>Duration>>C"}));
  EXPECT_EQ(Values("Ev>>Duration"), (Strings{"700"})) << "the object's own value stays";
  EXPECT_EQ(HierAnySpecific(Ref("Ev"), "Duration", hrec), 1);
  TossHierarchy(hrec);
}

TEST_F(HierTest, CellReadersAndRemovers) {
  OpenExperiment({"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tA:>>> 1", "\t\t\t\tB:>>> 2", "\t\t\t\t_:>>> 3",
                  "\t\t\tColor:>> ", "\t\t\t\tA:>>> red"});
  HierRec* hrec = EventThroughTable();
  // With no cell chosen the answer is 1 even for Size, which has no value anywhere.
  EXPECT_EQ(HierAnySpecific(Ref("Ev"), "Size", hrec), 1) << "no cell chosen";
  ChooseCells(hrec, {{"C"}});
  // C has no value of its own, and the wildcard's 3 does not count as specific. Adding B, which
  // has one, is enough to turn the answer to 1.
  EXPECT_EQ(HierAnySpecific(Ref("Ev"), "Duration", hrec), 0);
  ChooseCells(hrec, {{"B"}, {"C"}});
  EXPECT_EQ(HierAnySpecific(Ref("Ev"), "Duration", hrec), 1);

  EXPECT_EQ(PathOf(HierGetWildAttrib(Ref("Ev"), "Duration", hrec, 0)), "T2>>CrossingValues>>Ev>>Duration>>_");
  EXPECT_EQ(HierGetWildAttrib(Ref("Ev"), "Color", hrec, 0), nullptr);
  // The last argument asks for a missing wildcard to be made; with 0 the same lookup gives null.
  EXPECT_EQ(PathOf(HierGetWildAttrib(Ref("Ev"), "Color", hrec, 1)), "T2>>CrossingValues>>Ev>>Color>>_");
  // The index runs over the stored values from zero, whatever cells are chosen: A is 0, B is 1,
  // the wildcard is 2, and 3 is past the end.
  EXPECT_EQ(PathOf(GetIndexedTableAttribValue(Ref("Ev"), "Duration", hrec, 1)), "T2>>CrossingValues>>Ev>>Duration>>B");
  EXPECT_EQ(GetIndexedTableAttribValue(Ref("Ev"), "Duration", hrec, 3), nullptr);
  char name[256] = "?";
  // Here the index runs over Ev's attributes in the table: Duration is 0 and Color is 1, so 2
  // returns 0.
  EXPECT_EQ(GetIndexedTableAttrib(Ref("Ev"), hrec, 1, name), 1);
  EXPECT_STREQ(name, "Color");
  EXPECT_EQ(GetIndexedTableAttrib(Ref("Ev"), hrec, 2, name), 0);

  // B and C are chosen. C has no value to remove, which is accepted.
  HierRemoveSpecific(Ref("Ev"), "Duration", hrec);
  EXPECT_EQ(Ref("T2>>CrossingValues>>Ev>>Duration>>B"), nullptr) << "the chosen cell's value goes";
  EXPECT_NE(Ref("T2>>CrossingValues>>Ev>>Duration>>A"), nullptr) << "the others stay";
  // A null attribute drops the object's whole place in the table, including the values of A and
  // the wildcard, which are not chosen.
  HierRemoveSpecific(Ref("Ev"), nullptr, hrec);
  EXPECT_EQ(Ref("T2>>CrossingValues>>Ev"), nullptr);
  ChooseCells(hrec, {});
  HierRemoveSpecific(Ref("Ev"), "Duration", hrec);
  EXPECT_EQ(Ref("Ev>>Duration"), nullptr) << "without cells the own value goes";
  TossHierarchy(hrec);
}

TEST_F(HierTest, UnlinkingFromATableTemplateRemovesTheCellValues) {
  OpenExperiment({"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tA:>>> 1", "\t\tOther:>"});
  HierDismissSubref(Ref("T2"), Ref("Ev"));
  EXPECT_EQ(Ref("T2>>CrossingValues>>Ev"), nullptr);
  EXPECT_NE(Ref("T2>>CrossingValues>>Other"), nullptr);
  HierDismissSubref(Ref("T1"), Ref("Ev"));  // no table: nothing happens
}

// What one editor has heard. The test passes its address as the callback's data, and cells stays
// -1 until the first call.
struct Seen {
  int calls = 0;
  short cells = -1;
};
void Reread(LogicalAddress data, HierRec* hrec) {
  auto* seen = static_cast<Seen*>(data);
  seen->calls++;
  // Read from the path during the call, which shows that the new cells are in place before the
  // editor is told.
  seen->cells = HierCellCount(hrec);
}
// Adds 100 so that a call to the refused callback cannot be mistaken for one to Reread.
void RereadOther(LogicalAddress data, HierRec*) { static_cast<Seen*>(data)->calls += 100; }

TEST_F(HierTest, EditorsOnATableHearEachNewCellChoice) {
  OpenExperiment({}, {"Other::", "\tCrossingValues:"});
  TestGrid* grid = OpenTestGrid(Ref("T2"));
  ASSERT_NE(grid, nullptr);
  HierRec* one = EventThroughTable();
  HierRec* two = EventThroughTable();
  HierRec* elsewhere = GetHierarchy(Ref("Ev"), nullptr, 0, nullptr);
  elsewhere->outputDest = Ref("Other>>CrossingValues");
  // The destination is set by hand, so the path's share of it has to be taken by hand as well.
  UntrashRef(elsewhere->outputDest);
  Seen a, b, c;
  InstallRedirectionProc(one, Reread, &a, 0);
  InstallRedirectionProc(one, RereadOther, &a, 0);  // refused: the first stays
  InstallRedirectionProc(two, Reread, &b, 0);
  InstallRedirectionProc(elsewhere, Reread, &c, 0);

  TestGridChoose(grid, {{"A"}, {"B", "B2"}});
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(a.cells, 2);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(c.calls, 0) << "another table's editor hears nothing";
  // TestGridChoose frees its lists once the editors have been told, so a path that kept the grid's
  // own lists would be left with freed memory.
  EXPECT_NE(one->outputs, two->outputs) << "each path has its own copy";
  // The names are A, B and B2 in one list, so index 2 is the second name of the second cell.
  EXPECT_STREQ(HierCellName(two, 2), "B2");

  // An editor that opens later starts from the grid's current choice.
  HierRec* late = EventThroughTable();
  Seen d;
  // The last argument asks the table's server for its present choice. The cells are filled in
  // without a call to Reread.
  InstallRedirectionProc(late, Reread, &d, 1);
  EXPECT_EQ(HierCellCount(late), 2);
  EXPECT_EQ(d.calls, 0);

  for (HierRec* h : {one, two, elsewhere, late}) {
    // Unregistered before it is tossed, so the next choice cannot reach a path that is gone.
    RemoveRedirectionProc(h);
    TossHierarchy(h);
  }
  TestGridChoose(grid, {{"A"}});
  EXPECT_EQ(a.calls, 1) << "removed editors hear nothing";
  CloseTestGrid(grid);
}

TEST_F(HierTest, RedirectionEntriesAreSharedUntilInvalidated) {
  OpenExperiment();
  const SInt32 before = CountRedirects();
  HierRec* hrec = EventThroughTable();
  EntryRef* first = MakeRedirectionEntry(Ref("Ev"), "Duration", hrec);
  ASSERT_NE(first, nullptr);
  char name[256];
  GetEntryName(name, first);
  EXPECT_STREQ(name, "\xD7 Duration for Ev");
  // The attribute name matches without regard to case. Getting the same entry again adds a user,
  // which is why first has to be freed twice below.
  EXPECT_EQ(MakeRedirectionEntry(Ref("Ev"), "duration", hrec), first) << "same object, attribute and table";
  EXPECT_EQ(CountRedirects(), before + 1);

  char attr[256] = "";
  HierRec* path = nullptr;
  EXPECT_TRUE(ReferenceSameEntry(IsRedirectionEntry(first, attr, &path), Ref("Ev")));
  EXPECT_STREQ(attr, "Duration");
  EXPECT_EQ(path, hrec);
  // For an ordinary entry the path is reset to null, not left at the earlier hrec, and the
  // attribute buffer may be null.
  EXPECT_EQ(IsRedirectionEntry(Ref("Ev"), nullptr, &path), nullptr);
  EXPECT_EQ(path, nullptr);

  // Invalidation ends the sharing but frees nothing: the old entry lives on for its two users, so
  // the count reaches before + 2.
  InvalidateRedirection(Ref("Ev"), "Duration", hrec);
  EntryRef* fresh = MakeRedirectionEntry(Ref("Ev"), "Duration", hrec);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->entry, first->entry) << "a new entry after invalidation";
  EXPECT_EQ(CountRedirects(), before + 2);
  FreeRedirectionEntry(first);
  EXPECT_EQ(CountRedirects(), before + 2) << "the old one has a second user";
  FreeRedirectionEntry(first);
  EXPECT_EQ(CountRedirects(), before + 1);
  FreeRedirectionEntry(fresh);
  EXPECT_EQ(CountRedirects(), before);

  // An editor of the redirection entry finds the object's related values
  // through the path's cells.
  ChooseCells(hrec, {{"A"}});
  // The write creates Port in cell A, so the related lookup below has a value to find there.
  EntryRef* cellPort = LocateHierAttrib(Ref("Ev"), "Port", hrec, HIER_WRITE, nullptr, nullptr);
  ASSERT_NE(cellPort, nullptr);
  EntryRef* editing = MakeRedirectionEntry(Ref("Ev"), "Duration", hrec);
  EXPECT_EQ(PathOf(LocateRelatedAttrib(editing, "Port")), "T2>>CrossingValues>>Ev>>Port>>A");
  FreeRedirectionEntry(editing);
  EXPECT_EQ(CountRedirects(), before);

  seen().clear();
  // The record of fresh is already gone, so this further call must report the problem and change
  // nothing else.
  FreeRedirectionEntry(fresh);
  EXPECT_EQ(seen().size(), 1u) << "an entry without a record is reported";
  TossHierarchy(hrec);
}

}  // namespace
