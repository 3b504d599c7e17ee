// Clicks in the graphic layout: selecting with and without Shift, double
// clicks opening editors (with the caution past three), the pending
// Option-click, moves and drops on the trash, box selection and the arrow
// keys' weighted walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "LayoutEditFixture.h"
#include "builder_core/entry/ObjectKinds.h"
#include "editor/live/ScriptEditorHooks.h"
#include "toolkit/text/MentovaTextEdit.h"
#include "script/read/ScriptFiles.h"
#include "editor/windows/EditorWindows.h"
#include "shell/startup/ShellGlobals.h"

namespace {

using layout_edit_test::Move;
using NameList = std::vector<std::string>;

class LayoutClicksTest : public layout_edit_test::LayoutEditTest {
 protected:
  // Takes the names by value and returns them in order, so that two selections can be compared
  // whatever order the items come in.
  static NameList Sorted(NameList names) {
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(LayoutClicksTest, AClickSelectsAloneAndShiftTogglesOnlyTheItem) {
  OpenExperiment();
  struct Case {
    NameList before;
    const char* clicked;
    EventModifiers modifiers;
    NameList after;
  };
  // A plain click on an item that is already selected keeps the others, as in the fourth case; on
  // an unselected one it starts a new selection. Shift adds or removes the clicked item and leaves
  // the rest.
  const Case cases[] = {
      {{"G1", "G2"}, "B1", 0, {"B1"}},
      {{"G1"}, "G2", shiftKey, {"G1", "G2"}},
      {{"G1", "G2"}, "G2", shiftKey, {"G1"}},
      {{"G1", "G2"}, "G1", 0, {"G1", "G2"}},
      {{"G1", "Trash"}, "B1", 0, {"B1"}},
  };
  for (const Case& c : cases) {
    SelectOnly(c.before);
    // Lets the double-click time run out, so that this press is not paired with the one in the
    // case before.
    clock_test::AdvanceTicks(GetDblTime() + 1);
    Press(IconOf(c.clicked), c.modifiers);
    EXPECT_EQ(Sorted(Selected()), Sorted(c.after)) << c.clicked;
  }
}

TEST_F(LayoutClicksTest, ADoubleClickOpensEverySelectedEditorAfterTheCautionPastThree) {
  OpenExperiment({"G3"});
  SelectOnly({"G1", "G2"});
  Press(IconOf("G1"));
  EXPECT_TRUE(OtherWindows().empty()) << "one click opens nothing";
  // No time has passed since the first press, so this one makes it a double click, and it opens
  // both selected items, not just the one clicked.
  Press(IconOf("G1"));
  EXPECT_EQ(OtherWindows().size(), 2u) << "both groups' windows";
  EXPECT_TRUE(messages().empty());
  CloseOthers();

  struct Case {
    short answer;
    size_t windows;
  };
  // Four selected items bring up the caution. Cancel opens none of them, while OK opens all four.
  for (const Case c : {Case{MSG_CANCEL, 0}, Case{MSG_OK, 4}}) {
    messages().clear();
    answer() = c.answer;
    SelectOnly({"G1", "G2", "G3", "B1"});
    clock_test::AdvanceTicks(GetDblTime() + 1);
    Press(IconOf("G2"));
    Press(IconOf("G2"));
    ASSERT_EQ(messages().size(), 1u);
    char text[256];
    std::snprintf(text, sizeof text, BuilderString(_msg_SURE_OPEN_N_WINDS), 4);
    EXPECT_EQ(messages()[0], text);
    EXPECT_EQ(OtherWindows().size(), c.windows);
  }
}

// An editor's opening may read the layout again, which frees its items;
// the opening goes on from what it took before the first open.
namespace reread {
int opened = 0;
void OpenAndReread(EntryRef*, HierRec*, SInt32) {
  ++opened;
  ReadLayoutInformation(0, 1, 0);
}
// Closes the layout from inside the opening loop, after which the loop has to stop.
void OpenAndClose(EntryRef*, HierRec*, SInt32) {
  ++opened;
  CloseGraphicLayoutWindow(GetDialogWindow(graphic));
}
}  // namespace reread

TEST_F(LayoutClicksTest, OpeningGoesOnAfterAnEditorReadsTheLayoutAndStopsWhenItCloses) {
  OpenExperiment();
  ObjectWindowRec& groups = objProcRecs[0];
  ASSERT_EQ(groups.icon, kGroupIcon);
  // The open procedure sits in a global table, so it is kept here and put back after the last
  // case.
  const ObjOpenProc saved = groups.OpenProc;
  struct Case {
    ObjOpenProc proc;
    int opened;
    bool open;
  };
  // With a reread, both groups still get opened and the result is 1. When the first open closes
  // the window, the second group is not opened and the result is 0.
  for (const Case c : {Case{reread::OpenAndReread, 2, true}, Case{reread::OpenAndClose, 1, false}}) {
    if (!graphic) OpenGraphicLayout();
    groups.OpenProc = c.proc;
    reread::opened = 0;
    SelectOnly({"G1", "G2"});
    EXPECT_EQ(OpenSelectedItem(), c.open ? 1 : 0);
    EXPECT_EQ(reread::opened, c.opened);
    EXPECT_EQ(graphic != nullptr, c.open);
  }
  groups.OpenProc = saved;
}

TEST_F(LayoutClicksTest, AnOptionClickSelectsTheSubtreeOnceTheDoubleClickTimeIsOver) {
  OpenExperiment();
  SelectOnly({});
  Press(IconOf("G1"), optionKey);
  // The click notes the index of its item and waits, since a second press could still turn it into
  // a double click.
  EXPECT_EQ(option_click_which, Item("G1")->index);
  // Idling before the time is over must not widen the selection; once it is over, the same call
  // adds B1 and T, which hang below G1.
  Idle();
  EXPECT_EQ(Selected(), NameList{"G1"});
  clock_test::AdvanceTicks(GetDblTime() + 1);
  Idle();
  EXPECT_EQ(Sorted(Selected()), Sorted({"G1", "B1", "T"}));
  // The next click forgets a pending one.
  Press(IconOf("G2"), optionKey);
  Press(IconOf("E"));
  // A value of -1 means that no Option-click is waiting.
  EXPECT_EQ(option_click_which, -1);
}

TEST_F(LayoutClicksTest, MovesWriteTheOffsetAndADropOnTheTrashTrashes) {
  struct Case {
    const char* name;
    short vert;
    bool trashSelected;
    bool toTrash;
    const char* step;
    short dh, dv;  // expected change of the sibling and level axes
  };
  // The drag is 30 across and 20 down. Positions keep the sibling axis in h and the level axis in
  // v, so the vertical display swaps them: 30 across becomes 30 in v. If the trash is itself part
  // of the selection, the drop counts as a move and trashes nothing.
  const Case cases[] = {
      {"plain move", 0, false, false, "Undo Move", 30, 20},
      {"vertical display", 1, false, false, "Undo Move", 20, 30},
      {"onto the trash", 0, false, true, "Undo Trash", 0, 0},
      {"onto the trash while it is selected", 0, true, true, "Undo Move", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The direction is set before the layout opens, and each case closes it again, so no case
    // works with the display of the one before.
    options.displayVert = c.vert;
    OpenExperiment();
    SelectOnly(c.trashSelected ? NameList{"G2", "Trash"} : NameList{"G2"});
    clock_test::AdvanceTicks(GetDblTime() + 1);  // no double click with the case before
    const Point before = Item("G2")->position;
    const Point from = IconOf("G2");
    const Point to = c.toTrash ? IconOf("Trash") : Offset(from, 30, 20);
    // A first step of 3 pixels comes before the jump to the target, and the button goes up after
    // both.
    Press(from, 0, {{Offset(from, 3, 3), 2}, {to, 4}}, 6);
    EXPECT_EQ(layout_test::UndoMenuText(), c.step);
    const bool trashed = Values("BuilderData>>Trash") == edit_test::Strings{"G2"};
    EXPECT_EQ(trashed, c.toTrash && !c.trashSelected);
    if (!c.toTrash) {
      EXPECT_EQ(Item("G2")->position.h - before.h, c.dh);
      EXPECT_EQ(Item("G2")->position.v - before.v, c.dv);
      // The stored position must agree with the item in memory, sibling axis first.
      EXPECT_EQ(Position("G2"), (edit_test::Strings{std::to_string(Item("G2")->position.h),
                                                     std::to_string(Item("G2")->position.v)}));
    }
    CloseGraphicLayoutWindow(GetDialogWindow(graphic));
    ClearScriptUndo();
  }
}

TEST_F(LayoutClicksTest, ADragReleasedOutsideTheAreaChangesNothing) {
  OpenExperiment();
  SelectOnly({"G2"});
  const std::string before = Text();
  const std::string step = layout_test::UndoMenuText();
  clock_test::AdvanceTicks(GetDblTime() + 1);
  const Point from = IconOf("G2");
  const Rect area = LayoutArea();
  // The point is 5 pixels below the layout area but keeps the icon's horizontal place, so just the
  // bottom edge is crossed.
  const Point outside{static_cast<short>(area.bottom + 5), from.h};
  Press(from, 0, {{Offset(from, 4, 4), 2}, {outside, 4}}, 6);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(layout_test::UndoMenuText(), step) << "no step was made";
}

TEST_F(LayoutClicksTest, ABoxSelectsWhatItMeetsAndAcrossNothingLeavesTheArrow) {
  OpenExperiment();
  const Rect area = LayoutArea();
  // Across G1 and G2.
  const Point g1 = IconOf("G1"), g2 = IconOf("G2");
  // The box starts 12 pixels above and left of the smaller coordinates of both icons, so the press
  // misses them, and it ends just past the larger ones. This works whichever way the two groups
  // lie.
  const Point start{static_cast<short>(std::min(g1.v, g2.v) - 12), static_cast<short>(std::min(g1.h, g2.h) - 12)};
  const Point end{static_cast<short>(std::max(g1.v, g2.v) + 2), static_cast<short>(std::max(g1.h, g2.h) + 2)};
  ASSERT_TRUE(Selected().empty());
  Press(start, 0, {{Offset(start, 5, 5), 2}, {end, 4}}, 6);
  EXPECT_EQ(Sorted(Selected()), Sorted({"G1", "G2"}));
  // Across nothing, with another tool chosen.
  p->palette_active = kScissorsTool;
  p->use_special_cursor = 0;
  const Point empty{static_cast<short>(area.bottom - 40), static_cast<short>(area.left + 3)};
  // The six items are the experiment, two groups, the block, the trial type and the trash.
  ASSERT_EQ(layout->count(), 6);
  // A small drag near the lower left corner meets no item. It clears the selection and also puts
  // the arrow tool back in place of the scissors.
  Press(empty, 0, {{Offset(empty, 2, 2), 2}, {Offset(empty, 6, 6), 4}}, 6);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(p->palette_active, kArrowTool);
}

TEST_F(LayoutClicksTest, ArrowKeysWalkToTheNearestByWeightAndTiesGoToTheWalkFirst) {
  options.fixedTrashCan = 1;  // the trash far off in its box
  OpenLines({"E::", "\tGroups: G1 G2", "G1::", "\tBlocks: B1", "G2:: 1", "B1::", "\tTrialTypes: T", "T:: 1"});
  Mark("E", "Experiment");
  Mark("G1", "Group", {"E"});
  Mark("G2", "Group", {"E"});
  Mark("B1", "Block", {"G1"});
  Mark("T", "TrialType", {"B1"});
  // Sibling axis first, then the level axis.
  Data("E", "LayoutPos", {"100", "100"});
  Data("G1", "LayoutPos", {"60", "140"});
  Data("G2", "LayoutPos", {"140", "140"});
  Data("B1", "LayoutPos", {"20", "100"});
  Data("T", "LayoutPos", {"180", "100"});
  OpenGraphicLayout();
  ASSERT_NE(graphic, nullptr);
  struct Case {
    const char* from;
    char key;
    const char* to;
  };
  // Codes 28 to 31 are the left, right, up and down arrows. A candidate must lie on the key's
  // side; its weight is the distance along that axis plus twice the distance across it, and the
  // smallest weight wins.
  const Case cases[] = {
      {"E", 28, "B1"},  // 80 against G1's 40 + 2 * 40
      {"E", 29, "T"},   // 80 against G2's 120
      {"G1", 30, "E"},  // E and B1 both 2 * 40 + 40: E comes first
      {"E", 31, "G1"},  // G1 and G2 tie: G1 comes first
      {"T", 29, "Trash"},  // only the trash, in its box, lies further right
  };
  for (const Case& c : cases) {
    SelectOnly({c.from});
    Key(c.key);
    EXPECT_EQ(Selected(), NameList{c.to}) << c.from << " key " << int(c.key);
  }
  SelectOnly({});
  // With no item to start from, the key picks item 0 whatever its direction.
  Key(31);
  EXPECT_EQ(Selected(), NameList{layout->at(0)->name}) << "nothing selected: item 0";
}

// With `interactiveScroll` the live script window follows the arrow keys:
// the newly selected object's entry is selected there.
TEST_F(LayoutClicksTest, WithInteractiveScrollAnArrowKeySelectsTheEntryInTheLiveWindow) {
  OpenExperiment();
  FileRec rec = Rec("main.txt");
  loadedState = script_loaded;
  // Switched on before the editor is opened, as the window then becomes the live script window,
  // which the next lines check.
  options.interactiveEdit = 1;
  WindowPtr live = OpenEditor(&rec, E_STANDARD, 0, 0);
  ASSERT_NE(live, nullptr);
  ASSERT_EQ(scriptWind, live);
  options.interactiveScroll = 1;
  SelectOnly({"G1"});
  // The down arrow goes from G1 to B1, and the live window has to follow with its own selection.
  Key(31);
  ASSERT_EQ(Selected(), NameList{"B1"});
  MTEHandle te = EditorText(live);
  // The text is built from the handle with an explicit length, so it does not depend on a closing
  // NUL.
  const std::string text(*reinterpret_cast<Handle>(MTEGetText(te)), static_cast<size_t>(MTELength(te)));
  const std::string chosen = text.substr(static_cast<size_t>(MTESelStart(te)),
                                         static_cast<size_t>(MTESelEnd(te) - MTESelStart(te)));
  // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
  // the selection begins with the entry's name.
  EXPECT_EQ(chosen.rfind("B1::", 0), 0u) << chosen;
  configDirty = 0;
  CloseEditor(live);
  // The window is gone, so the global pointer to it is cleared, and the load state and option are
  // reset for the tests that follow.
  scriptWind = nullptr;
  loadedState = none_loaded;
  options.interactiveEdit = 0;
}

}  // namespace
