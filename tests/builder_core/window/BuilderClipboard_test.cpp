// The builder clipboard: flavor codes in copy order, the record bytes read
// by a parser of the test's own, pasting trees with renaming, shared
// sub-objects, onsets that follow renamed events, Shift-copies, copies
// through table cells, names that cannot be found, and damaged flavors.
#include "builder_core/window/BuilderClipboard.h"

#include <cstring>
#include <string>
#include <vector>

#include "BuilderWindowFixture.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "platform/clipboard/Scrap.h"
#include "platform/memory/Memory.h"

namespace {

using edit_test::Strings;
using Bytes = std::vector<UInt8>;

// A parser written apart from the program's: the fields at their offsets,
// big-endian.
struct Parsed {
  std::string name, text, attrName;
  SInt32 length = 0, attribsLength = 0;
  SInt16 count = 0, subParts = 0, otherParts = 0, flags = 0;
  std::vector<std::string> tokens;
  // Offset just past this record, where the following one starts.
  size_t next = 0;
};
// Each byte is widened to unsigned before its shift, so a high top byte does not overflow a signed
// int, and the result does not depend on the host's byte order.
SInt32 Be32(const Bytes& b, size_t at) {
  return static_cast<SInt32>((UInt32{b[at]} << 24) | (UInt32{b[at + 1]} << 16) | (UInt32{b[at + 2]} << 8) | b[at + 3]);
}
SInt16 Be16(const Bytes& b, size_t at) { return static_cast<SInt16>((b[at] << 8) | b[at + 1]); }
// Reads one record whose fixed header takes 322 bytes, followed by the text and then count tokens.
// The offset must be the start of a whole record, as the fields are read without a check against
// the end.
Parsed Parse(const Bytes& b, size_t at) {
  Parsed p;
  p.name = reinterpret_cast<const char*>(&b[at]);
  p.length = Be32(b, at + 256);
  // The field is 50 bytes wide and a name may fill it without a NUL, so the search for its end
  // stops there.
  p.attrName = std::string(reinterpret_cast<const char*>(&b[at + 260]), strnlen(reinterpret_cast<const char*>(&b[at + 260]), 50));
  p.count = Be16(b, at + 310);
  p.attribsLength = Be32(b, at + 312);
  p.subParts = Be16(b, at + 316);
  p.otherParts = Be16(b, at + 318);
  p.flags = Be16(b, at + 320);
  p.text = reinterpret_cast<const char*>(&b[at + 322]);
  // length counts the text's closing NUL, so the tokens start right after it.
  size_t t = at + 322 + static_cast<size_t>(p.length);
  for (SInt16 i = 0; i < p.count; ++i) {
    p.tokens.emplace_back(reinterpret_cast<const char*>(&b[t]));
    t += p.tokens.back().size() + 1;
  }
  p.next = t;
  return p;
}

// Builds a flavor record by hand.
void AddRecord(Bytes* b, const std::string& name, const std::string& text, SInt16 sub = 0, SInt16 other = 0,
               SInt16 flags = 0) {
  // Appends at the end, so repeated calls lay out a parent followed by its sub-records. The zero
  // fill leaves the attribute name, count and list length empty; a case that needs them sets those
  // bytes itself.
  const size_t at = b->size();
  b->resize(at + 322 + text.size() + 1, 0);
  // A name of 256 bytes or more fills the field and leaves no NUL.
  std::memcpy(&(*b)[at], name.data(), std::min<size_t>(name.size(), 256));
  // The NUL is counted: "N:: 1" gives 6.
  const SInt32 len = static_cast<SInt32>(text.size() + 1);
  // Most significant byte first, with shifts of 24, 16, 8 and 0.
  for (int i = 0; i < 4; ++i) (*b)[at + 256 + i] = static_cast<UInt8>(static_cast<UInt32>(len) >> (24 - 8 * i));
  (*b)[at + 316] = static_cast<UInt8>(sub >> 8), (*b)[at + 317] = static_cast<UInt8>(sub);
  (*b)[at + 318] = static_cast<UInt8>(other >> 8), (*b)[at + 319] = static_cast<UInt8>(other);
  (*b)[at + 320] = static_cast<UInt8>(flags >> 8), (*b)[at + 321] = static_cast<UInt8>(flags);
  std::memcpy(&(*b)[at + 322], text.c_str(), text.size() + 1);
}

class ClipboardTest : public BuilderWindowTest {
 protected:
  // The code a copy gets depends on the flavors already on the clipboard, so each test starts with
  // none.
  void SetUp() override {
    BuilderWindowTest::SetUp();
    BuilderZeroScrap();
  }
  // Lets go of Shift even when a test ended with it still held, so that later copies are not taken
  // as Shift-copies.
  void TearDown() override {
    input->ReleaseKey(kShiftKeyCode);
    BuilderWindowTest::TearDown();
  }
  // An experiment tree: a group, a block with two trial types sharing an
  // event, onsets naming events, a factor with a level.
  void Tree() {
    // Fix is listed by both T1 and T2, which makes it the shared object of the paste tests. L2 and
    // L3 belong to no factor and serve as loose levels to copy.
    OpenLines({"Exp:: 1", "\tGroups: G1", "G1:: 1", "\tBlocks: Blk1", "Blk1:: 1", "\tTrialTypes: T1, T2",
               "\tFactors: F1", "T1:: 1", "\tEvents: Fix, Target", "T2:: 1", "\tEvents: Fix", "Fix:: 1",
               "\tStimuli: S1", "\tOnset: \"0 after start of START\"", "Target:: 1",
               "\tOnset: \"100 after end of Fix\"", "S1:: 1", "F1:: 1", "\tLevels: L1", "L1:: 1", "L2:: 1",
               "L3:: 1"});
  }
  static Bytes Flavor(SInt32 type) {
    // A null handle asks for the size alone. A missing flavor gives a negative error code, which
    // becomes an empty result here.
    const SInt32 size = GetScrap(nullptr, type, nullptr);
    if (size <= 0) return {};
    Handle h = NewHandle(0);
    GetScrap(h, type, nullptr);
    // The bytes are copied out before the handle that holds them is disposed.
    Bytes out(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + size);
    DisposeHandle(h);
    return out;
  }
  // A failed paste gives "<null>", so a comparison reports it as a wrong name instead of reading
  // through a null pointer.
  static std::string Name(EntryRef* ref) {
    char name[kEntryNameBufferSize];
    return ref && GetEntryName(name, ref) ? name : "<null>";
  }
  // Every slot of the script, each entry's text brought up to date.
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const std::string& slot : Slots()) {
      // Slots without "::" and those starting with '#' are kept as they stand; the others are
      // looked up again by the name before the "::".
      const size_t head = slot.find("::");
      out.push_back(head == std::string::npos || slot[0] == '#' ? slot : Definition(slot.substr(0, head)));
    }
    return out;
  }
  // The same without the builder data entry: reading an object may give it
  // its (empty) mirror there, which marks nothing changed.
  static std::vector<std::string> ObjectTexts() {
    std::vector<std::string> out;
    // rfind from position 0 matches only at the start, so an object that merely mentions the data
    // entry is kept.
    for (const std::string& text : Texts())
      if (text.rfind(std::string(BuilderString(_str_BUILDER_DATA)) + "::", 0) != 0) out.push_back(text);
    return out;
  }
  static constexpr UInt8 kShiftKeyCode = 56;
};

TEST_F(ClipboardTest, CopiesTakeTheNextFreeCodeAndPasteByCode) {
  Tree();
  CopyBuilderEntry(Ref("L1"), kLevelScrap);
  CopyBuilderEntry(Ref("L2"), kLevelScrap);
  CopyBuilderEntry(Ref("L3"), kLevelScrap);
  // The last letter of the code steps on with each copy: l, m, n.
  EXPECT_EQ(Parse(Flavor('!lvl'), 0).name, "L1");
  EXPECT_EQ(Parse(Flavor('!lvm'), 0).name, "L2");
  EXPECT_EQ(Parse(Flavor('!lvn'), 0).name, "L3");
  // Pasting the middle code shows that the code picks the copy, not the order of copying.
  EntryRef* pasted = PasteBuilderEntry('!lvm', nullptr);
  EXPECT_EQ(Name(pasted), "L2 copy");
  EXPECT_EQ(Values("BuilderData>>L2 copy>>ObjectType"), (Strings{"Level"}));

  CopyBuilderEntry(Ref("G1"), kGroupScrap);
  CopyBuilderEntry(Ref("G1"), kGroupScrap);
  // The second group copy went to this code. Both hold G1, and no paste has used its name yet, so
  // the result is plain "G1 copy".
  EXPECT_EQ(Name(PasteBuilderEntry('!grq', nullptr)), "G1 copy") << "'!grq' is read as a group";
  EXPECT_EQ(Values("BuilderData>>G1 copy>>ObjectType"), (Strings{"Group"}));
  CopyBuilderEntry(Ref("L1"), kAttribScrap);
  EXPECT_EQ(GetScrap(nullptr, kAttribScrap, nullptr), noTypeErr) << "not a kind's code";
  EXPECT_EQ(PasteBuilderEntry(kAttribScrap, nullptr), nullptr) << "below '!blk' pastes nothing";
  // A code reads as the kind whose first code is the closest at or below it within the same
  // letters: '!trz' is still a trial, while '!bla' comes before '!blk' and reads as nothing.
  EXPECT_EQ(ClipReaderCode('!trz'), kTrialScrap);
  EXPECT_EQ(ClipReaderCode('!blk'), kBlockScrap);
  EXPECT_EQ(ClipReaderCode('!bla'), 0);
}

TEST_F(ClipboardTest, RecordBytesSitAtTheirOffsets) {
  Tree();
  // The user's attribute list is kept in the builder data and not in T1's own text, so the record
  // has to carry it separately as tokens.
  EntryRef* list = LocateOrCreateDataAttrib(Ref("T1"), BuilderString(_str_TRIAL_ATTRIBS));
  char a[] = "Color", b[] = "Size";
  AddATok(list, -1, 0, a);
  AddATok(list, -1, 0, b);
  CopyBuilderEntry(Ref("T1"), kTrialScrap);
  const Bytes bytes = Flavor(kTrialScrap);
  // Stops the test before Parse reads a header that is not there.
  ASSERT_GT(bytes.size(), 322u);
  const Parsed top = Parse(bytes, 0);
  EXPECT_EQ(top.name, "T1");
  EXPECT_EQ(top.length, static_cast<SInt32>(top.text.size() + 1));
  EXPECT_EQ(top.text.rfind("T1::", 0), 0u) << top.text;
  EXPECT_EQ(top.attrName, std::string(BuilderString(_str_TRIAL_ATTRIBS)));
  EXPECT_EQ(top.count, 2);
  // Each token counts with its NUL: 6 bytes for "Color" and 5 for "Size".
  EXPECT_EQ(top.attribsLength, 11);
  EXPECT_EQ(top.tokens, (std::vector<std::string>{"Color", "Size"}));
  EXPECT_EQ(top.subParts, 2);
  EXPECT_EQ(top.otherParts, 0);
  EXPECT_EQ(top.flags, 0);
  // Sub-records follow their parent depth first: T1, Fix, S1, Target. Fix's stimulus therefore has
  // to be stepped over to reach Target.
  const Parsed fix = Parse(bytes, top.next);
  EXPECT_EQ(fix.name, "Fix");
  EXPECT_EQ(fix.subParts, 1) << "its stimulus";
  EXPECT_EQ(Parse(bytes, fix.next).name, "S1");
  const Parsed target = Parse(bytes, Parse(bytes, fix.next).next);
  EXPECT_EQ(target.name, "Target");
  // The last record ends exactly at the flavor's end, with no bytes left over.
  EXPECT_EQ(target.next, bytes.size());

  CopyBuilderEntry(Ref("Blk1"), kBlockScrap);
  const Parsed block = Parse(Flavor(kBlockScrap), 0);
  EXPECT_EQ(block.flags, 1) << "a block listing trial types";
  // Trial types T1 and T2 are counted as sub-parts, the factor F1 as an other part.
  EXPECT_EQ(block.subParts, 2);
  EXPECT_EQ(block.otherParts, 1);
}

TEST_F(ClipboardTest, AGroupPastedIntoItsScriptIsRenamedAllTheWayDown) {
  Tree();
  CopyBuilderEntry(Ref("G1"), kGroupScrap);
  EXPECT_EQ(Name(PasteBuilderEntry(kGroupScrap, nullptr)), "G1 copy");
  const struct {
    const char* attr;
    Strings values;
  } links[] = {{"G1 copy>>Blocks", {"Blk1 copy"}},
               {"Blk1 copy>>TrialTypes", {"T1 copy", "T2 copy"}},
               {"Blk1 copy>>Factors", {"F1 copy"}},
               {"T1 copy>>Events", {"Fix copy", "Target copy"}},
               {"T2 copy>>Events", {"Fix copy"}},
               {"Fix copy>>Stimuli", {"S1 copy"}},
               {"F1 copy>>Levels", {"L1 copy"}},
               {"Target copy>>Onset", {"100 after end of Fix copy"}},
               {"BuilderData>>F1 copy>>PasteAlias", {"F1"}},
               {"Blk1>>TrialTypes", {"T1", "T2"}}};
  // The last row checks the original block, which must still list the original trial types.
  for (const auto& l : links) EXPECT_EQ(Values(l.attr), l.values) << l.attr;
  EXPECT_NE(Definition("G1 copy").find("\"Blk1 copy\""), std::string::npos) << "named in double quotes";
  // Fix comes in through both T1 and T2; a second insertion would have found "Fix copy" taken and
  // become "Fix copy 2".
  EXPECT_EQ(Ref("Fix copy 2"), nullptr) << "the shared event is inserted once";

  // The flavor still says G1, so the number goes on from the script's names, and the links and the
  // onset must follow to the second set of copies.
  EXPECT_EQ(Name(PasteBuilderEntry(kGroupScrap, nullptr)), "G1 copy 2");
  EXPECT_EQ(Values("G1 copy 2>>Blocks"), (Strings{"Blk1 copy 2"}));
  EXPECT_EQ(Values("Target copy 2>>Onset"), (Strings{"100 after end of Fix copy 2"}));
}

TEST_F(ClipboardTest, ShiftCopiesLeaveSubObjectsBehind) {
  Tree();
  const std::vector<std::string> before = ObjectTexts();
  const short dirty = configDirty;
  // Shift is read at the time of the copy, so the key is held around both copies and released
  // before the paste.
  input->HoldKey(kShiftKeyCode);
  CopyBuilderEntry(Ref("Blk1"), kBlockScrap);
  CopyBuilderEntry(Ref("Fix"), kEventScrap);
  input->ReleaseKey(kShiftKeyCode);
  EXPECT_EQ(ObjectTexts(), before) << "the script is as it was";
  EXPECT_EQ(configDirty, dirty);
  EXPECT_EQ(GetScrap(nullptr, kEventScrap, nullptr), noTypeErr) << "an event is not copied with Shift";
  const Parsed block = Parse(Flavor(kBlockScrap), 0);
  EXPECT_EQ(block.subParts, 0);
  EXPECT_EQ(block.otherParts, 0);
  EXPECT_EQ(Name(PasteBuilderEntry(kBlockScrap, nullptr)), "Blk1 copy");
  EXPECT_EQ(Ref("Blk1 copy>>TrialTypes"), nullptr) << "no trial types";
  EXPECT_EQ(Ref("Blk1 copy>>Factors"), nullptr) << "no factors";
  EXPECT_EQ(Ref("T1 copy"), nullptr);
}

TEST_F(ClipboardTest, CopyingThroughTableCellsLeavesTheScriptAsItWas) {
  Tree();
  // Both copies below are compared with this one snapshot, so neither may leave a trace.
  const std::vector<std::string> before = ObjectTexts();
  const short dirty = configDirty;
  CopyTableEntry(Ref("T1"), nullptr, kTrialScrap);
  EXPECT_EQ(ObjectTexts(), before);
  EXPECT_EQ(Parse(Flavor(kTrialScrap), 0).name, "T1");
  CopyBuilderEntry(Ref("T2"), kTrialScrap);
  EXPECT_EQ(ObjectTexts(), before) << "a plain copy reads only";
  EXPECT_EQ(configDirty, dirty);
}

TEST_F(ClipboardTest, PasteNamesFitAndGiveUpAfterTheirTries) {
  const std::string longName(49, 'a');
  std::vector<std::string> lines{longName + ":: 1", "T:: 1", "\tEvents: Fix, E", "Fix:: 1", "E:: 1", "E copy:: 1"};
  // Together with "E copy" above, this takes every name that a paste of E may try.
  for (int n = 2; n <= kMaxPasteNameTries; ++n) lines.push_back("E copy " + std::to_string(n) + ":: 1");
  OpenLines(lines);
  CopyBuilderEntry(Ref(longName), kLevelScrap);
  const std::string name = Name(PasteBuilderEntry(kLevelScrap, nullptr));
  // 44 letters and the five characters of " copy" make 49, the length of the original name.
  EXPECT_EQ(name, std::string(44, 'a') + " copy") << "the base is cut to fit";

  CopyBuilderEntry(Ref("T"), kTrialScrap);
  const std::vector<std::string> before = Texts();
  EXPECT_EQ(PasteBuilderEntry(kTrialScrap, nullptr), nullptr);
  // T's events are Fix, then E. Fix finds a free name and E does not, so the whole paste has to be
  // undone.
  EXPECT_EQ(Texts(), before) << "the event pasted before is taken back";
  EXPECT_EQ(Ref("Fix copy"), nullptr);
  EXPECT_NE(Messages().find(BuilderString(_msg_PASTE_NO_NAME)), std::string::npos);
}

TEST_F(ClipboardTest, DamagedFlavorsAreRefusedAndChangeNothing) {
  OpenLines({"Lv:: 1"});
  // Builds a case's bytes in place: most start from a well-formed record and then spoil one thing,
  // so that the refusal has one cause.
  auto flavor = [](auto build) {
    Bytes b;
    build(&b);
    return b;
  };
  struct Case {
    const char* what;
    SInt32 code;
    Bytes bytes;
  };
  Bytes deep;
  // A chain of kMaxClipDepth + 1 records, one more than the limit. Each one announces a single
  // sub-part except the last, so only the depth is at fault.
  for (int i = 0; i <= kMaxClipDepth; ++i)
    AddRecord(&deep, i % 2 ? "Lv" + std::to_string(i) : "F" + std::to_string(i),
              (i % 2 ? "Lv" + std::to_string(i) : "F" + std::to_string(i)) + ":: 1", i < kMaxClipDepth ? 1 : 0);
  const Case cases[] = {
      {"short header", kLevelScrap, Bytes(100, 0)},
      {"name without a NUL", kLevelScrap, flavor([](Bytes* b) {
         AddRecord(b, "N", "N:: 1");
         std::memset(b->data(), 'x', 256);
       })},
      {"length beyond the bytes", kLevelScrap, flavor([](Bytes* b) {
         // The high byte turns the length of 6 into 0x7F000006, far past the end of the bytes.
         AddRecord(b, "N", "N:: 1");
         (*b)[256] = 0x7F;
       })},
      {"negative count", kLevelScrap, flavor([](Bytes* b) {
         // The high byte makes the count 0xFF00, which is -256 as a signed 16-bit number.
         AddRecord(b, "N", "N:: 1");
         (*b)[310] = 0xFF;
       })},
      {"attrName without a NUL", kLevelScrap, flavor([](Bytes* b) {
         // A count of 1 makes the record claim a list, so that its attribute name matters.
         AddRecord(b, "N", "N:: 1");
         (*b)[311] = 1;
         std::memset(b->data() + 260, 'y', 50);
       })},
      {"attribute list other than a user list", kLevelScrap, flavor([](Bytes* b) {
         AddRecord(b, "N", "N:: 1");
         // One token "x" with its NUL is 2 bytes, matching the count of 1 and the list length of 2
         // set below. Only the attribute's name is wrong.
         b->insert(b->end(), {'x', 0});
         (*b)[311] = 1;
         (*b)[315] = 2;
         std::memcpy(b->data() + 260, "ObjectType", 11);
       })},
      {"text not headed by its name", kLevelScrap, flavor([](Bytes* b) { AddRecord(b, "N", "Other:: 1"); })},
      {"two entries in one text", kLevelScrap, flavor([](Bytes* b) { AddRecord(b, "N", "N:: 1\rM:: 2"); })},
      {"sub-parts of a single record", kLevelScrap, flavor([](Bytes* b) { AddRecord(b, "N", "N:: 1", 1); })},
      {"missing sub-record", kEventScrap, flavor([](Bytes* b) { AddRecord(b, "N", "N:: 1", 2); })},
      {"too deep", kFactorScrap, deep},
  };
  const std::vector<std::string> before = Texts();
  for (const Case& c : cases) {
    // Each case starts from an empty clipboard, so the paste cannot pick up the previous case's
    // bytes.
    BuilderZeroScrap();
    ASSERT_EQ(PutScrap(static_cast<SInt32>(c.bytes.size()), c.code, c.bytes.data()), noErr);
    // The check and the paste are tried separately: the paste must refuse by itself, without the
    // caller checking first.
    EXPECT_FALSE(CheckBuilderFlavor(c.bytes.data(), c.bytes.size(), c.code)) << c.what;
    EXPECT_EQ(PasteBuilderEntry(c.code, nullptr), nullptr) << c.what;
    EXPECT_EQ(Texts(), before) << c.what;
  }
  // The untouched record passes, which shows that the refusals above come from the damage and not
  // from how AddRecord builds.
  Bytes good;
  AddRecord(&good, "N", "N:: 1");
  EXPECT_TRUE(CheckBuilderFlavor(good.data(), good.size(), kLevelScrap));
}

TEST_F(ClipboardTest, TheNewNameReplacesTheHeadOnly) {
  OpenLines({"Lv:: 1"});
  Bytes b;
  // The name also stands as a value and inside Note, where a plain text replacement would change
  // it too. The carriage return separates the lines of the entry.
  AddRecord(&b, "Lv", "Lv:: Lv, Lv\r\tNote: Lv");
  PutScrap(static_cast<SInt32>(b.size()), kLevelScrap, b.data());
  EXPECT_EQ(Name(PasteBuilderEntry(kLevelScrap, nullptr)), "Lv copy");
  EXPECT_EQ(Values("Lv copy"), (Strings{"Lv", "Lv"}));
  EXPECT_EQ(Values("Lv copy>>Note"), (Strings{"Lv"}));
}

TEST_F(ClipboardTest, MutatedFlavorsAreRefusedOrPastedWholeNeverHalf) {
  Tree();
  CopyBuilderEntry(Ref("G1"), kGroupScrap);
  const Bytes good = Flavor(kGroupScrap);
  ASSERT_FALSE(good.empty());
  // A fixed seed gives the same damage on every run, so a failing round can be repeated.
  UInt32 seed = 12345;
  // Steps the seed with unsigned wrap-around and returns 15 of its upper bits, a number from 0 to
  // 32767.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  int refused = 0;
  for (int round = 0; round < 150; ++round) {
    Bytes bytes = good;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = next() % bytes.size();
      switch (next() % 3) {
        case 0: bytes[at] = static_cast<UInt8>(next()); break;
        // Cuts the flavor off at a random place; at 0 nothing is left.
        case 1: bytes.resize(at); break;
        default: bytes[at] ^= 0x80; break;
      }
      // The next edit would take a remainder by a size of zero.
      if (bytes.empty()) break;
    }
    // Taken anew in each round, because a paste that succeeded earlier has changed the script.
    const std::vector<std::string> before = Texts();
    BuilderZeroScrap();
    PutScrap(static_cast<SInt32>(bytes.size()), kGroupScrap, bytes.data());
    // Starts as null, so a call that ends before the assignment counts as a refusal and must leave
    // the script unchanged.
    EntryRef* pasted = nullptr;
    Sheltered([&] { pasted = PasteBuilderEntry(kGroupScrap, nullptr); });
    if (!pasted) {
      ++refused;
      EXPECT_EQ(Texts(), before) << "round " << round;
    }
  }
  EXPECT_GT(refused, 75) << "most damage is refused; the rest pasted whole";
}

TEST_F(ClipboardTest, ATableTemplatesCellsFollowItsRenamedEvents) {
  // The cell under CrossingValues is keyed by the event's name, so renaming Fix in the Events list
  // alone would cut the copy off from its value.
  OpenLines({"Tab:: 1", "\tFactorTable: 1", "\tEvents: Fix", "\tCrossingValues:", "\t\tFix:> 3", "Fix:: 1"});
  CopyBuilderEntry(Ref("Tab"), kTrialScrap);
  EXPECT_EQ(Name(PasteBuilderEntry(kTrialScrap, nullptr)), "Tab copy");
  EXPECT_EQ(Values("Tab copy>>Events"), (Strings{"Fix copy"}));
  EXPECT_EQ(Values("Tab copy>>CrossingValues>>Fix copy"), (Strings{"3"}));
  EXPECT_EQ(Values("Tab>>CrossingValues>>Fix"), (Strings{"3"})) << "the original keeps its own";
}

TEST_F(ClipboardTest, ACopyPastesIntoAnotherScriptUnderItsOwnNames) {
  Tree();
  CopyBuilderEntry(Ref("Blk1"), kBlockScrap);
  // Scripts are closed last opened first, and the list is emptied since its entries are no longer
  // open. The flavor on the clipboard has to be enough by itself from here on.
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) CloseScript(*it);
  opened.clear();
  Write("other.txt", Script({"Other:: 1"}));
  ASSERT_NE(Open("other.txt"), nullptr);
  // None of the names exist in the new script, so nothing gets " copy" and the links and onset
  // stay as they were.
  EXPECT_EQ(Name(PasteBuilderEntry(kBlockScrap, nullptr)), "Blk1");
  EXPECT_EQ(Values("Blk1>>TrialTypes"), (Strings{"T1", "T2"}));
  EXPECT_EQ(Values("T1>>Events"), (Strings{"Fix", "Target"}));
  EXPECT_EQ(Values("Target>>Onset"), (Strings{"100 after end of Fix"}));
  EXPECT_EQ(Values("BuilderData>>T1>>ObjectType"), (Strings{"TrialType"}));
  EXPECT_EQ(Ref("F1>>PasteAlias"), nullptr);
  EXPECT_EQ(Ref("BuilderData>>F1>>PasteAlias"), nullptr) << "a factor that kept its name has no alias";
}

TEST_F(ClipboardTest, ACopyOfDeeplySharedObjectsStopsGrowing) {
  // Each super-block lists the next one twice: 2^30 records if nothing
  // stopped the copy.
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) {
    lines.push_back("B" + std::to_string(i) + ":: 1");
    lines.push_back("\tBlocks: B" + std::to_string(i + 1) + ", B" + std::to_string(i + 1));
  }
  // Ends the chain with a block that lists nothing.
  lines.push_back("B30:: 1");
  OpenLines(lines);
  CopyBuilderEntry(Ref("B0"), kBlockScrap);
  const SInt32 size = GetScrap(nullptr, kBlockScrap, nullptr);
  // The copy is cut short but still puts a flavor on the clipboard.
  EXPECT_GT(size, 0);
  // 20 MiB holds at most about 65,000 records, as each takes at least its 322-byte header.
  EXPECT_LT(size, 20 << 20);
}

}  // namespace
