// Opening, switching and closing scripts, a cancel while reading, and the
// version stamps of a referenced entry.
#include <cstring>

#include "ScriptFileFixture.h"
#include "script/model/ListInfo.h"
#include "script/read/EntryRefs.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(ScriptFileTest, AMissingScriptLeavesThePreviousOneCurrent) {
  Write("a.txt", Script({"A:: 1"}));
  ScriptRec* a = Open("a.txt");
  ASSERT_NE(a, nullptr);
  ExpZoneRec* zoneOfA = curExpZone;
  const Strings slotsOfA = Slots();
  ConfigErr = 0;
  EXPECT_EQ(Open("missing.txt"), nullptr);
  EXPECT_EQ(ConfigErr, ScriptNotFound);
  ASSERT_EQ(seen().size(), 1u);
  char expected[256];
  std::snprintf(expected, sizeof expected, ScriptMessage(__cfs_FNS), "missing.txt");
  EXPECT_EQ(seen()[0].text, expected);
  EXPECT_EQ(seen()[0].header, "Script Error");
  EXPECT_EQ(currentScript, a);
  EXPECT_EQ(curExpZone, zoneOfA);
  EXPECT_EQ(Slots(), slotsOfA);
  EXPECT_STREQ(ConfigFile.name, "a.txt");
}

TEST_F(ScriptFileTest, AFailedOpenWithNoScriptBeforeLeavesNoArrays) {
  ExpZoneRec* before = curExpZone;
  EXPECT_EQ(Open("missing.txt"), nullptr);
  EXPECT_EQ(currentScript, nullptr);
  EXPECT_EQ(ConfigStrings, nullptr);
  EXPECT_EQ(ConfigLocations, nullptr);
  EXPECT_EQ(NumConfigStrings, 0);
  EXPECT_EQ(curExpZone, before);
}

// Each open script keeps its own arrays, with their spare slots and the
// size of the script's own part.
TEST_F(ScriptFileTest, ChangeScriptSwitchesEveryArrayWithItsCounts) {
  Write("extra.txt", Script({"X:: 1"}));
  autoAppendList = InitZYMList(sizeof(FileRec), structure, 2);
  FileRec extra = Rec("extra.txt");
  AddToZYMList(autoAppendList, &extra, 0);
  Write("a.txt", Script({"A:: 1"}));
  Write("b.txt", Script({"B:: 1", "B2:: 2", "B3:: 3"}));
  ScriptRec* a = Open("a.txt");
  ASSERT_NE(a, nullptr);
  NewEntry();  // A now has spare slots
  const SInt16 spareOfA = OpenEntries;
  const SInt16 ownOfA = scriptStringCount;
  ASSERT_GT(spareOfA, 0);
  const Strings slotsOfA = Slots();

  ScriptRec* b = Open("b.txt");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(currentScript, b);
  EXPECT_EQ(OpenEntries, 0);
  EXPECT_EQ(scriptStringCount, 4);
  for (int i = 0; i < 12; i++) NewEntry();
  const Strings slotsOfB = Slots();

  ChangeScript(a);
  EXPECT_EQ(currentScript, a);
  EXPECT_EQ(curExpZone, a->zone);
  EXPECT_STREQ(ConfigFile.name, "a.txt");
  EXPECT_EQ(OpenEntries, spareOfA);
  EXPECT_EQ(scriptStringCount, ownOfA);
  EXPECT_EQ(Slots(), slotsOfA);
  ChangeScript(nullptr);  // only saves
  EXPECT_EQ(currentScript, a);
  // A script saved under another name keeps that name when it is current
  // again.
  std::strcpy(ConfigFile.name, "a-renamed.txt");
  ChangeScript(b);
  EXPECT_EQ(Slots(), slotsOfB);
  EXPECT_STREQ(ConfigFile.name, "b.txt");
  ChangeScript(a);
  EXPECT_STREQ(ConfigFile.name, "a-renamed.txt");
  ChangeScript(b);

  // Closing a script that is not current leaves the current one alone.
  Close(a);
  EXPECT_EQ(currentScript, b);
  EXPECT_EQ(Slots(), slotsOfB);
  Close(b);
  EXPECT_EQ(currentScript, nullptr);
  EXPECT_EQ(ConfigStrings, nullptr);
  EXPECT_EQ(ConfigUpdates, nullptr);
  EXPECT_EQ(scriptStringCount, 0);
}

// A cancel from a message during the read of an include unwinds to the
// open, which gives the script up; nothing is left open or allocated.
TEST_F(ScriptFileTest, ACancelWhileReadingGivesTheOpenUp) {
  Write("old.txt", "#Mentova Script 0.1\rO:: 1\r");
  Write("main.txt", Script({"A:: 1", "#include old.txt", "B:: 2"}));
  DoCancelProc = DoCancelStack;
  answer() = MSG_CANCEL;
  EXPECT_EQ(Open("main.txt"), nullptr);
  DoCancelProc = nullptr;
  answer() = kDefaultAnswer;
  EXPECT_EQ(currentScript, nullptr);
  EXPECT_EQ(ConfigStrings, nullptr);
  // The reader is ready again.
  Write("old.txt", Script({"O:: 1"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(SlotText(ConfigStrings[5]), "O:: 1\r");
}

// The entry table is sized by the strings read: 1.5 chains a string, at
// least 50.
TEST_F(ScriptFileTest, OpeningBuildsTheEntryTableForTheStringsRead) {
  for (int strings : {10, 100}) {
    SCOPED_TRACE(strings);
    std::string text = Header();
    for (int i = 1; i < strings; i++) text += "E" + std::to_string(i) + ":: 1\r";
    Write("main.txt", text);
    ScriptRec* s = Open("main.txt");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(NumConfigStrings, strings);
    EXPECT_EQ(tableHashSize, strings == 10 ? 50 : 150);
    Close(s);
  }
}

// After the current script closed, a lookup finds nothing and touches
// nothing of the closed script.
TEST_F(ScriptFileTest, NoEntryOfAClosedScriptIsFound) {
  Write("main.txt", Script({"A:: 1", "\tB: 2"}));
  ScriptRec* s = Open("main.txt");
  ASSERT_NE(s, nullptr);
  char name[] = "A";
  char path[] = "A>>B";
  ASSERT_NE(LocateEntry(name), nullptr);
  ASSERT_NE(LocateEntry(path), nullptr);
  Close(s);
  EXPECT_EQ(LocateEntry(name), nullptr);
  EXPECT_EQ(LocateEntry(path), nullptr);
  EXPECT_STREQ(path, "A>>B");
}

TEST_F(ScriptFileTest, VersionStampsOfAnEntry) {
  Write("main.txt", Script({"L:: a b c"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EntryRef* ref = LocateEntry(const_cast<char*>("L"));
  ASSERT_NE(ref, nullptr);
  EntryType* entry = ref->entry;
  entry->version[0] = 5;
  EXPECT_EQ(GetEntryVersion(ref), 5);
  // Without the list part the upper half is all ones.
  EXPECT_EQ(static_cast<UInt32>(GetEffectiveVersion(ref, 0)), 0xFFFF0005u);
  EXPECT_EQ(static_cast<UInt32>(GetEffectiveVersion(ref, 1)), 0xFFFF0005u);  // no list information yet

  SInt16 history[8] = {};
  ListInfoType info{};
  info.last = history;
  entry->listInfo = &info;
  struct Case {
    std::vector<SInt16> last;
    SInt32 listPart;
  };
  const Case cases[] = {
      {{0, 7}, 7},
      {{2, 1, 2}, 258},
      {{4, 1, 2, 3, 4}, 4096 + 512 + 48 + 4},
      {{1, 9, 9}, 0},
      {{0, -1}, -1},
  };
  for (const auto& c : cases) {
    std::copy(c.last.begin(), c.last.end(), history);
    EXPECT_EQ(GetEffectiveVersion(ref, 1), static_cast<SInt32>(static_cast<UInt32>(c.listPart) * 65536u + 5u))
        << c.listPart;
  }
  // A negative version byte borrows from the upper half.
  entry->version[0] = static_cast<char>(-3);
  std::copy_n(std::vector<SInt16>{0, 2}.begin(), 2, history);
  EXPECT_EQ(GetEntryVersion(ref), -3);
  EXPECT_EQ(GetEffectiveVersion(ref, 1), 2 * 65536 - 3);
  entry->listInfo = nullptr;

  InvalidateEntryReferences(entry);
  seen().clear();
  EXPECT_EQ(GetEffectiveVersion(ref, 1), -1);
  EXPECT_EQ(GetEntryVersion(ref), 0);
  EXPECT_EQ(ConfigErr, InvalidRef);
}

}  // namespace
