// Rows of the attributes window: a user attribute's row under a set's
// prefix with its value read, a row for a missing attribute, and a
// configured attribute's row.
#include "builder_core/attributes/AttributesWindowItems.h"

#include <cstring>
#include <string>

#include "builder_core/config/AttributeValues.h"
#include "foundations/memory/MemoryLayer.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/editing/EditFixture.h"

namespace {

using RowsTest = edit_test::EditTest;

TEST_F(RowsTest, AUserAttributeRowHoldsItsPrefixedNameWholeAndReadsItsValue) {
  // With the prefix "My" the row's name comes to 61 characters, which shows that neither the
  // definition's name nor the row's cuts it short.
  const std::string longName(59, 'w');
  OpenLines({"Obj:: 1", "\tMy" + longName + ": 5 6", "\tPlain: 7"});
  struct Case {
    const char* prefix;
    std::string name;
    short status;
    const char* value;
  };
  // The script has no "Missing" entry, so that row must fall back to the default status with an
  // empty value.
  const Case cases[] = {{"My", longName, assignedStatus, "5 6"},
                        {"", "Plain", assignedStatus, "7"},
                        {"", "Missing", defaultStatus, ""}};
  for (const Case& c : cases) {
    AttribItemDef def{};
    std::snprintf(def.name, sizeof def.name, "%s", c.name.c_str());
    // The row comes from Malloc because FreeAttribItems releases the block itself along with what
    // the row holds; a row on the stack could not be passed to it.
    auto* item = reinterpret_cast<AttribItemRec*>(Malloc(sizeof(AttribItemRec)));
    // The value is looked up under prefix and name together, while the prompt shows the name
    // without its prefix.
    AttribDefToAttribItem(Ref("Obj"), &def, item, c.prefix, 0, -1, nullptr, 1);
    EXPECT_EQ(item->name, std::string(c.prefix) + c.name) << "held whole";
    EXPECT_EQ(PStringToString(item->prompt), c.name);
    EXPECT_EQ(item->ref, nullptr);
    EXPECT_EQ(item->status, c.status) << c.name;
    // The token writer's display may end in a blank after the last token.
    EXPECT_EQ(PStringToString(item->value).substr(0, std::strlen(c.value)), c.value) << c.name;
    // Allows for that one blank and no more: "5 6" may be shown in three or four characters.
    EXPECT_LE(PStringToString(item->value).size(), std::strlen(c.value) + 1) << c.name;
    EXPECT_NE(item->vm, nullptr) << "what the row read is marked";
    FreeAttribItems(item, 1);
  }
}

TEST_F(RowsTest, AConfiguredAttributeRowTakesThePromptAndScriptName) {
  OpenLines({"Ev:: 1", "\tDuration: 250"});
  TypeAttribDesc desc{};
  std::strcpy(desc.attrib, "Duration");
  // The prompt is a Pascal string: length byte 4, then the four letters, with no terminator
  // copied.
  desc.prompt[0] = 4;
  std::memcpy(desc.prompt + 1, "Time", 4);
  auto* item = reinterpret_cast<AttribItemRec*>(Malloc(sizeof(AttribItemRec)));
  // The prompt and the script name differ on purpose. The value 250 is found under "Duration",
  // while the row displays "Time".
  TypeAttribDescToAttribItem(Ref("Ev"), &desc, item, -1, 0, nullptr);
  EXPECT_EQ(PStringToString(item->prompt), "Time");
  EXPECT_STREQ(item->name, "Duration");
  EXPECT_EQ(item->status, assignedStatus);
  EXPECT_EQ(PStringToString(item->value), "250");
  FreeAttribItems(item, 1);
}

}  // namespace
