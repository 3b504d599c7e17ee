// Inserting and removing config strings: entry indexes stay stable, update
// marks, spare slots, named blocks, include blocks (nested ones too) and
// entry definitions.
#include <cstring>

#include "script/read/files/ScriptFileFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Each test opens a script, inserts or removes strings and compares the slots of ConfigStrings
// with the expected texts. Two numberings are in play: a slot is a position in ConfigStrings and
// shifts with each edit before it, while an entry index keeps its number and finds its slot
// through ConfigLocations, or -1 once the string is gone. Insertions return an index whose slot is
// still null, and Fill then supplies the text. Slot 0 holds the header, which has index 1, so in a
// freshly opened script an index is its slot plus one.
class EntryStringsTest : public ScriptFileTest {
 protected:
  // Opens a script of these lines.
  void OpenLines(const std::vector<std::string>& lines) {
    Write("main.txt", Script(lines));
    ASSERT_NE(Open("main.txt"), nullptr);
  }
  // Puts a zone copy of `text` into the slot of entry index `index`.
  static void Fill(SInt16 index, const char* text) {
    // The slot gets its own ExpMalloc block, with one byte more for the terminator, rather than a
    // pointer to the caller's literal or stack buffer.
    char* copy = reinterpret_cast<char*>(ExpMalloc(static_cast<SInt32>(std::strlen(text) + 1)));
    std::strcpy(copy, text);
    // The slot is looked up at this moment, since another insertion may have moved it after the
    // index was handed out.
    ConfigStrings[ConfigLocations[index]] = copy;
  }
  // The slot of every entry index from 1.
  static std::vector<SInt16> Locations() {
    // The result starts with index 1, so position p in an expected list stands for index p + 1.
    std::vector<SInt16> out;
    for (SInt16 k = 1; k <= NumConfigLocations; k++) out.push_back(ConfigLocations[k]);
    return out;
  }
};

TEST_F(EntryStringsTest, NewEntryGivesTheLastStringItsLineEndFirst) {
  // "B:: 2" ends without a line end. If NewEntry did not add one, the new string would run on in
  // the same line when the strings are joined.
  Write("main.txt", Header() + "A:: 1\rB:: 2");
  ASSERT_NE(Open("main.txt"), nullptr);
  SInt16 versionBefore = scriptGeneralVersion;
  SInt16 stringsBefore = configStringsVersion;
  SInt16 index = NewEntry();
  // The header, A and B have indexes 1 to 3, so the new string gets index 4 and slot 3.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(ConfigLocations[index], 3);
  EXPECT_EQ(ConfigUpdates[index], 1);
  Fill(index, "C:: 3\r");
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: 1\r", "B:: 2\r", "C:: 3\r", kNull}));
  EXPECT_EQ(scriptStringCount, 4);
  EXPECT_EQ(configDirty, 1);
  // Each version rises by exactly one, although the call both completed B's line and added a slot.
  EXPECT_EQ(scriptGeneralVersion, versionBefore + 1);
  EXPECT_EQ(configStringsVersion, stringsBefore + 1);
}

// Edits that must not make the script need saving (layout data written by
// the builder) still count as changes for every cache.
TEST_F(EntryStringsTest, WhileDirtyingIsOffChangesAreCountedButLeaveTheScriptClean) {
  Write("inc.txt", Script({"I:: 1"}));
  OpenLines({"A:: 1", "#include inc.txt"});
  disableConfigDirty = 1;
  SInt16 general = scriptGeneralVersion;
  SInt16 strings = configStringsVersion;
  Fill(NewEntry(), "B:: 2\r");
  // B went to the end, so the include line is still at slot 2. Its block is the line, a null, the
  // header, "I:: 1" and the block end: slots 2 to 6, five in all.
  EXPECT_EQ(RemoveConfigBlock(2), 5);
  disableConfigDirty = 0;
  EXPECT_EQ(configDirty, 0);
  // One step for the insertion and one for the removal, even with dirtying off.
  EXPECT_EQ(scriptGeneralVersion, general + 2);
  EXPECT_EQ(configStringsVersion, strings + 2);
}

TEST_F(EntryStringsTest, NewBlockBeforeMovesLaterIndexesAndMarksTheNewOnes) {
  OpenLines({"A:: 1", "B:: 2", "C:: 3"});
  // The 2 is a slot, not an index. The new slots are 2 to 4 with the indexes 5 to 7, and the
  // strings formerly at slots 2 and 3 move to 5 and 6 under their old indexes 3 and 4.
  SInt16 first = NewBlockBefore(2, 3);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(Locations(), (std::vector<SInt16>{0, 1, 5, 6, 2, 3, 4}));
  for (SInt16 k = 1; k <= NumConfigLocations; k++) EXPECT_EQ(ConfigUpdates[k], k >= 5 ? 1 : 0) << k;
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: 1\r", kNull, kNull, kNull, "B:: 2\r", "C:: 3\r", kNull}));
  EXPECT_EQ(NumConfigStrings, 7);
  EXPECT_EQ(scriptStringCount, 7);
}

// Auto-appended strings stay behind the script's own block end.
TEST_F(EntryStringsTest, NewStringsGoBeforeTheScriptsBlockEnd) {
  Write("extra.txt", Script({"X:: 1"}));
  // The list has to be filled before the script is opened, because opening is what appends its
  // files.
  autoAppendList = InitZYMList(sizeof(FileRec), structure, 2);
  FileRec extra = Rec("extra.txt");
  AddToZYMList(autoAppendList, &extra, 0);
  OpenLines({"A:: 1"});
  // Counts only the header and A, not the appended strings behind the block end. This count is
  // what tells an insertion where the script's own part stops.
  ASSERT_EQ(scriptStringCount, 2);
  Fill(NewEntry(), "B:: 2\r");
  // A slot far past the end is taken as the end of the script's own strings, not of the whole
  // array.
  Fill(NewEntryBefore(99), "C:: 3\r");
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: 1\r", "B:: 2\r", "C:: 3\r", kNull, Header(), "X:: 1\r", kNull}));
  EXPECT_EQ(scriptStringCount, 4);
}

// Many single insertions keep every index right while the arrays grow.
TEST_F(EntryStringsTest, RepeatedInsertionsGrowTheArrays) {
  OpenLines({"A:: 1"});
  for (int i = 0; i < 40; i++) {
    char text[32];
    std::snprintf(text, sizeof text, "E%d:: %d\r", i, i);
    // Even rounds insert at slot 1 and move everything behind it, odd rounds add at the end, so
    // both kinds of insertion meet a full array.
    SInt16 index = i % 2 ? NewEntry() : NewEntryBefore(1);
    Fill(index, text);
    // The spare room may reach zero but must not go negative, which would mean that more slots are
    // in use than were allocated.
    EXPECT_GE(OpenEntries, 0);
    EXPECT_GE(OpenLocations, 0);
  }
  EXPECT_EQ(NumConfigStrings, 42);
  // The slot behind the last string must be null, so the array needs one slot more than
  // NumConfigStrings.
  EXPECT_EQ(ConfigStrings[NumConfigStrings], nullptr);
  // Indexes 1 and 2 belong to the header and A, so round i received index i + 3 and index k must
  // still lead to the text numbered k - 3.
  for (SInt16 k = 3; k <= NumConfigLocations; k++) {
    char text[32];
    std::snprintf(text, sizeof text, "E%d:: %d\r", k - 3, k - 3);
    EXPECT_EQ(SlotText(ConfigStrings[ConfigLocations[k]]), text);
  }
}

TEST_F(EntryStringsTest, NewEntryInBlockAddsAtTheEndOfTheNamedBlock) {
  struct Case {
    const char* block;
    Strings expected;
  };
  // A block runs from its "#>" marker to the next marker. Case is ignored, extra spaces after "#>"
  // are skipped and the start of a name is enough: "Block" finds "#>  Blocks". A name that matches
  // nothing puts the string at the end of the script.
  const Case cases[] = {
      {"trials", {Header(), "#> Trials\r", "T:: 1\r", "NEW", "#>  Blocks\r", "B:: 1\r", "#> Last\r", "L:: 1\r", kNull}},
      {"Block", {Header(), "#> Trials\r", "T:: 1\r", "#>  Blocks\r", "B:: 1\r", "NEW", "#> Last\r", "L:: 1\r", kNull}},
      {"Last", {Header(), "#> Trials\r", "T:: 1\r", "#>  Blocks\r", "B:: 1\r", "#> Last\r", "L:: 1\r", "NEW", kNull}},
      {"None", {Header(), "#> Trials\r", "T:: 1\r", "#>  Blocks\r", "B:: 1\r", "#> Last\r", "L:: 1\r", "NEW", kNull}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    OpenLines({"#> Trials", "T:: 1", "#>  Blocks", "B:: 1", "#> Last", "L:: 1"});
    InsertEntryAs("NEW", c.block);
    EXPECT_EQ(Slots(), c.expected);
    // Each case writes and opens main.txt afresh, so the previous script is closed first.
    Close(opened.back());
  }
}

// A marker inside an include block is not one of the script's blocks.
TEST_F(EntryStringsTest, NewEntryInBlockSkipsIncludeBlocks) {
  Write("inc.txt", Script({"#> Trials", "I:: 1"}));
  OpenLines({"#include inc.txt", "#> Trials", "T:: 1", "#> After"});
  // The included "#> Trials" at slot 4 comes first in the array. It must be passed over, so that
  // the string lands at slot 9, behind the script's own "T:: 1".
  InsertEntryAs("NEW", "Trials");
  EXPECT_EQ(Slots(), (Strings{Header(), "#include inc.txt\r", kNull, Header(), "#> Trials\r", "I:: 1\r", kNull,
                              "#> Trials\r", "T:: 1\r", "NEW", "#> After\r", kNull}));
}

TEST_F(EntryStringsTest, RemoveEntryRefusesCommentAndIncludeStrings) {
  Write("inc.txt", Script({"I:: 1"}));
  OpenLines({"#> Block", "A:: 1", "#include inc.txt"});
  const Strings before = Slots();
  SInt16 dirtyBefore = configDirty;
  // These are slots: 1 is the comment, 3 the include line, 0 the header, and -1 and 40 lie
  // outside. Removing an include line alone would leave its block without an owner.
  for (SInt16 where : {1, 3, -1, 0, 40}) {
    SCOPED_TRACE(where);
    seen().clear();
    RemoveEntry(where);
    EXPECT_EQ(Slots(), before);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].text, ScriptMessage(__cfs_BREN));
    EXPECT_EQ(seen()[0].header, GlobalString(sc_PROGRAM_ERROR));
  }
  EXPECT_EQ(configDirty, dirtyBefore);
  // The later strings move down one slot and the freed one stays behind the last block end as an
  // empty string, so the array keeps its length. Index 3 loses its string and index 4, the include
  // line, goes from slot 3 to 2.
  RemoveEntry(2);
  EXPECT_EQ(Slots(), (Strings{Header(), "#> Block\r", "#include inc.txt\r", kNull, Header(), "I:: 1\r", kNull, "",
                              kNull}));
  EXPECT_EQ(ConfigLocations[3], -1);
  EXPECT_EQ(ConfigLocations[4], 2);
  EXPECT_EQ(configDirty, 1);
}

TEST_F(EntryStringsTest, RemoveConfigBlockRemovesAWholeIncludeBlock) {
  Write("inc.txt", Script({"I:: 1", "J:: 2"}));
  OpenLines({"A:: 1", "#include inc.txt", "#include gone.txt", "B:: 2"});
  ASSERT_EQ(Slots(), (Strings{Header(), "A:: 1\r", "#include inc.txt\r", kNull, Header(), "I:: 1\r", "J:: 2\r",
                              kNull, "#include gone.txt\r", kFailed, kNull, "B:: 2\r", kNull}));
  SInt16 openBefore = OpenEntries;
  // Removes slots 2 to 7, from the include line to its block end. Null slots have indexes too, so
  // the six indexes 3 to 8 all become -1, while B, index 12, moves from slot 11 to 5.
  EXPECT_EQ(RemoveConfigBlock(2), 6);
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: 1\r", "#include gone.txt\r", kFailed, kNull, "B:: 2\r", kNull}));
  EXPECT_EQ(Locations(), (std::vector<SInt16>{0, 1, -1, -1, -1, -1, -1, -1, 2, 3, 4, 5}));
  // Here the array really shrinks, and the six slots are added to the spare room.
  EXPECT_EQ(OpenEntries, openBefore + 6);
  EXPECT_EQ(scriptStringCount, 6);
  // An include that was not read is its line, its mark and its block end.
  EXPECT_EQ(RemoveConfigBlock(2), 3);
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: 1\r", "B:: 2\r", kNull}));
  EXPECT_EQ(ConfigLocations[12], 2);
}

// The outer block ends at its own block end, not at the inner one's.
TEST_F(EntryStringsTest, RemoveConfigBlockRemovesNestedIncludeBlocksWhole) {
  Write("inner.txt", Script({"In:: 1"}));
  Write("outer.txt", Script({"#include inner.txt", "Out:: 2"}));
  OpenLines({"#include outer.txt", "After:: 3"});
  ASSERT_EQ(Slots(), (Strings{Header(), "#include outer.txt\r", kNull, Header(), "#include inner.txt\r", kNull,
                              Header(), "In:: 1\r", kNull, "Out:: 2\r", kNull, "After:: 3\r", kNull}));
  // The block covers slots 1 to 10. The null at slot 8 closes only the inner include; stopping
  // there would leave "Out:: 2" and the outer block end in the script.
  EXPECT_EQ(RemoveConfigBlock(1), 10);
  EXPECT_EQ(Slots(), (Strings{Header(), "After:: 3\r", kNull}));
  EXPECT_EQ(ConfigLocations[12], 1);
}

// Outside the script's own strings, and on a slot that holds no string
// (an include mark, a block end), nothing is removed.
TEST_F(EntryStringsTest, RemoveConfigBlockOfNoStringOfTheScriptChangesNothing) {
  Write("extra.txt", Script({"X:: 1"}));
  autoAppendList = InitZYMList(sizeof(FileRec), structure, 2);
  FileRec extra = Rec("extra.txt");
  AddToZYMList(autoAppendList, &extra, 0);
  OpenLines({"A:: 1", "#include gone.txt", "B:: 2"});
  ASSERT_EQ(Slots(), (Strings{Header(), "A:: 1\r", "#include gone.txt\r", kFailed, kNull, "B:: 2\r", kNull,
                              Header(), "X:: 1\r", kNull}));
  const Strings before = Slots();
  // Slot 3 is the mark of the include that was not read, 4 its block end, 6 the script's own block
  // end, and 7 and 8 are appended strings. The others are out of range. Each gives -1 and one
  // message.
  for (SInt16 pos : {-1, 3, 4, 6, 7, 8, 100}) {
    SCOPED_TRACE(pos);
    seen().clear();
    EXPECT_EQ(RemoveConfigBlock(pos), -1);
    EXPECT_EQ(Slots(), before);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].text, ScriptMessage(__cfs_BLNR));
  }
}

// Every count of the strings is 16 bits: an insertion that would pass
// 32,767 slots is refused with a message, and nothing changes.
TEST_F(EntryStringsTest, InsertionsStopShortOfTheSixteenBitLimit) {
  std::string text = Header();
  // With the header this makes 32,756 strings, close enough to the limit for small insertions to
  // reach it.
  for (int i = 0; i < 32755; i++) text += "E" + std::to_string(i) + "::\r";
  Write("main.txt", text);
  ASSERT_NE(Open("main.txt"), nullptr);
  ASSERT_EQ(NumConfigStrings, 32756);
  const SInt16 indexes = NumConfigLocations;
  EXPECT_GT(NewBlockBefore(-1, 3), 0);
  seen().clear();
  // The first insertion brought the count to 32,759. Ten more would make 32,769, past 32,767, so
  // the call must refuse before it changes a count or an index.
  EXPECT_EQ(NewBlockBefore(-1, 10), -1);
  EXPECT_EQ(seen().size(), 1u);
  EXPECT_EQ(NumConfigStrings, 32759);
  EXPECT_EQ(NumConfigLocations, indexes + 3);
}

TEST_F(EntryStringsTest, CopyEntryDefinitionKeepsTheHiddenLayout) {
  OpenLines({"A:: 1", "\tAttr: x"});
  EntryType entry{};
  // The line is an entry index: 2 leads to slot 1. An entry and its indented attribute lines share
  // that one string, so the copy holds both.
  entry.line = 2;
  char* copy = CopyEntryDefinition(&entry);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "A:: 1\r\tAttr: x\r");
  EXPECT_NE(copy, ConfigStrings[1]);

  // A hidden entry has no string in the script, shown by line -1. Its definition sits in the
  // name's own memory, behind the terminator and starting with a colon.
  const char block[] = "Hid\0: value";
  char* name = reinterpret_cast<char*>(ExpMalloc(sizeof block));
  std::memcpy(name, block, sizeof block);
  EntryType hidden{};
  hidden.line = -1;
  hidden.name = name;
  char* hiddenCopy = CopyEntryDefinition(&hidden);
  ASSERT_NE(hiddenCopy, nullptr);
  // Both strings are built with an explicit length, so the comparison goes on past the null after
  // "Hid" and covers the text behind it.
  EXPECT_EQ(std::string(hiddenCopy, sizeof block), std::string(block, sizeof block));

  // A plain name has no text behind it to copy.
  char* plain = reinterpret_cast<char*>(ExpMalloc(8));
  // Zeroing makes the byte behind the name's terminator a 0 instead of leftover memory, which
  // might happen to hold a colon.
  std::memset(plain, 0, 8);
  std::strcpy(plain, "Tmp");
  EntryType temporary{};
  temporary.line = -1;
  temporary.name = plain;
  EXPECT_EQ(CopyEntryDefinition(&temporary), nullptr);
}

TEST_F(EntryStringsTest, GetEntryDefinitionGivesOnlyTopEntriesOfTheText) {
  OpenLines({"Trial:: 1", "\tAttr: x"});
  EntryRef* ref = LocateEntry(const_cast<char*>("Trial"));
  ASSERT_NE(ref, nullptr);
  // The result is the script's own string, not a copy as from CopyEntryDefinition, so the caller
  // must not free it.
  EXPECT_EQ(GetEntryDefinition(ref), ConfigStrings[1]);
  ASSERT_NE(ref->entry->attribs, nullptr);
  ASSERT_NE(ref->entry->attribs[0], nullptr);
  // An attribute has an entry of its own, but its text is only part of the parent's string, so
  // there is no definition to hand out.
  EntryRef* attrib = MakeEntryRef(ref->entry->attribs[0], ref, ref, REG_REFERENCE);
  EXPECT_EQ(GetEntryDefinition(attrib), nullptr);
  EntryRef* hidden = MakeHiddenEntry(const_cast<char*>("Secret"));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(GetEntryDefinition(hidden), nullptr);
}

}  // namespace
