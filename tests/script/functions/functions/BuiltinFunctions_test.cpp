// The built-in function routines called directly: numbers, dates, ranges,
// repetition, conditions, loops and "Evaluate".
#include <chrono>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/time/DateTime.h"
#include "script/functions/functions/FunctionsTestSupport.h"

namespace {

// Inputs are floats because NumberValue stores a float; one row feeds both GetGCD and GetLCM.
struct NumbersCase {
  std::vector<float> values;
  SInt32 gcd;
  SInt32 lcm;
};

// Fractions are cut off, so 7.9 with 14 counts as 7 and 14. For 3, 4, 6 the multiple grows
// pairwise: 12 from 3 and 4, and 6 already divides 12. A zero operand leaves the divisor to the
// other value but makes the multiple 0, and an empty list gives 1 for both.
TEST_F(FunctionsTest, GcdAndLcmAreTheMathematicalOnes) {
  const NumbersCase cases[] = {
      {{12, 18}, 6, 36},
      {{7, 5}, 1, 35},
      {{0, 5}, 5, 0},
      {{-4, 6}, 2, 12},
      {{4, 6}, 2, 12},
      {{3, 4, 6}, 1, 12},
      {{0, 0}, 0, 0},
      {{9}, 9, 9},
      {{}, 1, 1},
      {{7.9f, 14}, 7, 14},
      // Large values end at once, and a multiple beyond 32 bits saturates.
      {{1000000000, 999999872}, 128, 2147483647},
      {{16777216, 8388608}, 8388608, 16777216},
  };
  auto started = std::chrono::steady_clock::now();
  for (const auto& c : cases) {
    std::vector<TokenValue> values;
    for (float v : c.values) values.push_back(NumberValue(v));
    auto n = static_cast<SInt16>(values.size());
    // The empty row passes a null array with count 0, since data() of an empty vector need not be
    // null.
    TokenValue* data = values.empty() ? nullptr : values.data();
    EXPECT_EQ(GetGCD(data, n), c.gcd) << c.values.size() << " values from " << (n ? c.values[0] : 0);
    EXPECT_EQ(GetLCM(data, n), c.lcm) << c.values.size() << " values from " << (n ? c.values[0] : 0);
  }
  // The limit covers the whole table, so a routine whose step count grows with the value itself
  // would be caught by the row near 1000000000.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

struct DateCase {
  SInt16 op;
  SInt16 format;
  const char* text;
};

// The clock is pinned to fixed moments, so the expected strings do not depend on the day of the
// run. The half hour after midnight and noon itself are the edges of the 12-hour form: hour 0 and
// hour 12 both print as 12, with AM and PM.
TEST_F(FunctionsTest, DatesAndTimesFollowTheLocalCalendar) {
  LoadConfigSegments();
  clock_test::SetVirtualLocalTime(2026, 3, 7, 13, 5, 3, 0);
  const DateCase afternoon[] = {
      {tDate, 2, "07MAR26"}, {tDate, 1, "March 7, 2026"}, {tDate, 0, "03/07/26"}, {tDate, 9, "03/07/26"},
      {tTime, 0, " 1:05 PM"}, {tTime, 1, "13:05:03"},     {tTime, 2, "13:05"},
  };
  // One buffer serves the whole test. The comparisons are with the full text, so DoDateTime has to
  // replace what the previous call left instead of appending to it.
  infstr inf = newinfstr(50);
  for (const auto& c : afternoon) {
    DoDateTime(c.op, c.format, inf);
    EXPECT_STREQ(inftext(inf), c.text) << c.op << " format " << c.format;
  }
  UInt32 secs = 0;
  GetDateTime(&secs);
  // Format -1 gives the bare seconds count, printed as a signed number: a count above 2147483647
  // wraps below zero in the cast.
  DoDateTime(tDate, -1, inf);
  EXPECT_EQ(std::string(inftext(inf)), std::to_string(static_cast<SInt32>(secs)));
  EXPECT_LT(static_cast<SInt32>(secs), 0) << "dates after 1972 print negative";

  clock_test::SetVirtualLocalTime(2026, 12, 31, 0, 30, 0, 0);
  DoDateTime(tTime, 0, inf);
  EXPECT_STREQ(inftext(inf), "12:30 AM");
  DoDateTime(tDate, 2, inf);
  EXPECT_STREQ(inftext(inf), "31DEC26");
  clock_test::SetVirtualLocalTime(2026, 1, 2, 12, 0, 0, 0);
  DoDateTime(tTime, 0, inf);
  EXPECT_STREQ(inftext(inf), "12:00 PM");
  tossinfstr(inf);
  // The virtual clock is not tied to the fixture, so without this later tests would still see noon
  // of the last date set.
  clock_test::UseRealClock();
}

// `which` goes in as the number of values to skip. When the range is too short it comes back
// reduced by the range's length: skipping 5 in 5..1 uses up its five values and leaves 0.
TEST_F(FunctionsTest, RangesRunEitherWayAndSkipValues) {
  EntryRef* from = Entry("E", "x");
  struct RangeCase {
    SInt32 start, end;
    std::vector<std::string> values;
  };
  const RangeCase cases[] = {
      {5, 1, {"5", "4", "3", "2", "1"}},
      {1, 3, {"1", "2", "3"}},
      {2, 2, {"2"}},
      {-1, 1, {"-1", "0", "1"}},
  };
  for (const auto& c : cases) {
    // The bound is inclusive so that the last pass asks for one value more than the range has.
    for (size_t k = 0; k <= c.values.size(); k++) {
      Grab grab(from);
      SInt16 which = static_cast<SInt16>(k);
      SInt16 got = DoDotDot(c.start, c.end, &which, &grab.rec);
      if (k < c.values.size()) {
        EXPECT_EQ(got, 1);
        EXPECT_EQ(grab.text(), c.values[k]) << c.start << ".." << c.end << " value " << k;
      } else {
        EXPECT_EQ(got, 0) << c.start << ".." << c.end << " past its end";
        EXPECT_EQ(which, 0);
      }
    }
  }
  Grab grab(from);
  // With getNumber set the value is delivered in rec.number, so 5..6 skipping one gives 6.0. SetUp
  // resets the flags before the next test.
  ssf->getNumber = 1;
  SInt16 which = 1;
  EXPECT_EQ(DoDotDot(5, 6, &which, &grab.rec), 1);
  EXPECT_EQ(grab.rec.number, 6.0f);
}

TEST_F(FunctionsTest, RepetitionCountsSkipsAndLimits) {
  EntryRef* from = Entry("E", "x");
  TokenValue a = TextValue("a");
  // `which` is the skip count before the call and `whichAfter` what is left of it afterwards, so a
  // caller can go on skipping in the next token.
  struct DupCase {
    SInt32 count;
    SInt16 which;
    SInt16 result;
    SInt16 whichAfter;
    SInt16 slot;  // 0: no message
  };
  // Skipping 5 of 3 copies finds no value and leaves 5 - 3 = 2 to skip. A count of 30000 is still
  // accepted, up to its last copy at skip 29999, while 30001 is refused with a message. Zero
  // copies is a silent empty result, but a negative count is reported.
  const DupCase cases[] = {
      {3, 0, 1, 0, 0},      {3, 2, 1, 0, 0},       {3, 3, 0, 0, 0},       {3, 5, 0, 2, 0},
      {0, 0, 0, 0, 0},      {30000, 0, 1, 0, 0},   {30000, 29999, 1, 0, 0}, {30001, 0, 0, 0, __cfs_DCTB},
      {-1, 0, 0, 0, __cfs_NDC},
  };
  for (const auto& c : cases) {
    messages.clear();
    Grab grab(from);
    SInt16 which = c.which;
    EXPECT_EQ(DupTok(c.count, &a, &grab.rec, &which), c.result) << c.count << " skipping " << c.which;
    EXPECT_EQ(which, c.whichAfter) << c.count << " skipping " << c.which;
    if (c.result) {
      EXPECT_EQ(grab.text(), "a");
    }
    if (c.slot) {
      ASSERT_EQ(messages.count(), 1u) << c.count;
      EXPECT_EQ(messages.last().text, MessageAbout(c.slot, from));
    } else {
      EXPECT_EQ(messages.count(), 0u) << c.count;
    }
  }
  // A number is no reference, and a reference is refused where texts are wanted.
  TokenValue n = NumberValue(4);
  TokenValue r = RefValue(from);
  SInt16 which = 0;
  Grab grab(from);
  ssf->specFlag = kSpecReference;
  EXPECT_EQ(DupTok(2, &n, &grab.rec, &which), 0);
  ssf->specFlag = kSpecText;
  EXPECT_EQ(DupTok(2, &r, &grab.rec, &which), 0);
}

struct IfCase {
  const char* script;
  const char* value;  // null: no value
  SInt16 slot;        // 0: no message
};

// The condition is judged as text: "0" and the script's own false word choose the second value,
// while "0.0" and "no" count as true. A missing second value gives nothing silently; a condition
// with no values behind it is reported.
TEST_F(FunctionsTest, IfChoosesTheValueAfterItsCondition) {
  // This string must outlive the table below, which keeps its c_str() pointer.
  const std::string no = std::string("If(") + ScriptGlobalString(sc_FALSE_WORD) + " a b)";
  const IfCase cases[] = {
      {"If(1 a b)", "a", 0},     {"If(0 a b)", "b", 0},   {no.c_str(), "b", 0},   {"If(no a b)", "a", 0},
      {"If(0.0 a b)", "a", 0},   {"If(0 a)", nullptr, 0}, {"If(1)", nullptr, __cfs_ERIT},
  };
  for (const auto& c : cases) {
    messages.clear();
    EntryRef* e = Entry("E", c.script);
    // The cast to UnaryOpType below is valid just for a token of this code, so a mismatch has to
    // stop the test here.
    ASSERT_EQ(Code(e->entry->types[0]), tIf) << c.script;
    Grab grab(e);
    SInt16 got = DoIf(reinterpret_cast<UnaryOpType*>(e->entry->tokens[0]), &grab.rec);
    if (c.value) {
      EXPECT_EQ(got, 1) << c.script;
      EXPECT_EQ(grab.text(), c.value) << c.script;
    } else {
      EXPECT_EQ(got, 0) << c.script;
    }
    if (c.slot) {
      ASSERT_EQ(messages.count(), 1u) << c.script;
      EXPECT_EQ(messages.last().text, MessageAbout(c.slot, e));
    } else {
      EXPECT_EQ(messages.count(), 0u) << c.script;
    }
  }
}

// The hook takes no arguments, so its count has to live outside the test body.
int hookCalls = 0;
void CountEvaluation() { hookCalls++; }

// The number of evaluations shows how far the loop ran. With test "1 0", the start token, the
// passing 1 and the stopping 0 make three; the loop entry's tokens add nothing to the count. An
// empty test leaves just the start token.
TEST_F(FunctionsTest, IterateReadsStartThenLoopsWhileTheTestHolds) {
  EntryRef* start = Entry("S", "s");
  EntryRef* loop = Entry("L", "l1 l2 l3");
  EntryRef* from = Entry("E", "x");
  struct IterCase {
    const char* test;
    int evaluations;  // start's one token, then the test's
  };
  const IterCase cases[] = {{"", 1}, {"0", 2}, {"1 0", 3}};
  for (const auto& c : cases) {
    EntryRef* test = Entry("T", c.test);
    TokenValue refs[3] = {RefValue(start), RefValue(test), RefValue(loop)};
    Grab grab(from);
    // Reset after the entries are built and just before the run, so that set-up cannot add to the
    // count.
    hookCalls = 0;
    ScriptRunHook = CountEvaluation;
    DoIteration(refs, 3, &grab.rec);
    ScriptRunHook = nullptr;
    EXPECT_EQ(hookCalls, c.evaluations) << "test \"" << c.test << "\"";
  }
  EXPECT_EQ(messages.count(), 0u);
  // Two references instead of three: the call is reported against the calling entry.
  TokenValue two[2] = {RefValue(start), RefValue(loop)};
  Grab grab(from);
  DoIteration(two, 2, &grab.rec);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, MessageAbout(__cfs_IPM, from));
}

// The cache is checked through SpecList: its count shows whether a text was parsed anew, and the
// entry pointer shows which parse was used.
TEST_F(FunctionsTest, EvaluateParsesEachTextOnceAndForgetsItWithItsScript) {
  EntryRef* from = Entry("E", "x");
  char text[] = "alpha beta";
  char sameText[] = "ALPHA Beta";
  for (SInt16 k = 0; k < 2; k++) {
    Grab grab(from);
    SInt16 which = 1;
    EXPECT_EQ(DoEval(k ? sameText : text, &which, &grab.rec), 1);
    // The second pass asks with "ALPHA Beta" yet gets lower-case "beta", the spelling of the first
    // text, which shows that the stored parse was read.
    EXPECT_STREQ(grab.rec.result, "beta");
  }
  // Both texts share one parsed entry: case is ignored.
  ASSERT_NE(SpecList, nullptr);
  EXPECT_EQ(SpecList->count, 1);
  EXPECT_EQ(static_cast<SpecStruct*>(GetFromList(SpecList, 0))->inUse, 0);
  {
    // Another script's zone never reuses an entry parsed in this one.
    CurrentZone other(100000);
    Grab grab(from);
    SInt16 which = 0;
    EXPECT_EQ(DoEval(text, &which, &grab.rec), 1);
    EXPECT_EQ(SpecList->count, 2);
    // Emptied while the other zone still exists, so no cached entry from it is left once the block
    // ends.
    FreeEvaluateCache();
  }
  EXPECT_EQ(SpecList, nullptr);
  EntryType* parsed = nullptr;
  {
    Grab grab(from);
    SInt16 which = 0;
    EXPECT_EQ(DoEval(text, &which, &grab.rec), 1);
    ASSERT_EQ(SpecList->count, 1);
    // Kept just to compare addresses; it must not be dereferenced once the entry table is remade.
    parsed = static_cast<SpecStruct*>(GetFromList(SpecList, 0))->entry;
  }
  // The next script's entry table: what was parsed for the last script is
  // never read again.
  MakeEntryTable(0);
  EntryRef* next = Entry("N", "x");
  Grab grab(next);
  SInt16 which = 1;
  EXPECT_EQ(DoEval(text, &which, &grab.rec), 1);
  EXPECT_STREQ(grab.rec.result, "beta");
  // A count of 1, not 2, shows that the old parse was dropped and not merely passed over.
  ASSERT_EQ(SpecList->count, 1);
  EXPECT_NE(static_cast<SpecStruct*>(GetFromList(SpecList, 0))->entry, parsed);
}

}  // namespace
