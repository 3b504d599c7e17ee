// Rewriting changed entries: what changed is written from its value, every
// other character is copied from the experimenter's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/edit/ScriptWrite.h"
#include "script/edit/write/WriteTestSupport.h"
#include "script/read/ScriptFiles.h"
#include "script/values/tokenread/ReadTestSupport.h"

using namespace write_test;

namespace {

// Fixture for rewriting in memory. The message text is set here because the quote-and-brace test
// searches the message for its token, which reaches it through the %s.
struct WriteTest : ReadTest {
  void SetUp() override {
    ReadTest::SetUp();
    texts_.Set(ZYM_SCRIPT_MESSAGES, __cfs_CAS, "Quote and brace in %s");
    texts_.Install();
  }
  // LocateEntry takes a writable char pointer, so the path goes in as a copy rather than as a
  // string literal.
  EntryRef* Path(const char* path) {
    std::string copy(path);
    return LocateEntry(copy.data());
  }
  // Returns a copy, so a text taken before a rewrite stays valid even when the rewrite replaces
  // the string in the slot. Slots count from 0, while the ConfigUpdates flag of slot 0 is
  // ConfigUpdates[1].
  static std::string Slot(SInt16 i) { return ConfigStrings[i]; }
};

}  // namespace

TEST_F(WriteTest, OneChangedTokenLeavesEveryOtherCharacter) {
  const std::string before =
      "Trial::  first   second # why\r"
      "\tRate:   3   # per second\r"
      "\t\"Long Name\":\t\"old, text\"  ,  tail\r"
      "\tSub: a\r"
      "\t\tDeep:>  1 2\r"
      "\r";
  // The header line takes slot 0, so Trial is slot 1 and Other slot 2. In the tests that load no
  // header, the first entry is slot 0.
  Load({"#Mentova Script 1.0\r", before, "Other:: x\r"});
  EntryRef* rate = Path("Trial>>Rate");
  ASSERT_NE(rate, nullptr);
  SetLiteral(rate, 0, "4");
  CorrectAllEntries(nullptr);
  std::string expected = before;
  // The replaced token keeps one blank before it.
  expected.replace(expected.find(":   3"), 5, ": 4");
  EXPECT_EQ(Slot(1), expected);
  EXPECT_EQ(Slot(2), "Other:: x\r");
  EXPECT_EQ(rate->entry->types[0], tLit);  // flags cleared once written
  EntryType* top = rate->entry->owner;
  // On the top entry, version[3] equal to version[2] means that no rewrite is due. On the
  // attribute itself, version[1] has to catch up with version[2].
  EXPECT_EQ(top->version[3], top->version[2]);
  EXPECT_EQ(rate->entry->version[1], rate->entry->version[2]);

  // Nothing changed since: a second pass leaves the string alone.
  char* kept = ConfigStrings[1];
  CorrectAllEntries(nullptr);
  EXPECT_EQ(ConfigStrings[1], kept);
}

TEST_F(WriteTest, ChangesInDeepAttributesAndInlineEntries) {
  Load({"E:: a [x y] b\r\tSub: 1\r\t\tDeep:>  7   8\r\tLast: z\r"});
  EntryRef* deep = Path("E>>Sub>>Deep");
  ASSERT_NE(deep, nullptr);
  SetLiteral(deep, 1, "nine");
  CorrectAllEntries(nullptr);
  // Only the replaced token loses its spacing: the three blanks before 8 shrink to one, while the
  // two before the unchanged 7 stay. The inline entry [x y] on the way is copied as it stands.
  EXPECT_EQ(Slot(0), "E:: a [x y] b\r\tSub: 1\r\t\tDeep:>  7 nine\r\tLast: z\r");
}

TEST_F(WriteTest, AddedAndDeletedTokens) {
  Load({"A:: one two three\r", "B:: x # note\r", "C:: x\r"});
  EntryRef* a = Locate("A");
  EntryRef* b = Locate("B");
  EntryRef* c = Locate("C");
  ASSERT_TRUE(a && b && c);
  // The indices of later tokens do not move: "three" stays token 2 after token 1 is killed, which
  // is why the second edit below asks for index 2 and not 1.
  KillToken(a, 1);
  AppendLiteral(b->entry, "y");    // after a comment: a new line, one tab
  AppendLiteral(c->entry, "a b");  // quoted
  CorrectAllEntries(nullptr);
  EXPECT_EQ(Slot(0), "A:: one three\r");
  EXPECT_EQ(Slot(1), "B:: x # note\r\ty\r");
  EXPECT_EQ(Slot(2), "C:: x \"a b\"\r");
  // The deleted token stays a null token until the entry is parsed again;
  // another rewrite skips it without consuming text.
  SetLiteral(a, 2, "3");
  CorrectAllEntries(nullptr);
  EXPECT_EQ(Slot(0), "A:: one 3\r");
}

TEST_F(WriteTest, DeletedAttributesVanishWithTheirSubAttributes) {
  // The deleted attribute stands in the middle with a sub-attribute in E, last with a trailing
  // comment in F, and first in G. Sub-attribute and comment have to go too, and the neighbours
  // must close up without an empty line.
  Load({"E:: x\r\tA: 1\r\tB: 2\r\t\tC:> 3\r\tD: 4\r", "F:: y\r\tA: 1\r\tB: 2 # gone\r", "G:: z\r\tB: 2\r\tD: 4\r"});
  DeleteAttribute(Path("E>>B")->entry);
  DeleteAttribute(Path("F>>B")->entry);
  DeleteAttribute(Path("G>>B")->entry);
  CorrectAllEntries(nullptr);
  EXPECT_EQ(Slot(0), "E:: x\r\tA: 1\r\tD: 4\r");
  EXPECT_EQ(Slot(1), "F:: y\r\tA: 1\r");
  EXPECT_EQ(Slot(2), "G:: z\r\tD: 4\r");
}

TEST_F(WriteTest, NewAttributesGoOnNewLinesBeforeTheEntrysLineEnds) {
  Load({"E:: x\r\tA: 1\r\r", "F:: y\r\tS: 1\r\tT: 2\r", "N:: q"});
  AddAttribute(Locate("E")->entry, "New", "5");
  AddAttribute(Path("F>>S")->entry, "Deep", "d");
  AddAttribute(Locate("N")->entry, "Two words", "v");
  CorrectAllEntries(nullptr);
  // E ends in an empty line, and the new attribute goes in before it. In F the sub-attribute gets
  // two tabs and the :> mark and stands before T, not at the end. N has no line end, so one is put
  // before the new attribute and none is added after it.
  EXPECT_EQ(Slot(0), "E:: x\r\tA: 1\r\tNew: 5\r\r");
  EXPECT_EQ(Slot(1), "F:: y\r\tS: 1\r\t\tDeep:> d\r\tT: 2\r");
  EXPECT_EQ(Slot(2), "N:: q\r\t\"Two words\": v");
  EntryRef* added = Path("E>>New");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->entry->line, 0);  // in the text now
  EXPECT_EQ(added->entry->types[0], tLit);
}

TEST_F(WriteTest, ARenamedEntryKeepsItsQuotes) {
  Load({"  Plain:: 1\r", "\"Quoted One\":: 2\r\tAttr: 3\r"});
  EntryRef* plain = Locate("Plain");
  EntryRef* quoted = Locate("Quoted One");
  ASSERT_TRUE(plain && quoted);
  plain->entry->name = ZoneText("Renamed");
  quoted->entry->name = ZoneText("New Name");
  // Assigning the name changes nothing but the pointer, so the versions have to be moved by hand
  // for the entry to count as changed.
  Bump(plain->entry);
  Bump(quoted->entry);
  CorrectEntry(plain->entry, 1);
  CorrectEntry(quoted->entry, 1);
  EXPECT_EQ(Slot(0), "  Renamed:: 1\r");
  EXPECT_EQ(Slot(1), "\"New Name\":: 2\r\tAttr: 3\r");
}

struct QuoteCase {
  const char* token;
  SInt16 needs;
  const char* written;  // as a replaced literal
};

TEST_F(WriteTest, QuotingOfLiterals) {
  // A character can be harmless alone and still force quotes inside a word: ";" and "50%" stay
  // plain, "a;b" and "50%x" do not. Keywords need quotes in either case of letters, as "this" and
  // "OWNER" show. The empty text needs them to be seen at all. A text that holds a quote goes into
  // braces instead.
  const std::vector<QuoteCase> cases = {
      {"plain", 0, "plain"},       {"a b", 1, "\"a b\""},       {"", 1, "\"\""},
      {"50%", 0, "50%"},           {";", 0, ";"},               {"=>", 0, "=>"},
      {"@>", 0, "@>"},             {"this", 1, "\"this\""},     {"OWNER", 1, "\"OWNER\""},
      {"say\"hi\"", 1, "{say\"hi\"}"}, {"5-3", 1, "\"5-3\""},   {"a:b", 1, "\"a:b\""},
      {"x)", 1, "\"x)\""},         {"12", 0, "12"},             {"50%x", 1, "\"50%x\""},
      {"f^", 1, "\"f^\""},         {"fx", 0, "fx"},             {"a,b", 1, "\"a,b\""},
      {"#x", 1, "\"#x\""},         {"a;b", 1, "\"a;b\""},
  };
  for (const auto& c : cases) {
    std::string copy(c.token);
    EXPECT_EQ(NeedQuotes(copy.data(), nullptr, nullptr), c.needs) << c.token;
    Load({"E:: old\r"});
    EntryRef* e = Locate("E");
    ASSERT_NE(e, nullptr);
    SetLiteral(e, 0, c.token);
    CorrectEntry(e->entry, 0);
    EXPECT_EQ(Slot(0), std::string("E:: ") + c.written + "\r") << c.token;
    // Parsed again from the written text, a literal gives its value back.
    if (!c.needs || c.written[0] == '"') {
      // Marks slot 0 as due for parsing, so that Locate reads the text just written instead of
      // handing back the tokens still in memory.
      ConfigUpdates[1] = 1;
      EntryRef* again = Locate("E");
      ASSERT_NE(again, nullptr) << c.token;
      // Not each written text has to come back as a literal, so the value is compared only where
      // the type code, with its flags masked off, says tLit.
      if ((again->entry->types[0] & kTokenCodeMask) == tLit) {
        EXPECT_STREQ(again->entry->tokens[0], c.token);
      }
    }
  }
  // A quote without a brace, as in say"hi", is written in braces without a message; it takes both
  // in one token to raise one, as the next test shows.
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(WriteTest, AQuoteAndABraceGiveAMessageAndBrackets) {
  Load({"E:: old\r"});
  EntryRef* e = Locate("E");
  // The quote rules out quotes around the token, and the braces inside would clash with braces
  // around it. The token is therefore enclosed in braces and its own become square brackets, so
  // a"{b} is written as {a"[b]}. The message still shows the token as it was.
  SetLiteral(e, 0, "a\"{b}");
  CorrectEntry(e->entry, 0);
  EXPECT_EQ(Slot(0), "E:: {a\"[b]}\r");
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("a\"{b}"), std::string::npos);
}

TEST_F(WriteTest, HelpersOfTheWalk) {
  char text[] = "(a [b] \"c)\" {d}) e";
  char* end = text + 15;  // the closing parenthesis
  ASSERT_EQ(*end, ')');
  // Walking back from the closing parenthesis at 15, the search has to pass {d}, the quoted text
  // and [b] to reach the opening one at 0. The parenthesis at 9 lies inside quotes and must not
  // count as another level.
  EXPECT_EQ(SkipBack(end - 1, text, '(', 0), text);
  char colons[] = "a: b:> c:>> d";
  // The second argument is the attribute level: 1 takes a bare colon, 2 takes :> but not :>>, and
  // 0 accepts even :>>.
  EXPECT_EQ(IsAppropriateColon(colons + 1, 1), 1);
  EXPECT_EQ(IsAppropriateColon(colons + 4, 1), 0);
  EXPECT_EQ(IsAppropriateColon(colons + 4, 2), 1);
  EXPECT_EQ(IsAppropriateColon(colons + 8, 2), 0);
  EXPECT_EQ(IsAppropriateColon(colons + 8, 0), 1);

  Load({"E:: 1\r\tA: 2\r", "F:: 3\r"});
  EntryRef* a = Path("E>>A");
  ASSERT_NE(a, nullptr);
  // The answer runs opposite to what the name suggests: 0 for the owner and for the entry itself,
  // 1 for an entry outside that line of owners.
  EXPECT_EQ(IsEntryParent(a->entry->owner, a->entry), 0);
  EXPECT_EQ(IsEntryParent(a->entry, a->entry), 0);
  EXPECT_EQ(IsEntryParent(Locate("F")->entry, a->entry), 1);
  // With two entries loaded, location 1 gives index 2, and location 5, beyond them, gives 0.
  EXPECT_EQ(LocationToIndex(1), 2);
  EXPECT_EQ(LocationToIndex(5), 0);
}

TEST_F(WriteTest, ExpressionsAreReadByTheWalk) {
  Load({"E:: 1 + 2 \"a b\" # c\r\t\tx[y z]\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  ZYMList texts = InitZYMList(0, Cstring, 4);
  if (!expressionRead) expressionRead = newinfstr(256);
  TokAddrRec all{e, 0};
  // The walk takes its task from these globals, not from arguments. They are set before
  // CorrectEntry and cleared after it, because the record they point to is a local and the list is
  // freed below.
  expressionAction = expr_READ_ALL;
  expressionActAddress = &all;
  expressionList = texts;
  CorrectEntry(e->entry, -1);
  expressionAction = 0;
  expressionActAddress = nullptr;
  expressionList = nullptr;
  // An expression can span several tokens: 1 + 2 counts as one, and so does x[y z]. Quotes are
  // kept in the text that is read, and the comment between the expressions is left out.
  ASSERT_EQ(texts->count, 3);
  EXPECT_STREQ(static_cast<char*>(GetFromList(texts, 0)), "1 + 2");
  EXPECT_STREQ(static_cast<char*>(GetFromList(texts, 1)), "\"a b\"");
  EXPECT_STREQ(static_cast<char*>(GetFromList(texts, 2)), "x[y z]");
  KillList(texts);
  EXPECT_EQ(Slot(0), "E:: 1 + 2 \"a b\" # c\r\t\tx[y z]\r");
  EXPECT_EQ(expressionAction, 0);
}

// A temporary entry's name is a plain text, not a block with the entry's
// definition behind it: it is never rewritten.
TEST_F(WriteTest, ATemporaryEntryIsNeverWrittenOverItsName) {
  Load({"E:: 1\r"});
  char def[] = "a b";
  EntryRef* temp = MakeTempEntry(def, nullptr);
  ASSERT_NE(temp, nullptr);
  std::string name = temp->entry->name;
  char* before = temp->entry->name;
  SetLiteral(temp, 0, "c");
  CorrectEntry(temp->entry, 0);
  CorrectEntry(temp->entry, -1);
  // Both checks are needed: the address shows that the name was not replaced by a new block, the
  // text that it was not overwritten in place.
  EXPECT_EQ(temp->entry->name, before);
  EXPECT_EQ(std::string(temp->entry->name), name);
  TrashRef(temp);
}

TEST_F(WriteTest, AHiddenEntryIsRewrittenBehindItsName) {
  Load({"E:: 1\r"});
  EntryRef* hidden = MakeHiddenEntry("Secret");
  ASSERT_NE(hidden, nullptr);
  AppendLiteral(hidden->entry, "v");
  CorrectEntry(hidden->entry, 0);
  EXPECT_STREQ(hidden->entry->name, "Secret");
  // "Secret" is six characters and a closing zero, so the definition starts at offset 7 of the
  // same block.
  EXPECT_STREQ(hidden->entry->name + 7, ": v ");

  // A name that is a plain text (no definition behind it) is left alone
  // and never read past its end.
  char* plain = ZoneText("Plain");
  hidden->entry->name = plain;
  AppendLiteral(hidden->entry, "w");
  CorrectEntry(hidden->entry, 0);
  EXPECT_EQ(hidden->entry->name, plain);
  EXPECT_STREQ(plain, "Plain");
}

TEST_F(WriteTest, AChangeInsideAnInlineEntryIsWrittenInPlace) {
  Load({"E:: a  Name[x   y]  b\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  // Has to hold before the next line, which takes the token pointer for an InlineType; with
  // another type code that cast would read the wrong kind of record.
  ASSERT_EQ(e->entry->types[1] & kTokenCodeMask, tInline);
  EntryType* inner = reinterpret_cast<InlineType*>(e->entry->tokens[1])->entry;
  // The old token is released while types[1] still tells its kind; the new type is stored only
  // afterwards.
  ReleaseTokenType(inner->tokens[1], inner->types[1]);
  inner->tokens[1] = ZoneText("z w");
  inner->types[1] = static_cast<SInt16>(tLit | kTokenReplacedMark);
  Bump(inner);
  CorrectAllEntries(nullptr);
  // Inside the brackets the three blanks before the replaced token become one, and its own blank
  // brings quotes. The double blanks outside the brackets belong to unchanged text and stay.
  EXPECT_EQ(Slot(0), "E:: a  Name[x \"z w\"]  b\r");
}

// The write actions of the editing interface ride on the walk: the old
// text comes back whole, the new one takes its place.
TEST_F(WriteTest, ExpressionsAreReplacedByTheWalk) {
  // At 304 characters the expression is longer than the 256 given to newinfstr below, and it still
  // has to come back whole.
  const std::string longOne = "1 + " + std::string(300, '7');
  Load({"E:: a " + longOne + "   c\r\tA: 1\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  if (!expressionRead) expressionRead = newinfstr(256);
  // Position 1 is where the long sum starts, behind "a" at 0. The whole sum is replaced, not just
  // its first token.
  TokAddrRec target{e, 1};
  char replacement[] = "2 * 3";
  expressionAction = expr_WRITE_EXPR;
  expressionActAddress = &target;
  expressionWriteBuffer = replacement;
  CorrectEntry(e->entry, -1);
  expressionAction = 0;
  expressionActAddress = nullptr;
  EXPECT_EQ(std::string(inftext(expressionRead)), longOne);
  EXPECT_EQ(Slot(0), "E:: a 2 * 3   c\r\tA: 1\r");

  // All of them from a list: counted from 0, one change per expression.
  Load({"F:: x # keep\r\ty\r"});
  EntryRef* f = Locate("F");
  ZYMList list = InitZYMList(0, Cstring, 4);
  AddToZYMList(list, "p", 0);
  AddToZYMList(list, "q r", 0);
  TokAddrRec all{f, 0};
  // The buffer still holds the long expression from the first round, so it is emptied before the
  // next walk.
  zeroinf(expressionRead);
  expressionAction = expr_WRITE_ALL;
  expressionActAddress = &all;
  expressionList = list;
  CorrectEntry(f->entry, -1);
  expressionAction = 0;
  expressionList = nullptr;
  // Expressions are written as given: q r gets no quotes, where a literal with a blank would. The
  // comment and the tab of the second line stay in place.
  EXPECT_EQ(Slot(0), "F:: p # keep\r\tq r\r");
  KillList(list);
}

TEST_F(WriteTest, ATextReplacedInTheEditorIsParsedAgainNotRewritten) {
  Load({"E:: 1\r", "F:: 2\r"});
  EntryRef* e = Locate("E");
  EntryRef* f = Locate("F");
  ASSERT_TRUE(e && f);
  // Leaves E with an edit waiting in memory. Its text is then exchanged below, and the newer text
  // must win over this value.
  SetLiteral(e, 0, "stale");
  SetLiteral(f, 0, "3");
  ExpFree(ConfigStrings[0]);
  ConfigStrings[0] = ZoneText("E:: 5 6\r");
  // Says that slot 0 holds text not parsed yet. The rewrite has to pass over it, or "stale" would
  // be written over the new text.
  ConfigUpdates[1] = 1;
  // Static because the callback is a lambda without captures, which can reach a static but not a
  // plain local. It outlives the test, hence the clear.
  static std::vector<std::string> patched;
  patched.clear();
  CorrectAllEntries([](EntryType* entry) { patched.emplace_back(entry->name); });
  EXPECT_EQ(Slot(0), "E:: 5 6\r");
  EXPECT_EQ(Slot(1), "F:: 3\r");
  EXPECT_EQ(patched, std::vector<std::string>{"F"});
  CorrectEntry(e->entry, 0);
  EXPECT_EQ(Slot(0), "E:: 5 6\r");
  // Only this parses the new text; afterwards the tokens of E are 5 and 6, and the waiting edit is
  // gone.
  UpdateAllEntries();
  EXPECT_EQ(Texts(Locate("E")), (std::vector<std::string>{"5", "6"}));
}

// Colons inside comments, quoted texts and brackets of an unchanged
// attribute do not end its text.
TEST_F(WriteTest, AnUnchangedAttributeRunsToTheNextAttribute) {
  const std::string text =
      "E:: 1\r\tA: 2 # note: here\r\t\"Odd: name\": \"x: y\" (p: q) {r: s}\r\tB: 3\r\t\tC:> 4\r\tD: 5\r";
  Load({text});
  // D comes last, so the walk must find the right end of each unchanged attribute before it.
  // Taking the colon in the comment, the quoted name or a bracket for an attribute would put the 6
  // in the wrong place or lose text.
  SetLiteral(Path("E>>D"), 0, "6");
  CorrectAllEntries(nullptr);
  std::string expected = text;
  expected.replace(expected.rfind('5'), 1, "6");
  EXPECT_EQ(Slot(0), expected);
}

// An entry whose own marks say unchanged while its string is due keeps its
// whole text, attributes included.
TEST_F(WriteTest, AnUnchangedEntryKeepsItsWholeText) {
  const std::string text = "E:: 1 # c\r\tA: 2\r\t\tB:> 3\r";
  Load({text});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  // Moves version[2] away from version[3], so the string is due for a rewrite; setting version[1]
  // equal to it on the next line makes the entry itself read as unchanged.
  e->entry->version[2]++;
  e->entry->version[1] = e->entry->version[2];
  CorrectEntry(e->entry, 0);
  EXPECT_EQ(Slot(0), text);
  EXPECT_EQ(e->entry->version[3], e->entry->version[2]);
}

// Behind an inheritance-on comment attributes carry a positive mark, as new
// ones do; they are in the text and are walked there, mark kept.
TEST_F(WriteTest, AttributesBehindAnInheritanceCommentAreNotNew) {
  // The keyword has to be known before Load, since the comment gives the attributes their positive
  // mark while the text is read.
  texts_.Set(ZYM_SCRIPT_KEYWORDS, __NHIER, "#inherit");
  texts_.Install();
  const std::string text = "I:: x #inherit\r\tA: 1 + 2\r\t\"B b\": 3\r";
  Load({text});
  EntryRef* b = Path("I>>B b");
  ASSERT_NE(b, nullptr);
  EntryType* a = b->entry->owner->attribs[0];
  ASSERT_GT(a->line, 0);
  // Makes A count as changed although none of its tokens is marked. It must then be walked in the
  // text, keeping 1 + 2 as typed, and not be added a second time as a new attribute.
  a->version[2]++;
  SetLiteral(b, 0, "4");
  CorrectAllEntries(nullptr);
  EXPECT_EQ(Slot(0), "I:: x #inherit\r\tA: 1 + 2\r\t\"B b\": 4\r");
  EXPECT_GT(a->line, 0);
  EXPECT_GT(b->entry->line, 0);
}
