// What a loaded script holds open and how it is let go of: the resource
// files its entry names (the folder counts, each file once, a token that
// names nothing passed over, registrations bound to no code), the windows
// bound to it, re-initialising without the start dialogs, and choosing a
// script or project to open by its type.
#include <cstring>

#include "foundations/messages/WindowRegistry.h"
#include "platform/files/FileChooser.h"
#include "platform/files/FinderInfo.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/ShellFixture.h"
#include "shell/events/EventLoop.h"
#include "shell/events/FilesHandedIn.h"
#include "shell/log/LogFile.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ProjectCreation.h"
#include "shell/scripts/ScriptResources.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/extensions/DialogModules.h"

namespace {

// Names of the entries LifecycleRunner was called with, in call order. SetUp empties it, and a
// test clears it between two loads to tell their runs apart.
std::vector<std::string> dialogs;
// Stands in for the "Edits" dialog module: it notes the entry's name and returns 1 without putting
// up a dialog, so a load runs through unattended.
SInt16 LifecycleRunner(EntryRef* entry, const char*, const char*) {
  char name[256];
  GetEntryName(name, entry);
  dialogs.push_back(name);
  return 1;
}

struct ScriptLifecycleTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    log_test::ForgetLastLog();
    clock_test::SetVirtualLocalTime(2026, 3, 7, 9, 5, 4, 0);
    SetFileChooser(&chooser);
    defaultVRefNum = appVRefNum;
    defaultProjectDir = appDirID;
    dialogs.clear();
    dialog_modules::UseDialogModules({"Edits"}, LifecycleRunner);
  }
  // The script is closed while the test's windows are still registered, since the close may call
  // their procs. The windows go afterwards, each taken out of the registry before it is disposed
  // so that no entry points at a dead window.
  void TearDown() override {
    dialog_modules::ForgetDialogModules();
    // Cleared first, so the close below finds no unsaved change left over from a test.
    configDirty = 0;
    CloseScriptOrProject(0);
    if (MenuHandle menu = GetMenuHandle(kExperimentMenuID)) {
      DeleteMenu(kExperimentMenuID);
      DisposeMenu(menu);
    }
    for (WindowPtr w : windows) {
      DeregisterWindow(w);
      DisposeWindow(w);
    }
    SetFileChooser(nullptr);
    ResetExtensionCalls();
    ShellTest::TearDown();
  }

  // Writes a script file into the application folder: the tag and version line come first, then
  // `body` unchanged. Lines end in \r, so `body` has to bring its own.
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
  // Loads a script with two experiments, E1 and E2, followed by the entries in `body`. A failed
  // ASSERT here leaves only this helper; the calling test runs on.
  void Open(const std::string& body) {
    Script("exp.txt", "Experiments:: E1 E2\rE1:: x\rE2:: y\r" + body);
    FileRec rec = InApp("exp.txt");
    ASSERT_EQ(OpenAScript(&rec), 1);
  }
  // The -1 puts the new window in front of all others. The window is kept in `windows` for
  // TearDown, so a test must not dispose of it itself.
  WindowPtr Window(WindowProcRec* rec) {
    const Rect r{60, 60, 200, 300};
    WindowPtr w = NewCWindow(nullptr, &r, PStr("w"), true, 0, reinterpret_cast<WindowPtr>(-1), true, 0);
    RegisterWindow(w, rec);
    windows.push_back(w);
    return w;
  }

  ScriptedFileChooser chooser;
  std::vector<WindowPtr> windows;
  WindowProcRec bound{}, other{};
};

// Four tokens go in and one file comes out: the folder file is listed twice but opened once, the
// unknown folder is passed over silently, and the missing name gives the single message.
TEST_F(ScriptLifecycleTest, ResourceFilesAreOpenedByTheirWholeDesignationOnce) {
  // The same name in the folder and beside the script: only the named one
  // opens.
  std::filesystem::create_directories(appDir + "/res");
  WriteResources(appDir + "/res/r1", "resource 'QorX' 128 \"Foreign(FRGN)\"\n  hex 31C0C3\nend\n");
  // The decoy holds no 'QorX' resource, so the Get1Resource check below would fail if this file
  // were opened instead.
  WriteResources(appDir + "/r1", "resource 'TEXT' 128 \"beside\"\n  \"wrong file\"\nend\n");
  const std::string missing = "nothere";
  Open("ScriptResources:: \":res:r1\" \":res:r1\" \"nowhere:at:all:x\" " + missing + "\r");
  ASSERT_NE(ResFileList, nullptr);
  EXPECT_EQ(ResFileList->count, 1) << "listed twice, opened once";
  // Copied out of the list because the list is gone after the close, while the number is still
  // needed to show that the file was closed too.
  const SInt16 ref = *static_cast<SInt16*>(GetFromList(ResFileList, 0));
  FSSpec spec;
  ASSERT_EQ(FSPathMakeFSSpec(appDir + "/res/r1", &spec), noErr);
  const SInt16 saved = CurResFile();
  // Get1Resource looks in the current resource file only, so the opened file is made current for
  // the check and the former one put back.
  UseResFile(ref);
  EXPECT_NE(Get1Resource('QorX', 128), nullptr) << "the file in the folder";
  UseResFile(saved);
  // Only the file that does not open is reported; the bad designation is not.
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find(missing), std::string::npos);
  // A registration of a script's file binds to no code.
  EXPECT_NE(QORXNameToID("Foreign"), 0);
  EXPECT_EQ(LoadQORX("Foreign", 0), 0);

  ASSERT_EQ(CloseScriptOrProject(0), 1);
  EXPECT_EQ(ResFileList, nullptr);
  UseResFile(ref);
  EXPECT_NE(ResError(), noErr) << "closed with the script";
  UseResFile(saved);
}

namespace {
int restores = 0, prepares = 0;
// The answer CloseBound gives: nonzero makes it return 0, which stops the close.
short refuse = 0;
void Restore(WindowPtr) { ++restores; }
void Prepare(WindowPtr) { ++prepares; }
short CloseBound(WindowPtr) { return refuse ? 0 : 1; }
}  // namespace

TEST_F(ScriptLifecycleTest, WindowsCatchUpAndABoundWindowCanRefuseTheClose) {
  // This flag is the difference that counts between the two windows: both have CloseBound as their
  // CloseProc, but only `bound` is asked when the script closes.
  bound.closeWithConfig = 1;
  bound.CloseProc = CloseBound;
  bound.PrepareForChange = Prepare;
  other.RestoreAfterChange = Restore;
  other.CloseProc = CloseBound;  // not bound: never asked
  Window(&bound);
  Window(&other);
  // Reset after the windows are registered, so that only calls made from Open onwards count.
  restores = prepares = 0;
  Open("");
  EXPECT_GE(restores, 1) << "every window caught up with the new script";
  refuse = 1;
  EXPECT_EQ(CloseScriptOrProject(0), 0);
  EXPECT_EQ(loadedState, script_loaded);
  // A refused close must not have prepared any window for the change: the asking comes before the
  // first PrepareForChange.
  EXPECT_EQ(prepares, 0);
  refuse = 0;
  EXPECT_EQ(CloseScriptOrProject(0), 1);
  EXPECT_EQ(prepares, 1);
}

TEST_F(ScriptLifecycleTest, ReinitialisingSkipsTheStartDialogsAndKeepsTheScriptsNumber) {
  const std::string sd = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_sd, "?");
  const std::string cd = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cd, "?");
  // The first list names entry s and the second names c, each with an "Edits" dialog. A full load
  // therefore runs s, then c, while ReinitScript runs c alone.
  Open(sd + ":: s\r" + cd + ":: c\rs:: x\r Dialog: Edits\rc:: x\r Dialog: Edits\r");
  EXPECT_EQ(dialogs, (std::vector<std::string>{"s", "c"}));
  char experiments[] = "Experiments";
  EntryRef* current = LocateOrCreateAttrib(LocateEntry(experiments), "Current");
  char two[] = "2";
  // Set to 2 so that a number written by ReinitScript would show: CurrentInChange ends at 1, yet
  // this token must still read 2.
  SetOrAddATok(current, 0, two);
  dialogs.clear();
  ReinitScript();
  EXPECT_EQ(dialogs, (std::vector<std::string>{"c"})) << "only the set-up list";
  EXPECT_STREQ(GetAttribTok(LocateEntry(experiments), "Current", 0), "2") << "no number written";
  EXPECT_EQ(CurrentInChange, 1);
  ASSERT_NE(LogFP, nullptr) << "the LOG is open again";
  // Closed before the file is read, so that everything logged is in it.
  CloseLog();
  const std::string log = ReadFile(appDir + "/" + ConstantString(ZYM_SHELL_MESSAGES, __sgm_deflog, "?"));
  size_t blocks = 0;
  for (size_t at = log.find("Application::"); at != std::string::npos; at = log.find("Application::", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 1u) << "the same LOG reopened gets no second block";
  size_t loaded = 0;
  for (size_t at = log.find("ExperimentLoaded:"); at != std::string::npos; at = log.find("ExperimentLoaded:", at + 1))
    ++loaded;
  // One line from Open and one from ReinitScript, under the single Application block.
  EXPECT_EQ(loaded, 2u);
}

TEST_F(ScriptLifecycleTest, RevertReadsTheFileAgainWithItsExperiments) {
  Open("");
  configDirty = 1;
  // The file on disk now has three experiments while the loaded script has two, so a menu of three
  // items proves that the file was read again.
  Script("exp.txt", "Experiments:: E1 E2 E3\rE1:: x\rE2:: y\rE3:: z\r");
  // The value -1 asks for the revert. One pass of RealMainEvent carries it out, resets the request
  // to 0 and drops the unsaved change.
  changeToThisExperiment = -1;
  RealMainEvent(0, 0, 0);
  EXPECT_EQ(changeToThisExperiment, 0);
  EXPECT_EQ(loadedState, script_loaded);
  EXPECT_EQ(configDirty, 0);
  MenuHandle menu = GetMenuHandle(kExperimentMenuID);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CountMenuItems(menu), 3) << "the menu is the file's as it is now";
}

TEST_F(ScriptLifecycleTest, ChosenFileOpensAsScriptOrProjectByItsType) {
  Script("exp.txt", "Experiments:: E1\rE1:: x\r");
  FileRec project = InApp("proj");
  ASSERT_EQ(WriteNewProjectFile(&project), noErr);
  // Named like a script, typed as a project.
  FileRec misleading = InApp("proj.txt");
  ASSERT_EQ(WriteNewProjectFile(&misleading), noErr);
  struct Case {
    const char* file;
    short state;
  };
  const Case cases[] = {{"exp.txt", script_loaded}, {"proj", project_loaded}, {"proj.txt", project_loaded}};
  for (const Case& c : cases) {
    FSSpec spec;
    ASSERT_EQ(FSPathMakeFSSpec(appDir + "/" + c.file, &spec), noErr);
    // Queued before the call, which takes its answer from the chooser. Each choice also replaces
    // what the previous case loaded.
    chooser.QueueChoice(spec);
    EXPECT_EQ(OpenScriptOrProject(), 1) << c.file;
    EXPECT_EQ(loadedState, c.state) << c.file;
  }
  chooser.QueueCancel();
  EXPECT_EQ(OpenScriptOrProject(), 0);
  EXPECT_EQ(loadedState, project_loaded) << "a cancel keeps what is loaded";

  // Handed in, the same: the type decides, in place of what is loaded.
  FileRec script = InApp("exp.txt");
  // Starts from the loaded proj.txt, so this checks the change from project to script; the call
  // after it goes back the other way.
  HandlePassedInFile(&script, nullptr, 0);
  EXPECT_EQ(loadedState, script_loaded);
  EXPECT_EQ(ProjectResource, -1) << "the project was closed";
  HandlePassedInFile(&misleading, nullptr, 0);
  EXPECT_EQ(loadedState, project_loaded);
}

}  // namespace
