// Parsed trees of tricky entry texts, written out whole and compared with
// the tree each should give: quotes, nested and unbalanced brackets,
// comments, inheritance marks, attribute levels and their faults, and the
// limits of very long values. Any change in how the reader splits or
// compiles a text shows as a changed line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "script/read/ConfigOperators.h"
#include "script/read/EntryTable.h"
#include "script/read/entrytable/TableFixture.h"

namespace {

using EntryParseTableTest = TableTest;

// True for codes listed as an operator or a function. Their tokens point to a record of operands,
// which DumpTokenInto may then read as such.
bool OwnsRecord(SInt16 code) {
  for (SInt16 row = 0; row < kOperatorCount; row++)
    if (opCodes[row] == code) return true;
  for (SInt16 row = 0; row < kFunctionCount; row++)
    if (funcCodes[row] == code) return true;
  return false;
}

// Declared ahead because the two dump functions call each other: tokens can hold whole entries,
// and entries hold tokens.
void DumpEntryInto(std::string& out, const EntryType* entry);

// A token as its type word and what it holds, nested records in brackets.
void DumpTokenInto(std::string& out, const char* token, SInt16 type) {
  // The type word is printed with all its marks, before they are stripped to choose a case. So "x
  // += 1" shows as 4123 and "x + 1" as 27, though both go on to print their operands.
  out += std::to_string(type);
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask & ~kCompoundAssignMark);
  if (code > pDistribute) code = static_cast<SInt16>(code - pDistribute);
  // Stops before anything is followed. A number or modifier whose bits are all zero also ends here
  // and prints no "=".
  if (!token) return;
  switch (code) {
    case tLit:
    case tBrackLit:
    case tLabel:
      out += "'" + std::string(token) + "'";
      return;
    case tNumber:
    case tModifier: {
      // The value sits in the pointer itself and must not be followed. #noinherit prints as 146=1
      // and #inherit as 146=2.
      auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(token));
      out += "=" + std::to_string(bits);
      return;
    }
    case tLitDirect:
      out += "@" + std::string(reinterpret_cast<const EntryRef*>(token)->entry->name);
      return;
    case tInline:
    case tInlineRef: {
      auto* inl = reinterpret_cast<const InlineType*>(token);
      out += "[";
      DumpTokenInto(out, inl->name, inl->nameType);
      out += " ";
      DumpEntryInto(out, inl->entry);
      out += "]";
      return;
    }
    case tListGroup:
      out += "{";
      DumpEntryInto(out, reinterpret_cast<const EntryType*>(token));
      out += "}";
      return;
    case tMultCat: {
      auto* pieces = reinterpret_cast<const UnaryOpType*>(token);
      out += "(";
      // The pieces end at the first type of 0, unlike operator records, whose length comes from
      // RecordParameters. "{a{b}c}" gives 75 with the three pieces a, b and c.
      for (SInt16 i = 0; pieces[i].onlyType; i++) {
        if (i) out += " ";
        DumpTokenInto(out, pieces[i].only, pieces[i].onlyType);
      }
      out += ")";
      return;
    }
    default:
      break;
  }
  // For other codes the layout behind the token is not known here, so the type word is all that is
  // printed and the token is not read as a record.
  if (!OwnsRecord(code)) return;
  auto* ops = reinterpret_cast<const UnaryOpType*>(token);
  SInt16 n = RecordParameters(ops);
  out += "(";
  for (SInt16 i = 0; i < n; i++) {
    if (i) out += " ";
    DumpTokenInto(out, ops[i].only, ops[i].onlyType);
  }
  out += ")";
}

// name/line/offset/flags, its tokens, then its attributes in braces.
void DumpEntryInto(std::string& out, const EntryType* entry) {
  out += entry->name ? entry->name : "-";
  out += "/" + std::to_string(entry->line) + "/" + std::to_string(entry->offset) + "/" +
         std::to_string(entry->flags.all) + ":";
  // The types end with 0 and run parallel to the tokens, which have no end mark of their own: a
  // null token is a normal value.
  for (SInt16 i = 0; entry->types && entry->types[i]; i++) {
    out += " ";
    DumpTokenInto(out, entry->tokens[i], entry->types[i]);
  }
  if (entry->attribs && *entry->attribs) {
    out += " {";
    for (EntryType** a = entry->attribs; *a; a++) {
      out += " ";
      DumpEntryInto(out, *a);
    }
    out += " }";
  }
}

// The tree entry E of `text` gives, or "none", and the messages shown.
std::string ParseDump(TableTest& test, const std::string& text) {
  test.Load({"h\r", text.c_str()});
  // Only what the lookup reports belongs in the dump, so messages from loading are dropped.
  test.messages.clear();
  EntryRef* ref = test.Locate("E");
  std::string out;
  if (ref)
    DumpEntryInto(out, ref->entry);
  else
    out = "none";
  // Messages follow the tree, each behind a bar. A dump that ends in a bare bar, as for "@+Other",
  // had a message with an empty text.
  for (const CapturedMessage& m : test.messages.all()) out += " | " + m.text;
  // Drops the cached reference before the next case loads another script.
  PurgeRefs();
  return out;
}

TEST_F(EntryParseTableTest, TrickyTextsGiveTheirTrees) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"E:: a b c", "E/2/3/0: 2'a' 2'b' 2'c'"},
      // Infix operators join their operands across blanks; a signed word
      // stands alone.
      {"E:: x + 1 y -2 z", "E/2/3/0: 27(2'x' 2'1') 2'y' 2'-2' 2'z'"},
      {"E:: a == b, c","E/2/3/0: 57(2'a' 2'b') 2'c'"},
      {"E:: \"a b\" \"c:d\" e\"f g\"h", "E/2/3/0: 2'a b' 2'c:d' 2'e\"f g\"h'"},
      {"E::\r\t\"My Attr\": 5 \"q: r\"\r\tB: \"x\"", "E/2/3/0: { My Attr/0/12/0: 2'5' 2'q: r' B/0/25/0: 2'x' }"},
      {"E:: f(g(h[1] {x{y}z}) (a b)) Sum(1 2 3) Foo[A: 1 B: 2]", "E/2/3/0: 136[2'f' -/-2/0/0: 136[2'g' -/-2/0/0: 13[2'h' -/-2/0/0: 2'1'] 75(2'x' 2'y' 2'z')] 139{<inline>/-2/0/0: 2'a' 2'b'}] 36(2'1' 2'2' 2'3') 13[2'Foo' -/-2/0/0: { A/0/2/0: 2'1' B/0/7/0: 2'2' }]"},
      {"E:: (x) (x y) ((a)) (a)+(b)", "E/2/3/0: 2'x' 139{<inline>/-2/0/0: 2'x' 2'y'} 2'a' 27(2'a' 2'b')"},
      {"E:: {lit} {a{b}c} {x}{y}", "E/2/3/0: 3'lit' 75(2'a' 2'b' 2'c') 75(2'x}' 2'y' 2'')"},
      {"E:: @+Other `lab a.b 3.5 -1 x.* a?", "E/2/3/8192: 145 147'lab' 104(2'a' 2'b') 2'3.5' 2'-1' 113(2'x') 81(2'a') | "},
      {"E:: this owner \xB9 a->b a>>b", "E/2/3/0: 11 12 4=1078530011 134(2'a' 2'b') 95(2'a' 2'b')"},
      // Unbalanced text is refused with the kind that is open.
      {"E:: (a b", "none | Unbalanced parentheses in E"},
      {"E:: a\"b", "none | Unbalanced quotes in E"},
      {"E:: {x", "none | Unbalanced braces in E"},
      {"E:: a)", "none | Unbalanced parentheses in E"},
      {"E:: [a)", "none | Unbalanced parentheses in E"},
      {"E::\r\tA: 1\r\tB: f(2\r\tC: 3", "none | Unbalanced parentheses in E>>B"},
      // Comments run to the line end, also behind a colon.
      {"E:: a # note: not an attribute\r\tA: 1 # c: d\r\tB: 2", "E/2/3/0: 2'a' 145 { A/0/31/0: 2'1' 145 B/0/44/0: 2'2' }"},
      {"E:: a # c\r + b", "E/2/3/0: 27(2'a' 2'b')"},
      {"E:: a #noinherit\r\tA: 1\r\tB: 2", "E/2/3/0: 2'a' 146=1 { A/-1/17/0: 2'1' B/-1/23/0: 2'2' }"},
      {"E:: a #inherit\r\tA: 1\r\tB: 2", "E/2/3/0: 2'a' 146=2 { A/2/15/0: 2'1' B/2/21/0: 2'2' }"},
      {"E::\r\tA: 1\r#inherit\r\tB: 2\r#noinherit\r\tC: 3", "E/2/3/0: { A/-1/4/0: 2'1' 146=2 B/0/19/0: 2'2' 146=1 C/-1/36/0: 2'3' }"},
      // Attribute levels, one '>' per level, and their faults.
      {"E::\r\tA: 1\r\t\tS:> 2\r\t\t\tT:>> 3\r\t\tU:> 4\r\tB: 5", "E/2/3/0: { A/0/4/0: 2'1' { S/0/8/0: 2'2' { T/0/10/0: 2'3' } U/0/26/0: 2'4' } B/0/36/0: 2'5' }"},
      {"E::\r\tA:: 1\r\tB:>> 2\r\tC:::> 3", "E/2/3/0: { A/0/5/0: 2'1' C/0/22/0: 2'3' } | UES \"E\" | UES \"E\" | UES \"E\" | UEA \"E\""},
      {"E::\r\tA: 1\r\t\tS:>> 2", "E/2/3/0: { A/0/4/0: 2'1' }"},
      {"E::\r\tA:\r\tB: 1\r\tC:", "E/2/3/0: { A/0/4/0: B/0/8/0: 2'1' C/0/14/0: }"},
      {"E::\r\tResult: 1\r\tExtResult: 2\r\tresult: 3", "E/2/3/49152: { Result/0/9/0: 2'1' ExtResult/0/23/0: 2'2' result/0/34/0: 2'3' }"},
      {"E::\r\n\tA: 1\r\n\tB: x +\r\n y\n\tC: (1\n 2)", "E/2/3/0: { A/0/5/0: 2'1' B/0/12/0: 27(2'x' 2'y') C/0/24/0: 139{<inline>/-2/0/0: 2'1' 2'2'} }"},
      {"E:: x += 1 y -= 2 z .= w", "E/2/3/0: 4123(2'x' 2'1') 4124(2'y' 2'2') 2'z' 105(2'.' 2'') 2'w'"},
      {"E:: a\"b:c\"d: 1", "none | Unbalanced quotes in E"},
      {"E::\r\tA: [x: 1 y: 2]\r\tB: (p: 3)", "E/2/3/0: { A/0/4/0: 13[2'' -/-2/0/0: { x/0/2/0: 2'1' y/0/7/0: 2'2' }] B/0/20/0: 139{<inline>/-2/0/0: { p/0/2/0: 2'3' }} }"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDump(*this, c.text), c.tree) << c.text;
}

// How many tokens and attributes a record holds, the lengths of its first and last one
// (literals), and the messages shown.
std::string TokenSummary(TableTest& test, const std::string& text, const char* attribute) {
  test.Load({"h\r", text.c_str()});
  test.messages.clear();
  EntryRef* ref = test.Locate("E");
  std::string out = "none";
  // A null attribute name asks for the entry itself. A failed parse and an absent attribute both
  // leave "none".
  EntryType* record = ref ? (attribute ? Attr(ref->entry, attribute) : ref->entry) : nullptr;
  if (record) {
    SInt16 n = contentlen(record->types);
    out = std::to_string(n);
    int attributes = 0;
    for (EntryType** a = record->attribs; a && *a; a++) attributes++;
    if (attributes) out += " and " + std::to_string(attributes) + " attributes";
    // A record with one token shows it twice, as first and last: "1 2:31000 2:31000". Without
    // tokens the indexes are 0 and -1, and the check below skips both.
    for (SInt16 i : {SInt16{0}, static_cast<SInt16>(n - 1)}) {
      if (i < 0 || i >= n) continue;
      out += " " + std::to_string(record->types[i]) + ":";
      // Only a literal has a length to show; other tokens end at the colon, as "27:" does for a+b.
      if ((record->types[i] & kTokenCodeMask) == tLit) out += std::to_string(std::strlen(record->tokens[i]));
    }
  }
  for (const CapturedMessage& m : test.messages.all()) out += " | " + m.text;
  PurgeRefs();
  return out;
}

std::string Repeat(const char* piece, int times) {
  std::string out;
  for (int i = 0; i < times; i++) out += piece;
  return out;
}

TEST_F(EntryParseTableTest, VeryLongValuesKeepTheirLimits) {
  struct Case {
    const char* what;
    std::string text;
    const char* attribute;
    const char* summary;
  };
  // The cases lie on both sides of each limit: 31,000 characters pass and 40,000 fail, 200
  // brackets pass and 300 fail. Too many values refuse the whole entry with a message, whereas
  // attributes beyond 32,767 are dropped without one. The 200 brackets around a+b leave no trace,
  // so one token of type 27 remains.
  const Case cases[] = {
      {"one word of 31,000", "E:: " + std::string(31000, 'x'), nullptr, "1 2:31000 2:31000"},
      {"one word of 40,000", "E:: " + std::string(40000, 'x'), nullptr, "none | A value longer than 32765 characters in E"},
      {"a quoted text of 20,000 with blanks", "E:: \"" + Repeat("a b ", 5000) + "\" z", nullptr, "2 2:20000 2:1"},
      {"9,000 values below the listed size", "E:: " + Repeat("ab ", 9000), nullptr, "9000 2:2 2:2"},
      {"20,000 values in an attribute", "E::\r\tA: " + Repeat("1 ", 20000) + "\r\tB: 2", "A", "20000 2:1 2:1"},
      {"33,000 values", "E:: " + Repeat("1 ", 33000), nullptr, "none | More than 32767 values in E"},
      {"brackets 300 deep", "E:: " + Repeat("(", 300) + "a" + Repeat(")", 300), nullptr, "none | The expression is nested too deeply in E"},
      {"brackets 200 deep", "E:: " + Repeat("(", 200) + "a+b" + Repeat(")", 200), nullptr, "1 27: 27:"},
      {"10,000 attributes", "E::" + Repeat("\r\tA: 1", 10000), nullptr, "0 and 10000 attributes"},
      // The list of attributes holds at most 32,767; the rest are left.
      {"33,000 attributes", "E::" + Repeat("\r\tA: 1", 33000), nullptr, "0 and 32767 attributes"},
  };
  // A failure is named by its short description, since the texts themselves run to tens of
  // thousands of characters.
  for (const Case& c : cases) EXPECT_EQ(TokenSummary(*this, c.text, c.attribute), c.summary) << c.what;
}

}  // namespace
