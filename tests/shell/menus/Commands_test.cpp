// Routing of commands: the front window's hook first, the experiment
// menu's switch request, Quit, Save and Revert by the unsaved-changes flag,
// saving under a new name that fails, and switching the LOG.
#include <stdlib.h>

#include <filesystem>

#include "MenuTestSupport.h"
#include "editor/windows/EditorWindows.h"
#include "shell/run/RunWindow.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/files/FileChooser.h"
#include "platform/files/FileSpec.h"
#include "script/values/TokenRead.h"
#include "shell/log/LogFile.h"
#include "shell/scripts/ExperimentList.h"
#include "foundations/files/SafeSave.h"

namespace {

// The base fixture does not put back ConfigFile, LogFile and ConfigHere, which these tests
// overwrite, so their values are kept in SetUp and restored in TearDown. Files a test makes go
// under `root`, a fresh temporary folder per test, so cases cannot meet each other's files.
struct CommandsTest : MenuTest {
  void SetUp() override {
    MenuTest::SetUp();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer and not a constant
    // string.
    std::string templ = (std::filesystem::temp_directory_path() / "shell_menus_XXXXXX").string();
    root = mkdtemp(templ.data());
    savedConfig = ConfigFile;
    savedLog = LogFile;
    savedHere = ConfigHere;
  }
  void TearDown() override {
    ConfigFile = savedConfig;
    LogFile = savedLog;
    ConfigHere = savedHere;
    // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    MenuTest::TearDown();
  }
  // The designation of `name` in the folder `dir` under the test's root.
  FSSpec Spec(const std::string& dir, const char* name) {
    // The folder is made first, because the lookup below must find it on disk to give its volume
    // and folder ID. The file itself is not made.
    std::filesystem::create_directories(root + "/" + dir);
    SInt16 vref = 0;
    SInt32 dirID = 0;
    EXPECT_EQ(GetPOSIXFolderID(root + "/" + dir, &vref, &dirID), noErr);
    // A Pascal string holds its length in byte 0 and the characters after it: "LOG" becomes 3,
    // 'L', 'O', 'G'. One length byte limits a name to 255 characters.
    Str255 p;
    p[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(p + 1, name, p[0]);
    FSSpec spec{};
    FSMakeFSSpec(vref, dirID, p, &spec);
    return spec;
  }
  // Leaves an empty file at `path`. The folder must exist already, since fopen makes files but not
  // folders.
  static void WriteFile(const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); }
  FileRec Rec(const std::string& dir, const char* name) {
    FSSpec spec = Spec(dir, name);
    FileRec rec{};
    FSSpecToFileRec(&spec, &rec);
    return rec;
  }

  std::string root;
  FileRec savedConfig{}, savedLog{};
  SInt16 savedHere = 0;
  ScriptedFileChooser chooser;
  // Declared after `chooser`, whose address it takes. Members are destroyed in reverse order, so
  // this one goes while the chooser still exists.
  ScopedFileChooser useChooser{&chooser};
};

// The test sets the answer and clears the count before it uses Hook, as both outlive a single
// test.
short hookAnswer = 0;
int hookCalls = 0;
short Hook(short, WindowPtr, SInt32, EventRecord*) {
  ++hookCalls;
  return hookAnswer;
}

TEST_F(CommandsTest, FrontWindowsHookTakesTheCommandWhenItAnswersNonzero) {
  SetUpMenus();
  WindowPtr w = Window("Front");
  WindowProcRec rec{};
  // `rec` lives on this test's stack, so the window is deregistered below before the record goes
  // out of scope.
  rec.CommandHook = Hook;
  RegisterWindow(w, &rec);
  hookCalls = 0;
  // 5 is neither Quit's 0 nor the 1 that other items return, so a result of 5 can come from the
  // hook alone.
  hookAnswer = 5;
  EXPECT_EQ(DoCommand(Cmd(kFileMenu, Quit)), 5) << "the hook's answer, not Quit's";
  EXPECT_EQ(DoCommand(Cmd(kUtilitiesMenu, ReinitItem)), 5);
  EXPECT_EQ(changeToThisExperiment, 0) << "no handler ran";
  hookAnswer = 0;
  EXPECT_EQ(DoCommand(Cmd(kFileMenu, Quit)), 0) << "a hook answering 0 leaves it to the menus";
  // Two commands were taken and one was passed on; the hook is asked in all three cases.
  EXPECT_EQ(hookCalls, 3);
  DeregisterWindow(w);
}

TEST_F(CommandsTest, ChoosingTheCurrentExperimentStillAsksAndPostsTheSwitch) {
  Entry("Exp", "1");
  MakeCurrent("Exp");
  SetUpMenus();
  EXPECT_EQ(DoCommand(Cmd(kExperimentsMenu, 1)), 1);
  EXPECT_EQ(changeToThisExperiment, 1) << "nothing unsaved: the check agrees";

  // A project's change to another script's experiment whose save fails.
  changeToThisExperiment = 0;
  loadedState = project_loaded;
  configDirty = 1;
  options.autoSave = 2;
  // The list is emptied first so that it holds just the two records added below. Item 2 of the
  // experiments menu then means "Other", while "Exp" is current.
  ForgetExList();
  ExpStruct one{"Exp", 1, 1, 1}, two{"Other", 1, 1, 2};
  AddToZYMList(ExList(), &one, 1);
  AddToZYMList(ExList(), &two, 1);
  // The first write from here on fails, which makes the save before the switch fail. The 0 after
  // the command turns this off again, so later saves are not affected.
  safe_save_test::FailNthWrite(1);
  DoCommand(Cmd(kExperimentsMenu, 2));
  safe_save_test::FailNthWrite(0);
  ForgetExList();
  EXPECT_EQ(changeToThisExperiment, 0) << "refused: no switch is posted";
}

TEST_F(CommandsTest, QuitReturnsZeroAndOtherFileItemsOne) {
  SetUpMenus();
  // Quit is told from the other commands by its 0. Open returns 1 and posts -2, a value apart from
  // an experiment's number such as 1 and from the -1 that Revert posts.
  EXPECT_EQ(DoCommand(Cmd(kFileMenu, Quit)), 0);
  EXPECT_EQ(DoCommand(Cmd(kFileMenu, OpenItem)), 1);
  EXPECT_EQ(changeToThisExperiment, -2);
  // Command 0 holds menu 0 and item 0, which names no menu; the result is still 1, so it is not
  // taken for Quit.
  EXPECT_EQ(DoCommand(0), 1);
}

TEST_F(CommandsTest, SaveAndRevertFollowTheUnsavedChanges) {
  SetUpMenus();
  // With ConfigHere at 0 a Save of changed text goes through the file dialog, which is why the
  // requests made to the chooser show whether a save was tried.
  ConfigHere = 0;
  configDirty = 0;
  DoCommand(Cmd(kFileMenu, Save));
  EXPECT_TRUE(chooser.saveRequests.empty()) << "nothing to save: no dialog";

  DoCommand(Cmd(kFileMenu, Revert));
  EXPECT_EQ(changeToThisExperiment, -1);
  EXPECT_EQ(messages.count(), 0u) << "no question without changes";

  // The -1 posted by the first Revert is cleared before the same command is given with changes,
  // where a question comes up instead of passing silently.
  changeToThisExperiment = 0;
  configDirty = 1;
  DoCommand(Cmd(kFileMenu, Revert));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_rss, "?"));

  // The answer has to be queued before the command, because the dialog is answered while DoCommand
  // runs.
  chooser.QueueCancel();
  DoCommand(Cmd(kFileMenu, Save));
  EXPECT_EQ(chooser.saveRequests.size(), 1u);
  EXPECT_EQ(configDirty, 1) << "a cancelled save leaves the changes unsaved";
}

TEST_F(CommandsTest, FailedWriteKeepsTheChangesAndTheOldFile) {
  // No script text is held, so every write fails.
  SetUpMenus();
  ConfigFile = Rec("old", "script.txt");
  // The script now counts as having a file of its own, so Save writes there without a dialog, and
  // no answer is queued for it.
  ConfigHere = 1;
  configDirty = 1;
  DoCommand(Cmd(kFileMenu, Save));
  EXPECT_EQ(configDirty, 1);

  chooser.QueueSave(Spec("new", "copy.txt"));
  // SaveAsConfig returns 0 when the write fails. ConfigFile must not move to copy.txt, or the next
  // Save would go to a file that never received the script.
  EXPECT_EQ(SaveAsConfig(1), 0);
  EXPECT_STREQ(ConfigFile.name, "script.txt") << "the script stays on its old file";
  EXPECT_EQ(configDirty, 1);
  // The same failure by way of the menu command, which must leave the changes marked as unsaved
  // too.
  chooser.QueueSave(Spec("new", "copy2.txt"));
  DoCommand(Cmd(kFileMenu, SaveAs));
  EXPECT_EQ(configDirty, 1);
}

TEST_F(CommandsTest, SwitchLogToASameNamedFileInAnotherFolderSwitches) {
  SetUpMenus();
  // This entry records the log's file name in the script. It starts as "old", so the last check
  // can tell that SwitchLog has rewritten it.
  EntryRef* entry = Entry(Kw(__sgc_lf).c_str(), "old");
  LogFile = Rec("a", "LOG");
  const FileRec before = LogFile;
  // Folder and name both match the present LogFile, so this choice is no change.
  chooser.QueueSave(Spec("a", "LOG"));
  SwitchLog();
  EXPECT_EQ(LogFile.parID, before.parID) << "the same file changes nothing";
  EXPECT_STREQ(LogFile.name, before.name);

  // Both files are called LOG and differ by folder alone, so a comparison of names would miss the
  // switch. Spec also makes folder b, which WriteFile on the next line needs.
  chooser.QueueSave(Spec("b", "LOG"));
  WriteFile(root + "/b/LOG");
  SwitchLog();
  EXPECT_NE(LogFP, nullptr) << "the LOG is open on the new file";
  // The log is closed before TearDown removes the folder that holds it.
  CloseLog();
  EXPECT_EQ(LogFile.parID, Rec("b", "LOG").parID);
  const char* token = GetATokWithInfoAndVersions(entry, 0, nullptr, nullptr);
  ASSERT_NE(token, nullptr);
  EXPECT_NE(std::string(token).find("LOG"), std::string::npos) << token;
}

TEST_F(CommandsTest, RunItemFramesTheRunWithTheDialogLists) {
  Entry("Exp", "1");
  MakeCurrent("Exp");
  SetUpMenus();
  struct Case {
    SInt16 item;
    short expMode;
  };
  const Case cases[] = {
      {RunItem, RUN_MODE},
      {PracticeItem, PRACTICE_MODE},
  };
  for (const Case& c : cases) {
    // The mode is set to -1 before each command, so a value left by the previous case cannot pass
    // for a new one.
    VelmarEnv.expMode = -1;
    EXPECT_EQ(DoCommand(Cmd(kRunMenu, c.item)), 1);
    EXPECT_EQ(VelmarEnv.expMode, c.expMode) << c.item;
  }
  // Without a trials builder the run window does not open.
  EXPECT_EQ(DoCommand(Cmd(kRunMenu, RunWindowItem)), 1);
  EXPECT_EQ(TheRunWindow, nullptr);
  VelmarEnv.expMode = 0;
}

TEST_F(CommandsTest, ViewingAMissingDataFileAsksForOneAndACancelEndsIt) {
  Entry("Exp", "1");
  MakeCurrent("Exp");
  SetUpMenus();
  // Editors left open by another test would upset the counts below.
  editor_test::CloseAllEditors();
  // The list pointer may be null when no editor has been opened, which counts as zero windows.
  const auto openEditors = [] { return editWindowsList ? editWindowsList->count : 0; };
  chooser.QueueCancel();
  DoCommand(Cmd(kUtilitiesMenu, ViewDataFileItem));
  EXPECT_EQ(chooser.saveRequests.size(), 1u);
  EXPECT_EQ(openEditors(), 0) << "cancelled: nothing is viewed";

  // This time a file is chosen that does not exist yet: the command makes it and opens an editor
  // on it.
  chooser.QueueSave(Spec("data", "subject1"));
  DoCommand(Cmd(kUtilitiesMenu, ViewDataFileItem));
  EXPECT_TRUE(std::filesystem::exists(root + "/data/subject1")) << "the chosen data file is made";
  ASSERT_EQ(openEditors(), 1);
  EXPECT_STREQ(EditorOf(FrontWindow())->file.name, "subject1");
  editor_test::CloseAllEditors();
}

TEST_F(CommandsTest, RangeCheckSaysNoOnlyForTheFalseWordOrZero) {
  struct Case {
    const char* text;
    SInt16 expected;
  };
  // The entry's text is split into lines by \r. Without a Range line the answer is yes. "0" and
  // "FALSE" give no, while the near misses "00" and "fa" still give yes, so neither a numeric
  // value of zero nor a shortened word is enough.
  const Case cases[] = {{"1", 1}, {"1\rRange: 0", 0}, {"1\rRange: FALSE", 0}, {"1\rRange: fa", 1},
                        {"1\rRange: 00", 1}, {"1\rRange: yes", 1}};
  int n = 0;
  for (const Case& c : cases) {
    // R0, R1 and so on give each case an entry of its own, so no case reads the attributes of
    // another.
    const std::string name = "R" + std::to_string(n++);
    EXPECT_EQ(RangeCheck(Entry(name.c_str(), c.text)), c.expected) << c.text;
  }
}

}  // namespace

namespace {

// The menu bar's pixels as they stand.
std::vector<uint32_t> MenuBarPixels() {
  // The bar is taken as the top 20 rows of the screen. Rows follow one another in `pixels`, so
  // that is the first 20 * width values, for instance 12,800 on a screen 640 wide.
  const ScreenImage screen = ReadScreenImage();
  return std::vector<uint32_t>(screen.pixels.begin(), screen.pixels.begin() + 20 * screen.width);
}

// Written by both the file chooser and the message hook below, so one check serves either kind of
// dialog.
std::vector<uint32_t> barAtDialog;
int dialogsSeen = 0;

// A chooser that notes the bar as its dialog comes up.
struct BarNotingChooser : ScriptedFileChooser {
  // The bar is read before the scripted answer is given, while the command that opened the dialog
  // is still running.
  OSErr DesignateFile(const SaveFileRequest& request, SaveFileReply* reply) override {
    barAtDialog = MenuBarPixels();
    ++dialogsSeen;
    return ScriptedFileChooser::DesignateFile(request, reply);
  }
};

MsgPrintHook chainedStart = nullptr;
// Calls without text are not counted as a message. Each call is passed on to the hook that was
// there before, so messages are still handled as in other tests; with no earlier hook the answer
// is 0.
short NoteBarAtMessage(short* result, char* header, short icon, char* text) {
  if (text) {
    barAtDialog = MenuBarPixels();
    ++dialogsSeen;
  }
  return chainedStart ? chainedStart(result, header, icon, text) : 0;
}

// A menu's title stays highlighted after the choice until the command is
// done; the dialogs a command opens come up with the bar drawn plainly.
TEST_F(CommandsTest, ACommandsDialogComesUpUnderAnUnhighlightedTitle) {
  SetUpMenus();
  DrawMenuBar();
  // The reference picture, taken before any title is highlighted.
  const std::vector<uint32_t> plain = MenuBarPixels();
  BarNotingChooser noting;
  ScopedFileChooser useNoting(&noting);
  // The earlier hook must be saved before the new one is installed; otherwise NoteBarAtMessage
  // would chain to itself without end.
  chainedStart = MsgPrintStartHook;
  MsgPrintStartHook = NoteBarAtMessage;
  struct Case {
    const char* what;
    SInt16 menu, item;
    short dirty;
  } cases[] = {
      {"Save As's file dialog", kFileMenu, SaveAs, 1},
      {"Revert's question", kFileMenu, Revert, 1},
  };
  for (const Case& c : cases) {
    configDirty = c.dirty;
    noting.QueueCancel();
    HiliteMenu(c.menu);  // as the choice leaves it
    // Without this check the final comparison would also pass if highlighting drew nothing at all.
    ASSERT_FALSE(MenuBarPixels() == plain) << "the title shows highlighted";
    dialogsSeen = 0;
    DoCommand(Cmd(c.menu, c.item));
    // With no dialog, `barAtDialog` would still hold the picture from the case before, so the
    // count is settled before the comparison.
    ASSERT_EQ(dialogsSeen, 1) << c.what;
    EXPECT_TRUE(barAtDialog == plain) << c.what << " comes up under a highlighted title";
  }
  MsgPrintStartHook = chainedStart;
  chainedStart = nullptr;
}

}  // namespace
