// The LOG file's own lines, byte for byte: the tag line of a new file, the
// program-start block once per change of file, the experiment-loaded line,
// and a file that will not open.
#include "shell/log/LogFile.h"

#include <cstring>

#include <sys/stat.h>

#include "foundations/messages/StringConstants.h"
#include "platform/files/FinderInfo.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/DefaultPaths.h"
#include "platform/files/FileChooser.h"
#include "shell/ShellFixture.h"

namespace {

// Which log was opened last decides whether a program-start block is written, and that memory
// outlasts a test. It is therefore cleared on both sides, and the clock is fixed so that whole
// files can be compared.
struct LogTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    log_test::ForgetLastLog();
    // The small values also show the padding: the hour prints as 9, the minute as 05.
    clock_test::SetVirtualLocalTime(2026, 3, 7, 9, 5, 4, 0);
  }
  void TearDown() override {
    // The stream is closed before the folder fixture is taken down.
    CloseLog();
    log_test::ForgetLastLog();
    ShellTest::TearDown();
  }
  // Only names a file in the application's folder; the file need not exist yet.
  FileRec InApp(const char* name) const {
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "%s", name);
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    return rec;
  }
  // The expected program-start block: three returns, a rule of 65 '=' after '#', the application
  // line and a rule of 65 '-', with a return as the line end.
  static std::string Block(const char* date, const char* time) {
    return std::string("\r\r\r#") + std::string(65, '=') + "\rApplication:: \"" + LogApplicationName() + "\" \"" +
           date + "\" \"" + time + "\"\r#" + std::string(65, '-') + "\r";
  }
};

TEST_F(LogTest, NewFileGetsTheTagLineAndOneProgramStartBlock) {
  FileRec log = InApp("Session LOG");
  OpenLog(&log);
  ASSERT_NE(LogFP, nullptr);
  LogExperimentLoaded("Stroop");
  // Closed before the file is read, so that all the text has reached it.
  CloseLog();
  const std::string expected = std::string(GlobalString(sc_LOG_TAG)) + "\r" + Block("3/07/26", "9:05:04") +
                               "\tExperimentLoaded: \"Stroop\" \"9:05:04\"\r";
  EXPECT_EQ(ReadFile(appDir + "/Session LOG"), expected);
  FInfo info;
  ASSERT_EQ(GetPOSIXFinderInfo(appDir + "/Session LOG", &info), noErr);
  EXPECT_EQ(info.fdType, static_cast<OSType>('TEXT'));
  EXPECT_EQ(info.fdCreator, static_cast<OSType>('vlmr'));
}

// Only the last log is remembered, not every log seen. So a, a, A.LOG gives one block, b gives one
// in its own file, and going back to a gives a second block there, without a second tag line.
TEST_F(LogTest, ProgramStartBlockOnlyWhenTheFileChanges) {
  FileRec a = InApp("a.log");
  FileRec b = InApp("b.log");
  FileRec aOtherCase = InApp("A.LOG");
  OpenLog(&a);
  OpenLog(&a);           // reopened: no second block
  OpenLog(&aOtherCase);  // the same name in other letters is the same file
  OpenLog(&b);
  // 61 seconds change both minute and second, from 9:05:04 to 9:06:05, so the two blocks in a.log
  // can be told apart.
  clock_test::AdvanceMicroseconds(61ull * 1000000);
  OpenLog(&a);  // switched back: one more block
  CloseLog();
  const std::string tag = std::string(GlobalString(sc_LOG_TAG)) + "\r";
  EXPECT_EQ(ReadFile(appDir + "/a.log"), tag + Block("3/07/26", "9:05:04") + Block("3/07/26", "9:06:05"));
  EXPECT_EQ(ReadFile(appDir + "/b.log"), tag + Block("3/07/26", "9:05:04"));
}

TEST_F(LogTest, ALogOfTheSameNameInAnotherFolderGetsItsOwnProgramStartBlock) {
  const std::string other = appDir + "/other";
  std::filesystem::create_directories(other);
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  ASSERT_EQ(GetPOSIXFolderID(other, &vRefNum, &dirID), noErr);
  FileRec here = InApp("Mentova.log");
  // Same name, different folder. If names alone were compared, the second file would lack its
  // block.
  FileRec there = here;
  there.vRefNum = vRefNum;
  there.parID = dirID;
  OpenLog(&here);
  OpenLog(&there);
  CloseLog();
  const std::string tag = std::string(GlobalString(sc_LOG_TAG)) + "\r";
  EXPECT_EQ(ReadFile(other + "/Mentova.log"), tag + Block("3/07/26", "9:05:04"));
}

TEST_F(LogTest, ExistingFileIsAppendedToWithoutATag) {
  WriteFile(appDir + "/old.log", "earlier\r");
  FileRec log = InApp("old.log");
  OpenLog(&log);
  CloseLog();
  EXPECT_EQ(ReadFile(appDir + "/old.log"), "earlier\r" + Block("3/07/26", "9:05:04"));
}

// A LOG whose last run has its opening line and no end line: the next
// start of the program notes it, with the rows of the run's data file.
TEST_F(LogTest, AStartNotesALastRunThatNeverEndedWithTheRowsItsDataFileKept) {
  // A run counts as open while no line such as TrialsRun follows it.
  const std::string opened = "\tExperimentRun: \"Exp\"\r\t\tDataFile: d.txt\r";
  // A data file may hold several runs, each starting with such a header. In the second case the
  // first run has a row and a closing rule, and only the one row after the last header is counted:
  // 1, not 2.
  const std::string header = "\r\r" + std::string(80, '*') + "\r\rMentova started: ...\r\rTrial\tCondition\tTime\t\r";
  const std::string note = "\tRunNotEnded: the run above ended without its end (killed or crashed); ";
  struct Case {
    const char* what;
    std::string log;   // after the tag line
    std::string data;  // the data file d.txt; none when empty
    std::string added;  // what the start adds before its program-start block
  };
  // An earlier note closes a run as well as a real end does, so it is not noted at every start. A
  // practice run counts as a run too. An existing data file without rows gives 0, which differs
  // from one that cannot be read.
  const Case cases[] = {
      {"killed after two rows", opened, header + "1\tc\t300\t\r2\tc\t320\t\r",
       note + "rows kept in its data file \"d.txt\": 2\r"},
      {"an earlier complete run does not count", opened,
       header + "1\tc\t300\t\r\t\r" + std::string(55, '=') + "\r" + header + "1\tc\t310\t\r",
       note + "rows kept in its data file \"d.txt\": 1\r"},
      {"killed before any row", opened, header, note + "rows kept in its data file \"d.txt\": 0\r"},
      {"no data file line", "\tExperimentPractice: \"Exp\"\r", "", note + "it named no data file\r"},
      {"a data file that is gone", opened, "", note + "its data file \"d.txt\" cannot be read\r"},
      {"the run ended", opened + "\tTrialsRun: 3\r", header, ""},
      {"noted before", opened + note + "it named no data file\r", header, ""},
      {"no run at all", "\tExperimentLoaded: \"Exp\" \"9:00:00\"\r", "", ""},
  };
  const std::string tag = std::string(GlobalString(sc_LOG_TAG)) + "\r";
  for (const Case& c : cases) {
    // Makes this case a new start of the program; with run.log still remembered from the case
    // before, no block would be added.
    log_test::ForgetLastLog();
    // The previous case's data file would otherwise be read in the cases that expect none.
    std::filesystem::remove(appDir + "/d.txt");
    if (!c.data.empty()) WriteFile(appDir + "/d.txt", c.data);
    WriteFile(appDir + "/run.log", tag + c.log);
    FileRec log = InApp("run.log");
    OpenLog(&log);
    OpenLog(&log);  // the same file again in this run: nothing more
    CloseLog();
    EXPECT_EQ(ReadFile(appDir + "/run.log"), tag + c.log + c.added + Block("3/07/26", "9:05:04")) << c.what;
  }
}

TEST_F(LogTest, AFileThatWillNotOpenIsReportedAndNothingIsLogged) {
  FileRec log = InApp("missing folder:x.log");
  log.name[0] = 0;
  // The colon makes the name a path through a folder that does not exist, so the open has to fail.
  std::snprintf(log.name, sizeof log.name, "no such folder:x.log");
  OpenLog(&log);
  EXPECT_EQ(LogFP, nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_errolog, "?"));
  LogExperimentLoaded("nothing");  // no stream: silently skipped
  // The skipped line must not have opened a stream of its own.
  EXPECT_EQ(LogFP, nullptr);
}

}  // namespace

namespace {

struct ExperimentLogTest : LogTest {
  void SetUp() override {
    LogTest::SetUp();
    SetFileChooser(&chooser);
  }
  void TearDown() override {
    // The chooser is a member of the fixture, so the shell must let go of its address before the
    // fixture is destroyed.
    SetFileChooser(nullptr);
    if (script) CloseScript(script);
    LogTest::TearDown();
  }
  ScriptedFileChooser chooser;
  void Load(const std::string& body) {
    WriteFile(appDir + "/exp.txt",
              std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) + "\r" + body);
    FileRec rec = InApp("exp.txt");
    script = OpenScript(&rec, 80000);
    ASSERT_NE(script, nullptr);
    // The default folder is the one the script was written to, where the first two cases expect
    // their logs.
    defaultVRefNum = appVRefNum;
    defaultProjectDir = appDirID;
  }
  ScriptRec* script = nullptr;
};

// An entry that cannot be used brings one message and the save dialog. Cancel then falls back to
// the default name in the preferences folder, not the script's.
TEST_F(ExperimentLogTest, LogFileIsTheNamedOneElseTheDefaultInTheScriptsFolder) {
  const std::string lf = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_lf, "?");
  const std::string deflog = ConstantString(ZYM_SHELL_MESSAGES, __sgm_deflog, "?");
  struct Case {
    const char* what;
    std::string body, file;
    size_t messages;
    const char* chosen;  // the save dialog's answer, or null for Cancel
  };
  const std::string unusable = lf + ":: \"x @ :no such folder:\"\r";
  const Case cases[] = {
      {"no entry", "Entry:: x\r", appDir + "/" + deflog, 0, nullptr},
      {"named", lf + ":: \"mine.log\"\r", appDir + "/mine.log", 0, nullptr},
      {"unusable, cancelled", unusable, prefDir + "/" + deflog, 1, nullptr},
      {"unusable, one chosen", unusable, appDir + "/chosen.log", 1, "chosen.log"},
  };
  for (const Case& c : cases) {
    messages.clear();
    // With nothing queued the chooser answers as Cancel.
    if (c.chosen) {
      FSSpec spec;
      // "File not found" is the wanted result: the folder exists, and the spec is filled in for a
      // file still to be created.
      ASSERT_EQ(FSMakeFSSpec(appVRefNum, appDirID, PStr(c.chosen), &spec), fnfErr);
      chooser.QueueSave(spec);
    }
    log_test::ForgetLastLog();
    Load(c.body);
    OpenScriptLog();
    LogExperimentLoaded("Stroop");
    CloseLog();
    EXPECT_EQ(messages.count(), c.messages) << c.what << (messages.count() ? messages.last().text : "");
    const std::string bytes = ReadFile(c.file);
    // Searched for and not compared whole, because the tag line and the program-start block come
    // before it.
    EXPECT_NE(bytes.find("\tExperimentLoaded: \"Stroop\" \"9:05:04\"\r"), std::string::npos) << c.what;
    CloseScript(script);
    // Cleared so that `TearDown` does not close the same script again.
    script = nullptr;
  }
}

}  // namespace
