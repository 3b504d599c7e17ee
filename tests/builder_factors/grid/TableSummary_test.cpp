// The table summary window: the text listed from a template's cells, one
// window per template with its own title, the title following a rename,
// the text rebuilt when a cell changes, the window closing with its
// template, the grid window's Summary button, and the window as drawn.
#include "builder_factors/grid/TableSummary.h"

#include <string>
#include <vector>

#include "GridFixture.h"
#include "editor/text/TabEncoding.h"
#include "editor/windows/EditorWindows.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/screen/GoldenImage.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "toolkit/text/MentovaTextEdit.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;

// Opens templates from script lines, asks for their summary windows and compares the text and
// titles of those windows with what the cells should give. A window is found through its
// template's entry, so a test needs only the template's name to open, find and read it. After
// changing the script, a test calls TableSummaryBackground for one pass over one window, or Drain
// for the event loop's own pass. Summaries still open at the end are closed before the base
// fixture is torn down.
class TableSummaryTest : public GridTest {
 protected:
  void TearDown() override {
    // The windows are gathered first and closed afterwards: closing one takes it off the list, and
    // GetNextWindow could not go on from a window that is gone.
    std::vector<WindowPtr> open;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetSummaryRec(w)) open.push_back(w);
    for (WindowPtr w : open) CloseTableSummary(w);
    GridTest::TearDown();
  }
  static WindowPtr Summary(const char* templ) { return GetRefWindow(Ref(templ), kTableSummaryCode, 0); }
  // The window is looked up after the call, so a template whose summary is already open gives the
  // same window again.
  static WindowPtr Open(const char* templ) {
    OpenTableSummary(Ref(templ));
    return Summary(templ);
  }
  // The window's text with its tabs as tabs.
  static std::string TextOf(WindowPtr w) {
    // The characters are copied before Untab runs, so the window's own text keeps its encoded
    // tabs. Untab works in place and the length stays the same, one character for one.
    MTEHandle te = EditorText(w);
    std::string text(*MTEGetText(te), static_cast<size_t>(MTELength(te)));
    Untab(text.data(), static_cast<int32_t>(text.size()));
    return text;
  }
  static std::string Title(WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    return grid_test::Text(t);
  }
  // A template of two factors whose Target's Duration has `cells`.
  static Strings WithCells(const Strings& cells) {
    // Cells are indented by four blanks, one more than Duration, which makes them attributes of
    // Duration.
    Strings lines = {"T::", " FactorTable: A B", "  A:> a1 a2", "  B:> b1 b2", " CrossingValues:", "  Target:>",
                     "   Duration:>> "};
    for (const std::string& c : cells) lines.push_back("    " + c);
    return lines;
  }
};

TEST_F(TableSummaryTest, TheTextListsEveryCellsLevelsAndValues) {
  // A cell name is a 1 and then a level for each factor, with underscores between and after them;
  // an underscore in a level's place leaves that factor open. So 1_a1_b2_ lists as "a1 x b2",
  // 1___b2_ has _ for A and lists as "b2", and 1_____ is open in both and lists as ALL, like the
  // plain _.
  struct Case {
    Strings script;
    std::string text;
  } cases[] = {
      {WithCells({"1_a1_b2_:>>> 3 4"}), "Target\r\tDuration\r\t\ta1 x b2: 3 4\r"},
      {WithCells({"_:>>> 5", "1_____:>>> 6", "1___b2_:>>> 7"}),
       "Target\r\tDuration\r\t\tALL: 5\r\t\tALL: 6\r\t\tb2: 7\r"},
      {WithCells({"1_a2___:>>> \"two words\" x+1"}), "Target\r\tDuration\r\t\ta2: \"two words\" x+1\r"},
      {{"T::", " FactorTable: A", "  A:> a1"}, "No settings"},
      {{"T::", " FactorTable: A", "  A:> a1", " CrossingValues:"}, "No settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OpenLines(c.script);
    WindowPtr w = Open("T");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TextOf(w), c.text);
    EXPECT_EQ(Title(w), "Summary for T");
    EXPECT_EQ(EditorOf(w)->type, E_DISPLAY) << "read-only: the text is built again at every change";
    // Closed inside the loop, so that the next case has to build a new window instead of finding
    // this one.
    CloseTableSummary(w);
    EXPECT_EQ(Summary("T"), nullptr);
  }
}

TEST_F(TableSummaryTest, EachTemplateHasOneWindowOfItsOwn) {
  Strings script = WithCells({"1_a1_b2_:>>> 3"});
  for (const std::string& l : Strings{"U::", " FactorTable: A", "  A:> a1"}) script.push_back(l);
  OpenLines(script);
  WindowPtr t = Open("T");
  WindowPtr u = Open("U");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(u, nullptr);
  EXPECT_NE(t, u);
  EXPECT_EQ(Title(t), "Summary for T");
  EXPECT_EQ(Title(u), "Summary for U");
  EXPECT_EQ(TextOf(u), "No settings");
  // U was opened last and lies in front, so this call has to find T's window and bring it forward;
  // the count below shows that no third one was made.
  EXPECT_EQ(Open("T"), t);
  EXPECT_EQ(FrontWindow(), t) << "the open summary comes forward";
  int summaries = 0;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) summaries += GetSummaryRec(w) ? 1 : 0;
  EXPECT_EQ(summaries, 2);
}

TEST_F(TableSummaryTest, TheIdlePassFollowsTheTemplate) {
  OpenLines(WithCells({"1_a1_b2_:>>> 3"}));
  WindowPtr w = Open("T");
  ASSERT_NE(w, nullptr);
  TableSummaryBackground(w);
  EXPECT_EQ(TextOf(w), "Target\r\tDuration\r\t\ta1 x b2: 3\r") << "nothing changed";

  // The value goes from 3 to 9 while the number of cells stays at one, so comparing the count of
  // cells would not be enough to notice it.
  SetATok(Ref("T>>CrossingValues>>Target>>Duration>>1_a1_b2_"), 0, const_cast<char*>("9"));
  TableSummaryBackground(w);
  EXPECT_EQ(TextOf(w), "Target\r\tDuration\r\t\ta1 x b2: 9\r");

  EntryRef* cell = LocateOrCreateAttrib(Ref("T>>CrossingValues>>Target>>Duration"), const_cast<char*>("1_a2___"));
  SetOrAddATok(cell, 0, const_cast<char*>("8"));
  TableSummaryBackground(w);
  EXPECT_EQ(TextOf(w), "Target\r\tDuration\r\t\ta1 x b2: 9\r\t\ta2: 8\r");

  char renamed[] = "Fast";
  // The window belongs to the entry and not to the name it had at opening, so the lookup under the
  // new name must give the same window.
  ChangeEntryName(Ref("T"), renamed);
  Drain();  // the event loop's idle pass
  EXPECT_EQ(Title(w), "Summary for Fast");
  EXPECT_EQ(Summary("Fast"), w);

  DeleteEntry(renamed);
  Drain();
  // The list is walked because w may no longer be used once its template is deleted.
  for (WindowPtr o = GetWindowList(); o; o = GetNextWindow(o)) EXPECT_EQ(GetSummaryRec(o), nullptr);
}

TEST_F(TableSummaryTest, ATemplateWithoutCellsIsWatchedUntilItHasSome) {
  OpenLines({"T::", " FactorTable: A", "  A:> a1"});
  WindowPtr w = Open("T");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(TextOf(w), "No settings");
  // Built from the outside in, since each call needs the parent entry that the one before it
  // returned.
  EntryRef* values = LocateOrCreateAttrib(Ref("T"), const_cast<char*>("CrossingValues"));
  EntryRef* object = LocateOrCreateAttrib(values, const_cast<char*>("Cue"));
  EntryRef* attrib = LocateOrCreateAttrib(object, const_cast<char*>("Color"));
  SetOrAddATok(LocateOrCreateAttrib(attrib, const_cast<char*>("_")), 0, const_cast<char*>("red"));
  TableSummaryBackground(w);
  EXPECT_EQ(TextOf(w), "Cue\r\tColor\r\t\tALL: red\r");
}

TEST_F(TableSummaryTest, TheGridsSummaryButtonOpensItAsDrawn) {
  OpenLines(WithCells({"1_a1_b2_:>>> 3 4", "1___b1_:>>> 2"}));
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  // The click is only queued here; the window opens when Drain lets the event loop handle it.
  input->Click(ItemCentre(rec->wind, kGridSummary));
  Drain();
  WindowPtr w = Summary("T");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FrontWindow(), w);
  Drain();
  // Drawn inactive: the blinking insertion point would make the picture
  // depend on the clock.
  EditorActivate(w, 0);
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "table-summary.png");
}

}  // namespace
