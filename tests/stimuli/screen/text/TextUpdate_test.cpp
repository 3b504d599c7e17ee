// Rebuilding a shown text after a variable change: only a "Stimulus"
// value with an at sign outside its quoted parts is taken again, and the
// new text keeps the old attribute set.
#include <string>
#include <tuple>

#include "TextTestSupport.h"
#include "runtime/trials/EventActions.h"
#include "runtime/trials/TrialAccess.h"
#include "runtime/variables/EMVariables.h"
#include "script/lists/ListAccess.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"

namespace {

// Runs UpdateEMStimulus on a trial of two events whose script values differ in where the at sign
// stands. SetUp loads the script, builds the trial's list rows and then the variable table. The
// tests pick the event with g_EventNum, counted from 0, and flag a change through
// VariablesChanged. The stimulus reference is passed by address, so a rebuilt text shows as a new
// number.
class TextUpdate : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    Script({"Quoted::\r Stimulus: \"a@Words\"\r", "Varied::\r Stimulus: @Words\r", "Words:: hello\r"}, nullptr);
    Trial({"Quoted", "Varied"});
    Init_EM_Variables();
    ASSERT_NE(EM_Variables, nullptr);
  }
  void TearDown() override {
    g_VariableChangeExists = 0;
    g_EventNum = 0;
    Free_EM_Variables();
    if (TrialList) KillList(TrialList);
    // Cleared after the list is killed so that no later code follows a dangling pointer.
    TrialList = nullptr;
    TextTest::TearDown();
  }

  // Trial 1 of the run with events of these names.
  static void Trial(const std::vector<const char*>& names) {
    TrialRec rec{};
    rec.NumEvents = static_cast<SInt16>(names.size());
    const SInt16 recIndex = AddToZYMList(Experiment.TrialRecs, &rec, 0);
    // Read before the events are added, so it is the index of the first one; the trial finds its
    // events as a run of NumEvents from there.
    const SInt16 first = Experiment.Events->count;
    for (const char* name : names) {
      EventRec er{};
      er.Name = AddToZYMList(Experiment.EventNames, name, 0);
      Qor_EventType ev{};
      // The event points to its record and the record to its name, each by list index, so the name
      // has to be added first.
      ev.Rec = AddToZYMList(Experiment.EventRecs, &er, 0);
      AddToZYMList(Experiment.Events, &ev, 0);
    }
    TrialList = InitZYMList(sizeof(TrialType), structure, 2);
    TrialType t{1, recIndex, first, 0};
    AddToZYMList(TrialList, &t, 0);
  }

  static void VariablesChanged() {
    g_VariableChangeExists = 1;
    VarTableInfo(EM_Variables)->changed = 1;
  }
  static std::string CurrentValue(const char* entry) {
    // LocateEntry is given a writable buffer, hence the copy of the name.
    std::string name = entry;
    return GetCurrentToken(LocateAttrib(LocateEntry(name.data()), "Stimulus"));
  }
};

TEST_F(TextUpdate, OnlyAnAtSignOutsideQuotesRebuildsTheText) {
  TextAttributes set = Monaco9();
  set.size = 14;
  const SInt32 ref = CheckForMatch("old", &set);
  Load(ref);

  SInt32 shown = ref;
  // Event 1 has the unquoted at sign, so the missing change flag alone must keep the text as it
  // is.
  g_EventNum = 1;
  UpdateEMStimulus(&shown);
  EXPECT_EQ(shown, ref) << "no variable changed";

  VariablesChanged();
  g_EventNum = 0;
  UpdateEMStimulus(&shown);
  EXPECT_EQ(shown, ref) << "the at sign stands inside quotes";
  EXPECT_NE(Pair(ref).bits.baseAddr, nullptr);

  g_EventNum = 1;
  UpdateEMStimulus(&shown);
  ASSERT_NE(shown, ref);
  EXPECT_STREQ(TextOfPair(Pair(shown)), "hello");
  EXPECT_EQ(CurrentValue("Varied"), "hello");
  EXPECT_EQ(Pair(shown).attribs, Pair(ref).attribs) << "the old set";
  EXPECT_NE(Pair(shown).bits.baseAddr, nullptr) << "built at once";
  EXPECT_EQ(Pair(ref).bits.baseAddr, nullptr) << "the old image is released";
}

}  // namespace
