// Random expressions of the built operators, functions, entries and
// literals, read every way a getter reads: nothing crashes, and every
// pool block and scratch list is given back.
#include "script/values/evaluator/EvaluatorTestSupport.h"

#include <random>
#include "platform/files/FileChooser.h"

namespace {

// Builds random expressions from the tables below, compiles them and reads each one through the
// list getter in three modes, the single-value getter and the counter. Results are not compared
// with expected values. What counts is that after each compiled round the pool counters,
// evaluation depth, scratch lists and mode flags are back at zero. Checking inside the loop ties a
// leak to the expression that caused it, which the failure message prints.
const char* const kAtoms[] = {"0", "1", "7", "2.5", "-3", "abc", "\"\"", "x:y", "A", "B", "C", "Nowhere",
                              "this", "owner", "\xB9", "true", "false", "10000000000"};
const char* const kBinary[] = {"+", "-", "*", "/", "//", "%", "$+", "-$", "$-", "==", "!=", "<", ">=",
                               "&&", "||", "->", ">>", "+=", "`"};
const char* const kPrefix[] = {"!", "$", "^", "@"};
const char* const kFunctions[] = {"Sum", "Product", "Strlen", "NthChar", "And", "Or", "Sin", "Log",
                                  "Strcat", "StripFrontChars", "ValidRef", "Power", "Div", "GetToks",
                                  "FileRef", "Shuffle"};

std::string RandomExpression(std::mt19937& rng, int depth) {
  auto pick = [&](auto& table) { return std::string(table[rng() % std::size(table)]); };
  // Each recursive call passes a smaller depth, so the text ends in atoms here at the latest.
  if (depth <= 0) return pick(kAtoms);
  switch (rng() % 6) {
    case 0: return pick(kAtoms);
    case 1: return RandomExpression(rng, depth - 1) + pick(kBinary) + RandomExpression(rng, depth - 1);
    case 2: return pick(kPrefix) + RandomExpression(rng, depth - 1);
    case 3: return RandomExpression(rng, depth - 1) + ".*";
    case 4: {
      std::string call = pick(kFunctions) + "(";
      // Zero to three arguments are drawn, so calls with none, or too few for the function, occur
      // as well.
      for (unsigned n = rng() % 4; n > 0; n--) call += RandomExpression(rng, depth - 1) + " ";
      return call + ")";
    }
    default: return "(" + RandomExpression(rng, depth - 1) + ")";
  }
}

TEST_F(EvaluatorTest, RandomExpressionsGiveEverythingBack) {
  ScriptedFileChooser cancels;  // nothing queued: a file prompt is cancelled
  ScopedFileChooser asked(&cancels);
  Entry("A", "1 2 3\rColor: red\rSize: 4 5");
  // B takes values from A, so reading B goes through a second entry.
  Entry("B", "A.* b\rColor: A->Size");
  Entry("C", "1 2 3 4 5 6 7 8 9 10 11");
  std::mt19937 rng(20261226);
  int compiled = 0, withValues = 0;
  for (int round = 0; round < 1500; round++) {
    std::string text = RandomExpression(rng, 4) + " " + RandomExpression(rng, 3);
    EntryType* entry = EntryAlloc("R");
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    // Many random texts do not compile. Their entry is released and the round skipped, which is
    // why compiled rounds are counted separately.
    if (!MakeEntry(entry, buffer.data(), -1, 0)) {
      FreeEntry(entry, 1);
      continue;
    }
    compiled++;
    // The reference gets an owner entry because the atoms include the word owner.
    EntryRef* owner = Entry("O", "`x 1");
    EntryRef* ref = MakeEntryRef(entry, kSelfRef, owner, REG_REFERENCE);
    for (SInt16 getRefs : {0, 8, 16}) {
      SInt16 n = 0;
      VersionMarker* vm = nullptr;
      TokenValue* values = GetToksOrRefsWithVersions(ref, &n, &vm, getRefs);
      if (getRefs == 0 && n > 0) withValues++;
      FreeToks(values, n);
      FreeVersionMarkers(vm);
    }
    TokInfo info{};
    VersionMarker* vm = nullptr;
    // The index runs from 0 to 2 whatever the number of values, so reads past the last value are
    // covered too.
    GetATokWithInfoAndVersions(ref, static_cast<SInt16>(rng() % 3), &info, &vm);
    FreeTokInfo(&info);
    FreeVersionMarkers(vm);
    CountTokensWithVersions(ref, nullptr);
    // This entry is not in the fixture's list, so the test frees it, and does so before the
    // counters are checked, since an entry can hold pool blocks itself.
    FreeEntry(entry, 1);
    ASSERT_EQ(tvAlloc, 0) << text;
    ASSERT_EQ(infoAllocCount, 0) << text;
    ASSERT_EQ(markAllocCount, 0) << text;
    ASSERT_EQ(addrAllocCount, 0) << text;
    ASSERT_EQ(EvalDepth(), 0) << text;
    for (const ListAvailStruct& slot : quickAvailLists) ASSERT_EQ(slot.used, 0) << text;
    // Joining the four flags with | lets one comparison catch any of them left set.
    ASSERT_EQ(ssf->specFlag | ssf->getAllFlag | ssf->getNumber | ssf->getAddress, 0) << text;
    messages.clear();
  }
  // The mix reaches the operations, not only the compiler's errors.
  EXPECT_GT(compiled, 1000);
  // The floors are out of 1500 rounds. Without them a generator yielding mostly rejected or empty
  // expressions would still pass.
  EXPECT_GT(withValues, 500);
}

}  // namespace
