// Setting one value of a named attribute and reading all its values as
// text, on entries read from script text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/model/ScriptErrors.h"
#include "script/read/EntryRefs.h"
#include "script/read/entrytable/TableFixture.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace {

// Changes single values of attributes named by keyword or path, and writes an attribute's values
// into a caller's buffer. Results are read back through a fresh lookup, while ConfigErr and the
// captured messages show how a failure was reported. The fixture brackets each test with the table
// and the value pools, which close in the reverse order.
struct AttribValuesTest : TableTest {
  void SetUp() override {
    TableTest::SetUp();
    InitMiscZones();
  }
  void TearDown() override {
    PurgeAllRefs();
    CloseMiscZones();
    TableTest::TearDown();
  }
  static std::vector<std::string> Texts(EntryRef* ref) {
    // Starting at -1 keeps the loop from running if the getter never sets the count.
    SInt16 n = -1;
    TokenValue* values = GetToksWithVersions(ref, &n, nullptr);
    std::vector<std::string> out;
    // The texts are copied into strings here because the values are released right after.
    for (SInt16 i = 0; i < n; i++) out.push_back(values[i].result.string ? values[i].result.string : "?");
    FreeToks(values, n);
    return out;
  }
};

TEST_F(AttribValuesTest, SetAttribTokReplacesOneValueOfTheAttributeThePathNames) {
  struct Case {
    const char* what;
    const char* keyword;
    SInt16 which;
    std::vector<std::string> after;  // the values of that attribute
  };
  const Case cases[] = {
      {"a value in the middle", "Rate", 1, {"1", "7", "3"}},
      {"the first value", "Rate", 0, {"7", "2", "3"}},
      {"a sub-attribute", "Rate>>Unit", 0, {"7"}},
      {"an ancestor's attribute", "Onset", 0, {"7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading again for each case undoes the previous replacement, so every case starts from 1 2
    // 3.
    Load({"h\r", "E:: x\r Rate: 1 2 3\r  Unit:> ms\r @base: B\r", "B::\r Onset: 5\r"});
    EntryRef* e = Locate("E");
    ASSERT_NE(e, nullptr);
    char seven[] = "7";
    SetAttribTok(e, c.keyword, c.which, seven);
    EXPECT_EQ(ConfigErr, 0);
    // The read uses the same keyword as the change. For Onset it therefore proves what E sees, not
    // which entry holds the new value.
    EXPECT_EQ(Texts(LocateAttrib(e, c.keyword)), c.after);
    EXPECT_EQ(messages.count(), 0u);
  }
}

TEST_F(AttribValuesTest, SetAttribTokOnAMissingAttributeIsAScriptErrorAndChangesNothing) {
  Load({"h\r", "E:: x\r Rate: 1\r"});
  EntryRef* e = Locate("E");
  char seven[] = "7";
  // The version byte is kept to show that a failed change does not mark the entry as changed.
  char before = e->entry->version[2];
  SetAttribTok(e, "Onset", 0, seven);
  EXPECT_EQ(ConfigErr, AttribNotFound);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(e->entry->version[2], before);
  EXPECT_EQ(LocateAttrib(e, "Onset"), nullptr) << "not created";

  // Past the last value: the editing interface's answer.
  messages.clear();
  // Rate has one value, so only index 0 exists and index 3 cannot be replaced.
  SetAttribTok(e, "Rate", 3, seven);
  EXPECT_EQ(ConfigErr, ReplacePastEnd);
  EXPECT_EQ(Texts(LocateAttrib(e, "Rate")), std::vector<std::string>{"1"});
}

TEST_F(AttribValuesTest, AttribsToBufferWritesTheValuesAsTextOrGivesNull) {
  Load({"h\r", "E:: x\r Rate: 1 2 3\r Title: \"two words\"\r @base: B\r", "B::\r Onset: 5\r"});
  EntryRef* e = Locate("E");
  char buffer[100];
  EXPECT_EQ(AttribsToBuffer(e, "Rate", buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "1 2 3 ") << "each of several values ends with a blank";
  EXPECT_EQ(AttribsToBuffer(e, "Onset", buffer, sizeof buffer), buffer) << "found through the ancestor";
  EXPECT_STREQ(buffer, "5") << "a single value stands alone";
  // Four bytes hold three characters and the terminating zero, so "1 2 3 " is cut to "1 2".
  char small[4] = "xyz";
  EXPECT_EQ(AttribsToBuffer(e, "Rate", small, sizeof small), small);
  EXPECT_STREQ(small, "1 2") << "cut to the buffer";

  // Searching for the words leaves open whether the quotes are part of the written text.
  std::string title = AttribsToBuffer(e, "Title", buffer, sizeof buffer);
  EXPECT_NE(title.find("two words"), std::string::npos) << title;

  EXPECT_EQ(AttribsToBuffer(e, "Missing", buffer, sizeof buffer), nullptr);
  EXPECT_EQ(AttribsToBuffer(nullptr, "Rate", buffer, sizeof buffer), nullptr);
  // The missing attribute gave null silently; the null reference gave null and the one message.
  EXPECT_EQ(messages.count(), 1u) << "only the invalid reference is reported";
}

}  // namespace
