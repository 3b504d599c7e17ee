// Values written as one line of script text at each level of detail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/model/ScriptErrors.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/values/ValuesToText.h"
#include "script/values/tokenread/ReadTestSupport.h"

namespace {

// The value only borrows `text`: the cast drops const to fit the field, and no helper here copies
// or frees the characters, so they must outlive the value.
TokenValue Str(const char* text) {
  TokenValue v{};
  v.result.string = const_cast<char*>(text);
  v.flags = string_tok_info;
  return v;
}
TokenValue Num(float n) {
  TokenValue v{};
  v.result.number = n;
  v.flags = number_tok_info;
  return v;
}
TokenValue Ref(EntryRef* ref) {
  TokenValue v{};
  v.result.ref = ref;
  v.flags = reference_tok_info;
  return v;
}

// Takes the vector by value because the writer needs a non-const pointer to the tokens. The text
// is copied into `out` before `tossinfstr` releases the buffer that `inftext` points into.
std::string ToText(std::vector<TokenValue> values, SInt16 prettiness) {
  infstr inf = newinfstr(10);
  EXPECT_EQ(TokenValuesToInfStr(values.data(), static_cast<SInt16>(values.size()), inf, prettiness), 1);
  std::string out = inftext(inf);
  tossinfstr(inf);
  return out;
}

struct TextCase {
  std::vector<TokenValue> values;
  SInt16 prettiness;
  std::string expected;
};

}  // namespace

// Levels 0 and 1 quote a string that is empty or holds a space, tab, comma, return or newline;
// level -1 never quotes. Quote marks alone do not cause quoting, so a"b" stays bare. A space
// follows each value, except for a lone string at level 1.
TEST(ValuesToText, StringsAndNumbersAtEachLevel) {
  const std::vector<TextCase> cases = {
      {{Str("red")}, 1, "red"},
      {{Str("red")}, 0, "red "},
      {{Str("red")}, -1, "red "},
      {{Str("a b")}, 1, "a b"},  // a lone string is written alone, never quoted
      {{Str("")}, 1, ""},
      {{Str("a b"), Num(2)}, 0, "\"a b\" 2.000000 "},
      {{Str("a b"), Num(2)}, 1, "\"a b\" 2.000000 "},
      {{Str("a b"), Num(2)}, -1, "a b 2.000000 "},
      {{Str("")}, 0, "\"\" "},
      {{Str("")}, -1, " "},
      {{Num(-0.5f)}, 1, "-0.500000 "},
      {{Str("x\ty"), Str("p,q"), Str("l\rm"), Str("n\no")}, 0, "\"x\ty\" \"p,q\" \"l\rm\" \"n\no\" "},
      // Text is never escaped.
      {{Str("a\"b\""), Str("ok")}, 0, "a\"b\" ok "},
      {{Str("say \"hi\" now"), Str("ok")}, 0, "\"say \"hi\" now\" ok "},
  };
  // The rows have no names, so the expected text labels a failure.
  for (const auto& c : cases) EXPECT_EQ(ToText(c.values, c.prettiness), c.expected) << c.expected;
}

struct ValuesToTextTest : ReadTest {};

// Up to level 1 a reference is written as ^{name}. At level 2 it becomes the name with its values
// in brackets, each followed by its own space, hence the space before the closing bracket.
TEST_F(ValuesToTextTest, ReferencesAsNamesOrWithTheirValues) {
  Load({"Trial:: a\r\tRate: 3\r", "Colors:: x y\r", "Empty::\r"});
  EntryRef* trial = Locate("Trial");
  ASSERT_NE(trial, nullptr);
  std::string rateName = "Trial>>Rate";
  EntryRef* rate = LocateEntry(rateName.data());
  ASSERT_NE(rate, nullptr);
  std::string name = BuildErrorName(rate);
  EXPECT_EQ(ToText({Ref(rate)}, 1), "^{" + name + "} ");
  EXPECT_EQ(ToText({Ref(rate)}, 0), "^{" + name + "} ");

  EntryRef* colors = Locate("Colors");
  EntryRef* empty = Locate("Empty");
  ASSERT_NE(colors, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ToText({Ref(colors)}, 2), "Colors[x y ] ");
  EXPECT_EQ(ToText({Ref(empty), Str("z")}, 2), "Empty[] z ");
}

// The expressions lose the spaces around the plus sign and the trailing note, keep the quotes, and
// leave out the subentry.
TEST_F(ValuesToTextTest, AReferenceAtLevelThreeShowsItsExpressions) {
  Load({"Calc:: 1 + 2 \"a b\" # note\r\tSub: 9\r"});
  EntryRef* calc = Locate("Calc");
  ASSERT_NE(calc, nullptr);
  VersionMarker* vm = nullptr;
  infstr inf = newinfstr(10);
  TokenValue v = Ref(calc);
  TokenValuesToInfStrWithVersions(&v, 1, inf, 3, &vm);
  EXPECT_EQ(std::string(inftext(inf)), "Calc[1+2 \"a b\"] ");
  tossinfstr(inf);
  EXPECT_NE(vm, nullptr);  // the entry's marker was gathered
  ReleaseVersionMarkers(&vm);

  // Seven characters and the terminator fill the buffer, and the result equals its size. The whole
  // text has nine characters, and the second call returns 9, not counting the terminator.
  char buffer[8];
  EXPECT_EQ(ExpressionsToString(calc, buffer, sizeof buffer), 8);  // cut
  EXPECT_STREQ(buffer, "1+2 \"a ");
  char whole[64];
  EXPECT_EQ(ExpressionsToString(calc, whole, sizeof whole), 9);
  EXPECT_STREQ(whole, "1+2 \"a b\"");
}

// An entry whose values lead back to itself is written to a bounded depth.
TEST_F(ValuesToTextTest, AnEntryThatReachesItselfEnds) {
  Load({"Loop:: this\r"});
  EntryRef* loop = Locate("Loop");
  ASSERT_NE(loop, nullptr);
  std::string text = ToText({Ref(loop)}, 2);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("Loop[Loop[", 0), 0u) << text;
  EXPECT_LT(text.size(), 400u);
}

TEST_F(ValuesToTextTest, EntriesIntoBuffersAndByName) {
  Load({"Colors:: red green\r"});
  EntryRef* colors = Locate("Colors");
  ASSERT_NE(colors, nullptr);
  char small[4];
  // Three letters and the terminator fit; the cut text still returns 1.
  EXPECT_EQ(EntriesToBufferWithVersions(colors, small, 0, sizeof small, nullptr), 1);
  EXPECT_STREQ(small, "red");
  char buffer[64];
  std::string name = "Colors";
  EXPECT_EQ(AllTokOneStr(name.data(), buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "red green ");
  EXPECT_EQ(ConfigErr, 0);
  std::string missing = "Nothing";
  EXPECT_EQ(AllTokOneStr(missing.data(), buffer, sizeof buffer), nullptr);
  EXPECT_EQ(ConfigErr, RefFailed);
}
