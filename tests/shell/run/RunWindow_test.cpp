// The run window: its stored settings, its counts and mode word in the
// script, and runs that continue until a reset.
#include <gtest/gtest.h>

#include <cstring>

#include "RunShellSupport.h"
#include "platform/controls/Control.h"
#include "platform/events/InputDriver.h"
#include "platform/resources/Resources.h"

namespace {

// The stored record written out by hand, field by field.
std::vector<UInt8> Bytes(std::initializer_list<int> shorts, UInt8 flags1, UInt8 flags2) {
  // Each short goes out high byte first whatever the host's own order, so 0x1234 gives 12 34 and
  // -2 gives FF FE. The two flag bytes follow, which makes 18 bytes from eight shorts.
  std::vector<UInt8> b;
  for (int v : shorts) {
    b.push_back(static_cast<UInt8>((v >> 8) & 0xFF));
    b.push_back(static_cast<UInt8>(v & 0xFF));
  }
  b.push_back(flags1);
  b.push_back(flags2);
  return b;
}

// Puts a record with ID 0 into the given file. AddResource files a handle in whichever resource
// file is current, so the switch must come first, and the old current file is put back for the
// caller. Once added, the handle belongs to the resource map, which is why it is let go with
// ReleaseResource and not disposed of.
void AddRWST(SInt16 file, const std::vector<UInt8>& bytes) {
  const SInt16 saved = CurResFile();
  UseResFile(file);
  Handle h = NewHandle(static_cast<Size>(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  Str255 empty = {0};
  AddResource(h, 'RWST', 0, empty);
  WriteResource(h);
  ReleaseResource(h);
  UseResFile(saved);
}

}  // namespace

// The base fixture resets the settings in memory and makes a new home file without a 'RWST'. A
// test that wants stored settings must therefore add them before it opens the window, because
// opening replaces what is in memory.
class RunWindowTest : public RunShellTest {};

TEST_F(RunWindowTest, StoredSettingsAreEighteenBigEndianBytes) {
  Load("");
  RunWindowState.mode = 3;
  RunWindowState.precompile = 1;
  // The two halves of this count differ, so a record written in the wrong byte order can't compare
  // equal. The step of -2 does the same for the sign.
  RunWindowState.trialCount = 0x1234;
  RunWindowState.practiceCount = 7;
  RunWindowState.checkMode = 1;
  RunWindowState.monitor = 1;
  RunWindowState.step = -2;
  RunWindowState.forceCount = 1;
  RunWindowState.loadCheckStims = 1;
  RunWindowState.showStats = 1;
  PutRWState();
  // Read back by hand, not through the decoder.
  UseResFile(HomeResource);
  Handle h = Get1Resource('RWST', 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), 18);
  const auto* p = reinterpret_cast<const UInt8*>(*h);
  // The shorts stand in stored order: mode, precompile, run count, practice count, check, auto
  // reset, monitor, step. 0x11 is forceCount with loadCheckStims, and 0x10 is showStats without
  // showEvents.
  EXPECT_EQ(std::vector<UInt8>(p, p + 18), Bytes({3, 1, 0x1234, 7, 1, 0, 1, -2}, 0x11, 0x10));
  ReleaseResource(h);

  // The two flag bytes: forceCount bit 4 and loadCheckStims bit 0 of the
  // first, showStats bit 4 and showEvents bit 0 of the second.
  struct Case {
    UInt8 b16, b17;
    UInt8 force, load, stats, events;
  };
  // The first four rows set one flag bit each. 0xEE has bits 4 and 0 clear and the other six set,
  // so the last row shows that stray bits turn nothing on.
  const Case cases[] = {{0x10, 0x00, 1, 0, 0, 0}, {0x01, 0x00, 0, 1, 0, 0}, {0x00, 0x10, 0, 0, 1, 0},
                        {0x00, 0x01, 0, 0, 0, 1}, {0xEE, 0xEE, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    RunWindowData d;
    const std::vector<UInt8> b = Bytes({2, 0, 1, 1, 0, 0, 0, 0}, c.b16, c.b17);
    DecodeRunWindowData(b.data(), 18, &d);
    EXPECT_EQ(d.forceCount, c.force) << int(c.b16);
    EXPECT_EQ(d.loadCheckStims, c.load) << int(c.b16);
    EXPECT_EQ(d.showStats, c.stats) << int(c.b17);
    EXPECT_EQ(d.showEvents, c.events) << int(c.b17);
  }
}

TEST_F(RunWindowTest, AShortRecordGivesItsFieldsAndTheDefaultsForTheRest) {
  Load("");
  // A 12-byte record: mode, precompile, both counts, check, auto reset.
  AddRWST(HomeResource, {0, 3, 0, 1, 0, 9, 0, 8, 0, 1, 0, 1});
  UseResFile(HomeResource);
  // These two are set beforehand because the 12-byte record ends before them. They must come back
  // as 0, which shows that reading resets the fields the record lacks and does not leave the old
  // values.
  RunWindowState.monitor = 1;
  RunWindowState.showEvents = 1;
  GetRWState();
  EXPECT_EQ(RunWindowState.mode, 3);
  EXPECT_EQ(RunWindowState.precompile, 1);
  EXPECT_EQ(RunWindowState.trialCount, 9);
  EXPECT_EQ(RunWindowState.practiceCount, 8);
  EXPECT_EQ(RunWindowState.checkMode, 1);
  EXPECT_EQ(RunWindowState.autoReset, 1);
  EXPECT_EQ(RunWindowState.monitor, 0);
  EXPECT_EQ(RunWindowState.step, 0);
  EXPECT_EQ(RunWindowState.showEvents, 0);

  // An odd length takes only whole fields.
  RunWindowData d;
  const std::vector<UInt8> odd = {0, 3, 0, 1, 0, 9};
  // Five bytes hold two whole shorts, 0 3 and 0 1. The fifth byte is the high half of the run
  // count, so that field keeps its default of 1.
  DecodeRunWindowData(odd.data(), 5, &d);
  EXPECT_EQ(d.mode, 3);
  EXPECT_EQ(d.precompile, 1);
  EXPECT_EQ(d.trialCount, 1) << "half a field is not read";
}

TEST_F(RunWindowTest, WithoutStoredSettingsItOpensInRunModeWithCountsOneAndOptionsOff) {
  Load("");
  RunWindowState.forceCount = 0;
  // A leftover 40 in memory must not reach the window: with no record in the home file, opening
  // goes back to a count of 1.
  RunWindowState.trialCount = 40;
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  EXPECT_EQ(RunWindowState.mode, RW_RUN_MODE);
  EXPECT_EQ(Value(TheRunWindow, rwRunMode), 1);
  EXPECT_EQ(Value(TheRunWindow, rwPracticeMode), 0);
  EXPECT_EQ(ItemText(TheRunWindow, rwRunCount), "1");
  EXPECT_EQ(ItemText(TheRunWindow, rwPracticeCount), "1");
  for (short item : {rwCheck, rwPrecompile, rwAutoReset, rwMonitor, rwStep, rwShowEvents, rwLoadCheck, rwShowStats,
                     rwForceCount})
    EXPECT_EQ(Value(TheRunWindow, item), 0) << item;
  EXPECT_TRUE(IsShownDItem(TheRunWindow, rwRunCount));
  EXPECT_FALSE(IsShownDItem(TheRunWindow, rwPracticeCount)) << "the practice count shows as its dimmed copy";
  EXPECT_TRUE(IsEnabledDItem(TheRunWindow, rwRun));
  EXPECT_FALSE(IsEnabledDItem(TheRunWindow, rwReset));
  EXPECT_FALSE(IsEnabledDItem(TheRunWindow, rwLoadCheck)) << "only in check mode";
  EXPECT_EQ(std::string(RWStrings.format), "Tester");
  // The fixture's builder describes its count as "As given (or the script's)". The part from the
  // parenthesis on becomes the second string.
  EXPECT_EQ(std::string(RWStrings.countSubDesc), "(or the script's)") << "the count description is split at '('";
}

TEST_F(RunWindowTest, GetDefTrialsIsOneWhileTheWindowIsClosedAndTheStoredCountsWhileOpen) {
  Load("");
  // The file holds 7 run and 5 practice trials, yet both answers below are 1 until the window
  // opens. The argument picks the count: 0 for run, 1 for practice.
  AddRWST(HomeResource, Bytes({2, 0, 7, 5, 0, 0, 0, 0}, 0, 0));
  UseResFile(HomeResource);
  EXPECT_EQ(GetDefTrials(0), 1);
  EXPECT_EQ(GetDefTrials(1), 1);
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  // A count typed and not yet stored is not what the builders get.
  SetItemText(TheRunWindow, rwRunCount, "30");
  RunWindowHit(rwRunCount);
  EXPECT_EQ(GetDefTrials(0), 7);
  EXPECT_EQ(GetDefTrials(1), 5);
}

TEST_F(RunWindowTest, TypedCountsAreReadWithinRangeAndQorStartsTheEgg) {
  Load("");
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  struct Case {
    const char* text;
    short count;
    bool egg;
  };
  // Too large a number is cut to the largest short, so 70000 gives 32767. Negative numbers and
  // plain words give 0, and a count of 0 turns the Run button off. The egg's word is matched in
  // any case and also leaves a count of 0.
  const Case cases[] = {{"12", 12, false},   {"70000", 32767, false}, {"-4", 0, false}, {"x", 0, false},
                        {"qor", 0, true},    {"QoR", 0, true},        {"32767", 32767, false}};
  for (const Case& c : cases) {
    // The egg's show runs until a key is pressed: only then does the
    // clock reach the key's time.
    InputDriver input;
    // The key is set relative to the present tick because the virtual clock carries on from one
    // case to the next.
    const UInt32 start = TickCount();
    input.KeyDown(49, 0, start + 5);
    input.KeyUp(49, start + 6);
    SetItemText(TheRunWindow, rwRunCount, c.text);
    RunWindowHit(rwRunCount);
    EXPECT_EQ(RunWindowState.trialCount, c.count) << c.text;
    EXPECT_EQ(IsEnabledDItem(TheRunWindow, rwRun) != 0, c.count > 0) << c.text;
    // If the show did not run, nothing waited for the key and the clock is still short of its
    // time. The comparison therefore tells both outcomes apart.
    EXPECT_EQ(TickCount() >= start + 5, c.egg) << "the show ran: " << c.text;
    EXPECT_EQ(run_shell_test::Counts().run, c.count) << "the count goes into the script: " << c.text;
  }
}

TEST_F(RunWindowTest, AnUnknownModeWordGivesRunModeAndIsRewritten) {
  Load(" " + Kw(__sgc_runm) + ": sideways\r");
  // Practice mode is set first, so that run mode afterwards can come only from opening the window
  // and not from the fixture's reset.
  RunWindowState.mode = RW_PRACTICE_MODE;
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  EXPECT_EQ(RunWindowState.mode, RW_RUN_MODE);
  EXPECT_EQ(Attr(Kw(__sgc_runm)), Kw(__sgc_run));

  // The practice word, in any case, is practice mode.
  CloseRunWindow(GetDialogWindow(TheRunWindow));
  Load(" " + Kw(__sgc_runm) + ": PRACTICE\r");
  OpenRunWindow();
  EXPECT_EQ(RunWindowState.mode, RW_PRACTICE_MODE);
}

TEST_F(RunWindowTest, WithTheCountOverrideTheScriptNeverChanges) {
  Load("");
  // The script's 6 differs from both the default 1 and the typed 9, so a count taken from or
  // written to the wrong place shows up.
  run_shell_test::Counts().run = 6;
  options.trialCountOverride = 1;
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  EXPECT_EQ(ItemText(TheRunWindow, rwRunCount), "1") << "rereading takes no count from the script";
  SetItemText(TheRunWindow, rwRunCount, "9");
  RunWindowHit(rwRunCount);
  RunWindowHit(rwPracticeMode);
  // Closing is part of the check: the typed count, the mode change and the close must all leave
  // the list of writes empty.
  CloseRunWindow(GetDialogWindow(TheRunWindow));
  EXPECT_TRUE(run_shell_test::Counts().writes.empty());
  EXPECT_EQ(run_shell_test::Counts().run, 6);

  // Without it the script's count shows and every edit is written.
  options.trialCountOverride = 0;
  OpenRunWindow();
  // The script's 6 wins over the 9 typed earlier.
  EXPECT_EQ(ItemText(TheRunWindow, rwRunCount), "6");
}

TEST_F(RunWindowTest, WindowRunsContinueUntilAModeChangeResets) {
  Load("");
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  SetItemText(TheRunWindow, rwRunCount, "5");
  RunWindowHit(rwRunCount);
  // Clearing the log here makes Built() count the trials of this run alone.
  device_test::Log().clear();
  RunWindowHit(rwRun);
  EXPECT_EQ(Built(), 5);
  // Auto reset is off, so the run leaves the experiment open and keeps its place: after five
  // trials saveCurTrial is 5.
  EXPECT_EQ(saveCurTrial, 5) << "the next trial shown";
  EXPECT_EQ(ExperimentOpened, 1);
  EXPECT_TRUE(IsEnabledDItem(TheRunWindow, rwReset));
  EXPECT_TRUE(IsEnabledDItem(TheRunWindow, rwRun)) << "the controls come back after the run";

  RunWindowHit(rwPracticeMode);
  EXPECT_EQ(RunWindowState.mode, RW_PRACTICE_MODE);
  EXPECT_EQ(ExperimentOpened, 0) << "switching mode closes the experiment";
  EXPECT_EQ(saveCurTrial, 0);
  EXPECT_FALSE(IsEnabledDItem(TheRunWindow, rwReset));
  EXPECT_EQ(Attr(Kw(__sgc_runm)), "") << "an entry without the mode word keeps none";
}

TEST_F(RunWindowTest, TheWindowsCountIsImposedOnlyInCheckModeOrWhenForced) {
  Load("");
  struct Case {
    short check;
    UInt8 force;
    bool imposed;
  };
  // The first row has neither check mode nor the force flag, so the builder is asked during the
  // run. Either one alone is enough to impose the window's count.
  const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const Case& c : cases) {
    OpenRunWindow();
    ASSERT_NE(TheRunWindow, nullptr);
    // These go in after the window is open, because opening loads the settings afresh and would
    // overwrite them.
    RunWindowState.checkMode = c.check;
    RunWindowState.forceCount = c.force;
    // With auto reset the run closes the experiment itself, so the next case starts from a closed
    // one.
    RunWindowState.autoReset = 1;
    run_shell_test::Counts().asksDuringRun = 0;
    RunWindowHit(rwRun);
    // A run given -1 asks the builder itself for the count.
    EXPECT_EQ(run_shell_test::Counts().asksDuringRun == 0, c.imposed) << c.check << " " << int(c.force);
    EXPECT_EQ(ExperimentOpened, 0) << "reset after the run";
    CloseRunWindow(GetDialogWindow(TheRunWindow));
  }
}

TEST_F(RunWindowTest, TheRangeDialogNeedsALastTrialAtOrAfterTheFirst) {
  Load("");
  DialogPtr d = OpenADialog(kRangeDialog, 0);
  ASSERT_NE(d, nullptr);
  struct Case {
    const char *first, *last;
    short wantFirst, wantLast;
    bool ok;
  };
  saveCurTrial = 3;
  // An empty first field falls back to saveCurTrial, so "" to "5" reads as 3 to 5. An empty last
  // field reads as 0 and fails against a first trial of 2. Equal ends are a range of one trial. A
  // negative first is refused even though -1 comes before 2. The two numbers are handed back in
  // the refused cases too.
  const Case cases[] = {{"2", "4", 2, 4, true},  {"2", "", 2, 0, false}, {"", "5", 3, 5, true},
                        {"4", "4", 4, 4, true},  {"5", "4", 5, 4, false}, {"-1", "2", -1, 2, false}};
  for (const Case& c : cases) {
    SetItemText(d, rwaFirst, c.first);
    SetItemText(d, rwaLast, c.last);
    short first = 0, last = 0;
    EXPECT_EQ(ReadRange(d, &first, &last), c.ok) << c.first << "-" << c.last;
    EXPECT_EQ(first, c.wantFirst);
    EXPECT_EQ(last, c.wantLast);
  }
  // The fixture's TearDown closes the run window but knows nothing of this dialog, so the test
  // closes it.
  CloseADialog(d, -1);
}

TEST_F(RunWindowTest, ClosingAMonitorWindowUnchecksMonitorAndStep) {
  Load("");
  OpenRunWindow();
  ASSERT_NE(TheRunWindow, nullptr);
  EXPECT_FALSE(IsEnabledDItem(TheRunWindow, rwStep)) << "step needs the monitor";
  RunWindowHit(rwMonitor);
  EXPECT_TRUE(IsEnabledDItem(TheRunWindow, rwStep));
  RunWindowHit(rwStep);
  ASSERT_EQ(Value(TheRunWindow, rwMonitor), 1);
  ASSERT_EQ(Value(TheRunWindow, rwStep), 1);
  // Step depends on the monitor, so losing the monitor window must clear both settings, uncheck
  // both boxes and dim Step again.
  MonitorWasClosed();
  EXPECT_EQ(RunWindowState.monitor, 0);
  EXPECT_EQ(RunWindowState.step, 0);
  EXPECT_EQ(Value(TheRunWindow, rwMonitor), 0);
  EXPECT_EQ(Value(TheRunWindow, rwStep), 0);
  EXPECT_FALSE(IsEnabledDItem(TheRunWindow, rwStep));
}
