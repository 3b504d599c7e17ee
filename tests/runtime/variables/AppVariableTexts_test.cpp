// The application's own texts for the run-time variables: every slot the
// code names has a text, and the names that code looks up read as they must.
#include <gtest/gtest.h>

#include <string>

#include "foundations/messages/constants/AppStringLists.h"

namespace {

TEST(AppVariableTexts, EverySlotHasItsText) {
  ASSERT_GT(AppStringLists::Load(), 0) << "the application's resource file was not built";
  short count = 0;
  char** list = CountLoadStringConstantList(nullptr, EM_VARIABLE_MESSAGES, &count);
  FreeStringConstantList(list);
  EXPECT_GT(count, EMVMETL);
  for (short slot = 0; slot <= EMVMETL; ++slot)
    EXPECT_NE(std::string(ConstantString(EM_VARIABLE_MESSAGES, slot, "")), "") << "slot " << slot;
  EXPECT_STREQ(ConstantString(EM_VARIABLE_MESSAGES, EMVMTNVN, ""), "TrialNum");
  EXPECT_STREQ(ConstantString(EM_VARIABLE_MESSAGES, EMVMRLTN, ""), "ResponseList");
  AppStringLists::Unload();
}

}  // namespace
