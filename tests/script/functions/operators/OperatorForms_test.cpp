// Codes that an operator row shares with a function row: the operator's
// record holds its operands and no end element, the function's is a
// parameter list. Each form gives what the function gives, and each record
// is read only within its own bytes: the tests move a record into a heap
// block of exactly its size, where the sanitizer sees any read past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "script/functions/operators/OperatorsTestSupport.h"
#include "script/read/ConfigOperators.h"
#include "script/read/datafiles/DataFolderFixture.h"
#include "script/values/TokenRead.h"

namespace {

using OperatorFormsTest = WithDataFolder<OperatorsTest>;

// The first token's record of `ref`, moved to a heap block of `bytes` for
// the life of this object.
class MovedRecord {
 public:
  MovedRecord(EntryRef* ref, size_t bytes)
      : slot_(&ref->entry->tokens[0]), original_(*slot_), copy_(new char[bytes]) {
    std::memcpy(copy_.get(), original_, bytes);
    *slot_ = copy_.get();
  }
  ~MovedRecord() { *slot_ = original_; }
  MovedRecord(const MovedRecord&) = delete;
  MovedRecord& operator=(const MovedRecord&) = delete;

 private:
  char** slot_;
  char* original_;
  std::unique_ptr<char[]> copy_;
};

// Every value of `ref`, references kept; a reference shows as its own
// values in brackets.
std::string Shown(EntryRef* ref) {
  SInt16 n = 0;
  TokenValue* values = GetToksAndRefsWithVersions(ref, &n, nullptr);
  std::string out;
  for (SInt16 i = 0; i < n; i++) {
    if (!out.empty()) out += " ";
    if (values[i].flags == reference_tok_info) {
      std::string inner;
      SInt16 m = 0;
      TokenValue* items = GetToksWithVersions(values[i].result.ref, &m, nullptr);
      for (SInt16 k = 0; k < m; k++) inner += (k ? " " : "") + std::string(items[k].result.string);
      FreeToks(items, m);
      out += "[" + inner + "]";
    } else {
      out += values[i].result.string ? values[i].result.string : "?";
    }
  }
  FreeToks(values, n);
  return out;
}

SInt16 CodeOf(SInt16 type) {
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask & ~kCompoundAssignMark);
  return code > pDistribute ? static_cast<SInt16>(code - pDistribute) : code;
}

bool FunctionShares(SInt16 code) {
  for (SInt16 f = 0; f < kFunctionCount; f++)
    if (funcCodes[f] == code) return true;
  return false;
}

TEST_F(OperatorFormsTest, EveryOperatorRowThatAFunctionSharesGivesWhatTheFunctionGives) {
  Write("data/w.txt", "alpha two");
  Entry("V", "a b c d e f");
  Entry("Halves", "one two");
  const struct {
    SInt16 code;
    const char* operatorForm;
    const char* functionForm;
    const char* values;
  } cases[] = {
      {tIntDiv, "7 // 2", "Div(7 2)", "3"},
      {tStripfront, "abc -$ 1", "StripFrontChars(abc 1)", "c"},
      {tStripend, "abc $- 1", "StripEndChars(abc 1)", "ab"},
      {tLength, "$abc", "Strlen(abc)", "3"},
      {tMap, "V | Halves", "Map(V Halves)", "[a b c]"},
      {tFileRef, "f^{:data:w.txt}", "FileRef({:data:w.txt})", "[alpha two]"},
  };
  int shared = 0;
  for (SInt16 row = 0; row < kOperatorCount; row++) {
    SInt16 code = opCodes[row];
    if (!FunctionShares(code)) continue;
    shared++;
    const auto* c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& k) { return k.code == code; });
    if (c == std::end(cases)) {
      ADD_FAILURE() << "operator row " << row << " shares code " << code << " with a function and has no case";
      continue;
    }
    SCOPED_TRACE(c->operatorForm);
    messages.clear();
    EntryRef* op = Entry("Op", c->operatorForm);
    ASSERT_EQ(CodeOf(op->entry->types[0]), code);
    EXPECT_EQ(Shown(op), c->values);
    EXPECT_EQ(Shown(Entry("Fn", c->functionForm)), c->values);
    size_t bytes = row == kRowFileRef            ? sizeof(FileRefOpType)
                   : opType[row] == optype_bin ? sizeof(BinaryOpType)
                                               : sizeof(UnaryOpType);
    {
      MovedRecord moved(op, bytes);
      EXPECT_EQ(Shown(op), c->values) << "read from its own bytes";
    }
    EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
  }
  EXPECT_EQ(shared, static_cast<int>(std::size(cases)));
}

// A function of two operands is compiled as a parameter list, which ends
// before its second operand when it has fewer than two parameters.
TEST_F(OperatorFormsTest, AFunctionOfTwoOperandsReadsNoFurtherThanItsParameterList) {
  int functions = 0;
  for (SInt16 f = 0; f < kFunctionCount; f++) {
    if (funcType[f] != optype_bin) continue;
    functions++;
    for (const char* params : {"()", "(7)"}) {
      std::string call = std::string(funcs[f]) + params;
      SCOPED_TRACE(call);
      EntryRef* e = Entry("E", call);
      ASSERT_EQ(CodeOf(e->entry->types[0]), funcCodes[f]);
      size_t elements = params[1] == ')' ? 1 : 2;
      MovedRecord moved(e, elements * sizeof(UnaryOpType));
      EXPECT_EQ(Shown(e), "");
    }
  }
  EXPECT_EQ(functions, 5);
}

// Releasing a record frees every operand it holds, whichever form it was
// compiled from: an operator's record its one or two, a parameter list
// every parameter, however many a function of that code usually takes.
TEST_F(OperatorFormsTest, ReleasingAnEntryGivesBackEveryParameterOfEitherForm) {
  const char* texts[] = {
      "Map(a b c)", "Strlen(a b)", "FileRef(a b)", "Div(7 2 9)", "StripEndChars(abc 1 2 3)",
      "a | b", "$a", "f^a", "Map(a Strlen(b c d) FileRef(e f) $g)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const int before = zone.AllocatedBlocks();
    EntryType* entry = EntryAlloc("E");
    std::string copy(text);
    ASSERT_EQ(MakeEntry(entry, copy.data(), -1, 0), entry);
    EXPECT_GT(zone.AllocatedBlocks(), before);
    FreeEntry(entry, 1);
    EXPECT_EQ(zone.AllocatedBlocks(), before);
  }
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
