// Entries found in the config strings and parsed on first lookup: names,
// attribute paths, include blocks, re-parsing after an edit, failed
// parses, hidden entries, inheritance marks and entry names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/read/entrytable/TableFixture.h"

namespace {

using EntryLookupTest = TableTest;

// 100 strings give 150 chains. Ten strings would give 15 by the same rule but get 50, which pins
// the lower bound for small scripts.
TEST_F(EntryLookupTest, TableHasOneAndAHalfChainsPerConfigString) {
  struct Case {
    SInt16 strings;
    SInt16 chains;
  };
  for (const Case& c : {Case{10, 50}, Case{100, 150}}) {
    std::vector<Slot> slots(c.strings, Slot("#\r"));
    Load(slots);
    EXPECT_EQ(tableHashSize, c.chains) << c.strings;
  }
}

TEST_F(EntryLookupTest, FindsEntriesByNameWhateverTheirCaseAndSpelling) {
  Load({"header 41.0\r", "Trial:: 1 2\r", "  \"Two Words\" :: x\r", "Block ::\r  Count: 3\r", "Trial2:: z\r"});
  EntryRef* trial = Locate("trial");
  ASSERT_NE(trial, nullptr);
  EXPECT_STREQ(trial->entry->name, "trial") << "the entry takes the name as asked";
  EXPECT_EQ(trial->entry->line, 2);
  // The offset points just behind the colons: 7 for "Trial::", so the entry's text starts with the
  // blank before 1.
  EXPECT_EQ(trial->entry->offset, static_cast<SInt32>(std::strlen("Trial::")));
  EXPECT_EQ(contentlen(trial->entry->types), 2);
  EXPECT_EQ(Locate("TRIAL"), trial) << "a parsed entry is reused with its cached reference";

  EntryRef* quoted = Locate("Two Words");
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(quoted->entry->line, 3);
  EntryRef* block = Locate("Block");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(contentlen(block->entry->types), 0);
  ASSERT_NE(Attr(block->entry, "Count"), nullptr);
  EXPECT_EQ(Attr(block->entry, "Count")->line, 0) << "an entry without own tokens starts with mark 0";

  EXPECT_EQ(Locate("Tri"), nullptr) << "a prefix of a name is no match";
  EXPECT_EQ(Locate("Missing"), nullptr);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EntryLookupTest, AttributePathFindsTheAttributeAndLeavesTheKeyword) {
  Load({"h\r", "A::\r B: 1\r C: 2\r"});
  // A local array, so that its content can be compared after the lookup has split the path into A
  // and C.
  char keyword[] = "A>>C";
  EntryRef* c = LocateEntry(keyword);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->entry->name, "C");
  EXPECT_STREQ(c->entry->owner->name, "A");
  EXPECT_STREQ(keyword, "A>>C");
}

TEST_F(EntryLookupTest, IncludeSlotsAndTheIncludedHeaderAreNeverEntries) {
  // The include's first piece is the included file's header; it would match
  // "X" if it were looked at.
  Load({"h\r", "#include \"lib\"\r", nullptr, "X:: header\r", "Inside:: 1\r", nullptr, "After:: 2\r",
        "#include \"gone\"\r", Slot::kFailed, nullptr, "X:: 3\r"});
  EntryRef* inside = Locate("Inside");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->entry->line, 5);
  EntryRef* after = Locate("After");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->entry->line, 7);
  EntryRef* x = Locate("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->entry->line, 11) << "neither an include slot nor an included header defines X";
}

TEST_F(EntryLookupTest, ColonsOnlyCountAsTheNameEndRightBehindTheName) {
  Load({"h\r", "Note \"a::b\"\r", "Note:: ok\r"});
  EntryRef* note = Locate("Note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->entry->line, 3);
}

TEST_F(EntryLookupTest, EditedTextIsParsedAgainAndReferencesMoveToTheNewTree) {
  Load({"h\r", "E:: 1\r A: 1\r B: 2\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  EntryRef* a = MakeEntryRef(Attr(e->entry, "A"), kSelfRef, e, REG_REFERENCE);
  // Held through both edits, since the test follows this one attribute reference from tree to
  // tree.
  UntrashRef(a);
  EntryType* oldEntry = e->entry;
  // A start value other than 0 shows that the version is carried over from the old record: 5
  // becomes 6 with update mark 1 and stays 6 with mark 2.
  oldEntry->version[0] = 5;

  struct Case {
    char update;
    int versionRise;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.update));
    SInt32 before = static_cast<signed char>(e->entry->version[0]);
    SInt32 attrBefore = static_cast<signed char>(a->entry->version[0]);
    // The update mark decides how the new parse counts: mark 1 raises version[0] of the entry and
    // its attributes by one, mark 2 parses again without raising it. The versions are read before
    // this line because the old tree is replaced by the lookup.
    ReplaceText(1, "E:: 1 2\r A: 3\r", c.update);
    EntryRef* again = Locate("E");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->entry, e->entry) << "the cached reference now designates the new tree";
    EXPECT_EQ(contentlen(again->entry->types), 2);
    EXPECT_EQ(ConfigUpdates[2], 0);
    EXPECT_EQ(static_cast<signed char>(again->entry->version[0]), before + c.versionRise);
    EXPECT_EQ(again->entry->version[2], again->entry->version[0]);
    EXPECT_EQ(again->entry->version[1], again->entry->version[2]) << "the text it was parsed from counts as written";
    EXPECT_TRUE(ValidRef(a));
    EXPECT_EQ(a->entry, Attr(again->entry, "A")) << "attribute references follow by name";
    EXPECT_EQ(static_cast<signed char>(a->entry->version[0]), attrBefore + c.versionRise);
  }
  EXPECT_NE(e->entry, oldEntry);
  TrashRef(a);
}

TEST_F(EntryLookupTest, ReferenceToAnEditedEntryIsRebuiltWhenChecked) {
  Load({"h\r", "E:: 1\r A: 1\r"});
  EntryRef* a = Locate("E>>A");
  ASSERT_NE(a, nullptr);
  ReplaceText(1, "E:: 1\r A: 2\r");
  // Read after the edit on purpose: replacing the text alone leaves the reference on the old tree,
  // and it is ValidRef that parses again and moves it. The old pointer is only compared
  // afterwards, not followed.
  EntryType* oldAttribute = a->entry;
  EXPECT_TRUE(ValidRef(a));
  EXPECT_NE(a->entry, oldAttribute);
  EXPECT_EQ(ConfigUpdates[2], 0);
}

TEST_F(EntryLookupTest, AttributeGoneFromTheNewTextLeavesItsReferencesInvalid) {
  Load({"h\r", "E:: 1\r A: 1\r B: 2\r"});
  EntryRef* a = Locate("E>>A");
  EntryRef* b = Locate("E>>B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The new text has no A to follow by name, so that reference ends, while B's moves to the new
  // record. Losing an attribute this way shows no message.
  ReplaceText(1, "E:: 1\r B: 3\r");
  EXPECT_FALSE(ValidRef(a));
  EXPECT_TRUE(ValidRef(b));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EntryLookupTest, AFailedParseLeavesNoRecordAndTheNextLookupTriesAgain) {
  Load({"h\r", "Bad:: (1\r", "Good:: 1\r"});
  EXPECT_EQ(Locate("Bad"), nullptr);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(Locate("Bad"), nullptr);
  EXPECT_EQ(messages.count(), 2u) << "parsed again, so reported again";
  ReplaceText(1, "Bad:: (1)\r");
  EXPECT_NE(Locate("Bad"), nullptr);

  // An edit that breaks a parsed entry: the lookup fails and references
  // to the old tree are no longer valid.
  EntryRef* good = Locate("Good");
  ASSERT_NE(good, nullptr);
  // Held, so that the reference is still there to be checked after the parse behind it has failed.
  UntrashRef(good);
  ReplaceText(2, "Good:: [\r");
  messages.clear();
  EXPECT_FALSE(ValidRef(good));
  EXPECT_GE(messages.count(), 1u);
  TrashRef(good);
}

// Hidden entries have no config string, which is why their line is -1 and a lookup by name does
// not reach them. Each call makes a record of its own, even for a name already used.
TEST_F(EntryLookupTest, HiddenEntriesOfOneNameCoexistAndAreNeverFound) {
  SInt16 before = hiddenAllocCount;
  EntryRef* one = MakeHiddenEntry("Temp");
  EntryRef* two = MakeHiddenEntry("Temp");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one->entry, two->entry);
  EXPECT_EQ(one->b.type, HIDDEN_REFERENCE);
  EXPECT_EQ(hiddenAllocCount, before + 2);
  EXPECT_EQ(Locate("Temp"), nullptr);
  // The name block: name, NUL, ':', blank, NUL.
  const char* block = one->entry->name;
  EXPECT_STREQ(block, "Temp");
  EXPECT_EQ(std::memcmp(block + 4, "\0: \0", 4), 0);
  // "Temp" takes bytes 0 to 3, then come NUL, colon and blank in 4 to 6. Offset 7 is the closing
  // NUL, so the new entry starts with an empty text.
  EXPECT_EQ(one->entry->offset, 7);
  EXPECT_EQ(one->entry->line, -1);
  EXPECT_EQ(reinterpret_cast<HiddenEntryType*>(one->entry)->keep, 1);

  // Freed by pointer with no name given, since the name "Temp" could not tell the two records
  // apart.
  UnallocEntryByNameOrPtr(nullptr, one->entry, nullptr, 1);
  EXPECT_EQ(hiddenAllocCount, before + 1);
  EXPECT_FALSE(ValidRef(one));
  EXPECT_TRUE(ValidRef(two));
}

TEST_F(EntryLookupTest, RemadeHiddenEntryKeepsItsReferences) {
  EntryRef* ref = MakeHiddenEntry("H");
  ASSERT_NE(ref, nullptr);
  UntrashRef(ref);
  EntryType* old = ref->entry;
  const char text[] = "H\0: 1 2\r A: 3";
  // The text has a NUL inside, behind the name, so the block is sized with sizeof and filled with
  // memcpy; a string copy would stop after "H". The entry takes the block over as its name, as the
  // check of entry->name below shows.
  auto* block = static_cast<char*>(ExpMalloc(sizeof text));
  std::memcpy(block, text, sizeof text);
  ExpFree(old->name);
  old->name = block;
  RemakeHiddenEntry(old);
  ASSERT_TRUE(ValidRef(ref));
  EXPECT_NE(ref->entry, old);
  EXPECT_EQ(contentlen(ref->entry->types), 2);
  EXPECT_NE(Attr(ref->entry, "A"), nullptr);
  EXPECT_EQ(ref->entry->name, block);
  EXPECT_EQ(reinterpret_cast<HiddenEntryType*>(ref->entry)->keep, 1);

  // A text that fails leaves the hidden entry as it was.
  const char bad[] = "H\0: (";
  auto* badBlock = static_cast<char*>(ExpMalloc(sizeof bad));
  std::memcpy(badBlock, bad, sizeof bad);
  EntryType* current = ref->entry;
  current->name = badBlock;
  RemakeHiddenEntry(current);
  // After the failure the reference still designates the same record with its two tokens, 1 and 2;
  // the new tree replaces the old one only when the parse succeeds.
  EXPECT_EQ(ref->entry, current);
  EXPECT_EQ(contentlen(current->types), 2);
  TrashRef(ref);
}

// A line of 0 or more means that the attribute is seen, a negative one that it is not. A first
// mark of #inherit also hides what stands before it, so in the second case A is hidden and B is
// seen. Without a mark both are seen.
TEST_F(EntryLookupTest, InheritanceCommentsMarkTheAttributesAfterThem) {
  struct Case {
    const char* text;
    bool aSeen;
    bool bSeen;
  };
  const Case cases[] = {
      {"E::\r A: 1\r #noinherit\r B: 2\r", true, false},
      {"E::\r A: 1\r #inherit\r B: 2\r", false, true},
      {"E:: x #noinherit\r A: 1\r B: 2\r", false, false},
      {"E:: x #inherit\r A: 1\r #inherit\r B: 2\r", true, true},
      {"E::\r A: 1\r B: 2\r", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Load({"h\r", c.text});
    EntryRef* e = Locate("E");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(Attr(e->entry, "A"), nullptr);
    ASSERT_NE(Attr(e->entry, "B"), nullptr);
    EXPECT_EQ(Attr(e->entry, "A")->line >= 0, c.aSeen);
    EXPECT_EQ(Attr(e->entry, "B")->line >= 0, c.bSeen);
  }
}

TEST_F(EntryLookupTest, AttributeLinesBecomeNestedRecordsWithOffsets) {
  Load({"h\r", "E:: 0\r Result: 1\r Sub: a\r  Deep:> b\r  \"Two W\":> c\r Last: \"q: r\" {x: y}\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->entry->flags.o.result);
  EXPECT_TRUE(e->b.result) << "references copy the flag";
  EntryType* sub = Attr(e->entry, "Sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->owner, e->entry);
  EXPECT_EQ(contentlen(sub->types), 1);
  ASSERT_NE(Attr(sub, "Deep"), nullptr);
  ASSERT_NE(Attr(sub, "Two W"), nullptr);
  EXPECT_EQ(Attr(sub, "Deep")->owner, sub);
  EntryType* last = Attr(e->entry, "Last");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->attribs[0], nullptr) << "colons inside quotes and braces mark nothing";
  EXPECT_EQ(contentlen(last->types), 2);
  // Offsets: an entry's attribute from the start of the entry's text.
  const char* text = ConfigStrings[1] + e->entry->offset;
  // Offsets add up level by level. The entry's text starts at 3 in the string, Sub's value 19
  // behind that, and Deep's value 11 behind Sub's, so each check adds the offsets of the owners
  // first.
  EXPECT_EQ(std::strncmp(text + sub->offset, " a", 2), 0);
  EXPECT_EQ(std::strncmp(text + sub->offset + Attr(sub, "Deep")->offset, " b", 2), 0);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EntryLookupTest, BadAttributeMarksAreReportedAndParsingGoesOn) {
  struct Case {
    const char* text;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"E::\r A:: 1\r B: 2\r", {"UES"}},
      {"E::\r A::> 1\r B: 2\r", {"UES", "UEA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages.clear();
    Load({"h\r", c.text});
    EntryRef* e = Locate("E");
    ASSERT_NE(e, nullptr);
    std::vector<std::string> got;
    for (const auto& m : messages.all()) {
      // Only the three-letter kind at the start of each message is compared, in the order shown.
      // "A::> 1" gives two reports, yet A still gets its one token and B is parsed as well.
      got.push_back(m.text.substr(0, 3));
      EXPECT_EQ(m.header, "Attribute Syntax");
    }
    EXPECT_EQ(got, c.messages);
    ASSERT_NE(Attr(e->entry, "A"), nullptr);
    ASSERT_NE(Attr(e->entry, "B"), nullptr);
    EXPECT_EQ(contentlen(Attr(e->entry, "A")->types), 1);
  }
}

// "Hdr" is the included file's header and "Hidden" lies between the no-link marks, so neither is
// listed, while "Inc" inside the include is. Quotes around a name are dropped, and blanks before
// the colons do not matter.
TEST_F(EntryLookupTest, GlobalEntryNamesSkipIncludesCommentsAndNoLinkRuns) {
  Load({"h\r", "One:: 1\r", "#> block\r", " \"Two Words\" :: 2\r", "#include \"x\"\r", nullptr, "Hdr:: 0\r",
        "Inc:: 3\r", nullptr, "#nolinkbegin\r", "Hidden:: 4\r", "#nolinkend\r", "Three ::5\r", "no entry here\r"});
  ZYMList names = ListOfGlobalEntries();
  ASSERT_NE(names, nullptr);
  std::vector<std::string> got;
  // The names are copied into strings before the list is killed, so the comparison does not depend
  // on its storage.
  for (SInt16 i = 0; i < names->count; i++) got.emplace_back(static_cast<char*>(GetFromList(names, i)));
  KillList(names);
  EXPECT_EQ(got, (std::vector<std::string>{"One", "Two Words", "Inc", "Three"}));
}

TEST_F(EntryLookupTest, NameChangeMovesTheRecordToItsNewChain) {
  Load({"h\r", "Alpha:: 1\r"});
  EntryRef* ref = Locate("Alpha");
  ASSERT_NE(ref, nullptr);
  char* oldName = ref->entry->name;
  auto* newName = static_cast<char*>(ExpMalloc(16));
  std::strcpy(newName, "Omega");
  // With equal hashes both names would share a chain, and the test would pass without any move.
  ASSERT_NE(Hash("Alpha"), Hash("Omega"));
  ref->entry->name = newName;
  // The old name is needed to find the chain the record is still in, so it is freed only at the
  // end. The script text still says Alpha, so "Omega" can only be found through the moved record.
  CorrctHash(ref->entry, oldName);
  EXPECT_EQ(Locate("Omega"), ref);
  ExpFree(oldName);
}

}  // namespace
