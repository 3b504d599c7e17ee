// A deleted attribute stays deleted through a save and a reopen, whatever
// its inheritance mark: attributes behind an inheritance-on comment carry a
// positive mark like those made in memory, but stand in the text.
#include <gtest/gtest.h>

#include <string>

#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/EntryRefs.h"
#include "script/read/files/ScriptFileFixture.h"
#include "script/values/AttribLocation.h"

namespace {

struct DeletedAttribTest : ScriptFileTest {
  EntryRef* Path(const char* path) {
    std::string copy(path);
    return LocateEntry(copy.data());
  }
  // The slot text of top-level entry `name`.
  std::string EntryText(const char* name) {
    EntryRef* ref = Path(name);
    if (!ref) return "<none>";
    SInt16 slot = ConfigLocations[ref->entry->line];
    return SlotText(ConfigStrings[slot]);
  }
};

struct DeletionCase {
  const char* what;
  std::string entry;     // the entry's text as read
  const char* killIn;    // path of the reference the deletion is asked of
  const char* kill;      // the attribute's name there
  bool addFirst;         // the attribute is made in memory first
  bool saveBetween;      // ... and saved before it is deleted
  std::string expected;  // the entry's text in the saved file
};

TEST_F(DeletedAttribTest, ADeletedAttributeDoesNotComeBackAfterSaveAndReopen) {
  const DeletionCase cases[] = {
      {"a plain attribute of the text", "E:: 1 2\r\tRate: 5\r\tTitle: x\r", "E", "Rate", false, false,
       "E:: 1 2\r\tTitle: x\r"},
      {"an attribute behind an inheritance-on comment", "E:: 1 #inherit\r\tRate: 5\r\tTitle: x\r", "E", "Rate",
       false, false, "E:: 1 #inherit\r\tTitle: x\r"},
      {"the last such attribute", "E:: 1 #inherit\r\tRate: 5\r\tTitle: x\r", "E", "Title", false, false,
       "E:: 1 #inherit\r\tRate: 5\r"},
      {"a sub-attribute under the positive mark", "E:: a #inherit\r\tRate: 5\r\t\tUnit:> ms\r\tTitle: x\r",
       "E>>Rate", "Unit", false, false, "E:: a #inherit\r\tRate: 5\r\tTitle: x\r"},
      {"an attribute whose sub-attributes go with it", "E:: a #inherit\r\tRate: 5\r\t\tUnit:> ms\r\tTitle: x\r",
       "E", "Rate", false, false, "E:: a #inherit\r\tTitle: x\r"},
      {"an attribute made in memory and saved", "E:: 1 #inherit\r\tTitle: x\r", "E", "Made", true, true,
       "E:: 1 #inherit\r\tTitle: x\r"},
      {"an attribute made in memory and never saved", "E:: 1\r\tTitle: x\r", "E", "Made", true, false,
       "E:: 1\r\tTitle: x\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string other = "Other:: keep\r";
    Write("main.txt", Header() + c.entry + other);
    ScriptRec* script = Open("main.txt");
    ASSERT_NE(script, nullptr);
    EntryRef* in = Path(c.killIn);
    ASSERT_NE(in, nullptr);
    if (c.addFirst) {
      EntryRef* made = LocateOrCreateAttrib(in, c.kill);
      ASSERT_NE(made, nullptr);
      char value[] = "v";
      SetOrAddATok(made, 0, value);
      if (c.saveBetween) {
        ASSERT_EQ(SaveConfig(), 0);
        EXPECT_NE(Read("main.txt").find("Made: v"), std::string::npos) << Read("main.txt");
      }
    }
    ASSERT_NE(LocateAttrib(in, c.kill), nullptr);
    std::string before = EntryText("E");
    KillAttribType(in, c.kill);
    EXPECT_EQ(LocateAttrib(in, c.kill), nullptr);
    if (c.addFirst && !c.saveBetween) {
      EXPECT_EQ(EntryText("E"), before) << "an attribute not in the text leaves the text as it was";
    }
    ASSERT_EQ(SaveConfig(), 0);
    EXPECT_EQ(Read("main.txt"), Header() + c.expected + other);

    Close(script);
    script = Open("main.txt");
    ASSERT_NE(script, nullptr);
    EntryRef* again = Path(c.killIn);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(LocateAttrib(again, c.kill), nullptr);
    EXPECT_NE(Path("Other"), nullptr);
    Close(script);
    EXPECT_TRUE(seen().empty());
    seen().clear();
  }
}

}  // namespace
