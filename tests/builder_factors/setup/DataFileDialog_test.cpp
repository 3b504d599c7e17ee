// The data-file name dialog driven through the input driver from the
// subject information window: parts, initials and folder making the
// computed name, the fixed name, the moment, OK as one undoable step and
// Cancel leaving the script as it was; the part edits on their own.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/entry/BuilderTestSupport.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/setup/DataFileDialog.h"
#include "builder_factors/setup/DialogSteps.h"
#include "builder_factors/setup/SubjectInfo.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "platform/controls/Control.h"
#include "platform/files/FileChooser.h"
#include "platform/files/Files.h"
#include "platform/lists/List.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "shell/services/ShellServices.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Runs the data-file dialog from a subject information window by means of queued steps, which the
// dialog takes one after another while DoDatafileDialog has not yet returned. A step queues clicks
// and keys or reads the dialog and the script as they stand, and what it reads is mostly kept in
// variables of the test and checked after the dialog closes. Answers for the folder chooser have
// to be queued before the dialog starts. The later tests also call the functions that move and
// delete parts directly, without a dialog.
constexpr UInt8 kReturnKey = 36;
// Key codes name a place on the keyboard and not a character, which is why they are kept apart
// from the text typed with TypeString.
constexpr UInt8 kSKey = 1;

const Strings kBlocks = {"#> SubjectInfo", "#> LogFile", "#> OtherConfiguration", "#> InterfaceDefinition",
                         "#> End"};

class DataFileDialogTest : public BuilderTest {
 protected:
  using Step = DialogSteps::Step;

  void SetUp() override {
    BuilderTest::SetUp();
    ReadAvailableQorExtensions();
    // Cleared first, so that the fields Describe does not fill are zero.
    std::memset(types, 0, sizeof types);
    Describe(types[0], "Text", "GetText", "none");
    Describe(types[1], "Number", "GetNumber", "0");
    dataTypes = TypeDesc{};
    // The global table points into this fixture, so TearDown has to reset it before the fixture
    // goes.
    dataTypes.attribs = types;
    dataTypes.attribCount = 2;
    // The folder chooser starts a system-modal pass with a null message.
    MsgPrintStartHook = [](short* result, char* header, short icon, char* text) -> short {
      // Calls that have a result, a header and a text go on to the base fixture's hook; the others
      // are answered with 0 here.
      return result && header && text ? ScriptFileTest::Hook(result, header, icon, text) : 0;
    };
  }
  void TearDown() override {
    // Gathered before closing, since a closed window can't lead on to the next one.
    std::vector<WindowPtr> open;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetAttribWindow(w)) open.push_back(w);
    for (WindowPtr w : open) CloseSubInfoWindow(w);
    dataTypes = TypeDesc{};
    // Open sets this name and CurrentInChange; both are put back so that the next test starts
    // without a current experiment.
    currentExperimentName[0] = 0;
    CurrentInChange = 0;
    // The extensions read go too: other tests here run the value editors
    // through the recording runner, which a loaded extension would replace.
    qorx_test::ResetQORXs();
    BuilderTest::TearDown();
  }
  static void Describe(TypeAttribDesc& d, const char* prompt, const char* dcod, const char* defval) {
    // The prompt is kept in two forms. This one is a Pascal string, a length byte and then the
    // characters: "Text" gives 4, T, e, x, t. The other, cprompt, is the same text as a C string.
    d.prompt[0] = static_cast<char>(std::strlen(prompt));
    std::memcpy(d.prompt + 1, prompt, std::strlen(prompt));
    std::strcpy(d.cprompt, prompt);
    std::strcpy(d.attrib, "NONE");
    std::strcpy(d.dcod, dcod);
    std::strcpy(d.defval, defval);
  }

  // The experiment "Exp" with the items Name, Subject Name and Age, and
  // `extra` lines; the subject information window open on it.
  AttribWindow* Open(const Strings& extra = {}) {
    Strings lines = {"Experiments:: Exp", "Exp::", "Name:: \"ann marie\"", "Subject Name:: \"bo cole\"", "Age:: 30",
                     "BuilderData::",
                     "\tSubjectInfo: Name DataTypes Text ; \"Subject Name\" DataTypes Text ; Age DataTypes Number",
                     "SubjectNumAndGroup:: 1", "\tDialog: SubjectNumAndGroup", "\tSubjectCount: 1", "\tRunCount: 1",
                     "\tGroupRunCount: 1", "\tGroupSpecs:"};
    // The extra lines follow an attribute of BuilderData, so they must begin with an entry of
    // their own, or they would become part of it.
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.insert(lines.end(), kBlocks.begin(), kBlocks.end());
    OpenLines(lines);
    // The experiment has to be current before the window is opened, because the window is made for
    // it and is looked up under its entry below.
    std::strcpy(currentExperimentName, "Exp");
    CurrentInChange = 1;
    DoSubjectInfoDialog();
    AttribWindow* aw = GetAttribWindow(GetRefWindow(Ref("Exp"), kSubInfoWindowCode, 0));
    // An ASSERT can't be used in a function that returns a value, so the callers test the pointer
    // again before they use it.
    EXPECT_NE(aw, nullptr);
    return aw;
  }

  // ---- Input -----------------------------------------------------------------------------------

  UInt32 Soon() {
    // Clicks far enough apart never make a double click.
    clock_test::AdvanceTicks(60);
    // Slightly ahead of the clock, so that the events queued with this time are still to come.
    return TickCount() + 2;
  }
  void Click(DialogPtr d, short item) { input->Click(ItemCentre(d, item), 0, Soon(), 2); }
  Point RowPoint(DialogPtr d, short item, short row, short h) {
    ListHandle list = GetDialogList(d, item);
    // LRect gives the row's rectangle in the dialog's coordinates; the point is taken 8 below its
    // top and h in from its left, and then made global.
    Rect cell{};
    LRect(&cell, Cell{row, 0}, list);
    return GlobalPoint(d, Point{static_cast<short>(cell.top + 8), static_cast<short>(cell.left + h)});
  }
  void ClickRow(DialogPtr d, short item, short row) { input->Click(RowPoint(d, item, row, 20), 0, Soon(), 2); }
  void DoubleClickRow(DialogPtr d, short item, short row) {
    const Point p = RowPoint(d, item, row, 20);
    // Only the first click is moved away from earlier ones by Soon. The second follows 4 ticks
    // later at the same point, close enough to make a double click of the two.
    const UInt32 at = Soon();
    input->Click(p, 0, at, 1);
    input->Click(p, 0, at + 4, 1);
  }
  // Adds the subject-information item of `row` with a selection and Add.
  std::vector<Step> AddItem(short row) {
    // Two steps and not one: Add is off until a row is selected, so the dialog must have handled
    // the selection before the button is clicked.
    return {[this, row](DialogPtr d) { ClickRow(d, 5, row); }, [this](DialogPtr d) { Click(d, 6); }};
  }
  // Adds a separator: the text dialog comes up with "-"; `text` replaces it.
  Step AddSeparator(const std::string& text) {
    // The text is captured by value, because the step runs long after this call has returned.
    return [this, text](DialogPtr d) {
      Click(d, 8);
      // The text dialog runs within the click on the button, so its keys are queued now, behind
      // the click, and not in a later step.
      UInt32 at = TickCount() + 10;
      // The comma keeps both parts under the condition. Ten ticks are allowed for each character,
      // so "a b" moves the closing key 30 ticks on, while "-" is left as it came up and needs no
      // typing.
      if (text != "-") input->TypeString(text, 0, at, 1), at += 10 * static_cast<UInt32>(text.size());
      input->PressKey(kSKey, cmdKey, at + 4, 1);
    };
  }
  // A click in the initials column of part `row`.
  void ClickInitials(DialogPtr d, short row) {
    ListHandle list = GetDialogList(d, 4);
    Rect cell{}, box{};
    LRect(&cell, Cell{row, 0}, list);
    GetDItemRect(d, 16, &box);
    // The place is put together from two sources: the row gives the height, and item 16 gives the
    // column and the size of its box.
    const Point p = GlobalPoint(
        d, Point{static_cast<short>(cell.top + (box.bottom - box.top) / 2), static_cast<short>((box.left + box.right) / 2)});
    input->Click(p, 0, Soon(), 2);
  }
  static std::string Text(DialogPtr d, short item) {
    Str255 t{};
    GetDItemText(d, item, t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  static short Value(DialogPtr d, short item) { return GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(d, item))); }
  static bool Shown(DialogPtr d, short item) { return IsShownDItem(d, item); }
  // Gives the same word for a missing entry and for one without values. Where the difference
  // matters, use Exprs.
  static std::string First(const std::string& path) {
    const Strings v = Ref(path) ? Values(path) : Strings{};
    return v.empty() ? "<none>" : v[0];
  }
  Strings Exprs(const std::string& path) { return Ref(path) ? Expressions(path) : Strings{"<none>"}; }

  FSSpec FolderSpec(const std::string& name) {
    // The folder is really made on disk inside the test's directory. The file spec is then built
    // from that directory's volume and number together with the folder's name.
    std::filesystem::create_directories(dir + "/" + name);
    SInt16 vref = 0;
    SInt32 dirID = 0;
    EXPECT_EQ(GetPOSIXFolderID(dir, &vref, &dirID), noErr);
    Str255 p;
    StringToPString(name, p);
    FSSpec spec{};
    FSMakeFSSpec(vref, dirID, p, &spec);
    return spec;
  }

  TypeAttribDesc types[2];
  // Used up as the dialog runs; steps left over mean that it closed too early.
  DialogSteps steps;
  // Declared before useChooser, which holds its address: members are destroyed in reverse order,
  // so the chooser outlives its use.
  ScriptedFileChooser chooser;
  ScopedFileChooser useChooser{&chooser};
};

TEST_F(DataFileDialogTest, PartsInitialsAndFolderMakeTheNameAndOKIsOneStep) {
  AttribWindow* aw = Open();
  ASSERT_NE(aw, nullptr);
  DialogPtr owner = GetDialogFromWindow(aw->wind);
  const std::string before = Saved();
  // The chooser comes up inside the dialog when the folder box is clicked, so its answer has to be
  // waiting by then.
  chooser.QueueChoice(FolderSpec("Out"));
  std::string shown, token0;
  // Starts with the value that would fail the test, so a step that never ran can't pass unnoticed.
  // The same is done with upAfterReturn.
  bool folderShownBefore = true;
  std::vector<short> enabled;  // Add and Delete at opening, then with rows of both lists selected
  bool upAfterReturn = false;
  steps.push_back([&](DialogPtr d) {
    enabled = {IsEnabledDItem(d, 6), IsEnabledDItem(d, 7)};
    ClickRow(d, 5, 0);
  });
  steps.push_back([this](DialogPtr d) { Click(d, 6); });
  steps.push_back(AddSeparator("-"));
  // The rows follow the order of SubjectInfo: 0 is Name, 1 is Subject Name and 2 is Age. The parts
  // are now Name, the hyphen and Age.
  for (const Step& s : AddItem(2)) steps.push_back(s);
  steps.push_back([&](DialogPtr d) {
    ClickRow(d, 4, 0);
  });
  steps.push_back([&](DialogPtr d) {
    enabled.push_back(IsEnabledDItem(d, 6));
    enabled.push_back(IsEnabledDItem(d, 7));
    folderShownBefore = Shown(d, 19) || Shown(d, 20);
    // Turns on initials for the first part, Name, so that "ann marie" is to become "AM".
    ClickInitials(d, 0);
  });
  steps.push_back([this](DialogPtr d) { Click(d, 13); });
  steps.push_back([&](DialogPtr d) {
    shown = Text(d, 9);
    // Read while the dialog is still up: the changes go into the script as they are made, and OK
    // only keeps them.
    token0 = First("AutoDatafile");
    EXPECT_EQ(Value(d, 13), 1);
    EXPECT_TRUE(Shown(d, 19) && Shown(d, 20));
    input->PressKey(kReturnKey, 0, Soon(), 1);
  });
  steps.push_back([&](DialogPtr d) {
    upAfterReturn = true;
    Click(d, 1);
  });

  // Returns once a step has closed the dialog, with 1 for OK and 0 for Cancel.
  EXPECT_EQ(DoDatafileDialog(aw->wind), 1);
  EXPECT_TRUE(upAfterReturn) << "Return presses the refresh button, not OK";
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(enabled, (std::vector<short>{0, 0, 1, 1}));
  EXPECT_FALSE(folderShownBefore) << "the folder items are hidden while no folder is used";
  EXPECT_EQ(shown, "AM-30") << "the initials of the name's words, a hyphen and the age";
  // The first eight characters are the name "AM-30" and " @ "; the folder's own text depends on
  // where the test runs, so only its presence is checked.
  EXPECT_EQ(token0.substr(0, 8), "AM-30 @ ") << token0;
  EXPECT_GT(token0.size(), 8u) << "the folder follows the name";
  EXPECT_EQ(Exprs("AutoDatafile>>Strings"), (Strings{"@\"Name\"", "\"-\"", "@\"Age\""}));
  EXPECT_EQ(Exprs("AutoDatafile>>Dialog"), (Strings{"MakeFileName"}));
  EXPECT_EQ(Exprs("AutoDatafile>>UseDir"), (Strings{"TRUE"}));
  EXPECT_EQ(Exprs("Name>>RunAfter"), (Strings{"AutoDataFile"}));
  EXPECT_EQ(Exprs("Age>>RunAfter"), (Strings{"AutoDataFile"}));
  EXPECT_EQ(Exprs("Name>>UseInitials"), (Strings{"TRUE"}));
  EXPECT_EQ(Exprs("Exp>>DataFile"), (Strings{"@AutoDataFile"}));
  EXPECT_EQ(FrontWindow(), aw->wind) << "the dialog is closed";

  const std::string after = Saved();
  ASSERT_TRUE(CanScriptUndo(owner, nullptr));
  DoScriptUndo(owner);
  EXPECT_EQ(Saved(), before) << "one step takes back the whole dialog";
  // A second undo takes back the first one, so the script returns to what OK had left.
  DoScriptUndo(owner);
  EXPECT_EQ(Saved(), after);
}

TEST_F(DataFileDialogTest, TheFixedNameAndCancelLeaveTheTextAsItWas) {
  AttribWindow* aw = Open({"AutoDataFile:: old", "\tDialog: MakeFileName", "\tStrings: @\"Age\""});
  ASSERT_NE(aw, nullptr);
  const std::string before = Saved();
  std::string dialogWord, typed;
  bool nameFieldShown = false, computedShown = true;
  // Item 14 chooses the fixed name, which swaps the computed name's items for the edit field.
  steps = {[this](DialogPtr d) { Click(d, 14); },
           [&](DialogPtr d) {
             dialogWord = First("AutoDataFile>>Dialog");
             nameFieldShown = Shown(d, 15);
             computedShown = Shown(d, 9) || Shown(d, 23);
             input->TypeString("A", 0, Soon(), 1);
           },
           [&](DialogPtr d) {
             typed = First("AutoDataFile");
             Click(d, 2);
           }};
  EXPECT_EQ(DoDatafileDialog(aw->wind), 0);
  EXPECT_EQ(dialogWord, "NULL");
  EXPECT_TRUE(nameFieldShown);
  EXPECT_FALSE(computedShown);
  EXPECT_EQ(typed, "A") << "typing replaces the selected name at once";
  EXPECT_EQ(Saved(), before) << "Cancel leaves the text byte for byte";
  // An empty Folder attribute is made when the dialog opens, so Cancel has to remove that too, and
  // not just what the user changed.
  EXPECT_EQ(Ref("AutoDatafile>>Folder"), nullptr) << "nothing made at opening is left";
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(aw->wind), nullptr));
}

TEST_F(DataFileDialogTest, TheMomentMovesTheEntryBetweenTimeEntries) {
  struct Case {
    const char* what;
    Strings lines;
    short shown, choice;
    const char* from;  // the time entry left, or null
    const char* to;    // the time entry written, or null
  };
  // The moments are numbered by their place in the pop-up: 1 is never, 4 the start of a run and 6
  // its end. The cases cover leaving a time entry and entering one.
  const Case cases[] = {
      {"from the run's start to never", {"RunStart:: LogRunStart AutoDatafile", "AutoDatafile:: x"}, 4, 1, "RunStart",
       nullptr},
      {"from never to the end of a run", {"AutoDatafile:: x"}, 1, 6, nullptr, "RunEnd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AttribWindow* aw = Open(c.lines);
    ASSERT_NE(aw, nullptr);
    short shown = 0;
    steps = {[&](DialogPtr d) {
               Rect r{};
               GetDItemRect(d, 22, &r);
               const Point press = GlobalPoint(d, Point{static_cast<short>((r.top + r.bottom) / 2),
                                                        static_cast<short>(r.left + 10)});
               const Point top = GlobalPoint(d, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
               // The menu opens with the shown item over the box, in rows of 16. From 4 to 1 the
               // pointer goes to -3 * 16 + 8 = -40 from the top, and from 1 to 6 to 5 * 16 + 8 =
               // 88.
               const Point over{static_cast<short>(top.v + (c.choice - c.shown) * 16 + 8),
                                static_cast<short>(top.h + 10)};
               const UInt32 at = Soon();
               input->MouseDown(press, 0, at);
               input->MoveMouse(over, at + 4);
               input->MouseUp(over, at + 8);
             },
             [this](DialogPtr d) { Click(d, 1); }};
    char token[] = "AutoDataFile", none[] = "";
    // Taken before the dialog runs, because the way to the wanted item is counted from the item
    // shown at opening.
    shown = GetWhenOf(token, none);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(DoDatafileDialog(aw->wind), 1);
    if (c.from) {
      // Only the data file's own token leaves the time entry; what else was listed there stays.
      EXPECT_EQ(Exprs(c.from), (Strings{"LogRunStart"}));
    }
    if (c.to) {
      EXPECT_EQ(Exprs(c.to), (Strings{"AutoDatafile"}));
    }
    EXPECT_EQ(GetWhenOf(token, none), c.choice);
    // The next case opens a window for the same experiment, so this one and its undo step must be
    // gone by then.
    CloseSubInfoWindow(aw->wind);
    ClearScriptUndo();
  }
}

TEST_F(DataFileDialogTest, ACancelledFolderChooserLeavesTheBoxOff) {
  AttribWindow* aw = Open({"AutoDatafile:: x", "\tUseDir: FALSE"});
  ASSERT_NE(aw, nullptr);
  // UseDir is FALSE and there is no Folder, so turning the box on has to ask for one, and this is
  // the answer it gets.
  chooser.QueueCancel();
  short box = -1;
  bool itemsShown = true;
  steps = {[this](DialogPtr d) { Click(d, 13); },
           [&](DialogPtr d) {
             box = Value(d, 13);
             itemsShown = Shown(d, 19) || Shown(d, 20);
             Click(d, 1);
           }};
  EXPECT_EQ(DoDatafileDialog(aw->wind), 1);
  EXPECT_EQ(chooser.folderRequests.size(), 1u) << "no folder yet: the chooser comes up";
  EXPECT_EQ(box, 0);
  EXPECT_FALSE(itemsShown);
  // OK was pressed, yet the cancelled choice leaves UseDir at the value it had in the script.
  EXPECT_EQ(Exprs("AutoDatafile>>UseDir"), (Strings{"FALSE"}));
  EXPECT_EQ(Exprs("AutoDatafile>>Folder"), (Strings{})) << "made empty at opening";
}

TEST_F(DataFileDialogTest, PartsMoveAndSeparatorsAreEditedAndQuoted) {
  AttribWindow* aw = Open({"AutoDatafile:: x", "\tStrings: @\"Name\" \"-\" @\"Age\""});
  ASSERT_NE(aw, nullptr);
  std::vector<std::string> rows;
  // The first click of a double click is a hit of its own.
  const Step none = [](DialogPtr) {};
  steps = {[this](DialogPtr d) {  // "-" gets "_" typed over it
             DoubleClickRow(d, 4, 1);
             input->TypeString("_", 0, TickCount() + 20, 1);
             input->PressKey(kSKey, cmdKey, TickCount() + 30, 1);
           },
           none,
           [this](DialogPtr d) { DoubleClickRow(d, 4, 0); },  // an item: not edited
           none,
           AddSeparator("a b"),
           [&](DialogPtr d) {
             ListHandle list = GetDialogList(d, 4);
             for (short r = 0; r < 4; ++r) {
               char data[300];
               int16_t len = sizeof data;
               LGetCell(data, &len, Cell{r, 0}, list);
               // The length from LGetCell is used, since a cell's data has no closing zero to rely
               // on.
               rows.emplace_back(data, static_cast<size_t>(len));
             }
             Click(d, 1);
           }};
  EXPECT_EQ(DoDatafileDialog(aw->wind), 1);
  EXPECT_EQ(Exprs("AutoDatafile>>Strings"), (Strings{"@\"Name\"", "\"_\"", "@\"Age\"", "\"a b\""}))
      << "a separator with a blank stays one part";
  EXPECT_EQ(rows, (std::vector<std::string>{"Name", "_", "Age", "a b"}));
  // The name is the parts run together: "ann marie", "_", "30" and "a b". No initials are asked
  // for here, so the whole name is used.
  EXPECT_EQ(First("AutoDatafile"), "ann marie_30a b");

  // `where` is the part to put it before, counted before the move. Moving 0 to 3 takes Name out
  // and sets it before "a b", which leaves it third.
  struct Move {
    short which, where;
    Strings expected;
  };
  const Move moves[] = {
      {0, 3, {"\"_\"", "@\"Age\"", "@\"Name\"", "\"a b\""}},
      {2, 0, {"@\"Name\"", "\"_\"", "@\"Age\"", "\"a b\""}},
      {1, 2, {"@\"Name\"", "\"_\"", "@\"Age\"", "\"a b\""}},  // just below itself: no move
      {3, 9, {"@\"Name\"", "\"_\"", "@\"Age\"", "\"a b\""}},  // past the end: stays last
  };

  // The moves build on each other: the second undoes the first, and the last two must leave the
  // order as it is.
  for (const Move& m : moves) {
    RearrangeExpOrder(Ref("AutoDatafile>>Strings"), m.which, m.where);
    EXPECT_EQ(Exprs("AutoDatafile>>Strings"), m.expected) << m.which << " before " << m.where;
  }
}

TEST_F(DataFileDialogTest, DeletingAPartTakesOnlyItsTokenOutOfRunAfter) {
  AttribWindow* aw = Open({"AutoDatafile:: x", "\tStrings: @\"Subject Name\" \"-\" @\"Subject Name\" @\"Age\""});
  ASSERT_NE(aw, nullptr);
  // "Other" comes first in RunAfter to show that a token set by someone else survives when the
  // data file's token is taken out.
  for (const char* t : {"Other", "AutoDataFile"}) forms::AppendToken(forms::SubOrCreate(Ref("Subject Name"), "RunAfter"), t);
  forms::AppendToken(forms::SubOrCreate(Ref("Subject Name"), "UseInitials"), "TRUE");
  forms::AppendToken(forms::SubOrCreate(Ref("Age"), "RunAfter"), "AutoDataFile");
  EntryRef* entry = Ref("AutoDatafile");
  EXPECT_EQ(GetItemEntryFromAtThing(Ref("AutoDatafile>>Strings"), 0), Ref("Subject Name"))
      << "a name with a blank is found whole";
  EXPECT_EQ(GetItemEntryFromAtThing(Ref("AutoDatafile>>Strings"), 1), nullptr) << "a separator names nothing";
  // The cases run in order on one entry, and `which` counts the parts as the case before left
  // them. The first deletes one of two uses of Subject Name, so its RunAfter stays; the second
  // deletes the other, and the token goes.
  struct Case {
    short which;
    Strings parts, subjectRunAfter, ageRunAfter;
  };
  const Case cases[] = {
      {0, {"\"-\"", "@\"Subject Name\"", "@\"Age\""}, {"Other", "AutoDataFile"}, {"AutoDataFile"}},  // still named
      {1, {"\"-\"", "@\"Age\""}, {"Other"}, {"AutoDataFile"}},
      {1, {"\"-\""}, {"Other"}, {"<none>"}},  // an attribute left empty goes
      {0, {}, {"Other"}, {"<none>"}},
  };
  for (const Case& c : cases) {
    DeleteFromAutoDatafile(entry, c.which, nullptr);
    EXPECT_EQ(Exprs("AutoDatafile>>Strings"), c.parts);
    EXPECT_EQ(Exprs("Subject Name>>RunAfter"), c.subjectRunAfter);
    EXPECT_EQ(Exprs("Age>>RunAfter"), c.ageRunAfter);
  }
  // Deleting the parts leaves this choice alone, even though the item is no longer part of the
  // name.
  EXPECT_EQ(Exprs("Subject Name>>UseInitials"), (Strings{"TRUE"}));
}

TEST_F(DataFileDialogTest, BothSpellingsNameOneEntry) {
  Open({"AutoDataFile:: y"});
  EntryRef* found = GetAutoDataFileEntry();
  // The script has the one spelling and the builder's own name for the entry has the other, so the
  // lookup must not depend on capitals, or a second entry would be made.
  EXPECT_EQ(found, Ref("AutoDataFile"));
  EXPECT_EQ(Exprs("AutoDataFile>>Dialog"), (Strings{"MakeFileName"})) << "completed, not made again";
  // This search does depend on capitals, and so would find an entry added under the other
  // spelling.
  EXPECT_EQ(Saved().find("AutoDatafile::"), std::string::npos);
}

TEST_F(DataFileDialogTest, TheDialogAsDrawn) {
  // The folder and UseDir are given in the script, so the folder items are part of the picture and
  // no chooser has to come up.
  AttribWindow* aw = Open({"AutoDatafile:: x", "\tStrings: @\"Name\" \"-\" @\"Age\"", "\tFolder: \":Out:\"",
                           "\tUseDir: TRUE", "RunStart:: AutoDatafile"});
  ASSERT_NE(aw, nullptr);
  forms::AppendToken(forms::SubOrCreate(Ref("Name"), "UseInitials"), "TRUE");
  // The picture is taken inside a step, because the dialog exists only while DoDatafileDialog is
  // running.
  steps = {[this](DialogPtr d) {
    DrawDialog(d);
    ExpectGolden(WindowImage(d), std::string(MENTOVA_TEST_FIXTURES) + "/datafile.png");
    Click(d, 2);
  }};
  EXPECT_EQ(DoDatafileDialog(aw->wind), 0);
}

}  // namespace
