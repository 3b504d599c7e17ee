// Removing an entry string gives its block back to the script's zone: the
// undo layer keeps a copy of its own only while a record is open, and that
// copy goes with the record.
#include "script/edit/ChangeRecords.h"
#include "script/read/files/ScriptFileFixture.h"

namespace {

// Allocated blocks of the zone chain of `zone`.
int BlocksIn(ExpZoneRec* zone) {
  int n = 0;
  SInt32 size = 0;
  for (LogicalAddress at = GetNextZoneItem(&zone, nullptr, &size); at; at = GetNextZoneItem(&zone, at, &size)) n++;
  return n;
}

struct RemoveEntryZoneTest : ScriptFileTest {};

TEST_F(RemoveEntryZoneTest, TheRemovedStringLeavesNoCopyBehind) {
  struct Case {
    const char* what;
    bool recording;
  };
  for (const Case c : {Case{"no record open", false}, Case{"a record open, then disposed of", true}}) {
    SCOPED_TRACE(c.what);
    Write("main.txt", Script({"A:: 1", "B:: a long enough text to be a block of its own", "C:: 3"}));
    ScriptRec* script = Open("main.txt");
    ASSERT_NE(script, nullptr);
    ExpZoneRec* zone = script->zone;
    ASSERT_EQ(curExpZone, zone);
    ChangesRecord changes{};
    if (c.recording) {
      changes = NewChangesRecord();
      StartRememberingChanges(changes);
    }
    int before = BlocksIn(zone);
    RemoveEntry(2);
    EXPECT_EQ(SlotText(ConfigStrings[2]), "C:: 3\r");
    if (c.recording) {
      EXPECT_EQ(BlocksIn(zone), before) << "the record's copy replaces the string";
      StopRememberingChanges(changes);
      DisposeChanges(changes);
    }
    EXPECT_EQ(BlocksIn(zone), before - 1);
    Close(script);
  }
  EXPECT_TRUE(seen().empty());
}

}  // namespace
