// The operand getters: first value or every value, combination counts and
// orders, the operand buffer and the pool, and the bound on nesting.
#include "script/values/evaluator/EvaluatorTestSupport.h"

#include <chrono>

#include "foundations/messages/ErrorRecovery.h"

#include "script/model/ListInfo.h"
#include "script/values/OperandGetters.h"

// What the evaluations since it was set to -1 did (3: an entry changed).
extern SInt16 scriptOperationsFlag;

namespace {

using Strings = std::vector<std::string>;

TEST_F(EvaluatorTest, PlainOperatorsTakeFirstValuesAndDistributedOnesEveryCombination) {
  Entry("A", "1 2");
  Entry("B", "10 20");
  EntryRef* e = Entry("E", "A.*+B.*");
  EXPECT_GT(e->entry->types[0], pDistribute);
  // The right operand runs fastest: 1+10, 1+20, 2+10, 2+20.
  EXPECT_EQ(ValuesOf(e), (Strings{"11", "21", "12", "22"}));
  // Taking pDistribute off the compiled type turns the same token into the plain operator, which
  // uses only the first values: 1+10.
  e->entry->types[0] = static_cast<SInt16>(e->entry->types[0] - pDistribute);
  EXPECT_EQ(ValuesOf(e), (Strings{"11"}));
}

TEST_F(EvaluatorTest, ListFunctionsSeeOneArrayAndDistributedFunctionsEachValue) {
  Entry("A", "2 3");
  EXPECT_EQ(Values("Sum(1 A.* 4)"), (Strings{"10"}));
  // Sum saw 1, 2, 3 and 4 as one array, but Strlen runs once for each of a, 2, 3 and dddd and
  // gives four results.
  EXPECT_EQ(Values("Strlen(a A.* dddd)"), (Strings{"1", "1", "1", "4"}));
}

// Direct getter calls on the first token of an entry.
struct GetterCall {
  // Both lists start as null with length 0, because a one-list call such as Sum leaves the second
  // untouched and the destructor still releases both.
  TokenValue* one = nullptr;
  TokenValue* two = nullptr;
  OperandBuffer oneBuffer, twoBuffer;
  SInt16 oneLen = 0, twoLen = 0, count1 = 0, count2 = 0;
  GrabRec rec{};
  explicit GetterCall(EntryRef* from) {
    rec.from = from;
    rec.infbuf = newinfstr(100);
  }
  // Each buffer is passed along with its list, because the list may lie in that buffer or in a
  // pool block.
  ~GetterCall() {
    DoFreeListOfWhatever(one, oneLen, oneBuffer.values);
    DoFreeListOfWhatever(two, twoLen, twoBuffer.values);
    tossinfstr(rec.infbuf);
  }
  // Only the first token of the entry is read, so the expression under test must come first in its
  // text.
  SInt16 Numbers(EntryRef* e) {
    return GetListOfNumbers(&one, &two, oneBuffer.values, twoBuffer.values, &oneLen, &twoLen,
                            e->entry->tokens[0], e->entry->types[0], &count1, &count2, &rec, 0);
  }
};

TEST_F(EvaluatorTest, NineValuesStayInTheBufferTenGoToThePool) {
  EntryRef* nine = Entry("N", "Sum(1 2 3 4 5 6 7 8 9)");
  EntryRef* ten = Entry("T", "Sum(1 2 3 4 5 6 7 8 9 10)");
  {
    GetterCall call(nine);
    ASSERT_EQ(call.Numbers(nine), 1);
    EXPECT_EQ(call.one, call.oneBuffer.values);
    EXPECT_EQ(call.oneLen, 9);
    // The length is 9 but the count is 1: a list function takes all its values together as a
    // single combination.
    EXPECT_EQ(call.count1, 1);
    EXPECT_EQ(call.one[8].flags, number_tok_info);
    EXPECT_EQ(call.one[8].result.number, 9.0f);
  }
  {
    GetterCall call(ten);
    ASSERT_EQ(call.Numbers(ten), 1);
    EXPECT_NE(call.one, call.oneBuffer.values);
    // The size reported for the block must cover all ten values, which also shows that the list is
    // a live pool block.
    EXPECT_GE(ValidateTV(call.one), static_cast<SInt32>(10 * sizeof(TokenValue)));
    EXPECT_EQ(call.oneLen, 10);
    EXPECT_EQ(call.one[9].result.number, 10.0f);
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, BinaryOperandsInTheirBuffers) {
  EntryRef* e = Entry("E", "3-4");
  GetterCall call(e);
  ASSERT_EQ(call.Numbers(e), 1);
  EXPECT_EQ(call.one, call.oneBuffer.values);
  EXPECT_EQ(call.two, call.twoBuffer.values);
  // The product of the two counts is the number of combinations the operator has to work through;
  // plain operands give one.
  EXPECT_EQ(call.count1 * call.count2, 1);
  EXPECT_EQ(call.one[0].result.number, 3.0f);
  EXPECT_EQ(call.two[0].result.number, 4.0f);
}

TEST_F(EvaluatorTest, AGetterWithoutRecordIsAProgramError) {
  EntryRef* e = Entry("E", "3-4");
  TokenValue* one = nullptr;
  OperandBuffer buffer;
  SInt16 len = 0, count = 0;
  // The null before the final 0 is the missing record. The getter must return 0, leave the list
  // null and report one message.
  EXPECT_EQ(GetListOfStrings(&one, nullptr, buffer.values, nullptr, &len, nullptr, e->entry->tokens[0],
                             e->entry->types[0], &count, nullptr, nullptr, 0),
            0);
  EXPECT_EQ(one, nullptr);
  EXPECT_EQ(messages.count(), 1u);
}

TEST_F(EvaluatorTest, SkippingSimpleTokensLeavesTheCountForTheNext) {
  EntryRef* e = Entry("E", "1+2 x");
  SInt16 which = 1;
  GrabRec rec{};
  rec.from = e;
  rec.infbuf = newinfstr(100);
  // With which at 1 the token's single value is skipped, not delivered: the call returns 0 and
  // lowers which to 0.
  EXPECT_EQ(FromTokenTypes(e->entry->tokens[0], e->entry->types[0], &which, &rec, 0), 0);
  EXPECT_EQ(which, 0);
  // The same token is asked again, now with which at 0, so this time the sum is worked out and
  // delivered.
  EXPECT_EQ(FromTokenTypes(e->entry->tokens[0], e->entry->types[0], &which, &rec, 0), 1);
  EXPECT_STREQ(rec.result, "3");
  tossinfstr(rec.infbuf);
  EXPECT_EQ(Value("1+2"), "3");
}

TEST_F(EvaluatorTest, ARunawayRecursionIsStoppedAndReportedOnce) {
  // E reads itself twice, so the work could double at every level. Stopping at a depth is not
  // enough: the whole evaluation must be given up, or the time limit and the single message below
  // would fail.
  EntryRef* e = Entry("E", "E.* E.*");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ValuesOf(e), Strings{});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("nested too deeply"), std::string::npos) << messages.last().text;
  // A depth left above zero would count against the next read, which is tried below.
  EXPECT_EQ(EvalDepth(), 0);
  // The next read works again.
  messages.clear();
  EXPECT_EQ(Values("1+1"), Strings{"2"});
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, DeepButFiniteExpressionsEvaluate) {
  std::string text = "1";
  // Each turn adds one level and one to the result, so 200 turns around the first 1 give 201. The
  // nesting bound has to lie above this depth.
  for (int i = 0; i < 200; i++) text = "1+(" + text + ")";
  EXPECT_EQ(Value(text), "201");
  EXPECT_EQ(messages.count(), 0u);
}

// The counter lives outside the test because the hook lambda captures nothing.
int hookCalls = 0;
TEST_F(EvaluatorTest, TheRunHookIsCalledForEveryEvaluation) {
  hookCalls = 0;
  ScriptRunHook = [] { hookCalls++; };
  EXPECT_EQ(Value("1+2"), "3");
  ScriptRunHook = nullptr;
  // A single small sum calls the hook three times, so a hook runs repeatedly within one read.
  EXPECT_EQ(hookCalls, 3);
}

}  // namespace

namespace {

TEST_F(EvaluatorTest, ReadingLeavesNoPoolBlocksBehind) {
  Entry("A", "1 2\rColor: red");
  Entry("B", "A.* 3");
  Entry("C", "1 2 3 4 5 6 7 8 9 10 11 12");
  // Nowhere names no entry, and this flag keeps that lookup from being reported.
  flagMask[0] = kQuietEntryNotFound;
  // The last texts are the hard ones for cleaning up: 1/0 fails, C.*+Nowhere.* has twelve values
  // on one side and none on the other, and C.*+C.* needs two lists too long for the operand
  // buffers.
  const char* texts[] = {"A.*+B.*", "Sum(1 B.* 4)", "Strlen(a B.* x)", "A->Color", "x$+y", "B.*-$1",
                         "And(B.*)", "1/0", "C.*+Nowhere.*", "C.*+C.*"};
  for (const char* text : texts) {
    EntryRef* e = Entry("E", text);
    SInt16 n = 0;
    VersionMarker* vm = nullptr;
    TokenValue* values = GetToksWithVersions(e, &n, &vm);
    if (n > 0) {
      // This shows that the counter moves at all; otherwise the zeros checked below would prove
      // nothing.
      EXPECT_GT(infoAllocCount, 0) << text;
    }
    FreeToks(values, n);
    FreeVersionMarkers(vm);
    TokInfo info{};
    // Index 1 asks for a second value, which x$+y does not have, so a read that finds nothing has
    // to clean up as well.
    GetATokWithInfoAndVersions(e, 1, &info, &vm);
    FreeTokInfo(&info);
    FreeVersionMarkers(vm);
    EXPECT_EQ(infoAllocCount, 0) << text;
    EXPECT_EQ(markAllocCount, 0) << text;
    EXPECT_EQ(addrAllocCount, 0) << text;
    EXPECT_EQ(tvAlloc, 0) << text;
  }
}

TEST_F(EvaluatorTest, EachValueKnowsTheEntriesItCameThrough) {
  EntryRef* a = Entry("A", "1 2");
  EntryRef* e = Entry("E", "A.*+5");
  TokInfo info{};
  char* value = GetATokWithInfoAndVersions(e, 0, &info, nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "6");
  ASSERT_NE(info.refs, nullptr);
  // The head of the chain is E, which worked out 1+5, and not A, which only supplied an operand.
  EXPECT_EQ(info.refs->ref->entry, e->entry);
  FreeTokInfo(&info);
  (void)a;
}

TEST_F(EvaluatorTest, RandomMarksItsEntryChanged) {
  EntryRef* e = Entry("E", "Random(10)");
  // The flag is set to -1 first so that the 3 expected at the end must come from these reads.
  scriptOperationsFlag = -1;
  for (int i = 0; i < 20; i++) {
    VersionMarker* vm = nullptr;
    char* value = GetATokWithInfoAndVersions(e, 0, nullptr, &vm);
    ASSERT_NE(value, nullptr);
    int n = std::atoi(value);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 9);
    // The marker returned with the value no longer matches the entry, so a stored result of Random
    // is seen as out of date at once.
    EXPECT_EQ(SameVersions(vm), 0);
    FreeVersionMarkers(vm);
  }
  EXPECT_EQ(scriptOperationsFlag, 3);
}

TEST_F(EvaluatorTest, PiKeepsItsTextAmongComputedValues) {
  // The blank after each \xB9 also ends the hex escape, which would otherwise take in the digits
  // that follow.
  EXPECT_EQ(Values("\xB9 1+1 \xB9"), (Strings{"3.141593", "2", "3.141593"}));
}

}  // namespace

namespace {

int callsBeforeCancel = 0;
void CancelAfterSomeCalls() {
  // The count passes zero only once, so there is one cancel per read; later calls go below zero
  // and do nothing.
  if (--callsBeforeCancel == 0) DoCancelStack();
}

TEST_F(EvaluatorTest, ACancelFromTheRunHookGivesEverythingBack) {
  Entry("A", "1 2 3 4 5 6 7 8 9 10 11 12");
  EntryRef* e = Entry("E", "x Sum(A.* 1) Strlen(A.*) A.*+A.*");
  // Stops at 2, 5, 8 and so on up to 38 place the cancel at different depths and in different
  // operands of the text.
  for (int stop = 2; stop < 40; stop += 3) {
    callsBeforeCancel = stop;
    ScriptRunHook = &CancelAfterSomeCalls;
    SInt16 n = 0;
    VersionMarker* vm = nullptr;
    TokenValue* values = GetToksWithVersions(e, &n, &vm);
    ScriptRunHook = nullptr;
    // A count still above zero would mean the read ended before the cancel, and the checks below
    // would say nothing about it.
    EXPECT_LE(callsBeforeCancel, 0) << stop;
    // Read to its end, the text would give 1+1+12+144 = 158 values, so fewer than 27 shows that
    // the read was cut short.
    EXPECT_LT(n, 27) << stop;
    FreeToks(values, n);
    FreeVersionMarkers(vm);
    EXPECT_EQ(EvalDepth(), 0) << stop;
    EXPECT_EQ(tvAlloc, 0) << stop;
    EXPECT_EQ(infoAllocCount, 0) << stop;
    EXPECT_EQ(markAllocCount, 0) << stop;
    for (const ListAvailStruct& slot : quickAvailLists) EXPECT_EQ(slot.used, 0) << stop;
    EXPECT_EQ(ssf->specFlag | ssf->getAllFlag | ssf->getNumber | ssf->getAddress, 0) << stop;
  }
  // Reading goes on as before.
  EXPECT_EQ(Values("Sum(A.*)"), Strings{"78"});
}

}  // namespace

namespace {

TEST_F(EvaluatorTest, ListOperandsBecomeListReferencesWithTheirView) {
  EntryRef* list = Entry("L", "a b c");
  EntryRef* e = Entry("E", "ListSize(L)");
  TokenValue* one = nullptr;
  OperandBuffer buffer;
  SInt16 len = 0, count = 0;
  GrabRec rec{};
  rec.from = e;
  rec.infbuf = newinfstr(100);
  ASSERT_EQ(GetListOfLists(&one, buffer.values, &len, e->entry->tokens[0], e->entry->types[0], &count, &rec, 1, 0),
            1);
  ASSERT_EQ(len, 1);
  ASSERT_EQ(one[0].flags, reference_tok_info);
  // The operand L arrives as a reference whose listDef describes the whole list, still pointing at
  // the entry of L itself.
  EntryRef* view = one[0].result.ref;
  EXPECT_EQ(view->b.type, LIST_REFERENCE);
  EXPECT_EQ(view->entry, list->entry);
  EXPECT_EQ(view->special.listDef.count, 3);
  ASSERT_NE(list->entry->listInfo, nullptr);
  // The list must go back before the second call, which stores its result in the same variable and
  // buffer.
  DoFreeListOfWhatever(one, len, buffer.values);
  // Mode 0 keeps a plain reference.
  ASSERT_EQ(GetListOfLists(&one, buffer.values, &len, e->entry->tokens[0], e->entry->types[0], &count, &rec, 0, 0),
            1);
  EXPECT_EQ(one[0].result.ref->b.type, REG_REFERENCE);
  DoFreeListOfWhatever(one, len, buffer.values);
  tossinfstr(rec.infbuf);
  EXPECT_EQ(messages.count(), 0u);
}

// The view a list operand becomes selects as the list does, its crossing
// modifier included.
TEST_F(EvaluatorTest, AListOperandsViewCarriesTheListsWholeAccess) {
  // Each case gives the list text and the selection expected from it. A number as Access means
  // sequential with that step, so L3 has step 3, and the crossing word Forced appears as amLazy.
  struct Case {
    const char* name;
    const char* list;
    SInt8 access, accessMod;
    SInt16 step;
  } cases[] = {
      {"L1", "a b c", aSeq, amReg, 1},
      {"L2", "a b c\rAccess: Random\rCrossing:> least\r", aRand, amLeast, 1},
      {"L3", "a b c d\rAccess: 3\rCrossing:> Indep\r", aSeq, amIndep, 3},
      {"L4", "a b c\rAccess: rr\rCrossing:> Forced\r", aRRand, amLazy, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EntryRef* list = Entry(c.name, c.list);
    // The names differ from case to case, so each list and its reader get table positions of their
    // own.
    EntryRef* e = Entry((std::string("E") + c.name).c_str(), std::string("ListSize(") + c.name + ")");
    TokenValue* one = nullptr;
    OperandBuffer buffer;
    SInt16 len = 0, count = 0;
    GrabRec rec{};
    rec.from = e;
    rec.infbuf = newinfstr(100);
    ASSERT_EQ(GetListOfLists(&one, buffer.values, &len, e->entry->tokens[0], e->entry->types[0], &count, &rec, 1, 0),
              1);
    ASSERT_EQ(len, 1);
    ASSERT_EQ(one[0].flags, reference_tok_info);
    // This refers into the operand's reference, so it may be used only until the list is released
    // below.
    const ListDefStruct& view = one[0].result.ref->special.listDef;
    ASSERT_NE(list->entry->listInfo, nullptr);
    // Size and offset are compared with the list's own information, so the view must describe the
    // same range of values.
    EXPECT_EQ(view.count, list->entry->listInfo->size);
    EXPECT_EQ(view.offset, list->entry->listInfo->offset);
    EXPECT_EQ(view.access, c.access);
    EXPECT_EQ(view.accessMod, c.accessMod);
    EXPECT_EQ(view.stepSize, c.step);
    DoFreeListOfWhatever(one, len, buffer.values);
    tossinfstr(rec.infbuf);
  }
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace

namespace {

// An entry whose one token is a list of frozen values, as function calls
// by value leave them.
struct FrozenValues {
  char a[2] = "a", b[2] = "b", c[2] = "c";
  TokenValue values[3] = {};
  // The datum, the token array and the entry all point into this same object. It must outlive
  // every read, and a copy would still point into the original.
  TokenListDatum datum{3, values};
  SInt16 types[2] = {tTokenList, 0};
  char* tokens[1] = {reinterpret_cast<char*>(&datum)};
  EntryType entry{};
  FrozenValues() {
    values[0].result.string = a;
    values[1].result.string = b;
    values[2].result.string = c;
    entry.types = types;
    entry.tokens = tokens;
  }
};

TEST_F(EvaluatorTest, FrozenValuesAreDeliveredAndSkippedAsAWhole) {
  FrozenValues frozen;
  EntryRef* ref = MakeEntryRef(&frozen.entry, kSelfRef, nullptr, REG_REFERENCE);
  EXPECT_EQ(ValuesOf(ref), (Strings{"a", "b", "c"}));
  GrabRec rec{};
  rec.from = ref;
  rec.infbuf = newinfstr(100);
  for (SInt16 want = 0; want < 3; want++) {
    SInt16 which = want;
    ASSERT_EQ(FromTokenTypes(frozen.tokens[0], tTokenList, &which, &rec, 0), 1) << want;
    // Pointers are compared here, not texts: the result must be the frozen string itself.
    EXPECT_EQ(rec.result, frozen.values[want].result.string);
  }
  SInt16 which = 5;
  EXPECT_EQ(FromTokenTypes(frozen.tokens[0], tTokenList, &which, &rec, 0), 0);
  // The token holds three values and is skipped as a whole, so 5-3 leaves 2 for the tokens after
  // it.
  EXPECT_EQ(which, 2);
  tossinfstr(rec.infbuf);
}

}  // namespace

namespace {

// The entries of an inherit chain, innermost first (joins walked first
// subtree first).
void ChainEntries(InheritRec* rec, std::vector<EntryType*>& out) {
  for (; rec; rec = rec->next) {
    // A negative keep marks a join of two chains. Both branches are walked by recursion and the
    // function returns, because going on with next would list the first branch twice.
    if (rec->keep < 0) {
      ChainEntries(rec->next, out);
      ChainEntries(JoinSecond(rec), out);
      return;
    }
    // A record without a reference still adds a null, so positions in the result match those in
    // the chain.
    out.push_back(rec->ref ? rec->ref->entry : nullptr);
  }
}

TEST_F(EvaluatorTest, OperandValuesKeepTheirOwnInheritChains) {
  EntryRef* a = Entry("A", "1 2");
  EntryRef* b = Entry("B", "10");
  EntryRef* outer = Entry("X", "x");
  for (const char* text : {"A.*+B.*", "A.*$+B.*"}) {
    EntryRef* e = Entry("E", text);
    for (bool distributed : {false, true}) {
      SInt16 type = e->entry->types[0];
      // Only the local copy of the type is changed, so the compiled entry stays distributed. The
      // comparison guards against taking pDistribute off a type that does not carry it.
      if (!distributed && type > pDistribute) type = static_cast<SInt16>(type - pDistribute);
      TokInfo outerInfo{};
      // X stands for an outer entry through which the evaluation was reached; its chain must
      // appear behind each operand's own entry.
      outerInfo.refs = PreceedInheritsWithRef(nullptr, outer);
      GrabRec rec{};
      rec.from = e;
      rec.infbuf = newinfstr(100);
      rec.info = &outerInfo;
      TokenValue *one = nullptr, *two = nullptr;
      OperandBuffer oneBuffer, twoBuffer;
      SInt16 oneLen = 0, twoLen = 0, count1 = 0, count2 = 0;
      ASSERT_EQ(GetListOfKnowns(&one, &two, oneBuffer.values, twoBuffer.values, &oneLen, &twoLen,
                                e->entry->tokens[0], type, &count1, &count2, &rec, 1, 0),
                1);
      // Distributed, both values of A are fetched; plain, only the first one is. B has a single
      // value either way.
      EXPECT_EQ(oneLen, distributed ? 2 : 1) << text;
      EXPECT_EQ(twoLen, 1) << text;
      for (SInt16 k = 0; k < oneLen; k++) {
        std::vector<EntryType*> chain;
        ChainEntries(one[k].info.refs, chain);
        // Every left value lists A and then X. Finding B here would mean the operands had mixed
        // their chains.
        EXPECT_EQ(chain, (std::vector<EntryType*>{a->entry, outer->entry})) << text << " " << k;
      }
      std::vector<EntryType*> chain;
      ChainEntries(two[0].info.refs, chain);
      EXPECT_EQ(chain, (std::vector<EntryType*>{b->entry, outer->entry})) << text;
      DoFreeListOfWhatever(one, oneLen, oneBuffer.values);
      DoFreeListOfWhatever(two, twoLen, twoBuffer.values);
      // Both operand lists have been released by now. Freeing the test's own chain is what lets
      // the count below reach zero.
      FreeInherit(outerInfo.refs);
      tossinfstr(rec.infbuf);
      EXPECT_EQ(infoAllocCount, 0) << text << (distributed ? " distributed" : "");
    }
  }
}

}  // namespace
