// Script errors: the "Shut Up" pause, cancels out of a script error, path
// names and their bounds, and the reported missing resource.
#include "script/model/ScriptErrors.h"

#include <gtest/gtest.h>

#include <string>

#include "foundations/messages/ErrorRecovery.h"
#include "platform/time/Clock.h"
#include "script/ScriptTestSupport.h"

namespace {

// Answers every message with a chosen button and records what was shown.
struct Answering {
  // The hook is a static function without an object, so it shares its state with the tests through
  // references to function-local statics. They outlive a test, which is why SetUp sets the answer
  // and the count again.
  static short& answer() {
    static short a = MSG_OK;
    return a;
  }
  static int& shown() {
    static int n = 0;
    return n;
  }
  static SInt16& suspendedDuring() {
    static SInt16 s = 0;
    return s;
  }
  static short hook(short* result, char*, short, char*) {
    shown()++;
    // Copied while the message is up, so that a test can compare it with the value after the call
    // has ended.
    suspendedDuring() = ScriptReadSuspended;
    *result = answer();
    return 1;
  }
};

// Runs script errors on a virtual clock, so the pause after "Shut Up" is tested by moving ticks
// instead of waiting, with Answering in the user's place.
struct ScriptErrorsTest : ScriptTest {
  void SetUp() override {
    ScriptTest::SetUp();
    clock_test::UseVirtualClock();
    clock_test::SetVirtualLocalTime(2020, 5, 4, 10, 0, 0, 0);
    MsgPrintStartHook = &Answering::hook;
    Answering::answer() = MSG_OK;
    Answering::shown() = 0;
  }
  void TearDown() override {
    MsgPrintStartHook = nullptr;
    // The hook, the pause and the clock are global; a pause left standing would silence script
    // errors in later tests.
    shutUpTime = 0;
    clock_test::UseRealClock();
  }
  // Sixty ticks make a second, so 10 seconds move the clock by 600 ticks.
  static void AdvanceSeconds(UInt32 s) { clock_test::AdvanceTicks(60 * s); }
};

TEST_F(ScriptErrorsTest, ShutUpSilencesScriptErrorsForThirtySeconds) {
  // MSG_EXTRA is the "Shut Up" button here.
  Answering::answer() = MSG_EXTRA;
  ZYM_MsgPrint("Script Error", 2, "first", 0);
  EXPECT_EQ(Answering::shown(), 1);
  EXPECT_NE(shutUpTime, 0u);
  Answering::answer() = MSG_OK;
  struct Step {
    UInt32 secondsLater;  // since the "Shut Up"
    bool shown;
  };
  const Step steps[] = {{10, false}, {29, false}, {31, true}};
  UInt32 elapsed = 0;
  for (const Step& step : steps) {
    // The table counts from the "Shut Up", so the clock moves by the difference alone: 10, then
    // 19, then 2 seconds.
    AdvanceSeconds(step.secondsLater - elapsed);
    elapsed = step.secondsLater;
    int before = Answering::shown();
    ZYM_MsgPrint("Script Error", 2, "again", 0);
    EXPECT_EQ(Answering::shown() - before, step.shown ? 1 : 0) << step.secondsLater;
  }
}

TEST_F(ScriptErrorsTest, ReadingIsSuspendedOnlyWhileTheMessageIsUp) {
  ZYM_MsgPrint("Script Error", 2, "text", 0);
  EXPECT_EQ(Answering::suspendedDuring(), 1);
  EXPECT_EQ(ScriptReadSuspended, 0);
  EXPECT_EQ(shutUpTime, 0u) << "OK does not silence";
}

TEST_F(ScriptErrorsTest, CancelUnwindsToTheShelterAndEnablesTheScript) {
  void (*savedCancel)() = DoCancelProc;
  // With DoCancelStack in place, Cancel leaves ZYM_MsgPrint by a ShelterEscape, so the line that
  // sets returned is passed over.
  DoCancelProc = DoCancelStack;
  Answering::answer() = MSG_CANCEL;
  bool returned = false;
  // Each path out of the try block closes this shelter once, as completed or as canceled.
  InitShelter();
  try {
    ZYM_MsgPrint("Script Error", 2, "cancel me", 0);
    returned = true;
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
  }
  DoCancelProc = savedCancel;
  EXPECT_FALSE(returned);
  EXPECT_EQ(Answering::suspendedDuring(), 1);
  // The flag has to return to 0 even though the message call was left by an exception.
  EXPECT_EQ(ScriptReadSuspended, 0);
}

// E>>A>>B, and a record inside the anonymous entry of an inline token
// written in attribute A of entry E.
struct PathNames : ScriptTest {
  // The entries are allocated once the ScriptTest base is constructed; SetUp then links them
  // through their owners.
  EntryType* e = EntryAlloc("E");
  EntryType* a = EntryAlloc("A");
  EntryType* b = EntryAlloc("B");
  EntryType* anon = EntryAlloc(nullptr);
  EntryType* x = EntryAlloc("X");
  void SetUp() override {
    ScriptTest::SetUp();
    e->line = 1;
    a->owner = e;
    b->owner = a;
    // No name and line -2 are what the compiler gives an inline entry, set here by hand.
    anon->line = -2;
    anon->owner = a;
    x->owner = anon;
  }
};

TEST_F(PathNames, NamesRunFromTheOutermostRecord) {
  EXPECT_STREQ(BuildExtendedEntryName(b), "E>>A>>B");
  EXPECT_STREQ(BuildEntryErrorName(b), "\"E>>A>>B\"");
  EXPECT_STREQ(BuildExtendedEntryName(x), ">>X") << "the walk stops at the anonymous entry";
  // The error name goes on where the plain path stops: >>X for the record, then E>>A for the owner
  // of the anonymous entry.
  EXPECT_STREQ(BuildEntryErrorName(x), "\">>X in E>>A\"");
  EXPECT_STREQ(BuildEntryErrorName(nullptr), "");
  EXPECT_STREQ(BuildExtendedName(nullptr), "");
  EXPECT_STREQ(BuildErrorName(nullptr), "");
}

TEST_F(PathNames, LongPathsStayInsideTheBuffer) {
  std::string longName(150, 'n');
  EntryType* outer = EntryAlloc(longName.c_str());
  EntryType* middle = EntryAlloc(longName.c_str());
  EntryType* inner = EntryAlloc("Inner");
  middle->owner = outer;
  inner->owner = middle;
  // In full the path would take 150 + 2 + 150 + 2 + 5 = 309 characters. The outermost name gives
  // way to "...", which leaves 162.
  std::string path = BuildExtendedEntryName(inner);
  EXPECT_LE(path.size(), 197u);
  EXPECT_EQ(path, "...>>" + longName + ">>Inner");
  std::string huge(500, 'h');
  EntryType* alone = EntryAlloc(huge.c_str());
  // A single name has no outer level to drop, so it is cut at its end instead.
  path = BuildExtendedEntryName(alone);
  EXPECT_LE(path.size(), 197u);
  EXPECT_EQ(path.substr(path.size() - 3), "...");
  // Inline levels add up; the quoted name still ends in its quote.
  anon->owner = inner;
  path = BuildEntryErrorName(x);
  // The bound is the 197 characters of a bare path plus the two quotes.
  EXPECT_LE(path.size(), 199u);
  EXPECT_EQ(path.front(), '"');
  EXPECT_EQ(path.back(), '"');
}

TEST_F(PathNames, ErrorNameOfAnInvalidReferenceIsRefused) {
  EntryRef ref{};
  ref.entry = b;
  ref.b.valid = 1;
  EXPECT_STREQ(BuildErrorName(&ref), "\"E>>A>>B\"");
  ref.b.valid = 0;
  // An invalid reference gives a null pointer and a report, while a null reference gives an empty
  // text and none.
  EXPECT_EQ(BuildErrorName(&ref), nullptr);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Assert Failure");
}

TEST_F(ScriptErrorsTest, ResetErrorsClearsTheState) {
  serious_error = 1;
  ConfigErr = RefFailed;
  ResetErrors();
  EXPECT_EQ(serious_error, 0);
  EXPECT_EQ(ConfigErr, 0);
}

TEST_F(ScriptErrorsTest, AMissingResourceIsAScriptError) {
  // Answering keeps no header, icon or text, so its hook makes way for the capture.
  MsgPrintStartHook = nullptr;
  MessageCapture capture;
  EXPECT_EQ(GetAResource('ZqZq', 1234), nullptr);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.last().header, "Script Error");
  EXPECT_EQ(capture.last().icon, 2);
  EXPECT_NE(capture.last().text.find("ID 1234 of type ZqZq"), std::string::npos) << capture.last().text;
}

}  // namespace
