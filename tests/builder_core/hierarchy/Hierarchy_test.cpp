// Paths of builder objects: the owner chain and its choices, the chain of
// sub-objects, copies and comparisons, the counters, stored loops, and the
// value an attribute has on a path (own, inherited, or from table cells).
#include "HierarchyFixture.h"
#include "builder_factors/grid/TableViews.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ChangeRecording.h"
#include "script/read/ScriptFiles.h"

namespace {

using hier_test::HierTest;
using List = std::vector<std::string>;
using edit_test::Strings;

// Ev is linked to T1 and T2, T1 to B1, T2 to B1 and B2, and both blocks to Exp. Taking the first
// link at every level gives T1, B1, Exp; the choices made below are checked against the same
// links.
TEST_F(HierTest, TheOwnerChainKeepsTheChosenOwnerWhileItStillOwns) {
  OpenExperiment();
  // Both counts are taken before the first record exists, so the comparison at the end catches a
  // record or link that a revision, copy or toss left behind.
  const SInt32 recs = hierRecCount, links = hierLinkCount;
  VersionMarker* vm = nullptr;
  HierRec* hrec = GetHierarchy(Ref("Ev"), nullptr, 0, &vm);
  ASSERT_NE(hrec, nullptr);
  EXPECT_EQ(Names(hrec->up), (List{"T1", "B1", "Exp"})) << "the first owner at every level";
  EXPECT_EQ(Names(hrec->down), (List{"Ev"}));
  EXPECT_EQ(hrec->up->type, hier_TrialType);
  EXPECT_EQ(hrec->up->next->next->type, hier_Experiment);

  // The user picks the second trial type; B2 owns only T2.
  FreeHierLinks(hrec->up);
  // The new chain is built by hand with type 0 and stops at B2, so the revision has to fill in the
  // types and add Exp.
  hrec->up = NewHierLink(Ref("T2"), 0);
  hrec->up->next = NewHierLink(Ref("B2"), 0);
  EXPECT_EQ(GetHierarchy(Ref("Ev"), hrec, 1, &vm), hrec) << "revised in place";
  EXPECT_EQ(Names(hrec->up), (List{"T2", "B2", "Exp"}));
  // Builder data records T2 as a TrialType just like T1. What sets it apart is its own entry,
  // which has FactorTable and CrossingValues.
  EXPECT_EQ(hrec->up->type, hier_TableTemplate);

  // Without toss a new record follows the same choices and leaves the old one.
  HierRec* copy = GetHierarchy(Ref("Ev"), hrec, 0, nullptr);
  EXPECT_NE(copy, hrec);
  EXPECT_EQ(Names(copy->up), (List{"T2", "B2", "Exp"}));
  EXPECT_EQ(SameHierarchies(copy, hrec), 1);
  TossHierarchy(copy);

  // T2 no longer owns the event: the first owner is taken, and the
  // markers tell the editor to rebuild.
  EXPECT_TRUE(SameVersions(vm));
  // Ev's links go from T1 T2 to T1 alone: the first item is written again and the second removed.
  // B2 then falls out of the path together with T2, because T1 is linked to B1 and not to B2.
  EntryRef* evLinks = Ref("BuilderData>>Ev>>Links");
  char t1[] = "T1";
  SetATok(evLinks, 0, t1);
  KillATok(evLinks, 1, 0);
  EXPECT_FALSE(SameVersions(vm));
  GetHierarchy(Ref("Ev"), hrec, 1, nullptr);
  EXPECT_EQ(Names(hrec->up), (List{"T1", "B1", "Exp"}));
  ReleaseVersionMarkers(&vm);

  TossHierarchy(hrec);
  TossHierarchy(nullptr);
  EXPECT_EQ(hierRecCount, recs);
  EXPECT_EQ(hierLinkCount, links) << "every link freed";
}

TEST_F(HierTest, TableDataMovesWithARevisionAndIsCopiedForANewRecord) {
  OpenExperiment();
  HierRec* hrec = EventThroughTable();
  hrec->up->tableData = GetFactorTableData(nullptr, 1, Ref("T2"));
  // Kept as a bare address to compare with, because the revision replaces the link that holds it.
  void* shown = hrec->up->tableData;
  ASSERT_NE(FindGridData(Ref("T2")), nullptr);
  GetHierarchy(Ref("Ev"), hrec, 1, nullptr);
  EXPECT_EQ(hrec->up->tableData, shown) << "moved to the new link";
  HierRec* copy = GetHierarchy(Ref("Ev"), hrec, 0, nullptr);
  EXPECT_NE(copy->up->tableData, nullptr);
  EXPECT_NE(copy->up->tableData, shown) << "a duplicate of its own";
  EXPECT_EQ(BuildExtendedName(copy->outputDest), std::string("T2>>CrossingValues")) << "the destination is copied";
  // Extending puts Ev in front of hrec's owners, so T2 becomes the second link, and that copied
  // link is the one checked for table data.
  HierRec* extended = ExtendHier(Ref("Ev"), hrec);
  EXPECT_EQ(extended->up->next->tableData, nullptr) << "copied links carry no table data";
  EXPECT_EQ(FindGridData(Ref("T2"))->locked, 2) << "both views share the table's one record";
  for (HierRec* r : {hrec, copy, extended}) TossHierarchy(r);
  EXPECT_EQ(FindGridData(Ref("T2")), nullptr) << "the last view freed the record";
}

TEST_F(HierTest, ADestinationGivenReplacesTheCellsAndTheTypedLookupsFindKinds) {
  OpenExperiment();
  HierRec* first = GetHierarchy(Ref("Ev"), nullptr, 0, nullptr);
  EXPECT_EQ(HierTableInPath(first), nullptr) << "T1 is no table template";
  TestGrid grid{nullptr, nullptr, 0, {{"A"}, {"B"}}};
  ZYMList names = nullptr, cells = nullptr;
  TestGridLists(&grid, &names, &cells);
  // With toss set, the given record is revised and takes ownership of both lists, so the test must
  // not free them itself; they go when hrec is tossed.
  HierRec* hrec = GetHierarchyWithDest(Ref("Ev"), first, 1, nullptr, cells, names, Ref("T2>>CrossingValues"));
  EXPECT_EQ(hrec, first);
  EXPECT_EQ(hrec->outputs, cells) << "the lists are taken over";
  EXPECT_EQ(HierCellCount(hrec), 2);
  // The index is zero-based and counts names. The list stores this one as the byte 1 followed by
  // B, and the leading byte is not part of what comes back.
  EXPECT_STREQ(HierCellName(hrec, 1), "B");
  // The path still runs through T1, which has no table, so the destination and the cells are
  // enough to make this a write to a grid.
  EXPECT_EQ(HierWritingToGrid(hrec), 1);

  EXPECT_EQ(PathOf(HierOwnerOfType(hrec, hier_Block) ? HierOwnerOfType(hrec, hier_Block)->ref : nullptr), "B1");
  // The block is above the event, so the owner lookup finds it and this lookup, which concerns the
  // object's side of the path, does not.
  EXPECT_EQ(HierObjectOfType(hrec, hier_Block), nullptr);
  HierRec* table = GetHierarchy(Ref("T2"), nullptr, 0, nullptr);
  EXPECT_EQ(PathOf(HierTableInPath(table)->ref), "T2") << "the object itself";
  // In the extended path T2 is the first owner instead of the object, which tests the other place
  // where a table can be found.
  HierRec* below = ExtendHier(Ref("T2"), table);
  EXPECT_EQ(PathOf(HierTableInPath(below)->ref), "T2") << "the nearest owner";
  for (HierRec* r : {hrec, table, below}) TossHierarchy(r);
}

TEST_F(HierTest, SubObjectsFollowTheFirstItemAndPassOverEvents) {
  OpenExperiment();
  HierRec* exp = GetHierarchy(Ref("Exp"), nullptr, 0, nullptr);
  EXPECT_EQ(exp->up, nullptr) << "the experiment has no owners";
  // Exp lists B1 first and B1 lists T1 first. T1 lists Ev, but the chain stops before it.
  EXPECT_EQ(Names(exp->down), (List{"Exp", "B1", "T1"})) << "events are not levels of a path";
  HierRec* other = GetHierarchy(Ref("Exp"), nullptr, 0, nullptr);
  EXPECT_EQ(SameHierarchies(exp, other), 1);

  // A chosen sub-object stays while it is still below its predecessor.
  FreeHierLinks(exp->down->next->next);
  // B1 lists T1 and T2, so T2 is a valid choice below it and the revision must not fall back to
  // T1.
  exp->down->next->next = NewHierLink(Ref("T2"), 0);
  GetHierarchy(Ref("Exp"), exp, 1, nullptr);
  EXPECT_EQ(Names(exp->down), (List{"Exp", "B1", "T2"}));

  // Extending copies the owners behind the object and no sub-objects.
  HierRec* block = ExtendHier(Ref("Exp"), exp);
  EXPECT_EQ(Names(block->up), (List{"Exp"}));
  EXPECT_EQ(block->down, nullptr);
  // Without a new object the whole record is copied, sub-objects included, unlike the extension
  // above.
  HierRec* same = ExtendHier(nullptr, exp);
  EXPECT_EQ(Names(same->down), (List{"Exp", "B1", "T2"}));
  EXPECT_EQ(SameHierarchies(block, exp), 0);
  for (HierRec* r : {exp, other, block, same}) TossHierarchy(r);
}

TEST_F(HierTest, ForwardRevisionRechoosesOwnersThatStillLeadToTheObject) {
  OpenExperiment();
  // The user replaced B1 by B2 above T1, which B2 does not own.
  HierLink* up = NewHierLink(Ref("T1"), 0);
  up->next = NewHierLink(Ref("B2"), 0);
  up->next->next = NewHierLink(Ref("Exp"), 0);
  // The choice nearer the top wins: B2 stays and the level below it is chosen again. The result is
  // assigned back because the first link changes from T1 to T2.
  up = ForwardReviseHierLink(up, Ref("Ev"));
  // The user's B2 leads to the event only through T2.
  EXPECT_EQ(Names(up), (List{"T2", "B2", "Exp"}));
  FreeHierLinks(up);
}

TEST_F(HierTest, AStoredLoopShowsOnceAndNeverRecurses) {
  // Two blocks that hold each other, as a hand-edited script can.
  OpenExperiment({}, {"L1::", "\tBlocks: L2", "L2::", "\tBlocks: L1"},
                 {"\tL1:", "\t\tObjectType:> Block", "\t\tLinks:> L2", "\tL2:", "\t\tObjectType:> Block",
                  "\t\tLinks:> L1"});
  HierRec* hrec = GetHierarchy(Ref("L1"), nullptr, 0, nullptr);
  ASSERT_NE(hrec, nullptr);
  // L2's only link is back to L1, where the path began, so the chain ends there and does not reach
  // an experiment.
  EXPECT_EQ(Names(hrec->up), (List{"L2"}));
  EXPECT_EQ(Names(hrec->down), (List{"L1", "L2"}));
  TossHierarchy(hrec);
}

TEST_F(HierTest, TheTableStepAgreesCellsWildcardAndOwnValue) {
  struct Case {
    const char* what;
    Strings store;  // lines inside T2's CrossingValues
    std::vector<std::vector<std::string>> cells;
    const char* attr;
    // The path of the entry found, or "<null>" where the cells give no single answer.
    std::string found;
    short flags;
  };
  // A path with a destination reports this flag even when the value comes from the object or an
  // owner, so every case expects it.
  const short base = HIER_NON_DEFAULT;
  // A cell without a value of its own uses the wildcard "_", and without that the object's own
  // value. With Fast at 300 and no wildcard, Slow counts as Ev's 1000, so the result is various
  // and null. With a wildcard of 300 both agree, and the wildcard's entry is returned. Two names
  // of one cell are alternatives and do not count as multiple cells.
  const Case cases[] = {
      {"equal but for case",
       {"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tFast:>>> \"Sec\"", "\t\t\t\tSlow:>>> \"SEC\""},
       {{"Fast"}, {"Slow"}},
       "Duration",
       "T2>>CrossingValues>>Ev>>Duration>>Fast",
       base | HIER_REDIRECTED | HIER_MULT_REDIRECT},
      {"a later name of a cell",
       {"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tQuick:>>> 5"},
       {{"Fast", "Quick"}},
       "Duration",
       "T2>>CrossingValues>>Ev>>Duration>>Quick",
       base | HIER_REDIRECTED},
      {"one cell and an equal wildcard",
       {"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tFast:>>> 300", "\t\t\t\t_:>>> 300"},
       {{"Fast"}, {"Slow"}},
       "Duration",
       "T2>>CrossingValues>>Ev>>Duration>>_",
       base | HIER_REDIRECTED | HIER_MULT_REDIRECT},
      {"one cell and a differing wildcard",
       {"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tFast:>>> 300", "\t\t\t\t_:>>> 400"},
       {{"Fast"}, {"Slow"}},
       "Duration",
       "<null>",
       base | HIER_REDIRECTED | HIER_MULT_REDIRECT | HIER_VARIOUS},
      {"cells that disagree",
       {"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tFast:>>> 300", "\t\t\t\tSlow:>>> 400"},
       {{"Fast"}, {"Slow"}},
       "Duration",
       "<null>",
       base | HIER_REDIRECTED | HIER_MULT_REDIRECT | HIER_VARIOUS},
      {"one cell and a differing own value",
       {"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tFast:>>> 300"},
       {{"Fast"}, {"Slow"}},
       "Duration",
       "<null>",
       base | HIER_REDIRECTED | HIER_MULT_REDIRECT | HIER_VARIOUS},
      {"no cell value: the own value", {}, {{"Fast"}}, "Duration", "Ev>>Duration", base},
      {"nothing own: the nearest owner", {}, {{"Fast"}}, "Tempo", "B1>>Tempo", base | HIER_INHERITED},
  };
  for (const Case& c : cases) {
    OpenExperiment(c.store);
    HierRec* hrec = EventThroughTable();
    ASSERT_NE(hrec->outputDest, nullptr) << c.what;
    ChooseCells(hrec, c.cells);
    // Starts at a value no case expects, so a lookup that leaves the flags unset fails the test.
    short flags = -1;
    EntryRef* found = LocateHierAttrib(Ref("Ev"), c.attr, hrec, 0, &flags, nullptr);
    EXPECT_EQ(PathOf(found), c.found) << c.what;
    EXPECT_EQ(flags, c.flags) << c.what;
    // The record goes before Reopen closes the script its links refer to. Despite its name Reopen
    // opens nothing; the next round's OpenExperiment does that.
    TossHierarchy(hrec);
    Reopen();
  }
}

TEST_F(HierTest, FlagsLeaveOutOwnersOrCells) {
  OpenExperiment({"\t\tEv:>", "\t\t\tColor:>> ", "\t\t\t\tFast:>>> red"});
  HierRec* hrec = EventThroughTable();
  ChooseCells(hrec, {{"Fast"}});
  short flags = 0;
  EXPECT_EQ(PathOf(LocateHierAttrib(Ref("Ev"), "Color", hrec, 0, &flags, nullptr)),
            "T2>>CrossingValues>>Ev>>Color>>Fast");
  // Ev, T2 and the block have no Color, so without the cells the search climbs to Exp's grey. The
  // exact comparison below also shows that the flags are set anew and keep nothing from the
  // redirected lookup.
  EXPECT_EQ(PathOf(LocateHierAttrib(Ref("Ev"), "Color", hrec, HIER_NO_REDIRECT, &flags, nullptr)), "Exp>>Color");
  EXPECT_EQ(flags, HIER_NON_DEFAULT | HIER_INHERITED);
  EXPECT_EQ(LocateHierAttrib(Ref("Ev"), "Color", hrec, HIER_NO_REDIRECT | HIER_NO_INHERIT, &flags, nullptr), nullptr);
  EXPECT_EQ(flags, HIER_NON_DEFAULT);
  TossHierarchy(hrec);
}

TEST_F(HierTest, AMissingValueIsNullAndItsLaterDefinitionShows) {
  OpenExperiment();
  HierRec* hrec = GetHierarchy(Ref("Ev"), nullptr, 0, nullptr);
  VersionMarker* vm = nullptr;
  short flags = 0;
  EXPECT_EQ(LocateHierAttrib(Ref("Ev"), "Size", hrec, 0, &flags, &vm), nullptr);
  // The flag tells that the owners were searched, not that one of them had the value.
  EXPECT_EQ(flags, HIER_INHERITED);
  EXPECT_TRUE(SameVersions(vm));
  // B1 is on the path through T1, so the failed lookup must have left a marker on it as well.
  AddAttribType(Ref("B1"), "Size", 0);
  EXPECT_FALSE(SameVersions(vm)) << "an owner's new attribute is seen";
  // Released so that the next lookup fills vm from empty and the check after it concerns that
  // lookup alone.
  ReleaseVersionMarkers(&vm);
  EXPECT_EQ(PathOf(LocateHierAttrib(Ref("Ev"), "Size", hrec, 0, nullptr, &vm)), "B1>>Size");
  AddAttribType(Ref("Ev"), "Size", 0);
  EXPECT_FALSE(SameVersions(vm)) << "an inherited value gives way to the object's own";
  ReleaseVersionMarkers(&vm);
  TossHierarchy(hrec);
}

TEST_F(HierTest, AReadingLookupMakesTheObjectsPlaceWithoutChangingTheScript) {
  OpenExperiment();
  HierRec* hrec = EventThroughTable();
  ChooseCells(hrec, {{"Fast"}});
  // Cleared after the setup, and recording starts after it too, so whatever shows up below comes
  // from the lookup.
  configDirty = 0;
  ChangesRecord undo = NewChangesRecord();
  StartRememberingChanges(undo);
  // T2's store is empty, so Fast has no value and Ev's own 1000 applies.
  EXPECT_EQ(PathOf(LocateHierAttrib(Ref("Ev"), "Duration", hrec, 0, nullptr, nullptr)), "Ev>>Duration");
  StopRememberingChanges(undo);
  EXPECT_NE(Ref("T2>>CrossingValues>>Ev"), nullptr) << "the object's place is made";
  EXPECT_EQ(configDirty, 0) << "but the script is unchanged";
  // The list may be null when nothing was recorded, which counts as zero changes.
  EXPECT_EQ(undo.list ? undo.list->count : 0, 0) << "and no undo step holds it";
  DisposeChanges(undo);
  TossHierarchy(hrec);
}

TEST_F(HierTest, AWriteStartsFromTheValueInEffect) {
  OpenExperiment({"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\t_:>>> 250"});
  HierRec* hrec = EventThroughTable();
  ChooseCells(hrec, {{"Fast"}, {"Slow"}});
  short flags = 0;
  // Neither cell has a value yet. The write creates the first one, Fast, and fills it with the
  // wildcard's 250 instead of Ev's own 1000.
  EntryRef* cell = LocateHierAttrib(Ref("Ev"), "Duration", hrec, HIER_WRITE, &flags, nullptr);
  EXPECT_EQ(PathOf(cell), "T2>>CrossingValues>>Ev>>Duration>>Fast");
  EXPECT_EQ(Values("T2>>CrossingValues>>Ev>>Duration>>Fast"), (Strings{"250"})) << "the wildcard was in effect";
  EXPECT_EQ(flags, HIER_NON_DEFAULT | HIER_REDIRECTED | HIER_MULT_REDIRECT);

  // Without a destination a write goes to the object, never to an owner.
  HierRec* plain = GetHierarchy(Ref("Ev"), nullptr, 0, nullptr);
  // A read would find B1's Tempo of 3, but writing there would change every object that inherits
  // it, so Ev gets a Tempo of its own.
  EXPECT_EQ(PathOf(LocateHierAttrib(Ref("Ev"), "Tempo", plain, HIER_WRITE, nullptr, nullptr)), "Ev>>Tempo");
  TossHierarchy(plain);
  TossHierarchy(hrec);
}

}  // namespace
