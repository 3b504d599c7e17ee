// The experiment window: the current group's mark, the assignment mode and
// its entry, adding and removing groups, and committing a typed name.
#include "builder_layout/structure/ExperimentWindow.h"

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_layout/structure/BlockListWindow.h"
#include "foundations/messages/StringConstants.h"
#include "platform/screen/GoldenImage.h"
#include "script/edit/EditInterface.h"
#include "shell/events/EventLoop.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/services/ShellServices.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;

// current becomes the Current line under Groups, and an empty string leaves that line out.
// groupingLines belongs to the SubjectNumAndGroup entry, so it has to follow that heading at the
// very end; it is ignored when grouping is false.
Strings GroupedLines(const std::string& current, bool grouping, const std::string& groupingLines = "") {
  Strings lines = {"Experiments:: Exp", "Exp::", "\tGroups: G1 G2"};
  if (!current.empty()) lines.push_back("\t\tCurrent:> " + current);
  for (const char* l : {"G1::", "\tBlocks:", "G2::", "\tBlocks:", "BuilderData::", "\tExp:",
                        "\t\tObjectType:> Experiment", "\tG1:", "\t\tObjectType:> Group", "\t\tLinks:> Exp", "\tG2:",
                        "\t\tObjectType:> Group", "\t\tLinks:> Exp", "\t\"Groups In Script\": G1 G2", "\tDesk:",
                        "\tTrash:"})
    lines.push_back(l);
  if (grouping) {
    lines.push_back("SubjectNumAndGroup::");
    if (!groupingLines.empty()) lines.push_back(groupingLines);
  }
  return lines;
}

class ExperimentWindowTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    options = OptionRecord{};
  }
  void TearDown() override {
    ClearScriptUndo();
    if (GroupWindow()) CloseGroupWindow(GetDialogFromWindow(GroupWindow()));
    std::vector<WindowPtr> open;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) open.push_back(w);
    for (WindowPtr w : open)
      if (GetBlockListRecord(w)) CloseBlockListWindow(w);
    // SetUp makes no Experiment menu, so one is taken down only if something put it in the menu
    // bar during the test.
    if (MenuHandle menu = GetMenuHandle(kExperimentMenuID)) {
      DeleteMenu(kExperimentMenuID);
      DisposeMenu(menu);
    }
    CurrentInChange = 0;
    currentExperimentName[0] = 0;
    BuilderWindowTest::TearDown();
  }
  // OpenGroupWindow is given no experiment name, so the globals for the current experiment have to
  // be set before the call.
  WindowPtr Open(const Strings& lines) {
    OpenLines(lines);
    CurrentInChange = 1;
    std::strcpy(currentExperimentName, "Exp");
    OpenGroupWindow(nullptr);
    return GroupWindow();
  }
  static std::string Cell0(short row) {
    char bytes[300];
    short len = sizeof bytes;
    LGetCell(bytes, &len, Cell{row, 0}, GroupListHandle());
    return std::string(bytes, static_cast<size_t>(len));
  }
  static void SetText(WindowPtr w, short item, const char* text) {
    Str255 p;
    p[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(p + 1, text, p[0]);
    SetDItemText(GetDialogFromWindow(w), item, p);
  }
  void Drain() {
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
};

TEST_F(ExperimentWindowTest, TheCurrentGroupIsMarkedFromItsNumber) {
  // A number n marks row n - 1: 2 gives row 1, while 0 and -3 give -1 and -4, which match no row.
  // 5 lies beyond the two groups and falls back to row 0, as do text and a missing line.
  const struct {
    const char* current;
    short row;
  } cases[] = {{"2", 1}, {"5", 0}, {"abc", 0}, {"", 0}, {"0", -1}, {"-3", -4}};
  for (const auto& c : cases) {
    WindowPtr w = Open(GroupedLines(c.current, false));
    ASSERT_NE(w, nullptr) << c.current;
    EXPECT_EQ(CurrentGroupRow(), c.row) << c.current;
    // The marked row starts with the byte 1. For a negative expected row the comparison is false
    // for both rows, so the test also demands that neither is marked.
    for (short row = 0; row < 2; row++)
      EXPECT_EQ(Cell0(row)[0] == '\x01', row == c.row) << c.current << " row " << row;
    CloseGroupWindow(GetDialogFromWindow(w));
  }
}

TEST_F(ExperimentWindowTest, TheModeToggleWritesAutoGroupAndAddsADialogWhenNoneIsGiven) {
  struct Case {
    // Function, DCOD and Dialog each count as a given way to assign, so going back to automatic
    // adds a Dialog line only in the empty case.
    const char* lines;
    bool addsDialog;
  } cases[] = {{"", true}, {"\tFunction: F", false}, {"\tDCOD: D", false}, {"\tDialog: Other", false}};
  for (const Case& c : cases) {
    WindowPtr w = Open(GroupedLines("", true, c.lines));
    ASSERT_EQ(GroupMode(), 0) << "an entry without AutoGroup assigns automatically";
    // The mode starts as automatic, so the first toggle stores the false word and the second the
    // true word.
    TryChangeManualGroup();
    EXPECT_EQ(Values("SubjectNumAndGroup>>AutoGroup"), (Strings{GlobalString(sc_FALSE_WORD)})) << c.lines;
    // The expectation is worked out from the case itself: Dialog may exist at this point only if
    // the script already had it.
    EXPECT_EQ(Ref("SubjectNumAndGroup>>Dialog") != nullptr, std::string(c.lines).find("Dialog") != std::string::npos)
        << "no dialog added going manual";
    TryChangeManualGroup();
    EXPECT_EQ(Values("SubjectNumAndGroup>>AutoGroup"), (Strings{GlobalString(sc_TRUE_WORD)})) << c.lines;
    if (c.addsDialog) {
      EXPECT_EQ(Values("SubjectNumAndGroup>>Dialog"), (Strings{"SubjectNumAndGroup"}));
    }
    CloseGroupWindow(GetDialogFromWindow(w));
  }
}

TEST_F(ExperimentWindowTest, WithoutTheGroupingEntryTheToggleIsRefused) {
  WindowPtr w = Open(GroupedLines("", false));
  ASSERT_NE(w, nullptr);
  // -1 stands for a missing SubjectNumAndGroup entry. The toggle then reports one message naming
  // it and does not create it.
  EXPECT_EQ(GroupMode(), -1);
  const size_t before = seen().size();
  TryChangeManualGroup();
  ASSERT_EQ(seen().size(), before + 1);
  EXPECT_NE(seen().back().text.find("SubjectNumAndGroup"), std::string::npos);
  EXPECT_EQ(GroupMode(), -1);
  EXPECT_EQ(Ref("SubjectNumAndGroup"), nullptr);
}

TEST_F(ExperimentWindowTest, ATypedNameCommitsAfterThePause) {
  WindowPtr w = Open(GroupedLines("", false));
  SetText(w, grp_Name, "Study");
  // GroupEdit is not told which item changed, so the name field is made the active one first.
  SetActiveInDialog(GetDialogFromWindow(w), grp_Name);
  GroupEdit(w, edit_Changed, 0);
  // At 60 ticks a second this is 3 seconds, too short for the commit; with the next 2 it is due.
  clock_test::AdvanceTicks(60 * 3);
  GroupBackground(w);
  EXPECT_NE(Ref("Exp"), nullptr) << "not before the pause";
  clock_test::AdvanceTicks(60 * 2);
  GroupBackground(w);
  EXPECT_EQ(Ref("Exp"), nullptr);
  EXPECT_NE(Ref("Study"), nullptr);
  Str255 title;
  GetWTitle(w, title);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Experiment: Study");
}

TEST_F(ExperimentWindowTest, TheTitleShowsTheNameTheExperimentGot) {
  WindowPtr w = Open(GroupedLines("", false));
  const std::string longName(45, 'L');
  // The typed name has 45 characters, 6 more than are kept. The title has to be made from the
  // stored name and not from the typed text, or the two would differ.
  SetText(w, grp_Name, longName.c_str());
  DoChangeGroupListName(GetDialogFromWindow(w));
  Str255 title;
  GetWTitle(w, title);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Experiment: " + longName.substr(0, 39))
      << "the list keeps 39 characters, and so does the title";
  EXPECT_NE(Ref(longName.substr(0, 39)), nullptr);
}

TEST_F(ExperimentWindowTest, GroupsAreAddedAndRemoved) {
  WindowPtr w = Open(GroupedLines("", false));
  AddGroupToExperiment(1);
  EXPECT_EQ(Values("Exp>>Groups").size(), 3u);
  // The list is read again so that the new group has a row. Then row 0 is selected and row 2
  // deselected, so that only G1 is removed.
  RereadGroupInfo(GetDialogFromWindow(w), 0);
  LSetSelect(true, Cell{0, 0}, GroupListHandle());
  LSetSelect(false, Cell{2, 0}, GroupListHandle());
  RemoveGroupFromExperiment(GroupListHandle());
  EXPECT_EQ(Values("Exp>>Groups")[0], "G2");
  // Exp held G1's only link, so removing the group there sends it to the trash.
  EXPECT_EQ(Values("BuilderData>>Trash"), (Strings{"G1"}));
  ShowWindow(w);
  SelectWindow(w);
  RereadGroupInfo(GetDialogFromWindow(w), 1);
  Drain();
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "experiment-window.png");
}

}  // namespace

namespace {

// The typed name after another step is a step of its own; the mode toggle
// is no step and ends the older one: Undo never plays it over a changed
// script.
TEST_F(ExperimentWindowTest, NoEditLeavesAnOlderStepToUndoOverIt) {
  WindowPtr w = Open(GroupedLines("", true));
  DialogPtr d = GetDialogFromWindow(w);
  auto saved = [&] {
    EXPECT_EQ(SaveConfig(), 0);
    return Read("main.txt");
  };
  // Records a step that has nothing to do with the edits under test: a Note attribute on the
  // experiment. It is the older step that a later undo must not play.
  auto step = [&] {
    StartScriptUndoable(d, "Current");
    AddATok(LocateOrCreateAttrib(Ref("Exp"), "Note"), -1, 0, const_cast<char*>("x"));
    EndScriptUndoable();
    ASSERT_EQ(CanScriptUndo(d, nullptr), 1);
  };
  step();
  std::string before = saved();
  SetText(w, grp_Name, "Study");
  DoChangeGroupListName(d);
  std::string after = saved();
  ASSERT_NE(Ref("Study"), nullptr);
  ASSERT_EQ(CanScriptUndo(d, nullptr), 1);
  // The first call must take back the rename and keep the Note; the second redoes the rename.
  DoScriptUndo(d);
  EXPECT_EQ(saved(), before);
  DoScriptUndo(d);
  EXPECT_EQ(saved(), after);

  std::strcpy(currentExperimentName, "Study");
  step();
  TryChangeManualGroup();
  EXPECT_EQ(CanScriptUndo(d, nullptr), 0) << "the toggle is no step and the older one is forgotten";
}

}  // namespace

namespace {

TEST_F(ExperimentWindowTest, ReadingRepairsAGroupsBackLinkInItsOwnersList) {
  Strings lines = GroupedLines("", false);
  // Drops the link line of both groups, so that opening the window is the only thing that can
  // write it back.
  std::erase(lines, std::string("\t\tLinks:> Exp"));
  Open(lines);
  EXPECT_EQ(Values("BuilderData>>G1>>Links"), (Strings{"Exp"}));
  EXPECT_EQ(Values("BuilderData>>G2>>Links"), (Strings{"Exp"}));
  // The repair has to write to the group's Links attribute, and not to one bearing the name of the
  // list that holds the group.
  EXPECT_EQ(Ref("BuilderData>>G1>>Groups"), nullptr) << "no stray attribute named for the experiment's list";
}

}  // namespace
