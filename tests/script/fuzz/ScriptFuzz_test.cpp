// Random and mutated script texts through the tokenizer, the balance test
// and the compiler. Deterministic: fixed seeds and plain modulo draws, so a
// failure repeats. The sanitizers catch any read or write outside a text or
// a buffer of the promised size; the checks below catch stalls and texts
// that escape their bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "script/ScriptTestSupport.h"
#include "script/read/ConfigCompile.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryTable.h"

namespace {

// The last three bytes lie above 127 and are negative where char is signed, which catches a table
// indexed by a plain char. Users of the array draw modulo its size less one, so the closing zero
// is never put into a text.
const char kAlphabet[] =
    "abcxyzSin(Sum)Foo[]{}\"#;:,.@^?-><~`=|&*/%+$!f^ \t\r\n0123456789\xB9\x80\xFF";

// Starting points for Mutate. Adding or moving a line changes which mutants the fixed seed gives,
// and with them the number that compile.
const char* const kCorpus[] = {
    "a == b  x -1  y - 1  z -= 1  50% more  List .*  a ;b  x=>y  a #c\r+ b",
    "Sin(1 2) Sum(1 2 3) Foo(1 (2 3)) Bar[x Sub: 2] {a {b+1} c} (1 2 3) ((x))",
    "@+Known @A+=1 x? ?x X.* a!b f^data `label a`b \"quoted text\" #nohier\r",
    "If(x==1 \"yes\" \"no\") Map(a b) Div(4 2) Strlen(x) Power(2) Null() Access(@L)",
    "1 2 Sub:> 3  Attr: x+y  Other: \"a:b\" (c:d)",
    "a->b>>c..d~e<=f>=g!=h$+i$-j-$k//l*m**n*!o|p||q&&r",
};

std::string RandomText(std::mt19937& rng, size_t maxLen) {
  // The length runs from 0 to maxLen inclusive, so the empty text is drawn too.
  size_t len = rng() % (maxLen + 1);
  std::string text;
  for (size_t i = 0; i < len; i++) text += kAlphabet[rng() % (sizeof kAlphabet - 1)];
  return text;
}

// Makes one to six edits on its own copy of the text: insert a character, erase up to three,
// replace one, or repeat a piece of up to 11 characters in place. Once a text is empty only the
// insertion does anything, and the drawing of `at` is skipped to avoid a modulo by 0.
std::string Mutate(std::mt19937& rng, std::string text) {
  int edits = 1 + static_cast<int>(rng() % 6);
  for (int e = 0; e < edits; e++) {
    size_t at = text.empty() ? 0 : rng() % text.size();
    switch (rng() % 4) {
      case 0:
        text.insert(at, 1, kAlphabet[rng() % (sizeof kAlphabet - 1)]);
        break;
      case 1:
        if (!text.empty()) text.erase(at, 1 + rng() % 3);
        break;
      case 2:
        if (!text.empty()) text[at] = kAlphabet[rng() % (sizeof kAlphabet - 1)];
        break;
      default:
        if (!text.empty()) text.insert(at, text.substr(at, rng() % 12));
        break;
    }
  }
  return text;
}

struct ScriptFuzz : ScriptTest {
  // Every routine of the tokenizer and the compiler on one text.
  void Exercise(const std::string& text) {
    SCOPED_TRACE(text);
    // The text sits in a block that ends right after its closing zero, so the sanitizer sees a
    // read one byte too far.
    std::vector<char> source(text.begin(), text.end());
    source.push_back(0);

    // Tokens, each into a buffer of exactly the promised size.
    size_t tokens = 0;
    char* at = source.data();
    for (;;) {
      // The promised size is the rest of the text plus 4. It is worked out anew for every token,
      // so a token near the end gets a small buffer.
      size_t room = std::strlen(at) + 4;
      std::unique_ptr<char[]> result(new char[room]);
      char* next = GetConfigTok(at, result.get());
      if (!next) break;
      // Every token must use up at least one character and end within the text. The bounds are
      // tested before `at` moves, because the next round takes strlen from there.
      ASSERT_GT(next, at) << "no progress";
      ASSERT_LE(next, source.data() + text.size());
      ASSERT_LT(std::strlen(result.get()), room);
      at = next;
      ASSERT_LE(++tokens, text.size()) << "more tokens than characters";
    }
    // The routines take the text through a writable pointer, so each one starts from a fresh copy.
    std::vector<char> copy = source;
    // The count must agree with the loop above. The cast loses nothing: the longest text in these
    // tests has 6002 characters.
    EXPECT_EQ(CountStringTokens(copy.data()), static_cast<SInt16>(tokens));

    // Also asks for tokens that a short text does not have.
    for (SInt16 n = 0; n < 4; n++) {
      std::unique_ptr<char[]> word(new char[text.size() + 4]);
      copy = source;
      GetNthTok(copy.data(), n, word.get());
    }

    size_t steps = 0;
    copy = source;
    // Each skip must move on by at least one character, or the step count passes the length of the
    // text.
    for (char* p = copy.data(); *p; p = StandardSkip(p)) ASSERT_LE(++steps, text.size());

    copy = source;
    char* tokenPart = copy.data();
    char* attributes = nullptr;
    SInt32 offset = 0;
    // The offset is measured from the start of the whole text, which is why it is compared with
    // copy.data() and not with tokenPart, a pointer the call may move.
    if (BreakOffInterface(&tokenPart, &attributes, &offset)) {
      ASSERT_GE(offset, 0);
      ASSERT_LE(static_cast<size_t>(offset), text.size());
      ASSERT_EQ(attributes, copy.data() + offset);
    }

    copy = source;
    char message[256];
    CheckBalance(copy.data(), message);

    copy = source;
    EntryType* entry = EntryAlloc("Fuzz");
    ASSERT_NE(entry, nullptr);
    // A null result means the text was refused, which is no failure here. The entry is freed in
    // either case.
    if (MakeEntry(entry, copy.data(), 1, 0)) compiled++;
    FreeEntry(entry, 1);
  }
  int compiled = 0;

  void TearDown() override {
    // Complaints about bad script text are expected. Those about memory, zones, asserts or the
    // program itself mean that a text has damaged something.
    for (const auto& m : messages.all()) {
      EXPECT_NE(m.header, "Memory Error") << m.text;
      EXPECT_NE(m.header, "Program Error") << m.text;
      EXPECT_NE(m.header, "Assert Failure") << m.text;
      EXPECT_EQ(m.header.find("Zone"), std::string::npos) << m.header << ": " << m.text;
    }
  }
};

TEST_F(ScriptFuzz, RandomTexts) {
  std::mt19937 rng(20240611);
  // A failed ASSERT only leaves Exercise, so the loop has to ask for the failure itself to stop at
  // the first bad text.
  for (int i = 0; i < 3000 && !HasFatalFailure(); i++) {
    Exercise(RandomText(rng, 120));
    if (i % 200 == 0) messages.clear();
  }
}

TEST_F(ScriptFuzz, MutatedScripts) {
  std::mt19937 rng(7);
  for (int i = 0; i < 3000 && !HasFatalFailure(); i++) {
    Exercise(Mutate(rng, kCorpus[rng() % (sizeof kCorpus / sizeof kCorpus[0])]));
    if (i % 200 == 0) messages.clear();
  }
  // Most mutants must get past the balance test, or the compiler goes untested.
  EXPECT_GT(compiled, 1000);
}

// Nesting and length far beyond ordinary scripts: groups never closed, groups closed in full, a
// quote and a comment sign 3000 braces deep, prefix operators and quotes in a row.
TEST_F(ScriptFuzz, DeepAndLongTexts) {
  Exercise(std::string(5000, '(') + "x");
  Exercise(std::string(300, '(') + std::string(300, ')'));
  Exercise(std::string(3000, '{') + "\"#" + std::string(3000, '}'));
  Exercise(std::string(2000, '!') + "x");
  Exercise(std::string(1500, '"'));
  std::string chain = "a";
  // Gives a-c*b-c*b and so on, 1200 operators that change precedence at every step.
  for (int i = 0; i < 1200; i++) chain += i % 2 ? "*b" : "-c";
  Exercise(chain);
  std::string groups;
  for (int i = 0; i < 200; i++) groups += "(a ";
  groups += std::string(200, ')');
  Exercise(groups);
}

}  // namespace
