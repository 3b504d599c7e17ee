// Data files named by scripts: word lists and script-text files read into
// entries, the cache by name and modification date, and what happens when a
// file is missing.
#include "script/read/DataFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundations/files/FileRec.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/files/FileChooser.h"
#include "platform/files/Files.h"
#include "script/read/datafiles/DataFolderFixture.h"
#include "script/values/AttribLocation.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"
#include "shell/startup/DefaultPaths.h"

namespace {

// Each test writes small files into a temporary script folder, reads them back through the
// data-file code and checks the entries, the messages and the cache. Load calls LoadFileRef
// directly, while Find takes the whole lookup path, which consults the cache in fileRefs and turns
// to the file chooser when a file is missing. The scripted chooser answers from a queue, so a test
// queues its answer before the lookup that needs it. Turbo mode is off at the start of each test,
// because it changes whether a cached file is checked for edits.
struct DataFilesTest : WithDataFolder<EvaluatorTest> {
  ScriptedFileChooser chooser;
  std::unique_ptr<ScopedFileChooser> scope;

  void SetUp() override {
    WithDataFolder::SetUp();
    scope = std::make_unique<ScopedFileChooser>(&chooser);
    TurboMode(0);
  }
  // Turbo mode outlives a test, so it is switched off here too. The scope goes before the base
  // class cleans up, while the chooser it points to still exists.
  void TearDown() override {
    TurboMode(0);
    scope.reset();
    WithDataFolder::TearDown();
  }
  EntryRef* Find(const char* name, infstr replacement = nullptr) {
    // FindFileEntryRef takes a writable char pointer, so a literal goes in as a copy.
    std::string copy = name;
    return FindFileEntryRef(copy.data(), replacement);
  }
  EntryRef* Load(const std::string& name, SInt16 quiet = 0, char* shortName = nullptr) {
    std::string copy = name;
    return LoadFileRef(copy.data(), quiet, shortName);
  }
  static std::string Text(short slot) {
    // Cuts the message at its first placeholder, so that the fixed start can be searched for in a
    // finished message. Without a '%', find gives npos and the whole text is kept.
    std::string t = ScriptMessage(slot);
    return t.substr(0, t.find('%'));
  }
};

using Words = std::vector<std::string>;

TEST_F(DataFilesTest, WordListsSplitIntoWords) {
  struct Case {
    const char* text;
    Words words;
  };
  // The cases fix the splitting rules. A '#' starts a comment only where a word could start, so
  // "a#b" stays one word. A brace run ends at the first closing brace, whatever was opened inside
  // it. An unclosed quote or brace takes the rest of the text, line ends included. Only an empty
  // pair of quotes makes an empty word.
  const Case cases[] = {
      {"alpha, \"two words\" {three word run} # c", {"alpha", "two words", "three word run"}},
      {"", {}},
      {"  ,\t\r\n", {}},
      // A comment ends at either line end.
      {"a # c\nb # d\rc", {"a", "b", "c"}},
      {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
      {"ab\"cd\"ef{g h}i", {"ab", "cd", "ef", "g h", "i"}},
      {"a#b {x # y} \"p, q\"", {"a#b", "x # y", "p, q"}},
      {"{no \"nesting\" {here}", {"no \"nesting\" {here", }},
      {"a \"not closed\rat all", {"a", "not closed\rat all"}},
      {"a {open", {"a", "open"}},
      {"\"\" x", {"", "x"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "w" + std::to_string(n++) + ".txt";
    Write(name, c.text);
    EntryRef* ref = Load(name);
    ASSERT_NE(ref, kFileNotRead) << c.text;
    EXPECT_EQ(ValuesOf(ref), c.words) << c.text;
    EXPECT_EQ(ref->b.type, FILE_LIST_REFERENCE);
    EXPECT_EQ(ref->keep, 1);
    EXPECT_EQ(ref->entry->line, -1);
    EXPECT_EQ(std::string(ref->entry->name), "<File=" + name + ">");
    ASSERT_NE(ref->entry->attribs, nullptr);
    // A word list has no attributes, yet its attribute list exists and holds just the ending null.
    EXPECT_EQ(ref->entry->attribs[0], nullptr);
    for (size_t i = 0; i < c.words.size(); i++) EXPECT_EQ(ref->entry->types[i], tLit);
    // The types run parallel to the words and end with a 0, which is how a reader finds the count.
    // For an empty file the 0 is at index 0.
    EXPECT_EQ(ref->entry->types[c.words.size()], 0);
  }
  EXPECT_EQ(messages.count(), 0u);
}

// Token counts are 16-bit: a longer list keeps what fits and says so.
TEST_F(DataFilesTest, AWordListBeyondTheTokenLimitIsCutWithAMessage) {
  // One list is exactly at the limit, the other two words over it. The word at index
  // kMaxDataFileWords - 1 is "last" in both, so finding it at the end shows that the front of the
  // longer list was kept and just the two surplus words dropped.
  for (int words : {int{kMaxDataFileWords}, kMaxDataFileWords + 2}) {
    std::string text;
    for (int i = 0; i < words; i++) text += i == kMaxDataFileWords - 1 ? "last " : "w ";
    Write("many.txt", text);
    messages.clear();
    EntryRef* ref = Load("many.txt");
    ASSERT_NE(ref, kFileNotRead);
    SInt16 n = 0;
    while (ref->entry->types[n]) n++;
    EXPECT_EQ(n, kMaxDataFileWords);
    EXPECT_STREQ(ref->entry->tokens[n - 1], "last");
    EXPECT_EQ(messages.count(), words > kMaxDataFileWords ? 1u : 0u);
  }
}

TEST_F(DataFilesTest, NonLiteralFilesAreReadAsScriptText) {
  // The marker counts in any mix of cases, and the rest of its line is ignored: " stimuli" turns
  // up in no value. The next line gives the values and "Color: red" becomes an attribute, which a
  // word list could not have.
  for (const char* head : {"#nonliteral", "#NONLITERAL", "#NonLiteral"}) {
    std::string name = std::string("s") + head + ".txt";
    Write(name, std::string(head) + " stimuli\r1 2 3\rColor: red\n");
    EntryRef* ref = Load(name);
    ASSERT_NE(ref, kFileNotRead) << head;
    EXPECT_EQ(ref->b.type, INLINE_REFERENCE);
    EXPECT_EQ(ValuesOf(ref), (Words{"1", "2", "3"})) << head;
    char* color = GetAttribTok(ref, "Color", 0);
    ASSERT_NE(color, nullptr);
    EXPECT_STREQ(color, "red");
    // The name is followed, behind its end, by the mark a rewrite reads.
    const char* entryName = ref->entry->name;
    EXPECT_EQ(std::string(entryName), "<File=" + name + ">");
    // The + 1 steps over the terminator. For "<File=s#nonliteral.txt>", 23 characters long, the
    // mark starts at offset 24.
    EXPECT_EQ(std::string(entryName + std::strlen(entryName) + 1, 3), ":  ");
  }
  // "#nonlit" alone is only a comment in a word list.
  Write("short.txt", "#nonlit\rword");
  EXPECT_EQ(ValuesOf(Load("short.txt")), Words{"word"});
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(DataFilesTest, ScriptTextThatDoesNotParseIsNotRead) {
  // The parenthesis is never closed. The number of messages is left open, since one parse error
  // may lead to others.
  Write("bad.txt", "#nonliteral\r(1 2\r");
  EXPECT_EQ(Load("bad.txt"), kFileNotRead);
  EXPECT_GE(messages.count(), 1u);
}

TEST_F(DataFilesTest, AMissingFileIsReportedWithItsShortName) {
  // Starts with a known text, so the check below proves that the name was written even though the
  // load failed quietly.
  char shortName[kDataFileNameSize] = "unchanged";
  EXPECT_EQ(Load(":data:nothing.txt", 1, shortName), kFileNotRead);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_STREQ(shortName, "nothing.txt");
  // Without quiet the same failure gives one message. It carries the name as the script wrote it,
  // folder included, while the short name is only what follows the last colon.
  EXPECT_EQ(Load(":data:nothing.txt", 0, shortName), kFileNotRead);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find(Text(__cfs_EORF)), std::string::npos);
  EXPECT_NE(messages.last().text.find(":data:nothing.txt"), std::string::npos);
}

TEST_F(DataFilesTest, DataFilesAreOpenedForReadingOnly) {
  Write("data/locked.txt", "x y");
  std::filesystem::permissions(dir + "/data/locked.txt", std::filesystem::perms::owner_read);
  // The folder loses its write permission as well, so nothing can be created beside the file. The
  // fixture's TearDown restores the folder's permissions before deleting it.
  std::filesystem::permissions(dir + "/data", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EntryRef* ref = Find(":data:locked.txt");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ValuesOf(ref), (Words{"x", "y"}));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(DataFilesTest, TheCacheKnowsAFileByItsNameInAnyCase) {
  Write("data/words.txt", "a b");
  EntryRef* first = Find(":data:words.txt");
  ASSERT_NE(first, nullptr);
  // Getting the same pointer back shows that the cached entry was used, and the count of 1 below
  // that no second item was added for the other spelling.
  EXPECT_EQ(Find(":DATA:Words.TXT"), first);
  EXPECT_EQ(Find(":data:words.txt"), first);
  ASSERT_NE(fileRefs, nullptr);
  EXPECT_EQ(fileRefs->count, 1);
}

TEST_F(DataFilesTest, TouchingAFileReloadsItUnlessTurboModeIsOn) {
  Write("data/words.txt", "a b");
  EntryRef* first = Find(":data:words.txt");
  ASSERT_NE(first, nullptr);
  std::string path = ":data:words.txt";
  EXPECT_NE(GetModifyDate(path.data()), 0);
  Write("data/words.txt", "c d e");
  // A rewrite this soon after the first could leave the same modification date, so the date is
  // moved on explicitly.
  Touch("data/words.txt");
  TurboMode(1);
  // Turbo mode trusts the cached entry without noticing the new date, so the old words are still
  // returned.
  EXPECT_EQ(Find(":data:words.txt"), first);
  TurboMode(0);
  EntryRef* second = Find(":data:words.txt");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(ValuesOf(second), (Words{"c", "d", "e"}));
  // The old reference's share went back with its cache item.
  EXPECT_EQ(first->keep, 0);
  EXPECT_EQ(fileRefs->count, 1);
  // The reload stored the new date with the item; otherwise this lookup would read the file yet
  // again.
  EXPECT_EQ(Find(":data:words.txt"), second);
}

TEST_F(DataFilesTest, AMissingFileIsAskedForAndItsReturnIsNoticed) {
  Write("data/other.txt", "stand in");
  // Queued before the lookup, because the chooser is asked during Find.
  chooser.QueueChoice(Spec("data/other.txt"));
  infstr replacement = newinfstr(64);
  EntryRef* ref = Find(":data:gone.txt", replacement);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ValuesOf(ref), (Words{"stand", "in"}));
  ASSERT_EQ(chooser.openRequests.size(), 1u);
  EXPECT_NE(chooser.openRequests[0].prompt.find("gone.txt"), std::string::npos);
  std::string chosen = inftext(replacement);
  EXPECT_NE(chosen.find("other.txt"), std::string::npos);
  // The chosen name designates the chosen file.
  FileRec rec{};
  EXPECT_EQ(StrToFileRec(&rec, chosen.c_str()), noErr);
  ASSERT_EQ(messages.count(), 1u);  // the failed open
  tossinfstr(replacement);

  // Still missing: the stand-in stays, quietly.
  messages.clear();
  EXPECT_EQ(Find(":data:gone.txt"), ref);
  EXPECT_EQ(messages.count(), 0u);

  // Back under its own name: read from there.
  Write("data/gone.txt", "the real one");
  EntryRef* back = Find(":data:gone.txt");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ValuesOf(back), (Words{"the", "real", "one"}));
  EXPECT_EQ(ref->keep, 0);
  EXPECT_EQ(Find(":data:gone.txt"), back);
  // Still the single request from the first lookup, so neither later one opened the chooser.
  EXPECT_EQ(chooser.openRequests.size(), 1u);
}

// Runs inside ShelterProc, with data pointing to the caller's result. The 1 is returned only if
// the lookup comes back; a cancel leaves this function early and ShelterProc returns 0 instead.
SInt32 FindInShelter(Ptr data) {
  std::string name = ":data:gone.txt";
  *reinterpret_cast<EntryRef**>(data) = FindFileEntryRef(name.data(), nullptr);
  return 1;
}

TEST_F(DataFilesTest, CancellingTheSearchCancelsTheOperation) {
  chooser.QueueCancel();
  // A marker that no lookup returns. If it is unchanged afterwards, the assignment in
  // FindInShelter was never reached; a null could also have been a returned result.
  EntryRef* result = reinterpret_cast<EntryRef*>(intptr_t{1});
  EXPECT_EQ(ShelterProc(FindInShelter, reinterpret_cast<Ptr>(&result)), 0);
  EXPECT_EQ(result, reinterpret_cast<EntryRef*>(intptr_t{1}));
  ASSERT_NE(fileRefs, nullptr);
  // The list was already created when the user cancelled, but no half-made item for the file may
  // stay in it.
  EXPECT_EQ(fileRefs->count, 0);
}

TEST_F(DataFilesTest, ClosingTheScriptGivesBackTheSharesAndBuildingATableForgetsTheCache) {
  Write("a.txt", "1");
  Write("b.txt", "#nonliteral\r2");
  EntryRef* a = Find("a.txt");
  EntryRef* b = Find("b.txt");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Empties the list but keeps it allocated, giving back the share held on each reference, for
  // word lists and script text alike.
  EmptyFileRefs();
  EXPECT_EQ(a->keep, 0);
  EXPECT_EQ(b->keep, 0);
  ASSERT_NE(fileRefs, nullptr);
  EXPECT_EQ(fileRefs->count, 0);
  // Loads again after the emptying, which also gives DiscardFileRefs a list with an item in it.
  // That call drops the list itself, hence the null.
  EXPECT_NE(Find("a.txt"), nullptr);
  DiscardFileRefs();
  EXPECT_EQ(fileRefs, nullptr);
}

// The data files of the script corpus, named as its script names them.
TEST_F(DataFilesTest, TheCorpusDataFilesLoad) {
  std::filesystem::path corpus =
      std::filesystem::path(MENTOVA_TESTS_DIR) / "fixtures" / "scripts";
  // Moves the default folder from the temporary one to the corpus. This comes first because
  // Str2FileRec then looks up the script by its bare name, and the ":data:" names are resolved
  // from the script's folder. The fixture's TearDown puts the saved defaults back.
  ASSERT_EQ(GetPOSIXFolderID(corpus.string(), &defaultVRefNum, &defaultProjectDir), noErr);
  FileRec script{};
  ASSERT_EQ(Str2FileRec(&script, "11_datafiles.txt"), noErr);
  ASSERT_EQ(SetDefaultURL(&script), noErr);
  SetDefaultPath(defaultVRefNum);
  EntryRef* words = Find(":data:words.txt");
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(ValuesOf(words), (Words{"alpha", "beta", "gamma delta", "epsilon zeta eta", "theta", "iota"}));
  EntryRef* params = Find(":data:params.txt");
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(ValuesOf(params), (Words{"1", "2", "3"}));
  char* speed = GetAttribTok(params, "Speed", 0);
  ASSERT_NE(speed, nullptr);
  EXPECT_STREQ(speed, "10");
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(DataFilesTest, FileRefMatchIgnoresCase) {
  char stored[] = "Data:Words";
  FRInfo rec{stored, nullptr, nullptr, 0};
  char same[] = "data:WORDS";
  char other[] = "data:words2";
  // Zero means a match, as with strcmp. The second name differs only by a trailing character, so a
  // comparison of the common start would not be enough.
  EXPECT_EQ(FileRefMatch(same, &rec), 0);
  EXPECT_NE(FileRefMatch(other, &rec), 0);
}

}  // namespace
