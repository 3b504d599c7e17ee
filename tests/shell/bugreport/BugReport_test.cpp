// The bug report: its window titles count up, the placeholders are filled
// in, the caret stands centred where "$START$" was, and a missing template
// opens nothing.
#include "shell/debug/BugReport.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditorTestSupport.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "platform/time/DateTime.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Every test works on the front window: GenerateBugReport opens a report there, and the test reads
// back its title, text, caret and scroll position. A test that wants its own form calls Template
// first; without it the application's form is used. The report number and the current experiment
// are globals, so they are set before each test.
class BugReportTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // This holds the number the next report will get, not how many exist. The title tests count on
    // starting from 1.
    bug_reports = 1;
    CurrentInChange = 0;
  }
  void TearDown() override {
    CurrentInChange = 0;
    // One placeholder case writes a script name into this global record, so it is emptied for the
    // tests that follow.
    ConfigFile = FileRec{};
    EditorTest::TearDown();
  }
  // A template of its own on top of the application's.
  void Template(const std::string& text) {
    // The text lands inside a quoted string of the resource source. A carriage return therefore
    // becomes the two characters \r, and quotes and backslashes get a backslash in front; a"b is
    // written as a\"b.
    std::string quoted;
    for (char c : text) {
      if (c == '\r') quoted += "\\r";
      else if (c == '"' || c == '\\') quoted += std::string("\\") + c;
      else quoted += c;
    }
    OpenResources(root + "/form.rsrc", "resource 'TEXT' 200 \"Bug Report\"\n  \"" + quoted + "\"\nend\n");
  }
  static std::string Title(WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    // A Str255 keeps its length in byte 0 and its characters from byte 1, so the string is built
    // from the length and not from a terminating null.
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  static WindowPtr Front() { return FrontWindow(); }
};

TEST_F(BugReportTest, TheFirstTwoReportsAreNumberedOneAndTwo) {
  GenerateBugReport();
  WindowPtr first = Front();
  ASSERT_NE(EditorOf(first), nullptr);
  EXPECT_EQ(Title(first), "Bug Report 1");
  GenerateBugReport();
  WindowPtr second = Front();
  ASSERT_NE(second, first);
  EXPECT_EQ(Title(second), "Bug Report 2");
  // Two reports took numbers 1 and 2, so the next number is 3.
  EXPECT_EQ(bug_reports, 3);
  EXPECT_EQ(messages.count(), 0u);
}

// The major part is two decimal digits: 0x1040 is the platform's 10.4.
TEST(BugReportSystem, TheBugFixDigitShowsOnlyWhenNonzero) {
  // The hex digits are read as decimal ones: 0x0753 is major 07, minor 5, bug fix 3. In 0x0760 the
  // last digit is 0 and is dropped along with its dot, giving 7.6.
  const struct {
    SInt16 word;
    const char* text;
  } cases[] = {{0x0753, "7.5.3"}, {0x0760, "7.6"}, {0x1040, "10.4"}, {0x1091, "10.9.1"}};
  for (const auto& c : cases) EXPECT_EQ(BugReportSystemText(c.word), c.text) << std::hex << c.word;
}

// Only the first occurrence of a placeholder is replaced, which the system case shows: of two
// $SYSTEM$ marks the second stays in the text.
TEST_F(BugReportTest, ThePlaceholdersAreFilledInOnceEach) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::string form, text;
  };
  const std::vector<Case> cases = {
      {"no current experiment", [] {}, "s=$SCRIPT$", "s=<none>"},
      {"a current experiment's script",
       [] {
         CurrentInChange = 2;
         std::snprintf(ConfigFile.name, sizeof ConfigFile.name, "Stroop.zym");
       },
       "s=$SCRIPT$", "s=Stroop.zym"},
      {"system", [] { VelmarEnv.theWorld.systemVersion = 0x0753; }, "$SYSTEM$|$SYSTEM$", "7.5.3|$SYSTEM$"},
      {"no temporary memory", [] { VelmarEnv.shortTermTempMem = 0; }, "$TEMPMEM$", "No"},
      {"short-term", [] { VelmarEnv.shortTermTempMem = 1; VelmarEnv.useTempMem = 0; }, "$TEMPMEM$", "Short-term"},
      {"long-term", [] { VelmarEnv.shortTermTempMem = 1; VelmarEnv.useTempMem = 1; }, "$TEMPMEM$", "Long-term"},
      {"machine", [] {}, "m=$MACHINE$", std::string("m=") + GetCurMacName()},
      {"no placeholders", [] {}, "plain", "plain"},
  };
  // The setters overwrite fields of this global. The copy is put back after each case, so a case
  // starts from the real values and not from the last case's.
  const VelmarEnvType saved = VelmarEnv;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    Template(c.form);
    GenerateBugReport();
    EXPECT_EQ(Text(Front()), c.text);
    // The form opened by Template is the last in the list. It is closed and taken off in the same
    // step, so the list never names a closed file and the next case's form does not pile up on
    // this one.
    CloseResFile(opened.back());
    opened.pop_back();
    CurrentInChange = 0;
    VelmarEnv = saved;
  }
}

TEST_F(BugReportTest, TheDateIsMonthDayAndTwoDigitYear) {
  Template("$DATE$");
  GenerateBugReport();
  DateTimeRec now{};
  GetTime(&now);
  char want[40];
  // The year is cut to its last two digits and padded, so 2004 is expected as 04.
  std::snprintf(want, sizeof want, "%02d/%02d/%02d", now.month, now.day, now.year % 100);
  EXPECT_EQ(Text(Front()), want);
}

TEST_F(BugReportTest, TheApplicationsFormCarriesTheCountersAndNoPlaceholderIsLeft) {
  GenerateBugReport();
  const std::string text = Text(Front());
  EXPECT_EQ(text.find('$'), std::string::npos) << text;
  EXPECT_NE(text.find(" mx="), std::string::npos) << "the debug panel's counters";
  EXPECT_NE(text.find("<none>"), std::string::npos);
}

TEST_F(BugReportTest, TheCaretStandsCentredWhereStartWas) {
  std::string form;
  for (int i = 0; i < 120; ++i) form += "line " + std::to_string(i) + "\r";
  // The size before the marker is added is the marker's own offset. As the marker is taken out of
  // the text, the caret must stand at this offset, right before "after". With 120 lines on either
  // side, neither end of the text keeps the view from centring.
  const size_t at = form.size();
  form += "$START$after\r";
  for (int i = 0; i < 120; ++i) form += "more\r";
  Template(form);
  GenerateBugReport();
  WindowPtr w = Front();
  EXPECT_EQ(Start(w), static_cast<int32_t>(at));
  EXPECT_EQ(End(w), static_cast<int32_t>(at));
  const int32_t line = MTEFindLine(EditorText(w), Start(w));
  const int32_t top = GetControlValue(EditorOf(w)->scrollv);
  const int32_t view = ViewLines(w);
  // In a view of one or two lines the one-line tolerance below would prove nothing.
  ASSERT_GT(view, 2);
  EXPECT_LE(std::abs(line - top - view / 2), 1) << "line " << line << " top " << top << " view " << view;
}

TEST_F(BugReportTest, WithoutStartTheCaretIsAtTheStart) {
  Template("no marker here");
  GenerateBugReport();
  EXPECT_EQ(Start(Front()), 0);
}

}  // namespace

// Without the application's resources there is no form at all.
class BugReportMissingTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    StartDesktop();
    // Set to a known value so that the last check can show a failed report uses up no number.
    bug_reports = 1;
  }
};

TEST_F(BugReportMissingTest, NoTemplateReportsAndOpensNoWindow) {
  GenerateBugReport();
  // This must be an ASSERT, because the next lines read the last message and need one to exist.
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "The bug report template is missing.");
  EXPECT_EQ(messages.last().icon, 0);
  EXPECT_EQ(FrontWindow(), nullptr);
  EXPECT_EQ(bug_reports, 1) << "no report was numbered";
}
