// Versions are 8-bit counters that wrap: an edit must reach the saved file
// however many edits lie between two saves, even when the tree version
// comes round to the version last written or last rebuilt.
#include <gtest/gtest.h>

#include <string>

#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/EntryRefs.h"
#include "script/read/files/ScriptFileFixture.h"

namespace {

struct VersionWrapTest : ScriptFileTest {
  EntryRef* Path(const char* path) {
    std::string copy(path);
    return LocateEntry(copy.data());
  }
};

TEST_F(VersionWrapTest, EveryCountOfEditsBetweenSavesReachesTheFile) {
  struct Case {
    const char* edited;  // path of the record edited again and again
    bool sibling;        // a sibling attribute is edited once after, so the entry is rewritten
  };
  const Case cases[] = {{"E>>Rate", false}, {"E", false}, {"E>>Rate", true}, {"E", true}};
  // Each count laps the counters a different way; 256 comes round to the same byte.
  const int counts[] = {1, 2, 127, 128, 254, 255, 256, 257, 511, 512, 768};
  for (const Case& c : cases) {
    for (int count : counts) {
      SCOPED_TRACE(std::string(c.edited) + (c.sibling ? " and a sibling" : "") + ", edits " + std::to_string(count));
      Write("main.txt", Header() + "E:: 0\r\tRate: 0\r\tPace: 0\rOther:: keep\r");
      ScriptRec* script = Open("main.txt");
      ASSERT_NE(script, nullptr);
      // A first edit and save, so every record has a last-written version.
      char first[] = "s";
      SetOrAddATok(Path(c.edited), 0, first);
      ASSERT_EQ(SaveConfig(), 0);
      std::string last;
      for (int i = 1; i <= count; i++) {
        last = "v" + std::to_string(i);
        SetOrAddATok(Path(c.edited), 0, last.data());
      }
      char pace[] = "p";
      if (c.sibling) SetOrAddATok(Path("E>>Pace"), 0, pace);
      ASSERT_EQ(SaveConfig(), 0);
      const bool top = std::string(c.edited) == "E";
      const std::string expected = "E:: " + (top ? last : "0") + "\r\tRate: " + (top ? "0" : last) +
                                   "\r\tPace: " + (c.sibling ? "p" : "0") + "\rOther:: keep\r";
      EXPECT_EQ(Read("main.txt"), Header() + expected);
      Close(script);
      EXPECT_TRUE(seen().empty());
      seen().clear();
    }
  }
}

}  // namespace
