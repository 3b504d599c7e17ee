// Setting up the current experiment: the script's own choice of
// experiment, a number outside the experiments made 1 and written back,
// the shell's choice kept when forced, and the LOG line.
#include "shell/scripts/ExperimentSetup.h"

#include <cstring>

#include "script/model/ScriptStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "shell/ShellFixture.h"
#include "shell/log/LogFile.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/extensions/DialogModules.h"

namespace {

// Checks how InitExp settles the experiment number of a loaded script, and how NewChangeExp and
// ChangeToExpByName then move to another one. The outcome shows in three places that must agree:
// CurrentInChange, the Current attribute of the Experiments entry, and the ExperimentLoaded line
// of the log. The clock is fixed at 9:05:04 so that this line can be compared as text. A script
// opened by Load belongs to the fixture and is closed in TearDown; one opened through OpenAScript
// is closed by its test with CloseScriptOrProject.
struct ExperimentSetupTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    log_test::ForgetLastLog();
    clock_test::SetVirtualLocalTime(2026, 3, 7, 9, 5, 4, 0);
    defaultVRefNum = appVRefNum;
    defaultProjectDir = appDirID;
  }
  void TearDown() override {
    CloseLog();
    ClearMenus();
    if (script) CloseScript(script);
    if (MenuHandle menu = GetMenuHandle(kExperimentMenuID)) {
      DeleteMenu(kExperimentMenuID);
      DisposeMenu(menu);
    }
    forceCurrentCurrent = 0;
    CurrentInChange = 0;
    currentExperimentName[0] = 0;
    ShellTest::TearDown();
  }
  void Load(const std::string& current) {
    WriteFile(appDir + "/exp.txt", std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) +
                                       "\rExperiments:: E1 E2\r" + current + "E1:: x\rE2:: y\r");
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "exp.txt");
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    script = OpenScript(&rec, 80000);
    ASSERT_NE(script, nullptr);
    loadedState = script_loaded;
  }
  // Reads the attribute from the loaded script and not from the file, so it sees a number written
  // back before any save. A missing attribute gives "(none)", because a std::string must not be
  // built from a null pointer.
  static std::string Recorded() {
    char name[] = "Experiments";
    const char* tok = GetAttribTok(LocateEntry(name), "Current", 0);
    return tok ? tok : "(none)";
  }
  ScriptRec* script = nullptr;
};

TEST_F(ExperimentSetupTest, ScriptsOwnNumberWinsAndIsKeptInRange) {
  struct Case {
    const char* what;
    std::string current;
    short toScript, force;
    short chosen;
    const char* recorded;
  };
  // With two experiments, Current 5 is out of range and becomes 1, and the script then records 1.
  // A caller's 7 with no Current ends the same way. With force set, the caller's 2 beats the
  // script's 1 and is recorded in its place.
  const Case cases[] = {
      {"script names 2", " Current: 2\r", 1, 0, 2, "2"},
      {"beyond the experiments", " Current: 5\r", 1, 0, 1, "1"},
      {"zero", " Current: 0\r", 2, 0, 1, "1"},
      {"none named; caller outside", "", 7, 0, 1, "1"},
      {"forced: the shell's choice", " Current: 1\r", 2, 1, 2, "2"},
  };
  for (const Case& c : cases) {
    Load(c.current);
    // CurrentInChange itself starts at a place that exists: for a request of 7 it is set to 1,
    // while InitExp still receives the 7.
    CurrentInChange = c.toScript > 2 ? 1 : c.toScript;
    forceCurrentCurrent = c.force;
    configDirty = 0;
    InitExp(c.toScript);
    EXPECT_EQ(CurrentInChange, c.chosen) << c.what;
    EXPECT_EQ(Recorded(), c.recorded) << c.what;
    // Writing the number back must not count as an edit, or merely loading a script would leave it
    // marked as changed.
    EXPECT_EQ(configDirty, 0) << c.what;
    CloseLog();
    const std::string log = ReadFile(appDir + "/" + ConstantString(ZYM_SHELL_MESSAGES, __sgm_deflog, "?"));
    const std::string line = "\tExperimentLoaded: \"E" + std::to_string(c.chosen) + "\" \"9:05:04\"\r";
    // Just the end of the log is compared, so whatever was logged before this line does not
    // matter.
    EXPECT_EQ(log.substr(log.size() - line.size()), line) << c.what;
    ClearMenus();
    CloseScript(script);
    // Cleared so that TearDown does not close the same script a second time.
    script = nullptr;
  }
}

}  // namespace

namespace {

SInt16 cancelClose = 0;
SInt16 CloseRunner(EntryRef*, const char*, const char*) { return cancelClose ? 0 : 1; }

TEST_F(ExperimentSetupTest, ChangingTheExperimentOfTheLoadedScript) {
  FileRec rec{};
  // CloseDialogs names z, and z has the Edits dialog, so leaving an experiment runs CloseRunner
  // once that is installed.
  WriteFile(appDir + "/two.txt", std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) +
                                     "\rExperiments:: E1 E2\rCloseDialogs:: z\rz:: x\r Dialog: Edits\rE1:: x\rE2:: y\r");
  std::snprintf(rec.name, sizeof rec.name, "two.txt");
  rec.vRefNum = appVRefNum;
  rec.parID = appDirID;
  ASSERT_EQ(OpenAScript(&rec), 1);
  CurrentInChange = 1;
  // Asking for the experiment that is already current answers 0. A cancelled close below answers 0
  // as well, so the tests look at CurrentInChange too.
  EXPECT_EQ(NewChangeExp(1), 0);
  dialog_modules::UseDialogModules({"Edits"}, CloseRunner);
  cancelClose = 1;
  EXPECT_EQ(NewChangeExp(2), 0);
  EXPECT_EQ(CurrentInChange, 1);
  EXPECT_NE(LogFP, nullptr) << "the experiment that stays current keeps its LOG";
  cancelClose = 0;
  EXPECT_EQ(NewChangeExp(2), 1);
  EXPECT_EQ(CurrentInChange, 2);
  EXPECT_EQ(Recorded(), "2");
  CloseLog();
  const std::string log = ReadFile(appDir + "/" + ConstantString(ZYM_SHELL_MESSAGES, __sgm_deflog, "?"));
  EXPECT_NE(log.find("\tExperimentLoaded: \"E2\""), std::string::npos);
  EXPECT_EQ(CloseScriptOrProject(0), 1) << "the close list's dialog agrees";
  dialog_modules::ForgetDialogModules();
}

}  // namespace

namespace {

// Names are matched without regard to case or accents ("Caf\x8E" is
// "Café" in Mac Roman).
TEST_F(ExperimentSetupTest, ChangingByNameIgnoresCaseAndAccents) {
  FileRec rec{};
  // A hex escape goes on for as long as hex digits follow; here the \r and the colon end it after
  // 8E.
  WriteFile(appDir + "/named.txt", std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) +
                                       "\rExperiments:: First Caf\x8E\rFirst:: x\rCaf\x8E:: y\r");
  std::snprintf(rec.name, sizeof rec.name, "named.txt");
  rec.vRefNum = appVRefNum;
  rec.parID = appDirID;
  ASSERT_EQ(OpenAScript(&rec), 1);
  ASSERT_EQ(CurrentInChange, 1);
  ChangeToExpByName("nowhere");
  EXPECT_EQ(CurrentInChange, 1);
  ChangeToExpByName("CAFE");
  EXPECT_EQ(CurrentInChange, 2);
  // The current name is spelled as in the script, not as in the "CAFE" that was asked for.
  EXPECT_STREQ(CurrentExperimentName(), "Caf\x8E");
  ChangeToExpByName("first");
  EXPECT_EQ(CurrentInChange, 1);
  EXPECT_EQ(CloseScriptOrProject(0), 1);
}

}  // namespace
