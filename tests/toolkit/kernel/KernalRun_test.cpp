// A modal dialog run from start to end: typing goes into the script as it
// is typed, OK and Cancel end the run, Command-period cancels without any
// check, and the caller's port is current again afterwards.
#include <map>

#include "KernalTestSupport.h"
#include "foundations/messages/ErrorRecovery.h"

namespace {

using namespace kernal_fixture;

// Every test writes a script, hands its parts to Run and reads the script once Run has returned.
// The lambda is called when the dialog has been built and only schedules input, at ticks counted
// from that moment, so the offsets alone decide the order of events. A run that misses its OK is
// ended by the Command-period that Run adds, so it shows up as a result of 0 and does not hang.
class KernalRunTest : public KernalTest {};

TEST_F(KernalRunTest, TypingIsWrittenAtOnceAndOKEndsTheRun) {
  OpenLines({"Val:: alpha beta"});
  std::vector<Strings> seenWhileOpen;
  const SInt16 result = Run("Val", Parts({{_FIELDS_, "Val"}}), "", [&](DialogPtr d) {
    EXPECT_EQ(FieldCount(d), 2);
    EXPECT_EQ(Field(d, 0), 4) << "the template has three items: the first field is the fourth";
    EXPECT_EQ(Text(d, Field(d, 0)), "alpha");
    EXPECT_EQ(Text(d, Field(d, 1)), "beta");
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), Field(d, 0)) << "the first field takes the typing";
    // The value ends as "x" and not as "alphax", so the first field's text must be selected when
    // the dialog opens.
    Type("x", 10);
    ClickItem(d, kKernalOK, 40);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Values("Val"), (Strings{"x", "beta"}));
  EXPECT_TRUE(seen().empty());
  GrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_EQ(port, savedPort_) << "the caller's port is current again";
  EXPECT_EQ(GetWindowList(), nullptr) << "the dialog is gone";
}

TEST_F(KernalRunTest, CancelEndsTheRunWithTheChangesLeftForTheCaller) {
  OpenLines({"Val:: alpha"});
  const SInt16 result = Run("Val", Parts({{_FIELDS_, "Val"}}), "", [&](DialogPtr d) {
    Type("z", 10);
    ClickItem(d, kKernalCancel, 40);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Values("Val"), (Strings{"z"})) << "taking the change back is the dialog runner's";
}

TEST_F(KernalRunTest, OKWaitsForEveryFieldToPassAndCommandPeriodChecksNothing) {
  OpenLines({"Val:: 5", "\tFormats: I", "\tVRange: 1 10"});
  // 55 fails; OK is refused with the message and the dialog stays; the
  // field, typed over again, passes.
  SInt16 result = Run("Val", Parts({{_FIELDS_, "Val"}}), "", [&](DialogPtr d) {
    Type("55", 10);
    ClickItem(d, kKernalOK, 30);
    // The gaps matter: OK at 30 has to be refused before 7 is typed at 60, and the second OK at 90
    // must find the 7 in place.
    Type("7", 60);
    ClickItem(d, kKernalOK, 90);
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, "The value must be between 1 and 10.");
  EXPECT_EQ(Values("Val"), (Strings{"7"})) << "the refusal selected the field's text, so 7 replaced 55";

  // The refusal from the first run is still in the list and would make the empty check below fail.
  seen().clear();
  result = Run("Val", Parts({{_FIELDS_, "Val"}}), "", [&](DialogPtr) {
    Type("99", 10);
    input_->PressKey(kKeyPeriod, cmdKey, TickCount() + 40, 1);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(seen().empty()) << "Command-period cancels without any check";
  EXPECT_EQ(Values("Val"), (Strings{"99"}));
}

TEST_F(KernalRunTest, TheDefaultsButtonAppliesEveryPartsDefaults) {
  OpenLines({"Val:: a b", "\tDefault: one", "Other:: c", "\tDefaults: three four"});
  const SInt16 result = Run("Val", Parts({{_FIELDS_, "Val"}, {_FIELDS_, "Other"}}), "", [&](DialogPtr d) {
    ClickItem(d, kKernalDefaults, 10);
    ClickItem(d, kKernalOK, 40);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Values("Val"), (Strings{"one", "b"})) << "as many tokens as the defaults have";
  EXPECT_EQ(Values("Other"), (Strings{"three"})) << "one field, and no token is made";
}

TEST_F(KernalRunTest, ACancelThroughTheDialogDisposesOfItAndItsParts) {
  OpenLines({"Val:: 1", "\tFormats: I"});
  ZYMList sets = Parts({{_FIELDS_, "Val"}});
  const auto* set = static_cast<ItemSet*>(GetFromList(sets, 0));
  // Each reference held by the part, and the shares it holds of it.
  std::map<EntryRef*, int> held;
  // The three pointers may be one and the same reference, so shares are counted per reference: if
  // all three match, its count is 3 and its keep must fall by 3. The map also keeps the pointers,
  // because the set itself goes with the dialog.
  for (EntryRef* ref : {set->entry, set->read, set->readVal}) ++held[ref];
  std::map<EntryRef*, int> keepBefore;
  for (auto& [ref, n] : held) keepBefore[ref] = ref->keep;
  // The check's message is answered with Cancel, which unwinds.
  answer() = MSG_CANCEL;
  // The typed "x" fails the format I, the check's message is answered with Cancel, and
  // DoCancelStack then leaves Run by the ShelterEscape caught below.
  DoCancelProc = DoCancelStack;
  bool cancelled = false;
  InitShelter();
  try {
    Run("Val", sets, "", [&](DialogPtr d) {
      Type("x", 10);
      ClickItem(d, kKernalOK, 30);
    });
    // Reached only if Run returns normally. The shelter opened above is closed on both paths, and
    // here cancelled stays false, which fails the test.
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
    cancelled = true;
  }
  DoCancelProc = nullptr;
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(GetWindowList(), nullptr) << "the dialog went with the cancel";
  for (auto& [ref, n] : held) EXPECT_EQ(ref->keep, keepBefore[ref] - n) << "the part gave its shares back";
  EXPECT_EQ(Values("Val"), (Strings{"x"}));
}

}  // namespace
