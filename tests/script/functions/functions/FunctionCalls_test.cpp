// User functions called directly: inline entries, labels, result
// attributes, values computed by an extension, and a function applied to
// one value.
#include <string>
#include <vector>

#include "script/functions/functions/FunctionsTestSupport.h"

namespace {

// Splits a call into two steps: InlineCall builds the reference once, and Call then reads single
// values from it by position, with a new result record for each read.
struct CallsTest : FunctionsTest {
  // The inline token of `call` (a name and a bracketed list) in entry E,
  // turned into its inline reference by the name's text.
  EntryRef* InlineCall(const std::string& call) {
    EntryRef* e = Entry("E", call);
    SInt16 code = Code(e->entry->types[0]);
    // An EXPECT, because ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(code == tInlineRef || code == tInline) << call;
    auto* inl = reinterpret_cast<InlineType*>(e->entry->tokens[0]);
    // TextValue stores the pointer without copying, so the name still belongs to the inline token.
    TokenValue name = TextValue(inl->name);
    Grab grab(e);
    return MakeInlineRef(inl, &name, &grab.rec);
  }
  // Value `which` of the function call, or "<none>".
  std::string Call(EntryRef* r, SInt16 which) {
    // `which` is a by-value parameter, so what ReadAsFunction does to it stays here and the
    // caller's index is unchanged.
    Grab grab(r);
    if (!ReadAsFunction(r, &which, &grab.rec)) return "<none>";
    return grab.text();
  }
};

// The result names the labels in reverse order, so position 0 gives "y", the second argument. An
// answer of "x" there would mean the arguments were passed through unmapped.
TEST_F(CallsTest, LabelsStandForTheArgumentsAtTheirPositions) {
  Entry("F", "`first `second\rResult: second first");
  EntryRef* r = InlineCall("F(x y)");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->b.result, 1);
  EXPECT_EQ(r->b.labels, 1);
  EXPECT_EQ(Call(r, 0), "y");
  EXPECT_EQ(Call(r, 1), "x");
  EXPECT_EQ(Call(r, 2), "<none>");
  EXPECT_EQ(messages.count(), 0u);
}

// Every operand that names a label stands for its argument, not only the
// first one of a token: each operand is read in the function's context.
TEST_F(CallsTest, EveryLabelAmongTheOperandsOfAResultStandsForItsArgument) {
  // The operands are chosen so that a misread label changes the answer: Mixed(3 5) is (5 - 3) * 5
  // = 10, and Total(3 4) is 3 + 4 + 3 = 10. The last row calls Add twice to show that the second
  // call uses its own arguments.
  Entry("Add", "`x `y\rResult: x + y");
  Entry("Both", "`x `y\rResult: Sum(x y)");
  Entry("Total", "`x `y\rResult: Sum(x y x)");
  Entry("Join", "`x `y\rResult: x $+ y");
  Entry("Mixed", "`x `y\rResult: (y - x) * y");
  Entry("Pair", "`x `y\rResult: y x");
  const struct {
    const char* call;
    std::vector<std::string> values;
  } cases[] = {
      {"Add(3 4)", {"7"}},
      {"Both(3 4)", {"7"}},
      {"Total(3 4)", {"10"}},
      {"Join(3 4)", {"34"}},
      {"Join(left right)", {"leftright"}},
      {"Mixed(3 5)", {"10"}},
      {"Pair(3 4)", {"4", "3"}},
      {"Add(3 4) Add(10 20)", {"7", "30"}},
  };
  for (const auto& c : cases) {
    messages.clear();
    // Reads the values as a list and then the first one alone, so both ways of reading must
    // resolve the labels.
    EXPECT_EQ(Values(c.call), c.values) << c.call;
    EXPECT_EQ(Value(c.call), c.values[0]) << c.call;
    EXPECT_EQ(messages.count(), 0u) << c.call << ": " << (messages.count() ? messages.last().text : "");
  }
}

// Positions run on across the two sources: 0 and 1 are the arguments, 2 and 3 the values of G, and
// 4 is past the end.
TEST_F(CallsTest, WithoutAResultTheArgumentsComeBeforeTheFunctionsOwnValues) {
  Entry("G", "g1 g2");
  EntryRef* r = InlineCall("G(x y)");
  ASSERT_NE(r, nullptr);
  const char* expected[] = {"x", "y", "g1", "g2", "<none>"};
  for (SInt16 k = 0; k < 5; k++) EXPECT_EQ(Call(r, k), expected[k]) << k;
}

TEST_F(CallsTest, AnInlineEntryThatNamesNoEntryIsItsOwnValues) {
  EntryRef* r = InlineCall("Nowhere(p q)");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->special.inline_entry.carry, nullptr);
  EXPECT_EQ(Call(r, 1), "q");
  EXPECT_EQ(messages.count(), 0u) << "a name that designates no entry is never reported";
  EXPECT_EQ(ConfigErr, 0);
}

TEST_F(CallsTest, ByValueInlineEntriesFreezeTheirValuesOnce) {
  Entry("A", "1");
  callByValueInline = 1;
  EntryRef* r = InlineCall("Nowhere(A.* 2)");
  // Switched off before the assertions, because a failing ASSERT leaves the test at once and would
  // keep the global set for later tests.
  callByValueInline = 0;
  ASSERT_NE(r, nullptr);
  // Checked before the cast below, which relies on the entry being a frozen token list.
  ASSERT_EQ(Code(r->entry->types[0]), tTokenList);
  auto* inl = reinterpret_cast<InlineEntryType*>(r->entry);
  EXPECT_EQ(inl->count, 2);
  EXPECT_STREQ(r->entry->name, "Nowhere");
  EXPECT_EQ(r->dispose, 1);
  EXPECT_EQ(Call(r, 0), "1");
  EXPECT_EQ(Call(r, 1), "2");
}

// Answers every argument's text with "!" behind it, in an array of its own.
SInt16 Exclaim(TokenValue** toks, SInt16* count, SInt16* free, EntryRef*, SInt32) {
  // Static because the returned values point into these strings after the function has returned.
  // The next call clears them, so earlier results must be read before then.
  static std::vector<std::string> texts;
  texts.clear();
  for (SInt16 i = 0; i < *count; i++)
    texts.push_back(std::string((*toks)[i].result.string ? (*toks)[i].result.string : "?") + "!");
  SInt16 n = *count;
  // At least one element is requested, so a call without arguments still hands back an array.
  TokenValue* out = TVAlloc(static_cast<SInt32>((n ? n : 1) * sizeof(TokenValue)));
  // Filled after the strings are complete: growing the vector could move them and leave earlier
  // c_str() pointers dangling.
  for (SInt16 i = 0; i < n; i++) out[i] = TextValue(texts[i].c_str());
  // The old array is released after its last use, and just when the flag says it may be. The flag
  // is then set for the new array, handing its release to the caller.
  if (*free) FreeToks(*toks, *count);
  *toks = out;
  *free = 1;
  return 1;
}

TEST_F(CallsTest, AnExtensionComputesTheValuesOfItsFunction) {
  RegisterXRESExtension("Loud", Exclaim);
  Entry("X", "\rExtResult: Loud");
  EntryRef* r = InlineCall("X(hey you)");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->b.xres, 1);
  EXPECT_EQ(Call(r, 0), "hey!");
  EXPECT_EQ(Call(r, 1), "you!");
  EXPECT_EQ(Call(r, 2), "<none>");
  ASSERT_FALSE(RecordedExtResultCalls().empty());
  EXPECT_EQ(RecordedExtResultCalls().back().name, "Loud");
  EXPECT_EQ(RecordedExtResultCalls().back().count, 2);
  EXPECT_EQ(messages.count(), 0u);
}

// The first argument arrives as "2!", not "1+1!", so the sum was worked out before the extension
// saw it.
TEST_F(CallsTest, AnExtensionIsGivenTheFrozenValuesOfAByValueCall) {
  RegisterXRESExtension("Loud", Exclaim);
  Entry("X", "\rExtResult: Loud");
  callByValueInline = 1;
  EntryRef* r = InlineCall("X(1+1 you)");
  callByValueInline = 0;
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(Code(r->entry->types[0]), tTokenList);
  EXPECT_EQ(Call(r, 0), "2!");
  EXPECT_EQ(Call(r, 1), "you!");
  EXPECT_EQ(RecordedExtResultCalls().back().count, 2);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(CallsTest, AnExtensionIsFoundByItsRegisteredNameOnly) {
  RegisterXRESExtension("Loud", Exclaim);
  // The path ends in the registered name, so a lookup that compared just the last component would
  // wrongly succeed.
  std::string path = std::string(MENTOVA_BUILD_DIR) + "/Loud";
  Entry("X", "\rExtResult: \"" + path + "\"");
  EntryRef* r = InlineCall("X(hey)");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Call(r, 0), "<none>");
  ASSERT_FALSE(RecordedExtResultCalls().empty());
  EXPECT_EQ(RecordedExtResultCalls().back().result, 0);
  EXPECT_GE(messages.count(), 1u) << "the unknown module is reported";
}

// The result names its one label twice, so the single value is read at positions 0 and 1, and
// position 2 finds nothing.
TEST_F(CallsTest, ApplyingAFunctionHandsItOneValue) {
  Entry("F", "`v\rResult: v v");
  EntryRef* f = LocateEntry(const_cast<char*>("F"));
  ASSERT_NE(f, nullptr);
  EntryRef* from = Entry("E", "x");
  for (SInt16 k = 0; k < 3; k++) {
    TokenValue value = TextValue("seven");
    Grab grab(from);
    SInt16 which = k;
    SInt16 got = DoApply(f, &value, &which, &grab.rec);
    if (k < 2) {
      EXPECT_EQ(got, 1) << k;
      EXPECT_EQ(grab.text(), "seven") << k;
    } else {
      EXPECT_EQ(got, 0);
    }
  }
}

}  // namespace
