// A dialog's reference value: its owner keeps a pointer to its own state
// there, so the value holds a whole host pointer, and a template's 32-bit
// value reads back as it was written.
#include "DialogTestSupport.h"

namespace {

using DialogReferenceTest = DialogTest;

TEST_F(DialogReferenceTest, TheReferenceValueHoldsAHostPointer) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetWRefCon(d), 0) << "the template's value";
  struct State {
    int value;
  } state{7};
  // A heap or stack address on this host lies above 32 bits.
  const auto wide = reinterpret_cast<intptr_t>(&state);
  SetWRefCon(d, wide);
  EXPECT_EQ(GetWRefCon(d), wide);
  EXPECT_EQ(reinterpret_cast<State*>(GetWRefCon(d))->value, 7);
  SetWRefCon(d, -1);
  EXPECT_EQ(GetWRefCon(d), -1) << "a negative value stays negative";
}

}  // namespace
