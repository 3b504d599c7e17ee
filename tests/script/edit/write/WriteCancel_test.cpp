// A cancel in a message of the writer (a token holding both a quote and a
// brace) gives the rewrite up cleanly: the text built so far goes, the old
// text stays whole, and the parsed form still says what changed, so that
// the next rewrite writes every change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/ErrorRecovery.h"
#include "script/edit/ScriptWrite.h"
#include "script/edit/write/WriteTestSupport.h"
#include "script/read/ScriptFiles.h"
#include "script/values/tokenread/ReadTestSupport.h"

using namespace write_test;

namespace {

short answerWith = MSG_OK;
short AnswerHook(short* result, char*, short, char*) {
  if (result) *result = answerWith;
  return 1;
}

struct WriteCancelTest : ReadTest {
  void SetUp() override {
    ReadTest::SetUp();
    texts_.Set(ZYM_SCRIPT_MESSAGES, __cfs_CAS, "Quote and brace in %s");
    texts_.Install();
    savedHook = MsgPrintStartHook;
    MsgPrintStartHook = AnswerHook;
    DoCancelProc = DoCancelStack;
  }
  void TearDown() override {
    DoCancelProc = nullptr;
    MsgPrintStartHook = savedHook;
    answerWith = MSG_OK;
    ReadTest::TearDown();
  }
  EntryRef* Path(const char* path) {
    std::string copy(path);
    return LocateEntry(copy.data());
  }
  static std::string Slot(SInt16 i) { return ConfigStrings[i]; }
  // Rewrites every changed entry, answering the writer's message with
  // `answer`; false when a cancel unwound the rewrite.
  static bool Rewrite(short answer) {
    answerWith = answer;
    SInt32 done = ShelterProc(
        [](Ptr) -> SInt32 {
          CorrectAllEntries(nullptr);
          return 1;
        },
        nullptr);
    answerWith = MSG_OK;
    return done == 1;
  }
  // Token `i` of a (sub)entry replaced as an edit replaces it.
  static void Replace(EntryType* e, SInt16 i, const char* text) {
    ReleaseTokenType(e->tokens[i], e->types[i]);
    e->tokens[i] = ZoneText(text);
    e->types[i] = static_cast<SInt16>(tLit | kTokenReplacedMark);
    Bump(e);
  }
  MsgPrintHook savedHook = nullptr;
};

constexpr const char kQuoteAndBrace[] = "a\"{b}";

struct CancelCase {
  const char* what;
  std::string text;      // slot 0, the entry E
  void (*edit)(WriteCancelTest&);
  std::string expected;  // slot 0 after the rewrite that is let through
};

TEST_F(WriteCancelTest, ACancelledRewriteLeavesTheTextAndTheMarksForTheNextOne) {
  const CancelCase cases[] = {
      {"a replaced token after one already written", "E:: one  two\r",
       [](WriteCancelTest& t) {
         SetLiteral(t.Path("E"), 0, "uno");
         SetLiteral(t.Path("E"), 1, kQuoteAndBrace);
       },
       "E:: uno {a\"[b]}\r"},
      {"a new attribute, written from its value", "E:: one\r\tA: 1\r",
       [](WriteCancelTest& t) {
         SetLiteral(t.Path("E>>A"), 0, "2");
         AddAttribute(t.Path("E")->entry, "New", kQuoteAndBrace);
       },
       "E:: one\r\tA: 2\r\tNew: {a\"[b]}\r"},
      {"a token inside an unchanged inline entry", "E:: a  Name[x   y]  b\r",
       [](WriteCancelTest& t) {
         EntryType* inner = reinterpret_cast<InlineType*>(t.Path("E")->entry->tokens[1])->entry;
         Replace(inner, 0, "z");
         Replace(inner, 1, kQuoteAndBrace);
       },
       "E:: a  Name[ z {a\"[b]}]  b\r"},
      {"a deleted attribute that had changed", "E:: one\r\tA: 1\r\tB: 2\r",
       [](WriteCancelTest& t) {
         EntryRef* a = t.Path("E>>A");
         SetLiteral(a, 0, kQuoteAndBrace);
         DeleteAttribute(a->entry);
         SetLiteral(t.Path("E>>B"), 0, "3");
       },
       "E:: one\r\tB: 3\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // F is rewritten after E: its unchanged spacing shows that the walk's
    // state was put back.
    Load({c.text, "F::  p   q\r\tR:  1\r"});
    ASSERT_NE(Path("E"), nullptr);
    c.edit(*this);
    SetLiteral(Path("F>>R"), 0, "9");
    SInt16 infstrs = infAllocCount;

    EXPECT_FALSE(Rewrite(MSG_CANCEL));
    EXPECT_EQ(infAllocCount, infstrs) << "the text being built is given back";
    EXPECT_EQ(Slot(0), c.text) << "the old text is whole";
    EntryType* e = Path("E")->entry;
    EXPECT_NE(e->version[3], e->version[2]) << "still to be rewritten";

    EXPECT_TRUE(Rewrite(MSG_OK));
    EXPECT_EQ(Slot(0), c.expected);
    EXPECT_EQ(Slot(1), "F::  p   q\r\tR: 9\r");
    EXPECT_EQ(infAllocCount, infstrs);
  }
}

TEST_F(WriteCancelTest, ACancelledRewriteOfAHiddenEntryKeepsItsName) {
  Load({"E:: x\r"});
  EntryRef* hidden = MakeHiddenEntry("Secret");
  ASSERT_NE(hidden, nullptr);
  AppendLiteral(hidden->entry, kQuoteAndBrace);
  SInt16 infstrs = infAllocCount;
  answerWith = MSG_CANCEL;
  static EntryType* entry;
  entry = hidden->entry;
  EXPECT_EQ(ShelterProc(
                [](Ptr) -> SInt32 {
                  CorrectEntry(entry, 0);
                  return 1;
                },
                nullptr),
            0);
  answerWith = MSG_OK;
  EXPECT_EQ(infAllocCount, infstrs);
  EXPECT_STREQ(hidden->entry->name, "Secret") << "the name's end is put back";
  CorrectEntry(hidden->entry, 0);
  EXPECT_STREQ(hidden->entry->name, "Secret");
  EXPECT_STREQ(hidden->entry->name + 7, ": {a\"[b]} ");
}

}  // namespace
