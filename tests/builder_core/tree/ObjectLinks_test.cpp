// Connecting and dismissing objects, the trash and the desk.
#include "TreeFixture.h"
#include "builder_core/entry/BuilderUndo.h"

namespace {

using tree_test::Strings;
using ObjectLinksTest = tree_test::TreeTest;

// An experiment with one group G of two blocks; B1 holds T1, B2 holds T2;
// T1 holds the event E, which T2 links too.
const Strings kTree = {
    "Exp::",     "\tGroups: G",
    "G::",       "\tBlocks: B1 B2", "\t\tWeights:> 2 3",
    "B1::",      "\tTrialTypes: T1",
    "B2::",      "\tTrialTypes: T2",
    "B3:: x",
    "T1::",      "\tEvents: E",
    "T2::",      "\tEvents: E",
    "E:: x",
    "BuilderData::",
    "\tExp:",    "\t\tObjectType:> Experiment",
    "\tG:",      "\t\tObjectType:> Group", "\t\tLinks:> Exp",
    "\tB1:",     "\t\tObjectType:> Block", "\t\tLinks:> G",
    "\tB2:",     "\t\tObjectType:> Block", "\t\tLinks:> G",
    "\tB3:",     "\t\tObjectType:> Block", "\t\tOnDesk:> TRUE",
    "\tT1:",     "\t\tObjectType:> TrialType", "\t\tLinks:> B1",
    "\tT2:",     "\t\tObjectType:> TrialType", "\t\tLinks:> B2",
    "\tE:",      "\t\tObjectType:> Event", "\t\tLinks:> T1 T2",
    "\tDesk: B3",
    "\tTrash:",
    "\t\"Blocks In Script\": B1 B2 B3",
};

// Three lists move together here: the owner's Blocks, the Weights stored under it, and the Links
// in the block's builder data. The second half repeats the call to show that a refusal leaves all
// of them as they were.
TEST_F(ObjectLinksTest, ConnectingAppendsLinkWeightAndBackLinkOnce) {
  OpenTree(kTree);
  EXPECT_EQ(StandardConnectObject(Ref("G"), Ref("B3"), W("Blocks")), 1);
  EXPECT_EQ(Values("G>>Blocks"), (Strings{"B1", "B2", "B3"}));
  // The weights run parallel to the blocks, so the new third block gets a third weight, 1, behind
  // the given 2 and 3.
  EXPECT_EQ(Values("G>>Blocks>>Weights"), (Strings{"2", "3", "1"}));
  EXPECT_EQ(Data("B3>>Links"), (Strings{"G"}));
  EXPECT_EQ(Data("Desk"), Strings{}) << "linking takes it off the desk";
  EXPECT_EQ(Data("B3>>OnDesk"), (Strings{"false"}));

  // The lower-case name finds the same entry, and the message prints the name as stored. The call
  // returns 0, and neither a second B3 nor a fourth weight may appear below.
  EXPECT_EQ(StandardConnectObject(Ref("G"), Ref("b3"), W("Blocks")), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, "B3 is already linked to G.");
  EXPECT_EQ(Values("G>>Blocks"), (Strings{"B1", "B2", "B3"}));
  EXPECT_EQ(Values("G>>Blocks>>Weights"), (Strings{"2", "3", "1"}));
  EXPECT_EQ(Data("B3>>Links"), (Strings{"G"}));
}

TEST_F(ObjectLinksTest, ConnectingIntoItsOwnSubtreeIsRefused) {
  OpenTree(kTree);
  // G above B1: a super-block link from B1 down to G would close a loop.
  EXPECT_EQ(StandardConnectObject(Ref("B1"), Ref("G"), W("Blocks")), 0);
  // An object counts as lying below itself, so this is refused by the same rule and adds the
  // second message.
  EXPECT_EQ(StandardConnectObject(Ref("T1"), Ref("T1"), W("Events")), 0);
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].text, "G cannot be linked under B1, which lies below it or is itself.");
  // The refusal comes before anything is written: B1 had no Blocks attribute, and none is left
  // behind empty.
  EXPECT_EQ(Ref("B1>>Blocks"), nullptr);
  EXPECT_EQ(Data("G>>Links"), (Strings{"Exp"}));
  // T1 already hangs on B1, but B2 does not lie below T1, so sharing it closes no loop.
  EXPECT_EQ(StandardConnectObject(Ref("B2"), Ref("T1"), W("TrialTypes")), 1) << "a second owner is no loop";
}

TEST_F(ObjectLinksTest, InheritedDefinitionsComeFromTheFirstLinkedItem) {
  std::vector<std::string> lines = kTree;
  // The line must directly follow the record's own line to become part of it. The search compares
  // whole lines, so it finds the builder record and not the script entry, which is written with
  // two colons.
  lines.insert(std::find(lines.begin(), lines.end(), "\tB1:") + 1, "\t\tBlockAttribs:> Dur Text Duration ; Color");
  OpenTree(lines);
  ASSERT_EQ(Data("B1>>BlockAttribs"), (Strings{"Dur", "Text", "Duration", ";", "Color"}));
  ASSERT_EQ(StandardConnectObject(Ref("G"), Ref("B3"), W("Blocks")), 1);
  // B3 had no definitions and takes those of B1, the first block in the list. The last one, Color,
  // is a bare name in B1 but arrives with Text and Stimulus behind it.
  EXPECT_EQ(Data("B3>>BlockAttribs"), (Strings{"Dur", "Text", "Duration", ";", "Color", "Text", "Stimulus"}));
  // B2 has no Blocks yet, so E becomes the first item and there is no earlier one to copy from.
  // That E is an event does not stop the link.
  EXPECT_EQ(StandardConnectObject(Ref("B2"), Ref("E"), W("Blocks")), 1);
  EXPECT_EQ(Data("E>>BlockAttribs"), (Strings{"<none>"})) << "the first item of a list copies nothing";
  // G is already a group of Exp, so this is the refusal of a duplicate.
  ASSERT_EQ(StandardConnectObject(Ref("Exp"), Ref("G"), W("Groups")), 0);
  EXPECT_EQ(Data("G>>GroupAttribs"), (Strings{"<none>"})) << "a refused link copies nothing";
}

TEST_F(ObjectLinksTest, DismissingTheLastOwnerTrashesOrPutsOnTheDesk) {
  OpenTree(kTree);
  // The owners' own lists are the callers' to edit.
  KillATok(Ref("T1>>Events"), 0, 1);
  KillATok(Ref("T2>>Events"), 0, 1);
  // E has two owners. Taking T1 off leaves T2 in its Links, so it is no orphan and goes neither to
  // the trash nor to the desk.
  DismissObject(Ref("E"), W("T1"));
  EXPECT_EQ(Data("E>>Links"), (Strings{"T2"}));
  EXPECT_EQ(Data("Trash"), Strings{});
  // The switch decides where an object without owners ends up: with 1 it goes to the desk, with 0,
  // as set again below, to the trash.
  orphansToDesk = 1;
  DismissObject(Ref("E"), W("T2"));
  EXPECT_EQ(Data("Desk"), (Strings{"B3", "E"}));
  EXPECT_EQ(Data("E>>OnDesk"), (Strings{"true"}));
  orphansToDesk = 0;
  DismissObject(Ref("T1"), W("B1"));
  EXPECT_EQ(Data("Trash"), (Strings{"T1"}));
  EXPECT_EQ(Data("T1>>InTrash"), (Strings{"true"}));
  // T1 still exists as an entry, but an object in the trash does not count as here.
  EXPECT_EQ(ObjectStillHere(Ref("T1")), 0);
  EXPECT_EQ(ObjectStillHere(Ref("T2")), 1);
  // Item 9 follows the trash: it is enabled once something lies in it, and emptying the trash
  // disables it again.
  EXPECT_TRUE(IsMenuItemEnabled(buildMenu, 9));
}

TEST_F(ObjectLinksTest, RemovingAGroupTrashesItAndPutsItsBlocksOnTheDesk) {
  OpenTree(kTree);
  // Going in as 2, the switch comes back as 1, so the call changes this shared setting and does
  // not merely read it.
  orphansToDesk = 2;
  EXPECT_EQ(ObjectDeleteSelf(Ref("G"), W("Groups"), 1), 1);
  EXPECT_EQ(orphansToDesk, 1);
  EXPECT_EQ(Values("Exp>>Groups"), Strings{});
  // The removed group itself goes to the trash. Only the blocks it orphans go to the desk, behind
  // B3, which lay there already.
  EXPECT_EQ(Data("Trash"), (Strings{"G"}));
  EXPECT_EQ(Data("Desk"), (Strings{"B3", "B1", "B2"}));
  EXPECT_EQ(Values("G>>Blocks"), (Strings{"B1", "B2"})) << "the group keeps its own links";
  EXPECT_EQ(Data("T1>>Links"), (Strings{"B1"})) << "only what hung on the group moved";
}

TEST_F(ObjectLinksTest, TrashingDismissesWhatIsBelowAndRecoveringRelinksIt) {
  OpenTree(kTree);
  // Trashing works downwards by dismissing each child from its owner: T1 had only B1 and follows
  // it, while E loses T1 but still has T2.
  TrashBuilderEntry(Ref("B1"));
  EXPECT_EQ(Data("Trash"), (Strings{"B1", "T1"})) << "T1 hung only on B1";
  EXPECT_EQ(Data("E>>Links"), (Strings{"T2"})) << "E stays linked to T2";
  EXPECT_EQ(Data("E>>InTrash"), (Strings{"<none>"}));
  TrashBuilderEntry(Ref("B1"));
  EXPECT_EQ(Data("Trash"), (Strings{"B1", "T1"})) << "trashed once";

  // Choosing B1 in the Trash window.
  PutObjectOnDesk(Ref("B1"));
  EXPECT_EQ(Data("Trash"), Strings{});
  EXPECT_EQ(Data("Desk"), (Strings{"B3", "B1"}));
  EXPECT_EQ(Data("B1>>InTrash"), (Strings{"false"}));
  // T1 leaves the trash together with its owner. It is linked to B1 again, so the desk lists B1
  // alone and not T1.
  EXPECT_EQ(Data("T1>>InTrash"), (Strings{"false"}));
  EXPECT_EQ(Data("T1>>Links"), (Strings{"B1"}));
  // Relinking appends the owner, so the order is now T2 T1 where the script began with T1 T2.
  EXPECT_EQ(Data("E>>Links"), (Strings{"T2", "T1"}));
  PutObjectOnDesk(Ref("B1"));
  EXPECT_EQ(Data("Desk"), (Strings{"B3", "B1"})) << "listed on the desk once";
  RemoveFromDesk(Ref("B1"));
  EXPECT_EQ(Data("Desk"), (Strings{"B3"}));
}

TEST_F(ObjectLinksTest, ALoopOfLinksIsTrashedOnce) {
  // A and B list each other as blocks and as owners.
  OpenTree({"Exp:: x", "A::", "\tBlocks: B", "B::", "\tBlocks: A", "BuilderData::", "\tA:", "\t\tObjectType:> Block",
            "\t\tLinks:> B", "\tB:", "\t\tObjectType:> Block", "\t\tLinks:> A", "\tTrash:"});
  // Going down from A leads to B and from there back to A. The walk has to notice that A is
  // already being trashed, or it would not end.
  TrashBuilderEntry(Ref("A"));
  EXPECT_EQ(Data("Trash"), (Strings{"A", "B"}));
}

TEST_F(ObjectLinksTest, EmptyingTheTrashDeletesForGoodAndCannotBeUndone) {
  OpenTree(kTree);
  EntryRef* held = Ref("B3");
  // This extra hold keeps the entry's memory valid after the trash is emptied, so that the pointer
  // can still be asked about. TrashRef gives it back below.
  UntrashRef(held);  // as a window holds its object
  TrashBuilderEntry(Ref("B3"));
  EXPECT_EQ(ObjectStillHere(held), 0);
  EXPECT_TRUE(IsMenuItemEnabled(buildMenu, 9));
  // The menu handle only serves as a non-null value here. The check for nullptr further down then
  // proves that emptying the trash dropped the pending undo.
  undo_dial = reinterpret_cast<DialogPtr>(buildMenu);
  undo_action_set = 1;
  EmptyBuilderTrash();
  // The block has to vanish from three places: the script, its builder record, and the list of
  // blocks in the script.
  EXPECT_EQ(Ref("B3"), nullptr);
  EXPECT_EQ(Ref("BuilderData>>B3"), nullptr);
  EXPECT_EQ(Data("Blocks In Script"), (Strings{"B1", "B2"}));
  EXPECT_EQ(Data("Trash"), Strings{});
  EXPECT_FALSE(IsMenuItemEnabled(buildMenu, 9));
  EXPECT_EQ(undo_dial, nullptr);
  EXPECT_EQ(ObjectStillHere(held), 0) << "deleted";
  TrashRef(held);
  // Working out the item's state afresh must agree with the empty trash and not enable it again.
  SetTrashItemEnable();
  EXPECT_FALSE(IsMenuItemEnabled(buildMenu, 9));
}

TEST_F(ObjectLinksTest, MovingLinksDown) {
  OpenTree(kTree);
  EXPECT_EQ(MoveLinksDown(Ref("G"), Ref("B3"), W("Blocks"), nullptr), 1);
  // Once the blocks have moved, the emptied attribute is removed from G altogether. The blocks'
  // back links change from G to B3, and on the way none of them is taken for an orphan.
  EXPECT_EQ(Ref("G>>Blocks"), nullptr);
  EXPECT_EQ(Values("B3>>Blocks"), (Strings{"B1", "B2"}));
  EXPECT_EQ(Data("B1>>Links"), (Strings{"B3"}));
  EXPECT_EQ(Data("Trash"), Strings{});

  // The callback is passed as a plain function pointer, so the lambda cannot capture anything. A
  // static variable can be used without a capture.
  static int calls;
  calls = 0;  // counted afresh on every run of the test
  // The first call is accepted and the second refused, so with two blocks to move the refusal
  // comes partway through.
  auto refuse = [](EntryRef*, EntryRef*, char*) -> short { return ++calls == 2 ? 0 : 1; };
  EXPECT_EQ(MoveLinksDown(Ref("B3"), Ref("G"), W("Blocks"), refuse), 0);
  EXPECT_NE(Ref("B3>>Blocks"), nullptr) << "a refusal keeps the attribute";
}

}  // namespace
