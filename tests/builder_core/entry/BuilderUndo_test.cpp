// The builder's one undo step: its menu text, nesting, empty and cancelled
// steps, and which window it belongs to.
#include "BuilderTestSupport.h"
#include "script/edit/EditInterface.h"
#include "toolkit/dialogs/TextUndo.h"

namespace {

// Drives the undo bracket by hand: a test opens a script, starts a step for a window under a name,
// edits, closes the bracket, then compares the menu text and the list. The two window pointers are
// made-up addresses, so they serve as identities to compare and must never be dereferenced. The
// step and undo_changes are globals that outlive a bracket, so an expectation depends on the calls
// before it in the same test.
struct BuilderUndoTest : BuilderTest {
  static std::string MenuText(DialogPtr dial) {
    // Room for a length byte and 31 characters; the longest text expected here, "Undo Move Level",
    // has 15.
    unsigned char text[32];
    CanScriptUndo(dial, text);
    return PString(text);
  }
  static void Add(const char* path, const char* value) {
    // The copy gives AddATok a writable buffer, which the literal behind `value` is not.
    std::string v = value;
    AddATok(Ref(path), -1, 1, v.data());
  }
  DialogPtr mine = reinterpret_cast<DialogPtr>(intptr_t{0x100});
  DialogPtr other = reinterpret_cast<DialogPtr>(intptr_t{0x200});
};

TEST_F(BuilderUndoTest, ANamedStepTogglesBetweenUndoAndRedo) {
  OpenLines({"L:: a"});
  StartScriptUndoable(mine, "Paste");
  Add("L", "b");
  EndScriptUndoable();
  EXPECT_EQ(MenuText(mine), "Undo Paste");
  DoScriptUndo(mine);
  EXPECT_EQ(Values("L"), (Strings{"a"}));
  EXPECT_EQ(MenuText(mine), "Redo Paste");
  DoScriptUndo(mine);
  EXPECT_EQ(Values("L"), (Strings{"a", "b"}));
  EXPECT_EQ(MenuText(mine), "Undo Paste");
  EXPECT_EQ(CanScriptUndo(other, nullptr), 0);
  EXPECT_EQ(MenuText(other), "Undo") << "another window has no step";

  // A step without a name shows the bare "Undo", the same text as a window with no step, so the
  // text alone cannot tell the two apart.
  StartScriptUndoable(mine, nullptr);
  Add("L", "c");
  EndScriptUndoable();
  EXPECT_EQ(MenuText(mine), "Undo");
}

TEST_F(BuilderUndoTest, AnEmptyOrCancelledStepKeepsThePreviousOne) {
  OpenLines({"L:: a"});
  StartScriptUndoable(mine, "Clear");
  Add("L", "b");
  EndScriptUndoable();
  // Undone first, so that the state to be kept is "Redo Clear" and the redo side is tested along
  // with the name.
  DoScriptUndo(mine);
  StartScriptUndoable(other, "Nothing");
  EndScriptUndoable();
  EXPECT_EQ(MenuText(mine), "Redo Clear") << "window, name and redo state stay";
  // This bracket does change the list, unlike the empty one above, so it is the cancel that keeps
  // the old step.
  StartScriptUndoable(other, "Create");
  Add("L", "x");
  CancelScriptUndoable();
  EXPECT_EQ(Values("L"), (Strings{"a", "x"})) << "a cancelled step keeps its edits";
  EXPECT_EQ(MenuText(mine), "Redo Clear");
}

TEST_F(BuilderUndoTest, AnInnerBracketJoinsTheOuterStep) {
  OpenLines({"L:: a"});
  StartScriptUndoable(mine, "Move Level");
  Add("L", "b");
  StartScriptUndoable(other, "Inner");
  // Neither the inner window nor an inner name reaches the menu: the step stays with `mine` as
  // "Undo Move Level".
  DefineScriptUndo("Renamed");
  Add("L", "c");
  EndScriptUndoable();
  EXPECT_EQ(CanScriptUndo(mine, nullptr), 0) << "the inner close makes no step";
  Add("L", "d");
  EndScriptUndoable();
  EXPECT_EQ(MenuText(mine), "Undo Move Level");
  DoScriptUndo(mine);
  EXPECT_EQ(Values("L"), (Strings{"a"})) << "one step takes all three back";
  EXPECT_EQ(undo_ignore, 0);
}

TEST_F(BuilderUndoTest, ANewStepEndsTheOtherUndosAndAnUnmatchedCloseIsReported) {
  OpenLines({"L:: a"});
  DialogPtr text = reinterpret_cast<DialogPtr>(intptr_t{0x300});
  undo_dialog = text;
  StartScriptUndoable(mine, "Clear");
  EndScriptUndoable();
  EXPECT_EQ(undo_dialog, text) << "an empty step leaves the dialogs' text undo";
  StartScriptUndoable(mine, "Clear");
  Add("L", "b");
  EndScriptUndoable();
  EXPECT_EQ(undo_dialog, nullptr) << "a step that changed something ends it";

  // Checked first, so that the two messages counted below can only come from the two unmatched
  // closes.
  EXPECT_EQ(Messages(), "");
  EndScriptUndoable();
  CancelScriptUndoable();
  EXPECT_EQ(seen().size(), 2u) << "each close without its open is reported";
  EXPECT_EQ(MenuText(mine), "Undo Clear") << "and changes nothing";
}

TEST_F(BuilderUndoTest, NamingLateAndForgetting) {
  OpenLines({"L:: a"});
  StartScriptUndoable(mine, nullptr);
  DefineScriptUndo("Connect");
  Add("L", "b");
  EndScriptUndoable();
  EXPECT_EQ(MenuText(mine), "Undo Connect");
  ClearScriptUndo();
  EXPECT_EQ(CanScriptUndo(mine, nullptr), 0);
  EXPECT_EQ(Values("L"), (Strings{"a", "b"})) << "forgetting takes nothing back";
}

}  // namespace

namespace {

// A list read outside any step loses the names that a step left dangling;
// undoing that step brings back the entry and its names in the list with
// it, and the redo takes both again.
TEST_F(BuilderUndoTest, ARepairAfterAStepIsUndoneWithTheStep) {
  OpenLines({"L:: A B C", "A:: 1", "B:: 2", "C:: 3"});
  StartScriptUndoable(mine, "Clear");
  // The deletion leaves the name B dangling in L; the next read of the list drops it.
  DeleteEntry(const_cast<char*>("B"));
  EndScriptUndoable();
  SInt16 n = 0;
  FreeToks(GetBuilderRefsWithVersions(Ref("L"), &n, nullptr), n);
  ASSERT_EQ(Values("L"), (Strings{"A", "C"}));
  EXPECT_EQ(MenuText(mine), "Undo Clear");
  DoScriptUndo(mine);
  EXPECT_EQ(Values("L"), (Strings{"A", "B", "C"}));
  EXPECT_EQ(Values("B"), (Strings{"2"}));
  DoScriptUndo(mine);
  EXPECT_EQ(Values("L"), (Strings{"A", "C"}));
  EXPECT_EQ(Ref("B"), nullptr);

  // After an undo the record redoes: a repair then is no part of it.
  DoScriptUndo(mine);
  ASSERT_NE(undo_changes.list, nullptr);
  // Taken before the second repair: L then goes from A B C to B C while this count must not move.
  const SInt16 redoing = undo_changes.list->count;
  DeleteEntry(const_cast<char*>("A"));
  FreeToks(GetBuilderRefsWithVersions(Ref("L"), &n, nullptr), n);
  EXPECT_EQ(Values("L"), (Strings{"B", "C"}));
  EXPECT_EQ(undo_changes.list->count, redoing);
}

}  // namespace
