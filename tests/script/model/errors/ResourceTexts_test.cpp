// The engine's messages and keywords with the texts of the application's
// resource file: the formats take the arguments the engine passes.
#include <gtest/gtest.h>

#include <string>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/constants/AppStringLists.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "script/ScriptTestSupport.h"

namespace {

// Checks message texts and keywords as they stand in the application's string lists. The suite
// loads the lists once and unloads them at its end; before each test the error state and the entry
// table are set up anew, and reports are read back through the message capture.
struct ResourceTexts : ::testing::Test {
  static inline SInt16 ref = -1;
  static void SetUpTestSuite() { ref = AppStringLists::Load(); }
  static void TearDownTestSuite() { AppStringLists::Unload(); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test reads lists that were
    // not loaded.
    ASSERT_GT(ref, 0) << "the application's resource file was not built";
    ResetErrors();
    // A pause left over from an earlier test would silence the script errors counted here.
    shutUpTime = 0;
    MakeEntryTable(0);
  }
  CurrentZone zone;
  MessageCapture messages;
};

TEST_F(ResourceTexts, CompilerMessagesAndKeywords) {
  EntryType* owner = EntryAlloc("Trial");
  EntryType* entry = EntryAlloc("Stim");
  entry->owner = owner;
  char unbalanced[] = "a (b";
  EXPECT_EQ(DoTokenList(entry, unbalanced), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unbalanced parentheses. in \"Trial>>Stim\".");

  // The keywords are taken from the loaded lists, so the test follows their spelling. Two
  // modifiers, each closed by a return, then the this keyword and a reference to an entry that
  // does not exist make four tokens: the failed reference still takes a slot.
  std::string keywords = std::string(constantStrings[ZYM_SCRIPT_KEYWORDS][__NNOHIER]) + "\r " +
                         constantStrings[ZYM_SCRIPT_KEYWORDS][__NHIER] + "\r " +
                         constantStrings[ZYM_SCRIPT_KEYWORDS][__THIS_OP] + " @+Nowhere";
  EXPECT_EQ(DoTokenList(entry, keywords.data()), 1);
  ASSERT_EQ(contentlen(entry->types), 4);
  EXPECT_EQ(entry->types[0], tModifier);
  EXPECT_EQ(reinterpret_cast<intptr_t>(entry->tokens[0]), kModifierNoHier);
  EXPECT_EQ(entry->types[1], tModifier);
  EXPECT_EQ(reinterpret_cast<intptr_t>(entry->tokens[1]), kModifierHier);
  EXPECT_EQ(entry->types[2], tThis);
  EXPECT_EQ(messages.last().header, "Script Error");
  EXPECT_EQ(messages.last().text, "\"@+\" names \"Nowhere\", which is no entry (in \"Trial>>Stim\").");
  FreeEntry(entry, 1);
  FreeEntry(owner, 1);
}

TEST_F(ResourceTexts, PathNamesAndResourceErrors) {
  EntryType* e = EntryAlloc("E");
  EntryType* anon = EntryAlloc(nullptr);
  EntryType* x = EntryAlloc("X");
  anon->line = -2;
  // The path of x ends at the unnamed entry, and that entry's owner is named apart from it, which
  // gives ">>X" in "E".
  anon->owner = e;
  x->owner = anon;
  EXPECT_STREQ(BuildEntryErrorName(x), "\">>X\" in \"E\"");
  EXPECT_EQ(GetAResource('ZqZq', 77), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("resource 77 of type 'ZqZq'"), std::string::npos) << messages.last().text;
}

}  // namespace
