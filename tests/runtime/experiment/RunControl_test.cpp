// The run control between runs and trials: suspending around documents,
// rests and their timing, polling the keyboard, and the LOG lines of an
// opening and an end.
#include <cstdio>
#include <string>

#include "ExperimentTestSupport.h"
#include "platform/time/Clock.h"
#include "runtime/TrialSuspension.h"
#include "runtime/experiment/Documents.h"
#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/experiment/RunControl.h"
#include "runtime/experiment/RunTrials.h"
#include "runtime/timer/Timer.h"
#include "shell/startup/ShellGlobals.h"
#include "stimuli/screen/text/TextStimulus.h"

namespace {

constexpr UInt8 kKeyA = 0;
constexpr UInt8 kKeyS = 1;

// Fixture for a run in progress: run mode, no trial mode and no trials counted yet. The mode
// globals and the log file outlive a test, so the tear-down restores the modes and closes a log
// that is still open.
class RunControl : public ExperimentTest {
 protected:
  void SetUp() override {
    ExperimentTest::SetUp();
    VelmarEnv.trialMode = 0;
    VelmarEnv.expMode = RUN_MODE;
    RunNumTrials = 0;
  }
  void TearDown() override {
    VelmarEnv.expMode = 0;
    VelmarEnv.trialMode = 0;
    VelmarEnv.suspendSys = 0;
    // Tests that close the log themselves set the pointer to null, which keeps it from being
    // closed twice here.
    if (LogFP) std::fclose(LogFP);
    LogFP = nullptr;
    ExperimentTest::TearDown();
  }
  // Needs an open log that can be read as well as written. It flushes pending output and reads
  // from the start, which leaves the position at the end.
  static std::string LogText() {
    std::fflush(LogFP);
    std::rewind(LogFP);
    std::string out;
    for (int c; (c = std::fgetc(LogFP)) != EOF;) out += static_cast<char>(c);
    return out;
  }
};

TEST_F(RunControl, ResumingMovesTheClockOnBySixteenAndTwoThirdsMillisecondsATick) {
  struct Case {
    UInt32 ticks;
    SInt32 ms;
  };
  // A tick is a sixtieth of a second and the fraction is dropped: 1 tick is 16.67 ms and gives 16,
  // 2 ticks are 33.33 and give 33, and 3 ticks are exactly 50.
  for (const Case& c : {Case{60, 1000}, Case{1, 16}, Case{2, 33}, Case{3, 50}, Case{0, 0}}) EXPECT_EQ(TicksToMillisecs(c.ticks), c.ms);

  SetMillisecs(5000);
  VelmarEnv.suspendSys = 0;
  SuspendTrials();
  SuspendTrials();  // a second suspension changes nothing
  clock_test::AdvanceTicks(60);
  ResumeTrials();
  EXPECT_EQ(VelmarEnv.suspendSys, 0);
  EXPECT_EQ(GetMillisecs(), 6000u);
}

// With 25 trials and a rest after each 10, trial indexes 10 and 20 are the candidates. In a batch,
// 20 is passed over and only 10 gets its rest; when trials are interpreted one at a time, both do.
// Index 0 is a multiple as well but comes before anything has run.
TEST_F(RunControl, RestsFallOnMultiplesOfNumRestsButNotAtTheStartOrTheBatchsEnd) {
  Experiment.NumRests = 10;
  Experiment.RestPeriod = 5000;
  RunNumTrials = 25;
  auto rests = [] {
    std::vector<SInt16> out;
    for (SInt16 i = 0; i < 25; ++i)
      if (RestDue(i)) out.push_back(i);
    return out;
  };
  EXPECT_EQ(rests(), (std::vector<SInt16>{10}));
  VelmarEnv.trialMode = IMS_INTERPRETED;  // built one at a time
  EXPECT_EQ(rests(), (std::vector<SInt16>{10, 20}));
  // Even with an interval of one, indexes 0 and 1 get no rest and the first falls at index 2.
  Experiment.NumRests = 1;
  EXPECT_FALSE(RestDue(0));
  EXPECT_FALSE(RestDue(1));
  EXPECT_TRUE(RestDue(2));
  // The same index loses its rest in check mode, and again when the rest period is zero.
  VelmarEnv.expMode = CHECK_MODE;
  EXPECT_FALSE(RestDue(2));
  VelmarEnv.expMode = RUN_MODE;
  Experiment.RestPeriod = 0;
  EXPECT_FALSE(RestDue(2));
}

TEST_F(RunControl, AKeyHeldDownCountsOnce) {
  // KBHit compares with what it saw at its last call, so this first look sets the state that the
  // later presses are measured against.
  KBHit();
  input->HoldKey(kKeyA);
  EXPECT_EQ(KBHit(), 1);
  EXPECT_EQ(KBHit(), 0);
  input->ReleaseKey(kKeyA);
  EXPECT_EQ(KBHit(), 0);
}

TEST_F(RunControl, AKeyTappedBetweenTwoLooksIsOneHit) {
  KBHit();
  input->HoldKey(kKeyA);
  input->ReleaseKey(kKeyA);
  EXPECT_EQ(KBHit(), 1) << "pressed and let go before the look";
  EXPECT_EQ(KBHit(), 0);

  // Letting go of one key while another is held presses nothing.
  input->HoldKey(kKeyA);
  // Two keys pressed before the same look still give a single hit.
  input->HoldKey(kKeyS);
  EXPECT_EQ(KBHit(), 1);
  input->ReleaseKey(kKeyS);
  EXPECT_EQ(KBHit(), 0);
  input->ReleaseKey(kKeyA);
}

// The period of 5000 ms is 300 ticks, so the press at 100 falls inside it and the one at 400 after
// it. The bounds on TickCount show that the rest ended at the second press, neither at the end of
// the period nor because of the held key.
TEST_F(RunControl, ARestIgnoresInputForItsPeriodThenEndsAtANewPress) {
  const UInt32 start = TickCount();
  input->HoldKey(kKeyA);                     // held throughout: never ends the rest
  input->PressKey(kKeyS, 0, start + 100, 2);  // during the period: ignored
  input->PressKey(kKeyS, 0, start + 400, 2);
  VelmarEnv.suspendSys = 0;
  SInt32 now = 0;
  Experiment.NumRests = 5;
  Experiment.RestPeriod = 5000;
  RunNumTrials = 20;
  // Index 5 is a multiple of the interval and well short of the 20 trials, so a rest is due. The
  // caller's time is passed by address because the rest makes it stale; it comes back equal to the
  // current clock.
  ASSERT_TRUE(Completes([&] { check_for_rest(5, &now); }));
  EXPECT_GE(TickCount(), start + 400);
  EXPECT_LT(TickCount(), start + 410);
  EXPECT_EQ(now, static_cast<SInt32>(GetMillisecs()));
  EXPECT_EQ(documentDialog, nullptr);
  input->ReleaseKey(kKeyA);
}

TEST_F(RunControl, TheRunLineNamesTheTitleOrTheEntryAndTheEndLineCountsTrials) {
  struct Case {
    const char* title;
    const char* expected;
  };
  for (const Case& c : {Case{"Stroop", "\tExperimentRun: \"Stroop\"\r"}, Case{"", "\tExperimentRun: \"Exp\"\r"}}) {
    Script({"Exp::\r"}, "Exp");
    LogFP = std::tmpfile();
    char title[256];
    std::snprintf(title, sizeof title, "%s", c.title);
    // Experiment.Title points into a buffer local to this pass, so it is set back to null before
    // the buffer goes out of scope.
    Experiment.Title = title;
    Experiment.instruction_file = Experiment.debrief_file = -1;
    ASSERT_TRUE(Completes([] { InitExperiment(); }));
    EXPECT_EQ(LogText(), c.expected);
    Experiment.Title = nullptr;
    std::fclose(LogFP);
    LogFP = nullptr;
  }
  LogFP = std::tmpfile();
  // The end line takes its count from the items in TrialList, so three blank records are enough to
  // give 3.
  ZYMList trials = InitZYMList(sizeof(TrialType), structure, 4);
  for (int i = 0; i < 3; ++i) NewItem(trials);
  TrialList = trials;
  text_end_pos = Point{200, 300};  // where a running text of this opening ended
  g_resetposition = 2;
  ASSERT_TRUE(Completes([] { CloseExperiment(); }));
  EXPECT_EQ(LogText(), "\tTrialsRun: 3\r");
  EXPECT_EQ(text_end_pos.v, 0);
  EXPECT_EQ(text_end_pos.h, 0);
  EXPECT_EQ(g_resetposition, 0);
  // The global is cleared before the list is killed, so that the tear-down does not find a list
  // that is gone.
  TrialList = nullptr;
  KillList(trials);
}

TEST_F(RunControl, DocumentsAreForRealRunsWithoutTheNoDocumentsFlag) {
  struct Case {
    SInt16 expMode;
    const char* flags;  // null: no flag text
    SInt16 shows;
  };
  const Case cases[] = {{RUN_MODE, nullptr, 1}, {CHECK_MODE, nullptr, 0}, {PRACTICE_MODE, nullptr, 1}};
  for (const Case& c : cases) {
    Script({"Exp::\r"}, "Exp");
    VelmarEnv.expMode = c.expMode;
    // These are set afresh for each mode because the opening turns the flag text into bits and
    // would otherwise find the result of the previous pass. With -1 there is no text, and the bits
    // become 1.
    Experiment.Flags = -1;
    experimentFlagsDecoded = 0;
    Experiment.instruction_file = 0;
    Experiment.debrief_file = 0;
    ASSERT_TRUE(Completes([] { InitExperiment(); }));
    EXPECT_EQ(EM_show_instructions, c.shows) << c.expMode;
    EXPECT_EQ(EM_debrief, c.shows) << c.expMode;
  }
  EXPECT_EQ(Experiment.Flags, 1);  // no flag text: the defaults

  // Bits decoded already (a compiled file's) stay bits, even where they
  // would also be an index of some flag text.
  for (int i = 0; i < 20; ++i) AddToZYMList(Experiment.FlagStrings, "ShowCursor", 0);
  Experiment.Flags = kExpFlagNoDocuments;
  experimentFlagsDecoded = 1;
  VelmarEnv.expMode = RUN_MODE;
  ASSERT_TRUE(Completes([] { InitExperiment(); }));
  EXPECT_EQ(Experiment.Flags, kExpFlagNoDocuments);
  EXPECT_EQ(EM_show_instructions, 0);
  // The base fixture does not reset this, and a value left at 1 would make a later opening take a
  // text index for bits.
  experimentFlagsDecoded = 0;
}

}  // namespace
