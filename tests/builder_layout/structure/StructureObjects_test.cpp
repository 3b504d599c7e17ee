// Renaming and connecting experiments, groups, blocks and super-blocks.
#include "builder_core/tree/TreeFixture.h"
#include "builder_layout/structure/StructureObjects.h"
#include "script/read/EntryTable.h"
#include "shell/scripts/ExperimentMenu.h"

namespace {

using tree_test::Strings;

// An experiment with one group G of blocks B1 and B2; B1 holds T1 and T2,
// B2 holds T2; T1 holds the event E.
const Strings kTree = {
    "Experiments:: Exp",
    "Exp::",     "\tGroups: G",
    "G::",       "\tBlocks: B1 B2",
    "B1::",      "\tTrialTypes: T1 T2",
    "B2::",      "\tTrialTypes: T2",
    "T1::",      "\tEvents: E",
    "T2:: x",
    "E:: x",
    "Notes::",   "\tExp: first notes",
    "BuilderData::",
    "\tExp:",    "\t\tObjectType:> Experiment",
    "\tG:",      "\t\tObjectType:> Group", "\t\tLinks:> Exp",
    "\tB1:",     "\t\tObjectType:> Block", "\t\tLinks:> G",
    "\tB2:",     "\t\tObjectType:> Block", "\t\tLinks:> G",
    "\tT1:",     "\t\tObjectType:> TrialType", "\t\tLinks:> B1",
    "\tT2:",     "\t\tObjectType:> TrialType", "\t\tLinks:> B1 B2",
    "\tE:",      "\t\tObjectType:> Event", "\t\tLinks:> T1",
    "\tDesk:",
    "\tTrash:",
    "\t\"Groups In Script\": G",
    "\t\"Blocks In Script\": B1 B2",
};

// Loose objects to connect: an experiment holding blocks directly, one
// holding only events, a new group, a new block, a trial type.
const Strings kLoose = {
    "Experiments:: Flat Bare",
    "Flat::",    "\tBlocks: X Y",
    "Bare::",    "\tEvents: E",
    "X::",       "\tTrialTypes: T",
    "Y:: x",
    "NG:: x",
    "NB:: x",
    "T:: x",
    "U:: x",
    "E:: x",
    "BuilderData::",
    "\tFlat:",   "\t\tObjectType:> Experiment",
    "\tBare:",   "\t\tObjectType:> Experiment",
    "\tX:",      "\t\tObjectType:> Block", "\t\tLinks:> Flat",
    "\tY:",      "\t\tObjectType:> Block", "\t\tLinks:> Flat",
    "\tNG:",     "\t\tObjectType:> Group",
    "\tNB:",     "\t\tObjectType:> Block",
    "\tT:",      "\t\tObjectType:> TrialType", "\t\tLinks:> X",
    "\tU:",      "\t\tObjectType:> TrialType",
    "\tE:",      "\t\tObjectType:> Event", "\t\tLinks:> Bare",
    "\tDesk:",
    "\tTrash:",
};

// A link is stored twice: in the owner's list, such as G>>Blocks, and in the member's Links within
// the builder data. The tests therefore read forward lists with Values and owners with Data after
// each call, since a call that updated just one side would leave the tree contradicting itself.
class StructureObjectsTest : public tree_test::TreeTest {
 protected:
  // Tests that rename nothing may have no menu, so a null handle skips the removal.
  void TearDown() override {
    // Renaming the current experiment rebuilds the experiment menu.
    if (MenuHandle menu = GetMenuHandle(kExperimentMenuID)) {
      // The menu leaves the menu bar before its memory is released; disposing it first would leave
      // the bar holding a dead handle.
      DeleteMenu(kExperimentMenuID);
      DisposeMenu(menu);
    }
    TreeTest::TearDown();
  }
  // True when the path resolves, even if the attribute holds no tokens. That separates a deleted
  // attribute from an empty one.
  static bool Has(const std::string& path) { return Ref(path) != nullptr; }
};

// Flat owns X and Y directly, so NG is inserted between them: Flat>>Blocks X Y becomes
// Flat>>Groups NG and NG>>Blocks X Y, in the same order. The result 1 means the link was made.
TEST_F(StructureObjectsTest, AGroupGivenToAnExperimentWithBlocksTakesThemAll) {
  OpenTree(kLoose, "Flat");
  EXPECT_EQ(ConnectToExperiment(Ref("Flat"), Ref("NG"), W("Group")), 1);
  EXPECT_EQ(Values("Flat>>Groups"), (Strings{"NG"}));
  EXPECT_FALSE(Has("Flat>>Blocks"));
  EXPECT_EQ(Values("NG>>Blocks"), (Strings{"X", "Y"}));
  EXPECT_EQ(Data("X>>Links"), (Strings{"NG"}));
  EXPECT_EQ(Data("Y>>Links"), (Strings{"NG"}));
  EXPECT_EQ(Data("NG>>Links"), (Strings{"Flat"}));
  EXPECT_EQ(Data("Trash"), Strings{}) << "moved blocks never pass through the trash";
}

// ConnectToGroup also serves a block as owner. X holds T, so NB slips in between: T moves down to
// NB, and X ends up with Blocks in place of TrialTypes. T's single owner changes from X to NB
// accordingly.
TEST_F(StructureObjectsTest, ABlockGivenToABlockTakesItsTrialTypesAndMakesItASuperBlock) {
  OpenTree(kLoose, "Flat");
  EXPECT_EQ(ConnectToGroup(Ref("X"), Ref("NB"), W("Block")), 1);
  EXPECT_EQ(Values("NB>>TrialTypes"), (Strings{"T"}));
  EXPECT_FALSE(Has("X>>TrialTypes"));
  EXPECT_EQ(Values("X>>Blocks"), (Strings{"NB"}));
  EXPECT_EQ(Data("T>>Links"), (Strings{"NB"}));
  EXPECT_EQ(Data("NB>>Links"), (Strings{"X"}));
}

// Bare holds E with no level between. U becomes that level, taking E over, and the old Events
// attribute goes away instead of staying beside TrialTypes.
TEST_F(StructureObjectsTest, ATrialTypeGivenToAnExperimentWithoutLevelsTakesItsEvents) {
  OpenTree(kLoose, "Bare");
  EXPECT_EQ(ConnectToExperiment(Ref("Bare"), Ref("U"), W("TrialType")), 1);
  EXPECT_EQ(Values("Bare>>TrialTypes"), (Strings{"U"}));
  EXPECT_EQ(Values("U>>Events"), (Strings{"E"}));
  EXPECT_FALSE(Has("Bare>>Events"));
  EXPECT_EQ(Data("E>>Links"), (Strings{"U"}));
}

// An owner already using one level refuses an item of another with -1. The items are linked
// elsewhere in the tree, so even a half-done connection would show in one of the lists compared
// below.
TEST_F(StructureObjectsTest, AnOwnerRefusesWhatDoesNotFitItsLevelAndChangesNothing) {
  OpenTree(kTree);
  struct Case {
    const char* what;
    short (*connect)(EntryRef*, EntryRef*, char*);
    const char* owner;
    const char* item;
    const char* type;
  } cases[] = {
      {"a trial type to a group with blocks", ConnectToGroup, "G", "T1", "TrialType"},
      {"a block to an experiment with groups", ConnectToExperiment, "Exp", "B2", "Block"},
      {"an event to a block with trial types", ConnectToBlock, "B1", "E", "Event"},
  };
  // The tree is opened once for the three cases, and the lists are compared after each, so the
  // message names the case that first changed something.
  for (const Case& c : cases) {
    EXPECT_EQ(c.connect(Ref(c.owner), Ref(c.item), W(c.type)), -1) << c.what;
    EXPECT_EQ(Values("G>>Blocks"), (Strings{"B1", "B2"})) << c.what;
    EXPECT_EQ(Values("B1>>TrialTypes"), (Strings{"T1", "T2"})) << c.what;
    EXPECT_EQ(Values("Exp>>Groups"), (Strings{"G"})) << c.what;
    EXPECT_EQ(Data("T1>>Links"), (Strings{"B1"})) << c.what;
    EXPECT_EQ(Data("E>>Links"), (Strings{"T1"})) << c.what;
  }
  // A block that holds blocks cannot take the trial types of B1.
  EXPECT_EQ(CheckSuperBlockInsertion(Ref("B1"), Ref("G")), -1);
  // Refusal has to come before the move: T1 and T2 still belong to B1 and nothing has gone to the
  // trash.
  EXPECT_EQ(Values("B1>>TrialTypes"), (Strings{"T1", "T2"}));
  EXPECT_EQ(Data("Trash"), Strings{});
}

// An attribute without tokens doesn't count as a level in use. UsingAttrib answers 0 for it and
// deletes it as a side effect.
TEST_F(StructureObjectsTest, AnEmptyLevelAttributeIsDroppedAndTheNextRuleLinks) {
  OpenTree({"Experiments:: Exp", "Exp:: x", "G::", "\tBlocks:", "T:: x", "BuilderData::", "\tG:",
            "\t\tObjectType:> Group", "\tT:", "\t\tObjectType:> TrialType", "\tDesk:", "\tTrash:"});
  EXPECT_EQ(UsingAttrib(Ref("G"), W("Blocks")), 0);
  EXPECT_FALSE(Has("G>>Blocks")) << "an empty attribute is deleted";
  // With the attribute now gone, the answer is again 0, so asking twice is harmless.
  EXPECT_EQ(UsingAttrib(Ref("G"), W("Blocks")), 0);
  // Put the empty attribute back so that ConnectToGroup meets it itself. If it counted as a level,
  // G would refuse the trial type as a group with blocks does.
  AddAttribType(Ref("G"), "Blocks", 1);
  EXPECT_EQ(ConnectToGroup(Ref("G"), Ref("T"), W("TrialType")), 1);
  EXPECT_FALSE(Has("G>>Blocks"));
  EXPECT_EQ(Values("G>>TrialTypes"), (Strings{"T"}));
  EXPECT_EQ(Data("T>>Links"), (Strings{"G"}));
  EXPECT_EQ(UsingAttrib(Ref("G"), W("TrialTypes")), 1);
}

// B2 starts with trial types and no Blocks, while G already has a filled one, which covers both
// the creating and the keeping path.
TEST_F(StructureObjectsTest, InitialisingASuperBlockGivesItBlocksOnce) {
  OpenTree(kTree);
  InitSuperBlock(Ref("B2"));
  // Has proves that the attribute exists, and the next check that it holds no tokens.
  EXPECT_TRUE(Has("B2>>Blocks"));
  EXPECT_EQ(Values("B2>>Blocks"), Strings{});
  InitSuperBlock(Ref("G"));
  EXPECT_EQ(Values("G>>Blocks"), (Strings{"B1", "B2"})) << "an existing blocks attribute is kept";
}

// The name lives in several places: the entry itself, the Links of G, an attribute of Notes, the
// builder data record and the experiments list. Missing one would leave a reference to an
// experiment that no longer exists.
TEST_F(StructureObjectsTest, RenamingAnExperimentRenamesItsGroupsBackLinksAndItsNotes) {
  OpenTree(kTree);
  RenameExperiment(Ref("Exp"), W("Exp"), W("Study"));
  EXPECT_TRUE(Has("Study"));
  EXPECT_FALSE(Has("Exp"));
  EXPECT_EQ(Data("G>>Links"), (Strings{"Study"}));
  // The note's two tokens move to the new attribute name unchanged.
  EXPECT_EQ(Values("Notes>>Study"), (Strings{"first", "notes"}));
  EXPECT_FALSE(Has("Notes>>Exp"));
  EXPECT_EQ(Data("Study>>ObjectType"), (Strings{"Experiment"}));
  EXPECT_FALSE(Has("BuilderData>>Exp"));
  EXPECT_EQ(Values("Experiments"), (Strings{"Study"}));
}

// The list has to accept the new name before anything else is written. Otherwise G, the notes and
// the builder data could say Study while the entry is still Exp.
TEST_F(StructureObjectsTest, ARenameTheExperimentListRefusesChangesNothing) {
  Strings lines = kTree;
  lines[0] = "Elsewhere:: Exp";  // no experiments entry
  OpenTree(lines);
  RenameExperiment(Ref("Exp"), W("Exp"), W("Study"));
  EXPECT_TRUE(Has("Exp"));
  EXPECT_EQ(Data("G>>Links"), (Strings{"Exp"}));
  EXPECT_EQ(Values("Notes>>Exp"), (Strings{"first", "notes"}));
  EXPECT_TRUE(Has("BuilderData>>Exp"));
}

// Both renames work on one tree, so the second finds B1 owned by Main instead of G.
TEST_F(StructureObjectsTest, RenamingKeepsLinksAndBackLinksConsistent) {
  OpenTree(kTree);
  RenameGroup(Ref("G"), W("G"), W("Main"));
  EXPECT_EQ(Values("Exp>>Groups"), (Strings{"Main"}));
  EXPECT_EQ(Data("B1>>Links"), (Strings{"Main"}));
  EXPECT_EQ(Data("B2>>Links"), (Strings{"Main"}));
  EXPECT_EQ(Data("Groups In Script"), (Strings{"Main"}));

  ExtChangeBlockName(Ref("B1"), W("B1"), W("First"));
  // The new name takes the old one's position, so First still precedes B2.
  EXPECT_EQ(Values("Main>>Blocks"), (Strings{"First", "B2"}));
  EXPECT_EQ(Data("T1>>Links"), (Strings{"First"}));
  // T2 has two owners, and just the token for B1 is replaced.
  EXPECT_EQ(Data("T2>>Links"), (Strings{"First", "B2"}));
  EXPECT_EQ(Data("E>>Links"), (Strings{"T1"})) << "only what the block holds directly";
  EXPECT_TRUE(Has("First>>TrialTypes"));
  EXPECT_FALSE(Has("B1"));

}

// S sits in the middle of the chain G, S, B3, T. Its rename reaches one step up, to G's list, and
// one step down, to B3's owner; T names B3 and must stay as it is.
TEST_F(StructureObjectsTest, RenamingASuperBlockRenamesItsOwnersAndItsBlocksBackLinks) {
  OpenTree({"Experiments:: Exp", "Exp::", "\tGroups: G", "G::", "\tBlocks: S", "S::", "\tBlocks: B3",
            "B3::", "\tTrialTypes: T", "T:: x", "BuilderData::", "\tG:", "\t\tObjectType:> Group",
            "\t\tLinks:> Exp", "\tS:", "\t\tObjectType:> Block", "\t\tLinks:> G", "\tB3:",
            "\t\tObjectType:> Block", "\t\tLinks:> S", "\tT:", "\t\tObjectType:> TrialType", "\t\tLinks:> B3",
            "\t\"Blocks In Script\": S B3", "\tDesk:", "\tTrash:"});
  RenameSuperBlock(Ref("S"), W("S"), W("Sup"));
  EXPECT_EQ(Values("G>>Blocks"), (Strings{"Sup"}));
  EXPECT_EQ(Data("B3>>Links"), (Strings{"Sup"}));
  EXPECT_EQ(Data("T>>Links"), (Strings{"B3"}));
  EXPECT_EQ(Data("Blocks In Script"), (Strings{"Sup", "B3"}));
  EXPECT_EQ(Values("Sup>>Blocks"), (Strings{"B3"}));
}

}  // namespace
