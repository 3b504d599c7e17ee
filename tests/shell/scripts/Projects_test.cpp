// Opening a project: the remembered experiment (a position not below the
// menu's count starts the first), the start-up script, the console's
// title; changing to an experiment of the same script or of another one,
// and back to the previous one when the other will not read; a new
// project opens with an empty menu.
#include <algorithm>
#include <cstring>

#include "editor/windows/EditorWindows.h"
#include "foundations/files/FileRec.h"
#include "foundations/messages/Cursors.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/InputDriver.h"
#include "platform/files/FileChooser.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/ShellFixture.h"
#include "shell/console/Console.h"
#include "shell/events/EventLoop.h"
#include "shell/log/LogFile.h"
#include "shell/options/OptionsDialogs.h"
#include "shell/scripts/Autoload.h"
#include "shell/scripts/ExperimentChange.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ProjectCreation.h"
#include "shell/scripts/ProjectScripts.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/scripts/ScriptsDialog.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/DefaultPaths.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// Opens, changes and closes projects that Project() builds on disk from a.txt and b.txt. The list
// is ordered by name as A1, A2, B1, so places 1 and 2 belong to a.txt and place 3 to b.txt.
// CurrentInChange counts these places from 1, but 'CUR#' 401 stores them from 0, so B1 is 3 in
// memory and 2 in the file. The list in memory is forgotten between building and opening, so that
// opening has to read the stored one. Hooks and the scripted chooser take the user's part in
// dialogs.
struct ProjectsTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    log_test::ForgetLastLog();
    clock_test::SetVirtualLocalTime(2026, 3, 7, 9, 5, 4, 0);
    SetFileChooser(&chooser);
    ForgetExList();
    defaultVRefNum = appVRefNum;
    defaultProjectDir = appDirID;
    // A3 has an entry of its own but is not named under Experiments, so it stays out of the menu
    // until a test puts it there.
    Script("a.txt", "Experiments:: A1 A2\rA1:: x\rA2:: y\rA3:: w\r");
    Script("b.txt", "Experiments:: B1\rB1:: z\r");
  }
  void TearDown() override {
    // With the flag cleared, the cleanup close has no changes to ask about or to save.
    configDirty = 0;
    CloseScriptOrProject(0);
    if (MenuHandle menu = GetMenuHandle(kExperimentMenuID)) {
      DeleteMenu(kExperimentMenuID);
      DisposeMenu(menu);
    }
    autoOpenFile = FileRec{};
    SetFileChooser(nullptr);
    ForgetExList();
    ShellTest::TearDown();
  }

  void Script(const std::string& name, const std::string& body) {
    WriteFile(appDir + "/" + name,
              std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) + "\r" + body);
  }
  FileRec InApp(const std::string& name) const {
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "%s", name.c_str());
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    return rec;
  }
  // Stores the high byte first, as the project file expects on any machine; -4 becomes FF FC.
  static void Put16(Handle h, SInt16 v) {
    (*h)[0] = static_cast<char>(static_cast<UInt16>(v) >> 8);
    (*h)[1] = static_cast<char>(v);
  }
  // A project of a.txt and b.txt with 'CUR#' 401 = `position` and, when
  // `startup` is given, 'stup' 0 naming that 'CONF' id (-1: b.txt's).
  FileRec Project(SInt16 position, SInt16 startup = 0) {
    FileRec file = InApp("P");
    EXPECT_EQ(WriteNewProjectFile(&file), noErr);
    const SInt16 ref = OpenResFilePath((appDir + "/P").c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0);
    const SInt16 savedHome = HomeResource;
    // NewAddConfig works on the home file, so the new project takes that place while the scripts
    // are added, and the old value comes back at the end.
    HomeResource = ref;
    UseResFile(ref);
    // A list left from an earlier project would otherwise be added to and stored in this one.
    ForgetExList();
    FileRec a = InApp("a.txt"), b = InApp("b.txt");
    aId = NewAddConfig(&a, 1);
    EXPECT_GT(aId, 0);
    bId = NewAddConfig(&b, 1);
    EXPECT_GT(bId, 0);
    Handle cur = Get1Resource('CUR#', 401);
    Put16(cur, position);
    // Without this mark the Resource Manager would not write the changed position to the file.
    ChangedResource(cur);
    if (startup) {
      Handle stup = NewHandle(2);
      // The id of b.txt is not known until it has been added, so callers pass -1 for it. Another
      // value is stored as it is, so 999 can name a script that does not exist.
      Put16(stup, startup < 0 ? bId : startup);
      // From here on the handle belongs to the resource file, which frees it on closing; it must
      // not be disposed of here.
      AddResource(stup, 'stup', 0, PStr("Startup script"));
    }
    UpdateResFile(ref);
    CloseResFile(ref);
    HomeResource = savedHome;
    ForgetExList();
    return file;
  }
  // Reads the position from the open project and puts the current resource file back. The value is
  // signed, so a stored -4 comes back as -4, and -99 marks a missing resource because no test
  // stores it.
  SInt16 StoredPosition() const {
    const SInt16 saved = CurResFile();
    UseResFile(ProjectResource);
    Handle cur = Get1Resource('CUR#', 401);
    UseResFile(saved);
    return cur ? static_cast<SInt16>((static_cast<UInt8>((*cur)[0]) << 8) | static_cast<UInt8>((*cur)[1])) : -99;
  }
  static std::string Console() { return std::string(reinterpret_cast<const char*>(ConsoleName + 1), ConsoleName[0]); }
  std::string Log() const { return ReadFile(appDir + "/" + ConstantString(ZYM_SHELL_MESSAGES, __sgm_deflog, "?")); }

  ScriptedFileChooser chooser;
  SInt16 aId = 0, bId = 0;
};

TEST_F(ProjectsTest, OpensWithTheRememberedOrStartupExperiment) {
  struct Case {
    const char* what;
    SInt16 position, startup;
    short current;
    const char* name;
    const char* script;
    SInt16 stored;  // 'CUR#' 401 afterwards
  };
  // Position 2 opens place 3, B1. Positions 3 and -4 fall outside the three experiments, so A1
  // starts, but the stored number is left as it was. A start-up script overrides position 0 and
  // stores 2, the place of B1; id 999 matches no script, so the remembered position 1 opens A2.
  const Case cases[] = {
      {"first", 0, 0, 1, "A1", "a.txt", 0},
      {"third: another script", 2, 0, 3, "B1", "b.txt", 2},
      {"not below the count", 3, 0, 1, "A1", "a.txt", 3},
      {"negative", -4, 0, 1, "A1", "a.txt", -4},
      {"start-up script", 0, -1, 3, "B1", "b.txt", 2},
      {"start-up script without experiments", 1, 999, 2, "A2", "a.txt", 1},
  };
  for (const Case& c : cases) {
    FileRec file = Project(c.position, c.startup);
    OpenAProject(&file);
    EXPECT_EQ(loadedState, project_loaded) << c.what;
    EXPECT_EQ(HomeResource, ProjectResource) << c.what;
    EXPECT_EQ(CurrentInChange, c.current) << c.what;
    EXPECT_STREQ(CurrentExperimentName(), c.name) << c.what;
    EXPECT_STREQ(ConfigFile.name, c.script) << c.what;
    EXPECT_EQ(StoredPosition(), c.stored) << c.what;
    EXPECT_EQ(Console(), "P") << c.what;
    ASSERT_EQ(CloseScriptOrProject(0), 1) << c.what;
    EXPECT_EQ(ProjectResource, -1) << c.what;
    const std::string log = Log();
    const std::string line = std::string("\tExperimentLoaded: \"") + c.name + "\" \"9:05:04\"\r";
    EXPECT_EQ(log.substr(log.size() - line.size()), line) << c.what;
  }
}

TEST_F(ProjectsTest, ScriptsOwnNumberPicksItsExperimentInTheProjectsList) {
  // Rewritten before the project is built. The script's own number 2 beats the remembered position
  // 0, and the project then stores 1 for it.
  Script("a.txt", "Experiments:: A1 A2\r Current: 2\rA1:: x\rA2:: y\r");
  FileRec file = Project(0);
  OpenAProject(&file);
  EXPECT_EQ(CurrentInChange, 2);
  EXPECT_STREQ(CurrentExperimentName(), "A2");
  EXPECT_EQ(StoredPosition(), 1) << "kept in the project";
}

TEST_F(ProjectsTest, ChangesWithinAScriptAndToAnotherAndBackWhenItFails) {
  FileRec file = Project(0);
  OpenAProject(&file);
  ASSERT_EQ(CurrentInChange, 1);
  EXPECT_EQ(NewChangeExp(1), 0) << "already current";

  EXPECT_EQ(NewChangeExp(2), 1);
  EXPECT_STREQ(CurrentExperimentName(), "A2");
  std::vector<SInt16> checked;
  MenuHandle menu = GetMenuHandle(kExperimentMenuID);
  for (SInt16 i = 1; i <= CountMenuItems(menu); ++i) {
    SInt16 mark = 0;
    GetItemMark(menu, i, &mark);
    if (mark) checked.push_back(i);
  }
  // The old item's mark must go when the new one is set; two marks or none would fail here.
  EXPECT_EQ(checked, std::vector<SInt16>{2}) << "one check mark, on the current item";
  EXPECT_STREQ(ConfigFile.name, "a.txt");
  EXPECT_EQ(StoredPosition(), 1);
  char experiments[] = "Experiments";
  // The script records its own numbering, not the place in the menu. For A2 both happen to be 2.
  EXPECT_STREQ(GetAttribTok(LocateEntry(experiments), "Current", 0), "2") << "the script's own number follows";

  EXPECT_EQ(NewChangeExp(3), 1);
  EXPECT_STREQ(CurrentExperimentName(), "B1");
  EXPECT_STREQ(ConfigFile.name, "b.txt");
  EXPECT_EQ(StoredPosition(), 2);

  // a.txt no longer reads: the change goes back to B1, and a.txt is queued
  // for an editor window.
  WriteFile(appDir + "/a.txt", "not a script\r");
  messages.clear();
  // The answer is 1 although A1 was not reached, so it does not prove that the wanted experiment
  // is current; CurrentInChange and the name do.
  EXPECT_EQ(NewChangeExp(1), 1);
  EXPECT_EQ(loadedState, project_loaded);
  EXPECT_EQ(CurrentInChange, 3);
  EXPECT_STREQ(CurrentExperimentName(), "B1");
  EXPECT_STREQ(ConfigFile.name, "b.txt");
  EXPECT_EQ(StoredPosition(), 2);
  EXPECT_STREQ(autoOpenFile.name, "a.txt");
  EXPECT_EQ(backUpCurrent, 0);
  EXPECT_GE(messages.count(), 1u) << "the unread script is reported";
  EXPECT_EQ(WatchCursorNesting(), 0) << "the back-out ended the watch once";
}

TEST_F(ProjectsTest, ProjectFileThatWillNotOpenIsReportedAndTheEmptyScriptSetUp) {
  WriteFile(appDir + "/Broken", "no resource fork here");
  FileRec file = InApp("Broken");
  OpenAProject(&file);
  EXPECT_EQ(loadedState, none_loaded);
  EXPECT_EQ(ProjectResource, -1);
  // With no project open, the home file is the settings file again, so later resource calls do not
  // go to a closed project.
  EXPECT_EQ(HomeResource, SettingsResource);
  EXPECT_EQ(untitledScript, 1);
  ASSERT_EQ(messages.count(), 1u) << "reported once, with no quit";
  EXPECT_NE(messages.last().text.find("Broken"), std::string::npos);
  EXPECT_NE(messages.last().defaultCode, MSG_EXIT) << "a project of the user's is no reason to quit";
}

// The question's default answer declines the scripts dialog.
TEST_F(ProjectsTest, ProjectWhoseScriptWillNotReadIsClosedForTheEmptyScript) {
  FileRec file = Project(0);
  WriteFile(appDir + "/a.txt", "not a script\r");
  bool dialogShown = false;
  scriptsdialog_test::SetPassHook([&](DialogPtr, short) { dialogShown = true; });
  OpenAProject(&file);
  // The hook refers to dialogShown on this test's stack, so it must be removed before the test
  // returns.
  scriptsdialog_test::SetPassHook(nullptr);
  EXPECT_EQ(loadedState, none_loaded);
  EXPECT_EQ(ProjectResource, -1);
  EXPECT_EQ(untitledScript, 1);
  EXPECT_STREQ(autoOpenFile.name, "a.txt") << "shown in an editor window next";
  EXPECT_EQ(WatchCursorNesting(), 0);
  // The question may stand among other messages, such as the report of the unread script, so the
  // whole list is searched.
  bool asked = false;
  for (const CapturedMessage& m : messages.all())
    asked |= m.text == ConstantString(ZYM_SHELL_MESSAGES, __sgm_changq, "?");
  EXPECT_TRUE(asked);
  EXPECT_FALSE(dialogShown) << "declined";
}

TEST_F(ProjectsTest, NewProjectOpensWithAnEmptyMenuAndItsNameAsTitle) {
  const std::string name(60, 'n');
  FSSpec spec;
  // The file does not exist yet, so fnfErr is the right answer here; the spec is filled in all the
  // same and can be used for saving.
  ASSERT_EQ(FSMakeFSSpec(appVRefNum, appDirID, PStr(name), &spec), fnfErr);
  chooser.QueueSave(spec);
  ASSERT_EQ(CreateProject(), 1);
  EXPECT_EQ(loadedState, project_loaded);
  MenuHandle menu = GetMenuHandle(kExperimentMenuID);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CountMenuItems(menu), 0);
  // The title is cut to 49 characters, while ProjectFile keeps the full name of 60.
  EXPECT_EQ(Console(), name.substr(0, 49));
  EXPECT_STREQ(ProjectFile.name, name.c_str());
}

TEST_F(ProjectsTest, KeysHeldWhileItOpensOfferTheScriptsDialogOrTheOptions) {
  struct Case {
    const char* what;
    std::vector<UInt8> keys;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"shift", {56}, {"scripts"}},
      {"control", {59}, {"options"}},
      {"both: shift wins", {56, 59}, {"scripts"}},
  };
  for (const Case& c : cases) {
    FileRec file = Project(0);
    InputDriver input;
    for (UInt8 key : c.keys) input.HoldKey(key);
    // Each dialog that comes up is noted and cancelled with a click.
    std::vector<std::string> shown;
    // Builds a hook for one kind of dialog. It keeps its own copy of the name, the cancel item and
    // the last dialog seen, but refers to shown, input and the case, so it must be removed before
    // this round of the loop ends.
    const auto cancelling = [&](const char* name, short cancelItem) {
      return [&, name, cancelItem, seen = DialogPtr{}](DialogPtr dial, short) mutable {
        if (dial == seen) return;  // one click per dialog, at its first pass
        seen = dial;
        shown.push_back(name);
        // The keys are let go before the click, so that it arrives as a plain click and not as one
        // with shift or control held.
        for (UInt8 key : c.keys) input.ReleaseKey(key);
        Rect r{};
        GetDItemRect(dial, cancelItem, &r);
        // A Point takes the vertical value first. An item from top 10 to bottom 30 is clicked at
        // height 20.
        Point at{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
        {
          // LocalToGlobal converts from the current port, so the dialog has to be current while it
          // runs.
          PortSwitch port(dial);
          LocalToGlobal(&at);
        }
        input.Click(at, 0, TickCount() + 2, 1);
      };
    };
    scriptsdialog_test::SetPassHook(cancelling("scripts", 14));
    options_test::SetPassHook(cancelling("options", 2));
    OpenAProject(&file);
    scriptsdialog_test::SetPassHook(nullptr);
    options_test::SetPassHook(nullptr);
    EXPECT_EQ(shown, c.shown) << c.what;
    // Cancelling either dialog does not undo the opening: the project is loaded in all four cases.
    EXPECT_EQ(loadedState, project_loaded) << c.what;
    CloseScriptOrProject(0);
  }
}

TEST_F(ProjectsTest, EditedExperimentsEntryIsBroughtIntoTheMenu) {
  FileRec file = Project(1);
  OpenAProject(&file);
  ASSERT_STREQ(CurrentExperimentName(), "A2");
  char experiments[] = "Experiments";
  char a3[] = "A3";
  // Tokens count from 0, so this replaces the second name, A2, which is the current experiment.
  SetATok(LocateEntry(experiments), 1, a3);
  // The current name has just left the entry, so place 2 cannot simply be kept. The list becomes
  // A1, A3, B1, and the script's first record, A1, takes over with stored position 0.
  EntryRef* entry = GetCurExpEntry(1);
  ASSERT_NE(entry, nullptr);
  MenuHandle menu = GetMenuHandle(kExperimentMenuID);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> items;
  for (SInt16 i = 1; i <= CountMenuItems(menu); ++i) {
    Str255 text;
    GetMenuItemText(menu, i, text);
    items.emplace_back(reinterpret_cast<char*>(text + 1), text[0]);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"A1", "A3", "B1"}));
  EXPECT_STREQ(CurrentExperimentName(), "A1") << "the script's first in list order";
  EXPECT_EQ(StoredPosition(), 0);
}

std::vector<std::string> MenuItems() {
  std::vector<std::string> items;
  MenuHandle menu = GetMenuHandle(kExperimentMenuID);
  // The menu is tested before it is counted, so a missing menu gives an empty vector.
  for (SInt16 i = 1; menu && i <= CountMenuItems(menu); ++i) {
    Str255 text;
    GetMenuItemText(menu, i, text);
    items.emplace_back(reinterpret_cast<char*>(text + 1), text[0]);
  }
  return items;
}

std::vector<std::string> renames;
// Serves as the callback of ChangeCurrentInExpList and notes both names, so a test can check that
// it ran once and in the right direction.
void NoteRename(EntryRef*, const char* oldName, const char* name) {
  renames.push_back(std::string(oldName) + ">" + name);
}

TEST_F(ProjectsTest, RenamingTheCurrentExperimentReachesListMenuAndScript) {
  FileRec file = Project(0);
  OpenAProject(&file);
  renames.clear();
  ASSERT_EQ(ChangeCurrentInExpList("A1", "Alpha", NoteRename), 1);
  EXPECT_EQ(renames, (std::vector<std::string>{"A1>Alpha"}));
  // The new name sorts after A2, since '2' comes before 'l'. The current experiment therefore
  // moves from place 1 to place 2, and the stored position becomes 1.
  EXPECT_EQ(MenuItems(), (std::vector<std::string>{"A2", "Alpha", "B1"}));
  EXPECT_STREQ(CurrentExperimentName(), "Alpha");
  EXPECT_EQ(StoredPosition(), 1);
  char experiments[] = "Experiments", alpha[] = "Alpha";
  EXPECT_STREQ(GetATokWithInfoAndVersions(LocateEntry(experiments), 0, nullptr, nullptr), "Alpha");
  EXPECT_NE(LocateEntry(alpha), nullptr);
  // Dropping the list makes the next lookup read the project again. It still gives 1, because a
  // rename changes the place in the menu but not the position in the script.
  ForgetExList();
  EXPECT_EQ(GetExpConfig("alpha") >> 16, 1) << "written to the project";

  messages.clear();
  // Case does not count in the clash: "b1" is refused because b.txt has an active B1.
  EXPECT_EQ(ChangeCurrentInExpList("Alpha", "b1", nullptr), 0) << "taken by another script";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_nsip, "?"));

  messages.clear();
  const std::string longName(45, 'L');
  EXPECT_EQ(ChangeCurrentInExpList("Alpha", longName.c_str(), nullptr), 1);
  EXPECT_STREQ(CurrentExperimentName(), longName.substr(0, 39).c_str());
  // The first message is the one about the length; others may follow it.
  EXPECT_EQ(messages.all().front().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_ENL3, "?"));
}

TEST_F(ProjectsTest, ListPositionsTheSaveQuestionAndEditingAScript) {
  FileRec file = Project(0);
  OpenAProject(&file);
  // Turns a number within the current script into a place in the project's list. The two agree for
  // a.txt because its names sort first; 9 is beyond its experiments and gives 0.
  EXPECT_EQ(LocalToGlobalExpIndex(2), 2);
  messages.clear();
  EXPECT_EQ(LocalToGlobalExpIndex(9), 0);
  EXPECT_EQ(messages.count(), 1u) << "reported as an internal failure";

  configDirty = 1;
  messages.clear();
  // Places 1 and 2 are both in a.txt, so moving to 2 keeps the changed script loaded. Place 3
  // would leave it for b.txt. The answer 1 means the change may go on, not that anything was
  // saved.
  EXPECT_EQ(CheckForSaveCurrent(2), 1);
  EXPECT_EQ(messages.count(), 0u) << "the same script: no question";
  EXPECT_EQ(CheckForSaveCurrent(3), 1) << "the default answer does not save";
  EXPECT_EQ(messages.count(), 1u) << "leaving a changed script asks";
  configDirty = 0;

  // With no editor left open, the front window checked below must be the one that
  // EditScriptInProject brings up.
  editor_test::CloseAllEditors();
  // Place 3 is B1, so b.txt is opened for editing although a.txt is the loaded script.
  EditScriptInProject(3);
  const EditorRec* opened = EditorOf(FrontWindow());
  ASSERT_NE(opened, nullptr);
  EXPECT_STREQ(opened->file.name, "b.txt");
  editor_test::CloseAllEditors();
}

TEST_F(ProjectsTest, MenuKeptAfterTheListChangesOrTheFirstWhenTheCurrentIsGone) {
  FileRec file = Project(2);
  OpenAProject(&file);
  ASSERT_STREQ(CurrentExperimentName(), "B1");
  // A new experiment sorts before the current one: the current stays, at
  // its new place.
  ExpStruct added{"A0", 1, 3, aId};
  // The list becomes A0, A1, A2, B1, which moves B1 from place 3 to 4 and its stored position from
  // 2 to 3.
  AddToZYMList(ExList(), &added, 1);
  PutExList();
  // The current experiment is found again by its name, since its old number 3 now belongs to A2.
  UpdateExpMenu(1);
  EXPECT_EQ(CurrentInChange, 4);
  EXPECT_STREQ(CurrentExperimentName(), "B1");
  EXPECT_EQ(StoredPosition(), 3);
  // The current one renamed away: the first becomes current.
  ZYMList list = ExList();
  // Runs from the end so that a removal does not shift records still to be visited.
  for (SInt16 i = static_cast<SInt16>(list->count - 1); i >= 0; --i) {
    auto* rec = static_cast<ExpStruct*>(GetFromList(list, i));
    if (std::strcmp(rec->name, "B1") == 0) std::strcpy(rec->name, "Bx");
    // The removal is the last use of rec, which points into the list and must not be read once its
    // record is gone.
    if (std::strcmp(rec->name, "A0") == 0) RemoveListItem(list, i);
  }
  PutExList();
  // No record is called B1 any more, so place 1 is taken. It belongs to the other script, so a.txt
  // is loaded in place of b.txt.
  UpdateExpMenu(1);
  EXPECT_EQ(CurrentInChange, 1);
  EXPECT_STREQ(CurrentExperimentName(), "A1");
  EXPECT_STREQ(ConfigFile.name, "a.txt");
}

}  // namespace
