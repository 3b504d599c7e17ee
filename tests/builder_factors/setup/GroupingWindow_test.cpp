// The grouping window: criteria and other items read from the script, each
// group's value of the one selected criterion, adding and removing
// criteria, the modulo dialog, Notify and the warning pop-up, asking a
// group's value, the idle re-read and closing. Every change is one step
// whose undo gives the text back.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_factors/setup/GroupingCriteria.h"
#include "builder_factors/setup/GroupingWindow.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/LaterSteps.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "shell/events/EventLoop.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "platform/controls/Control.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using edit_test::Strings;

// GroupScript puts these last, and a later test counts back by their number to insert a line
// before them, so nothing may be added after them.
const Strings kGroupingBlocks = {"#> SubjectInfo", "#> LogFile", "#> OtherConfiguration", "#> InterfaceDefinition",
                         "#> End"};

// Age is a criterion (G1 asks 20, G2 nothing; G2 is current) whose modulo
// is `modulo`; Name and Sex are not criteria.
Strings GroupScript(const std::string& modulo = "Groups", const std::string& specs = "\tGroupSpecs: Age @Age",
               bool withSetUp = true) {
  // G1's criterion Age holds 20 with an "@" naming the item, while G2 has no Criteria at all and
  // shows "Undefined". Age's integer type matters too: it lets the modulo dialog open without a
  // warning.
  Strings lines = {"Experiments:: Exp", "Exp::", "\tGroups: G1 G2", "\t\tCurrent:> 2", "G1:: 1", "\tCriteria:",
                   "\t\tAge:> 20", "\t\t\t@:>> Age", "G2:: 1", "Name:: \"x\"", "Age:: 30", "\tType: integer",
                   "Sex:: \"f\"", "LogRunStart:: Name", "RunStart:: LogRunStart Name", "BuilderData::",
                   "\tSubjectInfo: Name DataTypes Text ; Age DataTypes Number ; Sex DataTypes Text"};
  // Without the set-up there is no SubjectNumAndGroup, so `specs` and `modulo` have no effect and
  // opening the window has to ask first.
  if (withSetUp) {
    for (const std::string& l : {std::string("SubjectNumAndGroup:: 1"), std::string("\tDialog: SubjectNumAndGroup"),
                                 std::string("\tSubjectCount: 1"), std::string("\tRunCount: 1"),
                                 std::string("\tGroupRunCount: 1"), specs})
      lines.push_back(l);
    // The deeper tabs put Modulo under the GroupSpecs line just before it, so `specs` must stay
    // the last of the lines above. An empty `modulo` leaves the subentry out.
    if (!modulo.empty()) {
      lines.push_back("\t\tModulo:>");
      lines.push_back("\t\t\tAge:>> " + modulo);
    }
  }
  lines.insert(lines.end(), kGroupingBlocks.begin(), kGroupingBlocks.end());
  return lines;
}

// The window works on globals, which SetUp fills and TearDown resets. Messages go to Answer(),
// which records them and replies from a queue; mouse input is only scheduled and takes effect once
// an event loop runs, through Drain() or inside a modal dialog.
class GroupingWindowTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    options = OptionRecord{};
    std::memset(types, 0, sizeof types);
    Describe(types[0], "Text", "GetText", "none");
    Describe(types[1], "Number", "GetNumber", "0");
    // dataTypes points into this fixture's own array, so TearDown must empty it before the fixture
    // goes away.
    dataTypes = TypeDesc{};
    dataTypes.attribs = types;
    dataTypes.attribCount = 2;
    // Both queues outlive a single test, so what an earlier one left is dropped here.
    answers().clear();
    seen().clear();
    MsgPrintStartHook = &Answer;
  }
  // The grouping window is closed first, then the criteria windows that a test may have opened
  // from it. The hook and globals are reset after that, while the windows no longer need them.
  void TearDown() override {
    if (groupInfo) CloseGroupInfo(groupInfo);
    for (WindowPtr w = GetWindowList(); w;) {
      // The next window is fetched before the close, which may free the current one.
      WindowPtr next = GetNextWindow(w);
      // Only criteria windows have this data, so others in the list are passed over.
      if (GetCriteriaData(w)) CloseCriteriaDialog(w);
      w = next;
    }
    MsgPrintStartHook = nullptr;
    ClearScriptUndo();
    dataTypes = TypeDesc{};
    currentExperimentName[0] = 0;
    CurrentInChange = 0;
    BuilderWindowTest::TearDown();
  }
  static void Describe(TypeAttribDesc& d, const char* prompt, const char* dcod, const char* defval) {
    // The prompt is a Pascal string, a length byte and then the letters with no ending zero:
    // "Text" becomes 4, T, e, x, t. cprompt holds the same words as a C string.
    d.prompt[0] = static_cast<char>(std::strlen(prompt));
    std::memcpy(d.prompt + 1, prompt, std::strlen(prompt));
    std::strcpy(d.cprompt, prompt);
    std::strcpy(d.attrib, "NONE");
    std::strcpy(d.dcod, dcod);
    std::strcpy(d.defval, defval);
  }
  static std::deque<short>& answers() {
    static std::deque<short> a;
    return a;
  }
  static short Answer(short* result, char* header, short icon, char* text) {
    // Zero is returned when there is nothing to record or no place for a reply; 1 follows once the
    // message has been dealt with.
    if (!result || !header || !text) return 0;
    // The value of *result is recorded before a queued answer replaces it. With no answer queued
    // it stays as the caller set it.
    seen().push_back({header, icon, text, *result});
    if (!answers().empty()) {
      *result = answers().front();
      answers().pop_front();
    }
    return 1;
  }
  // The experiment's name and CurrentInChange are set before the window is opened. The result is
  // false when no window came up, which one test expects.
  bool Open(const Strings& lines = GroupScript()) {
    OpenLines(lines);
    std::strcpy(currentExperimentName, "Exp");
    CurrentInChange = 1;
    OpenGroupInfo();
    return groupInfo != nullptr;
  }
  static DialogPtr D() { return GetDialogFromWindow(groupInfo); }
  static Strings Rows(ListHandle list) {
    Strings out;
    for (short r = 0; r < (**list).dataBounds.bottom; ++r) {
      char cell[256];
      // The length goes in as the room available and comes back as the bytes stored. Cell text has
      // no ending zero, so the string is built from that length.
      int16_t len = sizeof cell;
      LGetCell(cell, &len, Cell{r, 0}, list);
      out.emplace_back(cell, static_cast<size_t>(len));
    }
    return out;
  }
  // Each value row as "name=value/style", "*" before the current group's
  // name; "name" alone when it shows no value.
  static Strings ValueRows() {
    Strings out;
    for (short r = 0; r < (**valueList).dataBounds.bottom; ++r) {
      // The cells of this list hold whole GroupListItem records and not text, so the bytes are
      // read back into one.
      GroupListItem item{};
      int16_t len = sizeof item;
      LGetCell(&item, &len, Cell{r, 0}, valueList);
      std::string row = (item.current ? "*" : "") + PStringToString(item.name);
      // A length byte of 255 marks a row without a value. G1's 20 in plain style reads "G1=20/0",
      // and the current group without a value reads "*G2=Undefined/2".
      if (item.value[0] != 255) row += "=" + PStringToString(item.value) + "/" + std::to_string(item.vstyle);
      out.push_back(row);
    }
    return out;
  }
  static void Select(ListHandle list, const Strings& names) {
    const Strings rows = Rows(list);
    // Each row is set on or off, so an earlier selection does not linger; names that the list
    // lacks are ignored.
    for (short r = 0; r < static_cast<short>(rows.size()); ++r) {
      bool on = false;
      for (const auto& n : names) on = on || n == rows[static_cast<size_t>(r)];
      LSetSelect(on, Cell{r, 0}, list);
    }
    // Setting cells by code is no click, so the window is told by hand. This call brings
    // lastSelected, the buttons and the value column up to date, and the tests check them right
    // after it.
    ActivateButtons();
  }
  Point ItemPoint(WindowPtr w, short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    // Ten pixels from the left edge and not the middle, which for a radio button or check box
    // falls on the box itself.
    return Global(w, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)});
  }
  // Only schedules the click, two ticks ahead; nothing happens until a loop runs.
  void ClickItem(WindowPtr w, short item) { input->Click(ItemPoint(w, item), 0, TickCount() + 2, 1); }
  void TypeInto(WindowPtr d, short item, const char* text) {
    Str255 p;
    StringToPString(text, p);
    SetDItemText(GetDialogFromWindow(d), item, p);
  }
  void Drain() {
    // Moves the clock one tick at a time and gives the event loop three passes at each, so that
    // input falls due in order. The limit of 40 ticks keeps a stuck input from hanging the test.
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    // At least five more passes let follow-up work finish, and up to 40 are made while events are
    // still queued.
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  // Chooses item `choice` of the warning pop-up showing `current`.
  void ChooseWarning(short current, short choice) {
    Rect r{};
    GetDItemRect(D(), gi_Warn, &r);
    const Point press = ItemPoint(groupInfo, gi_Warn);
    const Point top = Global(groupInfo, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    // The menu opens with its current item over the box, in rows of 16 pixels, so the distance
    // counts from `current`. An item two further down lies 2*16+8 = 40 pixels below the box's top,
    // in the middle of its row; one above gives a negative offset.
    const Point over{static_cast<short>(top.v + (choice - current) * 16 + 8), static_cast<short>(top.h + 10)};
    const UInt32 now = TickCount();
    // The move and release come later than the press, so the button is down when the menu starts
    // to follow the mouse.
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
    Drain();
  }
  // A second call with no change between the two redoes what the first undid.
  void Undo() { DoScriptUndo(D()); }
  static short Value(DialogPtr dial, short item) {
    return GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item)));
  }

  TypeAttribDesc types[2];
  // Runs functions at set ticks. A modal dialog does not return until it is closed, so the steps
  // that answer it have to be planned here before it is opened.
  LaterSteps later;
};

TEST_F(GroupingWindowTest, OpensWithTheCriteriaTheOtherItemsAndEachGroupsValue) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(Rows(criteriaList), (Strings{"Age"}));
  EXPECT_EQ(Rows(subInfoList), (Strings{"Name", "Sex"}));
  EXPECT_EQ(ValueRows(), (Strings{"G1", "*G2"})) << "no criterion selected: names only";
  // With nothing selected there is no criterion to give a modulo and no item to add.
  EXPECT_EQ(IsEnabledDItem(D(), gi_Modulo), 0);
  EXPECT_EQ(IsEnabledDItem(D(), gi_Add), 0);

  Select(criteriaList, {"Age"});
  EXPECT_EQ(lastSelected, 0);
  EXPECT_EQ(ValueRows(), (Strings{"G1=20/0", "*G2=Undefined/2"}));
  EXPECT_EQ(IsEnabledDItem(D(), gi_Modulo), 1);
  EXPECT_EQ(IsEnabledDItem(D(), gi_Remove), 1);
  {
    PortSwitch port(groupInfo);
    DrawDialog(D());
  }
  ExpectGoldenWindow(groupInfo, MENTOVA_TEST_FIXTURES, "grouping.png");

  WindowPtr first = groupInfo;
  OpenGroupInfo();
  EXPECT_EQ(groupInfo, first) << "one window for the script";
}

TEST_F(GroupingWindowTest, TwoCriteriaShowNamesOnlyAndDisableModulo) {
  ASSERT_TRUE(Open(GroupScript("", "\tGroupSpecs: Age @Age Sex @Sex")));
  EXPECT_EQ(Rows(criteriaList), (Strings{"Age", "Sex"}));
  Select(criteriaList, {"Age", "Sex"});
  // -1 stands for no single selection. The value column can show one criterion only, so with two
  // selected it falls back to the names.
  EXPECT_EQ(lastSelected, -1);
  EXPECT_EQ(ValueRows(), (Strings{"G1", "*G2"}));
  EXPECT_EQ(IsEnabledDItem(D(), gi_Modulo), 0);
  EXPECT_EQ(IsEnabledDItem(D(), gi_Remove), 1);
  Select(criteriaList, {"Sex"});
  // G1 has a value for Age alone, so for Sex both groups are undefined.
  EXPECT_EQ(ValueRows(), (Strings{"G1=Undefined/2", "*G2=Undefined/2"}));
}

TEST_F(GroupingWindowTest, WithoutTheSubjectNumberEntryNothingOpensWhenItIsNotMade) {
  // The reply must be queued before opening, since the question comes up during it.
  answers() = {MSG_CANCEL};
  EXPECT_FALSE(Open(GroupScript("", "", false)));
  EXPECT_EQ(seen().size(), 1u);
  EXPECT_EQ(Ref("SubjectNumAndGroup"), nullptr);
}

TEST_F(GroupingWindowTest, WithoutTheSubjectNumberEntryItIsMadeOnRequest) {
  answers() = {MSG_OK};
  ASSERT_TRUE(Open(GroupScript("", "", false)));
  EXPECT_EQ(Values("SubjectNumAndGroup>>Dialog"), (Strings{"SubjectNumAndGroup"}));
  // Making the entry also schedules it, at the end of RunStart.
  EXPECT_EQ(Expressions("RunStart"), (Strings{"LogRunStart", "Name", "SubjectNumAndGroup"}));
  // The new entry names no criteria, so the three items are all on the other list.
  EXPECT_EQ(Rows(criteriaList), Strings{});
  EXPECT_EQ(Rows(subInfoList), (Strings{"Name", "Age", "Sex"}));
}

TEST_F(GroupingWindowTest, AddingAndRemovingCriteriaAreStepsThatUndoByteForByte) {
  ASSERT_TRUE(Open());
  // Both definitions are kept because adding a criterion writes to both entries, and one undo must
  // restore the two together.
  const std::string sng = Definition("SubjectNumAndGroup"), log = Definition("LogRunStart");
  Select(subInfoList, {"Sex"});
  EXPECT_EQ(IsEnabledDItem(D(), gi_Add), 1);
  ClickItem(groupInfo, gi_Add);
  Drain();
  // GroupSpecs holds pairs, a name and its reference. The window writes the reference with quotes,
  // while the hand-written @Age stays as it was.
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Age", "@Age", "Sex", "@\"Sex\""}));
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Name", "Sex"})) << "a criterion is logged at the run's start";
  EXPECT_EQ(Rows(criteriaList), (Strings{"Age", "Sex"}));
  EXPECT_EQ(Rows(subInfoList), (Strings{"Name"}));
  ASSERT_TRUE(CanScriptUndo(D(), nullptr));
  Undo();
  EXPECT_EQ(Definition("SubjectNumAndGroup"), sng);
  EXPECT_EQ(Definition("LogRunStart"), log);
  Undo();
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Name", "Sex"})) << "redone";

  // The undo and redo changed the script behind the lists, so they are read again before a row is
  // selected.
  GroupInfoBackground(groupInfo);
  Select(criteriaList, {"Age"});
  ClickItem(groupInfo, gi_Remove);
  Drain();
  // Removal takes out both halves of the pair, leaving Sex's pair whole.
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Sex", "@\"Sex\""}));
  EXPECT_EQ(Ref("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age"), nullptr) << "its modulo goes with it";
  EXPECT_EQ(Rows(criteriaList), (Strings{"Sex"}));
  EXPECT_EQ(Rows(subInfoList), (Strings{"Name", "Age"}));
}

TEST_F(GroupingWindowTest, AStoredGroupsModuloOpensOnTheNumberOfGroupsAndCancelKeepsIt) {
  ASSERT_TRUE(Open());
  Select(criteriaList, {"Age"});
  const std::string before = Definition("SubjectNumAndGroup");
  // Starting values that no radio button has, so a step that never ran cannot pass for a result.
  short radios[3] = {-1, -1, -1};
  std::string number;
  later.At(TickCount() + 10, [&] {
    WindowPtr d = FrontWindow();
    // A failure here leaves only this function, not the test.
    ASSERT_NE(d, groupInfo);
    DialogPtr dial = GetDialogFromWindow(d);
    const short items[3] = {md_None, md_Groups, md_Number};
    for (short i = 0; i < 3; ++i) radios[i] = Value(dial, items[i]);
    Str255 p{};
    GetDItemText(dial, md_Value, p);
    number = PStringToString(p);
    ExpectGoldenWindow(d, MENTOVA_TEST_FIXTURES, "modulo.png");
    ClickItem(d, md_Cancel);
  });
  // The dialog runs inside this call, and so does the step above. The result is 0 for Cancel, 1
  // for OK and, as a later test shows, -1 when the warning is declined.
  EXPECT_EQ(DoModuloDialog(), 0);
  EXPECT_EQ(radios[0], 0);
  EXPECT_EQ(radios[1], 1);
  EXPECT_EQ(radios[2], 0);
  // The stored word is Groups, and the number field shows what it comes to here: two, for G1 and
  // G2.
  EXPECT_EQ(number, "2");
  EXPECT_EQ(Definition("SubjectNumAndGroup"), before);
  EXPECT_FALSE(CanScriptUndo(D(), nullptr));
}

TEST_F(GroupingWindowTest, AModuloNumberMustBeGreaterThanOne) {
  ASSERT_TRUE(Open(GroupScript("5")));
  Select(criteriaList, {"Age"});
  const std::string before = Definition("SubjectNumAndGroup");
  std::string shown;
  UInt32 at = TickCount() + 10;
  later.At(at, [&] {
    DialogPtr dial = GetDialogFromWindow(FrontWindow());
    Str255 p{};
    GetDItemText(dial, md_Value, p);
    shown = PStringToString(p);
  });
  // Each refused number keeps the dialog open for the next.
  for (const char* bad : {"1", "0", "x", "40000"}) {
    // `bad` is captured by value because the steps run after this loop has ended. Each step is 20
    // ticks after the last, leaving time for the click and the message. 40000 is above one but
    // past 32767, the most a signed 16-bit number holds.
    later.At(at += 20, [&, bad] {
      TypeInto(FrontWindow(), md_Value, bad);
      ClickItem(FrontWindow(), md_OK);
    });
  }
  later.At(at += 20, [&] {
    TypeInto(FrontWindow(), md_Value, "7");
    ClickItem(FrontWindow(), md_OK);
  });
  EXPECT_EQ(DoModuloDialog(), 1);
  EXPECT_EQ(shown, "5");
  // One message for each refused number, and none for 7.
  ASSERT_EQ(seen().size(), 4u);
  for (const auto& m : seen()) EXPECT_EQ(m.text, "The modulo value must be a number greater than one.");
  EXPECT_EQ(Values("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age"), (Strings{"7"}));
  ASSERT_TRUE(CanScriptUndo(D(), nullptr));
  // The refused tries leave no steps of their own, so a single undo brings back the 5.
  Undo();
  EXPECT_EQ(Definition("SubjectNumAndGroup"), before);
}

TEST_F(GroupingWindowTest, ACriterionThatIsNotAWholeNumberWarnsFirst) {
  Strings lines = GroupScript();
  // Age's type is the only thing changed, so the warning can come from nothing else.
  for (auto& l : lines)
    if (l == "\tType: integer") l = "\tType: text";
  ASSERT_TRUE(Open(lines));
  Select(criteriaList, {"Age"});
  bool opened = false;
  later.At(TickCount() + 10, [&] {
    opened = true;
    ClickItem(FrontWindow(), md_Cancel);
  });
  // This reply is the warning's "No", which ends the call with -1 before any dialog.
  answers() = {MSG_EXTRA};
  EXPECT_EQ(DoModuloDialog(), -1);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_MODULO_WARNING));
  EXPECT_EQ(seen()[0].icon, 2);
  EXPECT_FALSE(opened) << "\"No\" opens nothing";

  // "yes" goes on to the dialog; choosing no modulo removes it.
  later.At(TickCount() + 10, [&] {
    opened = true;
    ClickItem(FrontWindow(), md_None);
  });
  // Twenty ticks after the radio button is clicked, so the choice has been taken before OK
  // confirms it.
  later.At(TickCount() + 30, [&] { ClickItem(FrontWindow(), md_OK); });
  answers() = {MSG_OK};
  EXPECT_EQ(DoModuloDialog(), 1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(Ref("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age"), nullptr);
}

TEST_F(GroupingWindowTest, TheWarningPopUpWritesItsWordAndShowsWhatIsStored) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(groupInfoNoWarn, giw_AlwaysWarn);
  struct Case {
    short from, to;
    std::string word;
  };
  // Each case starts from the item the one before chose, because the menu opens on the current
  // item. The order is therefore fixed, and the last case returns to the first setting, written as
  // the false word.
  for (const Case& c : {Case{giw_AlwaysWarn, giw_ScriptLoad, "Script"}, Case{giw_ScriptLoad, giw_Never, "Never"},
                        Case{giw_Never, giw_AppLoad, "Application"},
                        Case{giw_AppLoad, giw_DiffExperiment, "Experiment"},
                        Case{giw_DiffExperiment, giw_AlwaysWarn, GlobalString(sc_FALSE_WORD)}}) {
    ChooseWarning(c.from, c.to);
    EXPECT_EQ(Values("SubjectNumAndGroup>>RestrictAlert"), (Strings{c.word}));
    EXPECT_TRUE(CanScriptUndo(D(), nullptr)) << c.word;
    // The setting is checked after this pass, so it is the one read back from the script and not
    // merely what the click left.
    GroupInfoBackground(groupInfo);
    EXPECT_EQ(groupInfoNoWarn, c.to) << "after the re-read, " << c.word;
  }
  Undo();
  EXPECT_EQ(Values("SubjectNumAndGroup>>RestrictAlert"), (Strings{"Experiment"}));
}

TEST_F(GroupingWindowTest, EachRestrictAlertWordStandsForOneItem) {
  struct Case {
    const char* token;
    short item;
  };
  // A missing, empty, zero or false token means always warn. Script, App and Never are matched
  // without regard to case or, for App, to what follows it, and another word such as "anything"
  // counts as Experiment.
  for (const Case& c : {Case{nullptr, giw_AlwaysWarn}, Case{"", giw_AlwaysWarn}, Case{"0", giw_AlwaysWarn},
                        Case{GlobalString(sc_FALSE_WORD), giw_AlwaysWarn}, Case{"Experiment", giw_DiffExperiment},
                        Case{"anything", giw_DiffExperiment}, Case{"script", giw_ScriptLoad},
                        Case{"App", giw_AppLoad}, Case{"Applications", giw_AppLoad}, Case{"Never", giw_Never},
                        Case{"never", giw_Never}})
    EXPECT_EQ(WarnSettingOfToken(c.token), c.item) << (c.token ? c.token : "null");

  // A hand-written word is shown as it was read.
  Strings lines = GroupScript();
  // Five lines back from the end is just before the block marks. With its single tab the line
  // becomes a subentry of SubjectNumAndGroup, the last entry before them.
  lines.insert(lines.end() - static_cast<long>(kGroupingBlocks.size()), "\tRestrictAlert: Never");
  ASSERT_TRUE(Open(lines));
  EXPECT_EQ(groupInfoNoWarn, giw_Never);
}

TEST_F(GroupingWindowTest, NotifyFlipsAsOneStep) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(groupInfoNotify, 0);
  ClickItem(groupInfo, gi_Notify);
  Drain();
  EXPECT_EQ(groupInfoNotify, 1);
  EXPECT_EQ(Values("SubjectNumAndGroup>>Notify"), (Strings{GlobalString(sc_TRUE_WORD)}));
  EXPECT_EQ(Value(D(), gi_Notify), 1);
  ClickItem(groupInfo, gi_Notify);
  Drain();
  EXPECT_EQ(Values("SubjectNumAndGroup>>Notify"), (Strings{GlobalString(sc_FALSE_WORD)}));
  // Takes back the second click only, so the value is true again and not missing as it was at
  // first.
  Undo();
  EXPECT_EQ(Values("SubjectNumAndGroup>>Notify"), (Strings{GlobalString(sc_TRUE_WORD)}));
  // The undo changed just the script; this pass carries the value over to groupInfoNotify.
  GroupInfoBackground(groupInfo);
  EXPECT_EQ(groupInfoNotify, 1);
  Undo();
  EXPECT_EQ(Values("SubjectNumAndGroup>>Notify"), (Strings{GlobalString(sc_FALSE_WORD)})) << "redone";
}

TEST_F(GroupingWindowTest, AClickOnAGroupsValueAsksItAsOneStep) {
  ASSERT_TRUE(Open());
  Drain();
  Select(criteriaList, {"Age"});
  {
    PortSwitch port(groupInfo);
    DrawDialog(D());
  }
  const std::string before = Definition("G2");
  // The record of calls may already hold some, so the test counts from here.
  const size_t calls = RecordedDialogCalls().size();
  Rect cell{};
  // Row 1 is G2, the group without a value, so asking has to make its Criteria entry.
  LRect(&cell, Cell{1, 0}, valueList);
  Rect guide{};
  GetDItemRect(D(), gi_ValueGuide, &guide);
  // The height comes from the list cell and the horizontal place from the guide item that marks
  // the value column; a click elsewhere in the row asks nothing.
  const Point at = Global(groupInfo, Point{static_cast<short>((cell.top + cell.bottom) / 2),
                                           static_cast<short>((guide.left + guide.right) / 2)});
  clock_test::AdvanceTicks(90);
  input->Click(at, 0, TickCount() + 2, 1);
  Drain();
  // The new criterion names its item through "@", as G1's does, and holds the unknown word until
  // it gets a value.
  EXPECT_EQ(Values("G2>>Criteria>>Age>>@"), (Strings{"Age"}));
  EXPECT_EQ(Values("G2>>Criteria>>Age"), (Strings{BuilderString(_str_UNKNOWN)}));
  ASSERT_EQ(RecordedDialogCalls().size(), calls + 1);
  char asked[256] = "";
  GetEntryName(asked, RecordedDialogCalls().back().entry);
  EXPECT_STREQ(asked, "Age");
  ASSERT_TRUE(CanScriptUndo(D(), nullptr));
  // One undo removes the whole Criteria branch that the click made.
  Undo();
  EXPECT_EQ(Definition("G2"), before);

  // A click on the name only selects the row.
  Rect name{};
  GetDItemRect(D(), gi_NameGuide, &name);
  clock_test::AdvanceTicks(90);
  input->Click(Global(groupInfo, Point{static_cast<short>((cell.top + cell.bottom) / 2),
                                       static_cast<short>(name.left + 4)}),
               0, TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(RecordedDialogCalls().size(), calls + 1);
  EXPECT_EQ(Definition("G2"), before);
}

TEST_F(GroupingWindowTest, TheIdlePassFollowsTheScript) {
  ASSERT_TRUE(Open());
  Select(criteriaList, {"Age"});
  char v[] = "25";
  // Position 0 replaces the stored 20 in place of adding a second value.
  SetOrAddATok(Ref("G1>>Criteria>>Age"), 0, v);
  GroupInfoBackground(groupInfo);
  EXPECT_EQ(ValueRows(), (Strings{"G1=25/0", "*G2=Undefined/2"}));
  // A criterion written elsewhere moves to the criteria list; the selection stays.
  char sex[] = "Sex";
  MakeGroupCriteria(sex, 1);
  GroupInfoBackground(groupInfo);
  EXPECT_EQ(Rows(criteriaList), (Strings{"Age", "Sex"}));
  // Age is still the first row, since the new criterion comes after it.
  EXPECT_EQ(lastSelected, 0);
  EXPECT_EQ(Rows(subInfoList), (Strings{"Name"}));
}

TEST_F(GroupingWindowTest, ClosingKeepsThePlaceAndOpeningTheGroupsCriteria) {
  ASSERT_TRUE(Open());
  // Row 0 is G1, and the criteria dialog opens for the group selected in this list.
  LSetSelect(true, Cell{0, 0}, valueList);
  OpenGroupCriteriaDialog();
  EXPECT_NE(GetRefWindow(Ref("G1"), kCriteriaWindowCode, 0), nullptr);
  // G1's criteria window is left open here; TearDown finds it in the window list and closes it.
  CloseGroupInfo(groupInfo);
  EXPECT_EQ(groupInfo, nullptr);
  EXPECT_EQ(Values("BuilderData>>GroupingInfoDisplayData").size(), 2u);
}

}  // namespace
