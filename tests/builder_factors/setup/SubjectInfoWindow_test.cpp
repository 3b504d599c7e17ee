// The subject information window: opening once per experiment with the
// set-up entries it needs, its rows and marks read from the script, the
// three marks written (each one undoable step), deleting and adding
// items, changing an item with Option-click, and the idle pass.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindowEdits.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_factors/setup/DialogSteps.h"
#include "builder_factors/setup/SubjectInfo.h"
#include "builder_factors/setup/SubjectInfoList.h"
#include "platform/menus/MenuBar.h"
#include "platform/screen/GoldenImage.h"
#include "shell/dialogs/DialogTestSupport.h"
#include "shell/menus/Menus.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using edit_test::Strings;

// SetUpScript appends these marker lines after everything else, so the entries it adds for the
// full variant still land ahead of them.
const Strings kInfoWindowBlocks = {"#> SubjectInfo", "#> LogFile", "#> OtherConfiguration", "#> InterfaceDefinition",
                         "#> End"};

// Three items: Name (asked and logged at the run's start), Age (in the data
// header, a criterion of group G1 with modulo 3) and Late (logged only
// after a run).
Strings SetUpScript(bool withSetUp) {
  // Name stands in the start log, Late in the end log and Age in neither, so each row opens with a
  // different log mark. Age's criterion also refers to the Age entry through its "@" line, which
  // renaming and deleting must keep in step.
  Strings lines = {"Experiments:: Exp", "Exp::", "\tGroups: G1", "G1::", "\tCriteria:", "\t\tAge:> 20", "\t\t\t@:>> Age",
                   "Name:: \"x\"", "Age:: 30", "Late:: 1", "LogRunEnd:: Late", "LogRunStart:: Name",
                   "RunStart:: LogRunStart Name", "BuilderData::",
                   "\tSubjectInfo: Name DataTypes Text ; Age DataTypes Number ; Late DataTypes Text"};
  if (withSetUp) {
    // Index 2 is the place right after "Exp::", so the tab makes DataHeader an attribute of Exp.
    // Anywhere else it would belong to another entry.
    lines.insert(lines.begin() + 2, "\tDataHeader: Age");
    // These lines follow the last BuilderData line and begin a new top entry; the tabs then nest
    // Modulo under GroupSpecs and Age under Modulo. Without them the script lacks what opening the
    // window has to supply itself.
    for (const char* l : {"SubjectNumAndGroup:: 1", "\tDialog: SubjectNumAndGroup", "\tSubjectCount: 1",
                          "\tRunCount: 1", "\tGroupRunCount: 1", "\tGroupSpecs: Age @Age", "\t\tModulo:>", "\t\t\tAge:>> 3"})
      lines.push_back(l);
  }
  lines.insert(lines.end(), kInfoWindowBlocks.begin(), kInfoWindowBlocks.end());
  return lines;
}

// Fixture for the window's tests. Open loads a script, names the current experiment and returns
// the record of the window that comes up. Press and ClickMark send mouse presses straight to the
// window's event procedure, while `steps` holds the answers to any item dialog that such a press
// or a direct call brings up. Tests then read the script through Expressions, Values and
// Definition, and look the window record up again after an idle pass or an add, since the rows may
// have been rebuilt.
class SubjectInfoWindowTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    options = OptionRecord{};
    std::memset(types, 0, sizeof types);
    Describe(types[0], "Text", "GetText", "none");
    Describe(types[1], "Number", "GetNumber", "0");
    dataTypes = TypeDesc{};
    // dataTypes only borrows the fixture's array, so TearDown clears it before the array goes away
    // with the fixture.
    dataTypes.attribs = types;
    dataTypes.attribCount = 2;
  }
  void TearDown() override {
    // The windows are gathered first and closed afterwards, because closing one changes the very
    // list that the loop walks.
    std::vector<WindowPtr> open;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetAttribWindow(w)) open.push_back(w);
    for (WindowPtr w : open) CloseSubInfoWindow(w);
    ClearScriptUndo();
    dataTypes = TypeDesc{};
    // The current experiment outlives a test. Left set, it would let a window open in the test
    // that expects none.
    currentExperimentName[0] = 0;
    CurrentInChange = 0;
    BuilderWindowTest::TearDown();
  }
  static void Describe(TypeAttribDesc& d, const char* prompt, const char* dcod, const char* defval) {
    // The prompt is a Pascal string: a length byte, then the characters with no terminator. "Text"
    // is stored as 4, T, e, x, t, while cprompt holds the same word as a C string.
    d.prompt[0] = static_cast<char>(std::strlen(prompt));
    std::memcpy(d.prompt + 1, prompt, std::strlen(prompt));
    std::strcpy(d.cprompt, prompt);
    // "NONE" gives the type no set-up editor. Tests that need one write a module's name here
    // before they open the window.
    std::strcpy(d.attrib, "NONE");
    std::strcpy(d.dcod, dcod);
    std::strcpy(d.defval, defval);
  }
  AttribWindow* Open(bool withSetUp = true) {
    OpenLines(SetUpScript(withSetUp));
    // Both globals must be set before the call below, which opens nothing while there is no
    // current experiment.
    std::strcpy(currentExperimentName, "Exp");
    CurrentInChange = 1;
    DoSubjectInfoDialog();
    return GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
  }
  // Compares the item's entry name, not its prompt, and case counts. An unknown name records a
  // failure and gives -1.
  static short RowOf(AttribWindow* aw, const char* name) {
    for (short i = 0; i < aw->itemCount; ++i)
      if (std::strcmp(aw->items[i].name, name) == 0) return i;
    ADD_FAILURE() << "no row " << name;
    return -1;
  }
  // The dialog item supplies the column and the height, the row supplies the top. With a cell top
  // of 40 and an item 16 high, the result runs from 43 to 59, and left and right stay as the
  // dialog has them.
  static Rect Moved(AttribWindow* aw, short item, short row) {
    Rect cell{}, r{};
    EXPECT_TRUE(AttribRowRect(aw, row, &cell));
    GetDItemRect(GetDialogFromWindow(aw->wind), item, &r);
    const short h = static_cast<short>(r.bottom - r.top);
    r.top = static_cast<short>(cell.top + 3);
    r.bottom = static_cast<short>(r.top + h);
    return r;
  }
  // Presses in the middle of `box` and lets go there; the window's event
  // procedure gets the press.
  short Press(AttribWindow* aw, const Rect& box, EventModifiers modifiers = 0, const Point* dropAt = nullptr) {
    // Events left by an earlier press would otherwise be taken for part of this one.
    FlushEvents(everyEvent, 0);
    clock_test::AdvanceTicks(90);  // never a double click
    const Point local{static_cast<short>((box.top + box.bottom) / 2), static_cast<short>((box.left + box.right) / 2)};
    const Point press = Global(aw->wind, local);
    // The times leave the release ahead of the handler. If the clock reads 100, the press is
    // stamped 101, the move 104 and the release 107. The later advance brings the clock to 102, so
    // the press is past while the drag and the release are still to come when tracking starts.
    const UInt32 at = TickCount() + 1;
    input->MouseDown(press, modifiers, at);
    const Point drop = dropAt ? Global(aw->wind, *dropAt) : press;
    if (dropAt) input->MoveMouse(drop, at + 3);
    input->MouseUp(drop, at + 6);
    clock_test::AdvanceTicks(2);
    // The record is filled in by hand with the same global point and modifiers as the scripted
    // press, so the event procedure is called directly and its result goes back to the test.
    EventRecord event{};
    event.what = mouseDown;
    event.where = press;
    event.when = TickCount();
    event.modifiers = modifiers;
    return SubInfoEvent(aw->wind, &event);
  }
  // The row is found by name at each click, so the press lands on the right item wherever it
  // stands in the list.
  short ClickMark(AttribWindow* aw, const char* row, short item) { return Press(aw, Moved(aw, item, RowOf(aw, row))); }
  // What the marks and lists say, for the comparisons before and after.
  static Strings SetUpText() {
    Strings out;
    for (const char* path : {"Exp>>DataHeader", "LogRunStart", "LogRunEnd", "RunStart", "SubjectNumAndGroup>>GroupSpecs",
                             "SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age", "BuilderData>>SubjectInfo"}) {
      std::string joined = std::string(path) + ":";
      for (const std::string& e : Ref(path) ? Expressions(path) : Strings{"<none>"}) joined += " " + e;
      out.push_back(joined);
    }
    return out;
  }

  // Answers of the item dialog.
  using Action = DialogSteps::Step;
  // Presses dialog item `item` of the item dialog.
  Action Hit(short item, const char* name = nullptr) {
    // The step runs later, when the dialog is up, so item and name are captured by value. The name
    // is kept as a pointer and must live until then, as a string literal does.
    return [this, item, name](DialogPtr d) {
      // Without a name the dialog keeps the text it came up with, which accepts the item
      // unchanged.
      if (name) {
        Str255 p;
        StringToPString(name, p);
        SetDItemText(d, 5, p);
      }
      Rect r{};
      GetDItemRect(d, item, &r);
      // Item rectangles are in the dialog's own coordinates, while a click needs a point on the
      // screen.
      const Point p = Global(d, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)});
      input->Click(p, 0, TickCount() + 2, 2);
    };
  }

  TypeAttribDesc types[2];
  // A step is used up when a dialog runs it, so an empty list afterwards shows that the dialog
  // came up, and a step left over shows that it did not.
  DialogSteps steps;
};

TEST_F(SubjectInfoWindowTest, OpeningMakesTheSetUpEntriesAndReadsTheMarks) {
  // The shorter script has no DataHeader and no SubjectNumAndGroup, so whatever is found of them
  // below was made by the opening.
  AttribWindow* aw = Open(false);
  ASSERT_NE(aw, nullptr);
  EXPECT_EQ(Values("SubjectNumAndGroup>>Dialog"), (Strings{"SubjectNumAndGroup"}));
  for (const char* count : {"SubjectCount", "RunCount", "GroupRunCount"})
    EXPECT_EQ(Values(std::string("SubjectNumAndGroup>>") + count), (Strings{"1"})) << count;
  // The script lists only the first two; the opening adds the third behind them and keeps their
  // order.
  EXPECT_EQ(Expressions("RunStart"), (Strings{"LogRunStart", "Name", "SubjectNumAndGroup"}));
  EXPECT_NE(Ref("SubjectNumAndGroup>>GroupSpecs"), nullptr);
  EXPECT_NE(Ref("Exp>>DataHeader"), nullptr);

  Str255 title{};
  GetWTitle(aw->wind, title);
  EXPECT_EQ(PStringToString(title), "Exp Subject Info");
  ASSERT_EQ(aw->itemCount, 3);
  struct Marks {
    const char* row;
    short data, log, group;
  };
  // The expected marks follow from the lists alone: LogRunStart names Name, LogRunEnd names Late,
  // and nothing names Age.
  for (const Marks& m : {Marks{"Name", 0, time_RunStart, 0}, Marks{"Age", 0, 0, 0}, Marks{"Late", 0, time_RunEnd, 0}}) {
    const AttribItemRec& item = aw->items[RowOf(aw, m.row)];
    EXPECT_EQ(item.storeInData, m.data) << m.row;
    EXPECT_EQ(item.storeInLog, m.log) << m.row;
    EXPECT_EQ(item.groupIt, m.group) << m.row;
  }
  EXPECT_EQ(PStringToString(aw->items[RowOf(aw, "Age")].value), "30") << "the item entry's own value";

  // A second opening brings the same window forward and writes nothing more.
  const std::string before = Definition("SubjectNumAndGroup");
  DoSubjectInfoDialog();
  EXPECT_EQ(GetAttribWindow(FrontWindow()), aw);
  EXPECT_EQ(Definition("SubjectNumAndGroup"), before);
}

TEST_F(SubjectInfoWindowTest, TheWindowIsDrawn) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  // The picture includes a selected row, so the selection has to be made before the window is
  // drawn.
  SelectListItem(RowOf(aw, "Age"), aw->list);
  UpdateAttribsWind(GetDialogFromWindow(aw->wind));
  ExpectGoldenWindow(aw->wind, MENTOVA_TEST_FIXTURES, "subject-info.png");
}

TEST_F(SubjectInfoWindowTest, WithoutACurrentExperimentNothingOpens) {
  // The script is complete and is loaded without Open, which would set the current experiment.
  // Only that setting is lacking here.
  OpenLines(SetUpScript(true));
  DoSubjectInfoDialog();
  EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(SubjectInfoWindowTest, GroupingAnUnloggedItemLogsItAndUnloggingUngroupsIt) {
  AttribWindow* aw = Open(false);
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  // Age begins with no mark at all, so both the group mark and the log mark checked below come
  // from this one press.
  EXPECT_EQ(ClickMark(aw, "Age", si_GroupMark), 1);
  const AttribItemRec* age = &aw->items[RowOf(aw, "Age")];
  EXPECT_GT(age->groupIt, 0);
  EXPECT_EQ(age->storeInLog, time_RunStart);
  // Grouping writes two tokens, the item's name and a quoted reference to its entry.
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Age", "@\"Age\""}));
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Name", "Age"}));
  EXPECT_TRUE(CanScriptUndo(dial, nullptr)) << "one step";

  ClickMark(aw, "Age", si_LogMark);
  // The record is read again through aw, so the check does not lean on an item pointer taken
  // before the click.
  age = &aw->items[RowOf(aw, "Age")];
  EXPECT_EQ(age->storeInLog, 0);
  EXPECT_EQ(age->groupIt, 0) << "a criterion is always logged";
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), Strings{});
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Name"}));

  ClickMark(aw, "Age", si_DataMark);
  EXPECT_EQ(Expressions("Exp>>DataHeader"), (Strings{"Age"}));
  EXPECT_EQ(aw->items[RowOf(aw, "Age")].storeInData, 1);
  ClickMark(aw, "Age", si_DataMark);
  EXPECT_EQ(Expressions("Exp>>DataHeader"), Strings{});

  // Undo takes back the last mark alone; Redo gives it again.
  DoScriptUndo(dial);
  EXPECT_EQ(Expressions("Exp>>DataHeader"), (Strings{"Age"}));
  DoScriptUndo(dial);
  EXPECT_EQ(Expressions("Exp>>DataHeader"), Strings{});
}

TEST_F(SubjectInfoWindowTest, UnloggingAnItemTakesItFromTheLogOfItsOwnTime) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  // Late stands in the end log only. Checking the start log as well shows that Name's listing is
  // left alone.
  ClickMark(aw, "Late", si_LogMark);
  EXPECT_EQ(Expressions("LogRunEnd"), Strings{}) << "logged only after a run";
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Name"}));
  // The idle pass reads the marks from the script again, so this also tests what was written and
  // not just the row in memory.
  SubInfoBackground(aw->wind);
  aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
  ASSERT_NE(aw, nullptr);
  EXPECT_EQ(aw->items[RowOf(aw, "Late")].storeInLog, 0) << "the mark stays off after the rebuild";
}

TEST_F(SubjectInfoWindowTest, TheStandardItemsCannotBeDeleted) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  EXPECT_EQ(SB_CheckDelEnabled(aw), 0) << "no row selected";
  struct Case {
    const char* prompt;
    short enabled;
  };
  // The same row gets each prompt in turn, so the prompt alone decides. "name" is refused like
  // "Name", so case does not count, yet "Run Number" is allowed although it begins with "Run Num",
  // so the whole text must match.
  for (const Case& c : {Case{"Name", 0}, Case{"name", 0}, Case{"Subject Num", 0}, Case{"Run Num", 0},
                        Case{"Age", 1}, Case{"Run Number", 1}}) {
    StringToPString(c.prompt, aw->items[1].prompt);
    SelectListItem(1, aw->list);
    EXPECT_EQ(SB_CheckDelEnabled(aw), c.enabled) << c.prompt;
  }
}

TEST_F(SubjectInfoWindowTest, DeletingAnItemTakesAllItsListingsAndUndoGivesThemBack) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  // Both texts are taken before the delete, so the undo is compared with the full set-up, G1's
  // criterion included, and not only with the lists checked in between.
  const Strings before = SetUpText();
  const std::string groups = Definition("G1");
  SelectListItem(RowOf(aw, "Age"), aw->list);
  DeleteAttribInList(aw);
  EXPECT_EQ(Ref("Age"), nullptr);
  EXPECT_EQ(Expressions("Exp>>DataHeader"), Strings{});
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), Strings{});
  EXPECT_EQ(Ref("G1>>Criteria>>Age"), nullptr);
  // Age's tokens go together with one separator, which leaves a single ";" between the two items
  // that remain.
  EXPECT_EQ(Expressions("BuilderData>>SubjectInfo"),
            (Strings{"Name", "DataTypes", "Text", ";", "Late", "DataTypes", "Text"}));
  SubInfoBackground(aw->wind);
  aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
  ASSERT_NE(aw, nullptr);
  EXPECT_EQ(aw->itemCount, 2);

  // One undo has to restore the entry, its listings and the criterion together. Were the delete
  // several steps, some of them would still be missing.
  DoScriptUndo(dial);
  EXPECT_EQ(SetUpText(), before);
  EXPECT_EQ(Definition("G1"), groups);
  EXPECT_EQ(Values("Age"), (Strings{"30"}));
}

TEST_F(SubjectInfoWindowTest, OptionClickChangesAnItemAndACriterionKeepsItsModulo) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  // The modulo is checked before the change, so the same check afterwards proves that it was kept.
  ASSERT_EQ(Values("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age"), (Strings{"3"}));
  steps = {Hit(1)};
  Rect prompt{};
  GetDItemRect(dial, si_PromptGuide, &prompt);
  Rect cell{};
  ASSERT_TRUE(AttribRowRect(aw, RowOf(aw, "Age"), &cell));
  // A Rect takes top, left, bottom, right. This one covers the prompt column within Age's row,
  // from 4 to 20 below the cell's top.
  const Rect box{static_cast<short>(cell.top + 4), prompt.left, static_cast<short>(cell.top + 20), prompt.right};
  Press(aw, box, optionKey);
  EXPECT_TRUE(steps.empty()) << "the item dialog ran";
  EXPECT_EQ(Values("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age"), (Strings{"3"}));
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Age", "@\"Age\""}));
  EXPECT_EQ(Expressions("Exp>>DataHeader"), (Strings{"Age"}));
  EXPECT_TRUE(CanScriptUndo(dial, nullptr)) << "one step";

  // Without Option the prompt only selects.
  steps = {Hit(1)};
  Press(aw, box);
  // The answer is still waiting, so no item dialog came up to use it.
  EXPECT_EQ(steps.size(), 1u);
}

TEST_F(SubjectInfoWindowTest, DraggingARowPastTheLastMovesItToTheLastPlace) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  Rect first{}, last{};
  ASSERT_TRUE(AttribRowRect(aw, 0, &first));
  ASSERT_TRUE(AttribRowRect(aw, 2, &last));
  const Rect grip{static_cast<short>(first.top + 4), 10, static_cast<short>(first.top + 20), 60};
  // The drop point lies 8 below the third row, where there is no row to land on, and still has to
  // count as the last place.
  const Point below{static_cast<short>(last.bottom + 8), 30};
  EXPECT_EQ(Press(aw, grip, 0, &below), 1);
  EXPECT_EQ(Expressions("BuilderData>>SubjectInfo"),
            (Strings{"Age", "DataTypes", "Number", ";", "Late", "DataTypes", "Text", ";", "Name", "DataTypes", "Text", ";"}));
  EXPECT_TRUE(CanScriptUndo(dial, nullptr)) << "one step";
  SubInfoBackground(aw->wind);
  aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
  ASSERT_NE(aw, nullptr);
  EXPECT_STREQ(aw->items[2].name, "Name");
}

TEST_F(SubjectInfoWindowTest, ReAskingIsOneStepPerRow) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  SelectListItem(RowOf(aw, "Late"), aw->list);
  const std::string before = Definition("BuilderData");
  // The new name must reach more than the item list: the entry keeps its value 1 under "Later",
  // and the end log names it too.
  steps = {Hit(1, "Later")};
  RepromptAttribInList(aw);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(Values("Later"), (Strings{"1"}));
  EXPECT_EQ(Expressions("LogRunEnd"), (Strings{"Later"}));
  ASSERT_TRUE(CanScriptUndo(dial, nullptr));
  // One undo brings back both the old listing and the entry under its old name.
  DoScriptUndo(dial);
  EXPECT_EQ(Definition("BuilderData"), before);
  EXPECT_EQ(Values("Late"), (Strings{"1"}));
}

TEST_F(SubjectInfoWindowTest, TheEditMenusNewItemFollowsActivation) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  MenuHandle edit = NewMenu(kEditMenu, reinterpret_cast<const unsigned char*>("\004Edit"));
  // The filler items give the menu an item 17, the one whose text follows activation.
  for (int i = 0; i < 20; ++i) AppendMenu(edit, reinterpret_cast<const unsigned char*>("\001x"));
  InsertMenu(edit, 0);
  Str255 text{};
  ActivateSubInfo(aw->wind, 1);
  GetMenuItemText(edit, 17, text);
  // 0xC9 is the ellipsis in Mac Roman, the character set of the menu text.
  EXPECT_EQ(PStringToString(text), "New Info Item\xC9");
  ActivateSubInfo(aw->wind, 0);
  GetMenuItemText(edit, 17, text);
  EXPECT_EQ(PStringToString(text), "New Object");
  // The menu leaves the menu bar before it is disposed of, so the bar never holds a dead handle.
  DeleteMenu(kEditMenu);
  DisposeMenu(edit);
}

TEST_F(SubjectInfoWindowTest, RenamingAnItemWithoutTheWindowMovesItsListings) {
  OpenLines(SetUpScript(true));
  // Open is not used, as it would bring up the window. The current experiment is set by hand so
  // that the listings can still be found.
  std::strcpy(currentExperimentName, "Exp");
  CurrentInChange = 1;
  steps = {Hit(1, "Years")};
  // The call takes a plain char pointer, so the name is a writable array and not a literal.
  char age[] = "Age";
  EXPECT_EQ(GetOrChangeSubjectInfoType(nullptr, Ref("BuilderData>>SubjectInfo"), nullptr, age, nullptr, 1, 1), 1);
  EXPECT_EQ(Expressions("Exp>>DataHeader"), (Strings{"Years"})) << "listed once, by the new name";
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Years", "@\"Years\""}));
  // The modulo is kept under the item's name, so a rename has to move that key and carry its 3
  // along.
  EXPECT_EQ(Values("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Years"), (Strings{"3"}));
  // The criterion changes in two places, its own name and the entry its "@" line refers to.
  EXPECT_EQ(Values("G1>>Criteria>>Years>>@"), (Strings{"Years"}));
}

TEST_F(SubjectInfoWindowTest, AddingAnItemIsOneStepAndACancelWritesNothing) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  const std::string script = Definition("BuilderData");
  // Item 2 cancels the dialog. Neither the script nor the undo may show a trace of the attempt.
  steps = {Hit(2)};
  AddNewSubInfoEntry(aw, 1);
  EXPECT_EQ(Definition("BuilderData"), script);
  EXPECT_FALSE(CanScriptUndo(dial, nullptr));

  steps = {Hit(1, "Score")};
  AddNewSubInfoEntry(aw, 1);
  // Adding changes the rows, so the record is looked up again before its items are read.
  aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
  ASSERT_NE(aw, nullptr);
  ASSERT_EQ(aw->itemCount, 4);
  EXPECT_STREQ(aw->items[3].name, "Score");
  EXPECT_TRUE(CanScriptUndo(dial, nullptr));
  DoScriptUndo(dial);
  EXPECT_EQ(Definition("BuilderData"), script);
  EXPECT_EQ(Ref("Score"), nullptr);
}

TEST_F(SubjectInfoWindowTest, TheNewItemsValueIsAskedInTheAddsStep) {
  ResetExtensionCalls();
  Edits() = EditsModule{};
  qorx_test::AddTestingQORX("Edits(EDTS)", EditsMain);
  ReadAvailableQorExtensions();
  // The type must name the module before the window opens and the add asks for a value, and the
  // module must already be registered by then.
  std::strcpy(types[0].dcod, "Edits");  // the value editor of "Text"
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  const std::string script = Definition("BuilderData"), runStart = Definition("RunStart");
  // Static, because the lambda below captures nothing and can still reach a static variable.
  static std::string asked;
  asked.clear();
  Edits().onDCOD = [](DCODParams* p) {
    char name[256] = "";
    asked = GetEntryName(name, p->entry) ? name : "";
    char ann[] = "Ann";
    // The editor writes the first token of the new entry, so "Ann" below shows that the entry
    // already existed when it was called.
    SetOrAddATok(p->entry, 0, ann);
    p->returnValue = 1;
  };
  steps = {Hit(1, "Score")};
  AddNewSubInfoEntry(aw, 1);
  EXPECT_EQ(Edits().calls, 1);
  EXPECT_EQ(asked, "Score");
  EXPECT_EQ(Values("Score"), (Strings{"Ann"}));
  ASSERT_TRUE(CanScriptUndo(dial, nullptr));
  DoScriptUndo(dial);
  EXPECT_EQ(Ref("Score"), nullptr) << "one step takes the item and its value";
  EXPECT_EQ(Definition("BuilderData"), script);
  // Adding may also list the item in RunStart, so that entry is compared too.
  EXPECT_EQ(Definition("RunStart"), runStart);

  // A cancelled add asks nothing.
  steps = {Hit(2)};
  aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
  AddNewSubInfoEntry(aw, 1);
  EXPECT_EQ(Edits().calls, 1);
  // The module's record is shared between tests, so its calls are cleared for the next one.
  ResetExtensionCalls();
}

TEST_F(SubjectInfoWindowTest, PastingMakesTheItemThroughItsDialog) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  const std::string script = Definition("BuilderData");
  for (short msg : {edit_Paste, edit_Duplicate}) {
    // Nothing is copied beforehand. The new item's name comes from the dialog's answer, a
    // different one on each turn.
    steps = {Hit(1, msg == edit_Paste ? "Pasted" : "Twin")};
    SelectListItem(RowOf(aw, "Age"), aw->list);
    AttribsEdit(aw->wind, msg, 0);
    EXPECT_TRUE(steps.empty()) << "the item dialog ran for " << msg;
    aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
    ASSERT_NE(aw, nullptr);
    // Age, a middle row, is selected, yet the new item comes last: its place does not depend on
    // the selection.
    EXPECT_STREQ(aw->items[aw->itemCount - 1].name, msg == edit_Paste ? "Pasted" : "Twin");
    EXPECT_NE(Ref(msg == edit_Paste ? "Pasted" : "Twin"), nullptr) << "with its entry";
    ASSERT_TRUE(CanScriptUndo(dial, nullptr));
    DoScriptUndo(dial);
    EXPECT_EQ(Definition("BuilderData"), script);
    // The undo takes the row away again, so the next turn starts from a fresh record.
    aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
  }
}

TEST_F(SubjectInfoWindowTest, AnItemsSetUpEditorRunsAsOneStep) {
  ResetExtensionCalls();
  Edits() = EditsModule{};
  qorx_test::AddTestingQORX("Edits(EDTS)", EditsMain);
  ReadAvailableQorExtensions();
  // Age is of type Number, so naming the module here gives that one item a set-up editor.
  std::strcpy(types[1].attrib, "Edits");
  types[1].dcod[0] = 0;  // the module takes no message
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  const std::string before = Definition("Age");
  struct Case {
    const char* how;
    void (*run)(AttribWindow*, short);
  };
  // Two routes lead to the same editor: one is given the row, the other takes it from the list's
  // selection, which is why that one selects first.
  for (const Case& c : {Case{"double-click", [](AttribWindow* w, short row) { DoSetUpDCOD(w, row, 0); }},
                        Case{"item 33", [](AttribWindow* w, short row) {
                               SelectListItem(row, w->list);
                               ReconfigureAttribInList(w);
                             }}}) {
    Edits().onDCOD = [](DCODParams* p) {
      char eight[] = "8";
      SetOrAddATok(p->entry, 0, eight);
      p->returnValue = 1;
    };
    // The counter runs on through both turns, so each turn compares with its own start.
    const int calls = Edits().calls;
    c.run(aw, RowOf(aw, "Age"));
    EXPECT_EQ(Edits().calls, calls + 1) << c.how;
    EXPECT_EQ(Values("Age"), (Strings{"8"})) << c.how;
    ASSERT_TRUE(CanScriptUndo(dial, nullptr)) << c.how;
    // The undo puts Age back to 30, so the second route starts from the same script as the first.
    DoScriptUndo(dial);
    EXPECT_EQ(Definition("Age"), before) << c.how;
    aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
    ASSERT_NE(aw, nullptr);
  }
  ResetExtensionCalls();
}

TEST_F(SubjectInfoWindowTest, ReRunningAnItemWithoutSetUpSaysSo) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  // Age's type keeps the "NONE" that Describe wrote, so there is no editor to run and only a
  // message can follow.
  SelectListItem(RowOf(aw, "Age"), aw->list);
  seen().clear();
  ReconfigureAttribInList(aw);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_CANT_DEFINED));
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(aw->wind), nullptr));
}

TEST_F(SubjectInfoWindowTest, TheIdlePassFollowsTheScriptAndClosesWithTheExperiment) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  // The window pointer is kept apart from the record, because the record is looked up again after
  // the first pass and is gone after the second.
  WindowPtr wind = aw->wind;
  char late[] = "Late";
  // This writes to the script without going through the window, so the mark can only appear once
  // the idle pass has read the script again.
  AddATok(Ref("Exp>>DataHeader"), -1, 0, late);
  SubInfoBackground(wind);
  aw = GetAttribWindow(wind);
  ASSERT_NE(aw, nullptr);
  EXPECT_NE(aw->items[RowOf(aw, "Late")].storeInData, 0);

  char exp[] = "Exp";
  DeleteEntry(exp);
  SubInfoBackground(wind);
  // The deleted experiment's own entry can no longer be looked up, so the search goes through the
  // entry that listed it.
  EXPECT_EQ(GetRefWindow(Ref("Experiments"), kSubInfoWindowCode, 0), nullptr);
  EXPECT_EQ(GetAttribWindow(FrontWindow()), nullptr);
}

}  // namespace
