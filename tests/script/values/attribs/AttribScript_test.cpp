// Attribute location over entries read from script text: '@' ancestors
// named by entry names, paths and attributes made in memory beside those
// of the text.
#include <gtest/gtest.h>

#include <string>

#include "script/read/EntryRefs.h"
#include "script/read/entrytable/TableFixture.h"
#include "script/values/AttribLocation.h"
#include "script/values/ValuePools.h"

namespace {

// Checks how a keyword finds an attribute of an entry compiled from script text: through '@'
// ancestors, along >> paths, and among attributes added or removed at run time. Each test loads
// its lines, then compares located entries by pointer, so an inherited attribute must be the
// ancestor's own entry and not an equal copy. The fixture opens the pools once the table stands,
// and purges references and closes the pools before the table goes.
struct AttribScriptTest : TableTest {
  void SetUp() override {
    TableTest::SetUp();
    InitMiscZones();
  }
  void TearDown() override {
    PurgeAllRefs();
    CloseMiscZones();
    TableTest::TearDown();
  }
  EntryType* Found(const char* entry, const char* keyword) {
    EntryRef* ref = Locate(entry);
    if (!ref) return nullptr;
    EntryRef* found = LocateAttrib(ref, keyword);
    return found ? found->entry : nullptr;
  }
};

TEST_F(AttribScriptTest, AncestorsNamedInTheTextAnswerInArrayOrder) {
  Load({"h\r", "Base::\r Rate: 10\r Onset: 5\r", "First::\r @base: Base\r Rate: 1\r",
        "Second::\r Rate: 2\r @base: Base\r", "Loop::\r @base: Loop2\r", "Loop2::\r @base: Loop\r"});
  EntryType* baseRate = Found("Base", "Rate");
  ASSERT_NE(baseRate, nullptr);
  // In First the @base line comes before its own Rate, so the search enters Base before it reaches
  // Rate: 1.
  EXPECT_EQ(Found("First", "Rate"), baseRate);
  EntryType* secondRate = Found("Second", "Rate");
  ASSERT_NE(secondRate, nullptr);
  EXPECT_NE(secondRate, baseRate);
  EXPECT_EQ(secondRate->owner, Locate("Second")->entry);
  EXPECT_EQ(Found("Second", "Onset"), Found("Base", "Onset"));
  // Loop and Loop2 name each other as ancestor, so the search has to end with null instead of
  // circling.
  EXPECT_EQ(Found("Loop", "Rate"), nullptr);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(AttribScriptTest, PathsAndAttributesMadeInMemory) {
  Load({"h\r", "E:: 1\r A: x\r B:> y\r C:>> z\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  EntryRef* c = LocateAttrib(e, "A>>B>>C");
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->entry->name, "C");
  EXPECT_EQ(LocateAttrib(e, "::"), e);

  EntryRef* made = LocateOrCreateAttrib(LocateAttrib(e, "A"), "D");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->entry->line, 1);
  EXPECT_EQ(LocateAttrib(e, "A>>D")->entry, made->entry);
  KillAttribType(e, "A>>D");
  EXPECT_EQ(LocateAttrib(e, "A>>D"), nullptr);
  // Removing D must leave its sibling B, and C below it, reachable.
  EXPECT_NE(LocateAttrib(e, "A>>B>>C"), nullptr);
}

TEST_F(AttribScriptTest, ValuesOfNamedAttributes) {
  Load({"h\r", "Base::\r Rate: 10 20\r", "E:: 1\r @base: Base\r Onset: 5\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(GetAttribTok(e, "Onset", 0), nullptr);
  EXPECT_STREQ(GetAttribTok(e, "Onset", 0), "5");
  ASSERT_NE(GetAttribTok(e, "Rate", 1), nullptr);
  // The index counts within the ancestor's attribute: 10 is value 0 and 20 is value 1.
  EXPECT_STREQ(GetAttribTok(e, "Rate", 1), "20") << "an ancestor's value";
  VersionMarker* vm = nullptr;
  ASSERT_NE(GetAttribTokWithVersions(e, "Rate", 0, &vm), nullptr);
  EXPECT_STREQ(ATokStr, "10");
  EXPECT_NE(vm, nullptr);
  ReleaseVersionMarkers(&vm);
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
