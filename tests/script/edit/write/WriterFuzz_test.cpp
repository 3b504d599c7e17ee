// The writer over damaged entry texts: whatever parses is walked without
// reading outside its text, and a walk with nothing flagged gives the text
// back unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "platform/files/FileSpec.h"
#include "script/edit/ScriptWrite.h"
#include "script/values/tokenread/ReadTestSupport.h"

namespace {

void MarkAllChangedForFuzz(EntryType* entry) {
  entry->version[2]++;
  for (EntryType** a = entry->attribs; a && *a; a++) MarkAllChangedForFuzz(*a);
}

struct WriterFuzz : ReadTest {};

// The walk may write included files back into the default folder: make
// that a folder of the test's own.
struct InTemporaryFolder {
  SInt16 savedVol = 0;
  SInt32 savedDir = 0;
  std::filesystem::path folder;
  InTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-writerfuzz-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    HGetVol(nullptr, &savedVol, &savedDir);
    SInt16 vol = 0;
    SInt32 dir = 0;
    EXPECT_EQ(GetPOSIXFolderID(folder.string(), &vol, &dir), noErr);
    HSetVol(nullptr, vol, dir);
  }
  ~InTemporaryFolder() {
    HSetVol(nullptr, savedVol, savedDir);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  InTemporaryFolder(const InTemporaryFolder&) = delete;
  InTemporaryFolder& operator=(const InTemporaryFolder&) = delete;
};

}  // namespace

TEST_F(WriterFuzz, DamagedEntriesAreWalkedSafely) {
  const std::string seeds[] = {
      "E:: a b # c\r\tA: 1 + 2\r\t\tB:> [x y] \"q r\"\r\tC: {z} f(1, 2)\r",
      "E:: Name[p: 1 q: 2] (a b)\r\t\"Q n\": x;y => z\r",
      "E:: 1\r\tA:\r\tB: \r\t\tC:> \r",
  };
  const char alphabet[] = ":>\"[](){}#;, \r\t@^x1";
  std::mt19937 random(12345);
  int parsed = 0;
  for (int round = 0; round < 1000; round++) {
    std::string text = seeds[round % 3];
    int edits = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < edits; k++) {
      size_t at = 4 + random() % (text.size() - 4);  // keep "E:: "
      char c = alphabet[random() % (sizeof alphabet - 1)];
      if (random() % 3 == 0)
        text.erase(at, 1);
      else
        text.insert(at, 1, c);
    }
    Load({text});
    messages.clear();
    EntryRef* e = Locate("E");
    if (!e) continue;
    parsed++;
    MarkAllChangedForFuzz(e->entry);
    CorrectEntry(e->entry, 0);
    EXPECT_EQ(std::string(ConfigStrings[0]), text) << round;

    // Edits on the same tree are written without reading past the text.
    EntryType* entry = e->entry;
    if (entry->types[0]) {
      ReleaseTokenType(entry->tokens[0], entry->types[0]);
      entry->tokens[0] = static_cast<char*>(ExpMalloc(4));
      std::strcpy(entry->tokens[0], "a b");
      entry->types[0] = static_cast<SInt16>(tLit | kTokenReplacedMark);
    }
    SInt16 n = 0;
    while (entry->attribs && entry->attribs[n]) n++;
    if (n > 0) entry->attribs[round % n]->line = -3;
    MarkAllChangedForFuzz(entry);
    CorrectEntry(entry, 0);
    EXPECT_NE(ConfigStrings[0], nullptr);
  }
  EXPECT_GT(parsed, 100);
}

// The slot walk of a save stays inside the slots for any arrangement of
// include lines, include marks and block ends.
TEST_F(WriterFuzz, TheSlotWalkStaysInsideTheSlots) {
  InTemporaryFolder folder;
  texts_.Set(ZYM_SCRIPT_KEYWORDS, __NINCLUDE, "#include");
  texts_.Set(ZYM_SCRIPT_KEYWORDS, __NRINCLUDE, "#library");
  texts_.Install();
  char inc[] = "#include a.txt\r";
  char lib[] = "#library b.txt\r";
  char entry[] = "A:: 1\r";
  char* kinds[] = {inc, lib, entry, nullptr, kFailedIncludeMark, kPendingIncludeMark};
  std::mt19937 random(777);
  FileRec none{};
  for (int round = 0; round < 2000; round++) {
    size_t n = 1 + random() % 12;
    std::vector<char*> slots(n + 1, nullptr);
    for (size_t i = 0; i < n; i++) slots[i] = kinds[random() % 6];
    ConfigStrings = slots.data();
    NumConfigStrings = static_cast<SInt16>(n);
    SInt16 walked = SaveConfigTypeFile(&none, slots.data(), 0);
    EXPECT_LE(walked < 0 ? -walked : walked, static_cast<SInt16>(n)) << round;
    EXPECT_GE(walked, 0);
  }
  ConfigStrings = nullptr;
  NumConfigStrings = 0;
}
