// Runs the program starts itself: from the menus and events, previews,
// precompiled files, the random seed, the statistics report and what is
// off while a run is on.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "RunShellSupport.h"
#include "foundations/system/ExpRandom.h"
#include "foundations/system/TimingRecords.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "shell/services/ExtensionCalls.h"
#include "script/values/ValuePools.h"
#include "shell/menus/Menus.h"

// Starts runs from outside the run window and checks what they leave behind in the device log, the
// window's settings, the script and the message list. ExternRunExp takes the experiment and a
// number: 1 is a run, 2 takes the practice file, and a negative number is a preview of that many
// trials. Other tests call the seed and statistics routines directly, or look at the controls from
// a hook that is called while a trial is built. The log and the messages pile up, so a test clears
// them before the step it measures.
class StartingRunsTest : public RunShellTest {};

TEST_F(StartingRunsTest, AMenuRunSwitchesAPracticeWindowToRunModeStartsAtZeroAndClosesAfter) {
  Load(" " + Kw(__sgc_runm) + ": " + Kw(__sgc_prac) + "\r");
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  ASSERT_EQ(RunWindowState.mode, RW_PRACTICE_MODE);
  // This practice run leaves the experiment open with its place past 0, which gives the menu run
  // something to discard. Otherwise a start at trial 1 would prove little.
  RunWindowHit(rwRun);
  ASSERT_EQ(ExperimentOpened, 1);
  ASSERT_GT(saveCurTrial, 0);

  device_test::Log().clear();
  EXPECT_EQ(ExternRunExp(Exp(), 1), 1);
  EXPECT_EQ(RunWindowState.mode, RW_RUN_MODE);
  EXPECT_EQ(Value(TheRunWindow, rwRunMode), 1);
  EXPECT_EQ(Attr(Kw(__sgc_runm)), Kw(__sgc_run)) << "the mode word follows";
  EXPECT_EQ(VelmarEnv.expMode, RUN_MODE);
  const int first = Position("build ");
  // Position gives an index into the log, so a missing entry must stop the test before the index
  // is used.
  ASSERT_GE(first, 0);
  EXPECT_EQ(device_test::Log()[static_cast<size_t>(first)], "build 1") << "the run starts at the first trial";
  EXPECT_EQ(ExperimentOpened, 0) << "a menu run closes the experiment";
  EXPECT_EQ(saveCurTrial, 0);
}

TEST_F(StartingRunsTest, APreviewRunsExactlyItsPracticeTrialsAndTouchesNothingElse) {
  // The reset list holds one dialog event, so running it shows up as an added dialog call. That is
  // how the preview, which skips it, and the full run below are told apart.
  Load(" " + Kw(__sgc_runm) + ": " + Kw(__sgc_run) + "\r " + Kw(__sgc_reset) + ": ResetList\r",
       {"Trial::\r Events: E1\r", "E1::\r Type: Out\r Duration: 50\r", "ResetList::\r Dialog: Q\r"});
  // The script asks for 8 trials, but the preview must build the 3 it was given and write nothing
  // back.
  run_shell_test::Counts().run = 8;
  const size_t dialogsBefore = RecordedDialogCalls().size();
  device_test::Log().clear();
  EXPECT_EQ(ExternRunExp(Exp(), -3), 1);
  EXPECT_EQ(Built(), 3);
  EXPECT_EQ(VelmarEnv.expMode, PRACTICE_MODE);
  EXPECT_EQ(run_one_trial_flag, 0) << "cleared after";
  EXPECT_EQ(Attr(Kw(__sgc_runm)), Kw(__sgc_run));
  EXPECT_TRUE(run_shell_test::Counts().writes.empty());
  EXPECT_EQ(RecordedDialogCalls().size(), dialogsBefore) << "no reset list";

  // A real run of the same experiment does run the reset list.
  ExternRunExp(Exp(), 1);
  EXPECT_GT(RecordedDialogCalls().size(), dialogsBefore);
}

TEST_F(StartingRunsTest, APrecompiledFileNamedForTheModeRunsInPlaceOfTheScript) {
  const std::string dir = root + "/files";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir + "/exp.ims") << "not a compiled experiment"; }
  Load(" " + Kw(__sgc_urf) + ": \"" + dir + "/exp.ims\"\r " + Kw(__sgc_upf) + ": \"NoSuchVolume:p.ims\"\r");
  options.saveExpInfo = 1;
  device_test::Log().clear();
  EXPECT_EQ(ExternRunExp(Exp(), 1), 1);
  EXPECT_EQ(Built(), 0) << "nothing is built from the script";
  EXPECT_EQ(options.saveExpInfo, 1) << "put back";
  // The file exists but is not a compiled experiment, so other messages may appear. The one ruled
  // out is the message that the file can't be opened.
  for (const CapturedMessage& m : messages.all())
    EXPECT_NE(m.text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_unableo, "?"));

  messages.clear();
  // The practice file names a volume that does not exist, so the run returns 0 with exactly one
  // message. The list was cleared just before so that messages from the first run don't count.
  EXPECT_EQ(ExternRunExp(Exp(), 2), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_unableo, "?"));
  EXPECT_EQ(messages.last().header, GlobalString(sc_FILE_ERROR));
}

TEST_F(StartingRunsTest, ANumericSeedRepeatsTheSequenceAndAnythingElseTakesTheTicks) {
  struct Case {
    const char* seed;
    bool fixed;
  };
  const Case cases[] = {{"12345", true}, {"abc", false}};
  for (const Case& c : cases) {
    Load(" " + Kw(__sgc_rands) + ": " + c.seed + "\r");
    // No run is started here, so the open experiment is set by hand. It is cleared at the end of
    // the pass, before the next Load replaces the script.
    openedFor = Exp();
    clock_test::AdvanceTicks(7);
    std::vector<SInt32> first, second;
    CheckForRandomSeed();
    for (int i = 0; i < 5; ++i) first.push_back(ExpRandomNumber(scriptRandom));
    const SInt32 seedUsed = ExpGetRandomSeed(scriptRandom);
    // Moving the clock between the two seedings gives a seed taken from the ticks a new value,
    // while 12345 repeats the same five numbers.
    clock_test::AdvanceTicks(5);
    CheckForRandomSeed();
    for (int i = 0; i < 5; ++i) second.push_back(ExpRandomNumber(scriptRandom));
    EXPECT_EQ(first == second, c.fixed) << c.seed;
    if (c.fixed) {
      // The seed is read after five draws and is still 12345: it is the starting value, not the
      // generator's running state.
      EXPECT_EQ(seedUsed, 12345);
    }
    openedFor = nullptr;
  }
}

namespace {
UInt32 fakeClock = 0;
UInt32 FakeClock() { return fakeClock; }
// Feeds a timing record by moving the fake clock between start and end. At 60 ticks a second, 30
// ticks is 0.50 s. The clock is never set back, which does no harm because a record takes
// differences.
void Measure(SInt32 code, std::initializer_list<UInt32> ticks) {
  InitTimingRecord(code, FakeClock, 60);
  for (UInt32 t : ticks) {
    StartTimedProcedure(0, code);
    fakeClock += t;
    EndTimedProcedure(0, code);
  }
}
}  // namespace

TEST_F(StartingRunsTest, TheStatisticsTableReadsBackColumnByColumn) {
  Load("");
  Measure('COMP', {30, 90});
  Measure('INIT', {6});
  // No intervals at all: the row must print zeros, not a leftover minimum or a division by zero.
  Measure('LOAD', {});
  Measure('RUN ', {120, 60, 300});
  totalElapsedTime = 600;
  numberOfCompiles = 3;
  infstr inf = newinfstr(500);
  CompileStatsText(inf);
  std::string text = inftext(inf);
  tossinfstr(inf);

  char first[256];
  std::snprintf(first, sizeof first, ConstantString(ZYM_SHELL_MESSAGES, __sgm_sts, "?"), 10.0, 3);
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the summary line: 600 ticks as 10.0 s, and 3 compiles.
  ASSERT_EQ(text.rfind(std::string(first), 0), 0u) << text;
  EXPECT_NE(text.find("\rTimes (s):     Total    Min     Max     Avg\r"), std::string::npos);

  // awk reads the rows back as four numbers each.
  for (char& ch : text)
    if (ch == '\r') ch = '\n';
  const std::string path = root + "/stats.txt";
  { std::ofstream(path) << text; }
  // Awk prints the fields with single spaces, so the padding of the columns does not matter. It
  // reads by lines, hence the change from returns to newlines above.
  const std::string cmd = "awk '/^(Compile|Initialize|Load|Run):/ {print $1, $2, $3, $4, $5}' " + path;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string rows;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) rows += buffer;
  pclose(p);
  // The Run row comes from 120, 60 and 300 ticks: 480 in total is 8.00 s, the extremes are 1.00
  // and 5.00, and the average of 160 ticks is 2.67.
  EXPECT_EQ(rows,
            "Compile: 2.00 0.50 1.50 1.00\n"
            "Initialize: 0.10 0.10 0.10 0.10\n"
            "Load: 0.00 0.00 0.00 0.00\n"
            "Run: 8.00 1.00 5.00 2.67\n");
}

TEST_F(StartingRunsTest, WhileARunIsOnTheRunControlsAreOff) {
  Load("");
  SetUpMenus();
  Open_BannerWindow();
  ASSERT_NE(BannerWindowPtr, nullptr);
  DialogPtr console = GetDialogFromWindow(BannerWindowPtr);
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  bool seen = false;
  // The checks have to happen in mid-run, so they sit in the build hook. It returns at once after
  // the first trial.
  run_test::BuildHook() = [&](SInt16) {
    if (seen) return;
    seen = true;
    MenuHandle file = GetMenuHandle(300);
    for (SInt16 item : {1, 2, 13, 14, 18}) EXPECT_FALSE(IsMenuItemEnabled(file, item)) << item;
    // Item 0 stands for the whole menu.
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(302), 0));
    for (short item : {coQuit, coRun, coPractice, coRunWindow}) EXPECT_FALSE(IsEnabledDItem(console, item)) << item;
    EXPECT_EQ(currentlyBuilding, 1) << "the pop-up is drawn dimmed";
    for (short item : {rwRun, rwReset, rwRange}) EXPECT_FALSE(IsEnabledDItem(TheRunWindow, item)) << item;
  };
  RunWindowHit(rwRun);
  // The hook refers to locals of this test and must be removed before they go out of scope.
  run_test::BuildHook() = nullptr;
  // Without this, a run that built no trial would pass with none of the checks made.
  EXPECT_TRUE(seen);
  EXPECT_EQ(currentlyBuilding, 0);
  for (short item : {coQuit, coRun, coPractice, coRunWindow}) EXPECT_TRUE(IsEnabledDItem(console, item)) << item;
  EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(300), 18));
  shell_test::ResetMenus();
}
