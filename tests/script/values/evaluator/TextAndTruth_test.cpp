// Texts and truth values: joining, stripping through a delimiter or a
// count, single characters, and which values count as false.
#include "script/values/evaluator/EvaluatorTestSupport.h"

namespace {

struct TextCase {
  const char* text;
  const char* value;
};

TEST_F(EvaluatorTest, TextOperators) {
  // The front strip removes everything when its delimiter is missing, so "key:value" without an x
  // becomes empty. The end strip leaves ":ab" whole, its delimiter being the first character.
  const TextCase cases[] = {
      {"\"key:value\"-$\":\"", "value"},
      {"\"key:value\"-$x", ""},
      {"abc-$1", "c"},
      {"abc$-1", "ab"},
      {"\"a:b\"$-\":\"", "a"},
      {"\":ab\"$-\":\"", ":ab"},
      {"NthChar(abc 2)", "b"},
      {"StripFrontChars(\"key:value\" \":\")", "value"},
      {"StripEndChars(abc 2)", "a"},
      {"ab$+cd", "abcd"},
      {"Strcat(a b c)", "abc"},
      {"{x{1+1}y}", "x2y"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(Value(c.text), c.value) << c.text;
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, NthCharOutsideTheTextIsEmpty) {
  // Positions count from 1, so 0 and 4 lie just outside the three characters of "abc".
  for (const char* text : {"NthChar(abc 0)", "NthChar(abc 4)", "NthChar(abc 30000)", "NthChar(\"\" 1)",
                           "NthChar(abc a)"}) {
    EXPECT_EQ(Value(text), "") << text;
  }
}

TEST_F(EvaluatorTest, FalseIsZeroOrTheFalseWordInAnyCase) {
  std::string upper = FalseWord();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Zero is matched as text and not by its number: "0" is false, but "0.0" and "00" are true, and
  // so is an empty text.
  const std::pair<std::string, bool> cases[] = {
      {"0", false}, {FalseWord(), false}, {upper, false}, {"no", true},
      {"\"\"", true}, {"0.0", true}, {"1", true}, {TrueWord(), true}, {"00", true},
  };
  for (auto& [value, truth] : cases) {
    // The value is read through "!", so a true value must give the false word.
    EXPECT_EQ(Value("!" + value), truth ? FalseWord() : TrueWord()) << value;
  }
}

TEST_F(EvaluatorTest, ComparisonsAndConnectives) {
  // "2<10" holds only when compared as numbers, since as text "10" sorts before "2". With no
  // operands And is true and Or is false.
  const std::pair<const char*, bool> cases[] = {
      {"2<10", true},   {"10<2", false}, {"b>a", true},       {"3<=3", true}, {"4>=5", false},
      {"abc==ABC", true}, {"5==\"1..9\"", true}, {"5!=5", false}, {"1&&0", false}, {"0||1", true},
      {"And(1 1 1)", true}, {"And(1 0 1)", false}, {"Or(0 0 1)", true}, {"Or(0 0)", false},
      {"And()", true},  {"Or()", false},
  };
  for (auto& [text, truth] : cases) EXPECT_EQ(Value(text), truth ? TrueWord() : FalseWord()) << text;
}

}  // namespace

namespace {

TEST_F(EvaluatorTest, ValidRefTellsWhetherAnEntryOfThatNameExists) {
  Entry("A", "1");
  EXPECT_EQ(Value("ValidRef(A)"), TrueWord());
  // Asking about an unknown name is a valid question: the answer is the false word, and nothing is
  // reported.
  EXPECT_EQ(Value("ValidRef(Nowhere)"), FalseWord());
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
