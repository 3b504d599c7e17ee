// The getters of the token read interface: single values and all values,
// empty entries, long values, numbers read from text, references, carried
// entries, skipping without evaluation, version markers of a read, the
// inherit chain of each value, and cancels during an evaluation.
#include "script/values/TokenRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReadTestSupport.h"
#include "foundations/messages/ErrorRecovery.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/OperandGetters.h"
#include "script/values/ValuePools.h"

namespace {

using Strings = std::vector<std::string>;
using ReadValuesTest = ReadTest;

// An empty entry and a failed read must stay distinguishable: here the array is a real block with
// a count of 0, which the caller still has to release.
TEST_F(ReadValuesTest, EmptyEntryGivesAValidEmptyArrayAndNoSingleValue) {
  Load({"E::\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  SInt16 n = -1;
  VersionMarker* vm = nullptr;
  TokenValue* values = GetToksWithVersions(e, &n, &vm);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(n, 0);
  FreeToks(values, n);
  EXPECT_EQ(tvAlloc, 0);
  ASSERT_NE(vm, nullptr) << "the entry's version is still recorded";
  EXPECT_EQ(SameVersions(vm), 1);
  EditEntry(e);
  EXPECT_EQ(SameVersions(vm), 0);
  ReleaseVersionMarkers(&vm);
  // A single read has no value to give and answers null, but that is no script error.
  EXPECT_EQ(GetATokWithInfoAndVersions(e, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(ConfigErr, 0);
}

TEST_F(ReadValuesTest, SingleValuesAreCountedAcrossTokensAndEndWithNull) {
  Load({"E:: one two three\r"});
  EntryRef* e = Locate("E");
  const char* expected[] = {"one", "two", "three"};
  for (SInt16 i = 0; i < 3; i++) {
    char* text = GetATokWithInfoAndVersions(e, i, nullptr, nullptr);
    ASSERT_NE(text, nullptr) << i;
    // The text lies in a shared buffer, so the next single read overwrites it. A caller who needs
    // it longer must copy it.
    EXPECT_EQ(text, ATokStr);
    EXPECT_STREQ(text, expected[i]);
  }
  EXPECT_EQ(GetATokWithInfoAndVersions(e, 3, nullptr, nullptr), nullptr);
  EXPECT_EQ(ConfigErr, 0) << "beyond the last value is no error";
  EXPECT_EQ(Texts(e), (Strings{"one", "two", "three"}));
}

// The shared buffer takes 499 characters and the closing null, so the last 101 of the 600 letters
// are lost there. Array values have storage of their own and keep them all.
TEST_F(ReadValuesTest, LongValueIsCutInTheBufferAndKeptWholeInArrays) {
  std::string word(600, 'w');
  Load({"E:: " + word + "\r"});
  EntryRef* e = Locate("E");
  char* text = GetATokWithInfoAndVersions(e, 0, nullptr, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), word.substr(0, 499));
  EXPECT_EQ(Texts(e), (Strings{word}));
}

// Leading digits are enough, so "12abc" reads as 12. Text that does not start with a number gives
// the default of -5, as does an attribute that is missing, and a null name reads the entry's own
// tokens.
TEST_F(ReadValuesTest, NumbersAreReadFromTheStartOfTheText) {
  Load({"E:: 7\rRate: 12abc\rName: abc\rNeg: -40\r"});
  EntryRef* e = Locate("E");
  struct Case {
    const char* attr;
    SInt32 expected;
  };
  const Case cases[] = {{"Rate", 12}, {"Name", -5}, {"Missing", -5}, {"Neg", -40}, {nullptr, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(GetAttribNumberWithVersions(e, c.attr, 0, -5, nullptr), c.expected) << (c.attr ? c.attr : "(itself)");
  EXPECT_EQ(GetAttribNumberWithVersions(e, "Rate", 1, -5, nullptr), -5) << "no second value";
  // Without an entry the answer is the default, here 3.
  EXPECT_EQ(GetAttribNumberWithVersions(nullptr, nullptr, 0, 3, nullptr), 3);
  EXPECT_EQ(messages.count(), 0u) << "a missing attribute is no error here";
}

TEST_F(ReadValuesTest, ReadingALaterValueEvaluatesOnlyWhatGivesIt) {
  Load({"Flat:: a b c d e f g h i j\r", "Nested:: L.* z\r", "L:: a b c d e f g h i j\r"});
  // The counter is static because the hook is a plain function pointer, and a lambda with a
  // capture would not convert to one.
  static int evaluations;
  ScriptRunHook = [] { evaluations++; };
  struct Case {
    const char* entry;
    int evaluations;
  };
  // Flat: only the sixth token. Nested: the reference token, its operand
  // and the sixth token of L; the five before it are skipped unevaluated.
  const Case cases[] = {{"Flat", 1}, {"Nested", 3}};
  // Value 5, counted from 0, is "f" in both entries. For Nested it is inside the first token, so z
  // is never reached.
  for (const auto& c : cases) {
    evaluations = 0;
    char* text = GetATokWithInfoAndVersions(Locate(c.entry), 5, nullptr, nullptr);
    ASSERT_NE(text, nullptr) << c.entry;
    EXPECT_STREQ(text, "f") << c.entry;
    EXPECT_EQ(evaluations, c.evaluations) << c.entry;
  }
}

TEST_F(ReadValuesTest, WithoutPoolsAnArrayReadGivesNothingAndSingleValuesStillRead) {
  Load({"E:: a F.*\r", "F:: 1\r"});
  EntryRef* e = Locate("E");
  // The entry is located first and the pools closed after it, so the read meets a loaded script
  // without pools.
  CloseMiscZones();
  SInt16 n = 5;
  VersionMarker* vm = nullptr;
  EXPECT_EQ(GetToksWithVersions(e, &n, &vm), nullptr);
  // The count is set to 0 even though no array comes back, so a loop over it does nothing; 5 was
  // put in to show the change.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(vm, nullptr) << "no marker pool: no markers";
  TokInfo info{};
  char* text = GetATokWithInfoAndVersions(e, 1, &info, &vm);
  // A single value goes to the shared text buffer and needs no value array. It can cross F.*
  // without pools, only without a chain or markers.
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "1");
  EXPECT_EQ(info.refs, nullptr);
  // The fixture closes the pools in TearDown and expects them open.
  InitMiscZones();
}

// The check of the reference comes before any evaluation, so the hook must not run even once.
TEST_F(ReadValuesTest, TokensOfAnInvalidReferenceAreNotRead) {
  Load({"E:: a\r"});
  EntryRef* stale = MakeEntryRef(Locate("E")->entry, kSelfRef, nullptr, REG_REFERENCE);
  stale->b.valid = 0;
  static int evaluations;
  // A static keeps its value if the test is repeated in the same process, so it is set back by
  // hand.
  evaluations = 0;
  ScriptRunHook = [] { evaluations++; };
  GrabRec rec{};
  rec.from = stale;
  SInt16 which = 0;
  // The result 0 means no token was taken.
  EXPECT_EQ(GrabThisTok(stale, &which, &rec, 0), 0);
  EXPECT_EQ(evaluations, 0);
  EXPECT_EQ(ConfigErr, InvalidRef);
  EXPECT_EQ(messages.count(), 1u) << "reported";
}

// A context checked once at the top is checked again below wherever
// something ran in between: a reference made stale by the first evaluation
// step is still reported.
TEST_F(ReadValuesTest, AContextThatGoesStaleDuringAnEvaluationIsReported) {
  struct Case {
    const char* what;
    const char* text;
    size_t reports;  // as often as a check at every level reports it
  };
  const Case cases[] = {
      {"an operator's operands", "E:: 1+2*3\r", 6},
      {"a function's parameters", "E:: Sum(1 2 3)\r", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load({c.text});
    // The test makes this reference invalid, so it uses one of its own, and a fresh one for each
    // case.
    EntryRef* ref = MakeEntryRef(Locate("E")->entry, kSelfRef, nullptr, REG_REFERENCE);
    static EntryRef* going;
    static int steps;
    going = ref;
    steps = 0;
    ScriptRunHook = [] {
      // Only the first step makes the reference stale. The check at the top has passed by then, so
      // the reports come from the levels below.
      if (++steps == 1) going->b.valid = 0;
    };
    Texts(ref);
    EXPECT_EQ(ConfigErr, InvalidRef);
    EXPECT_EQ(messages.count(), c.reports);
    // The remembered check is good for one evaluation only. Left in place, it could let a later
    // one skip its own check of the same reference.
    EXPECT_EQ(evalFromChecked, nullptr) << "no check is left over for a later evaluation";
    ScriptRunHook = nullptr;
    messages.clear();
  }
}

// A context that fails its check is reported by every level that checks
// it, with nothing run between the levels; a check is taken on from the
// level above only when it passed.
TEST_F(ReadValuesTest, AContextInvalidFromTheStartIsReportedByEveryLevel) {
  struct Case {
    const char* what;
    const char* text;
    size_t reports;
  };
  // The operator and function cases here have one report more than the same texts above, 7 against
  // 6 and 5 against 4, because the check at the top now fails as well.
  const Case cases[] = {
      {"an operator's operands", "E:: 1+2*3\r", 7},
      {"a text operator's operands", "E:: a$+b\r", 4},
      {"a function's parameters", "E:: Sum(1 2 3)\r", 5},
      {"an entry's values", "E:: F.*\rF:: 1 2\r", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load({c.text});
    EntryType* entry = Locate("E")->entry;
    EntryRef* stale = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
    // The reference is invalid before the evaluator is called, and the evaluator is called
    // directly with a hand-made record, so no getter can turn it away first.
    stale->b.valid = 0;
    GrabRec rec{};
    rec.from = stale;
    // The evaluator writes its text into this buffer, which the test owns and must toss itself.
    rec.infbuf = newinfstr(100);
    SInt16 which = 0;
    FromTokenTypes(entry->tokens[0], entry->types[0], &which, &rec, 0);
    EXPECT_NE(ConfigErr, 0);
    EXPECT_EQ(messages.count(), c.reports);
    EXPECT_EQ(operandFromChecked, nullptr) << "no check is left over for a later fetch";
    // An evaluation can leave an address record behind in rec, and it then falls to the caller to
    // release it.
    if (rec.address) TokAddrFree(rec.address);
    tossinfstr(rec.infbuf);
    messages.clear();
  }
}

TEST_F(ReadValuesTest, EditRequestsRecordWhereTheValueOrTheNextTokenIs) {
  Load({"E:: a b c\r"});
  EntryRef* e = Locate("E");
  struct Case {
    UInt8 spec;
    SInt16 which;
    SInt16 index;  // -1: nothing recorded
  };
  // E has values 0 to 2. A found-address request records index 1 for value 1 and nothing for 5. An
  // append request works the other way round: past the end, at 3, it records 32767, and at the
  // existing value 1 nothing.
  const Case cases[] = {{kSpecFoundAddress, 1, 1}, {kSpecFoundAddress, 5, -1}, {kSpecAppendAddress, 3, 32767},
                        {kSpecAppendAddress, 1, -1}, {kSpecText, 1, -1}};
  for (const auto& c : cases) {
    // The record is cleared for each case, or one left by the case before would pass for a result.
    addTokAddress = TokAddrRec{};
    // The request is made through the shared flags just before the read. The read uses it up, so
    // it holds for one call only.
    ssf->specFlag = c.spec;
    GetATokWithInfoAndVersions(e, c.which, nullptr, nullptr);
    EXPECT_EQ(ssf->specFlag, 0);
    if (c.index < 0) {
      EXPECT_EQ(addTokAddress.from, nullptr) << int{c.spec} << " " << c.which;
    } else {
      EXPECT_TRUE(ReferenceSameEntry(addTokAddress.from, e)) << int{c.spec} << " " << c.which;
      EXPECT_EQ(addTokAddress.index, c.index) << int{c.spec} << " " << c.which;
    }
  }
  // The global record may not go on pointing to an entry that TearDown frees.
  addTokAddress = TokAddrRec{};
}

// Both calls read the same two tokens. The first wants references only and looks the name A up;
// the second leaves the name as text and reports a reference only for `this`, which is one
// already.
TEST_F(ReadValuesTest, ReferenceRequestsTurnNamesOrOnlyFoundReferencesIntoEntries) {
  Load({"E:: A this\r", "A:: 1\r"});
  EntryRef* e = Locate("E");
  EntryRef* a = Locate("A");
  SInt16 n = 0;
  TokenValue* refs = GetRefsWithVersions(e, &n, nullptr);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(refs[0].flags, reference_tok_info);
  EXPECT_TRUE(ReferenceSameEntry(refs[0].result.ref, a)) << "a name is looked up";
  EXPECT_TRUE(ReferenceSameEntry(refs[1].result.ref, e));
  FreeToks(refs, n);
  TokenValue* mixed = GetToksAndRefsWithVersions(e, &n, nullptr);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(mixed[0].flags, string_tok_info) << "a name stays text";
  EXPECT_STREQ(mixed[0].result.string, "A");
  EXPECT_EQ(mixed[1].flags, reference_tok_info);
  EXPECT_TRUE(ReferenceSameEntry(mixed[1].result.ref, e));
  FreeToks(mixed, n);
  EXPECT_EQ(tvAlloc, 0);
}

// The returned pointer is a string or an EntryRef depending on the kind, 0 for text and 2 for a
// reference, so the caller must look at the kind before using it.
TEST_F(ReadValuesTest, WhicheverKindAsksTheValueWhatItIs) {
  Load({"E:: F this\r", "F:: 1\r"});
  EntryRef* e = Locate("E");
  SInt16 kind = -1;
  // The kind starts at -1 each time, so that an answer of 0 is known to have been written by the
  // call.
  void* first = GetATokOrRefWithInfoAndVersions(e, 0, &kind, nullptr, nullptr);
  EXPECT_EQ(kind, 0) << "a literal name is text";
  EXPECT_EQ(first, static_cast<void*>(ATokStr));
  EXPECT_STREQ(ATokStr, "F");
  kind = -1;
  void* second = GetATokOrRefWithInfoAndVersions(e, 1, &kind, nullptr, nullptr);
  EXPECT_EQ(kind, 2) << "the this keyword is delivered as a reference";
  EXPECT_TRUE(ReferenceSameEntry(static_cast<EntryRef*>(second), e));
  // The same token "F" that was text above is looked up when a reference is asked for.
  EntryRef* f = GetAReferenceWithInfoAndVersions(e, 0, nullptr, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(ReferenceSameEntry(f, Locate("F")));
}

TEST_F(ReadValuesTest, ReferencesToMissingEntriesStopTheReadAndAreReported) {
  Load({"E:: A Nope B\r", "A:: 1\r", "B:: 2\r"});
  EntryRef* e = Locate("E");
  SInt16 n = -1;
  TokenValue* refs = GetRefsWithVersions(e, &n, nullptr);
  EXPECT_EQ(ConfigErr, RefFailed);
  // The read stops at Nope, so A is kept and B is not tried, although it exists.
  ASSERT_EQ(n, 1) << "the values before the failure";
  EXPECT_EQ(refs[0].flags, reference_tok_info);
  EXPECT_TRUE(ReferenceSameEntry(refs[0].result.ref, Locate("A")));
  FreeToks(refs, n);
  EXPECT_EQ(infoAllocCount, 0) << "the failed value's chain went too";
  ASSERT_EQ(messages.count(), 1u);
  // The text is the fixture's "Entry %s not found, named in %s", filled with the missing name and
  // the quoted name of the entry that uses it.
  EXPECT_EQ(messages.last().text, "Entry Nope not found, named in \"E\"");

  messages.clear();
  // This bit silences the message only: the read fails in the same way and ConfigErr is still set.
  flagMask[0] |= kQuietEntryNotFound;
  EXPECT_EQ(GetAReferenceWithInfoAndVersions(e, 1, nullptr, nullptr), nullptr);
  // The mask is shared, so the bit is taken out again before anything else can rely on the
  // message.
  flagMask[0] &= static_cast<unsigned char>(~kQuietEntryNotFound);
  EXPECT_EQ(ConfigErr, RefFailed);
  EXPECT_EQ(messages.count(), 0u) << "masked";
}

// The user cancels the message about the missing entry: the read hands
// back the values completed before it, none half made, and keeps no
// inherit record, however often it is done. The cancel ends in the read's
// own shelter: the script is read again afterwards, and a record of the
// caller's stack is neither run nor lost.
TEST_F(ReadValuesTest, ACancelFromTheMissingEntryMessageKeepsOnlyTheValuesBeforeIt) {
  Load({"E:: A Nope B\r", "A:: 1\r", "B:: 2\r"});
  EntryRef* e = Locate("E");
  static int callerRecordRan;
  callerRecordRan = 0;
  // A cancel that went past the read's own shelter would run this record of the caller and raise
  // the counter.
  PushCancelProc([](LogicalAddress) { callerRecordRan++; }, nullptr);
  const SInt16 callerRecords = CancelProcList->count;
  messages.setOnMessage([] { DoCancelStack(); });
  // The read is done three times because state left by one cancel, such as a suspended script or a
  // leftover shelter, would show in the next round.
  for (int round = 0; round < 3; round++) {
    SInt16 n = -1;
    TokenValue* refs = GetRefsWithVersions(e, &n, nullptr);
    ASSERT_EQ(n, 1) << round;
    EXPECT_EQ(refs[0].flags, reference_tok_info);
    EXPECT_TRUE(ReferenceSameEntry(refs[0].result.ref, Locate("A")));
    FreeToks(refs, n);
    EXPECT_EQ(infoAllocCount, 0) << round;
    EXPECT_EQ(tvAlloc, 0) << round;
    EXPECT_EQ(ScriptReadSuspended, 0) << round;
    EXPECT_EQ(shellStackDepth, 0) << round;
    EXPECT_EQ(CancelProcList->count, callerRecords) << round;
  }
  // The hook is taken out once the rounds are over, so that no later message starts a cancel.
  messages.setOnMessage(nullptr);
  // One message for each round shows that the script was really read again each time and not just
  // skipped.
  EXPECT_EQ(messages.count(), 3u);
  EXPECT_EQ(callerRecordRan, 0);
  // This takes the caller's record off the stack without running it, which leaves the stack as the
  // test found it.
  PopCancelProc();
}

// Every value carries the path that led to it, so an editor of values 1 and 2 can be sent to F
// although the read was asked for E.
TEST_F(ReadValuesTest, ValuesOfAReferencedEntryCarryTheirInheritChain) {
  Load({"E:: x F.*\r", "F:: 1 2\r"});
  EntryRef* e = Locate("E");
  EntryRef* f = Locate("F");
  SInt16 n = 0;
  VersionMarker* vm = nullptr;
  TokenValue* values = GetToksWithVersions(e, &n, &vm);
  // x comes from E itself, and F.* adds two values, which makes 3.
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(values[0].result.string, "x");
  EXPECT_STREQ(values[2].result.string, "2");
  // Innermost first: F gave the value, E led there.
  ASSERT_NE(values[1].info.refs, nullptr);
  EXPECT_TRUE(ReferenceSameEntry(GetActualLocationFromInherit(values[1].info.refs), f));
  InheritRec* chain = values[1].info.refs;
  SInt16 leaves = 0;
  bool sawE = false;
  for (InheritRec* r = chain; r; r = r->keep < 0 ? nullptr : r->next) {
    leaves++;
    if (ReferenceSameEntry(r->ref, e)) sawE = true;
  }
  EXPECT_TRUE(sawE);
  EXPECT_GE(leaves, 2);
  ASSERT_NE(values[0].info.refs, nullptr);
  // x stands in E directly, so E is at the front of its chain.
  EXPECT_TRUE(ReferenceSameEntry(values[0].info.refs->ref, e));
  EXPECT_EQ(values[0].info.isLiteral, 1);
  FreeToks(values, n);

  EXPECT_EQ(SameVersions(vm), 1);
  EditEntry(f);
  EXPECT_EQ(SameVersions(vm), 0) << "the read entered F, so an edit of F makes it stale";
  ReleaseVersionMarkers(&vm);
  EXPECT_EQ(infoAllocCount, 0) << "every chain went with its value";
  EXPECT_EQ(markAllocCount, 0);
}

TEST_F(ReadValuesTest, SingleValueInfoHoldsTheChainUntilTheCallerFreesIt) {
  Load({"E:: F.*\r", "F:: 1 2\r"});
  EntryRef* e = Locate("E");
  TokInfo info{};
  // F.* is the only token, so value 1 is the second value of F and not a second token of E.
  char* text = GetATokWithInfoAndVersions(e, 1, &info, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "2");
  ASSERT_NE(info.refs, nullptr);
  EXPECT_TRUE(ReferenceSameEntry(GetActualLocation(&info), Locate("F")));
  // With a non-null info the caller gets a share of the chain and must release it, or the records
  // stay in the pool.
  FreeTokInfo(&info);
  EXPECT_EQ(infoAllocCount, 0);
  TokInfo none{};
  EXPECT_EQ(GetATokWithInfoAndVersions(e, 9, &none, nullptr), nullptr);
  EXPECT_EQ(none.refs, nullptr) << "no value: no chain";
  EXPECT_EQ(infoAllocCount, 0);
}

// A temporary entry is parsed from text and can carry another entry. Its own tokens come first,
// then the carried ones, and attributes it does not have are looked up in the carried entry.
TEST_F(ReadValuesTest, TemporaryEntryReadsItsOwnTokensThenTheCarriedOnes) {
  Load({"E:: a b\rRate: 4\r"});
  EntryRef* e = Locate("E");
  // MakeTempEntry takes a char* and not a const one, so the definition is passed in a writable
  // array.
  char def[] = "x y";
  EntryRef* temp = MakeTempEntry(def, e);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->b.type, INLINE_REFERENCE);
  EXPECT_EQ(temp->dispose, 1);
  EXPECT_EQ(inlineAllocCount, 1);
  EXPECT_EQ(Texts(temp), (Strings{"x", "y", "a", "b"}));
  EXPECT_EQ(CountTokensWithVersions(temp, nullptr), 4);
  EXPECT_EQ(GetAttribNumberWithVersions(temp, "Rate", 0, 0, nullptr), 4) << "lookups reach the carried entry";
  // The open parenthesis is never closed, so the text does not parse and no entry comes back.
  char bad[] = "(x";
  EXPECT_EQ(MakeTempEntry(bad, nullptr), nullptr);
  EXPECT_EQ(inlineAllocCount, 1) << "a failed parse gives its block back";
}

TEST_F(ReadValuesTest, GettersPutBackTheSharedStateTheyChange) {
  Load({"E:: a F.*\r", "F:: 1\r"});
  EntryRef* e = Locate("E");
  // The collection is put in a known state first, because the test compares against it after the
  // reads.
  gf.collectVersionMarkers = 0;
  gf.versionMarkers = nullptr;
  VersionMarker* vm = nullptr;
  Texts(e, &vm);
  // The second read gets the markers of the first in vm, and the one release below has to be
  // enough for both.
  GetATokWithInfoAndVersions(e, 1, nullptr, &vm);
  EXPECT_EQ(gf.collectVersionMarkers, 0);
  EXPECT_EQ(gf.versionMarkers, nullptr);
  EXPECT_EQ(ssf->specFlag, 0);
  EXPECT_EQ(ssf->getAllFlag, 0);
  EXPECT_EQ(flagRecList->count, 0);
  ReleaseVersionMarkers(&vm);
  EXPECT_EQ(markAllocCount, 0);
  // Each scratch list that was borrowed for a read must be back in its slot, or the slots would
  // run out and later reads would need lists of their own.
  for (const auto& slot : quickAvailLists) EXPECT_EQ(slot.used, 0);
}

// The caller asks for a heap array, but the arrays used during the evaluation are returned to the
// pool and so must come from it. The getter therefore has to switch the flag off for the
// evaluation and on again for the result.
TEST_F(ReadValuesTest, SkipFlagLetsOnlyTheFinalArrayComeFromTheHeap) {
  Load({"E:: a F.*\r", "F:: 1 2\r"});
  EntryRef* e = Locate("E");
  g_bSkipTvAlloc = 1;
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(e, &n, nullptr);
  EXPECT_EQ(g_bSkipTvAlloc, 1) << "put back for the caller";
  g_bSkipTvAlloc = 0;
  ASSERT_EQ(n, 3);
  EXPECT_FALSE(ExpZoneContains(tokenValues, values));
  EXPECT_EQ(tvAlloc, 0) << "nothing of the evaluation is left in the pool";
  // The items go first, since they are found through the array, and the block itself then goes to
  // free() because it is not the pool's.
  FreeTokItems(values, n);  // what the values own, then the heap block
  std::free(TVHeapBlock(values));
}

// An attribute holds at most 32,767 tokens; every one of them reads, also
// through a reference, and what a full read has no room for is left out.
TEST_F(ReadValuesTest, TheMostTokensAnAttributeHoldsAllRead) {
  // The values are numbered so that the first and the last can be told apart: index 32766 must be
  // v32767.
  std::string e = "E::";
  for (int i = 1; i <= 32767; ++i) e += " v" + std::to_string(i);
  // G asks for 32,768 values, one more than a count can hold, so z is the one left out.
  Load({e + "\r", "G:: E.* z\r"});
  for (const char* name : {"E", "G"}) {
    SCOPED_TRACE(name);
    SInt16 n = 0;
    VersionMarker* vm = nullptr;
    TokenValue* values = GetToksWithVersions(Locate(name), &n, &vm);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(n, 32767);
    EXPECT_STREQ(values[0].result.string, "v1");
    EXPECT_STREQ(values[32766].result.string, "v32767");
    FreeToks(values, n);
    ReleaseVersionMarkers(&vm);
    EXPECT_EQ(tvAlloc, 0);
  }
}

// A function's operand collects the same way.
TEST_F(ReadValuesTest, AFunctionOperandCollectsTheMostTokens) {
  std::string e = "E::";
  for (int i = 1; i <= 32767; ++i) e += " 1";
  // The sum of 32,767 ones equals the number of tokens read, so a lost token would show. In T the
  // operand is already full when 5 comes, so the sum stays 32767 and does not become 32772.
  Load({e + "\r", "S:: Sum(E.*)\r", "T:: Sum(E.* 5)\r"});
  for (const char* name : {"S", "T"}) {
    SCOPED_TRACE(name);
    char* text = GetATokWithInfoAndVersions(Locate(name), 0, nullptr, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "32767");
  }
  EXPECT_EQ(tvAlloc, 0);
}

// With no shelter around it the getter has to catch the cancel itself. An array read returns the
// values finished so far, and a single read returns null.
TEST_F(ReadValuesTest, CancelAtTopLevelGivesNoValueOrTheValuesBeforeIt) {
  Load({"E:: a b c d\r"});
  EntryRef* e = Locate("E");
  ASSERT_EQ(shellStackDepth, 0);
  ScriptRunHook = [] {
    static int calls = 0;
    // The third evaluation is cancelled, so a and b are complete and n is 2. The counter goes back
    // to 0 for a repeated run of the test.
    if (++calls == 3) {
      calls = 0;
      DoCancelStack();
    }
  };
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(e, &n, nullptr);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(n, 2);
  FreeToks(values, n);
  // Now the very first evaluation is cancelled, before any value exists.
  ScriptRunHook = [] { DoCancelStack(); };
  TokInfo info{};
  VersionMarker* vm = nullptr;
  EXPECT_EQ(GetATokWithInfoAndVersions(e, 0, &info, &vm), nullptr);
  // The caller gets no chain for a value that was not delivered, so there is nothing to free.
  EXPECT_EQ(info.refs, nullptr);
  ScriptRunHook = nullptr;
  EXPECT_EQ(gf.collectVersionMarkers, 0);
  // vm may or may not hold markers after a cancel, and this release accepts both.
  ReleaseVersionMarkers(&vm);
  EXPECT_EQ(markAllocCount, 0);
  EXPECT_EQ(shellStackDepth, 0);
  EXPECT_EQ(infoAllocCount, 0);
  EXPECT_EQ(tvAlloc, 0);
  EXPECT_EQ(ssf->getAllFlag, 0);
}

// A count cancelled with no shelter around it ends there, with the request
// flags, the saved flags and the marker collection as they were; the
// cancel comes while the operand of "A.*" is read under request flags of
// its own.
TEST_F(ReadValuesTest, CancelAtTopLevelEndsACountAndPutsTheFlagsBack) {
  Load({"E:: a A.* b\r", "A:: 1 2\r"});
  EntryRef* e = Locate("E");
  ASSERT_EQ(shellStackDepth, 0);
  ScriptRunHook = [] {
    static int calls = 0;
    if (++calls == 2) {
      calls = 0;
      DoCancelStack();
    }
  };
  VersionMarker* vm = nullptr;
  // The result is not looked at, since a cancelled count is not a total; what matters is the state
  // it leaves.
  CountTokensWithVersions(e, &vm);
  ScriptRunHook = nullptr;
  // The four fields are combined so that one left set anywhere makes the result non-zero.
  EXPECT_EQ(ssf->specFlag | ssf->getAllFlag | ssf->getNumber | ssf->getAddress, 0);
  EXPECT_EQ(flagRecList->count, 0);
  EXPECT_EQ(gf.collectVersionMarkers, 0);
  ReleaseVersionMarkers(&vm);
  EXPECT_EQ(markAllocCount, 0);
  EXPECT_EQ(shellStackDepth, 0);
  // a, the two values of A and b make 4. A full count right afterwards also shows that reading is
  // not still suspended.
  EXPECT_EQ(CountTokensWithVersions(e, nullptr), 4) << "the next count is whole";
}

// With an outer shelter open the getter does not end the cancel: it cleans up its own state and
// lets the cancel go on to the caller as a ShelterEscape.
TEST_F(ReadValuesTest, CancelInsideAnOuterShelterUnwindsAndResetsTheFlags) {
  Load({"E:: a b c\r"});
  EntryRef* e = Locate("E");
  ScriptRunHook = [] { DoCancelStack(); };
  SaveFlag();  // an outer request that the cancel must not leave behind
  bool cancelled = false;
  // Every InitShelter needs one KillShelter on whichever path is taken, with the status telling
  // how the section ended.
  InitShelter();
  try {
    SInt16 n = 0;
    GetToksWithVersions(e, &n, nullptr);
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    // The shelter is closed here as cancelled, because the exception skipped the normal close at
    // the end of the try block.
    KillShelter(SHELTER_CANCELED);
    cancelled = true;
  }
  // The hook is taken out before the checks, so that nothing they or the teardown run can cancel
  // again.
  ScriptRunHook = nullptr;
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(flagRecList->count, 0) << "the saved flags went with the cancel";
  EXPECT_EQ(ssf->getAllFlag, 0);
  EXPECT_EQ(tvAlloc, 0);
  for (const auto& slot : quickAvailLists) EXPECT_EQ(slot.used, 0) << "the scratch list came back";
}

}  // namespace
