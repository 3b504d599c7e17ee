// The markers pop-up's rows, sorting and menu, the pop-up chosen through
// the mouse; the line tools, case change, Balance, word and occurrence
// counts, the statistics window, Open Selection and remembered window
// places.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "editor/EditorTestSupport.h"
#include "editor/find/FindWindow.h"
#include "editor/markers/EditorPositions.h"
#include "editor/markers/QorMarkers.h"
#include "editor/markers/TextTools.h"
#include "platform/events/InputDriver.h"
#include "platform/files/FinderInfo.h"
#include "platform/system/Beep.h"

namespace {

// Checks the editor's text tools by putting a text and a selection into an untitled window,
// calling a tool and comparing the text, selection, beeps or report that results. The marker tests
// go from plain text to rows, from rows to a menu, and then to a choice made with queued mouse
// events. State is shared with the tools through options, RSearchString, stats and HomeResource,
// so the fixture or the test sets what it depends on. Positions are byte offsets from 0, and a
// line in a window ends in CR.
std::string ItemOf(MenuHandle m, SInt16 i) {
  Str255 s;
  GetMenuItemText(m, i, s);
  // s is a Pascal string: s[0] holds the length and the characters start at s[1], with no
  // terminating zero to rely on.
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

class ToolsTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    beep_test::ClearBeeps();
    // A zero length byte empties the Pascal string, so no test inherits the search text of an
    // earlier one.
    RSearchString[0] = 0;
  }
  void TearDown() override {
    // The tools keep their report window in stats. It is dropped here so that the next test does
    // not start with a pointer to this test's window.
    stats = nullptr;
    EditorTest::TearDown();
  }
  // The selection runs from s up to but not including e; equal values, as in the defaults, give a
  // caret.
  WindowPtr With(const std::string& text, int32_t s = 0, int32_t e = 0) {
    WindowPtr w = Untitled();
    SetText(w, text);
    Select(w, s, e);
    return w;
  }
  static std::vector<std::string> Names(const std::vector<QorMarkerRecord>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.emplace_back(r.name);
    return out;
  }
  static std::vector<QorMarkerRecord> Rows(const std::string& text) {
    return FindQorMarkers(text.data(), static_cast<int32_t>(text.size()));
  }
  static size_t Beeps() { return beep_test::Beeps().size(); }
};

TEST_F(ToolsTest, MarkerLinesAndEntriesGiveRows) {
  // Five lines, three rows. "#>#" has no name and "# a comment:: here" is a plain comment, so both
  // are passed over. The first row ends before its trailing space: "#> Stimuli" is 10 bytes. The
  // second begins at 13, past the leading space, and the third leaves its quotes out of both name
  // and range.
  const std::string text = "#> Stimuli \r Trial::\r#>#\r# a comment:: here\r\"Two Words\" ::x\r";
  const auto rows = Rows(text);
  ASSERT_EQ(Names(rows), (std::vector<std::string>{"Stimuli", "Trial", "Two Words"}));
  EXPECT_EQ(rows[0].mark, '>');
  EXPECT_EQ(rows[0].pos, 0);
  EXPECT_EQ(rows[0].len, 10) << "from '#' to the name's end";
  // A mark of 0 tells an entry row from a marker row; the sort order and the menu's item marks
  // build on that difference.
  EXPECT_EQ(rows[1].mark, 0);
  EXPECT_EQ(text.substr(static_cast<size_t>(rows[1].pos), static_cast<size_t>(rows[1].len)), "Trial");
  EXPECT_EQ(text.substr(static_cast<size_t>(rows[2].pos), static_cast<size_t>(rows[2].len)), "Two Words");
}

TEST_F(ToolsTest, LongMarkerNamesAreCutButSelectToTheirEnd) {
  // "#> " and 148 letters make 151 bytes, and "Long" with 120 letters makes 124. Both names are
  // cut to 99 characters, while len still covers the full name, so len must not be derived from
  // the stored name.
  const std::string name(148, 'n');
  const auto rows = Rows("#> " + name + "\rLong" + std::string(120, 'e') + "::\r");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::strlen(rows[0].name), 99u);
  EXPECT_EQ(rows[0].len, 151) << "ends 150 characters after the '#'";
  EXPECT_EQ(std::strlen(rows[1].name), 99u);
  EXPECT_EQ(rows[1].len, 124);
}

TEST_F(ToolsTest, SortingPutsMarkersFirstAndIgnoresCase) {
  auto rows = Rows("zeta::\r#> beta\rAlpha::\r#> Gamma\r");
  // CompareQorMarkers gives a negative, zero or positive result, which the lambda turns into the
  // "less than" that the sort needs. In plain byte order "Gamma" would come before "beta", since
  // 'G' is 71 and 'b' is 98; the expected order shows that case is ignored.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const QorMarkerRecord& a, const QorMarkerRecord& b) { return CompareQorMarkers(&a, &b) < 0; });
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"beta", "Gamma", "Alpha", "zeta"}));
}

TEST_F(ToolsTest, TheMenuHoldsTheRowsASeparatorAndTheSortSwitch) {
  options.sortAlphab = 1;
  const auto rows = Rows("#> M\rE::\r");
  MenuHandle m = QorMarkerMenu(rows, false);
  // Two rows, then the separator as item 3 and the sort switch as item 4. The switch's number
  // therefore depends on the row count: with n rows it is n + 2.
  ASSERT_EQ(CountMenuItems(m), 4);
  EXPECT_EQ(ItemOf(m, 1), "M");
  EXPECT_EQ(ItemOf(m, 2), "E");
  SInt16 mark = 0;
  GetItemMark(m, 1, &mark);
  EXPECT_EQ(mark, '>');
  GetItemMark(m, 4, &mark);
  EXPECT_NE(mark, 0) << "checked while sorting";
  // The caller owns the menu and disposes of it before m is reused for the next one.
  DisposeMenu(m);
  m = QorMarkerMenu({}, true);
  ASSERT_EQ(CountMenuItems(m), 1) << "Shift: only the sort switch";
  EXPECT_EQ(ItemOf(m, 1), ConstantString(SHELL_MENU_NAMES, __smn_alp, ""));
  DisposeMenu(m);
}

TEST_F(ToolsTest, ChoosingARowSelectsItAndTheLastItemSwitchesSorting) {
  WindowPtr w = With("b::\r#> Stimuli\r");
  SetPort(w);
  InputDriver input;
  // The pop-up opens one pixel below and right of the marker box's bottom-left.
  const auto choose = [&](int row, EventModifiers mods = 0) {
    Point top{17, 75};
    LocalToGlobal(&top);
    const Point over{static_cast<int16_t>(top.v + 16 * (row - 1) + 8), static_cast<int16_t>(top.h + 10)};
    input.MouseDown(Point{top.v, top.h}, mods, TickCount() + 1);
    input.MoveMouse(over, TickCount() + 3);
    input.MouseUp(over, TickCount() + 5);
    clock_test::AdvanceTicks(1);
    DoQorMarker(w, Point{10, 80});
    // Leftover events are thrown away so that they cannot steer the next choice.
    FlushEvents(everyEvent, 0);
  };
  options.sortAlphab = 0;
  choose(2);
  // "b::" and its CR fill offsets 0 to 3, so the marker starts at 4 and its 10 bytes end at 14.
  EXPECT_EQ(Start(w), 4);
  EXPECT_EQ(End(w), 14) << "the marker row, unsorted second";
  choose(1);
  EXPECT_EQ(Start(w), 0);
  EXPECT_EQ(End(w), 1);
  input.HoldKey(58);  // Option: sorted this once, the marker first
  choose(1);
  input.ReleaseKey(58);
  EXPECT_EQ(Start(w), 4);
  EXPECT_EQ(options.sortAlphab, 0);
  // Item 4 is the switch here: two rows, the separator, then the switch.
  choose(4);
  EXPECT_EQ(options.sortAlphab, 1) << "the sort switch";
  input.HoldKey(56);  // Shift: the switch is the only item
  choose(1);
  input.ReleaseKey(56);
  EXPECT_EQ(options.sortAlphab, 0);
  EXPECT_EQ(Start(w), 4) << "no row chosen";
}

TEST_F(ToolsTest, LineToolsWorkOnTheLinesTheSelectionTouches) {
  const struct {
    const char* text;
    int32_t s, e;
    int tool;  // 0 shift left, 1 shift right, 2 uncomment, 3 comment
    const char* want;
    // The expected selection covers the touched lines whole, with their line ends. A caret at 1 in
    // "a\rb\rc" becomes 0 to 3, which is the new tab byte, the "a" and the CR. Shifting left or
    // uncommenting takes one byte from a line that has it and leaves other lines alone; commenting
    // does not add a second '#' to "#a". The literals are split after \x04 because a hex escape
    // would swallow a following a, b or c.
    int32_t selStart, selEnd;
  } cases[] = {
      {"a\rb\rc", 0, 4, 1, "\x04" "a\r\x04" "b\rc", 0, 6},  // ends at the start of c's line
      {"a\rb\rc", 1, 1, 1, "\x04" "a\rb\rc", 0, 3},
      {"\x04" "a\rb\r\x04\x04" "c", 0, 8, 0, "a\rb\r\x04" "c", 0, 6},
      {"#a\rb\r", 0, 4, 3, "#a\r#b\r", 0, 6},
      {"##a\rb\r#c", 0, 8, 2, "#a\rb\rc", 0, 6},
  };
  for (const auto& c : cases) {
    WindowPtr w = With(c.text, c.s, c.e);
    switch (c.tool) {
      case 0: ShiftEditor(w, 0); break;
      case 1: ShiftEditor(w, 1); break;
      case 2: CommentEditor(w, 0); break;
      default: CommentEditor(w, 1); break;
    }
    EXPECT_EQ(Text(w), c.want) << c.text << " tool " << c.tool;
    EXPECT_EQ(Start(w), c.selStart) << c.text;
    EXPECT_EQ(End(w), c.selEnd) << c.text;
    // Clears the changed flag so that the close has no unsaved text to deal with.
    EditorOf(w)->fileDirty = 0;
    CloseEditor(w);
  }
}

TEST_F(ToolsTest, CaseChangesOnlyTheRangeAndKeepsTheSelection) {
  WindowPtr w = With("ab Cd \x8a!", 0, 7);
  // The last argument is added to bytes from 97 to 122 and wraps at 256: 'a' is 97, and 97 + 224 =
  // 321, which is 65, 'A'. So 224 acts as minus 32. The byte \x8a lies outside the range and
  // stays.
  ChangeCharactersInSelection(w, 97, 122, 224);
  EXPECT_EQ(Text(w), "AB CD \x8a!");
  ChangeCharactersInSelection(w, 65, 90, 32);
  EXPECT_EQ(Text(w), "ab cd \x8a!");
  EXPECT_EQ(Start(w), 0);
  EXPECT_EQ(End(w), 7);
  EditorOf(w)->fileDirty = 0;
  CloseEditor(w);
  w = With("\x03", 0, 1);
  ChangeCharactersInSelection(w, 97, 122, 224);
  EXPECT_EQ(Text(w), "\x03") << "a tab byte is no key";
}

TEST_F(ToolsTest, BalanceFindsTheBracketPair) {
  const struct {
    const char* text;
    int32_t s, e;
    // Both brackets belong to the result, so wantE is one past the closing one. In "[x (y] z)" the
    // unmatched "(" does not stop the search, which pairs "[" at 0 with "]" at 5 and gives 0 to 6.
    int32_t wantS, wantE;  // -1: a beep
  } cases[] = {
      {"(a (b) c)", 6, 6, 3, 6},    // just after ")": its own pair
      {"(a (b) c)", 5, 5, 0, 9},    // just before it: the enclosing one
      {"(a (b) c)", 3, 6, 0, 9},    // a selection widens
      {"(a \")\" b)", 2, 2, 0, 9},  // quotes ignored
      {"[x (y] z)", 2, 2, 0, 6},
      {"(a)", 0, 0, -1, -1},
      {"a b", 1, 1, -1, -1},
      {"(a b", 2, 2, -1, -1},
  };
  for (const auto& c : cases) {
    WindowPtr w = With(c.text, c.s, c.e);
    // The log grows over the loop, so it is emptied to count this case's beeps alone.
    beep_test::ClearBeeps();
    BalanceEditor(w);
    if (c.wantS < 0) {
      EXPECT_EQ(Beeps(), 1u) << c.text;
      EXPECT_EQ(Start(w), c.s);
    } else {
      EXPECT_EQ(Start(w), c.wantS) << c.text << " at " << c.s;
      EXPECT_EQ(End(w), c.wantE) << c.text << " at " << c.s;
    }
    CloseEditor(w);
  }
}

TEST_F(ToolsTest, WordsAndOccurrencesAreCounted) {
  const std::string letters = "a b c d e";
  EXPECT_EQ(CountWords(0, 9, letters.data()), 5);
  // The words are x, y, tab, z and the pair of \x8e bytes. Comma, tab, tab byte and CR all
  // separate words, and bytes above 127 count as letters.
  const std::string mixed = "x,y\ttab\x03z\r\x8e\x8e";
  EXPECT_EQ(CountWords(0, static_cast<int32_t>(mixed.size()), mixed.data()), 5);

  const struct {
    const char* text;
    const char* find;
    short whole;
    int32_t s, e;
    // Matches may overlap: "aa" is found in "aaaa" at 0, 1 and 2. With 0 to 3 selected the match
    // at 2 would end at 4, outside the selection, so two remain. The typed pair \t in the search
    // text stands for a tab byte of whatever width, here 3 and 2.
    const char* want;
  } cases[] = {
      {"ab cd", "cd", 1, 0, 0, "1 occurrences of \"cd\" in the whole file\r"},
      {"abcd", "cd", 1, 0, 0, "0 occurrences of \"cd\" in the whole file\r"},
      {"aaaa", "aa", 0, 0, 0, "3 occurrences of \"aa\" in the whole file\r"},
      {"aaaa", "aa", 0, 0, 3, "2 occurrences of \"aa\" in the selection\r"},
      {"a\x03" "b a\x02" "b", "a\\tb", 0, 0, 0, "2 occurrences of \"a\\tb\" in the whole file\r"},
  };
  for (const auto& c : cases) {
    WindowPtr w = With(c.text, c.s, c.e);
    options.matchWordSearch = c.whole;
    // The length goes into byte 0 and the characters after it, as a Pascal string needs.
    RSearchString[0] = static_cast<unsigned char>(std::strlen(c.find));
    std::memcpy(RSearchString + 1, c.find, RSearchString[0]);
    EXPECT_EQ(OccurrenceReport(w), c.want) << c.text;
    CloseEditor(w);
  }
}

TEST_F(ToolsTest, StatisticsCountTheSelectionsOwnWordsIntoOneWindow) {
  WindowPtr w = With("one two\rthree four", 0, 4);
  const std::string name = EditorOf(w)->file.name;
  // "one " selected: the t of two lies past it.
  EXPECT_EQ(StatisticsReport(w), "Statistics of \"" + name +
                                     "\"\rText: 18 characters, 4 words, 2 lines\rSelection: 4 characters, 1 words, "
                                     "1 lines\r");
  // With only a caret, an empty line takes the place of the selection's figures.
  Select(w, 0, 0);
  EXPECT_EQ(StatisticsReport(w),
            "Statistics of \"" + name + "\"\rText: 18 characters, 4 words, 2 lines\r\r");

  EditorStatistics(w);
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(EditorOf(stats)->type, E_MESSAGE);
  EXPECT_EQ(std::abs(EditorOf(stats)->posRecID), 25) << "negative while no place is stored";
  WindowPtr first = stats;
  CountAllOccurrences(w);
  EXPECT_EQ(stats, first) << "one window for every report";
  EXPECT_NE(Text(stats).find("occurrences"), std::string::npos);
  EXPECT_EQ(CloseAndStatsZero(stats), 1);
  EXPECT_EQ(stats, nullptr);
}

TEST_F(ToolsTest, OpenSelectionOpensTextFilesAndNamesWhatFails) {
  Make("notes.txt", "hello");
  // The explicit length keeps the two zero bytes at the end, where a plain literal would stop at
  // the first.
  Make("pic.bin", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  {
    FSSpec spec = Spec(appDir, "pic.bin");
    FInfo info;
    FSpGetFInfo(&spec, &info);
    info.fdType = 'PICT';
    FSpSetFInfo(&spec, &info);
  }
  const struct {
    const char* text;
    const char* message;  // null: opened
  } cases[] = {
      {"missing.txt", "The file can't be found."},
      {"pic.bin", "The file is not a text file."},
      {"notes.txt", nullptr},
  };
  for (const auto& c : cases) {
    WindowPtr w = With(c.text, 0, static_cast<int32_t>(std::strlen(c.text)));
    // Made anew for each case, so that Asked() holds this case's messages only.
    Answering answers({});
    OpenSelection(w);
    if (c.message) {
      ASSERT_EQ(Answering::Asked().size(), 1u) << c.text;
      EXPECT_EQ(Answering::Asked()[0], c.message);
    } else {
      EXPECT_TRUE(Answering::Asked().empty());
      WindowPtr opened = FindEditorWindow(App("notes.txt"));
      ASSERT_NE(opened, nullptr);
      EXPECT_EQ(Text(opened), "hello");
    }
  }
}

TEST_F(ToolsTest, WindowPlacesAreStoredOnlyWhenRemembered) {
  const std::string home = appDir + "/home.rsrc";
  WriteResources(home, "");
  HomeResource = OpenResFile(PStr("home.rsrc"));
  ASSERT_GT(HomeResource, 0);
  WindowPtr w = With("x");
  // Get1Resource looks in the current resource file alone, which is the one just opened. A missing
  // resource reads as an empty string.
  const auto stored = [] {
    Handle h = Get1Resource(kEditorPosType, 40);
    return h ? std::string(*h, static_cast<size_t>(GetHandleSize(h))) : std::string();
  };
  options.rememWindows = 0;
  PutEditorWindowPos(w, 40);
  EXPECT_EQ(stored(), "");
  options.rememWindows = 1;
  Rect frame{};
  GetWindowUserState(w, &frame);
  PutEditorWindowPos(w, 40);
  const std::string bytes = stored();
  ASSERT_EQ(bytes.size(), 8u);
  // Joins two bytes, high byte first, and the cast to 16 bits brings back the sign of a negative
  // coordinate.
  const auto be = [&](int i) {
    return static_cast<int16_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
  };
  EXPECT_EQ(be(0), frame.top);
  EXPECT_EQ(be(2), frame.left);
  EXPECT_EQ(be(4), frame.bottom);
  EXPECT_EQ(be(6), frame.right);
  Rect got{};
  ASSERT_EQ(GetEditorWindowPos(40, &got), 1);
  EXPECT_EQ(got.top, frame.top);

  const struct {
    Rect r;
    short want;
  } cases[] = {{{9, 10, 200, 300}, 0}, {{10, 10, 200, 300}, 1}, {{50, 2000, 200, 2300}, 0}, {{50, -300, 200, 1}, 0}};
  for (const auto& c : cases) {
    Handle h = Get1Resource(kEditorPosType, 40);
    auto* p = reinterpret_cast<unsigned char*>(*h);
    const int16_t v[4] = {c.r.top, c.r.left, c.r.bottom, c.r.right};
    for (int i = 0; i < 4; ++i) {
      // Writes the stored form straight into the resource in memory, high byte first: -300 is
      // 0xFED4, stored as FE and D4.
      p[2 * i] = static_cast<unsigned char>(static_cast<uint16_t>(v[i]) >> 8);
      p[2 * i + 1] = static_cast<unsigned char>(v[i] & 0xFF);
    }
    EXPECT_EQ(GetEditorWindowPos(40, &got), c.want) << c.r.top << "," << c.r.left;
  }
  CloseResFile(HomeResource);
  // The reference is no longer valid once the file is closed, so it must not stay in the shared
  // variable.
  HomeResource = -1;
}

}  // namespace
