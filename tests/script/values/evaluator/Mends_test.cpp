// Records and values at their edges: the one-operand records of "$" and
// "f^", the two-operand record of '|', codes without an operation, long
// texts, placing one value in a grab record, and writing back where no
// token is.
#include "script/values/evaluator/EvaluatorTestSupport.h"

#include "script/values/OperandGetters.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(EvaluatorTest, TheLengthOperatorReadsOnlyItsOneOperand) {
  // The operand's text lies right behind the operator's record, where a
  // parameter list would have its next element.
  EXPECT_EQ(Values("$abc"), Strings{"3"});
  // The entry holds two tokens, so following it with ".*" must give two lengths, 2 for "ab" and 3
  // for "cde". Strlen over the same two texts has to agree with the operator.
  Entry("A", "ab cde");
  EXPECT_EQ(Values("$A.*"), (Strings{"2", "3"}));
  EXPECT_EQ(Values("Strlen(ab cde)"), (Strings{"2", "3"}));
  EXPECT_EQ(messages.count(), 0u);
}

// The map operator's record holds its two operands and nothing behind
// them; read as text the view is refused, read as a reference the name that
// designates no entry is reported; nothing faults.
TEST_F(EvaluatorTest, TheMapOperatorOfNamesThatDesignateNoEntryIsReported) {
  // Each case pairs an expression with the quoted name its message must hold. "a | b" fails at its
  // left operand, and "|D" has nothing on the left, so the name reported there is the empty one.
  const struct {
    const char* text;
    const char* name;
  } cases[] = {{"a | b", "\"a\""}, {"|D", "\"\""}};
  for (const auto& c : cases) {
    for (SInt16 getRefs : {0, 16}) {
      messages.clear();
      // Starting at -1 makes the check for 0 prove that the call set the count itself, even though
      // it delivered no value.
      SInt16 n = -1;
      TokenValue* values = GetToksOrRefsWithVersions(Entry("d", c.text), &n, nullptr, getRefs);
      EXPECT_EQ(n, 0) << c.text;
      FreeToks(values, n);
      ASSERT_EQ(messages.count(), 1u) << c.text;
      EXPECT_EQ(messages.last().header, "Script Error");
      if (getRefs) {
        EXPECT_NE(messages.last().text.find(c.name), std::string::npos) << messages.last().text;
      }
    }
  }
  EXPECT_EQ(tvAlloc, 0);
  EXPECT_EQ(infoAllocCount, 0);
}

// "Shuffle" and the backquote behind a value are compiled but compute
// nothing: the script hears of it in its own words, and reading them again
// and again keeps nothing in the pools.
TEST_F(EvaluatorTest, ShuffleAndABackquoteBehindAValueAreScriptErrors) {
  Entry("A", "1 2");
  // The second column is what the message must say. For "e``" it is still "a`b", which does not
  // occur in that expression, so the message has to name the form and not quote the script.
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      {"Shuffle(A)", "\"Shuffle\""},
      {"Shuffle(a b)", "\"Shuffle\""},
      {"a`b", "a`b"},
      {"e``", "a`b"},
  };
  for (const auto& c : cases) {
    EntryRef* e = Entry("S", c.text);
    // One entry is read again in every round, so anything a failed read kept would show in the
    // pool counters below.
    for (int round = 0; round < 3; round++) {
      for (SInt16 getRefs : {0, 8, 16}) {
        messages.clear();
        // The error code is cleared before each read, so the IllegalOp checked below comes from
        // this read and not from the one before it.
        ResetErrors();
        SInt16 n = -1;
        VersionMarker* vm = nullptr;
        TokenValue* values = GetToksOrRefsWithVersions(e, &n, &vm, getRefs);
        EXPECT_EQ(n, 0) << c.text;
        FreeToks(values, n);
        // Markers come back through their own pointer, apart from the values, so they are released
        // here even with n at 0. Any left over would show in markAllocCount.
        FreeVersionMarkers(vm);
        ASSERT_EQ(messages.count(), 1u) << c.text;
        EXPECT_EQ(messages.last().header, "Script Error") << c.text;
        EXPECT_NE(messages.last().text.find(c.words), std::string::npos) << messages.last().text;
        EXPECT_NE(messages.last().text.find("\"S\""), std::string::npos) << messages.last().text;
        EXPECT_EQ(ConfigErr, IllegalOp) << c.text;
      }
      // The getter for a single value signals failure by a null pointer instead of a count. Its
      // info and markers are released before the pool counters are compared with zero.
      TokInfo info{};
      VersionMarker* vm = nullptr;
      EXPECT_EQ(GetATokWithInfoAndVersions(e, 0, &info, &vm), nullptr) << c.text;
      FreeTokInfo(&info);
      FreeVersionMarkers(vm);
      EXPECT_EQ(tvAlloc, 0) << c.text;
      EXPECT_EQ(infoAllocCount, 0) << c.text;
      EXPECT_EQ(markAllocCount, 0) << c.text;
      EXPECT_EQ(addrAllocCount, 0) << c.text;
      EXPECT_EQ(inlineAllocCount, 0) << c.text;
    }
  }
}

TEST_F(EvaluatorTest, ACodeWithoutAnOperationIsAProgramError) {
  // Nothing compiles to this code; only a damaged token holds it.
  EntryRef* e = Entry("P", "1");
  // The record is filled by hand with the entry being read and a text buffer, because the code is
  // passed straight to FromTokenTypes and no compiled token leads there.
  GrabRec rec{};
  rec.from = e;
  rec.infbuf = newinfstr(50);
  SInt16 which = 0;
  EXPECT_EQ(FromTokenTypes(nullptr, tPlaces, &which, &rec, -1), 0);
  // The buffer is given back before the ASSERT, which leaves the test at once when it fails and
  // would otherwise leak it.
  tossinfstr(rec.infbuf);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, ScriptGlobalString(sc_PROGRAM_ERROR));
  EXPECT_NE(messages.last().text.find("No operation for code"), std::string::npos) << messages.last().text;
}

TEST_F(EvaluatorTest, ALongComputedTextIsCutOnlyInTheSingleValueBuffer) {
  // Two halves of 300 characters joined by "$+" make 600. The test relies on kATokStrSize being at
  // most 601; with a larger buffer the text would fit whole and the length check would fail.
  std::string half(300, 'x');
  std::string text = half + "$+" + half;
  char* single = GetATokWithInfoAndVersions(Entry("L", text), 0, nullptr, nullptr);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(std::strlen(single), static_cast<size_t>(kATokStrSize - 1));
  Strings all = Values(text);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], half + half);
}

// Fixture for tests that hand values directly to the placing and writing functions. It provides a
// grab record with a text buffer and an entry "E" holding the single token "1". The base set-up
// runs first because Entry is used right after it, and the base tear-down runs last, once the
// record's address and buffer are released.
struct PlacedValue : EvaluatorTest {
  GrabRec rec{};
  void SetUp() override {
    EvaluatorTest::SetUp();
    rec.infbuf = newinfstr(100);
    rec.from = Entry("E", "1");
  }
  void TearDown() override {
    if (rec.address) TokAddrFree(rec.address);
    tossinfstr(rec.infbuf);
    EvaluatorTest::TearDown();
  }
};

TEST_F(PlacedValue, OwnedTextIsCopiedALiteralPointedAt) {
  char literal[] = "lit";
  TokenValue values[3] = {};
  values[0].result.string = literal;
  // Six bytes hold the five letters of "owned" and the terminator. shouldFree marks this text as
  // belonging to the value, while the literal above lives on the stack and must stay unmarked.
  values[1].result.string = static_cast<char*>(ExpMalloc(6));
  std::strcpy(values[1].result.string, "owned");
  values[1].shouldFree = 1;
  values[2].result.number = 2.5f;
  values[2].flags = number_tok_info;
  // k is the index of the value to place, so it is set anew before each call.
  SInt16 k = 0;
  ASSERT_EQ(TokenValueToGrabRec(values, &k, &rec, 0, nullptr), 1);
  EXPECT_EQ(rec.isLit, 1);
  EXPECT_EQ(rec.result, literal);
  k = 1;
  ASSERT_EQ(TokenValueToGrabRec(values, &k, &rec, 0, nullptr), 1);
  EXPECT_EQ(rec.isLit, 0);
  // The result must be the record's own buffer, so it does not depend on the owned text, which
  // FreeTokItems releases at the end.
  EXPECT_EQ(rec.result, inftext(rec.infbuf));
  EXPECT_STREQ(rec.result, "owned");
  k = 2;
  ASSERT_EQ(TokenValueToGrabRec(values, &k, &rec, 0, nullptr), 1);
  EXPECT_STREQ(rec.result, "2.5");
  // This releases what the three items own but not the array itself, which is on the stack.
  FreeTokItems(values, 3);
}

TEST_F(PlacedValue, AReferenceIsPlacedOnlyWhereReferencesAreAccepted) {
  TokenValue value{};
  value.flags = reference_tok_info;
  value.result.ref = rec.from;
  // Without the flag the reference is refused: the call returns 0, sets DirAccess and reports
  // once. The null index stands for the single value passed.
  EXPECT_EQ(TokenValueToGrabRec(&value, nullptr, &rec, 0, nullptr), 0);
  EXPECT_EQ(ConfigErr, DirAccess);
  EXPECT_EQ(messages.count(), 1u);
  // With this flag the same call succeeds, and the reference is delivered through
  // gf.directReference instead of as text in the record.
  ssf->specFlag = kSpecReferenceOrText;
  gf.directReferenceFound = 0;
  EXPECT_EQ(TokenValueToGrabRec(&value, nullptr, &rec, 0, nullptr), 1);
  EXPECT_EQ(gf.directReferenceFound, 1);
  EXPECT_EQ(gf.directReference, rec.from);
  // Both settings are put back so that no later read finds a reference pending or accepted by
  // accident.
  gf.directReferenceFound = 0;
  ssf->specFlag = 0;
}

TEST_F(PlacedValue, WritingBackToAComputedPositionIsRefused) {
  // The position -1 says that the value was computed and no token of the entry gave it, so there
  // is nothing to write to.
  TokAddrRec computed{rec.from, -1};
  TokenValue value{};
  value.address = &computed;
  rec.result = const_cast<char*>("5");
  TransferResultsToAddress(&value, &rec);
  EXPECT_EQ(ConfigErr, CantSetTok);
  ASSERT_EQ(messages.count(), 1u);
  // The refused write must leave the entry's token as it was, although "5" was waiting in the
  // record.
  EXPECT_STREQ(rec.from->entry->tokens[0], "1");
  messages.clear();
  // The mask silences the message alone; the second call makes the same attempt and must merely
  // stay quiet.
  flagMask[0] = kQuietCantSetToken;
  TransferResultsToAddress(&value, &rec);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PlacedValue, EntryAndNumberOrTextFromTwoValues) {
  Entry("A", "1");
  char name[] = "A", three[] = "3", word[] = "Color";
  TokenValue values[2] = {};
  values[0].result.string = name;
  values[1].result.string = three;
  EntryRef* ref = nullptr;
  SInt16 num = 0;
  // The first value is looked up as an entry name and the second is converted, so "A" and "3" give
  // the entry A and the number 3.
  ASSERT_EQ(GetRefAndNum(values, 2, &ref, &num, rec.from, 0), 1);
  EXPECT_STREQ(ref->entry->name, "A");
  EXPECT_EQ(num, 3);
  values[1].result.string = word;
  char* str = nullptr;
  ASSERT_EQ(GetRefAndString(values, 2, &ref, &str, rec.from), 1);
  EXPECT_STREQ(str, "Color");
  EXPECT_EQ(messages.count(), 0u);
  // Both functions want exactly two values. One is too few and three are too many, and each
  // refusal adds one message to a count that was still 0, which makes 2.
  EXPECT_EQ(GetRefAndNum(values, 1, &ref, &num, rec.from, 0), 0);
  EXPECT_EQ(GetRefAndString(values, 3, &ref, &str, rec.from), 0);
  EXPECT_EQ(messages.count(), 2u);
}

TEST_F(PlacedValue, FloatsFromValues) {
  char twelve[] = "12abc", none[] = "abc";
  TokenValue values[4] = {};
  values[0].result.string = twelve;
  values[1].result.string = none;
  values[2].flags = number_tok_info;
  values[2].result.number = -1.5f;
  values[3].flags = reference_tok_info;
  values[3].result.ref = rec.from;
  // Text is read as far as it is a number: "12abc" gives 12 and "abc" gives 0. A stored number is
  // taken as it is, and a reference counts as 0.
  EXPECT_EQ(GetFloatFromValues(values, 0), 12.0f);
  EXPECT_EQ(GetFloatFromValues(values, 1), 0.0f);
  EXPECT_EQ(GetFloatFromValues(values, 2), -1.5f);
  EXPECT_EQ(GetFloatFromValues(values, 3), 0.0f);
}

}  // namespace
