/*
 * Drives shelters, the cancel stack and FatalError through their failure paths and checks which
 * procedures ran, in what order, and which shelter stopped the unwinding. A scripted start hook
 * answers the messages, and the cancel procedures append their names to one shared list that the
 * fixture empties before each test. Inside a shelter a cancel leaves by throwing ShelterEscape;
 * outside one DoCancelStack runs the records and returns. Later tests run the same bodies in an
 * immediate and a deferred shelter and compare the outcomes. The last two cover the word stack and
 * the address checks.
 */
#include "foundations/messages/ErrorRecovery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundations/messages/Messages.h"

namespace {

// Messages answered by the test: each entry is the button the "user" picks.
struct ScriptedAnswers {
  static inline std::vector<short> answers;
  static inline std::vector<short> icons;
  static short hook(short* result, char*, short icon, char*) {
    // Recorded even when no answer is left, so the list shows every message that reached the hook.
    icons.push_back(icon);
    // With the script used up the message is not taken over, and MsgPrint carries on by itself.
    if (answers.empty()) return 0;
    *result = answers.front();
    answers.erase(answers.begin());
    return 1;
  }
};

std::vector<std::string> ran;

// The strings passed as info are literals whose const was cast away, so a procedure may read them
// but must not write to them.
void record(LogicalAddress info) { ran.push_back(static_cast<const char*>(info)); }

struct RecoveryTest : ::testing::Test {
  void SetUp() override {
    ran.clear();
    ScriptedAnswers::answers.clear();
    ScriptedAnswers::icons.clear();
    MsgPrintStartHook = ScriptedAnswers::hook;
    DoCancelProc = DoCancelStack;
  }
  void TearDown() override {
    MsgPrintStartHook = nullptr;
    DoCancelProc = nullptr;
    // Called directly, so it works although DoCancelProc is already cleared. A record left by one
    // test would otherwise make CanDoCancel true in the next.
    DoCancelStack();  // leave no top-level records behind
    EXPECT_EQ(shellStackDepth, 0);
  }
};

SInt32 returnsSeven(Ptr) { return 7; }

SInt32 pushesTwoThenFails(Ptr) {
  // A frame object between the shelter and the cancel: its destructor must
  // run when the cancel unwinds (the leak checker sees it otherwise).
  auto guard = std::make_unique<std::string>("frame of the failing call");
  PushCancelProc(record, const_cast<char*>("first"));
  PushCancelProc(record, const_cast<char*>("second"));
  // Set right before the error so that this message, and no earlier one, uses up the answer.
  ScriptedAnswers::answers = {MSG_CANCEL};
  FatalError("Header", "it broke");
  ADD_FAILURE() << "a cancelled FatalError must not return";
  return 99;
}

TEST_F(RecoveryTest, ShelterReturnsTheFunctionsResult) {
  EXPECT_EQ(ShelterProc(returnsSeven, nullptr), 7);
  EXPECT_EQ(shellStackDepth, 0);
}

TEST_F(RecoveryTest, CancelRunsProceduresNewestFirstAndAnswersZero) {
  // The 0 comes from the cancelled shelter; 99 would mean that FatalError had returned.
  EXPECT_EQ(ShelterProc(pushesTwoThenFails, nullptr), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "first"}));
  ASSERT_EQ(ScriptedAnswers::icons.size(), 1u);
  EXPECT_EQ(ScriptedAnswers::icons[0], 0) << "with something to cancel the fatal error offers Cancel";
}

SInt32 innerFails(Ptr) {
  PushCancelProc(record, const_cast<char*>("inner"));
  ScriptedAnswers::answers = {MSG_CANCEL};
  FatalError("Header", "inner failure");
  return 1;
}

SInt32 outerRunsInner(Ptr) {
  PushCancelProc(record, const_cast<char*>("outer"));
  SInt16 depthHere = shellStackDepth;
  // The inner cancel runs "inner" and stops at this call, which answers 0, so the code below still
  // runs.
  EXPECT_EQ(ShelterProc(innerFails, nullptr), 0);
  EXPECT_EQ(shellStackDepth, depthHere) << "the inner cancel closes only the inner shelter";
  EXPECT_TRUE(CanDoCancel()) << "the outer stack is current again";
  // The outer record was never run, so it is removed before the shelter completes normally with 5.
  PopCancelProc();
  return 5;
}

TEST_F(RecoveryTest, NestedCancelEndsInTheInnerShelterOnly) {
  EXPECT_EQ(ShelterProc(outerRunsInner, nullptr), 5);
  EXPECT_EQ(ran, (std::vector<std::string>{"inner"}));
}

SInt32 leavesARecord(Ptr) {
  PushCancelProc(record, const_cast<char*>("left behind"));
  return 3;
}

TEST_F(RecoveryTest, RecordLeftOnACompletedShelterIsNotRun) {
  EXPECT_EQ(ShelterProc(leavesARecord, nullptr), 3);
  // Runs at top level after the shelter has closed. A record that had moved to the enclosing stack
  // would run now.
  DoCancelStack();
  EXPECT_TRUE(ran.empty());
}

TEST_F(RecoveryTest, FatalErrorOffersExitOnlyWithNothingToCancel) {
  ScriptedAnswers::answers = {MSG_OK};  // the test's stand-in for "not exit"
  // With no record pushed, Cancel is not on offer and the icon is 10 instead of 0. The answer
  // MSG_OK lets the call return.
  FatalError("Header", "nothing to cancel");
  ASSERT_EQ(ScriptedAnswers::icons.size(), 1u);
  EXPECT_EQ(ScriptedAnswers::icons[0], 10);
}

TEST_F(RecoveryTest, CanDoCancelNeedsTheStackRunnerAndARecord) {
  EXPECT_FALSE(CanDoCancel());
  PushCancelProc(record, const_cast<char*>("top level"));
  EXPECT_TRUE(CanDoCancel());
  DoCancelProc = nullptr;
  EXPECT_FALSE(CanDoCancel());
  // Put back so that the last CanDoCancel below is false because the stack is empty, not because
  // the runner is missing.
  DoCancelProc = DoCancelStack;
  DoCancelStack();  // outside any shelter: runs everything and returns
  EXPECT_EQ(ran, (std::vector<std::string>{"top level"}));
  EXPECT_FALSE(CanDoCancel());
  PopCancelProc();  // on an empty stack: nothing happens
}

void pushesAnother(LogicalAddress) {
  ran.push_back("pusher");
  PushCancelProc(record, const_cast<char*>("pushed during cancel"));
}

TEST_F(RecoveryTest, RecordPushedByACancelProcedureRunsNext) {
  PushCancelProc(record, const_cast<char*>("bottom"));
  PushCancelProc(pushesAnother, nullptr);
  DoCancelStack();
  // The stack holds "bottom" with the pusher above it. The pusher runs first and puts a new record
  // on top, so that one runs before "bottom".
  EXPECT_EQ(ran, (std::vector<std::string>{"pusher", "pushed during cancel", "bottom"}));
}

// A shelter opened by `open` around a record that a cancel inside runs;
// answers whether the cancel left the shelter.
bool CancelInOwnShelter(void (*open)(), const char* name = "own") {
  // Stands before the try, so the handler can only be reached with the shelter open, and each path
  // closes it with exactly one KillShelter.
  open();
  try {
    PushCancelProc(record, const_cast<char*>(name));
    DoCancelStack();
    // Reached only if the cancel returned instead of throwing; the shelter is still closed, and
    // the answer is then false.
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
    return true;
  }
  return false;
}

TEST_F(RecoveryTest, OpenCodedShelter) {
  bool cancelled = CancelInOwnShelter(
      [] {
        InitShelter();
        EXPECT_EQ(shellStackDepth, 1);
      },
      "open coded");
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(ran, (std::vector<std::string>{"open coded"}));
  EXPECT_EQ(shellStackDepth, 0);
}

// What a shelter's body left behind, seen from outside the shelter.
struct ShelterOutcome {
  bool cancelled = false;
  std::vector<std::string> ran;
  std::vector<short> icons;
  SInt16 depthInside = 0;
  bool couldCancel = false;
  SInt16 depthAfter = 0;
  SInt16 enclosingRecords = 0;
};

// The bodies are plain function pointers without captures, so they reach the current result
// through this pointer. It is set only while RunInShelter is at work.
ShelterOutcome* outcome = nullptr;

// Runs `body` in the open-coded form of a shelter opened by `open`, with
// one record on the enclosing stack that no cancel inside may run.
ShelterOutcome RunInShelter(void (*open)(), void (*body)()) {
  ShelterOutcome result;
  outcome = &result;
  ran.clear();
  ScriptedAnswers::icons.clear();
  PushCancelProc(record, const_cast<char*>("enclosing"));
  open();
  // Read before the body runs, so a deferred shelter must already count in the depth although its
  // frame is not set up.
  result.depthInside = shellStackDepth;
  try {
    body();
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
    result.cancelled = true;
  }
  result.ran = ran;
  result.icons = ScriptedAnswers::icons;
  result.depthAfter = shellStackDepth;
  // Read after the shelter has closed, when the enclosing stack should be current again. A count
  // of 1 means its record is still there, and a missing list counts as 0.
  result.enclosingRecords = CancelProcList ? CancelProcList->count : 0;
  PopCancelProc();
  outcome = nullptr;
  return result;
}

SInt32 innerCancels(Ptr) {
  PushCancelProc(record, const_cast<char*>("inner"));
  DoCancelStack();
  return 1;
}

// A deferred shelter sets its frame up only when its body needs it; seen
// from outside, every body ends as in a shelter set up at once.
TEST_F(RecoveryTest, ADeferredShelterEndsEveryBodyAsAShelterSetUpAtOnce) {
  struct Case {
    const char* name;
    void (*body)();
    std::vector<std::string> ran;
    bool cancelled;
  };
  const Case cases[] = {
      {"touches nothing", [] {}, {}, false},
      {"leaves a record", [] { PushCancelProc(record, const_cast<char*>("left")); }, {}, false},
      {"asks whether it can cancel", [] { outcome->couldCancel = CanDoCancel() != 0; }, {}, false},
      {"pops the shelter's own record", [] { PopCancelProc(); }, {}, false},
      {"cancels with nothing pushed", [] { DoCancelStack(); }, {}, true},
      {"pushes two and cancels",
       [] {
         PushCancelProc(record, const_cast<char*>("first"));
         PushCancelProc(record, const_cast<char*>("second"));
         DoCancelStack();
       },
       {"second", "first"},
       true},
      {"cancels a fatal error",
       [] {
         PushCancelProc(record, const_cast<char*>("before the error"));
         ScriptedAnswers::answers = {MSG_CANCEL};
         FatalError("Header", "it broke");
       },
       {"before the error"},
       true},
      {"runs a nested shelter that cancels",
       [] {
         // The nested call must answer 0 first; only then is CanDoCancel asked, about the stack
         // that is current once the nested shelter has closed.
         outcome->couldCancel = ShelterProc(innerCancels, nullptr) == 0 && CanDoCancel();
       },
       {"inner"},
       false},
      {"cancels inside an open-coded shelter of its own",
       [] {
         // This cancel is caught inside the helper after running "own". The next one finds nothing
         // pushed and leaves the outer shelter, which makes the case count as cancelled.
         CancelInOwnShelter(InitShelter);
         DoCancelStack();
       },
       {"own"},
       true},
      {"opens a deferred shelter of its own that cancels",
       [] {
         // A deferred shelter inside one that may itself still be deferred: its cancel must run
         // "own" alone and leave the outer shelter open for "after".
         CancelInOwnShelter(InitDeferredShelter);
         PushCancelProc(record, const_cast<char*>("after"));
         DoCancelStack();
       },
       {"own", "after"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The immediate shelter is held to the table first and then serves as the standard for the
    // deferred one, so a failure tells which of the two went wrong.
    const ShelterOutcome eager = RunInShelter(InitShelter, c.body);
    const ShelterOutcome deferred = RunInShelter(InitDeferredShelter, c.body);
    EXPECT_EQ(eager.ran, c.ran);
    EXPECT_EQ(eager.cancelled, c.cancelled);
    EXPECT_EQ(eager.depthInside, 1);
    EXPECT_EQ(eager.depthAfter, 0);
    EXPECT_EQ(eager.enclosingRecords, 1) << "the enclosing record is neither run nor dropped";
    EXPECT_EQ(deferred.ran, eager.ran);
    EXPECT_EQ(deferred.cancelled, eager.cancelled);
    EXPECT_EQ(deferred.icons, eager.icons);
    EXPECT_EQ(deferred.depthInside, eager.depthInside);
    // The table has no expected value for this one; the two kinds of shelter only have to agree.
    EXPECT_EQ(deferred.couldCancel, eager.couldCancel);
    EXPECT_EQ(deferred.depthAfter, eager.depthAfter);
    EXPECT_EQ(deferred.enclosingRecords, eager.enclosingRecords);
  }
}

TEST(WordStack, PushPopAndZero) {
  Stack* s = newstack(4);
  ASSERT_NE(s, nullptr);
  push(1, s);
  push(2, s);
  zerostack(s);
  push(5, s);
  EXPECT_EQ(pop(s), 5u);
  // Equal ends mean the stack is empty: zerostack dropped 1 and 2, and the pop took the 5.
  EXPECT_EQ(s->top, s->bottom);
  killstack(s);
}

TEST(AddressChecks, NullIsOutsideUnlessBoundsAreOff) {
  EXPECT_EQ(AddrInApplZone(nullptr), 0);
  memoryOutOfBoundsOK = 1;
  EXPECT_NE(AddrInApplZone(nullptr), 0);
  // The switch is global, so it is turned back on for later tests. The check of a local variable's
  // address below also runs with bounds in force.
  memoryOutOfBoundsOK = 0;
  int local = 0;
  EXPECT_NE(AddrExactlyInApplZone(reinterpret_cast<Ptr>(&local)), 0);
}

}  // namespace
