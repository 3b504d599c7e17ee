// The modifying operators ("+=" and the like) write their result into the
// token that gave the first operand's value, through the editing interface,
// so that the write is recorded and can be undone.
#include <string>
#include <vector>

#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/values/OperandGetters.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

struct WriteBackTest : EvaluatorTest {
  static Strings TokensOf(EntryRef* ref) {
    Strings out;
    EntryType* e = ref->entry;
    for (SInt16 i = 0; e->types && e->types[i]; i++) out.push_back(e->tokens[i] ? e->tokens[i] : "<null>");
    return out;
  }
};

TEST_F(WriteBackTest, AModifyingOperatorWritesItsResultIntoTheAddressedToken) {
  struct Case {
    const char* what;
    const char* a;        // the tokens of entry A
    const char* expr;     // the expression read
    Strings values;       // what it gives
    Strings tokensAfter;  // A's tokens afterwards
  };
  const Case cases[] = {
      {"a sum", "5", "A.*+=1", {"6"}, {"6"}},
      {"a difference", "5", "A.*-=2", {"3"}, {"3"}},
      {"a product", "5", "A.**=3", {"15"}, {"15"}},
      {"every value of a reference", "5 10", "A.*+=1", {"6", "11"}, {"6", "11"}},
      {"every combination, one write after the other", "5 10", "A.*+=(1 2)", {"6", "7", "11", "12"},
       {"7", "12"}},
      {"a text result, the old text read again after the first write", "ab", "A.*$+=(x y)", {"abx", "aby"},
       {"aby"}},
      {"an assignment", "5", "A.*=7", {"7"}, {"7"}},
      {"a number asked for as a number is written in fixed notation", "5", "(A.*+=1)*2", {"12"}, {"6.000000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EntryRef* a = Entry("A", c.a);
    scriptOperationsFlag = -1;
    EXPECT_EQ(Values(c.expr), c.values);
    EXPECT_EQ(ConfigErr, 0);
    EXPECT_EQ(TokensOf(a), c.tokensAfter);
    EXPECT_EQ(scriptOperationsFlag, OP_ENTRY_CHANGE);
    EXPECT_EQ(messages.count(), 0u);
    messages.clear();
    TearDown();
    SetUp();
  }
}

TEST_F(WriteBackTest, AWriteBackIsUndoneWithItsChangesRecord) {
  EntryRef* a = Entry("A", "5 10");
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  EXPECT_EQ(Values("A.*+=1"), (Strings{"6", "11"}));
  StopRememberingChanges(changes);
  ASSERT_EQ(TokensOf(a), (Strings{"6", "11"}));
  EXPECT_TRUE(a->entry->types[0] & kTokenReplacedMark) << "the writer is told the token changed";
  ChangesRecord redo = UndoChangesWithRedo(changes);
  EXPECT_EQ(TokensOf(a), (Strings{"5", "10"}));
  UndoChanges(redo);
  EXPECT_EQ(TokensOf(a), (Strings{"6", "11"}));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(WriteBackTest, AnUnchangedResultRecordsNothing) {
  EntryRef* a = Entry("A", "5");
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  char versionBefore = a->entry->version[2];
  EXPECT_EQ(Values("A.*+=0"), Strings{"5"});
  StopRememberingChanges(changes);
  EXPECT_EQ(changes.list->count, 0);
  EXPECT_EQ(a->entry->version[2], versionBefore);
  EXPECT_EQ(TokensOf(a), Strings{"5"});
  DisposeChanges(changes);
}

TEST_F(WriteBackTest, OnlyALiteralTokenTakesAResult) {
  // The first operand's value comes from an expression token of B: it is
  // no literal to set, which the editing interface reports.
  Entry("A", "5");
  EntryRef* b = Entry("B", "A.*+1");
  EXPECT_EQ(Values("B.*+=1"), Strings{"7"});
  EXPECT_EQ(ConfigErr, CantSetTok);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(b->entry->types[0] & kTokenReplacedMark, 0);
  // A computed first operand has no token at all: nothing is said.
  messages.clear();
  ConfigErr = 0;
  EXPECT_EQ(Values("(1+1)+=1"), Strings{"3"});
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
