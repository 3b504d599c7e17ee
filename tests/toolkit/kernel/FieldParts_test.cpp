// The fields kind: how many fields a part has and which token each edits,
// the prompts and their widths, template items through "PartIds",
// computed values, "EnableParts", "Initialize" and Defaults.
#include "KernalTestSupport.h"

namespace {

using namespace kernal_fixture;

// Builds dialogs of one fields part from short scripts and compares the items made, their boxes
// and the script's tokens afterwards. Field(d, i) gives the item number of field i, counted from
// 0, and Double(d, i) that of its dimmed twin; the item just before a prompted field is its
// prompt. Changes run both ways: typing, defaults and initial values go into the tokens read with
// Values, and a changed attribute reaches the items through CheckAllValues.
class FieldPartsTest : public KernalTest {};

TEST_F(FieldPartsTest, TheNumberOfFieldsFollowsTheValueUnlessForced) {
  struct Case {
    const char* name;
    Strings attributes;
    const char* value;
    SInt16 fields;
  };
  // The value is written straight after the two colons, so " a b c" carries its own leading space
  // and "" leaves the entry without tokens.
  const Case cases[] = {
      {"three tokens", {}, " a b c", 3},
      {"an empty value", {}, "", 0},
      {"forced", {"\tForceCount: 2"}, " a b c", 2},
      {"forced to none", {"\tForceCount: 0"}, " a b c", 0},
      {"forced beyond a byte: as if not forced", {"\tForceCount: 300"}, " a b c", 3},
      {"forced below none: as if not forced", {"\tForceCount: -1"}, " a b c", 3},
      {"a dialog Position: one token", {"\tPosition: 1"}, " a b c", 1},
  };
  Strings lines;
  for (size_t i = 0; i < std::size(cases); ++i) {
    lines.push_back("V" + std::to_string(i) + "::" + cases[i].value);
    lines.push_back("\tAsync: yes");
    for (const std::string& a : cases[i].attributes) lines.push_back(a);
  }
  OpenLines(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string name = "V" + std::to_string(i);
    DialogPtr d = RunAsync(name, Parts({{_FIELDS_, name.c_str()}}));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FieldCount(d), cases[i].fields);
    // These entries have no prompts, so three fields make 6 items and two forced ones make 4.
    EXPECT_EQ(SetOf(d, 0)->itemCount, 2 * cases[i].fields) << "each field has its dimmed double";
    for (SInt16 f = 0; f < FieldCount(d); ++f) EXPECT_EQ(BaseType(d, Field(d, f)), editText);
    EXPECT_EQ(AsyncStdClose(d), 1);
  }
}

// Positions count from 0: "a" is token 0, the field edits token 2, and token 1 has to be made as
// an empty one in between.
TEST_F(FieldPartsTest, APositionedFieldEditsItsTokenAndPadsTheOnesBefore) {
  OpenLines({"Val:: a", "\tAsync: yes", "\tPosition: 2"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(FieldCount(d), 1);
  EXPECT_EQ(Text(d, Field(d, 0)), "") << "token 2 does not exist yet";
  Type("q", 5);
  Pump();
  EXPECT_EQ(Values("Val"), (Strings{"a", "", "q"}));
  Type("r", 5);
  Pump();
  EXPECT_EQ(Values("Val"), (Strings{"a", "", "qr"})) << "the next key replaces the same token";
}

TEST_F(FieldPartsTest, PromptsStandLeftOfTheFieldsAndRepeat) {
  OpenLines({"Wide:: a b", "\tAsync: yes", "\tPrompts: One Two", "\tPromptWidth: 100",
             "Five:: a b c d e", "\tAsync: yes", "\tPrompt: A B C",
             "Bare:: a", "\tAsync: yes",
             "Title:: Heading", "\tAsync: yes", "\tTitleLine: on", "\tPrompts: Ignored", "\tPromptWidth: 10"});
  DialogPtr d = RunAsync("Wide", Parts({{_FIELDS_, "Wide"}}));
  ASSERT_NE(d, nullptr);
  for (SInt16 i = 0; i < 2; ++i) {
    // The prompt is reached as the item before the field, so this test depends on the order in
    // which the items are made.
    const Rect prompt = Box(d, static_cast<SInt16>(Field(d, i) - 1));
    const Rect field = Box(d, Field(d, i));
    EXPECT_EQ(Text(d, static_cast<SInt16>(Field(d, i) - 1)), i == 0 ? "One" : "Two");
    EXPECT_EQ(prompt.left, 10);
    EXPECT_EQ(prompt.right - prompt.left, 100);
    // The prompt starts at 10 and is 100 wide, so the field starts at 110. Its 230 pixels end at
    // 340, the same right edge as in "Five" below, where 90 plus 250 is 340.
    EXPECT_EQ(field.left, 110);
    EXPECT_EQ(field.right - field.left, 230);
    EXPECT_EQ(field.top, prompt.top);
  }
  EXPECT_EQ(Box(d, Field(d, 1)).top - Box(d, Field(d, 0)).top, 24) << "16 high, 8 apart";
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("Five", Parts({{_FIELDS_, "Five"}}));
  ASSERT_NE(d, nullptr);
  // Three prompts serve five fields by starting over: field 3 takes "A" again and field 4 takes
  // "B".
  Strings prompts;
  for (SInt16 i = 0; i < 5; ++i) prompts.push_back(Text(d, static_cast<SInt16>(Field(d, i) - 1)));
  EXPECT_EQ(prompts, (Strings{"A", "B", "C", "A", "B"}));
  EXPECT_EQ(Box(d, Field(d, 0)).right - Box(d, Field(d, 0)).left, 250);
  EXPECT_EQ(Box(d, Field(d, 0)).left, 90) << "after the 80-pixel prompt";
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("Bare", Parts({{_FIELDS_, "Bare"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Box(d, Field(d, 0)).left, 30) << "without a prompt, 20 pixels in";
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("Title", Parts({{_FIELDS_, "Title"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(BaseType(d, Field(d, 0)), statText);
  // The rectangle reads top, left, bottom, right: 16 high and 250 wide. The PromptWidth of 10
  // moves nothing.
  EXPECT_EQ(Box(d, Field(d, 0)), (Rect{8, 6, 24, 256})) << "a title line: at 6, no prompt, the usual width";
  EXPECT_EQ(Text(d, Field(d, 0)), "Heading");
}

TEST_F(FieldPartsTest, PartIdsUseTheTemplatesItemsAndNoOthers) {
  ASSERT_GT(OpenResources(R"(
resource 'DLOG' 2200 "Ids Template"
  bounds 0 0 70 360
  proc 5
  visible false
  items 2200
  title ""
end
resource 'DITL' 2200
  1 button 10 280 30 350 "OK"
  2 button 10 200 30 270 "Cancel"
  3 button 10 10 30 90 "Defaults"
  4 edit 44 100 60 200 ""
end
)",
                          "ids.rsrc"),
            0);
  // The three numbers go to the three fields in order: 4 is the template's edit item, 0 asks for a
  // new item, and 99 is beyond the template's four.
  OpenLines({"Val:: a b c", "\tAsync: yes", "\tDefault: x", "\tDLOG: \"Ids Template\"", "\tPartIds: 4 0 99"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Field(d, 0), 4) << "the template's own field";
  EXPECT_EQ(Text(d, 4), "a");
  // A number no template item has counts as 0: that field is made too.
  EXPECT_GT(Field(d, 2), 4);
  EXPECT_NE(Field(d, 2), 99);
  EXPECT_EQ(Text(d, Field(d, 2)), "c");
  // Items made for a part that is not laid out go below everything.
  EXPECT_EQ(Box(d, Field(d, 1)).top, 70);
  EXPECT_EQ(Box(d, Field(d, 2)).top, 94);
}

TEST_F(FieldPartsTest, AComputedValueIsShownAndNeverWritten) {
  // The value has two tokens, "plain" and the expression 1 + 2, hence two fields. There is a
  // default for each, so d2 would show up if the computed token could be overwritten.
  OpenLines({"Val:: plain 1 + 2", "\tAsync: yes", "\tDefault: d1 d2"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(FieldCount(d), 2);
  EXPECT_EQ(BaseType(d, Field(d, 1)), statText);
  EXPECT_EQ(Text(d, Field(d, 1)), "3");
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), Field(d, 0));
  // Both ways of writing are tried, first the fields' own output and then the defaults. Token 0
  // must change to d1 and token 1 must not.
  OutputFieldData(SetOf(d, 0), d, 1);
  DoAllDefaults(d);
  EXPECT_EQ(Values("Val"), (Strings{"d1", "3"}));
  char expression[64] = "";
  // Values reads 3 whether the token is still computed or a plain 3 was written over it. Reading
  // the expression itself tells the two apart.
  GetOrSetExpression(Ref("Val"), 1, expression, sizeof expression, 1);
  EXPECT_STREQ(expression, "1+2") << "still the expression";
  EXPECT_EQ(Text(d, Field(d, 1)), "3");
}

TEST_F(FieldPartsTest, EnablePartsSwapsAFieldForItsDimmedDouble) {
  OpenLines({"Val:: a b", "\tAsync: yes", "\tEnableParts: 1 0"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(IsShownDItem(d, Field(d, 0)));
  EXPECT_FALSE(IsShownDItem(d, Double(d, 0)));
  EXPECT_FALSE(IsShownDItem(d, Field(d, 1)));
  EXPECT_TRUE(IsShownDItem(d, Double(d, 1)));
  Rect field = Box(d, Field(d, 1));
  // A hidden item keeps its size but is moved sideways by kHiddenItemOffset. Taking the offset off
  // gives the place where the field would show, and the inset of -3 then adds the frame on each
  // side.
  field.left = static_cast<short>(field.left - kHiddenItemOffset);
  field.right = static_cast<short>(field.right - kHiddenItemOffset);
  InsetRect(&field, -3, -3);
  EXPECT_EQ(Box(d, Double(d, 1)), field) << "the double covers the field and its frame";

  char on[] = "1";
  // Token 1 belongs to the second field, so the attribute goes from "1 0" to "1 1". The items
  // follow when CheckAllValues reads it again.
  SetATok(Ref("Val>>EnableParts"), 1, on);
  CheckAllValues(d);
  EXPECT_TRUE(IsShownDItem(d, Field(d, 1)));
  EXPECT_FALSE(IsShownDItem(d, Double(d, 1)));
  EXPECT_EQ(IsEnabledDItem(d, Field(d, 1)), 1);
}

TEST_F(FieldPartsTest, InitializeFillsMissingTokensInTheirPlaces) {
  // Initial values are matched by place and used where a token is missing. "Two" already has token
  // 0, so no1 is passed over, while no2 and yes3 fill tokens 1 and 2.
  OpenLines({"Val::", "\tAsync: yes", "\tPosition: 1", "\tInitialize: first", "Two:: kept", "\tAsync: yes",
             "\tForceCount: 3", "\tInitialize: no1 no2 yes3"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values("Val"), (Strings{"", "first"})) << "the field's token is 1, not the first free one";
  EXPECT_EQ(Text(d, Field(d, 0)), "first");
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("Two", Parts({{_FIELDS_, "Two"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values("Two"), (Strings{"kept", "no2", "yes3"}));
}

TEST_F(FieldPartsTest, AFieldWhoseTokenWouldPassSixteenBitsHasNone) {
  // Field 0 has token 32767, the largest signed 16-bit number. Field 1 would need 32768, which
  // would wrap to -32768, so it must have no token at all.
  OpenLines({"Edge:: a b", "\tAsync: yes", "\tPosition: 32767", "\tForceCount: 2", "\tDefault: x y"});
  DialogPtr d = RunAsync("Edge", Parts({{_FIELDS_, "Edge"}}));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(FieldCount(d), 2);
  EXPECT_EQ(Text(d, Field(d, 1)), "");
  // Text typed into the field without a token must go nowhere, neither on output nor when the
  // defaults are applied. Tokens 0 and 1 keep "a" and "b".
  SetDItemText(d, Field(d, 1), PStr("typed"));
  OutputFieldData(SetOf(d, 0), d, 1);
  DoAllDefaults(d);
  EXPECT_EQ(Values("Edge"), (Strings{"a", "b"}));
}

}  // namespace
