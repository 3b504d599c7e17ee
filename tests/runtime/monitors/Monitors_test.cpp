// The event and variable monitors, read cell by cell headless: the rows of
// each refresh, rows reused and cleared between refreshes, what is cut or
// hidden, and closing one or both windows.
#include "runtime/monitors/MonitorManager.h"

#include <memory>
#include <string>
#include <vector>

#include "foundations/messages/WindowRegistry.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTable.h"
#include "runtime/variables/VarTypes.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/services/ShellServices.h"

namespace {

// Sets the state of a full run with the event monitor on, so that the tests can drive the monitors
// directly without running an experiment.
struct MonitorTest : DeviceTest {
  void SetUp() override {
    DeviceTest::SetUp();
    VelmarEnv.trialMode = FULL_RUN | MONITOR_EVENTS;
    // Stands for being inside a trial. The step-mode test switches it to see that refreshes
    // between trials do not wait.
    VelmarEnv.suspendSys = SYSTEM_DISABLE;
    // Starts at 1 so that a test can see a closing monitor set it to 0.
    runWindowMonitorOption = 1;
  }
  void TearDown() override {
    while (AQueueHead) RemoveAction(AQueueHead);
    // Reset comes before close so that the monitor drops its trial, which in these tests is often
    // a local variable that no longer exists.
    MonitorManager(nullptr, resetMonitor);
    MonitorManager(nullptr, closeMonitor);
    VelmarEnv.trialMode = 0;
    DeviceTest::TearDown();
  }

  static std::vector<std::string> Cells(ListHandle list) {
    std::vector<std::string> rows;
    for (SInt16 r = 0; r < monitor_internal::Rows(list); ++r) {
      char buf[256];
      // `LGetCell` takes the buffer's size here and returns the bytes copied, so it must be set
      // again for each row. The text has no terminator, which is why the string is built from the
      // length.
      int16_t len = sizeof buf;
      LGetCell(buf, &len, Cell{r, 0}, list);
      rows.emplace_back(buf, static_cast<size_t>(len));
    }
    return rows;
  }

  // A trial of `names.size()` events (the first its start event) in the
  // experiment's lists.
  static TrialType MakeTrial(const std::vector<std::string>& names, SInt16 number) {
    // Read before anything is added: the new events go to the end of the list one after another,
    // so this is the index of the trial's first.
    const SInt16 first = Experiment.Events->count;
    for (size_t i = 0; i < names.size(); ++i) {
      EventRec rec{};
      rec.Name = AddToZYMList(Experiment.EventNames, names[i].c_str(), 1);
      rec.Type = -1;
      const SInt16 recIndex = AddToZYMList(Experiment.EventRecs, &rec, 0);
      Qor_EventType ev{};
      ev.Rec = recIndex;
      // The statuses run 0, 1, 2 and so on, and the remainder keeps them within 0 to 8 for longer
      // trials. With the durations 0, 100, 200 each row can be told apart.
      ev.Status = static_cast<SInt16>(i % 9);
      ev.ActualDuration = static_cast<SInt32>(100 * i);
      ev.ActualOnset = 0;
      AddToZYMList(Experiment.Events, &ev, 0);
    }
    TrialRec tr{};
    tr.NumEvents = static_cast<SInt16>(names.size());
    tr.Condition = AddToZYMList(Experiment.ConditionNames, "Easy", 1);
    tr.ActionArrayIndex = -1;
    TrialType t{};
    t.TrialNumber = number;
    t.Rec = AddToZYMList(Experiment.TrialRecs, &tr, 0);
    t.FirstEvent = first;
    return t;
  }
};

// The parentheses matter: with braces this would be a string of two characters, the code 46 and an
// underscore.
const std::string kRule(46, '_');

TEST_F(MonitorTest, BeforeAnyTrialTheEventMonitorShowsOnlyItsHeading) {
  MonitorManager(nullptr, initMonitor);
  ASSERT_EQ(event_monitor_active, 1);
  ASSERT_EQ(var_monitor_active, 1);
  EXPECT_EQ(Cells(event_monitor_list),
            (std::vector<std::string>{"Trial: None run yet", "Condition: ", "Time:     0", kRule}));
  WindowProcRec* rec = WindowProcs(event_monitor_window);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->verify, 42);
  EXPECT_EQ(rec->data, 79);
  EXPECT_EQ(rec->closeWithConfig, 1);
  EXPECT_EQ(GetWRefCon(event_monitor_window), reinterpret_cast<intptr_t>(rec));
}

// The four events give nine rows: three of heading, a rule, one for each event and the closing
// rule.
TEST_F(MonitorTest, EventRowsFollowTheHeadingAndTheRuleClosesThem) {
  MonitorManager(nullptr, initMonitor);
  TrialType t = MakeTrial({"START", "Fixation", "ABCDEFGHIJKLMNOPQRST", "Mask"}, 3);
  SetMillisecs(250);
  EventMonitorManager(&t, updateMonitor);
  const std::vector<std::string> rows = Cells(event_monitor_list);
  // Checked first so that the rows read below exist; the exact count follows further down.
  ASSERT_GE(rows.size(), 9u);
  EXPECT_EQ(rows[0], "Trial: 3");
  EXPECT_EQ(rows[1], "Condition: Easy");
  EXPECT_EQ(rows[2], "Time:   250");
  EXPECT_EQ(rows[4], "START            ON DECK        0");
  // The name has 20 letters and stops at its 15th, O. The 200 is the duration that `MakeTrial`
  // gives its third event, 100 * 2.
  EXPECT_EQ(rows[6], "ABCDEFGHIJKLMNO  ON QUEUE     200") << "names cut to 15, states padded to 10";
  EXPECT_EQ(rows[7], "Mask             RUNNING      300");
  EXPECT_EQ(rows[8], kRule);
  EXPECT_EQ(rows.size(), 9u) << "no action waits: no heading";
  EXPECT_EQ(GetMillisecs(), 250u) << "the refresh does not count";
}

TEST_F(MonitorTest, QueuedActionsGetAHeadingAndARowEachThatLaterRefreshesClear) {
  MonitorManager(nullptr, initMonitor);
  TrialType t = MakeTrial({"START", "Word"}, 1);
  Action a{};
  a.instances = 2;
  // References of -1 name no event, so the row holds only the 2 instances and its other columns
  // stay blank.
  a.qf.PutUpByEvent = -1;
  a.qf.EventRef = -1;
  a.maskIndicesIndex = -1;
  a.start = a.end = -1;
  AddAction(&a, -1);
  AddAction(&a, -1);
  EventMonitorManager(&t, updateMonitor);
  std::vector<std::string> rows = Cells(event_monitor_list);
  // Four rows of heading and rule, two events, the closing rule, the heading of the actions and
  // one row for each of the two.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[6], kRule);
  EXPECT_EQ(rows[7], "Action:      Put Up By: Active Until:");
  EXPECT_EQ(rows[8], "             2                       ");
  EXPECT_EQ(rows[9], rows[8]);

  // Takes away the last of the two, so the display needs nine rows while the list still has ten.
  RemoveAction(AQueueTail);
  EventMonitorManager(&t, updateMonitor);
  rows = Cells(event_monitor_list);
  ASSERT_EQ(rows.size(), 10u) << "rows are reused";
  EXPECT_EQ(rows[8].substr(0, 14), "             2");
  EXPECT_EQ(rows[9], "") << "left over from the longer display";
}

TEST_F(MonitorTest, InStepModeEachRefreshDuringATrialWaitsForAKeyThatTheTrialsTimesExclude) {
  MonitorManager(nullptr, initMonitor);
  TrialType t = MakeTrial({"START", "Word"}, 1);
  VelmarEnv.trialMode |= STEP_EVENTS;
  const UInt32 start = TickCount();
  // Queued before the refresh, because the refresh does not return until a key arrives.
  input->PressKey(0, 0, start + 30, 2);
  SetMillisecs(250);
  EventMonitorManager(&t, updateMonitor);
  EXPECT_GE(TickCount(), start + 30) << "waited for the key";
  // At least 30 ticks, half a second, have passed, yet the trial clock still reads what was set
  // before the wait.
  EXPECT_EQ(GetMillisecs(), 250u) << "the wait does not count";

  // Between trials (devices down) no refresh waits.
  VelmarEnv.suspendSys = SYSTEM_ENABLE;
  const UInt32 idle = TickCount();
  EventMonitorManager(&t, updateMonitor);
  EXPECT_LT(TickCount(), idle + 2);
}

TEST_F(MonitorTest, VariablesShowTypeAndValueWithLongTextsCutAndConstantsHidden) {
  MonitorManager(nullptr, initMonitor);
  const SInt16 text = make_variable(EM_Variables, "Prompt", STRING, 0);
  ASSERT_GT(text, 0);
  // Forty characters, so that the value is longer than the 29 the monitor shows.
  std::strcpy(static_cast<char*>(EM_Variables[text].value), std::string(40, 'x').c_str());
  const SInt16 point = make_variable(EM_Variables, "Where", POINT_TYPE, 0);
  ASSERT_GT(point, 0);
  // The literal is split because a hex escape takes in every hex digit after it: written as one,
  // the 42 would become part of the character's code.
  const SInt16 hidden = make_variable(EM_Variables, "\x01" "42", INT, 0);
  ASSERT_GT(hidden, 0);
  VarMonitorManager(nullptr, updateMonitor);
  const std::vector<std::string> rows = Cells(var_monitor_list);
  std::string promptRow, whereRow;
  for (const std::string& r : rows) {
    EXPECT_EQ(r.find("\x01"), std::string::npos) << "constants are hidden";
    if (r.rfind("Prompt", 0) == 0) promptRow = r;
    if (r.rfind("Where", 0) == 0) whereRow = r;
  }
  std::string type = get_type_name(STRING);
  type.resize(10, ' ');
  // The name fills 15 columns and a space, the type 10 and a space, and the value takes the rest.
  EXPECT_EQ(promptRow, "Prompt          " + type + " " + std::string(29, 'x')) << "a text shows its first 29";
  // A point has no single value to print, so its row shows a fixed word instead.
  EXPECT_NE(whereRow.find("*Record*"), std::string::npos);
}

TEST_F(MonitorTest, ClosingTheEventMonitorClosesBothAndEachCloseTellsTheRunWindow) {
  MonitorManager(nullptr, initMonitor);
  // Closing this window leaves the event monitor open, whereas closing the event monitor below
  // takes both away.
  close_var_monitor();
  EXPECT_EQ(var_monitor_active, 0);
  EXPECT_EQ(event_monitor_active, 1) << "the variable monitor alone";
  EXPECT_EQ(runWindowMonitorOption, 0);

  VarMonitorManager(nullptr, initMonitor);
  // Set again because the first close left it at 0, which would hide whether the second one clears
  // it.
  runWindowMonitorOption = 1;
  WindowProcRec* rec = WindowProcs(event_monitor_window);
  ASSERT_NE(rec, nullptr);
  // Called through the window's registered record, so the test also covers that the record holds
  // the right close routine.
  rec->CloseProc(event_monitor_window);
  EXPECT_EQ(event_monitor_active, 0);
  EXPECT_EQ(var_monitor_active, 0);
  EXPECT_EQ(runWindowMonitorOption, 0);
  MonitorManager(nullptr, updateMonitor);
  EXPECT_EQ(event_monitor_active, 0) << "an update never opens a window";
}

// A person may close the event monitor while trials run; the experiment
// then closes and its trials are freed. Opened again for the next run, the
// monitor shows no trial rather than reading the freed one.
TEST_F(MonitorTest, AMonitorClosedDuringARunForgetsTheTrialWhenTheExperimentCloses) {
  MonitorManager(nullptr, initMonitor);
  // Held by pointer so that it can be freed halfway through the test, as happens when an
  // experiment closes.
  auto trial = std::make_unique<TrialType>(MakeTrial({"START", "Word"}, 4));
  EventMonitorManager(trial.get(), updateMonitor);
  ASSERT_EQ(Cells(event_monitor_list)[0], "Trial: 4");
  MonitorManager(nullptr, closeMonitor);
  // The window is already closed at this point, so the reset must forget the trial even with no
  // monitor showing; otherwise the next opening would read freed memory.
  MonitorManager(nullptr, resetMonitor);  // the experiment closes
  trial.reset();
  MonitorManager(nullptr, initMonitor);
  ASSERT_EQ(event_monitor_active, 1);
  EXPECT_EQ(Cells(event_monitor_list),
            (std::vector<std::string>{"Trial: None run yet", "Condition: ", "Time:     0", kRule}));
}

TEST_F(MonitorTest, SelectMonitorsBringsBothToTheFront) {
  MonitorManager(nullptr, initMonitor);
  WindowPtr last = select_monitors();
  // Either window may end up in front, so the test accepts both and does not fix the order.
  EXPECT_TRUE(last == event_monitor_window || last == var_monitor_window);
  EXPECT_TRUE(FrontWindow() == event_monitor_window || FrontWindow() == var_monitor_window);
  KeepMonitorsInFront(1);
  KeepMonitorsInFront(0);
}

}  // namespace
