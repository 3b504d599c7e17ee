// The factor windows' value arrays: read from the general heap whatever
// the allocator flag says when reading starts, and released whole by
// their owner, leaving the script's token-value pool as it was.
#include "builder_factors/factor/FactorTokens.h"

#include "builder_factors/factor/FactorFixture.h"
#include "script/values/ValuePools.h"

namespace {

using namespace factor_test;

TEST_F(FactorTest, ValueArraysLeaveThePoolAsTheyFoundIt) {
  OpenLines({"F::", "\tColor: red green 3"});
  for (Boolean flag : {Boolean{0}, Boolean{1}}) {
    SCOPED_TRACE(static_cast<int>(flag));
    g_bSkipTvAlloc = flag;
    const SInt16 inPool = tvAlloc;
    {
      factor_window::FactorTokens toks;
      toks.Read(Ref("F>>Color"), nullptr);
      EXPECT_EQ(g_bSkipTvAlloc, flag) << "the caller's flag is given back";
      ASSERT_EQ(toks.Count(), 3);
      EXPECT_EQ(toks.Text(0), "red");
      EXPECT_EQ(toks.Text(2), "3");
      EXPECT_EQ(toks.Text(3), "");
      EXPECT_EQ(tvAlloc, inPool) << "the array is not the pool's";
      toks.Read(Ref("F>>Color"), nullptr);  // a second read releases the first
      EXPECT_EQ(toks.Count(), 3);
    }
    EXPECT_EQ(tvAlloc, inPool);
    g_bSkipTvAlloc = 0;
  }
}

}  // namespace
