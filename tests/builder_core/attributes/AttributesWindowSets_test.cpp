// The attributes window's set lists: pairs of menu text and designator
// read into the sets pop-up and their set numbers, and a missing list
// reported with the window left without sets.
#include "builder_core/attributes/AttributesWindowSets.h"

#include <cstdio>
#include <string>

#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "toolkit/dialogs/DialogsTestSupport.h"

namespace {

// Five pairs, one for each kind of designator: the type table's own attributes, a divider, a named
// prefix after "*", the empty prefix, and a named attribute table.
const char kSets[] =
    "resource 'STR#' 1290 \"Test Sets\"\n"
    "  \"Attributes\" \"ODEVs\"\n"
    "  \"-\" \"-\"\n"
    "  \"My fields\" \"*My\"\n"
    "  \"Plain fields\" \"*\"\n"
    "  \"Event\" \"Event\"\n"
    "end\n";

class SetListTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    ReadAvailableQorExtensions();
    ReadDesignerConfiguration();
  }
  void TearDown() override {
    ForgetDesignerConfiguration();
    BuilderWindowTest::TearDown();
  }
};

TEST_F(SetListTest, PairsBecomeMenuItemsAndSetNumbers) {
  OpenLines({"E:: 1"});
  const std::string path = ::testing::TempDir() + "sets.rsrc";
  ASSERT_TRUE(CompileResourceFile(kSets, path));
  // SetUpSetsList finds the list by its resource name, so the file must be open before the call.
  const SInt16 file = OpenResFilePath(path.c_str(), fsRdPerm);
  ASSERT_GT(file, 0);
  SetListRecord srec{};
  EXPECT_EQ(SetUpSetsList(&srec, "Test Sets"), 1);
  ASSERT_NE(srec.setMenu, nullptr);
  EXPECT_EQ(CountMenuItems(srec.setMenu), 5);
  EXPECT_EQ(srec.curSet, 1);
  EXPECT_FALSE(IsMenuItemEnabled(srec.setMenu, 2)) << "a designator beginning with '-' is a divider";
  EXPECT_EQ(SetNumber(&srec, 1), kSetOwnAttributes);
  EXPECT_EQ(SetNumber(&srec, 2), kSetDivider);
  // Prefix sets are numbered downwards from kFirstPrefixSet, so a prefix in entry n has the number
  // kFirstPrefixSet - n. The entry of "My" is not pinned here, since other prefixes may have been
  // entered before it.
  EXPECT_LE(SetNumber(&srec, 3), kFirstPrefixSet);
  EXPECT_STREQ(SetPrefix(SetNumber(&srec, 3)), "My");
  EXPECT_EQ(SetNumber(&srec, 4), kFirstPrefixSet) << "the empty prefix is entry 0";
  EXPECT_STREQ(SetPrefix(SetNumber(&srec, 4)), "");
  // Numbers from 0 up stand for attribute tables, which keeps them apart from the negative prefix
  // sets.
  ASSERT_GE(SetNumber(&srec, 5), 0);
  EXPECT_EQ(SetTypeDesc(SetNumber(&srec, 5)), &eventAttribTypes);
  DisposeSetRecord(&srec);
  EXPECT_EQ(srec.setMenu, nullptr);
  CloseResFile(file);
  std::remove(path.c_str());
}

TEST_F(SetListTest, AMissingSetListIsReportedAndLeavesNoSets) {
  OpenLines({"E:: 1"});
  SetListRecord srec{};
  EXPECT_EQ(SetUpSetsList(&srec, "No Such Sets"), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("No Such Sets"), std::string::npos);
  EXPECT_EQ(seen()[0].defaultCode, MSG_OK) << "reported, nothing to unwind";
  // Even without a list the menu exists, merely empty, and asking for item 1 falls back to the
  // type table's own attributes instead of failing.
  ASSERT_NE(srec.setMenu, nullptr);
  EXPECT_EQ(CountMenuItems(srec.setMenu), 0);
  EXPECT_EQ(SetNumber(&srec, 1), kSetOwnAttributes);
  DisposeSetRecord(&srec);
}

}  // namespace
