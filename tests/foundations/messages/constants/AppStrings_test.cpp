// The string-constant lists as built into the application's resource file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/constants/AppStringLists.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"

namespace {

// The lists are loaded once for the whole suite and the earlier ones put back at its end. When the
// file cannot be opened, `ref` is not above 0 and `constantStrings` stays null, so each test
// asserts `ref` before `Text` follows that pointer.
struct AppStrings : ::testing::Test {
  static inline SInt16 ref = -1;
  static void SetUpTestSuite() { ref = AppStringLists::Load(); }
  static void TearDownTestSuite() { AppStringLists::Unload(); }
  static std::string Text(short list, short slot) { return constantStrings[list][slot]; }
};

// The loaded lists carry no length, so this loads a second copy by number just to learn the count,
// and frees it. The count starts at 0, which fails even the check for slot 0 if the load gives
// nothing.
short CountOf(short list) {
  short count = 0;
  char** l = CountLoadStringConstantList(nullptr, list, &count);
  FreeStringConstantList(l);
  return count;
}

TEST_F(AppStrings, EveryListLoadsAndHoldsItsNamedSlots) {
  ASSERT_GT(ref, 0) << "the application's resource file was not built";
  // The highest slot each list's code names.
  const std::vector<std::pair<short, short>> lastSlot = {
      {GLOBAL_STRINGS, sc_EMPTY_STRING},         {ZYM_SCRIPT_KEYWORDS, __SAVECURRENTS},
      {ZYM_SCRIPT_MESSAGES, __cfs_TMCS},         {ZYM_SHELL_MESSAGES, __sgm_bungrpt},
      {ZYM_SHELL_KEYWORDS, __sgc_QorStdLib},     {EM_GENERAL_MESSAGES, EMGMRE},
      {EM_EVENT_MESSAGES, EMEMUTPS},             {EM_FUNCTION_NAMES, 16},
      {EM_FUNCTION_MESSAGES, EMFMIFN},           {EM_IO_MESSAGES, EMIOMSWNBS},
      {EM_KEYWORDS, EMNCK},                      {IMS_KEYWORDS, IMSAK},
      {BEEP_NAMES, 0},                           {SHELL_MENU_NAMES, __smn_shutu},
      {IDEV_MGR_MESSAGES, IDNSI},                {ODEV_MGR_MESSAGES, ODUOS},
      {SCREEN_UTILS_MESSAGES, SUUMOM},           {SCREEN_UTILS_KEYWORDS, SUPRS},
      {TIMR_MGR_MESSAGES, TMTNFMD},              {EM_VARIABLE_MESSAGES, EMVMUTCVTS},
      {EM_DATA_STRINGS, 0},
  };
  // The table needs as many rows as there are lists, so a list added without a row here stops the
  // test.
  ASSERT_EQ(lastSlot.size(), static_cast<size_t>(STRING_CONSTANTS_COUNT));
  for (const auto& [list, slot] : lastSlot) {
    ASSERT_NE(constantStrings[list], nullptr) << "list " << list;
    // Slots count from 0, so the count must be greater than the highest slot: a list whose last
    // slot is 0 needs at least one string.
    EXPECT_GT(CountOf(list), slot) << "list " << list;
  }
  // The machine names are kept apart from `constantStrings`, with a count of their own, so the
  // table above does not reach them.
  ASSERT_NE(macNames, nullptr);
  EXPECT_GE(macNameCount, 1);
}

TEST_F(AppStrings, TextsThatOtherCodeReadsBack) {
  ASSERT_GT(ref, 0);
  struct Case {
    short list, slot;
    const char* text;
  };
  const std::vector<Case> exact = {
      {ZYM_SHELL_MESSAGES, __sgm_app, "Application"},
      {ZYM_SHELL_MESSAGES, __sgm_els, "ExperimentLoaded"},
      {ZYM_SHELL_MESSAGES, __sgm_leht, "Memory error: %hd"},
      {ZYM_SHELL_MESSAGES, __sgm_lebt, "%s Error"},
      {EM_VARIABLE_MESSAGES, EMVMTNVN, "TrialNum"},
      {IDEV_MGR_MESSAGES, IDVIDN, "When"},
      {TIMR_MGR_MESSAGES, TMDTN, "Macintosh"},
      {ZYM_SHELL_KEYWORDS, __sgc_format, "Format"},
      {ZYM_SHELL_KEYWORDS, __sgc_factr, "Factor"},
      {ZYM_SHELL_KEYWORDS, __sgc_rn, "Range"},
      {ZYM_SCRIPT_MESSAGES, __cfs_SE, "Script Error"},
      {GLOBAL_STRINGS, sc_NUMBER_READ, "%hd"},
      {GLOBAL_STRINGS, sc_EMPTY_STRING, ""},
      {EM_FUNCTION_NAMES, 0, "RunEvent"},
  };
  // `Text` returns a std::string, so this compares characters and not pointers.
  for (const auto& c : exact) EXPECT_EQ(Text(c.list, c.slot), c.text) << c.list << "/" << c.slot;

  // The include keywords: eight characters beginning with '#', neither a
  // prefix of the other; the others that must begin with '#' or a letter.
  for (short slot : {__NINCLUDE, __NRINCLUDE}) {
    EXPECT_EQ(Text(ZYM_SCRIPT_KEYWORDS, slot).size(), 8u);
    EXPECT_EQ(Text(ZYM_SCRIPT_KEYWORDS, slot)[0], '#');
  }
  // Both are eight characters long, so one could be a prefix of the other only if they were equal.
  EXPECT_NE(Text(ZYM_SCRIPT_KEYWORDS, __NINCLUDE), Text(ZYM_SCRIPT_KEYWORDS, __NRINCLUDE));
  EXPECT_EQ(Text(ZYM_SCRIPT_KEYWORDS, __NO_INCL_PSH)[0], '#');
  EXPECT_EQ(Text(ZYM_SCRIPT_KEYWORDS, __THIS_OP)[0], 't');
  EXPECT_EQ(Text(ZYM_SCRIPT_KEYWORDS, __OWNER_OP)[0], 'o');

  // The action attributes are "%s%ss" of the two words.
  char name[64];
  // "Trial" and "Action" give "TrialActions": the plural s comes from the format, so the keyword
  // itself must be singular. An overlong keyword is cut at 64 bytes and then fails the comparison.
  std::snprintf(name, sizeof name, "%s%ss", constantStrings[IMS_KEYWORDS][IMSTK],
                constantStrings[IMS_KEYWORDS][IMSAK]);
  EXPECT_STREQ(name, "TrialActions");
  std::snprintf(name, sizeof name, "%s%ss", constantStrings[IMS_KEYWORDS][IMSEVK],
                constantStrings[IMS_KEYWORDS][IMSAK]);
  EXPECT_STREQ(name, "EventActions");

  // The LOG reader looks for "ExperimentRun" with the title as second field.
  std::snprintf(name, sizeof name, constantStrings[EM_IO_MESSAGES][EMIOMERL], "Stroop");
  EXPECT_STREQ(name, "\tExperimentRun: \"Stroop\"\r");

  // The 32-bit number format fills exactly a 32-bit integer.
  struct {
    // The guard lies right behind the value. A format that stored 64 bits would spill the sign
    // bits of -123456 into it, while on a little-endian machine the value itself would still look
    // right.
    SInt32 value;
    SInt32 guard;
  } read = {0, 0x5A5A5A5A};
  // -123456 does not fit in 16 bits, so a format for a short could not read it either.
  ASSERT_EQ(std::sscanf("-123456", constantStrings[GLOBAL_STRINGS][sc_LONG_NUMBER_READ], &read.value), 1);
  EXPECT_EQ(read.value, -123456);
  EXPECT_EQ(read.guard, 0x5A5A5A5A);
}

TEST_F(AppStrings, MonthNamesAreTwelveFromJanuary) {
  ASSERT_GT(ref, 0) << "the application's resource file was not built";
  short count = 0;
  // This list is found by its name and is not one of `constantStrings`, so the test owns it and
  // frees it.
  char** months = CountLoadStringConstantList("Months", 0, &count);
  ASSERT_NE(months, nullptr);
  EXPECT_EQ(count, 12);
  EXPECT_STREQ(months[0], "January");
  EXPECT_STREQ(months[11], "December");
  FreeStringConstantList(months);
}

}  // namespace
