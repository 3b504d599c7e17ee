// Every script of the corpus, opened, edited in one attribute and saved,
// reads back with the edited value and every other string unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/files/ScriptFileFixture.h"
#include "script/values/TokenRead.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() {
  // MENTOVA_TESTS_DIR is a macro the build has to define as a path, so the corpus is found
  // whatever the working directory is.
  fs::path tests = fs::path(MENTOVA_TESTS_DIR);
  return tests / "fixtures" / "scripts";
}

// The name of the entry whose string is `s`, or "" for other strings.
std::string EntryNameOf(const char* s) {
  if (!IsConfigString(s) || s[0] == '#') return "";
  // Only the text up to the first \r is looked at, so colons on a later line can't make the string
  // pass for an entry.
  std::string first(s, std::strcspn(s, "\r"));
  SInt16 quote = 0;
  if (!LookForColons(first.c_str(), &quote)) return "";
  size_t start = first.find_first_not_of(" \t,");
  // A quoted name is cut between its quotes and keeps its inner blanks: for "a b":: x the quotes
  // are at 0 and 4, which gives the 3 characters a b.
  if (first[start] == '"') return first.substr(start + 1, first.find('"', start + 1) - start - 1);
  std::string name = first.substr(start, first.find("::") - start);
  // Blanks and commas between the name and the colons go too: "  E :: a" is first cut to "E " and
  // then trimmed to "E".
  name.erase(name.find_last_not_of(" \t,") + 1);
  return name;
}

// A slot of -1 means that no attribute qualified; the path is then empty and must not be looked
// up.
struct Target {
  SInt16 slot = -1;
  std::string path;
};

// The first attribute of an entry of the script file itself (outside
// include blocks) whose first token is a literal.
Target FindTarget() {
  for (SInt16 i = 0; i < NumConfigStrings && ConfigStrings[i]; i++) {
    char* s = ConfigStrings[i];
    if (IsConfigString(s) && IsIncludeLine(s)) {
      // Jumps over the included block; the loop's own i++ still runs after the continue.
      i = IncludeBlockEnd(ConfigStrings, i, NumConfigStrings);
      continue;
    }
    std::string name = EntryNameOf(s);
    if (name.empty()) continue;
    EntryRef* ref = LocateEntry(name.data());
    if (!ref || !ref->entry->attribs) continue;
    for (EntryType** a = ref->entry->attribs; *a; a++) {
      EntryType* attribute = *a;
      // The mask leaves just the token code, so other bits set in the type can't hide a literal.
      if (!attribute->name || !attribute->types || (attribute->types[0] & kTokenCodeMask) != tLit) continue;
      // The name becomes part of a path with >> as its separator, so a name holding > or a quote
      // would make that path ambiguous.
      if (std::strpbrk(attribute->name, ">\"")) continue;
      return {i, name + ">>" + attribute->name};
    }
  }
  return {};
}

// Gives each test its own copy of the corpus in dir and points the default volume and directory at
// the project for as long as the test runs. The old setting is saved before the change and put
// back last.
struct RoundTripTest : ScriptFileTest {
  void SetUp() override {
    ScriptFileTest::SetUp();
    fs::copy(CorpusDir(), dir, fs::copy_options::recursive);
    HGetVol(nullptr, &savedVol, &savedVolDir);
    HSetVol(nullptr, defaultVRefNum, defaultProjectDir);
  }
  void TearDown() override {
    ScriptFileTest::TearDown();
    HSetVol(nullptr, savedVol, savedVolDir);
  }
  SInt16 savedVol = 0;
  SInt32 savedVolDir = 0;
};

}  // namespace

TEST_F(RoundTripTest, EveryCorpusScriptSurvivesAnEditAndASave) {
  std::vector<fs::path> scripts;
  for (const auto& e : fs::directory_iterator(CorpusDir()))
    if (e.is_regular_file()) scripts.push_back(e.path().filename());
  // Directory iteration has no fixed order, so sorting keeps the runs alike.
  std::sort(scripts.begin(), scripts.end());
  ASSERT_FALSE(scripts.empty());
  int edited = 0;
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.string());
    ScriptRec* s = Open(script.string());
    ASSERT_NE(s, nullptr);
    Target target = FindTarget();
    if (target.slot < 0) {
      Close(s);
      continue;
    }
    EntryRef* ref = LocateEntry(target.path.data());
    ASSERT_NE(ref, nullptr) << target.path;
    char newValue[] = "Edited Value";
    SetOrAddATok(ref, 0, newValue);
    EXPECT_EQ(configDirty, 1);
    // Writes the edit into the entry strings first, so the snapshot below already holds the new
    // value and is what the saved script must read back as.
    CorrectAllEntries(nullptr);
    std::vector<std::string> before = Slots();
    EXPECT_EQ(SaveConfig(), 0);
    Close(s);

    // Emptied here so that the check at the end of the loop covers just the reopened script.
    seen().clear();
    s = Open(script.string());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Slots(), before);
    ref = LocateEntry(target.path.data());
    ASSERT_NE(ref, nullptr);
    char* value = GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "Edited Value");
    for (SInt16 i = 0; i < NumConfigStrings; i++) {
      std::string name = EntryNameOf(ConfigStrings[i]);
      if (!name.empty()) {
        EXPECT_NE(LocateEntry(name.data()), nullptr) << name;
      }
    }
    EXPECT_TRUE(seen().empty());
    Close(s);
    edited++;
  }
  // Scripts without a suitable attribute are skipped above, so this keeps the test from passing
  // when hardly any were edited.
  EXPECT_GT(edited, 15);
}

namespace {

// Marks a record and everything below it as changed without changing it.
void MarkAllChanged(EntryType* entry) {
  // Raises a version count and leaves the token types alone; the recursion reaches attributes at
  // any depth, and a null attribs list ends it.
  entry->version[2]++;
  for (EntryType** a = entry->attribs; a && *a; a++) MarkAllChanged(*a);
}

}  // namespace

// Walking every record of every entry as changed, with no token flagged,
// regenerates each string byte for byte.
TEST_F(RoundTripTest, RewritingWithNothingFlaggedGivesTheSameText) {
  std::vector<fs::path> scripts;
  for (const auto& e : fs::directory_iterator(CorpusDir()))
    if (e.is_regular_file()) scripts.push_back(e.path().filename());
  std::sort(scripts.begin(), scripts.end());
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.string());
    ScriptRec* s = Open(script.string());
    ASSERT_NE(s, nullptr);
    std::vector<std::string> before = Slots();
    for (SInt16 i = 0; i < NumConfigStrings; i++) {
      std::string name = EntryNameOf(ConfigStrings[i]);
      if (name.empty()) continue;
      EntryRef* ref = LocateEntry(name.data());
      if (ref) MarkAllChanged(ref->entry);
    }
    CorrectAllEntries(nullptr);
    std::vector<std::string> after = Slots();
    // Must hold before the loop below, which indexes both lists by the same i.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(after[i], before[i]) << "slot " << i;
    Close(s);
  }
}

namespace {

// One walk of the writer with an expression action on `ref`'s entry.
void ExpressionWalk(EntryRef* ref, SInt16 action, ZYMList list) {
  // The writer is started at the outermost record, reached through the owner links, while the
  // address still names the entry of ref.
  EntryType* top = ref->entry;
  while (top->owner) top = top->owner;
  TokAddrRec address{ref, 0};
  // The request reaches CorrectEntry through these globals, so they are set before the call.
  expressionAction = action;
  expressionActAddress = &address;
  expressionList = list;
  CorrectEntry(top, -1);
  // The address is a local of this function, so the globals are cleared before it goes out of
  // scope; a later walk would otherwise repeat the action through a dangling pointer.
  expressionAction = 0;
  expressionActAddress = nullptr;
  expressionList = nullptr;
}

}  // namespace

// Reading every expression of every entry and writing the same texts back
// leaves every string as it was.
TEST_F(RoundTripTest, ExpressionsReadAndWrittenBackGiveTheSameText) {
  // The buffer is global and is made just once, if nothing has created it yet.
  if (!expressionRead) expressionRead = newinfstr(256);
  for (const char* script : {"04_expressions.txt", "07_inline.txt", "21_comments.txt", "24_everything.txt"}) {
    SCOPED_TRACE(script);
    ScriptRec* s = Open(script);
    ASSERT_NE(s, nullptr);
    std::vector<std::string> before = Slots();
    int entries = 0;
    for (SInt16 i = 0; i < NumConfigStrings; i++) {
      std::string name = EntryNameOf(ConfigStrings[i]);
      if (name.empty()) continue;
      EntryRef* ref = LocateEntry(name.data());
      if (!ref) continue;
      ZYMList texts = InitZYMList(0, Cstring, 8);
      // The read has to come first: the write takes its texts from the same list, which is new for
      // each entry.
      ExpressionWalk(ref, expr_READ_ALL, texts);
      ExpressionWalk(ref, expr_WRITE_ALL, texts);
      KillList(texts);
      entries++;
    }
    EXPECT_GT(entries, 0);
    EXPECT_EQ(Slots(), before);
    Close(s);
  }
}
