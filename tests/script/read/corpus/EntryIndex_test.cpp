// Entry lookups through the index against a plain walk over the slots: a
// corpus script is edited by a random sequence of insertions, removals,
// recorded changes and their undos, renames, texts replaced as the script
// editor replaces them and include lines read on first need, once looking
// every name up with `GetLine` and once with the walk written below. Both
// runs must find each name in the same slot at the same offset, after
// reading the same includes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/files/ScriptFileFixture.h"

namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

bool IsInclude(const char* s) {
  return IsConfigString(s) && s[0] == '#' && (StartsWithKeyword(s, __NINCLUDE) || StartsWithKeyword(s, __NRINCLUDE));
}

// Where the text after "::" starts when `s` defines `keyword`: the name,
// after blanks and one quote, compared with letters folded, then a quote
// or "::" after blanks.
const char* Defines(const char* s, const std::string& keyword) {
  const char* p = s;
  while (IsSeparator(*p)) p++;
  if (*p == '"') p++;
  size_t n = keyword.size();
  if (std::strlen(p) < n || strincmp_2(p, keyword.c_str(), static_cast<SInt32>(n)) != 0) return nullptr;
  const char* end = p + n;
  if (*end != '"') {
    const char* q = end;
    while (IsSeparator(*q)) q++;
    if (q[0] != ':' || q[1] != ':') return nullptr;
  }
  const char* colon = std::strchr(end, ':');
  if (!colon) return end + std::strlen(end);
  return colon[1] ? colon + 2 : colon + 1;
}

// The walk: every slot in order; an include line's slot (its pending
// include read first) and the slot after it are passed over.
SInt16 PlainGetLine(const std::string& keyword, SInt32* offset) {
  for (SInt16 slot = 0; slot < NumConfigStrings; slot++) {
    if (slot > 0 && IsInclude(ConfigStrings[slot - 1])) {
      if (ConfigStrings[slot] == kPendingIncludeMark) LoadIncluded(slot);
      slot++;
      continue;
    }
    const char* s = ConfigStrings[slot];
    if (!IsConfigString(s)) continue;
    if (const char* text = Defines(s, keyword)) {
      *offset = static_cast<SInt32>(text - s);
      return LocationToIndex(slot);
    }
  }
  return 0;
}

class EntryIndexTest : public ScriptFileTest {
 protected:
  void SetUp() override {
    ScriptFileTest::SetUp();
    fs::path corpus = fs::path(MENTOVA_TESTS_DIR) / "fixtures" / "scripts";
    fs::copy_file(corpus / "23_builder_style.txt", fs::path(dir) / "main.txt");
    fs::copy(corpus / "lib", fs::path(dir) / "lib", fs::copy_options::recursive);
    Write("inc1.txt", Script({"Inc1:: 1", "Color:: shadowed", "\"Stroop Table\":: also", "\tCells: 1"}));
    Write("inc2.txt", Script({"Inc2:: 2", "#include inc3.txt", "After2:: 3"}));
    Write("inc3.txt", Script({"Inc3:: 3", "inc1:: lower case", "Fix :: spaced"}));
    // Colon paths start from the test folder.
    HGetVol(nullptr, &savedVol, &savedVolDir);
    HSetVol(nullptr, defaultVRefNum, defaultProjectDir);
  }
  void TearDown() override {
    ScriptFileTest::TearDown();
    HSetVol(nullptr, savedVol, savedVolDir);
  }

  SInt16 savedVol = 0;
  SInt32 savedVolDir = 0;

  // The slots of the script file's own strings that hold text.
  static std::vector<SInt16> OwnStrings(bool entriesOnly) {
    std::vector<SInt16> out;
    for (SInt16 slot = 1; slot < scriptStringCount; slot++) {
      const char* s = ConfigStrings[slot];
      if (IsConfigString(s) && (!entriesOnly || s[0] != '#')) out.push_back(slot);
    }
    return out;
  }

  static char* ZoneText(const std::string& text) {
    auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(text.size() + 1)));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
  }

  // One run of the sequence: every lookup's answer, in order.
  std::vector<std::string> Run(bool plain) {
    EXPECT_NE(Open("main.txt"), nullptr);
    std::vector<std::string> names = {"Stroop Task", "stroop task", "Stroop Task\"", "Stroop", "Group 1",
                                      "\"Group 1\"", "Block 1", "Color", "COLOR", "Color ", "Colo", "Word",
                                      "Stroop Table", "Congruent", "Fix", "Fix ", "Inc1", "inc1", "Inc2",
                                      "Inc3", "After2", "Common", "Picture", "Level1Entry", "Missing"};
    std::mt19937 random(4242);
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(random() % n) : 0; };
    std::vector<ChangesRecord> undoable;
    std::vector<std::string> trace;
    int serial = 0;
    size_t includes = 0;
    for (int step = 0; step < 160; step++) {
      std::vector<SInt16> own = OwnStrings(false);
      std::vector<SInt16> entries = OwnStrings(true);
      SInt16 before = own.empty() || !pick(5) ? -1 : own[pick(own.size())];
      switch (pick(8)) {
        case 0: {  // a definition typed in, a new name or one already used
          std::string name = pick(3) ? "N" + std::to_string(++serial) : names[pick(names.size())];
          if (!pick(4)) name = "\"" + name + " q\"";
          SInt16 index = NewEntryBefore(before);
          if (index > 0) ConfigStrings[ConfigLocations[index]] = ZoneText(name + ":: " + std::to_string(step) + "\r");
          names.push_back(name[0] == '"' ? name.substr(1, name.size() - 2) : name);
          break;
        }
        case 1: {  // an include line typed in, read on first need
          static const char* const lines[] = {"#include inc1.txt\r", "#include inc2.txt\r",
                                              "#library :lib:common.txt\r", "#include :lib:level1.txt\r",
                                              "#include gone.txt\r"};
          SInt16 first = NewBlockBefore(before, 3);
          if (first > 0) {
            SInt16 at = ConfigLocations[first];
            ConfigStrings[at] = ZoneText(lines[includes++ % std::size(lines)]);
            ConfigStrings[at + 1] = kPendingIncludeMark;
            ConfigStrings[at + 2] = nullptr;
          }
          break;
        }
        case 2:  // a string or a whole include block removed
          if (!own.empty()) RemoveConfigBlock(own[pick(own.size())]);
          break;
        case 3: {  // changes recorded for undo
          ChangesRecord changes = NewChangesRecord();
          StartRememberingChanges(changes);
          std::string name = "U" + std::to_string(++serial);
          AllocNewEntry(name.data(), 1);
          names.push_back(name);
          if (!entries.empty()) RemoveEntry(entries[pick(entries.size())]);
          StopRememberingChanges(changes);
          undoable.push_back(changes);
          break;
        }
        case 4:  // the last recorded changes taken back
          if (!undoable.empty()) {
            UndoChanges(undoable.back());
            undoable.pop_back();
          }
          break;
        case 5: {  // a rename, written into the entry's string
          std::string name = names[pick(names.size())];
          if (EntryRef* ref = LocateEntry(name.data())) {
            std::string renamed = "R" + std::to_string(++serial);
            ChangeEntryName(ref, renamed.data());
            names.push_back(renamed);
          }
          break;
        }
        case 6: {  // the script editor replaces a text, perhaps with another name
          if (entries.empty()) break;
          SInt16 slot = entries[pick(entries.size())];
          SInt16 index = LocationToIndex(slot);
          if (index <= 0) break;
          std::string name = pick(2) ? "E" + std::to_string(++serial) : names[pick(names.size())];
          ConfigStrings[slot] = ZoneText(name + "::  edited " + std::to_string(step) + "\r");
          ConfigUpdates[index] = 1;
          EntryIndexReplaced(index);
          names.push_back(name);
          break;
        }
        default:
          break;
      }
      for (const std::string& name : names) {
        SInt32 offset = -1;
        std::string keyword = name;
        SInt16 index = plain ? PlainGetLine(keyword, &offset) : GetLine(keyword.data(), nullptr, &offset);
        SInt16 slot = index > 0 ? ConfigLocations[index] : -1;
        trace.push_back(std::to_string(step) + " " + name + ": index " + std::to_string(index) + " slot " +
                        std::to_string(slot) + " offset " + std::to_string(index > 0 ? offset : -1) + " of " +
                        std::to_string(NumConfigStrings));
      }
    }
    for (ChangesRecord& changes : undoable) DisposeChanges(changes);
    while (!opened.empty()) Close(opened.back());
    return trace;
  }
};

TEST_F(EntryIndexTest, EveryLookupFindsTheSlotThePlainWalkFinds) {
  std::vector<std::string> walked = Run(true);
  std::vector<std::string> indexed = Run(false);
  ASSERT_EQ(indexed.size(), walked.size());
  size_t found = 0;
  for (size_t i = 0; i < walked.size(); i++) {
    ASSERT_EQ(indexed[i], walked[i]) << "lookup " << i;
    if (walked[i].find("index 0 ") == std::string::npos) found++;
  }
  EXPECT_GT(found, walked.size() / 3) << "the sequence finds most names";
  EXPECT_NE(std::find_if(walked.begin(), walked.end(),
                         [](const std::string& t) { return t.find("Inc3: index 0 ") == std::string::npos &&
                                                           t.find("Inc3:") != std::string::npos; }),
            walked.end())
      << "a nested include is read on the way";
}

}  // namespace
