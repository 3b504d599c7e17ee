// Find and replace: the escapes, matching of tab bytes, case and whole
// words, the wrap-around scan, Replace All and its report, Enter
// Selection, the stop by Command-period, and the find window driven
// through the event loop.
#include <memory>

#include "editor/EditorTestSupport.h"
#include "editor/find/FindWindow.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/InputDriver.h"
#include "platform/screen/Screen.h"
#include "platform/system/Beep.h"
#include "shell/events/EventLoop.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// Byte 0 takes the length and the characters follow, with no NUL. The text must have at most 255
// bytes: the length is one byte wide, while the copy takes its size from the std::string.
void SetP(Str255 into, const std::string& s) {
  into[0] = static_cast<unsigned char>(s.size());
  std::memcpy(into + 1, s.data(), s.size());
}
// Byte 0 decides how much is read, so the rest of a longer string left in the buffer does not
// show.
std::string FromP(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class FindTest : public EditorTest {
 protected:
  // The two strings are globals that outlive the find window, so they are emptied here. Beeps are
  // cleared last, so none from the set-up is counted.
  void SetUp() override {
    EditorTest::SetUp();
    SetP(RSearchString, "");
    SetP(ReplaceString, "");
    beep_test::ClearBeeps();
  }
  // The find window goes first, while the editor fixture is still standing; tests that opened none
  // pass through here too.
  void TearDown() override {
    CloseFindWindow();
    EditorTest::TearDown();
  }
  // EditorFind and EditorReplace take no strings as arguments but read these globals. Leaving out
  // the replacement empties ReplaceString, so no older one stays behind.
  void Search(const std::string& find, const std::string& replace = "") {
    SetP(RSearchString, find);
    SetP(ReplaceString, replace);
  }
  // A window holding `text` with the selection [s, e).
  WindowPtr With(const std::string& text, int32_t s = 0, int32_t e = 0) {
    WindowPtr w = Untitled();
    SetText(w, text);
    Select(w, s, e);
    return w;
  }
  static size_t Beeps() { return beep_test::Beeps().size(); }
  // A click on an item of the find window, through the event loop.
  void ClickItem(InputDriver& input, short item) {
    // The click is due one tick ahead, so the clock has to move before it arrives. The loop steps
    // tick by tick and gives up after 20, so a click that is not taken cannot hang the test.
    input.Click(ItemCentre(findWindow, item), 0, TickCount() + 1, 1);
    for (int i = 0; i < 20 && input.Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      Drain();
    }
    Drain();
  }
  void Drain() {
    // Runs at least 5 rounds even with an empty queue, for work that follows without a new event,
    // and goes on to 40 at most while events are still queued.
    for (int i = 0; i < 5 || (i < 40 && EventQueueLength() > 0); ++i) RealMainEvent(1, 0, 0);
  }
};

TEST_F(FindTest, EscapesBecomeTheirCharacters) {
  // C++ halves the backslashes: the second input is x, two backslashes, n, and gives x, one
  // backslash, n. Both the n and r escapes give a carriage return. An unknown escape loses just
  // its backslash, and a single backslash at the end is dropped.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\\tb", "a\tb"}, {"x\\\\n", "x\\n"}, {"a\\nb\\rc", "a\rb\rc"}, {"ab\\", "ab"}, {"\\q\\", "q"}, {"\\\\\\t", "\\\t"},
  };
  for (const auto& c : cases) {
    Str255 in, out;
    SetP(in, c.in);
    TranslateSpecial(in, out);
    EXPECT_EQ(FromP(out), c.out) << c.in;
  }
}

TEST_F(FindTest, ATypedTabFindsTabBytesInAnyColumn) {
  // The tabs stand in different columns, after one character and after three. The matches start at
  // 0 and 6 and are three bytes long, since a tab counts as one byte.
  Make("t.txt", "a\tb\rxxa\tb\r");
  WindowPtr w = Open("t.txt");
  ASSERT_NE(w, nullptr);
  // A precondition: if the editor kept plain tab characters, the searches below would prove
  // nothing about its tab bytes.
  ASSERT_NE(Text(w).substr(0, 3), "a\tb") << "held in the editor's tab bytes";
  Search("a\\tb");
  Select(w, 0, 0);
  ASSERT_EQ(EditorFind(w, 0), 1);
  EXPECT_EQ(Start(w), 0);
  EXPECT_EQ(End(w), 3);
  ASSERT_EQ(EditorFind(w, 0), 1);
  EXPECT_EQ(Start(w), 6);
  EXPECT_EQ(End(w), 9);
  // The selection is now the last match, [6, 9), so a scan onward reaches the end, returns 0 and
  // gives the one beep counted next.
  EXPECT_EQ(EditorFind(w, 0), 0) << "no wrap";
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(FindTest, TwoBackslashesFindOne) {
  // The text is x, n, space, x, backslash, n. Only the second group has the backslash, so the
  // match is [3, 6) and not the "xn" at 0.
  WindowPtr w = With("xn x\\n");
  Search("x\\\\n");
  ASSERT_EQ(EditorFind(w, 0), 1);
  EXPECT_EQ(Start(w), 3);
  EXPECT_EQ(End(w), 6);
}

TEST_F(FindTest, WholeWordsAndCase) {
  // In "x cde cd" the scan must pass the start of "cde" at 2 and go on to 6. In the last case the
  // space also ends the hex escape, which would otherwise swallow the c, and the word begins at
  // byte 2.
  const struct {
    const char* text;
    const char* find;
    short matchWord, caseSensitive;
    int32_t at;  // -1: not found
  } cases[] = {
      {"ab cd", "cd", 1, 0, 3},  {"ab cd e", "cd", 1, 0, 3}, {"abcd", "cd", 1, 0, -1}, {"cde", "cd", 1, 0, -1},
      {"x cde cd", "cd", 1, 0, 6}, {"abcd", "cd", 0, 0, 2},  {"ab CD", "cd", 0, 0, 3}, {"ab CD", "cd", 0, 1, -1},
      {"ab Cd cd", "cd", 0, 1, 6}, {"\x8e cd", "cd", 1, 0, 2},
  };
  for (const auto& c : cases) {
    WindowPtr w = With(c.text, 0, 0);
    // The options are global, so both are set in each round; otherwise a case would run with the
    // switches of the one before.
    options.matchWordSearch = c.matchWord;
    options.caseSensitiveSearch = c.caseSensitive;
    Search(c.find);
    const short found = EditorFind(w, 0);
    EXPECT_EQ(found, c.at >= 0 ? 1 : 0) << c.text << " / " << c.find;
    if (c.at >= 0) {
      EXPECT_EQ(Start(w), c.at) << c.text;
    }
    CloseEditor(w);
  }
}

TEST_F(FindTest, AWholeWordAtTheTextsStartIsFoundAfterWrapping) {
  // The scan wraps past "x": position 0 still starts a word.
  WindowPtr w = With("cd x", 3, 3);
  // The caret is at 3, so "x" is scanned before position 0. If that x counted as the character in
  // front of "cd", the whole-word test would refuse the match.
  options.wrapAround = 1;
  options.matchWordSearch = 1;
  Search("cd");
  ASSERT_EQ(EditorFind(w, 0), 1);
  EXPECT_EQ(Start(w), 0);
}

TEST_F(FindTest, WrapAroundFindsTheSoleOccurrenceAgain) {
  // The switch is also the expected result: with 1 the scan comes round to the selected match,
  // with 0 it fails, beeps once and leaves the selection at [3, 6).
  for (short wrap : {1, 0}) {
    WindowPtr w = With("xx abc yy", 3, 6);
    options.wrapAround = wrap;
    Search("abc");
    beep_test::ClearBeeps();
    EXPECT_EQ(EditorFind(w, 0), wrap) << wrap;
    EXPECT_EQ(Start(w), 3);
    EXPECT_EQ(End(w), 6);
    EXPECT_EQ(Beeps(), wrap ? 0u : 1u);
    CloseEditor(w);
  }
  // A caret and a one-character selection scan the whole text once.
  options.wrapAround = 1;
  // From the caret at the end, "a" is reached by wrapping. After that [0, 1) is selected, and the
  // scan has to come back to its own starting point.
  WindowPtr w = With("ab", 2, 2);
  Search("a");
  ASSERT_EQ(EditorFind(w, 0), 1);
  EXPECT_EQ(Start(w), 0);
  ASSERT_EQ(EditorFind(w, 0), 1) << "the one-character selection is found again";
  EXPECT_EQ(Start(w), 0);
}

TEST_F(FindTest, ReplaceAllReplacesAfterTheCaretAndReports) {
  // Inserted text is not searched again: "aaa" with a -> aa ends at six letters and 3
  // replacements, with wrapping too. In "xaxbx" with the caret at 2, the x at 2 and 4 go; wrapping
  // also takes the one at 0.
  const struct {
    const char* text;
    int32_t caret;
    const char* find;
    const char* replace;
    short wrap;
    const char* want;
    int count;
  } cases[] = {
      {"aaa", 0, "a", "aa", 0, "aaaaaa", 3},
      {"xaxbx", 0, "x", "", 0, "ab", 3},
      {"xaxbx", 2, "x", "", 0, "xab", 2},
      {"xaxbx", 2, "x", "", 1, "ab", 3},
      {"aaa", 0, "a", "aa", 1, "aaaaaa", 3},
      {"b\tb", 0, "\\t", "-", 0, "b-b", 1},
      {"abc", 0, "z", "y", 0, "abc", 0},
  };
  for (const auto& c : cases) {
    Make("r.txt", c.text);
    WindowPtr w = Open("r.txt");
    Select(w, c.caret, c.caret);
    options.wrapAround = c.wrap;
    Search(c.find, c.replace);
    Answering answers({});
    ASSERT_EQ(EditorFind(w, 1), 1) << c.text;
    EXPECT_EQ(Text(w), c.want) << c.text << " " << c.find << " -> " << c.replace;
    ASSERT_EQ(Answering::Asked().size(), 1u);
    EXPECT_EQ(Answering::Asked()[0], std::to_string(c.count) + " replaced.") << c.text;
    EXPECT_EQ(EditorOf(w)->fileDirty, c.count > 0 ? 1 : 0);
    // Marked unchanged again, so that the close does not meet unsaved edits.
    EditorOf(w)->fileDirty = 0;
    CloseEditor(w);
  }
}

TEST_F(FindTest, CommandPeriodHeldStopsReplaceAllAndItReports) {
  WindowPtr w = With(std::string(2000, 'a'));
  Search("a", "b");
  auto input = std::make_unique<InputDriver>();
  // These are the key codes of Command and the period. They are held down and not typed, since the
  // scan polls the keyboard while it runs.
  input->HoldKey(55);
  input->HoldKey(47);
  Answering answers({});
  // A stopped Replace All still returns 1 and reports its count.
  ASSERT_EQ(EditorFind(w, 1), 1);
  EXPECT_EQ(Text(w), std::string(2000, 'a')) << "stopped at the first poll";
  ASSERT_EQ(Answering::Asked().size(), 1u);
  EXPECT_EQ(Answering::Asked()[0], "0 replaced.");
  EXPECT_EQ(EditorFind(w, 0), 0) << "Find stops too";
  // Destroying the driver lets the keys go. The same search then succeeds, so it was the held keys
  // that stopped it.
  input.reset();
  EXPECT_EQ(EditorFind(w, 0), 1);
}

TEST_F(FindTest, ReplaceTakesAnySelectionAndReadOnlyWindowsRefuse) {
  WindowPtr w = With("hello world", 0, 5);
  // "zzz" does not match the selected "hello": EditorReplace puts the replacement in without
  // comparing.
  Search("zzz", "bye");
  ASSERT_EQ(EditorReplace(w), 1);
  EXPECT_EQ(Text(w), "bye world");
  EXPECT_EQ(EditorOf(w)->fileDirty, 1);
  EditorOf(w)->fileDirty = 0;

  Make("ro.txt", "a a");
  WindowPtr ro = Open("ro.txt", E_READ_ONLY);
  ASSERT_NE(ro, nullptr);
  Search("a", "b");
  Answering answers({});
  beep_test::ClearBeeps();
  EXPECT_EQ(EditorFind(ro, 1), 0);
  EXPECT_EQ(Text(ro), "a a");
  EXPECT_GE(Beeps(), 1u);
  EXPECT_TRUE(Answering::Asked().empty());
}

TEST_F(FindTest, EnterSelectionWritesTabsAsEscapesAndKeepsLineEnds) {
  Make("e.txt", "a\tb\rc");
  WindowPtr w = Open("e.txt");
  // The length comes from the editor's own text, 5 bytes here, so the selection covers the tab and
  // the line end.
  Select(w, 0, static_cast<int32_t>(Text(w).size()));
  EnterSelection(w);
  EXPECT_EQ(FromP(RSearchString), "a\\tb\rc");
  Select(w, 1, 1);
  EnterSelection(w);
  EXPECT_EQ(FromP(RSearchString), "a\\tb\rc") << "an empty selection changes nothing";
  // The match starts at 0, where this selection starts, and is not found from here; with a bare
  // caret at 0 it is.
  Select(w, 0, 3);
  EXPECT_EQ(EditorFind(w, 0), 0) << "the sole occurrence, no wrap";
  Select(w, 0, 0);
  ASSERT_EQ(EditorFind(w, 0), 1) << "what was entered finds the text";
  EXPECT_EQ(End(w), 5);

  // 300 characters are cut to 255, the most a length byte can hold.
  SetText(w, std::string(300, 'q'));
  Select(w, 0, 300);
  EnterSelection(w);
  EXPECT_EQ(RSearchString[0], 255);
}

TEST_F(FindTest, TheWindowShowsTheOptionsAndItsButtonsActOnTheEditor) {
  // Set before the window opens, because its boxes take their state from the options. The case box
  // shows the opposite of its option: case-sensitive 1 leaves Ignore Case off.
  options.caseSensitiveSearch = 1;
  options.wrapAround = 1;
  WindowPtr w = With("one two one", 0, 0);
  Search("two", "2");
  ASSERT_EQ(DoFindReplaceDialog(), 1);
  ASSERT_NE(findWindow, nullptr);
  EXPECT_EQ(WindowProcs(findWindow)->verify, 130);
  Drain();
  EXPECT_EQ(FrontWindow(), findWindow);
  EXPECT_EQ(GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(findWindow, kIgnoreCaseBox))), 0);
  EXPECT_EQ(GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(findWindow, kWrapBox))), 1);
  EXPECT_EQ(GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(findWindow, kWholeWordBox))), 0);
  EXPECT_TRUE(Enabled(kEditMenu, FindAgainItem));

  InputDriver input;
  const auto click = [&](short item) { ClickItem(input, item); };
  click(kIgnoreCaseBox);
  EXPECT_EQ(options.caseSensitiveSearch, 0);
  click(kFindButton);
  EXPECT_EQ(Start(w), 4);
  EXPECT_EQ(End(w), 7);

  // Typing into the search field changes the search string.
  SelectDialogItemText(findWindow, kFindField, 0, 32767);
  input.TypeString("one", 0, TickCount() + 1, 1);
  for (int i = 0; i < 20 && input.Pending(); ++i) {
    clock_test::AdvanceTicks(1);
    Drain();
  }
  EXPECT_EQ(FromP(RSearchString), "one");
  // The selected "two" is replaced although the search string is now "one". The search goes on
  // behind the new "2" and finds the "one" at 6, not the one at 0.
  click(kReplaceFindButton);
  EXPECT_EQ(Text(w), "one 2 one") << "the found two replaced";
  EXPECT_EQ(Start(w), 6) << "then the next one found";
  const std::string png = std::string(MENTOVA_BUILD_DIR) + "/find-window.png";
  DrawDialog(findWindow);
  EXPECT_EQ(SaveScreenPNG(png.c_str()), noErr);

  // An edit command's change of a field reaches its string.
  SelectDialogItemText(findWindow, kReplaceField, 0, 32767);
  // The first byte, 3, is the length. Setting the item text is no typing, so the edit_Changed call
  // below is what carries it into ReplaceString.
  Str255 typed = {3, 'r', 'e', 'p'};
  SetDItemText(findWindow, kReplaceField, typed);
  FindEditAction(findWindow, edit_Changed, 0);
  EXPECT_EQ(FromP(ReplaceString), "rep");

  ASSERT_EQ(CloseFindWindow(), 1);
  EXPECT_EQ(findWindow, nullptr);
  EXPECT_EQ(FromP(RSearchString), "one") << "the strings outlive the window";
}

TEST_F(FindTest, ReplaceAllInAReadOnlyWindowBeepsAndCommandPeriodReturnsToTheEditor) {
  Make("ro.txt", "a a");
  WindowPtr ro = Open("ro.txt", E_READ_ONLY);
  ASSERT_NE(ro, nullptr);
  Search("a", "b");
  DoFindReplaceDialog();
  Drain();
  ASSERT_EQ(FrontWindow(), findWindow);
  InputDriver input;
  beep_test::ClearBeeps();
  Answering answers({});
  ClickItem(input, kReplaceAllButton);
  EXPECT_EQ(Text(ro), "a a");
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_TRUE(Answering::Asked().empty()) << "nothing to report";
  EventRecord e{};
  // The result tells whether the key was taken: 1 for the period, which brings the editor window
  // forward, 0 for x.
  EXPECT_EQ(FindCommand('.', findWindow, 0, &e), 1);
  EXPECT_EQ(FrontWindow(), ro);
  EXPECT_EQ(FindCommand('x', findWindow, 0, &e), 0);
}

TEST_F(FindTest, TheLastEditorWindowTakesTheFindWindowWithIt) {
  WindowPtr w = With("x");
  DoFindReplaceDialog();
  ASSERT_NE(findWindow, nullptr);
  // This is the only editor window the test opened, so closing it must also close the find window
  // and reset the global to null.
  CloseEditor(w);
  EXPECT_EQ(findWindow, nullptr);
}

}  // namespace
