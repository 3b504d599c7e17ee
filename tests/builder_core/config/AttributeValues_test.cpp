// Attribute value forms: classifying expressions into statuses and
// displays, the value of an object's attribute, and the expressions
// written for each status.
#include <cstring>
#include <string>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/entry/SBxStrings.h"
#include "script/edit/editing/EditFixture.h"

namespace {

using edit_test::Strings;
using ValueFormTest = edit_test::EditTest;

// Checks how a script expression maps to a status and a display text, and how a status is written
// back as an expression. One table tests the classifier alone; the later tests write into a small
// object with InitializeStatus, compare the stored expressions and read them again with
// GetAttributeValue. Displays arrive as Pascal strings and pass through this helper, which takes
// the length from the first byte. Version markers taken during a read must go stale once the
// attribute is created or changed.
std::string Shown(const unsigned char* value) {
  return std::string(reinterpret_cast<const char*>(value + 1), value[0]);
}

// A known function name gives its status in any case of letters, as getcurrent shows, and the
// display is what stands between the parentheses. An unknown function falls back to assignedStatus
// and is shown whole.
TEST_F(ValueFormTest, ExpressionsClassifyIntoStatusAndDisplay) {
  // A link after @ may hold letters and quoted text, so @ab"c d" is a link while the digit in
  // @abc1 makes it a plain value. An arrow counts only outside quotes, and the quotes, blanks and
  // comma around it are dropped from the display.
  const struct {
    const char* expr;
    short status;
    const char* display;
  } cases[] = {
      {"FactorAttrib(\"???\", \"???\")", factorStatus, "\"???\", \"???\""},
      {"GetToks(\"???\")", linkedStatus, "\"???\""},
      {"getcurrent(x)", getCurrentStatus, "x"},
      {"ListAttrib(\"F\", \"L\")", factorStatus, "\"F\", \"L\""},
      {"GroupAttrib(g)", groupStatus, "g"},
      {"BlockAttrib(b)", blockStatus, "b"},
      {"TrialAttrib(t)", conditionStatus, "t"},
      {"RunModeAttrib(r)", runmodeStatus, "r"},
      {"Access(a)", accessStatus, "a"},
      {"SetTag(\"a\" \"b\")", setTagStatus, "\"a\" \"b\""},
      {"GetTag(\"a\" \"b\")", getTagStatus, "\"a\" \"b\""},
      {"Unknown(1, 2)", assignedStatus, "Unknown(1, 2)"},
      {"@abc", linkedStatus, "abc"},
      {"@ab\"c d\"", linkedStatus, "ab\"c d\""},
      {"@abc1", assignedStatus, "@abc1"},
      {"Word -> \"Dur\"", linkedStatus, "Word>>Dur"},
      {"\"Ent\" ,->  \"Att\"", linkedStatus, "Ent>>Att"},
      {"\"a->b\"", assignedStatus, "\"a->b\""},
      {"->x", assignedStatus, "->x"},  // the first character is not tested
      {"12", assignedStatus, "12"},
      {"", assignedStatus, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    unsigned char value[256] = {0};
    char buffer[256];
    std::strcpy(buffer, c.expr);
    EXPECT_EQ(GetAttributeStringValue(buffer, value), c.status);
    EXPECT_EQ(Shown(value), c.display);
    EXPECT_STREQ(buffer, c.expr) << "the buffer is left as it was";
    // A caller that needs only the status may pass null for the display.
    EXPECT_EQ(GetAttributeStringValue(buffer, nullptr), c.status);
  }
}

TEST_F(ValueFormTest, SmallHelpers) {
  // A closing quote is not required: "abc loses its opening quote all the same, and a lone quote
  // becomes empty text.
  const struct {
    const char* in;
    const char* out;
  } quotes[] = {{"\"abc\"", "abc"}, {"abc", "abc"}, {"\"abc", "abc"}, {"\"", ""}, {"\"\"", ""}};
  for (const auto& q : quotes) {
    char buffer[16];
    std::strcpy(buffer, q.in);
    EXPECT_STREQ(StripQuotes(buffer), q.out) << q.in;
  }
  EXPECT_EQ(IsAllText(""), 1);
  // Digits and blanks pass only inside quotes, which is why ab1 and a b fail below.
  EXPECT_EQ(IsAllText("ab\"1 2\"cd"), 1);
  EXPECT_EQ(IsAllText("ab1"), 0);
  EXPECT_EQ(IsAllText("a b"), 0);
  EXPECT_STREQ(MakeAttribFuncStart("GetToks"), "GetToks(");
  // The name alone has 27 letters, so the result has to be cut to 19 characters.
  EXPECT_EQ(std::strlen(MakeAttribFuncStart("AVeryLongFunctionNameIndeed")), 19u) << "kept within its buffer";
  for (short s = 0; s <= 21; s++)
    EXPECT_EQ(StatusHasSubMenu(s), (s >= 4 && s <= 9) || (s >= 12 && s <= 14)) << s;
  EXPECT_STREQ(GetStatusString(factorStatus), "FactorAttrib");
  EXPECT_STREQ(GetStatusString(getTagStatus), "GetTag");
  // A status without a function of its own gives null, not an empty string, so callers must test
  // for it.
  EXPECT_EQ(GetStatusString(assignedStatus), nullptr);
  EXPECT_EQ(GetStatusString(variousStatus), nullptr);
}

TEST_F(ValueFormTest, WrittenStatusesReadBack) {
  // For assignedStatus a null or empty default is written as Unset, while a single backslash
  // leaves no value and reads back as "(no value)". The x written for variousStatus is an ordinary
  // word, so that status does not survive the round trip.
  const struct {
    short status;
    const char* defval;
    const char* written;  // the expression, "" for none
    short readBack;
    const char* display;
  } cases[] = {
      {factorStatus, nullptr, "FactorAttrib(\"???\", \"???\")", factorStatus, "\"???\", \"???\""},
      {linkedStatus, nullptr, "GetToks(\"???\")", linkedStatus, "\"???\""},
      {getTagStatus, nullptr, "GetTag(\"???\" \"???\")", getTagStatus, "\"???\" \"???\""},
      {variousStatus, nullptr, "x", assignedStatus, "x"},
      {assignedStatus, "500", "500", assignedStatus, "500"},
      {assignedStatus, nullptr, "Unset", assignedStatus, "Unset"},
      {assignedStatus, "", "Unset", assignedStatus, "Unset"},
      {assignedStatus, "\\", "", assignedStatus, "(no value)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    OpenLines({"Obj:: 1", "\tA: old values"});
    EntryRef* a = Ref("Obj>>A");
    ChangesRecord changes{};
    // Position -1 replaces the whole attribute, so the two old tokens give way to one expression
    // or none.
    InitializeStatus(a, c.status, -1, c.defval, &changes);
    const Strings exprs = Expressions("Obj>>A");
    // An empty text in the table means no tokens at all, which differs from a list holding one
    // empty string.
    EXPECT_EQ(exprs, c.written[0] ? Strings{c.written} : Strings{});
    unsigned char value[256] = {0};
    EXPECT_EQ(GetAttributeValue("A", value, Ref("Obj"), nullptr, -1, nullptr, nullptr), c.readBack);
    EXPECT_EQ(Shown(value), c.display);
    ASSERT_NE(changes.list, nullptr);
    UndoChanges(changes);
    EXPECT_EQ(Values("Obj>>A"), (Strings{"old", "values"})) << "the record takes the write back";
  }
}

TEST_F(ValueFormTest, ASinglePositionIsSetInPlace) {
  OpenLines({"Obj:: 1", "\tA: one two three"});
  // Positions count from 0, so 1 is the middle token and its neighbours must stay as they are.
  InitializeStatus(Ref("Obj>>A"), blockStatus, 1, nullptr, nullptr);
  EXPECT_EQ(Expressions("Obj>>A"), (Strings{"one", "BlockAttrib(\"???\")", "three"}));
  // At a single position the backslash writes x and the list keeps three tokens, unlike the whole
  // attribute, where it leaves no value.
  InitializeStatus(Ref("Obj>>A"), assignedStatus, 2, "\\", nullptr);
  EXPECT_EQ(Expressions("Obj>>A"), (Strings{"one", "BlockAttrib(\"???\")", "x"}));
  EXPECT_EQ(GetAttributeValue("A", nullptr, Ref("Obj"), nullptr, 1, nullptr, nullptr), blockStatus);
  // A position past the end is appended, without a script error.
  InitializeStatus(Ref("Obj>>A"), groupStatus, 3, nullptr, nullptr);
  EXPECT_EQ(Expressions("Obj>>A"), (Strings{"one", "BlockAttrib(\"???\")", "x", "GroupAttrib(\"???\")"}));
  EXPECT_EQ(Messages(), "");
}

TEST_F(ValueFormTest, ValuesOfAnObjectsAttribute) {
  OpenLines({"Obj:: 1", "\tList: a b c", "\tNone: NULL", "\tEmpty:", "\tLink: Other -> \"Dur\""});
  unsigned char value[256] = {0};
  // Position -1 shows every token with a blank after each, while a single position shows its token
  // without one.
  EXPECT_EQ(GetAttributeValue("List", value, Ref("Obj"), nullptr, -1, nullptr, nullptr), assignedStatus);
  EXPECT_EQ(Shown(value), "a b c ") << "a literal shows all its tokens, as the writer writes them";
  EXPECT_EQ(GetAttributeValue("List", value, Ref("Obj"), nullptr, 1, nullptr, nullptr), assignedStatus);
  EXPECT_EQ(Shown(value), "b");
  EXPECT_EQ(GetAttributeValue("None", value, Ref("Obj"), nullptr, 0, nullptr, nullptr), defaultStatus);
  // The same empty attribute gives two answers: read whole it is assigned and shown as unknown,
  // but position 0 has no token to read and counts as the default.
  EXPECT_EQ(GetAttributeValue("Empty", value, Ref("Obj"), nullptr, -1, nullptr, nullptr), assignedStatus);
  EXPECT_EQ(Shown(value), BuilderString(_pstr_UNKNOWN));
  EXPECT_EQ(GetAttributeValue("Empty", value, Ref("Obj"), nullptr, 0, nullptr, nullptr), defaultStatus)
      << "an unreadable position";
  // The attribute's own entry is passed here, so its name may be null.
  EXPECT_EQ(GetAttributeValue(nullptr, value, Ref("Obj"), Ref("Obj>>Link"), -1, nullptr, nullptr), linkedStatus);
  EXPECT_EQ(Shown(value), "Other>>Dur");

  // A missing attribute is the default, and its later creation is noticed.
  VersionMarker* vm = nullptr;
  EXPECT_EQ(GetAttributeValue("Later", value, Ref("Obj"), nullptr, -1, nullptr, &vm), defaultStatus);
  EXPECT_EQ(Shown(value), "");
  ASSERT_NE(vm, nullptr);
  EXPECT_TRUE(SameVersions(vm));
  // Creating the attribute without a value is already enough to make the marker stale.
  LocateOrCreateAttrib(Ref("Obj"), "Later");
  EXPECT_FALSE(SameVersions(vm));
  ReleaseVersionMarkers(&vm);

  // A value read is noticed when it changes.
  EXPECT_EQ(GetAttributeValue("List", value, Ref("Obj"), nullptr, -1, nullptr, &vm), assignedStatus);
  EXPECT_TRUE(SameVersions(vm));
  char d[] = "d";
  AddATok(Ref("Obj>>List"), -1, 0, d);
  EXPECT_FALSE(SameVersions(vm));
  ReleaseVersionMarkers(&vm);
}

}  // namespace
