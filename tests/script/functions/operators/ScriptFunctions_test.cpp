// Scripts that use the built-in functions and operator rows, evaluated
// through the ordinary getters, with the values written beside them.
#include <string>
#include <vector>

#include "script/functions/operators/OperatorsTestSupport.h"
#include "script/model/ListInfo.h"
#include "script/values/AttribLocation.h"
#include "shell/extensions/DialogModules.h"

namespace {

// One row of a table of scripts. ViewsOfAListGiveTheirItems uses the same type but never reads its
// slot, as it wants no message from any row.
struct ScriptCase {
  const char* script;
  const char* values;  // every value, joined by blanks
  SInt16 slot;         // the one message expected, 0 for none
};

// Entries the scripts below refer to.
void MakeScriptWorld(OperatorsTest& t) {
  // The backquoted words are parameters and the Result attribute is what a call gives, so Twice
  // given 5 is "5 5" and Swap given x and y is "y x". Own has neither, and the table below expects
  // Own(x) to give the argument followed by Own's values.
  t.Entry("Word", "w1 w2");
  t.Entry("Twice", "`v\rResult: v v");
  t.Entry("Swap", "`a `b\rResult: b a");
  t.Entry("Own", "o1 o2");
  t.Entry("Pair", "p q");
  t.Entry("Colored", "c1\rColor: red");
  t.Entry("Yes", "1");
  t.Entry("Empty", "");
}

TEST_F(OperatorsTest, ScriptsEvaluateToTheirValues) {
  MakeScriptWorld(*this);
  // The Date and Time rows are written for this instant: 7 March 2026, 13:05, which form 0 of Time
  // shows as " 1:05 PM" with a leading blank and form 2 as "13:05".
  clock_test::SetVirtualLocalTime(2026, 3, 7, 13, 5, 0, 0);
  LoadConfigSegments();
  const ScriptCase cases[] = {
      {"If(1 a b)", "a", 0},
      {"If(0 a b)", "b", 0},
      {"If(0 a)", "", 0},
      {"If(1)", "", __cfs_ERIT},
      {"If(Yes.* yes no)", "yes", 0},
      {"3 ~ a", "a a a", 0},
      {"0 ~ a", "", 0},
      // An operand of several values distributes the repetition over them.
      {"2 ~ Word.*", "w1 w1 w2 w2", 0},
      {"30001 ~ a", "", __cfs_DCTB},
      {"5 .. 1", "5 4 3 2 1", 0},
      {"2 .. 2 x", "2 x", 0},
      {"GCD(12 18) LCM(3 4 6) GCD(0 5) GCD(-4 6) LCM(0 5)", "6 12 5 2 0", 0},
      {"Evaluate({x 1+2})", "x 3", 0},
      {"Date(2) Date(1) Date(0)", "07MAR26 March 7, 2026 03/07/26", 0},
      {"Time(0) Time(2)", " 1:05 PM 13:05", 0},
      {"Swap(x y)", "y x", 0},
      {"Own(x)", "x o1 o2", 0},
      {"Twice ** 5", "5 5", 0},
      {"Swap *! Pair", "q p", 0},
      {"@Inherited(Colored.* Color)", "red", 0},
      {"Sum(1 .. 4) Strlen(Word.*)", "10 2 2", 0},
      {"Shuffle(Word)", "", 0},
  };
  // The messages are cleared for each row, so those found after Joined come from that row's script
  // alone.
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_EQ(Joined(c.script), c.values) << c.script;
    if (c.slot) {
      ASSERT_GE(messages.count(), 1u) << c.script;
      // Only the first 12 characters of the slot's text are looked for, anywhere in the first
      // message, so the part that names the entry or a value may differ.
      EXPECT_NE(messages.all()[0].text.find(std::string(ScriptMessage(c.slot)).substr(0, 12)), std::string::npos)
          << c.script << ": " << messages.all()[0].text;
    } else if (std::string(c.script).rfind("Shuffle", 0) != 0) {
      // Not reached for the Shuffle row: rfind with position 0 matches only a prefix, so that row
      // is held to its empty value and neither needs nor forbids a message.
      EXPECT_EQ(messages.count(), 0u) << c.script << ": " << (messages.count() ? messages.last().text : "");
    }
  }
  clock_test::UseRealClock();
}

// Indexes count from 0 over the values, not the tokens: 5, 6 and z are 0, 1 and 2. Index 1 stops
// inside the range, index 2 has to count both of its values before it reaches z, and index 3 lies
// past the end and gives null.
TEST_F(OperatorsTest, RangesAreSkippedWholeWhenALaterValueIsWanted) {
  EntryRef* e = Entry("R", "5 .. 6 z");
  char* v = GetATokWithInfoAndVersions(e, 1, nullptr, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "6");
  v = GetATokWithInfoAndVersions(e, 2, nullptr, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "z");
  EXPECT_EQ(GetATokWithInfoAndVersions(e, 3, nullptr, nullptr), nullptr);
}

TEST_F(OperatorsTest, EvaluatingATextInsideItsOwnEvaluationGetsASecondEntry) {
  // The first evaluation of the text is over when the second begins, so both use one entry and
  // SpecList counts 1.
  EXPECT_EQ(Joined("Evaluate({1 2}) Evaluate({1 2})"), "1 2 1 2");
  ASSERT_NE(SpecList, nullptr);
  EXPECT_EQ(SpecList->count, 1);
  Entry("Marks", "");
  // Again evaluates its own text while that text is still being evaluated. The first pass makes
  // Marks one item long and goes into Again.*; the second makes it two, so the test fails and the
  // branch gives "done".
  Entry("Again", "Evaluate({AppendTok(Marks m) If(ListSize(Marks) < 2 Again.* done)})");
  EXPECT_EQ(Joined("Again.*"), "done");
  EXPECT_EQ(Joined("Marks.*"), "m m");
  // Besides "1 2", the text has an entry for each evaluation still in use
  // when it came again (skipping over If's branch evaluates it once more).
  EXPECT_EQ(SpecList->count, 4);
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
  dialog_modules::ForgetDialogModules();
}

TEST_F(OperatorsTest, ListsSelectReadAndKeepTheirHistory) {
  Entry("L", "a b c\rAccess: seq");
  // The selection in L carries over from one script to the next: Next moves to a, the following
  // Next to b, and SetCurrent jumps to c. Next gives the list's name as its value, while
  // SetCurrent gives none.
  EXPECT_EQ(Joined("Next(L) GetCurrent(L) CurrentIndex(L)"), "L a 1");
  EXPECT_EQ(Joined("Next(L) GetCurrent(L)"), "L b");
  EXPECT_EQ(Joined("SetCurrent(L 3) GetCurrent(L) CurrentIndex(L)"), "c 3");
  EXPECT_EQ(Joined("ListSize(L) EntryName(L)"), "3 L");
  // Position 1 of the history is the latest selection itself, the c just set, and not the item
  // selected before it.
  EXPECT_EQ(Joined("GetPrevCurrent(L 1) PrevCurrentIndex(L 1)"), "c 3");
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
  // Position 0, and one beyond the history of one item, are refused.
  for (const char* outside : {"GetPrevCurrent(L 0)", "PrevCurrentIndex(L 2)"}) {
    messages.clear();
    EXPECT_EQ(Joined(outside), "") << outside;
    ASSERT_EQ(messages.count(), 1u) << outside;
    // Joined names its script entry "E", and the refusal has to be about that entry rather than
    // about the list L.
    EXPECT_EQ(messages.last().text, MessageAbout(__cfs_BCI, LocateEntry(const_cast<char*>("E")))) << outside;
  }
}

TEST_F(OperatorsTest, ActionsEditTheScriptOnlyForTheFirstValue) {
  EntryRef* target = Entry("T", "t1");
  EXPECT_EQ(Joined("AppendTok(T a b)"), "");
  EXPECT_EQ(Joined("T.*"), "t1 a b");
  EXPECT_EQ(Joined("DeleteTok(T 1)"), "");
  EXPECT_EQ(Joined("T.*"), "a b");
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
  // While a later value is wanted an action does nothing and counts no value.
  EntryRef* e = Entry("E2", "DeleteAllToks(T) x y");
  // DeleteAllToks stands first but counts no value, so x is index 0 and y index 1. T must still
  // hold its two items afterwards; the same action run for the first value empties it below.
  char* second = GetATokWithInfoAndVersions(e, 1, nullptr, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "y");
  EXPECT_EQ(Joined("T.*"), "a b");
  EXPECT_EQ(Joined("DeleteAllToks(T)"), "");
  EXPECT_EQ(Joined("T.*"), "");
  (void)target;
  // Called without a target, the action must report the error against the calling entry; the value
  // it gives is of no interest.
  Joined("AppendTok()");
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, MessageAbout(__cfs_ATFP, LocateEntry(const_cast<char*>("E"))));
}

TEST_F(OperatorsTest, DialogCallsRunOnlyForTheFirstValueAndGiveTheEntrysValues) {
  Entry("D", "d1 d2\rDialog: Chooser");
  EXPECT_EQ(Joined("DoDialog(D)"), "d1 d2");
  ASSERT_EQ(RecordedDialogCalls().size(), 1u);
  EXPECT_EQ(RecordedDialogCalls()[0].module, "Chooser");
  EntryRef* e = Entry("E3", "DoDialog(D)");
  // Asking for index 1 alone gives d2 without running the dialog, so the recorded calls stay at
  // the one that Joined caused above.
  char* second = GetATokWithInfoAndVersions(e, 1, nullptr, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "d2");
  EXPECT_EQ(RecordedDialogCalls().size(), 1u);
}

TEST_F(OperatorsTest, IterateRunsItsLoopUntilTheTestFails) {
  Entry("Start", "Null()");
  Entry("Count", "");
  Entry("Test", "ListSize(Count) < 3");
  Entry("Loop", "AppendTok(Count x)");
  // Count has 0, 1 and 2 items when the test holds and one x is added each time; at 3 the test
  // fails. Start gives nothing and adds nothing to the result.
  EXPECT_EQ(Joined("Iterate(Start Test Loop)"), "");
  EXPECT_EQ(Joined("Count.*"), "x x x");
  Entry("Never", "");
  // Never has no value and so fails at once. Count staying at three items shows that the test
  // comes before the first pass of the loop.
  EXPECT_EQ(Joined("Iterate(Start Never Loop)"), "");
  EXPECT_EQ(Joined("Count.*"), "x x x");
}

}  // namespace

namespace {

TEST_F(OperatorsTest, AssignmentGivesItsRightSideAndWritesItIntoTheLeftToken) {
  // The braces keep "two words" together as one value, and each assignment stands in the result as
  // its right side only.
  EXPECT_EQ(Joined("x = 5 y = {two words}"), "5 two words");
  Entry("Slot", "old");
  messages.clear();
  std::string given = Joined("Slot.* = new");
  EXPECT_EQ(given, "new");
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(Joined("Slot.*"), "new");
}

}  // namespace

namespace {

TEST_F(OperatorsTest, MoreListAndActionFunctions) {
  Entry("M", "a b c\rAccess: seq");
  Entry("D2", "d\rDialog: Picker");
  // The dialogs only need to run and be accepted.
  dialog_modules::UseDialogModules({"Picker"}, [](EntryRef*, const char*, const char*) { return SInt16{1}; });
  // M has three items and no weights, so its weight is 3. Access has moved M to a; without the
  // ResetList in the next script, Access would go on to b.
  EXPECT_EQ(Joined("Access(M) ListWeight(M)"), "a 3");
  EXPECT_EQ(Joined("ResetList(M) Access(M)"), "a");
  EXPECT_EQ(Joined("Null(M) ResetAll()"), "");
  EXPECT_EQ(Joined("Do(D2) Run(D2) DoFunction(D2)"), "d d d");
  EXPECT_EQ(RecordedDialogCalls().size(), 3u);
  std::string first = Joined("RandSeed(17) Random(1000) Random(1000)");
  // The same seed has to repeat both draws, since the joined strings are compared whole.
  EXPECT_EQ(Joined("RandSeed(17) Random(1000) Random(1000)"), first);
  EntryRef* own = Entry("Shaped", "s");
  EXPECT_EQ(Joined("AddAttrib(Shaped Shape)"), "");
  EXPECT_NE(LocateAttrib(own, "Shape"), nullptr);
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

}  // namespace

namespace {

TEST_F(OperatorsTest, ViewsOfAListGiveTheirItems) {
  Entry("V", "a b c d e f");
  Entry("Nine", "a b c d e f g h i");
  Entry("Halves", "one two");
  // The leading @ gives the items of the view rather than a reference to it. Row splits the six
  // items into 2 rows of three and takes the second, d e f; Column reads 3 columns and takes the
  // second, b e; Diag sees nine items as 3 by 3 and takes a, e and i. Halves has two items, so Map
  // cuts V into two parts, of which the first is current.
  const ScriptCase cases[] = {
      {"@Sublist(V 2 3)", "b c d", 0},
      {"@Row(V 2 2)", "d e f", 0},
      {"@Column(V 3 2)", "b e", 0},
      {"@Diag(Nine)", "a e i", 0},
      {"@Map(V Halves)", "a b c", 0},
      {"ListSize(Sublist(V 1 4))", "4", 0},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_EQ(Joined(c.script), c.values) << c.script;
    EXPECT_EQ(messages.count(), 0u) << c.script << ": " << (messages.count() ? messages.last().text : "");
  }
}

}  // namespace
