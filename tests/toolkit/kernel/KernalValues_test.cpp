// Values between the definition and the parts: reflected tokens handed
// out at set-up and written back at every check, the tokens run at set-up
// and at every check, and reading the script again when it changed.
#include "KernalTestSupport.h"

namespace {

using namespace kernal_fixture;

// These tests make the checks themselves: RunAsync returns a dialog that is still open, and each
// direct call of CheckAllValues is one check, so the script can be compared before and after it.
// Input plays no part, since Run drops whatever was scheduled when it returns. Dialogs still open
// at the end of a test are closed by TearDown.
class KernalValuesTest : public KernalTest {};

TEST_F(KernalValuesTest, ReflectedTokensGoToTheFirstPartThatTakesThem) {
  // ForceCount gives One three fields although it holds one value, so it takes t1, t2 and t3 and
  // leaves nothing for Two.
  OpenLines({"Def:: t1 t2 t3", "\tAsync: yes", "One:: old", "\tReflect: yes", "\tForceCount: 3", "Two:: other",
             "\tReflect: yes", "Out:: before"});
  DialogPtr d = RunAsync("Def", Parts({{_FIELDS_, "One"}, {_FIELDS_, "Two"}}), "Out");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values("One"), (Strings{"t1", "t2", "t3"})) << "a fields part takes every token";
  EXPECT_EQ(Values("Two"), Strings{}) << "a reflecting part starts empty";
  EXPECT_EQ(Text(d, Field(d, 2)), "t3");
  EXPECT_EQ(Values("Out"), (Strings{"before"})) << "written at the first check, not before";
  CheckAllValues(d);
  EXPECT_EQ(Values("Out"), (Strings{"t1", "t2", "t3"}));
  EXPECT_EQ(Values("Def"), (Strings{"t1", "t2", "t3"})) << "the definition is only read";
}

TEST_F(KernalValuesTest, OnlyPartsWithReflectOutAreWrittenAndOnlyWhenOneReflects) {
  OpenLines({"Def:: d", "\tAsync: yes", "Out:: before",
             "Echo:: e1 e2", "\tReflectOut: yes",
             "Reader:: r", "\tReflect: yes", "\tReflectOut: 0"});
  DialogPtr d = RunAsync("Def", Parts({{_FIELDS_, "Echo"}}), "Out");
  ASSERT_NE(d, nullptr);
  CheckAllValues(d);
  EXPECT_EQ(Values("Out"), (Strings{"before"})) << "no part reflects: nothing is written";
  EXPECT_EQ(AsyncStdClose(d), 1);

  // Reader reflects, which turns writing on, but its ReflectOut is 0, so Out receives Echo's e1 e2
  // and not Reader's d.
  d = RunAsync("Def", Parts({{_FIELDS_, "Echo"}, {_FIELDS_, "Reader"}}), "Out");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values("Reader"), (Strings{"d"})) << "it reads from the definition";
  CheckAllValues(d);
  EXPECT_EQ(Values("Out"), (Strings{"e1", "e2"})) << "it never writes back";
}

TEST_F(KernalValuesTest, AnUnchangedReflectedValueIsNotWrittenAgain) {
  OpenLines({"Def:: a b", "\tAsync: yes", "Part:: x", "\tReflect: yes", "\tForceCount: 2", "Out::"});
  DialogPtr d = RunAsync("Def", Parts({{_FIELDS_, "Part"}}), "Out");
  ASSERT_NE(d, nullptr);
  CheckAllValues(d);
  ASSERT_EQ(Values("Out"), (Strings{"a", "b"}));
  VersionMarker* vm = nullptr;
  SInt16 n = 0;
  // Only the version marker is wanted, so the tokens are freed at once. The marker records Out as
  // it stands after the first check and is the test's to free.
  FreeToks(GetToksWithVersions(Ref("Out"), &n, &vm), n);
  // Idle turns check again and again: the script must not change each time.
  CheckAllValues(d);
  CheckAllValues(d);
  EXPECT_TRUE(SameVersions(vm));
  FreeVersionMarkers(vm);
  // A change the user makes is written.
  SetDItemText(d, Field(d, 1), PStr("c"));
  // Setting the item's text changes the dialog alone. This call carries the field into the part's
  // entry, from where the next check can write it to Out.
  OutputFieldData(SetOf(d, 0), d, 1);
  CheckAllValues(d);
  EXPECT_EQ(Values("Out"), (Strings{"a", "c"}));
}

TEST_F(KernalValuesTest, SetUpRunsOnceAndTakeDownAtEveryCheck) {
  OpenLines({"Val:: a", "\tAsync: yes", "\tSetUp: Counter.*+=1", "\tTakeDown: Counter.*+=10", "Counter:: 0"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values("Counter"), (Strings{"1"}));
  CheckAllValues(d);
  CheckAllValues(d);
  // Set-up took the counter from 0 to 1 and two checks added 10 each, giving 21. Had SetUp run
  // again at a check, the last digit would be higher.
  EXPECT_EQ(Values("Counter"), (Strings{"21"}));
  loadedState = none_loaded;
  CheckAllValues(d);
  // Put back before the counter is read, so that only the check above ran without a script.
  loadedState = script_loaded;
  EXPECT_EQ(Values("Counter"), (Strings{"21"})) << "nothing is checked without a script";
}

TEST_F(KernalValuesTest, AValueChangedInTheScriptIsShownAtTheNextCheck) {
  OpenLines({"Val:: a b", "\tAsync: yes"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  char changed[] = "B2";
  // Index 1 is the second token. The script is changed without telling the dialog, which is why
  // the field still shows "b" until the check.
  SetATok(Ref("Val"), 1, changed);
  EXPECT_EQ(Text(d, Field(d, 1)), "b");
  CheckAllValues(d);
  EXPECT_EQ(Text(d, Field(d, 1)), "B2");
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), Field(d, 0)) << "a reread leaves the focus where it is";
  // Only case differs: the field is left as the user typed it.
  SetDItemText(d, Field(d, 0), PStr("A"));
  char lower[] = "a";
  SetATok(Ref("Val"), 0, lower);
  // The script now has "a" and the field "A". A comparison that minded case would overwrite the
  // field here.
  CheckAllValues(d);
  EXPECT_EQ(Text(d, Field(d, 0)), "A");
}

}  // namespace
