// The attributes window: opening once per object with its sets and rows,
// statuses and values written into the script (and undone), typing into
// a row, renaming, the idle pass, type and set changes, and the user
// attribute list's Add, Delete, Cut, Copy, Paste and Duplicate, for one
// object or its whole level.
#include "builder_core/attributes/AttributesWindow.h"

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindowEdits.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowSets.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/BuilderCounters.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_layout/structure/StructureObjects.h"
#include "platform/clipboard/Scrap.h"
#include "platform/menus/MenuBar.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/time/DateTime.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "shell/dialogs/DialogTestSupport.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using edit_test::Strings;

// An experiment of two blocks; the experiment's and the blocks' user
// attribute lists each define Dur and Col (event type Text's Duration).
Strings Lines(const Strings& extra = {}) {
  // Exp defines both Dur and Col but holds a value for Dur alone, so its Col row starts out at the
  // default status. E has Style and Erase, which belong to type Text, and Act, which is no
  // attribute of the type; the type change tests depend on that difference.
  Strings lines = {"Experiments:: Exp",
                   "Exp::",
                   "\tBlocks: B1 B2",
                   "\tDur: 5",
                   "B1::",
                   "\tDur: 1",
                   "B2::",
                   "\tDur: 2",
                   "E::",
                   "\tStyle: 3",
                   "\tErase: 1",
                   "\tAct: a b",
                   "\tEventType: Text",
                   "BuilderData::",
                   "\tExp:",
                   "\t\tObjectType:> Experiment",
                   "\t\tExperimentAttribs:> Dur Text Duration ; Col Text Duration",
                   "\tB1:",
                   "\t\tObjectType:> Block",
                   "\t\tLinks:> Exp",
                   "\t\tBlockAttribs:> Dur Text Duration ; Col Text Duration",
                   "\tB2:",
                   "\t\tObjectType:> Block",
                   "\t\tLinks:> Exp",
                   "\t\tBlockAttribs:> Dur Text Duration ; Col Text Duration",
                   "\tE:",
                   "\t\tObjectType:> Event"};
  // Extra lines follow the last line of BuilderData, so a new entry has to begin with its own
  // header line.
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

std::string Joined(const Strings& values) {
  std::string out;
  for (const std::string& v : values) out += (out.empty() ? "" : " ") + v;
  return out;
}

// The row is not checked against itemCount. A -1 from RowOf must not be passed on to here.
std::string RowName(const AttribWindow* aw, short row) { return aw->items[row].name; }

std::vector<std::string> RowNames(const AttribWindow* aw) {
  std::vector<std::string> out;
  for (short i = 0; i < aw->itemCount; ++i) out.push_back(RowName(aw, i));
  return out;
}

int renames = 0;
// Given to a window as its rename procedure. The counter shows when the window applied a name, and
// the entry is really renamed so that the script follows.
void RenameByEntry(EntryRef* ref, char*, char* newName) {
  ++renames;
  ChangeEntryName(ref, newName);
}

class AttribsWindowTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    ResetExtensionCalls();
    Edits() = EditsModule{};
    // This registers the editor under the name that Editable writes into a descriptor. Through
    // that name a row's editor call arrives at EditsMain and the handler a test puts in
    // Edits().onDCOD.
    qorx_test::AddTestingQORX("Edits(EDTS)", EditsMain);
    ReadAvailableQorExtensions();
    ReadDesignerConfiguration();
    options = OptionRecord{};
    renames = 0;
    answer() = kDefaultAnswer;
    // A scrap left by an earlier test would enable Paste, which the Edit menu test expects to find
    // disabled at first.
    ZeroScrap();
  }
  void TearDown() override {
    // The windows are gathered before the first one closes. Closing takes a window out of the list
    // being walked, and GetNextWindow on a closed window would read freed memory.
    std::vector<WindowPtr> open;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetAttribWindow(w)) open.push_back(w);
    for (WindowPtr w : open) CloseAttribsWindow(w);
    ClearScriptUndo();
    answer() = kDefaultAnswer;
    // These globals are set by OpenScript and outlive the fixture, so they are put back for the
    // next test.
    CurrentInChange = 0;
    currentExperimentName[0] = 0;
    ForgetDesignerConfiguration();
    ResetExtensionCalls();
    BuilderWindowTest::TearDown();
  }
  void OpenScript(const Strings& extra = {}) {
    OpenLines(Lines(extra));
    CurrentInChange = 1;
    std::strcpy(currentExperimentName, "Exp");
  }
  // The experiment's window on its user fields (set 2).
  AttribWindow* OpenExperiment(ObjChangeNameProc rename = nullptr) {
    // The list entry is where the user definitions are kept in BuilderData. It is created if
    // absent, so the window gets a list to work on either way.
    EntryRef* list = LocateOrCreateDataAttrib(Ref("Exp"), BuilderString(_str_EXP_ATTRIBS));
    // A null result means that a new window was made; a window already open would be returned
    // instead. The new one is therefore looked up by its object and window code.
    EXPECT_EQ(OpenGeneralAttribsWindow(Ref("Exp"), kExperimentIcon, rename, -1, list, "Experiment Attribs", nullptr),
              nullptr);
    AttribWindow* aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kAttribsWindowCode, 0));
    // Set 1 shows the experiment's own attributes and set 2 the user fields, where rows can be
    // added and deleted.
    if (aw) ChangeAttribsWindowSet(aw, 2);
    return aw;
  }
  AttribWindow* OpenEvent() {
    EXPECT_EQ(OpenEventAttribsWindow(Ref("E"), EventTypeToMenuItem("Text"), 0, nullptr, "Event Attribs", nullptr),
              nullptr);
    return GetAttribWindow(GetRefWindow(Ref("E"), kAttribsWindowCode, 0));
  }
  // Rows of the user fields edit through the scriptable editor.
  static TypeAttribDesc* Editable(AttribWindow* aw, short row) {
    // A row may have no descriptor, in which case nothing is changed and the result is null.
    // Otherwise the change lies in the descriptor, not in the row that points to it.
    TypeAttribDesc* desc = aw->items[row].desc;
    if (desc) std::strcpy(desc->dcod, "Edits");
    return desc;
  }
  static void Select(AttribWindow* aw, short row) { SelectListItem(row, aw->list); }
  // Gives the first row of that name or -1. Edits can rebuild the rows, so tests ask again by name
  // instead of holding on to an index.
  static short RowOf(const AttribWindow* aw, const std::string& name) {
    for (short i = 0; i < aw->itemCount; ++i)
      if (RowName(aw, i) == name) return i;
    return -1;
  }
  // Covers the experiment's entry and BuilderData, enough to compare before and after an undo. A
  // change to B1, B2 or E themselves would not show in it.
  static std::string ScriptNow() { return Definition("Exp") + "|" + Definition("BuilderData"); }
};

TEST_F(AttribsWindowTest, OpensOncePerObjectWithItsSetsAndRows) {
  OpenScript();
  EntryRef* list = LocateOrCreateDataAttrib(Ref("Exp"), BuilderString(_str_EXP_ATTRIBS));
  EXPECT_EQ(OpenGeneralAttribsWindow(Ref("Exp"), kExperimentIcon, nullptr, -1, list, "Experiment Attribs", nullptr),
            nullptr);
  WindowPtr w = GetRefWindow(Ref("Exp"), kAttribsWindowCode, 0);
  AttribWindow* aw = GetAttribWindow(w);
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(w);
  EXPECT_EQ(aw->srec.curSet, 1);
  EXPECT_EQ(aw->itemCount, expAttribTypes.attribCount) << "the first set is the experiment's own attributes";
  EXPECT_FALSE(aw->otherMode);
  EXPECT_FALSE(IsShownDItem(dial, aw_TypeMenu)) << "a set other than the type table hides the type pop-up";
  EXPECT_FALSE(IsShownDItem(dial, aw_Add));
  EXPECT_FALSE(IsShownDItem(dial, aw_Name)) << "no rename procedure: the name is fixed";
  EXPECT_TRUE(IsShownDItem(dial, aw_StaticName));

  // The count is taken while the window is open; if it stays the same after the second call, no
  // further window was registered.
  const short refs = toolkit_test::RefWindowCount();
  EXPECT_EQ(OpenGeneralAttribsWindow(Ref("Exp"), kExperimentIcon, nullptr, -1, list, "Experiment Attribs", nullptr), w)
      << "the open window comes to the front";
  EXPECT_EQ(toolkit_test::RefWindowCount(), refs);

  // Changing the set rebuilds the rows from the definitions list. Dur has the value 5 in the
  // script, while Col is defined there but has no value.
  ChangeAttribsWindowSet(aw, 2);
  EXPECT_TRUE(aw->otherMode);
  EXPECT_EQ(RowNames(aw), (std::vector<std::string>{"Dur", "Col"}));
  EXPECT_EQ(aw->items[0].status, assignedStatus);
  EXPECT_EQ(PStringToString(aw->items[0].value), "5");
  EXPECT_EQ(aw->items[1].status, defaultStatus) << "a missing attribute shows the default";
  EXPECT_TRUE(IsShownDItem(dial, aw_Add));
  EXPECT_TRUE(IsShownDItem(dial, aw_Delete));
}

TEST_F(AttribsWindowTest, AMissingSetListIsReportedAndTheWindowOpensWithoutSets) {
  OpenScript();
  EXPECT_EQ(OpenGeneralAttribsWindow(Ref("Exp"), kExperimentIcon, nullptr, 0, nullptr, "No Such Sets", nullptr),
            nullptr);
  AttribWindow* aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kAttribsWindowCode, 0));
  ASSERT_NE(aw, nullptr);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("No Such Sets"), std::string::npos);
  EXPECT_EQ(CountMenuItems(aw->srec.setMenu), 0);
  // With an empty sets menu the window still needs something to show, so the set number falls back
  // to the type table's own attributes.
  EXPECT_EQ(CurrentSetNumber(aw), kSetOwnAttributes);
  EXPECT_EQ(aw->itemCount, sbOdevs[0].attribCount) << "the type table's own rows";
}

TEST_F(AttribsWindowTest, AnEventWindowWithTwoSetsShowsRadioButtonsAndItsType) {
  OpenScript();
  AttribWindow* aw = OpenEvent();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  EXPECT_TRUE(IsShownDItem(dial, aw_SetRadio1));
  EXPECT_TRUE(IsShownDItem(dial, aw_SetRadio2));
  EXPECT_FALSE(IsShownDItem(dial, aw_EvSetMenu));
  EXPECT_FALSE(IsShownDItem(dial, aw_TypeMenu)) << "the general type pop-up";
  EXPECT_TRUE(IsShownDItem(dial, aw_EvTypeMenu));
  // The window counts types from 0 and the menu counts its items from 1, hence the added 1.
  EXPECT_EQ(aw->type + 1, EventTypeToMenuItem("Text"));
  EXPECT_EQ(RowNames(aw), (std::vector<std::string>{"Stimulus", "Duration", "Position", "Style", "Erase"}));
  Str255 title;
  GetWTitle(aw->wind, title);
  EXPECT_EQ(PStringToString(title), std::string("E ") + BuilderString(_str_EVENT) + " " +
                                        BuilderString(_str_ATTRIBUTES));
}

TEST_F(AttribsWindowTest, StatusDefaultRemovesAWholeValueAndWritesNullAtAPosition) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  const std::string before = ScriptNow();
  // Dur's row stands for the whole value of its attribute, so Default removes the attribute from
  // the script instead of writing a value.
  DoStatusClick(aw, RowOf(aw, "Dur"), 0, defaultStatus);
  EXPECT_EQ(LocateAttrib(Ref("Exp"), "Dur"), nullptr);
  EXPECT_EQ(aw->items[RowOf(aw, "Dur")].status, defaultStatus);
  // Undo goes by the dialog that made the step, so the window's own dialog is passed.
  DoScriptUndo(GetDialogFromWindow(aw->wind));
  EXPECT_EQ(ScriptNow(), before) << "one undo step puts the value back";

  // An action's parameters are positions of one attribute.
  TypeDesc* action = nullptr;
  // Stops at the first action with at least two parameters, since the check below needs a second
  // position.
  for (short i = 0; i < sbActionCount && !action; ++i)
    if (sbActions[i].attribCount >= 2) action = &sbActions[i];
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(OpenActionAttribsWindow(Ref("E>>Act"), action->iconID, action, 2, nullptr), nullptr);
  AttribWindow* act = GetAttribWindow(GetRefWindow(Ref("E>>Act"), kAttribsWindowCode, 0));
  ASSERT_NE(act, nullptr);
  ASSERT_EQ(act->itemCount, 2);
  EXPECT_EQ(act->items[1].pos, 1);
  EXPECT_EQ(act->items[1].status, assignedStatus);
  // Act holds "a b" and row 1 stands for token 1. Taking the token out would shift whatever came
  // after it to another parameter, so NULL holds the place and "a" stays at position 0.
  DoStatusClick(act, 1, 0, defaultStatus);
  EXPECT_EQ(Values("E>>Act"), (Strings{"a", "NULL"}));
}

TEST_F(AttribsWindowTest, ACancelledEditorLeavesScriptRowAndUndoAsTheyWere) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  const short col = RowOf(aw, "Col");
  ASSERT_GE(col, 0);
  Editable(aw, col);
  DoStatusClick(aw, RowOf(aw, "Dur"), 0, defaultStatus);  // an earlier step
  const std::string before = ScriptNow();
  // Kept from the step just made. If the cancelled editor made a step of its own, the list in
  // undo_changes would differ from this copy.
  const ChangesRecord step = undo_changes;

  // The editor writes 9 before it reports 0, for Cancel. The write has already reached the script,
  // so the window must take it back, not merely ignore the result.
  Edits().onDCOD = [](DCODParams* p) {
    char nine[] = "9";
    SetOrAddATok(p->entry, 0, nine);
    p->returnValue = 0;
  };
  DoStatusClick(aw, col, 0, assignedStatus);
  // Without this check the test would pass just as well if the editor had not been opened at all.
  EXPECT_EQ(Edits().calls, 1);
  EXPECT_EQ(ScriptNow(), before);
  EXPECT_EQ(aw->items[RowOf(aw, "Col")].status, defaultStatus);
  EXPECT_EQ(undo_changes.list, step.list) << "no step of its own";

  // The same write with a result of 1 is accepted, and now it must leave a value and one undo
  // step.
  Edits().onDCOD = [](DCODParams* p) {
    char seven[] = "7";
    SetOrAddATok(p->entry, 0, seven);
    p->returnValue = 1;
  };
  DoStatusClick(aw, RowOf(aw, "Col"), 0, assignedStatus);
  EXPECT_EQ(Values("Exp>>Col"), (Strings{"7"}));
  // The idle pass reads the row from the script again, which brings its status and displayed text
  // up to date.
  AttribsBackground(aw->wind);
  EXPECT_EQ(aw->items[RowOf(aw, "Col")].status, assignedStatus);
  EXPECT_EQ(PStringToString(aw->items[RowOf(aw, "Col")].value), "7");
  DoScriptUndo(GetDialogFromWindow(aw->wind));
  // One undo goes back to the state after the earlier step, in which Dur is already removed, and
  // not to the script as it was opened.
  EXPECT_EQ(ScriptNow(), before);
}

TEST_F(AttribsWindowTest, CommandEqualsSetsTheLiteralDefaultAndOpensTheEditor) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  EXPECT_EQ(AttribsCommand('=', aw->wind, 0, nullptr), 1) << "handled even without a selection";
  EXPECT_EQ(Edits().calls, 0);
  // A result of 0 means the key was not handled here and is left to others.
  EXPECT_EQ(AttribsCommand('x', aw->wind, 0, nullptr), 0);

  const short col = RowOf(aw, "Col");
  TypeAttribDesc* desc = Editable(aw, col);
  ASSERT_NE(desc, nullptr);
  std::string seenValue;
  Edits().onDCOD = [&](DCODParams* p) {
    Strings v;
    SInt16 n = CountTokens(p->entry);
    // The value has to be read inside the editor call, because it shows what was in the script at
    // the moment the editor opened. An entry without tokens is recorded as an empty string.
    seenValue = n ? GetATokWithInfoAndVersions(p->entry, 0, nullptr, nullptr) : "";
    p->returnValue = 1;
  };
  Select(aw, col);
  EXPECT_EQ(AttribsCommand('=', aw->wind, 0, nullptr), 1);
  EXPECT_EQ(Edits().calls, 1);
  EXPECT_EQ(seenValue, desc->defval) << "the editor opens on the literal default";
  // The editor accepts without writing, so the default that was put there for it stays in the
  // script as a literal value.
  EXPECT_EQ(Values("Exp>>Col"), (Strings{desc->defval}));
}

TEST_F(AttribsWindowTest, TypingIntoADefaultRowWritesTheDefaultThenTheText) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  const short col = RowOf(aw, "Col");
  // Copied as a string before the edit begins, so the comparison does not lean on the row's own
  // data while that changes.
  const std::string defval = aw->items[col].desc->defval;
  DoDirectEditText(aw, col);
  ASSERT_TRUE(aw->textEditOn);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  EXPECT_TRUE(IsShownDItem(dial, aw_EditField));
  // The default is written as soon as typing starts, before any character is entered, so the row
  // already has a value for the field to edit.
  EXPECT_EQ(Values("Exp>>Col"), (Strings{defval}));
  EXPECT_EQ(GetActiveInDialog(dial), aw_EditField);
  // An octal escape takes at most three digits, so this is the length byte 2 followed by the
  // characters 4 and 2. With a shorter escape the digits of the text would be read as part of the
  // length.
  SetDItemText(dial, aw_EditField, reinterpret_cast<const unsigned char*>("\00242"));
  EndDirectEdit(aw);
  EXPECT_FALSE(aw->textEditOn);
  EXPECT_FALSE(IsShownDItem(dial, aw_EditField));
  EXPECT_EQ(Values("Exp>>Col"), (Strings{"42"}));

  // A value of several items cannot be typed.
  aw->items[col].desc->multiple = 1;
  // `multiple` now marks the value as a list, so the call reports that it cannot be edited and
  // leaves the field closed.
  DoDirectEditText(aw, col);
  EXPECT_FALSE(aw->textEditOn);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_CANNOT_EDIT_IT));
  aw->items[col].desc->multiple = 0;
}

TEST_F(AttribsWindowTest, ATypedNameIsAppliedAfterThePauseOrOnDeactivation) {
  OpenScript();
  AttribWindow* aw = OpenExperiment(RenameByEntry);
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  EXPECT_TRUE(IsShownDItem(dial, aw_Name));
  SetDItemText(dial, aw_Name, reinterpret_cast<const unsigned char*>("\004Exp2"));
  UInt32 now = 0;
  GetDateTime(&now);
  // nameChanged holds the time in seconds of the last typing, and 0 means that no name is waiting.
  // Setting the item's text directly is not typing, so the test sets the time itself.
  aw->nameChanged = now;
  AttribsBackground(aw->wind);
  EXPECT_EQ(renames, 0) << "not before the pause";
  // There are 60 ticks to a second and the pause is in seconds. With a pause of 2 the clock would
  // move by 60 * (2 + 5) = 420 ticks, clearly past it.
  clock_test::AdvanceTicks(60 * (options.nameChangePause + 5));
  AttribsBackground(aw->wind);
  EXPECT_EQ(renames, 1);
  // The applied name becomes the old name and the pending time is cleared. Otherwise the next idle
  // pass would apply the same name again.
  EXPECT_STREQ(aw->oldName, "Exp2");
  EXPECT_EQ(aw->nameChanged, 0u);

  SetDItemText(dial, aw_Name, reinterpret_cast<const unsigned char*>("\004Exp3"));
  GetDateTime(&now);
  aw->nameChanged = now;
  // The clock has not moved since the name was set, so the rename comes from the deactivation and
  // not from the pause.
  ActivateAttribs(aw->wind, 0);
  EXPECT_EQ(renames, 2) << "deactivation applies it at once";
  EXPECT_STREQ(aw->oldName, "Exp3");
}

TEST_F(AttribsWindowTest, TheWindowClosesOnTheIdlePassAfterItsObjectWasTrashed) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  WindowPtr w = aw->wind;
  char yes[] = "true";
  // The trash mark is set in the object's BuilderData record, without telling the window. The idle
  // pass has to find it.
  SetOrAddATok(LocateOrCreateDataAttrib(Ref("Exp"), BuilderString(_str_IN_TRASH)), 0, yes);
  AttribsBackground(w);
  // The window's record went with the window, so aw must not be used from here on; w serves merely
  // as a key for the lookup.
  EXPECT_EQ(GetAttribWindow(w), nullptr);
  EXPECT_EQ(GetRefWindow(Ref("Exp"), kAttribsWindowCode, 0), nullptr);
}

TEST_F(AttribsWindowTest, AnEditMadeElsewhereShowsOnTheNextIdlePass) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  char six[] = "6";
  // Writes to the script behind the window's back, so the row can learn of the new value only by
  // checking the script while idle.
  SetATok(Ref("Exp>>Dur"), 0, six);
  AttribsBackground(aw->wind);
  EXPECT_EQ(PStringToString(aw->items[RowOf(aw, "Dur")].value), "6");
  // This changes the list of definitions and not just a value. Rereading the existing rows would
  // not show it; the row list itself must be built anew.
  AddObjAttributeType(aw->alistRef, nullptr, "Pos", "Text", "Duration");
  AttribsBackground(aw->wind);
  EXPECT_EQ(RowNames(aw), (std::vector<std::string>{"Dur", "Col", "Pos"})) << "a new definition rebuilds the rows";
}

TEST_F(AttribsWindowTest, OptionKeepsTheOldTypesAttributesAndFlaggedOnesAlwaysSurvive) {
  OpenScript();
  AttribWindow* aw = OpenEvent();
  ASSERT_NE(aw, nullptr);
  const short pict = EventTypeToMenuItem("Pict");
  ASSERT_GT(pict, 0);
  // The last argument stands for the Option key. With it the type changes but the old type's
  // attributes stay in the script, although the rows show the attributes of Pict.
  ChangeAttribsWindowType(aw, pict, 1);
  EXPECT_EQ(Values("E>>EventType"), (Strings{"Pict"}));
  EXPECT_NE(LocateAttrib(Ref("E"), "Style"), nullptr) << "Option keeps them";
  EXPECT_NE(LocateAttrib(Ref("E"), "Erase"), nullptr);
  EXPECT_EQ(RowNames(aw), (std::vector<std::string>{"Stimulus", "Duration", "Position"}));
  DoScriptUndo(GetDialogFromWindow(aw->wind));
  // Undo restores the script, and the window takes over the type from there on its idle pass. The
  // next step uses aw->type as an index into the type table, so it must be Text again first.
  AttribsBackground(aw->wind);
  ASSERT_EQ(aw->type + 1, EventTypeToMenuItem("Text"));

  // Erase is flagged to stay through every type.
  TypeDesc& text = sbOdevs[aw->type];
  // The flag is set in the loaded configuration itself, not in the script. TearDown forgets that
  // configuration, so later tests are not affected.
  for (short i = 0; i < text.attribCount; ++i)
    if (std::strcmp(text.attribs[i].attrib, "Erase") == 0) std::strcpy(text.attribs[i].flags, "$s");
  // Without Option the old type's attributes are dropped when Pict lacks them. Style goes, Erase
  // stays because of its flag, and Act stays because Text does not list it in the first place.
  ChangeAttribsWindowType(aw, pict, 0);
  EXPECT_EQ(LocateAttrib(Ref("E"), "Style"), nullptr) << "the new type has no Style";
  EXPECT_NE(LocateAttrib(Ref("E"), "Erase"), nullptr);
  EXPECT_NE(LocateAttrib(Ref("E"), "Act"), nullptr) << "not an attribute of either type";
}

TEST_F(AttribsWindowTest, DeletingAsksOneOrAllForTheLevel) {
  OpenScript();
  DoBlockAttributes(Ref("B1"), nullptr);
  AttribWindow* aw = GetAttribWindow(GetRefWindow(Ref("B1"), kAttribsWindowCode, 0));
  ASSERT_NE(aw, nullptr);
  ASSERT_TRUE(aw->otherMode) << "the blocks' first set is their user fields";
  // addToAll is what makes the window ask about one object or the whole level when a definition is
  // deleted.
  ASSERT_TRUE(aw->addToAll);
  // Takes the block's values and its definitions together, since deleting an attribute touches
  // both places.
  const std::string b2 = Definition("B2") + Joined(Values("BuilderData>>B2>>BlockAttribs"));

  answer() = MSG_CANCEL;
  Select(aw, RowOf(aw, "Dur"));
  // The alert's answer is set beforehand. Cancel must leave the row selected too, as the next call
  // deletes it without selecting it again.
  DeleteAttribInList(aw);
  EXPECT_EQ(Values("B1>>Dur"), (Strings{"1"})) << "Cancel deletes nothing";

  answer() = MSG_OK;  // "One"
  DeleteAttribInList(aw);
  ASSERT_FALSE(seen().empty());
  EXPECT_EQ(seen().back().text, BuilderString(_msg_DELETE_ALL_OR_ONE));
  EXPECT_EQ(LocateAttrib(Ref("B1"), "Dur"), nullptr);
  EXPECT_EQ(Joined(Values("BuilderData>>B1>>BlockAttribs")), "Col Text Duration");
  EXPECT_EQ(Definition("B2") + Joined(Values("BuilderData>>B2>>BlockAttribs")), b2) << "One: this block only";

  DoScriptUndo(GetDialogFromWindow(aw->wind));
  // The undo brought Dur back to the script but not yet to the rows. Without the idle pass RowOf
  // could miss it, and there would be no row to select.
  AttribsBackground(aw->wind);
  answer() = MSG_EXTRA;  // "All"
  Select(aw, RowOf(aw, "Dur"));
  DeleteAttribInList(aw);
  EXPECT_EQ(LocateAttrib(Ref("B1"), "Dur"), nullptr);
  // B2 has no window open here, so the deletion has to reach the other block through the script,
  // its value as well as its definition.
  EXPECT_EQ(LocateAttrib(Ref("B2"), "Dur"), nullptr);
  EXPECT_EQ(Joined(Values("BuilderData>>B2>>BlockAttribs")), "Col Text Duration");
}

TEST_F(AttribsWindowTest, CutThenPasteRestoresTheRowAndDuplicateAddsACopyBeside) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  WindowPtr w = aw->wind;
  Select(aw, RowOf(aw, "Dur"));
  AttribsEdit(w, edit_Cut, 0);
  // Cut changes the script; the rows are compared after the idle pass has taken that over.
  AttribsBackground(w);
  EXPECT_EQ(RowNames(aw), (std::vector<std::string>{"Col"}));
  // GetScrap gives the size of the data, or a negative error code if the scrap has none of this
  // type. With a null handle it asks for the size without copying.
  EXPECT_GE(GetScrap(nullptr, kAttribScrap, nullptr), 0) << "Cut keeps what it takes";
  AttribsEdit(w, edit_Paste, 0);
  AttribsBackground(w);
  EXPECT_EQ(RowNames(aw), (std::vector<std::string>{"Col", "Dur"}));
  // The pasted definition lands after Col, so the order is now Col, Dur where it was Dur, Col
  // before the cut.
  EXPECT_EQ(Joined(Values("BuilderData>>Exp>>ExperimentAttribs")), "Col Text Duration ; Dur Text Duration");

  Select(aw, RowOf(aw, "Dur"));
  AttribsEdit(w, edit_Duplicate, 0);
  AttribsBackground(w);
  // Two definitions of one name would share a single value in the script, so the copy gets an
  // apostrophe and stands directly after its original.
  EXPECT_EQ(RowNames(aw), (std::vector<std::string>{"Col", "Dur", "Dur'"})) << "the original stays";
}

TEST_F(AttribsWindowTest, TheEditMenuFollowsTheModeAndSelection) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  MenuHandle edit = NewMenu(kEditMenu, reinterpret_cast<const unsigned char*>("\004Edit"));
  // The menu is filled up to item 18, the highest number checked below; the titles do not matter,
  // since items are addressed by position.
  for (int i = 1; i <= 18; ++i) AppendMenu(edit, reinterpret_cast<const unsigned char*>("\001x"));
  // For this command the last argument carries the menu handle, and the call changes nothing but
  // the state of the items.
  AttribsEdit(aw->wind, edit_EnableItems, reinterpret_cast<intptr_t>(edit));
  EXPECT_FALSE(IsMenuItemEnabled(edit, 4)) << "Copy wants a selection";
  EXPECT_FALSE(IsMenuItemEnabled(edit, 5)) << "nothing to paste";
  EXPECT_TRUE(IsMenuItemEnabled(edit, 17));
  Select(aw, 0);
  // Copy also fills the scrap, which is why item 5 is enabled in the next check along with those
  // that wait for a selection.
  AttribsEdit(aw->wind, edit_Copy, 0);
  AttribsEdit(aw->wind, edit_EnableItems, reinterpret_cast<intptr_t>(edit));
  for (short item : {3, 4, 5, 6, 7}) EXPECT_TRUE(IsMenuItemEnabled(edit, item)) << item;
  EXPECT_FALSE(IsMenuItemEnabled(edit, 18));

  // In the experiment's own attributes the rows are fixed. The scrap still holds the copied
  // attribute, yet Paste must be off there as well.
  ChangeAttribsWindowSet(aw, 1);
  AttribsEdit(aw->wind, edit_EnableItems, reinterpret_cast<intptr_t>(edit));
  for (short item : {3, 4, 5, 6, 7, 17}) EXPECT_FALSE(IsMenuItemEnabled(edit, item)) << item;
  DisposeMenu(edit);
}

TEST_F(AttribsWindowTest, ResizingKeepsTheRowsTwentyFiveHighAndAsWideAsTheList) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  const short width = attribsStdWidth, height = attribsStdHeight;
  SizeWindow(aw->wind, static_cast<short>(width + 100), static_cast<short>(height + 60), true);
  // SizeWindow changes the window alone; its items and the list's cells are laid out anew by this
  // call.
  AttribsWindowResize(aw->wind);
  Rect list{};
  GetDItemRect(GetDialogFromWindow(aw->wind), aw_List, &list);
  EXPECT_EQ(list.right - list.left, width + 100) << "the list runs to the right edge";
  EXPECT_EQ((**aw->list).cellSize.v, kAttribRowHeight);
  // Cells are 15 pixels narrower than the list at any width, so they must be sized again when the
  // list grows; the row height stays as it is.
  EXPECT_EQ((**aw->list).cellSize.h, list.right - list.left - 15);
  Rect anchor{};
  GetDItemRect(GetDialogFromWindow(aw->wind), aw_BottomAnchor, &anchor);
  // The anchor's top lies at the window's height, so it moves down by the same 60 pixels.
  EXPECT_EQ(anchor.top, height + 60);
}

TEST_F(AttribsWindowTest, ClosingKeepsThePlaceAndGivesEverythingBack) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  const short refs = toolkit_test::RefWindowCount();
  // The result 1 says that the window did close. The count below shows that its registration was
  // dropped with it, so that the object can be opened again.
  EXPECT_EQ(CloseAttribsWindow(aw->wind), 1);
  EXPECT_EQ(toolkit_test::RefWindowCount(), refs - 1);
  // Closing writes four tokens of display data into the object's BuilderData record, so they are
  // kept with the script and not with the window.
  EXPECT_EQ(Values(std::string("BuilderData>>Exp>>") + BuilderString(_str_ATTRIBS_DIAPLY_DATA)).size(), 4u);
}

}  // namespace

namespace {

TEST_F(AttribsWindowTest, TheGeneralAndTheEventWindowLookAsDrawn) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  Select(aw, RowOf(aw, "Dur"));
  // Draws at once instead of waiting for an update event, so the image includes the selection just
  // made.
  UpdateAttribsWind(GetDialogFromWindow(aw->wind));
  ExpectGoldenWindow(aw->wind, MENTOVA_TEST_FIXTURES, "attributes-general.png");
  CloseAttribsWindow(aw->wind);

  AttribWindow* ev = OpenEvent();
  ASSERT_NE(ev, nullptr);
  UpdateAttribsWind(GetDialogFromWindow(ev->wind));
  ExpectGoldenWindow(ev->wind, MENTOVA_TEST_FIXTURES, "attributes-event.png");
}

}  // namespace

namespace {

class AttribsClickTest : public AttribsWindowTest {
 protected:
  // Presses at `local` of the window, moves along `path` (global) and
  // releases at its end; the window's event procedure gets the press.
  short Press(AttribWindow* aw, Point local, const std::vector<Point>& path = {}) {
    // An earlier click's release still queued would end the tracking at once.
    FlushEvents(everyEvent, 0);
    const Point press = Global(aw->wind, local);
    // Times the whole gesture in advance, because the handler does not return while it tracks the
    // mouse. With one point in `path` the press is due at tick 1, the move at 4 and the release at
    // 7.
    UInt32 at = TickCount() + 1;
    input->MouseDown(press, 0, at);
    for (const Point& p : path) input->MoveMouse(p, at += 3);
    input->MouseUp(path.empty() ? press : path.back(), at + 3);
    // Two ticks bring the clock past the press at tick 1 but not up to the move at 4, so the
    // handler begins with the button down.
    clock_test::AdvanceTicks(2);
    EventRecord event{};
    // The press is also passed straight to the window's event procedure, so its result can be
    // checked without running an event loop.
    event.what = mouseDown;
    event.where = press;
    event.when = TickCount();
    return AttribsEvent(aw->wind, &event);
  }
  static Point Middle(const Rect& r) {
    return Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
  }
  static Rect RowCell(AttribWindow* aw, short row) {
    Rect cell{};
    // A row that has no rectangle is recorded as a failure, but the test goes on with whatever the
    // cell then holds.
    EXPECT_TRUE(AttribRowRect(aw, row, &cell));
    return cell;
  }
};

TEST_F(AttribsClickTest, AClickInAValueOpensItsEditorAndAClickInThePairChangesTheStatus) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  const short dur = RowOf(aw, "Dur");
  Editable(aw, dur);
  Edits().onDCOD = [](DCODParams* p) {
    char eight[] = "8";
    SetOrAddATok(p->entry, 0, eight);
    p->returnValue = 1;
  };
  Rect box{};
  Rect cell = RowCell(aw, dur);
  // Where the value is drawn within the row depends on its status, so the box is computed for the
  // status the row has now.
  AttribValueBox(dial, &cell, assignedStatus, &box);
  EXPECT_EQ(Press(aw, Middle(box)), 1);
  EXPECT_EQ(Edits().calls, 1) << "released inside the box";
  EXPECT_EQ(Values("Exp>>Dur"), (Strings{"8"}));
  EXPECT_EQ(SelectedAttribRow(aw), dur);
  EXPECT_TRUE(CanScriptUndo(dial, nullptr)) << "one step \"Change\"";

  // Released outside the box: nothing opens.
  const Point away = Global(aw->wind, Point{static_cast<short>(box.top - 40), box.left});
  // Pressed inside the box and released 40 pixels above its top. The editor opens on the release,
  // so the count must stay at 1.
  Press(aw, Middle(box), {away});
  EXPECT_EQ(Edits().calls, 1);

  // The row's first pop-up opens on Literal value; one item down is Default.
  cell = RowCell(aw, dur);
  Rect one{};
  GetDItemRect(dial, aw_StatusOne, &one);
  // The pop-up is drawn inside the row, so its height comes from the cell, while its horizontal
  // place comes from the dialog item.
  const Point at{static_cast<short>(cell.top + 3 + 10), static_cast<short>(one.left + 10)};
  const Point top = Global(aw->wind, Point{static_cast<short>(cell.top + 3 + 1), static_cast<short>(one.left + 1)});
  // Items are 16 pixels high. Adding 16 passes the current item and 8 more reaches the middle of
  // the next, so the pointer is 24 pixels below the top of the pop-up.
  const Point overDefault{static_cast<short>(top.v + 16 + 8), static_cast<short>(top.h + 10)};
  EXPECT_EQ(Press(aw, at, {overDefault}), 1);
  EXPECT_EQ(LocateAttrib(Ref("Exp"), "Dur"), nullptr) << "Default removes the whole value";
}

}  // namespace

namespace {

TEST_F(AttribsWindowTest, AWindowWithItsHierarchyShowsInheritedValuesAndWritesTheObjectsOwn) {
  OpenScript();
  // B2 loses its own value, but its list still defines Dur. The row therefore remains and has to
  // take its value from the experiment that B2 is linked to.
  KillAttribType(Ref("B2"), "Dur");
  // Counted before the window opens, so the comparison after closing covers each record made for
  // its hierarchy.
  const SInt32 records = hierRecCount;
  EntryRef* list = LocateOrCreateDataAttrib(Ref("B2"), BuilderString(_str_BLOCK_ATTRIBS));
  // kNewHierarchy asks the window to make a hierarchy for the object, which it then owns and must
  // dispose of when it closes.
  OpenGeneralAttribsWindow(Ref("B2"), kBlockIcon, nullptr, 1, list, "Block Attribs", kNewHierarchy);
  AttribWindow* aw = GetAttribWindow(GetRefWindow(Ref("B2"), kAttribsWindowCode, 0));
  ASSERT_NE(aw, nullptr);
  ASSERT_NE(aw->hrec, nullptr) << "a hierarchy made for the object";
  EXPECT_NE(HierarchyWindow(), nullptr) << "the hierarchy window opens with it";
  const short dur = RowOf(aw, "Dur");
  ASSERT_GE(dur, 0);
  EXPECT_EQ(PStringToString(aw->items[dur].value), "5") << "the experiment's value, inherited";

  DoDirectEditText(aw, dur);
  ASSERT_TRUE(aw->textEditOn);
  // Length byte 1 and the character 9; the three octal digits end before the 9.
  SetDItemText(GetDialogFromWindow(aw->wind), aw_EditField, reinterpret_cast<const unsigned char*>("\0019"));
  EndDirectEdit(aw);
  // The value shown came from the experiment, but the edit belongs to B2. It must make a value of
  // its own there and leave the 5 that the other objects inherit.
  EXPECT_EQ(Values("B2>>Dur"), (Strings{"9"})) << "the edit goes to the block itself";
  EXPECT_EQ(Values("Exp>>Dur"), (Strings{"5"}));

  CloseAttribsWindow(aw->wind);
  EXPECT_EQ(hierRecCount, records) << "the window's hierarchy goes with it";
  EXPECT_EQ(HierarchyWindow(), nullptr);
}

// Closing the script takes the window and, with it, the hierarchy window
// right behind it, which the walk over the windows must not step on.
TEST_F(AttribsWindowTest, ClosingTheScriptClosesTheWindowAndTheHierarchyWindowBehindIt) {
  OpenScript();
  const SInt32 records = hierRecCount;
  EntryRef* list = LocateOrCreateDataAttrib(Ref("B2"), BuilderString(_str_BLOCK_ATTRIBS));
  OpenGeneralAttribsWindow(Ref("B2"), kBlockIcon, nullptr, 1, list, "Block Attribs", kNewHierarchy);
  AttribWindow* aw = GetAttribWindow(GetRefWindow(Ref("B2"), kAttribsWindowCode, 0));
  ASSERT_NE(aw, nullptr);
  ASSERT_NE(HierarchyWindow(), nullptr);
  ShowWindow(aw->wind);
  SelectWindow(aw->wind);
  // Sets up the order that matters: the attributes window in front and the hierarchy window next.
  // Closing the first also closes the window that a stored next pointer would lead to.
  SendBehind(HierarchyWindow(), aw->wind);
  ASSERT_EQ(FrontWindow(), aw->wind);
  ASSERT_EQ(GetNextWindow(aw->wind), HierarchyWindow());

  EXPECT_EQ(CloseWindowsWithScript(), 1);
  EXPECT_EQ(GetRefWindow(Ref("B2"), kAttribsWindowCode, 0), nullptr);
  EXPECT_EQ(HierarchyWindow(), nullptr);
  // The record count is back where it started, so closing through the script frees the hierarchy
  // just as closing the window by itself does.
  EXPECT_EQ(hierRecCount, records);
}

}  // namespace

namespace {

TEST_F(AttribsWindowTest, SteppingThroughTheSetsStopsAtTheEnds) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  ASSERT_EQ(aw->srec.curSet, 2);
  // The argument is a step and not a set number: 1 goes to the next set and -1 to the one before.
  DoAttributeSetMenu(aw, 1);
  EXPECT_EQ(aw->srec.curSet, 2) << "nothing beyond the last set";
  DoAttributeSetMenu(aw, -1);
  EXPECT_EQ(aw->srec.curSet, 1);
  EXPECT_FALSE(aw->otherMode);
  DoAttributeSetMenu(aw, -1);
  EXPECT_EQ(aw->srec.curSet, 1);

  // Command-down arrow in the name field is the same step.
  SetActiveInDialog(GetDialogFromWindow(aw->wind), aw_Name);
  EventRecord key{};
  key.what = keyDown;
  // The low byte of the message holds the character code, and 31 is the down arrow.
  key.message = 31;
  key.modifiers = cmdKey;
  EXPECT_EQ(AttribsEvent(aw->wind, &key), 1);
  EXPECT_EQ(aw->srec.curSet, 2);
}

}  // namespace

namespace {

TEST_F(AttribsClickTest, GrowingStopsAtTheTemplatesSize) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  WindowPtr w = aw->wind;
  auto drag = [&](short dh, short dv) {
    FlushEvents(everyEvent, 0);
    // Read anew for each drag, because the corner moves with the size the previous drag left.
    const Rect port = w->portRect;
    const Point corner = Global(w, Point{static_cast<short>(port.bottom - 4), static_cast<short>(port.right - 4)});
    const UInt32 at = TickCount() + 1;
    // Press, move and release are queued before AttribsZoom runs, as it follows the mouse until
    // the button is up.
    input->MouseDown(corner, 0, at);
    const Point to{static_cast<short>(corner.v + dv), static_cast<short>(corner.h + dh)};
    input->MoveMouse(to, at + 3);
    input->MouseUp(to, at + 6);
    clock_test::AdvanceTicks(2);
    AttribsZoom(w, inGrow, corner);
  };
  // The window starts at the template's size, so a drag inwards has nothing to give and must leave
  // both measures unchanged.
  drag(-120, -80);
  EXPECT_EQ(w->portRect.right - w->portRect.left, attribsStdWidth) << "not below the template";
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, attribsStdHeight);
  drag(90, 50);
  EXPECT_EQ(w->portRect.right - w->portRect.left, attribsStdWidth + 90);
  EXPECT_EQ((**aw->list).cellSize.v, kAttribRowHeight);
  Rect list{};
  GetDItemRect(GetDialogFromWindow(w), aw_List, &list);
  EXPECT_EQ((**aw->list).cellSize.h, list.right - list.left - 15);
  // The list begins 189 pixels high and takes up the whole 50 that the window gained.
  EXPECT_EQ(list.bottom - list.top, 189 + 50);
}

}  // namespace

namespace {

TEST_F(AttribsClickTest, ChoosingATypeInThePopUpRetypesTheEventAndDropsWhatTheNewTypeLacks) {
  OpenScript();
  AttribWindow* aw = OpenEvent();
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  UpdateAttribsWind(dial);
  const short text = EventTypeToMenuItem("Text"), pict = EventTypeToMenuItem("Pict");
  Rect r{};
  GetDItemRect(dial, aw_EvTypeMenu, &r);
  const Point top = Global(aw->wind, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
  // The pop-up opens with the current type over its box, so the distance is counted from Text. If
  // Pict is two items further down, the pointer goes 2 * 16 + 8 = 40 pixels below the top; a Pict
  // above Text gives a negative distance and moves it up.
  const Point over{static_cast<short>(top.v + (pict - text) * 16 + 8), static_cast<short>(top.h + 10)};
  Press(aw, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)}, {over});
  EXPECT_EQ(aw->type + 1, pict);
  EXPECT_EQ(Values("E>>EventType"), (Strings{"Pict"}));
  EXPECT_EQ(LocateAttrib(Ref("E"), "Style"), nullptr);
  EXPECT_EQ(LocateAttrib(Ref("E"), "Erase"), nullptr);
  // Act is not an attribute of type Text, so the change of type has no claim on it and both tokens
  // remain.
  EXPECT_EQ(Values("E>>Act"), (Strings{"a", "b"}));
  DoScriptUndo(dial);
  // The new type and the removed attributes belong to one step. A single undo must bring both
  // back, or the event would have its old type without its values.
  EXPECT_EQ(Values("E>>EventType"), (Strings{"Text"})) << "one step \"Type Change\"";
  EXPECT_EQ(Values("E>>Style"), (Strings{"3"}));
}

}  // namespace


namespace {

TEST_F(AttribsWindowTest, ClosingBecauseTheObjectWentKeepsTheStepThatTookIt) {
  OpenScript();
  AttribWindow* aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  WindowPtr w = aw->wind;
  // Another window trashes the experiment in a step of its own.
  DialogPtr other = reinterpret_cast<DialogPtr>(intptr_t{0x100});
  // The step is owned by `other`, which here serves as an identity to compare and not as a real
  // dialog.
  StartScriptUndoable(other, "Clear");
  char yes[] = "true";
  SetOrAddATok(LocateOrCreateDataAttrib(Ref("Exp"), BuilderString(_str_IN_TRASH)), 0, yes);
  EndScriptUndoable();
  AttribsBackground(w);
  EXPECT_EQ(GetAttribWindow(w), nullptr);
  // Closing the window must neither clear the current step nor start one of its own, or the
  // trashing would be lost to undo.
  EXPECT_EQ(CanScriptUndo(other, nullptr), 1) << "the trashing can still be undone";

  // Deactivating a window leaves another window's step alone, and forgets its own.
  DoScriptUndo(other);
  // Values answers "<no entry>" for an entry that does not exist, so the undo removed the mark
  // itself and did not just empty it.
  ASSERT_EQ(Values(std::string("BuilderData>>Exp>>") + BuilderString(_str_IN_TRASH)), (Strings{"<no entry>"}));
  aw = OpenExperiment();
  ASSERT_NE(aw, nullptr);
  ActivateAttribs(aw->wind, 0);
  // The step remains after an undo and can be reversed in turn. It still belongs to `other`, so
  // this window's deactivation must leave it in place.
  EXPECT_EQ(CanScriptUndo(other, nullptr), 1);
  DoStatusClick(aw, RowOf(aw, "Dur"), 0, defaultStatus);
  ASSERT_EQ(CanScriptUndo(GetDialogFromWindow(aw->wind), nullptr), 1);
  // Now the current step is the window's own, and the same deactivation drops it.
  ActivateAttribs(aw->wind, 0);
  EXPECT_EQ(CanScriptUndo(GetDialogFromWindow(aw->wind), nullptr), 0);
}

}  // namespace
