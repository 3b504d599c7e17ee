// Closing the loaded script: the close dialog lists in order (a cancel of
// the first keeps the script and skips the second), and a save that fails
// stops the close with the changes kept.
#include <cstring>

#include "foundations/files/SafeSave.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ScriptFiles.h"
#include "shell/ShellFixture.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/extensions/DialogModules.h"

namespace {

// Drives CloseScriptOrProject on a script file written to disk and opened through OpenAScript,
// with Runner answering for the "Edits" dialog module. SetUp opens the script first and then
// clears ran and installs Runner, so the runs recorded come from closing and not from opening.
// Both tests close twice, once refused and once successful, which shows that a refused close
// leaves a state that can be closed again.
std::vector<std::string> ran;
SInt16 cancelFirst = 0;
SInt16 Runner(EntryRef*, const char*, const char*) {
  // The label gives the order of the runs, not the list that asked: ran is empty just at the first
  // run after a clear.
  ran.push_back(ran.empty() ? "first" : "second");
  // The push has already happened, so a size of 1 means the first run; 0 is the cancelling answer.
  return cancelFirst && ran.size() == 1 ? 0 : 1;
}

struct ClosingTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    const std::string cd2 = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cd2, "?");
    const std::string cld = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cld, "?");
    text = std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) + "\r" + cd2 + ":: a\r" +
           cld + ":: b\ra:: x\r Dialog: Edits\rb:: x\r Dialog: Edits\rExperiments:: E1\rE1:: x\r";
    WriteFile(appDir + "/exp.txt", text);
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "exp.txt");
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    ASSERT_EQ(OpenAScript(&rec), 1);
    ran.clear();
    cancelFirst = 0;
    dialog_modules::UseDialogModules({"Edits"}, Runner);
  }
  void TearDown() override {
    dialog_modules::ForgetDialogModules();
    // The armed write failure and the dirty flag are cleared before the closing call, so cleanup
    // is not stopped by a failing save.
    safe_save_test::FailNthWrite(0);
    configDirty = 0;
    CloseScriptOrProject(0);
    ShellTest::TearDown();
  }
  std::string text;
};

TEST_F(ClosingTest, CancelledFirstCloseListKeepsTheScriptAndSkipsTheSecond) {
  cancelFirst = 1;
  EXPECT_EQ(CloseScriptOrProject(0), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  EXPECT_EQ(loadedState, script_loaded);
  cancelFirst = 0;
  ran.clear();
  EXPECT_EQ(CloseScriptOrProject(0), 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(loadedState, none_loaded);
}

TEST_F(ClosingTest, FailedSaveStopsTheCloseAndKeepsTheChanges) {
  options.autoSave = 2;  // saved without a question
  configDirty = 1;
  safe_save_test::FailNthWrite(1);
  EXPECT_EQ(CloseScriptOrProject(0), 0);
  EXPECT_EQ(loadedState, script_loaded);
  EXPECT_EQ(configDirty, 1);
  EXPECT_EQ(ReadFile(appDir + "/exp.txt"), text);
  safe_save_test::FailNthWrite(0);
  EXPECT_EQ(CloseScriptOrProject(0), 1);
  EXPECT_EQ(configDirty, 0);
}

}  // namespace
