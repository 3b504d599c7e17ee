// The acceptance corpus: scripts written for this test, together using
// every construct of the language, includes and data-file references.
// Every script opens without a message, every entry of it is found by name
// and parsed without an error, and the parsed entries together hold every
// kind of token the compiler makes.
#include <algorithm>
#include <filesystem>
#include <set>

#include "CorpusFixture.h"
#include "script/read/ConfigOperators.h"

namespace {

namespace fs = std::filesystem;

// The names of the entries defined in the config strings.
std::vector<std::string> EntryNamesInStrings() {
  std::vector<std::string> names;
  for (SInt16 i = 0; i < NumConfigStrings; i++) {
    const char* s = ConfigStrings[i];
    if (!IsConfigString(s) || s[0] == '#') continue;
    std::string first(s, std::strcspn(s, "\r"));
    SInt16 quote = 0;
    if (!LookForColons(first.c_str(), &quote)) continue;
    size_t start = first.find_first_not_of(" \t,");
    std::string name;
    if (first[start] == '"') {
      name = first.substr(start + 1, first.find('"', start + 1) - start - 1);
    } else {
      name = first.substr(start, first.find("::") - start);
      name.erase(name.find_last_not_of(" \t,") + 1);
    }
    names.push_back(name);
  }
  return names;
}

// The operand count of an operator code, 0 for a code that no operator
// row produces.
int OperatorOperands(SInt16 code) {
  for (int row = 0; row < kOperatorCount; row++)
    if (opCodes[row] == code) return opType[row] == optype_bin ? 2 : 1;
  return 0;
}

void WalkRecord(EntryType* entry, std::set<int>& codes, int depth);

// Records the code of one compiled token and of every token below it.
void WalkToken(char* token, SInt16 type, std::set<int>& codes, int depth) {
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask & ~kCompoundAssignMark);
  if (code > pDistribute) code = static_cast<SInt16>(code - pDistribute);
  codes.insert(code);
  if (!token || depth > 50) return;
  switch (code) {
    case tLit: case tBrackLit: case tNumber: case tThis: case tOwner: case tComment: case tModifier:
    case tLabel: case tLitDirect: case tNull:
      return;
    case tInline:
    case tInlineRef: {
      auto* inl = reinterpret_cast<InlineType*>(token);
      WalkToken(inl->name, inl->nameType, codes, depth + 1);
      WalkRecord(inl->entry, codes, depth + 1);
      return;
    }
    case tListGroup:
      WalkRecord(reinterpret_cast<EntryType*>(token), codes, depth + 1);
      return;
    default:
      break;
  }
  // An infix operator's record reads as two elements, a prefix one's as
  // one; a function call's parameters end with an element of type 0.
  int limit = OperatorOperands(code);
  if (code == tMultCat) limit = 0;
  auto* elements = reinterpret_cast<UnaryOpType*>(token);
  for (int i = 0; (limit == 0 || i < limit) && elements[i].onlyType != 0; i++)
    WalkToken(elements[i].only, elements[i].onlyType, codes, depth + 1);
}

void WalkRecord(EntryType* entry, std::set<int>& codes, int depth) {
  if (!entry || depth > 50) return;
  if (entry->types)
    for (int i = 0; entry->types[i]; i++) WalkToken(entry->tokens[i], entry->types[i], codes, depth);
  if (entry->attribs)
    for (int i = 0; entry->attribs[i]; i++) WalkRecord(entry->attribs[i], codes, depth + 1);
}

TEST_F(CorpusTest, EveryScriptOpensAndEveryEntryIsParsedWithoutAnError) {
  std::set<int> codes;
  int scripts = 0;
  size_t entries = 0;
  int includeBlocks = 0;
  for (const auto& path : CorpusScripts()) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    seen().clear();
    ConfigErr = 0;
    ScriptRec* script = Open(name);
    ASSERT_NE(script, nullptr);
    scripts++;
    for (SInt16 i = 0; i < NumConfigStrings; i++) {
      EXPECT_NE(ConfigStrings[i], kFailedIncludeMark) << "slot " << i;
      if (IsConfigString(ConfigStrings[i]) && IsIncludeLine(ConfigStrings[i])) includeBlocks++;
    }
    const auto names = EntryNamesInStrings();
    EXPECT_GE(names.size(), 1u);
    for (const auto& entryName : names) {
      std::string keyword = entryName;
      EntryRef* ref = LocateEntry(keyword.data());
      ASSERT_NE(ref, nullptr) << entryName;
      ASSERT_NE(ref->entry, nullptr) << entryName;
      EXPECT_NE(ref->entry->attribs, nullptr) << entryName;
      WalkRecord(ref->entry, codes, 0);
      entries++;
    }
    EXPECT_TRUE(seen().empty()) << seen().front().text;
    EXPECT_EQ(ConfigErr, 0);
    Close(script);
  }
  EXPECT_GE(scripts, 20);
  EXPECT_GE(entries, 100u);
  EXPECT_GE(includeBlocks, 5);

  // Every code the compiler makes appears somewhere in the corpus.
  std::set<int> wanted{tLit, tThis, tOwner, tNumber, tComment, tModifier, tLabel, tListGroup, tSelectOp,
                       tMultCat, tBrackLit, tLitDirect};
  for (int row = 0; row < kOperatorCount; row++) wanted.insert(opCodes[row]);
  for (int row = 0; row < kFunctionCount; row++) wanted.insert(funcCodes[row]);
  std::vector<int> missing;
  std::set_difference(wanted.begin(), wanted.end(), codes.begin(), codes.end(), std::back_inserter(missing));
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

// The files the corpus names exist beside it, so that the references are
// real ones.
TEST_F(CorpusTest, TheDataFilesNamedByTheCorpusExist) {
  for (const char* file : {"data/words.txt", "data/params.txt", "lib/common.txt", "lib/stimuli.txt",
                           "lib/level1.txt", "lib/level2.txt"})
    EXPECT_TRUE(fs::is_regular_file(CorpusDir() + "/" + file)) << file;
}

}  // namespace
