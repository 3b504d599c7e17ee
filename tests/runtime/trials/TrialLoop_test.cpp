// The trial loop on the virtual clock: the start after the minimum load
// time, the trial's own START actions and the devices' trial messages,
// one scheduled call per turn with input handled between, durations from
// the reported onset, stimuli never shown, the onset report's time limit,
// quitting a trial and the events that last to its end, the break
// question, and the endless-run guard.
#include "LoopTestSupport.h"

#include <chrono>
#include <thread>

#include "foundations/messages/Messages.h"
#include "platform/events/InputDriver.h"
#include "platform/system/Beep.h"

namespace {

using device_test::Input;
using loop_test::S;

TEST_F(LoopTest, TheFirstEventRunsAfterTheMinimumLoadTimeOrAtOnceWhenPreparationTookLonger) {
  OpenTrial({"Trial::\r Events: ^A\r MinLoadTime: 500\r", "A::\r Onset: start\r Type: Out\r Duration: 20\r"});
  struct Case {
    SInt32 start;  // the trial's start time, the clock being 0
    SInt32 onset;
  };
  // The first event is due at the start time plus the 500 ms of MinLoadTime. Start 0 gives 500 and
  // -200 gives 300; -800 gives -300, already past on a clock at 0, so the event runs at once with
  // onset 0.
  const Case cases[] = {{0, 500}, {-800, 0}, {-200, 300}};
  for (const Case& c : cases) {
    Again();
    SInt32 end = 0;
    ASSERT_TRUE(Run(c.start, &end)) << c.start;
    EXPECT_EQ(Event(0, 1)->ActualOnset, c.onset) << c.start;
    EXPECT_EQ(Event(0, 1)->Status, ENDED) << c.start;
    EXPECT_EQ(end, c.onset + 20) << "the trial ends with its last event";
    EXPECT_EQ(Trial(0)->Status, TRIAL_RAN);
  }
}

TEST_F(LoopTest, ATrialOfOnlyItsStartEventEndsAtTheFirstDueTurn) {
  OpenTrial({"Trial::\r MinLoadTime: 0\r"});
  ASSERT_TRUE(Run());
  EXPECT_EQ(S().turns, 1) << "its start ends, and with nothing left the trial quits in the same turn";
  EXPECT_EQ(Event(0, 0)->Status, ENDED);
  EXPECT_EQ(Trial(0)->Status, TRIAL_RAN);
  EXPECT_EQ(SchedHead, nullptr);
  EXPECT_EQ(AQueueHead, nullptr);
}

TEST_F(LoopTest, ACheckRunReadsTheOnsetsAndLoadsTheStimuliOnlyWhenAskedTo) {
  OpenTrial({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Type: Out\r Duration: 20\r"});
  struct Case {
    short mode;
    size_t loads;
  };
  // CHECK_MODE alone stops after the preparation; with LOAD_CHECK_STIMS added, the one stimulus is
  // loaded and unloaded again. Neither makes a turn of the loop, so the status stays short of
  // TRIAL_RAN.
  const Case cases[] = {{CHECK_MODE, 0}, {CHECK_MODE | LOAD_CHECK_STIMS, 1}};
  for (const Case& c : cases) {
    Again();
    VelmarEnv.expMode = c.mode;
    ASSERT_TRUE(Run()) << c.mode;
    EXPECT_EQ(S().turns, 0) << "nothing runs";
    EXPECT_EQ(Trial(0)->Status, TRIAL_INITIALIZED);
    EXPECT_EQ(Lines("Out", "Olod").size(), c.loads) << c.mode;
    EXPECT_EQ(Lines("Out", "Ould").size(), c.loads) << c.mode;
    EXPECT_TRUE(Lines("Out", "Oply").empty());
  }
  VelmarEnv.expMode = CHECK_MODE;
  Again();
  // The record now points at an onset text naming an event the trial does not have. Run fails on
  // it although nothing would be played, which shows that a check run resolves the onsets.
  RecOf(0, 1)->OnsetRef = AddToZYMList(Experiment.EventRefStrings, "start of Nothing", 1);
  EXPECT_FALSE(Run()) << "an onset that names no event stops a check run too";
  VelmarEnv.expMode = 0;
}

TEST_F(LoopTest, ATrialStartActionFiresBeforeTheDevicesHearTheTrialStartWhichATrialNumberZeroSkips) {
  // A has the onset "none", so it is the RunEvent of the START action that puts it up. Its place
  // in the log therefore tells when that action fired.
  OpenTrial({"Trial::\r Events: ^A\r Actions: ^Begin => ^TL\r", "Begin:: START\r", "START::\r", "TL:: RunEvent\r",
             "RunEvent:: A\r", "A::\r Onset: none\r Type: Out\r Duration: 10\r"});
  ASSERT_TRUE(Run());
  const int shown = Position("Out Oply 10 at 0");
  ASSERT_GE(shown, 0) << "the START action ran A";
  EXPECT_LT(shown, Position("Out Ots ")) << "before the trial start was announced";
  EXPECT_GE(Position("Out Ote "), 0);
  EXPECT_EQ(Event(0, 1)->Status, ENDED);

  Again();
  Trial(0)->TrialNumber = 0;
  ASSERT_TRUE(Run());
  EXPECT_GE(Position("Out Oply 10"), 0);
  EXPECT_EQ(Position("Out Ots "), -1);
  EXPECT_EQ(Position("Out Ote "), -1);
}

TEST_F(LoopTest, CallsDueTogetherRunInSuccessiveTurnsTheHigherEventFirstWithAMatchHandledBetween) {
  OpenTrial({"Trial::\r Events: ^B ^C ^D\r MinLoadTime: 0\r Actions: ^K => ^TL\r", "K:: Keys[a]\r",
             "TL:: ShowStim\r", "ShowStim:: D\r", "B::\r Onset: start\r Type: Out\r Duration: 100\r",
             "C::\r Onset: start\r Type: Out\r Duration: 200\r", "D::\r Onset: none\r Type: Out2\r Duration: 50\r"});
  S().stepMicros = 1000;
  // Turn 1 (1 ms) ends the start and schedules B and C at 1 ms; the match
  // comes at 2 ms, in the turn that runs the first of them.
  Input(1).pending.push_back({FirstMask(), 2});
  ASSERT_TRUE(Run());
  // B, C and D are events 1, 2 and 3. Turn 2 runs C at 2 ms and then handles the key, whose action
  // shows D, also at 2 ms; B, due at 1 ms like C, has to wait for turn 3. Running both due calls
  // in one turn would put B ahead of D.
  const int c = Position("Out Oply 200 at 2");
  const int d = Position("Out2 Oply 50 at 2");
  const int b = Position("Out Oply 100 at 3");
  ASSERT_GE(c, 0);
  EXPECT_GT(d, c);
  EXPECT_GT(b, d);
  EXPECT_EQ(Event(0, 2)->ActualOnset, 2);
  EXPECT_EQ(Event(0, 1)->ActualOnset, 3);
}

TEST_F(LoopTest, ADurationCountsFromTheOnsetTheDeviceReported) {
  OpenTrial({"Trial::\r Events: ^A\r MinLoadTime: 10\r", "A::\r Onset: start\r Type: Out\r Duration: 500\r"});
  // The onset is reported 7 ms late: A is due at 10 and reported at 17, so its end is due at 17 +
  // 500 = 517. Counting from the due time would clear it at 510.
  S().late = 7;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Event(0, 1)->ActualOnset, 17);
  EXPECT_EQ(Lines("Out", "Oclr"), std::vector<std::string>{"Oclr at 517"});
  EXPECT_EQ(Event(0, 1)->ActualDuration, 500);
}

// The time-out a builder writes into a duration on conditions ends the
// event when no response comes.
TEST_F(LoopTest, ADurationsTimeOutEndsItsEventWithoutAResponse) {
  OpenTrial({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Type: Out\r Duration: Keys[x] TIME[2000]\r"});
  ASSERT_TRUE(Run());
  // The script sets no MinLoadTime, so the onset is read from the event instead of being written
  // as a number. No key is sent, which leaves the time-out as what ends A.
  const SInt32 onset = Event(0, 1)->ActualOnset;
  EXPECT_EQ(Lines("Out", "Oclr"), std::vector<std::string>{"Oclr at " + std::to_string(onset + 2000)});
  EXPECT_EQ(Event(0, 1)->ActualDuration, 2000);
}

TEST_F(LoopTest, ADurationZeroStimulusThatWouldComeDownAtOnceIsNeverShown) {
  struct Case {
    const char* clear;
    bool shown;
  };
  // With an empty Clear the stimulus would come down in the moment it went up, so no 'Oply' is
  // sent. NO_CLEAR leaves it up after its event ends, so it is shown. The event itself gets its
  // onset and ends either way.
  const Case cases[] = {{"", false}, {"NO_CLEAR", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clear);
    const std::string event = std::string("A::\r Onset: start\r Type: Out\r Duration: 0\r Clear: ") + c.clear + "\r";
    Answering ok(MSG_OK);  // the preparation's notice about a stimulus never shown
    OpenTrial({"Trial::\r Events: ^A\r MinLoadTime: 30\r", event.c_str()});
    ASSERT_TRUE(Run());
    EXPECT_EQ(Lines("Out", "Oply").size(), c.shown ? 1u : 0u);
    EXPECT_EQ(Event(0, 1)->ActualOnset, 30);
    EXPECT_EQ(Event(0, 1)->Status, ENDED);
    // Each case opens a script of its own, so the fixture is taken down and set up again. The last
    // round leaves it set up, as the framework's own TearDown expects.
    TearDown();
    SetUp();
  }
}

TEST_F(LoopTest, AStimulusLoadedWhenItsEventRunsWaitsOutItsLoadTimeAndIsUnloadedAtItsEnd) {
  OpenTrial({"Trial::\r Events: ^A\r MinLoadTime: 10\r", "A::\r Onset: start\r Type: Out\r Duration: 20\r"});
  // With a load time on its record, the stimulus is loaded when its event runs and not during the
  // preparation. A is due at 10, loading takes 30, and it goes up at 40.
  RecOf(0, 1)->LoadTime = 30;
  S().during = [] {
    if (loop_test::Clock() == 5) {
      EXPECT_TRUE(Lines("Out", "Olod").empty()) << "not loaded before the trial";
    }
  };
  ASSERT_TRUE(Run());
  EXPECT_EQ(Event(0, 1)->ActualOnset, 40) << "due at 10, shown once its load time passed";
  EXPECT_EQ(Lines("Out", "Olod").size(), 1u);
  EXPECT_EQ(Lines("Out", "Ould").size(), 1u) << "by its end, not again by the trial's";
  EXPECT_LT(Position("Out Olod"), Position("Out Oply"));
}

TEST_F(LoopTest, AnOnsetNotReportedWithinASecondStopsTheRunAndUnloadsTheStimuli) {
  OpenTrial({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Type: Out\r Duration: 100\r"});
  // The device reports no onset, so the end of A, which counts from it, cannot be placed. The loop
  // gives up after a second instead of waiting for good.
  S().silent = true;
  EXPECT_FALSE(Run());
  EXPECT_EQ(messages.last().text, Text(EM_FUNCTION_MESSAGES, EMFMTPS, 1, "A"));
  EXPECT_EQ(messages.last().header, ConstantString(EM_GENERAL_MESSAGES, EMGME, ""));
  EXPECT_GT(loop_test::Clock(), 1000) << "it waited the second out";
  EXPECT_LT(loop_test::Clock(), 1010);
  EXPECT_EQ(Lines("Out", "Ould").size(), 1u) << "the cancel procedure unloaded A";
}

TEST_F(LoopTest, QuittingAbortsPendingEndsDropsStartsAndKeepsOnlyTrialEndActionsForTheEnd) {
  // The events are in different states when the key comes at 50: A and B have pending ends, C has
  // a pending start at 3000, D lasts to the trial's end and E to an abort. One quit therefore
  // shows each way an event can be left.
  OpenTrial({"Trial::\r Events: ^A ^B ^C ^D ^E\r MinLoadTime: 0\r Actions: ^K => ^Quit ^Fin => ^TE\r",
             "K:: Keys[q]\r", "Quit:: QuitTrial\r", "QuitTrial::\r", "Fin:: END\r", "END::\r", "TE:: RT RunEvent\r", "RT:: done A\r",
             "RunEvent:: C\r",
             "A::\r Onset: start\r Type: Out\r Duration: SELF_TERMINATE\r",
             "B::\r Onset: start\r Duration: 5000\r",
             "C::\r Onset: 3000 after start\r",
             "D::\r Onset: start\r Type: Out\r Duration: TRIAL_END\r",
             "E::\r Onset: start\r Type: Out2\r Duration: TRIAL_ABORT\r"});
  S().stepMicros = 1000;
  Input(1).pending.push_back({FirstMask(), 50});
  bool neverDue = false;
  S().during = [&] {
    // The schedule is searched in every turn, since A's end is queued only once A has run.
    // 2147483647 is the largest SInt32, a time the clock does not reach here, so the end stays
    // queued until the quit finds it.
    for (SchedQueueElem* s = SchedHead; s; s = s->next)
      if (s->time == 2147483647 && s->sqf.ptr == EndEvent && s->sqf.EventRef == 1) neverDue = true;
  };
  SInt32 end = 0;
  ASSERT_TRUE(Run(0, &end));
  EXPECT_TRUE(neverDue) << "the self-terminating event's end waits at the largest time";
  EXPECT_EQ(end, 50);
  EXPECT_EQ(Event(0, 1)->Status, ABORTED) << "a pending end at 2147483647";
  EXPECT_EQ(Event(0, 2)->Status, ABORTED) << "a pending end at 5000";
  EXPECT_EQ(Event(0, 3)->Status, ON_QUEUE) << "a pending start is dropped, and the kept RunEvent never called";
  EXPECT_EQ(Event(0, 4)->Status, ENDED) << "lasting to the trial's end: ended";
  EXPECT_EQ(Event(0, 5)->Status, ABORTED) << "lasting to a trial abort: aborted";
  EXPECT_EQ(Lines("Out", "Oclr").size(), 2u) << "A and D came down";
  EXPECT_EQ(Lines("Out2", "Oclr").size(), 1u) << "an abort clears too";
  // TE lists RT and RunEvent under the END condition. RT alone runs on quitting and leaves the one
  // data record; RunEvent would have started C.
  ASSERT_EQ(Experiment.Data->count, 1) << "the kept response action ran at the end";
  const auto* rec = static_cast<DataRecord*>(GetFromList(Experiment.Data, 0));
  EXPECT_EQ(rec->time, 0) << "outside an input match";
  EXPECT_EQ(rec->DuringEvent, -1) << "nothing is in progress any more";
  EXPECT_EQ(numTrialEndActions, 0);
}

// S lasts to the end of the schedule, F starts at its end and lasts 100
// ms, N lasts "Never"; W starts with them, with the duration given, and a
// key for its condition, when it has one, comes at 600 ms.
struct ScheduleEnd : LoopTest {
  // Runs the trial with the given duration for W and checks that S ends at scheduleEnd. S waits
  // for W but not for F, which hangs on S's own end, nor for N, which has no timed end. With
  // "300", S ends at 300, F lasts from 300 to 400, and N ends with the trial at 400. With the key
  // at 600, the same steps give 600 and 700.
  void RunWith(const char* waiting, SInt32 scheduleEnd) {
    const std::string w = std::string("W::\r Onset: start\r Type: Out2\r Duration: ") + waiting + "\r";
    OpenTrial({"Trial::\r Events: ^W ^S ^F ^N\r MinLoadTime: 0\r", w.c_str(),
               "S::\r Onset: start\r Type: Out\r Duration: Sched_End\r",
               "F::\r Onset: end of S\r Type: Out2\r Duration: 100\r",
               "N::\r Onset: start\r Type: Out\r Duration: Never\r"});
    if (!Input(1).masks.empty()) Input(1).pending.push_back({FirstMask(), 600});
    SInt32 end = 0;
    ASSERT_TRUE(Run(0, &end)) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
    const Qor_EventType* s = Event(0, 2);
    const Qor_EventType* f = Event(0, 3);
    const Qor_EventType* n = Event(0, 4);
    EXPECT_EQ(s->Status, ENDED);
    EXPECT_EQ(s->ActualDuration, scheduleEnd);
    EXPECT_EQ(f->ActualOnset, scheduleEnd) << "what hangs on its end runs";
    EXPECT_EQ(end, scheduleEnd + 100);
    EXPECT_EQ(n->Status, ENDED);
    EXPECT_EQ(n->ActualDuration, scheduleEnd + 100) << "\"Never\" lasts to the trial's end";
  }
};

TEST_F(ScheduleEnd, EndsWithTheLastTimedEvent) { RunWith("300", 300); }

TEST_F(ScheduleEnd, WaitsForAnEventThatInputEnds) { RunWith("Keys[a]", 600); }

TEST_F(LoopTest, AKeptTrialEndActionWithoutAFunctionIsReportedAndNotCalled) {
  OpenTrial({"Trial::\r Events: ^A\r Actions: ^Fin => ^TE\r", "Fin:: END\r", "END::\r", "TE:: Feedback\r",
             "Feedback:: Correct\r", "A::\r Onset: start\r Duration: 10\r"});
  // The function is taken out of the compiled action before the run, so the loop meets the gap
  // only when it goes through the actions kept for the trial's end.
  Actions(0, 0)[0]->qf.ptr = nullptr;
  beep_test::ClearBeeps();
  Answering ok(MSG_OK);
  ASSERT_TRUE(Run());
  ASSERT_EQ(Answering::Seen().size(), 1u);
  EXPECT_NE(Answering::Seen()[0].text.find("(&(trialEndActions[i].qf))->ptr"), std::string::npos);
  // A sound would come on a thread of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(beep_test::Beeps().empty());
}

// The break question's hook: the question is up for 5 s of the clock.
short& BreakAnswer() {
  static short answer = MSG_OK;
  return answer;
}
std::vector<CapturedMessage>& BreakSeen() {
  static std::vector<CapturedMessage> seen;
  return seen;
}
// The message hook has a fixed signature with no room for a context, so the test hands it the
// simulated keyboard through this pointer.
InputDriver*& Keys() {
  static InputDriver* keys = nullptr;
  return keys;
}
short AnswerBreak(short* result, char* header, short icon, char* text) {
  if (!result) return 1;
  BreakSeen().push_back({header, icon, text, *result});
  clock_test::AdvanceMicroseconds(5000000);
  // Both keys are let go while the question is up. If they were still held, the loop would find
  // the chord down at its next look and ask a second time.
  Keys()->ReleaseKey(kCommandKeyCode);
  Keys()->ReleaseKey(kPeriodKeyCode);
  *result = BreakAnswer();
  return 1;
}

TEST_F(LoopTest, CommandPeriodAsksAndTheFirstButtonSetsTheClockBackTheSecondStopsTheRun) {
  OpenTrial({"Trial::\r Events: ^A\r MinLoadTime: 0\r", "A::\r Onset: start\r Type: Out\r Duration: 100\r"});
  InputDriver keys;
  Keys() = &keys;
  bool pressed = false;
  S().during = [&] {
    // The flag keeps the chord to one press in each run. The question sets the clock back, so it
    // can read 40 again, which would otherwise press the keys anew.
    if (!pressed && loop_test::Clock() == 40) {
      pressed = true;
      keys.HoldKey(kCommandKeyCode);
      keys.HoldKey(kPeriodKeyCode);
    }
  };
  struct Case {
    short answer;
    bool completes;
  };
  const Case cases[] = {{MSG_OK, true}, {MSG_CANCEL, false}};
  for (const Case& c : cases) {
    Again();
    pressed = false;
    BreakSeen().clear();
    BreakAnswer() = c.answer;
    const MsgPrintHook saved = MsgPrintStartHook;
    // The hook is in place just for the run and taken out before the checks, so an ASSERT that
    // leaves the test early does not leave it installed.
    MsgPrintStartHook = AnswerBreak;
    SInt32 end = 0;
    const bool done = Run(0, &end);
    MsgPrintStartHook = saved;
    EXPECT_EQ(done, c.completes);
    ASSERT_EQ(BreakSeen().size(), 1u);
    EXPECT_EQ(BreakSeen()[0].header, ConstantString(EM_GENERAL_MESSAGES, EMGMM, ""));
    EXPECT_EQ(BreakSeen()[0].text, ConstantString(EM_GENERAL_MESSAGES, EMGMBRM, ""));
    if (c.completes) {
      // A lasts 100 ms from a start near 0. If the time of the question counted, the end would
      // come after 5000.
      EXPECT_LT(end, 120) << "the question's five seconds do not count";
      EXPECT_EQ(Event(0, 1)->ActualDuration, 100);
    } else {
      EXPECT_EQ(Lines("Out", "Ould").size(), 1u) << "stopping unloads the trial's stimuli";
    }
  }
  // The driver is a local of this test and the pointer is static, so it is cleared before the
  // driver goes.
  Keys() = nullptr;
}

TEST_F(LoopTest, AnEventThatRunsItselfFromAStartActionStopsBeyondFiftyLevels) {
  // Running A fires its START action, which runs A again inside the first run, so control does not
  // get back to the loop. A count of the levels is what ends this: beyond 50 the run fails with
  // the design error.
  OpenTrial({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Actions: ^Go => ^Self\r", "Go:: START\r", "START::\r",
             "Self:: RunEvent\r", "RunEvent:: A\r"});
  EXPECT_FALSE(Run());
  EXPECT_EQ(messages.last().header, "Design Error");
  EXPECT_EQ(messages.last().text, "Potential inifinite Run: Event running self ");
  EXPECT_EQ(messages.last().icon, 0);
  // The level count is back at 0 after the failure, so the next run starts with the full
  // allowance.
  EXPECT_EQ(g_InfiniteRun, 0);
}

}  // namespace
