// Editor windows: finding the window already showing a file, numbering
// and cascading new windows, the layout of each type, refused files and
// the save question on closing.
#include <cstdlib>

#include "editor/EditorTestSupport.h"
#include "foundations/files/FileChoosers.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/screen/GoldenImage.h"
#include "script/read/ScriptFiles.h"

// Found by argument lookup for Rect, a global type.
static std::ostream& operator<<(std::ostream& os, const Rect& r) {
  // Same order as the fields of Rect and the literals in the tests, so a failed comparison can be
  // read side by side.
  return os << "{" << r.top << "," << r.left << "," << r.bottom << "," << r.right << "}";
}

namespace {

// The tests open real files in the application folder and read results back from the window, its
// controls and the editor record. Frames are in screen coordinates, control bounds in the window's
// own. No list of windows counts as none open.
class EditorWindowsTest : public EditorTest {
 protected:
  static int OpenCount() { return editWindowsList ? editWindowsList->count : 0; }
  static Rect Frame(WindowPtr w) {
    Rect r;
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
  }
  static Rect Bounds(ControlHandle c) {
    Rect r;
    GetControlBounds(c, &r);
    return r;
  }
  static std::string Title(WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
  }
};

TEST_F(EditorWindowsTest, AnOpenFileComesForwardWhateverTheCaseAndReloadsOnRequest) {
  Make("Script.txt", "one\r");
  WindowPtr first = Open("Script.txt");
  ASSERT_NE(first, nullptr);
  Make("other.txt", "x");
  // A second window has to be in front, or the first one's coming forward could not be seen.
  WindowPtr other = Open("other.txt");
  ASSERT_EQ(FrontWindow(), other);

  EXPECT_EQ(Open("SCRIPT.TXT"), first);
  EXPECT_EQ(FrontWindow(), first);
  EXPECT_EQ(OpenCount(), 2);

  Make("Script.txt", "two\r");
  EXPECT_EQ(Open("script.txt"), first);
  EXPECT_EQ(Text(first), "one\r") << "a plain request leaves the text";
  EXPECT_EQ(Open("script.txt", E_RELOAD_STD), first);
  EXPECT_EQ(Text(first), "two\r") << "a reload request reads the file again";
  // The reload type is only a request: the window keeps the standard type.
  EXPECT_EQ(EditorOf(first)->type, E_STANDARD);

  // The same name in another folder is another file.
  std::filesystem::create_directories(appDir + "/sub");
  WriteFile(appDir + "/sub/Script.txt", "sub\r");
  FileRec sub = In(appDir + "/sub", "Script.txt");
  WindowPtr third = OpenEditor(&sub, E_STANDARD, 0, 0);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, first);
  EXPECT_EQ(Text(third), "sub\r");
  EXPECT_EQ(OpenCount(), 3);
}

TEST_F(EditorWindowsTest, TheScriptsWindowIsTheOneOfItsFolderWhateverTheCase) {
  Make("exp.txt", "Experiments: A\r");
  std::filesystem::create_directories(appDir + "/other");
  WriteFile(appDir + "/other/EXP.txt", "x\r");
  // The script's file, its state and CurrentInChange are set before the windows open, because a
  // window is matched with the script while it is being opened.
  ConfigFile = App("exp.txt");
  loadedState = script_loaded;
  CurrentInChange = 1;
  WindowPtr script = Open("EXP.TXT");
  FileRec elsewhere = In(appDir + "/other", "EXP.txt");
  WindowPtr other = OpenEditor(&elsewhere, E_STANDARD, 0, 0);
  // ConfigFile and this flag are put back before the first ASSERT, which would leave the test at
  // once and skip anything after it.
  CurrentInChange = 0;
  ConfigFile = FileRec{};
  ASSERT_NE(script, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(EditorOf(script)->isCurScript, 1);
  EXPECT_EQ(EditorOf(other)->isCurScript, 0) << "the same name in another folder is another file";
  Str255 title;
  GetControlTitle(EditorOf(script)->useButton, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]),
            ConstantString(ZYM_SHELL_MESSAGES, __sgm_svdnads, ""));
}

TEST_F(EditorWindowsTest, UntitledWindowsAreNumberedAndCascadeWithoutAStoredPosition) {
  WindowPtr one = Untitled();
  WindowPtr two = Untitled();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  const std::string base = ConstantString(ZYM_SHELL_MESSAGES, __sgm_untitle, "untitled");
  EXPECT_EQ(Title(one), base + " 1");
  EXPECT_EQ(Title(two), base + " 2");
  const Rect a = Frame(one), b = Frame(two);
  EXPECT_EQ(b.left - a.left, 8);
  EXPECT_EQ(b.top - a.top, 20);
  EXPECT_EQ(a.left, 10);
  EXPECT_EQ(a.top, 50);
  // Closing gives its cascade step back; the numbers never go back.
  ASSERT_EQ(CloseEditor(two), 1);
  WindowPtr three = Untitled();
  EXPECT_EQ(Title(three), base + " 3");
  EXPECT_EQ(Frame(three).left, a.left + 8);
  // A text without a file is found again by its title.
  FileRec notebook{};
  std::snprintf(notebook.name, sizeof notebook.name, "Notes");
  notebook.parID = 1;
  WindowPtr notes = OpenEditor(&notebook, E_NOTEBOOK, 0, 0);
  // Changing the folder between the two calls shows that it plays no part: the title "Notes" alone
  // finds the window.
  notebook.parID = 2;
  EXPECT_EQ(OpenEditor(&notebook, E_NOTEBOOK, 0, 0), notes);
  EXPECT_EQ(OpenCount(), 3);
}

TEST_F(EditorWindowsTest, TheViewIsWholeLinesAndMessageTextsHaveNoHeader) {
  WindowPtr w = Untitled();
  WindowPtr m = Untitled(E_MESSAGE);
  ASSERT_NE(m, nullptr);
  Rect view;
  MTEGetView(&view, EditorText(m));
  EXPECT_EQ(view.top, 2) << "no header line";
  EXPECT_EQ(EditorOf(m)->saveButton, nullptr);
  EXPECT_EQ(Frame(m).right - Frame(m).left, 430);
  EXPECT_EQ(Frame(m).bottom - Frame(m).top, 150);
  // The heights lie around the points where a line more fits. Without a header the text starts at
  // 2: at 100 the limit is 85, giving six lines and a bottom of 74; at 101 the limit is 86, and a
  // seventh line ends exactly there.
  for (int16_t height : {100, 101, 107, 111, 112, 113, 250}) {
    for (WindowPtr x : {w, m}) {
      SizeWindow(x, 300, height, true);
      ResetItemsAfterResize(x, 0, 0);
      MTEGetView(&view, EditorText(x));
      EXPECT_EQ((view.bottom - view.top) % 12, 0) << height;
      EXPECT_LE(view.bottom, height - 15) << height;
      // One more line would cross the limit. Together with the check above this fixes the bottom
      // to a single value.
      EXPECT_GT(view.bottom + 12, height - 15) << "no whole line is lost at " << height;
    }
  }
}

TEST_F(EditorWindowsTest, ButtonsAndScrollBarsSitAtTheirRectangles) {
  Make("shown.txt", "Entry:\r\tvalue\t1\r\tother\t22\r");
  WindowPtr w = Open("shown.txt");
  ASSERT_NE(w, nullptr);
  SizeWindow(w, 460, 160, true);
  ResetItemsAfterResize(w, 0, 0);
  EditorRec* rec = EditorOf(w);
  // For a window 460 wide and 160 high the bars reach one pixel past its right and bottom edges,
  // to 461 and 161. The buttons are placed from the right: Evaluate ends at 460 - 15 = 445, and 10
  // pixels separate each button from the next.
  EXPECT_EQ(Bounds(rec->scrollv), (Rect{25, 445, 146, 461}));
  EXPECT_EQ(Bounds(rec->scrollh), (Rect{145, -1, 161, 446}));
  EXPECT_EQ(Bounds(rec->evalButton), (Rect{2, 365, 18, 445}));
  EXPECT_EQ(Bounds(rec->saveButton), (Rect{2, 295, 18, 355}));
  EXPECT_EQ(Bounds(rec->useButton), (Rect{2, 165, 18, 285}));
  // Twelve quarters of the view's width, which is three whole widths.
  EXPECT_EQ(GetControlMaximum(rec->scrollh), 12);

  MoveWindow(w, 20, 60, true);
  SetPort(w);
  // BeginUpdate limits drawing to the area marked as needing it, so the whole window is marked
  // first; otherwise parts of the picture could stay undrawn. The flush then brings the drawing to
  // the screen that is compared.
  InvalRect(&w->portRect);
  BeginUpdate(w);
  UpdateEditor(w);
  EndUpdate(w);
  FlushScreenRegion(nullptr);
  ExpectGolden(ScreenArea(Frame(w)), std::string(MENTOVA_TEST_FIXTURES) + "/editor-window.png");
}

TEST_F(EditorWindowsTest, TheGrowBoxStopsAtSixtyByForty) {
  WindowPtr w = Untitled();
  ASSERT_NE(w, nullptr);
  InputDriver input;
  const Rect frame = Frame(w);
  const Point grab{static_cast<short>(frame.bottom - 3), static_cast<short>(frame.right - 3)};
  // Five pixels from the top left corner asks for a far smaller window than allowed, so the result
  // shows the limits and not the drop point.
  const Point drop{static_cast<short>(frame.top + 5), static_cast<short>(frame.left + 5)};
  const UInt32 t = TickCount();
  // The drag is queued before the call, since GrowEditorWindow follows the mouse until the button
  // is released.
  input.MouseDown(grab, 0, t);
  input.MoveMouse(drop, t + 2);
  input.MouseUp(drop, t + 4);
  GrowEditorWindow(w, grab);
  const Rect after = Frame(w);
  EXPECT_EQ(after.right - after.left, 60);
  EXPECT_EQ(after.bottom - after.top, 40);
  Rect view;
  MTEGetView(&view, EditorText(w));
  // 40 - 15 = 25 is above the 28 where a text below a header starts, so no line fits. The check is
  // that the view's height is still a multiple of 12, zero included.
  EXPECT_EQ((view.bottom - view.top) % 12, 0);
}

TEST_F(EditorWindowsTest, ZoomingLaysTheWindowOutAgain) {
  WindowPtr w = Untitled();
  SizeWindow(w, 200, 100, true);
  ResetItemsAfterResize(w, 0, 0);
  ZoomEditorWindow(w, inZoomOut, Point{0, 0});
  // The zoomed size depends on the screen, so the expected places are worked out from the size
  // found: the same distances from the edges as in the 460 by 160 window.
  const int16_t W = static_cast<int16_t>(w->portRect.right - w->portRect.left);
  const int16_t H = static_cast<int16_t>(w->portRect.bottom - w->portRect.top);
  EXPECT_GT(W, 200);
  Rect view;
  MTEGetView(&view, EditorText(w));
  EXPECT_EQ(view.right, W - 17);
  EXPECT_EQ((view.bottom - view.top) % 12, 0);
  EXPECT_EQ(Bounds(EditorOf(w)->scrollv), (Rect{25, static_cast<int16_t>(W - 15), static_cast<int16_t>(H - 14),
                                                static_cast<int16_t>(W + 1)}));
  EXPECT_EQ(Bounds(EditorOf(w)->evalButton).right, W - 15);
}

TEST_F(EditorWindowsTest, AChosenFileThatIsNotTextIsRefused) {
  Make("picture.pict", std::string(600, '\0') + "PICT");
  FSSpec spec = Spec(appDir, "picture.pict");
  // The file is a picture by its type as well as by its bytes. The type list below lets the
  // chooser offer it, so the refusal has to come from OpenEditor.
  FInfo info;
  info.fdType = 'PICT';
  info.fdCreator = 'ttxt';
  ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
  const OSType types[] = {'TEXT', 'PICT'};
  NavTypeListHandle saved = g_FileTypeList;
  g_FileTypeList = NewNavTypeList(0, 2, types);
  chooser.QueueChoice(spec);
  // Posted ahead because the alert waits inside OpenEditor, and nothing could answer it from here.
  // The key code goes above the character's byte.
  PostEvent(keyDown, static_cast<UInt32>(kVKReturn) << 8 | '\r');  // answers the alert
  EXPECT_EQ(OpenEditor(nullptr, E_STANDARD, 0, 0), nullptr);
  EXPECT_EQ(editor_test::LastAlertError(), "Invalid format");
  EXPECT_EQ(editor_test::LastAlertExplanation(), "Please choose a Text File.");
  EXPECT_EQ(OpenCount(), 0);
  // The list is freed before the pointer to the former one is put back; the other way round its
  // handle would be lost.
  DisposeHandle(reinterpret_cast<Handle>(g_FileTypeList));
  g_FileTypeList = saved;

  chooser.QueueCancel();
  EXPECT_EQ(OpenEditor(nullptr, E_STANDARD, 0, 0), nullptr) << "a cancelled chooser opens nothing";
}

TEST_F(EditorWindowsTest, ClosingAChangedWindowAsksUnlessItsTypeCannotChange) {
  Make("ask.txt", "a");
  WindowPtr w = Open("ask.txt");
  // Typed at the start of the text, so the window holds "ba" while the file still holds "a".
  Type(w, "b");
  {
    Answering answer({MSG_CANCEL});
    EXPECT_EQ(CloseEditor(w), 0);
    ASSERT_EQ(Answering::Asked().size(), 1u);
    EXPECT_NE(Answering::Asked()[0].find("ask.txt"), std::string::npos);
  }
  EXPECT_EQ(OpenCount(), 1) << "Cancel keeps the window";
  EXPECT_EQ(Text(w), "ba");
  {
    Answering answer({MSG_EXTRA});
    EXPECT_EQ(CloseEditor(w), 1) << "the second button closes without saving";
  }
  EXPECT_EQ(ReadFile(appDir + "/ask.txt"), "a");

  WindowPtr saved = Open("ask.txt");
  Type(saved, "c");
  {
    Answering answer({MSG_OK});
    EXPECT_EQ(CloseEditor(saved), 1);
  }
  EXPECT_EQ(ReadFile(appDir + "/ask.txt"), "ca") << "the first button saves";

  for (short type : {E_HELP, E_READ_ONLY, E_DISPLAY}) {
    WindowPtr x = Open("ask.txt", type);
    ASSERT_NE(x, nullptr) << type;
    // Forced, as if the text had changed. The scripted answer is Cancel, so a question wrongly
    // asked would keep the window and make CloseEditor return 0.
    EditorOf(x)->fileDirty = 1;
    Answering answer({MSG_CANCEL});
    EXPECT_EQ(CloseEditor(x), 1) << type;
    EXPECT_TRUE(Answering::Asked().empty()) << type;
  }
  // Each pass has to close its window, because opening the file again would otherwise return that
  // window with its old type.
  EXPECT_EQ(OpenCount(), 0);
}

}  // namespace
