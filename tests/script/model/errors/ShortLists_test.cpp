// A string list with fewer texts than the engine names (a replaced
// resource may be short): the missing slots read as empty texts.
#include <gtest/gtest.h>

#include "script/ScriptTestSupport.h"
#include "script/model/ScriptStrings.h"

namespace {

TEST(ShortLists, SlotsBeyondAListsEndReadAsEmpty) {
  ScriptStrings strings;  // its message list ends well before the last slot
  EXPECT_STREQ(ScriptMessage(__cfs_SE), "Syntax Error");
  EXPECT_STREQ(ScriptMessage(__cfs_TMCS), "");
  EXPECT_STREQ(ScriptKeyword(__SAVECURRENTS), "");
  EXPECT_FALSE(StartsWithKeyword("#include x", __NINCLUDE));
}

}  // namespace
