// Keys of editor windows: the kill ring of Control-K, the Escape prefix,
// the goal column of vertical moves, the modifier roles, read-only
// windows, auto-indent and the clipboard.
#include "editor/EditorTestSupport.h"
#include "platform/events/InputDriver.h"
#include "platform/system/Beep.h"

namespace {

// Sends key events to untitled editor windows and compares the text, selection and clipboard they
// leave. A case fills a window through Window, which puts the caret at 0, places the selection
// with Select, presses keys with Code, Key or Control, then reads the result back. Offsets count
// bytes, and a CR is one byte. The scrap and the options record are shared by the windows, so a
// case empties the scrap before putting its own text there and sets the options it changed back to
// 0.
class EditorKeysTest : public EditorTest {
 protected:
  WindowPtr Window(const std::string& text) {
    WindowPtr w = Untitled();
    EXPECT_NE(w, nullptr);
    SetText(w, text);
    Select(w, 0, 0);
    return w;
  }
  static void Control(WindowPtr w, int16_t code, EventModifiers more = 0) { Code(w, code, controlKey | more); }
};

TEST_F(EditorKeysTest, TwoKillsAtALineStartTakeItsTextThenItsLineEndIntoOneClipboardText) {
  WindowPtr w = Window("first\rsecond\r");
  // With the caret at the line's start the first kill takes "first" and leaves the CR. The second,
  // now standing before that CR, takes it and adds it to the same clipboard text.
  Control(w, kKeyK);
  EXPECT_EQ(Text(w), "\rsecond\r");
  Control(w, kKeyK);
  EXPECT_EQ(Text(w), "second\r");
  EXPECT_EQ(Clipboard(), "first\r");
  EXPECT_EQ(Start(w), 0);

  // A click (here any other key) in between starts a new clipboard text.
  Code(w, kKeyRight);
  // Right and Left bring the caret back to 0, so the broken run of kills is the one difference
  // when "second" is killed.
  Code(w, kKeyLeft);
  Control(w, kKeyK);
  EXPECT_EQ(Clipboard(), "second");

  // On a last line without a final CR the kill takes the rest of the text.
  WindowPtr last = Window("ab\rcd");
  // Offset 4 lies between c and d, so the first kill takes "d" and the second finds the caret at
  // the end of the text.
  Select(last, 4, 4);
  Control(last, kKeyK);
  EXPECT_EQ(Text(last), "ab\rc");
  Control(last, kKeyK);
  EXPECT_EQ(Text(last), "ab\rc") << "nothing is left to kill";
}

TEST_F(EditorKeysTest, EscapeActsOnTheNextKeyAndASecondEscapeCancelsIt) {
  WindowPtr w = Window("xyz");
  Code(w, kKeyEscape);
  // The second Escape switches the prefix off again, so the f goes in at 0 and leaves the caret at
  // 1. The later Escape F then moves it from 1 to 2.
  Code(w, kKeyEscape);
  Key(w, 'f');
  EXPECT_EQ(Text(w), "fxyz") << "the letter is typed";
  Code(w, kKeyEscape);
  Key(w, 'f');
  EXPECT_EQ(Text(w), "fxyz");
  EXPECT_EQ(Start(w), 2) << "Escape F moves forward as Control-F";
  // Auto-repeat of Escape does not toggle the prefix.
  Code(w, kKeyEscape, 0, autoKey);
  // The earlier F used up the prefix. If the repeated Escape set it again, q would be taken as a
  // command instead of going in at offset 2.
  Key(w, 'q');
  EXPECT_EQ(Text(w), "fxqyz");
}

TEST_F(EditorKeysTest, VerticalMovesKeepTheirGoalColumnUntilAnotherKey) {
  WindowPtr w = Window("0123456789abc\rxyz\r0123456789abc\rshort\r0123456789abc\r");
  // The lines start at 0, 14, 18, 32 and 38. Down from column 10 stops at 14 + 3 = 17, yet the
  // remembered column is still 10, which gives 28 on the third line.
  Select(w, 10, 10);
  Code(w, kKeyDown);
  EXPECT_EQ(Start(w), 17) << "the end of the 3-column line";
  Code(w, kKeyDown);
  EXPECT_EQ(Start(w), 18 + 10) << "back at column 10";
  Code(w, kKeyUp);
  EXPECT_EQ(Start(w), 17);
  Code(w, kKeyRight);  // any other key forgets the goal
  // Right goes from 17 to 18 and Left back to 17, where the column is now 3. Down therefore lands
  // on 21 and not on 28.
  Code(w, kKeyLeft);
  Code(w, kKeyDown);
  EXPECT_EQ(Start(w), 18 + 3);
  // A tab byte counts to its stop: column 10 lies after "\4\4" + "ab".
  WindowPtr tabs = Window("0123456789\r\4\4abcd\r");
  // A tab byte's value is the number of columns it covers. Two bytes of 4 make 8 columns and "ab"
  // brings it to 10, so the caret lands 4 bytes into the line that starts at 11.
  Select(tabs, 10, 10);
  Code(tabs, kKeyDown);
  EXPECT_EQ(Start(tabs), 11 + 4);
}

TEST_F(EditorKeysTest, StandardKeysSwapTheWordAndTheFarModifiers) {
  for (short standard : {1, 0}) {
    options.standardEditorKeys = standard;
    WindowPtr w = Window("one two three");
    const EventModifiers word = standard ? optionKey : cmdKey;
    const EventModifiers far = standard ? cmdKey : optionKey;
    // The words span 0 to 3, 4 to 7 and 8 to 13. Moving left stops at word starts, 8 and then 4,
    // while moving right stops at a word's end, 7.
    Select(w, 13, 13);
    Code(w, kKeyLeft, word);
    EXPECT_EQ(Start(w), 8) << standard;
    Code(w, kKeyLeft, word);
    EXPECT_EQ(Start(w), 4) << standard;
    Code(w, kKeyRight, word);
    EXPECT_EQ(Start(w), 7) << standard;
    Code(w, kKeyLeft, far);
    EXPECT_EQ(Start(w), 0) << standard;
    Code(w, kKeyRight, far);
    EXPECT_EQ(Start(w), 13) << standard;
    Code(w, kKeyLeft, far | shiftKey);
    EXPECT_EQ(Start(w), 0);
    EXPECT_EQ(End(w), 13) << "shift extends";
  }
  options.standardEditorKeys = 0;
}

TEST_F(EditorKeysTest, AReadOnlyWindowBeepsOnTypingAndStillCopies) {
  Make("ro.txt", "read me");
  WindowPtr w = Open("ro.txt", E_READ_ONLY);
  ASSERT_NE(w, nullptr);
  // Emptying the record first makes the later count stand for the three refused edits: the typed
  // x, Control-D and Paste.
  beep_test::ClearBeeps();
  Key(w, 'x');
  Control(w, kKeyD);
  // A menu choice is one number, with the menu's ID in the high 16 bits and the item in the low
  // 16.
  EditorCommand(0, w, (kEditMenu << 16) | EditPasteItem, nullptr);
  EXPECT_EQ(Text(w), "read me");
  EXPECT_EQ(beep_test::Beeps().size(), 3u);
  EXPECT_EQ(EditorOf(w)->fileDirty, 0);
  Select(w, 0, 4);
  EXPECT_EQ(MyTECopy(w), 1);
  EXPECT_EQ(Clipboard(), "read");
}

TEST_F(EditorKeysTest, AutoIndentCopiesTheBlanksBeforeTheCaretOfAnyLength) {
  options.autoTab = 1;
  WindowPtr w = Window("\4\4 x = 1");
  // The caret stands after the two tab bytes but before the space. The new line gets the two tabs,
  // and the space that was already there follows them.
  Select(w, 2, 2);
  Key(w, '\r');
  EXPECT_EQ(Text(w), "\4\4\r\4\4 x = 1") << "only the blanks before the caret";
  SetText(w, "\4\4 x");
  Select(w, 4, 4);
  Key(w, '\r');
  EXPECT_EQ(Text(w), "\4\4 x\r\4\4 ");

  // 300 blanks are more than a one-byte length can count (255), so a copy made through a Pascal
  // string would come out short.
  const std::string deep(300, ' ');
  SetText(w, deep + "y");
  Select(w, 301, 301);
  Key(w, '\r');
  EXPECT_EQ(Text(w), deep + "y\r" + deep);

  SetText(w, "  a\r");
  // Offset 4 is after the final CR, on an empty line. The two blanks of the line above must not be
  // taken for it.
  Select(w, 4, 4);
  Key(w, '\r');
  EXPECT_EQ(Text(w), "  a\r\r") << "at the end of a text ending with CR nothing is copied";
  options.autoTab = 0;
  Key(w, '\r');
  EXPECT_EQ(Text(w), "  a\r\r\r");
}

TEST_F(EditorKeysTest, ShiftCopyAppendsAndPastedTabsLineUp) {
  WindowPtr w = Window("alpha beta");
  Select(w, 0, 5);
  ASSERT_EQ(MyTECopy(w), 1);
  {
    InputDriver input;
    // MyTECopy has no modifiers argument, so Shift has to be down as a key while it runs. The
    // second copy then adds " beta" to "alpha" instead of replacing it.
    input.HoldKey(56);
    Select(w, 5, 10);
    ASSERT_EQ(MyTECopy(w), 1);
    input.ReleaseKey(56);
  }
  EXPECT_EQ(Clipboard(), "alpha beta");

  ZeroScrap();
  PutScrap(6, 'TEXT', "a\tb\r\tc");
  SetText(w, "xy");
  Select(w, 1, 1);
  MyTEPaste(w);
  // "xa" fills columns 0 and 1, so the first tab needs 2 columns to reach the stop at 4. The
  // second starts its line and needs the full 4.
  EXPECT_EQ(Text(w), "xa\2b\r\4cy");
  Select(w, 0, 6);
  MyTECopy(w);
  EXPECT_EQ(Clipboard(), "xa\tb\r\t") << "the clipboard holds real tabs";
}

TEST_F(EditorKeysTest, ControlBindingsActOnTheSelection) {
  // The range s to e is selected in text, then key is pressed with Control and the modifiers in
  // more. The text must become after, with wantS to wantE selected.
  struct Case {
    const char* text;
    int32_t s, e;
    int16_t key;
    EventModifiers more;
    const char* after;
    int32_t wantS, wantE;
  };
  // In "ab\rcd\ref" the lines start at 0, 3 and 6, so Control-A from 4 goes to 3 and Control-E to
  // 5, before the CR. In "one, two" a word move forward from 3 passes the comma and the blank and
  // stops at 8.
  const Case cases[] = {
      {"ab\rcd\ref", 4, 4, kKeyA, 0, "ab\rcd\ref", 3, 3},
      {"ab\rcd\ref", 4, 4, kKeyE, 0, "ab\rcd\ref", 5, 5},
      {"ab\rcd\ref", 4, 4, kKeyE, shiftKey, "ab\rcd\ref", 4, 5},
      {"ab\rcd\ref", 6, 7, kKeyA, shiftKey, "ab\rcd\ref", 6, 7},
      {"ab\rcd", 4, 4, kKeyE, 0, "ab\rcd", 5, 5},  // the last line ends at the text's end
      {"abcd", 1, 3, kKeyF, 0, "abcd", 3, 3},         // a selection collapses to its end
      {"abcd", 1, 3, kKeyB, 0, "abcd", 1, 1},         // or to its start
      {"abcd", 4, 4, kKeyF, shiftKey, "abcd", 4, 4},
      {"abcd", 1, 3, kKeyD, 0, "ad", 1, 1},
      {"abcd", 4, 4, kKeyD, 0, "abcd", 4, 4},         // nothing after the caret
      {"abcd", 2, 2, kKeyH, 0, "acd", 1, 1},
      {"ab\rcd", 1, 1, kKeyP, 0, "ab\rcd", 1, 1},    // on the first line nothing moves
      {"ab\rcd", 4, 4, kKeyN, 0, "ab\rcd", 5, 5},    // on the last line to the text end
      {"one, two", 8, 8, kKeyB, cmdKey, "one, two", 5, 5},
      {"one, two", 0, 0, kKeyF, cmdKey, "one, two", 3, 3},
      {"one, two", 3, 3, kKeyF, cmdKey, "one, two", 8, 8},
  };
  for (const Case& c : cases) {
    WindowPtr w = Window(c.text);
    Select(w, c.s, c.e);
    Control(w, c.key, c.more);
    EXPECT_EQ(Text(w), c.after) << c.text << " key " << c.key;
    EXPECT_EQ(Start(w), c.wantS) << c.text << " key " << c.key;
    EXPECT_EQ(End(w), c.wantE) << c.text << " key " << c.key;
    // Clearing the mark leaves the closing editor no unsaved change to ask about.
    EditorOf(w)->fileDirty = 0;
    CloseEditor(w);
  }
}

TEST_F(EditorKeysTest, ATypedTabBecomesATabByteAndMovesTheLinesLaterTabs) {
  WindowPtr w = Window("ab\3c\rx\3y");
  Select(w, 0, 0);
  Key(w, '\t');
  // The new tab puts "ab" in columns 4 and 5, so the next tab shrinks from 3 to 2 to end at 8. The
  // line after the CR keeps its own tab of 3.
  EXPECT_EQ(Text(w), "\4ab\2c\rx\3y");
  Control(w, kKeyY);
  EXPECT_EQ(Text(w), "\4ab\2c\rx\3y") << "an empty clipboard pastes nothing";
  ZeroScrap();
  PutScrap(2, 'TEXT', "zz");
  Control(w, kKeyY);
  // With "zz" in front of it "ab" ends at column 8, already a stop, so the following tab grows to
  // a full 4.
  EXPECT_EQ(Text(w), "\4zzab\4c\rx\3y");
}

TEST_F(EditorKeysTest, ABackspaceWithNothingBeforeTheCaretChangesNothing) {
  WindowPtr w = Window("x");
  // The result tells whether the text changed: 0 here with the caret at 0, and 1 below, where a
  // byte is removed.
  EXPECT_EQ(MyTEKey("\b", 1, w, 0), 0);
  EXPECT_EQ(MyTEKey("", 0, w, 0), 0) << "an empty selection to delete";
  EXPECT_EQ(EditorOf(w)->fileDirty, 0) << "the text is not marked changed";
  Select(w, 1, 1);
  EXPECT_EQ(MyTEKey("\b", 1, w, 0), 1);
  EXPECT_EQ(Text(w), "");
  EXPECT_EQ(EditorOf(w)->fileDirty, 1);
}

TEST_F(EditorKeysTest, ArrowsAndForwardDeleteHaveTheirOwnCodes) {
  WindowPtr w = Window("ab\rcd");
  Code(w, kKeyRight);
  EXPECT_EQ(Start(w), 1);
  Code(w, kKeyDown);
  EXPECT_EQ(Start(w), 4);
  Code(w, kKeyLeft);
  EXPECT_EQ(Start(w), 3);
  Code(w, kKeyUp);
  EXPECT_EQ(Start(w), 0);
  Code(w, kKeyForwardDelete);
  EXPECT_EQ(Text(w), "b\rcd");
  Code(w, kKeyRight, shiftKey);
  EXPECT_EQ(End(w), 1);
  // Shift-Right has selected "b", so the backspace removes that selection and leaves the CR as the
  // first byte.
  Key(w, '\b');
  EXPECT_EQ(Text(w), "\rcd");
  EXPECT_EQ(EditorOf(w)->fileDirty, 1);
  EXPECT_TRUE(Enabled(kFileMenu, Save));
}

}  // namespace
