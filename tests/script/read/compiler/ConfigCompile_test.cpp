// The token compiler: root operators and precedence, literals, built-in
// functions and inline entries, token groups, brace literals, special
// forms, the balance test and the reported failures.
#include "script/read/ConfigCompile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ScriptTestSupport.h"
#include "script/read/ConfigOperators.h"
#include "script/read/EntryTable.h"

namespace {

// Compiles short texts and inspects the entry they produce. Its types and tokens arrays run in
// parallel, with a type of 0 as the end, and the type decides how the token is read: as text, as
// an operator record, as a nested entry or as a value held in the pointer itself. One insists on
// success and a single token, which the accessors then read; the test frees the entry before
// compiling the next text, and TearDown frees what remains. Further tests cover refused texts, the
// balance test, helpers and operator tables.
struct CompilerTest : ScriptTest {
  // The one token of `text`.
  EntryType* entry = nullptr;
  // Overwrites entry without freeing it, so the caller releases the previous one first.
  void One(const std::string& text) {
    entry = Compile(text);
    ASSERT_EQ(lastResult, 1) << text;
    ASSERT_EQ(contentlen(entry->types), 1) << text;
  }
  char* token() const { return entry->tokens[0]; }
  SInt16 type() const { return entry->types[0]; }
  void TearDown() override {
    if (entry) FreeEntry(entry, 1);
  }
};

TEST_F(CompilerTest, RootIsTheLoosestOperatorAndChainsGroupFromTheLeft) {
  struct Case {
    const char* text;
    SInt16 root;
    const char* right;  // the literal right of the root
  };
  // The root is the operator applied last. Equal operators split at the last one, so a-b-c is
  // (a-b)-c with c on the right. In a==b||c==d the root is the second ==, because || binds more
  // tightly than == here: ((a==b)||c)==d would be wrong only in its first pair, but the right
  // operand is d either way.
  const Case cases[] = {
      {"a+b*c", tAdd, nullptr},   {"a-b-c", tSub, "c"},  {"a+1==b", tEqual, "b"},
      {"a==b||c==d", tEqual, "d"}, {"-x+1", tAdd, "1"},  {"a*b+c", tAdd, "c"},
      {"(a+b)*c", tMult, "c"},    {"x=y+1", tSetOp, nullptr}, {"a..b", tDotDot, "b"},
      {"a->b", tAttribRef, "b"},  {"a>>b", tAttribDir, "b"}, {"a~b", tDup, "b"},
      {"a<=b", tLessEq, "b"},     {"a!=b", tNotEqual, "b"}, {"a$+b", tStrcat, "b"},
      {"a-$b", tStripfront, "b"}, {"a//b", tIntDiv, "b"}, {"a%b", tMod, "b"},
  };
  for (const auto& c : cases) {
    One(c.text);
    EXPECT_EQ(Code(type()), c.root) << c.text;
    // A null right marks a root whose right operand is itself an expression, b*c or y+1, so there
    // is no literal to compare.
    if (c.right) {
      EXPECT_EQ(Bin(token())->secondType, tLit) << c.text;
      EXPECT_STREQ(Bin(token())->second, c.right) << c.text;
    }
    FreeEntry(entry, 1);
    // Set to null so that TearDown does not free the last case a second time.
    entry = nullptr;
  }
}

TEST_F(CompilerTest, LeftOperandsOfChainsAndSignedWords) {
  One("a-b-c");
  BinaryOpType* root = Bin(token());
  // The left operand is the whole of a-b, held as a record of its own.
  ASSERT_EQ(root->firstType, tSub);
  EXPECT_STREQ(Bin(root->first)->first, "a");
  EXPECT_STREQ(Bin(root->first)->second, "b");
  FreeEntry(entry, 1);
  One("-x+1");
  // The leading minus belongs to the word: the left operand is the literal "-x", not an operation
  // on x.
  EXPECT_EQ(Bin(token())->firstType, tLit);
  EXPECT_STREQ(Bin(token())->first, "-x");
}

TEST_F(CompilerTest, LiteralsStayText) {
  struct Case {
    const char* text;
    const char* literal;
  };
  // Numbers keep their written form. "12.x" stays one literal, although "a.b" compiles to an item
  // operator, and "()" is a literal with an empty text rather than no token.
  const Case cases[] = {
      {"-5", "-5"}, {"3.5", "3.5"}, {".5", ".5"}, {"12.x", "12.x"}, {"50%", "50%"},
      {"42", "42"}, {"\"a b\"", "a b"}, {"()", ""},
  };
  for (const auto& c : cases) {
    One(c.text);
    EXPECT_EQ(type(), tLit) << c.text;
    EXPECT_STREQ(Text(token()), c.literal) << c.text;
    FreeEntry(entry, 1);
    entry = nullptr;
  }
}

TEST_F(CompilerTest, OddTextsStayLiterals) {
  // Texts the tokenizer never hands over as one token.
  for (const char* literal : {"\"", "x@>y", "a=>b"}) {
    std::string text = literal;
    char* token = nullptr;
    SInt16 type = 0;
    FillInToken(&token, &type, text.data(), nullptr);
    EXPECT_EQ(type, tLit) << literal;
    EXPECT_STREQ(token, literal);
    // A token made by a direct call belongs to no entry, so it is released by its type instead of
    // through FreeEntry.
    ReleaseTokenType(token, type);
  }
}

TEST_F(CompilerTest, KeywordsPiAndCompoundAssignment) {
  One("this");
  EXPECT_EQ(type(), tThis);
  FreeEntry(entry, 1);
  One("OWNER");
  EXPECT_EQ(type(), tOwner);
  FreeEntry(entry, 1);
  One("\xB9");
  EXPECT_EQ(type(), tNumber);
  // The value is read back from the token word, not from a text.
  EXPECT_EQ(TokenWordNumber(token()), 3.1415927f);
  FreeEntry(entry, 1);
  One("x+=1");
  // The mark is added to the code of the plain operator, and the operands lie in the same
  // two-operand record.
  EXPECT_EQ(type(), tAdd + kCompoundAssignMark);
  EXPECT_STREQ(Bin(token())->second, "1");
  FreeEntry(entry, 1);
  One("x//=2");
  EXPECT_EQ(type(), tIntDiv + kCompoundAssignMark);
  FreeEntry(entry, 1);
  // A distributed "+=": the reference operand may stand for several values.
  One("@A+=1");
  EXPECT_EQ(type(), tAdd + pDistribute + kCompoundAssignMark);
  EXPECT_EQ(Bin(token())->firstType, tRef);
}

TEST_F(CompilerTest, ItemAndSpecialOperators) {
  struct Case {
    const char* text;
    SInt16 type;
    const char* operand;  // the literal operand of a one-operand form
  };
  // A null operand means the case checks the type alone. X.*y and a!b yield one operand, X and b;
  // the other letter does not appear in the record.
  const Case cases[] = {
      {"a.b", tItem, nullptr}, {"x?", tSelectOp, "x"}, {"?x", tListGetOp, "x"},
      {"X.*", tRef, "X"}, {"X.*y", tRef, "X"}, {"a!b", tNot, "b"}, {"^x", tDirect, "x"},
      {"@@x", tRef + pDistribute, nullptr},
      {"$x", tLength, "x"},
  };
  for (const auto& c : cases) {
    One(c.text);
    EXPECT_EQ(type(), c.type) << c.text;
    if (c.operand) {
      EXPECT_EQ(Uno(token())->onlyType, tLit) << c.text;
      EXPECT_STREQ(Uno(token())->only, c.operand) << c.text;
    }
    FreeEntry(entry, 1);
    entry = nullptr;
  }
}

TEST_F(CompilerTest, FileReferenceGetsItsOwnRecord) {
  One("f^data");
  EXPECT_EQ(type(), tFileRef);
  // This form has a record with a file index beside its operand, and compiling leaves the index at
  // -1.
  auto* rec = reinterpret_cast<FileRefOpType*>(token());
  EXPECT_STREQ(rec->only, "data");
  EXPECT_EQ(rec->fileIndex, -1);
}

TEST_F(CompilerTest, FunctionsMatchCaseInsensitivelyAndDistribute) {
  struct Case {
    const char* text;
    SInt16 type;
    int params;
  };
  // pDistribute is added when a function of one value may have to run several times: for two
  // parameters, as in Sin(1 2), or for a reference, as in Sin(@A), which may stand for several
  // values. Sum and Power take lists of parameters and keep their plain code.
  const Case cases[] = {
      {"Sin(x)", tSin, 1},           {"sin(x)", tSin, 1},         {"Sin(1 2)", tSin + pDistribute, 2},
      {"Sin(@A)", tSin + pDistribute, 1}, {"Sum(1 2 3)", tSum, 3}, {"Date()", tDate, 0},
      {"gcd(4, 6)", tGCD, 2},        {"Strcat(a b)", tMultCat, 2}, {"ValidRef(x)", tValidRef, 1},
      {"Power(2 3)", tPow, 2},
  };
  for (const auto& c : cases) {
    One(c.text);
    EXPECT_EQ(type(), c.type) << c.text;
    // The parameters form an array closed by a record whose onlyType is 0. Date() has just that
    // closing record, so the count is 0.
    UnaryOpType* params = Uno(token());
    int n = 0;
    while (params[n].onlyType) n++;
    EXPECT_EQ(n, c.params) << c.text;
    FreeEntry(entry, 1);
    entry = nullptr;
  }
}

TEST_F(CompilerTest, OtherNamesMakeInlineEntries) {
  One("Foo(1 2)");
  EXPECT_EQ(type(), tInlineRef);
  auto* inl = reinterpret_cast<InlineType*>(token());
  EXPECT_EQ(inl->nameType, tLit);
  EXPECT_STREQ(inl->name, "Foo");
  ASSERT_NE(inl->entry, nullptr);
  // The called name is kept in the inline record, while the entry holding the parameters stays
  // anonymous and points back to the entry being compiled.
  EXPECT_EQ(inl->entry->name, nullptr);
  EXPECT_EQ(inl->entry->line, -2);
  EXPECT_EQ(inl->entry->owner, entry);
  ASSERT_EQ(contentlen(inl->entry->types), 2);
  EXPECT_STREQ(inl->entry->tokens[0], "1");
  EXPECT_STREQ(inl->entry->tokens[1], "2");
  EXPECT_EQ(inl->lastLinked, nullptr);
  FreeEntry(entry, 1);
  One("Foo[x]");
  // Square brackets give tInline where round ones give tInlineRef.
  EXPECT_EQ(type(), tInline);
  FreeEntry(entry, 1);
  One("@Foo(x)");
  EXPECT_EQ(type(), tRef + pDistribute) << "the prefix '@' binds more loosely than the call";
  FreeEntry(entry, 1);
  One("(Foo)(x)");
  EXPECT_EQ(type(), tInlineRef);
}

TEST_F(CompilerTest, ParenthesesMakeGroupsOrDisappear) {
  One("(1 2 3)");
  EXPECT_EQ(type(), tListGroup);
  // The group's token is an entry itself, named "<inline>", unlike the nameless entry of Foo(1 2).
  auto* group = reinterpret_cast<EntryType*>(token());
  EXPECT_STREQ(group->name, "<inline>");
  EXPECT_EQ(group->line, -2);
  EXPECT_EQ(group->owner, entry);
  EXPECT_EQ(contentlen(group->types), 3);
  FreeEntry(entry, 1);
  One("((1 2))");
  EXPECT_EQ(type(), tListGroup);
  // The extra pair adds no level: the result is one group of two values, not a group within a
  // group.
  EXPECT_EQ(contentlen(reinterpret_cast<EntryType*>(token())->types), 2);
  FreeEntry(entry, 1);
  One("(a+b)");
  // Around a single value or expression the parentheses leave no trace in the token.
  EXPECT_EQ(type(), tAdd);
  FreeEntry(entry, 1);
  One("((x))");
  EXPECT_EQ(type(), tLit);
  EXPECT_STREQ(Text(token()), "x");
}

TEST_F(CompilerTest, BraceLiterals) {
  One("{a {b} c}");
  EXPECT_EQ(type(), tMultCat);
  // Inner braces cut the text into pieces to be joined: "a ", "b" and " c", blanks included,
  // closed by a record of type 0.
  UnaryOpType* pieces = Uno(token());
  ASSERT_EQ(pieces[0].onlyType, tLit);
  EXPECT_STREQ(pieces[0].only, "a ");
  ASSERT_EQ(pieces[1].onlyType, tLit);
  EXPECT_STREQ(pieces[1].only, "b");
  ASSERT_EQ(pieces[2].onlyType, tLit);
  EXPECT_STREQ(pieces[2].only, " c");
  EXPECT_EQ(pieces[3].onlyType, 0);
  FreeEntry(entry, 1);
  One("{a {x+1} b {y}}");
  pieces = Uno(token());
  // Text in inner braces is compiled, so {x+1} becomes an addition. Piece 4 is a literal although
  // nothing stands between the last two closing braces.
  EXPECT_EQ(pieces[1].onlyType, tAdd);
  EXPECT_EQ(pieces[3].onlyType, tLit);
  EXPECT_EQ(pieces[4].onlyType, tLit);
  EXPECT_EQ(pieces[5].onlyType, 0);
  FreeEntry(entry, 1);
  One("{plain text}");
  // Without inner braces there is nothing to join, and the text is held as one literal with a type
  // of its own.
  EXPECT_EQ(type(), tBrackLit);
  EXPECT_STREQ(Text(token()), "plain text");
  FreeEntry(entry, 1);
  One("a{b}c");
  EXPECT_EQ(type(), tMultCat);
}

TEST_F(CompilerTest, CommentsLabelsAndModifiers) {
  // A # takes everything up to the return, so "rest" yields no token. The backquote gives two
  // kinds: `here is a label, a`b a reference to one.
  entry = Compile("x #nohier rest\r y #HIER\r #other\r `here a`b");
  ASSERT_EQ(lastResult, 1);
  ASSERT_EQ(contentlen(entry->types), 7);
  const SInt16 expected[] = {tLit, tModifier, tLit, tModifier, tComment, tLabel, tLabelRef};
  for (int i = 0; i < 7; i++) EXPECT_EQ(entry->types[i], expected[i]) << i;
  // A modifier's token is a small code stored in the pointer, so it must not be followed as an
  // address.
  EXPECT_EQ(reinterpret_cast<intptr_t>(entry->tokens[1]), kModifierNoHier);
  EXPECT_EQ(reinterpret_cast<intptr_t>(entry->tokens[3]), kModifierHier);
  // An unknown word after # makes a comment, which takes a slot but holds no token.
  EXPECT_EQ(entry->tokens[4], nullptr);
  EXPECT_STREQ(entry->tokens[5], "here");
  EXPECT_EQ(entry->flags.all, kEntryFlagLabels);
}

TEST_F(CompilerTest, DirectReferenceTakesAShareOrIsReported) {
  EntryType* known = EntryAlloc("Known");
  char none[] = "";
  MakeEntry(known, none, 1, 0);
  // The entry has to be in the table before Compile runs, since @+ is resolved during compilation;
  // "known" finds it despite the different case.
  GetNewTablePos("Known", 1)->entry = known;

  entry = Compile("@+known @+\"Missing One\" after");
  ASSERT_EQ(lastResult, 1) << "a missing entry does not stop the compilation";
  ASSERT_EQ(contentlen(entry->types), 3);
  EXPECT_EQ(entry->types[0], tLitDirect);
  auto* ref = reinterpret_cast<EntryRef*>(entry->tokens[0]);
  EXPECT_EQ(ref->entry, known);
  EXPECT_EQ(ref->keep, 1);
  // The unresolved reference becomes a comment, so "after" still lands in the third slot.
  EXPECT_EQ(entry->types[1], tComment);
  EXPECT_EQ(entry->types[2], tLit);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Syntax Error");
  EXPECT_EQ(messages.last().icon, -2);
  EXPECT_EQ(messages.last().text, "Entry Missing One not found, named in E");
  FreeEntry(known, 1);
}

TEST_F(CompilerTest, UnclosedInlineEntryStopsTheRecord) {
  entry = Compile("a Foo(1)x b");
  EXPECT_EQ(lastResult, 0);
  EXPECT_EQ(serious_error, 1);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Syntax Error");
  EXPECT_EQ(messages.last().icon, 7);
  EXPECT_EQ(messages.last().text, "An inline entry must end in ) or ]");
  // Slot 0 holds a, the failing call has slot 1, and slot 2 is already the end.
  EXPECT_EQ(entry->types[2], 0) << "tokens after the failing one are not compiled";
}

TEST_F(CompilerTest, ErrorInsideAGroupStopsTheOuterRecord) {
  entry = Compile("(Foo(1)x 2) (Bar(1)y 3) z");
  EXPECT_EQ(lastResult, 0);
  // Bar(1)y has the same mistake, yet there is one message: the failure inside the first group
  // ends the outer record before the second is reached.
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(contentlen(entry->types), 1);
}

TEST_F(CompilerTest, UnbalancedTextIsReportedWithThePathAndNotCompiled) {
  EntryType* owner = EntryAlloc("Trial");
  entry = EntryAlloc("Stim");
  entry->owner = owner;
  char text[] = "a (b";
  EXPECT_EQ(DoTokenList(entry, text), 0);
  EXPECT_EQ(serious_error, 1);
  // The balance test refuses the text before the arrays are made, so both pointers stay null.
  EXPECT_EQ(entry->types, nullptr);
  EXPECT_EQ(entry->tokens, nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Script Error");
  EXPECT_EQ(messages.last().icon, 2);
  EXPECT_EQ(messages.last().text, "Unbalanced parentheses in Trial>>Stim");
  FreeEntry(owner, 1);
}

TEST_F(CompilerTest, AnEntryWithoutTokensHasOnlyTheEndWord) {
  entry = Compile("  ,  ");
  EXPECT_EQ(lastResult, 1);
  // Success without tokens still makes the types array, holding just its closing 0; a null array
  // is what a refused text leaves.
  ASSERT_NE(entry->types, nullptr);
  EXPECT_EQ(entry->types[0], 0);
}

TEST_F(CompilerTest, ChainsTooDeepAreRefusedNotOverflowed) {
  std::string chain = "a";
  // Chains group from the left, so each "+a" puts the first operand one level deeper.
  for (int i = 0; i < kMaxCompileDepth + 10; i++) chain += "+a";
  entry = Compile(chain);
  EXPECT_EQ(lastResult, 0);
  EXPECT_EQ(messages.count(), 1u);
  FreeEntry(entry, 1);
  std::string fine = "a";
  for (int i = 0; i < kMaxCompileDepth / 2; i++) fine += "+a";
  entry = Compile(fine);
  EXPECT_EQ(lastResult, 1);
}

// Texts past the reader's limits are refused with a message that names
// the limit and the entry, and the reader goes on.
TEST_F(CompilerTest, TextsPastTheReadersLimitsAreRefusedSayingWhich) {
  std::string many;
  // One value more than the 32767 that a SInt16 can count.
  for (int i = 0; i < 32768; i++) many += "a ";
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {std::string(10 * 1024 * 1024, 'x'), "A value longer than 32765 characters in E"},
      {"1 " + std::string(40000, 'y') + " 2", "A value longer than 32765 characters in E"},
      {many, "More than 32767 values in E"},
      {std::string(300, '(') + "1" + std::string(300, ')'), "The expression is nested too deeply in E"},
  };
  for (const auto& c : cases) {
    // Each refusal must give exactly one message, so those of the previous case are cleared.
    messages.clear();
    entry = Compile(c.text);
    EXPECT_EQ(lastResult, 0) << c.message;
    ASSERT_EQ(messages.count(), 1u) << c.message;
    EXPECT_EQ(messages.last().text, c.message);
    FreeEntry(entry, 1);
  }
  // Exactly at the limit named in the message, so the bound is inclusive.
  entry = Compile(std::string(32765, 'z'));
  EXPECT_EQ(lastResult, 1) << "the longest value the reader takes";
}

TEST_F(CompilerTest, ReleasingACompiledEntryEmptiesTheZone) {
  // Taken before the entry exists, so the count matches again only if the entry and its token
  // records are all released. The text mixes many token kinds because they hold different records.
  int before = zone.AllocatedBlocks();
  entry = Compile(
      "a+b*c x?=1 Sin(1 2) Sum(1 2 3) Foo(1 (2 3)) Bar[x] (1 2) {a {b} c} {p} f^d `l a`b "
      "\"q\" #c\r #hier\r \xB9 this Map(a) Div() Strlen(x)");
  ASSERT_EQ(lastResult, 1);
  FreeEntry(entry, 1);
  entry = nullptr;
  EXPECT_EQ(zone.AllocatedBlocks(), before);
  EXPECT_EQ(messages.count(), 0u);
}

struct BalanceCase {
  const char* text;
  const char* problem;  // null: balanced
};

TEST_F(CompilerTest, CheckBalanceNamesEachProblem) {
  // In "([)]" the closing parenthesis meets an open square bracket, and the closing sign names the
  // problem. One level of braces is plain text, so "{ ( \" # [ }" balances, but a second level is
  // an expression again and "{ { ( } }" does not. A comment hides brackets up to the end of its
  // line: in "# (\n (" the second parenthesis counts.
  const BalanceCase cases[] = {
      {"a (b) [c] {d} \"e\"", nullptr},
      {"\"abc", "quotes"},
      {"(a", "parentheses"},
      {"a)", "parentheses"},
      {"([)]", "parentheses"},
      {"[a", "square brackets"},
      {"{a", "braces"},
      {"a}", "braces"},
      {"{ ( \" # [ }", nullptr},
      {"{ { ( } }", "parentheses"},
      {"{ { \" } }", "quotes"},
      {"# ( [\r x", nullptr},
      {"# (\n (", "parentheses"},
      {"\"(\" )", "parentheses"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    char message[256] = "";
    SInt16 ok = CheckBalance(text.data(), message);
    if (!c.problem) {
      EXPECT_EQ(ok, 1) << c.text;
    } else {
      EXPECT_EQ(ok, 0) << c.text;
      EXPECT_EQ(std::string(message), std::string("Unbalanced ") + c.problem) << c.text;
    }
  }
}

TEST_F(CompilerTest, CheckBalanceNeverOverrunsItsStack) {
  char message[256];
  std::string deep = std::string(300, '(') + std::string(300, ')');
  EXPECT_EQ(CheckBalance(deep.data(), message), 0);
  EXPECT_STREQ(message, "The expression is nested too deeply") << "balanced, only too deep";
  std::string mixed;
  // Two kinds of brackets taking turns reach the same 300 levels.
  for (int i = 0; i < 150; i++) mixed += "([";
  for (int i = 0; i < 150; i++) mixed += "])";
  EXPECT_EQ(CheckBalance(mixed.data(), message), 0);
  EXPECT_STREQ(message, "The expression is nested too deeply");
  // Exactly the allowed depth passes, so the limit is inclusive.
  std::string limit = std::string(kMaxBracketDepth, '[') + std::string(kMaxBracketDepth, ']');
  EXPECT_EQ(CheckBalance(limit.data(), message), 1);
}

TEST(CompilerHelpersTest, RemoveXtraPOnlyDropsEnclosingPairs) {
  struct Case {
    const char* text;
    SInt16 removed;
    const char* rest;
  };
  // The first and last parenthesis must be partners: stripping "(a)(b)" would leave "a)(b". The
  // result tells whether anything was removed, not how many pairs, so "((a))" gives 1 as well.
  const Case cases[] = {
      {"(a)", 1, "a"},        {"((a))", 1, "a"},         {"(a)(b)", 0, "(a)(b)"},
      {"((a)(b))", 1, "(a)(b)"}, {"((a)b)", 1, "(a)b"}, {"()", 1, ""},
      {"(", 0, "("},          {"a", 0, "a"},             {"(()", 0, "(()"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    char* p = text.data();
    SInt32 len = static_cast<SInt32>(text.size());
    EXPECT_EQ(RemoveXtraP(&p, &len), c.removed) << c.text;
    // The pointer and the length are narrowed within the text, so the rest is read by length and
    // not up to the terminator.
    EXPECT_EQ(std::string(p, static_cast<size_t>(len)), c.rest) << c.text;
  }
}

TEST(CompilerHelpersTest, DigitPrecedesLooksAtTheWordInFront) {
  std::string text = "x 12.5 a1.b .c";
  // Offsets 4, 9 and 12 are the three points; the words before them are "12", "a1" and nothing.
  EXPECT_EQ(DigitPrecedes(text.data(), 4), 1);
  EXPECT_EQ(DigitPrecedes(text.data(), 9), 0);
  EXPECT_EQ(DigitPrecedes(text.data(), 12), 1) << "an empty word counts as digits";
}

TEST(CompilerHelpersTest, MultipleParamsReadsNoFurtherThanTheEnd) {
  // The array is just the end record, so reading one further would leave it.
  UnaryOpType none[1] = {{nullptr, 0}};
  EXPECT_EQ(MultipleParams(none), 0);
  UnaryOpType one[2] = {{nullptr, tLit}, {nullptr, 0}};
  EXPECT_EQ(MultipleParams(one), 0);
  // A single reference counts as multiple because it may stand for several values.
  UnaryOpType ref[2] = {{nullptr, tRef}, {nullptr, 0}};
  EXPECT_EQ(MultipleParams(ref), 1);
  UnaryOpType two[3] = {{nullptr, tLit}, {nullptr, tLit}, {nullptr, 0}};
  EXPECT_EQ(MultipleParams(two), 1);
}

TEST(OperatorTablesTest, RowsAreWrittenInTheirFixedOrder) {
  const char* const written[kOperatorCount] = {
      "(", "[", ".*", "@>", "@+", "@", "^", "?", "->", ">>", "..", ".", "~", "`",
      "<=", "=>", "==", ">=", "<", ">", "||", "&&", "{", "**", "*!", "|", "*", "//",
      "/", "%", "+", "-$", "-", "$+", "$-", "=", "!=", "!", "$", "?", "f^", "`",
  };
  for (SInt16 row = 0; row < kOperatorCount; row++) {
    std::string text(1, ops1[row]);
    // A second character of 0 marks an operator of one character. Longer operators precede the
    // single sign they start with, as // in row 27 before / in row 28; a search taking the first
    // match would otherwise read // as /.
    if (ops2[row]) text += ops2[row];
    EXPECT_EQ(text, written[row]) << row;
    // Rows 26 to 34, from * to $-, are marked with '=', the mark for forms such as x+=1 and x//=2.
    EXPECT_EQ(mods[row] == '=', row >= 26 && row <= 34) << row;
  }
}

TEST(OperatorTablesTest, KindsAndSymbolCharacters) {
  EXPECT_EQ(opToType[tMap], optype_more);
  EXPECT_EQ(opToType[tLength], optype_dist);
  EXPECT_EQ(opToType[tFileRef], optype_dist);
  EXPECT_EQ(opToType[tAdd], optype_bin);
  // The f is in the set because f^ begins with it.
  for (char c : std::string("([.@^?->~`<=|&{*/%+$!f")) EXPECT_TRUE(IsSymbolChar(c)) << c;
  for (char c : std::string("abc019 \"#;)]}")) EXPECT_FALSE(IsSymbolChar(c)) << c;
  // The byte for pi is part of a word; as a char it can be negative, which the test has to allow
  // for.
  EXPECT_FALSE(IsSymbolChar(static_cast<char>(0xB9)));
  EXPECT_EQ(FindFunctionRow("STRLEN"), 54);
  // A name must match to its end: a beginning such as "Strle" finds no row.
  EXPECT_EQ(FindFunctionRow("Strle"), -1);
  EXPECT_EQ(FindFunctionRow("Zed"), -1);
  // Letters past the first fold too, and a name may end after one.
  EXPECT_EQ(FindFunctionRow("sUM"), FindFunctionRow("Sum"));
  EXPECT_EQ(FindFunctionRow("S"), -1);
  // Every function row must be found: the lookup relies on the grouping.
  for (SInt16 row = 0; row < kFunctionCount; row++) {
    SInt16 found = FindFunctionRow(funcs[row]);
    ASSERT_GE(found, 0) << funcs[row];
    // Spellings are compared, not row numbers, so another row with the same name would satisfy the
    // check.
    EXPECT_STREQ(funcs[found], funcs[row]);
  }
}

}  // namespace
