// The header line's buttons and boxes, the menus an editor window sets
// when it comes to the front and leaves it, and its cursor.
#include "editor/EditorTestSupport.h"
#include "editor/evaluator/Evaluate.h"
#include "editor/markers/QorMarkers.h"
#include "platform/events/InputDriver.h"
#include "shell/events/EventLoop.h"

namespace {

// Clicks are scripted into the event queue and handed straight to EditorEvent, so the tests see
// the header's controls, menus and cursor without the shell's loop. What the loop would do between
// events, such as updating the Evaluate button or patrolling the cursor, a test has to call
// itself. The load button writes the global autoOpen variables, so TearDown clears them for the
// next test.
class EditorHeaderTest : public EditorTest {
 protected:
  void TearDown() override {
    autoOpenFile = FileRec{};
    autoOpenAsk = 0;
    autoOpenIsGeneral = 0;
    EditorTest::TearDown();
  }
  // A click at the window-local point, given to the window as the loop would.
  void ClickAt(WindowPtr w, Point local) {
    SetPort(w);
    Point global = local;
    LocalToGlobal(&global);
    // The button is held for 2 ticks, and its release is already queued when EditorEvent tracks
    // the control. The flush afterwards drops what the tracking did not take.
    input_.Click(global, 0, TickCount(), 2);
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EditorEvent(w, &e);
    FlushEvents(everyEvent, 0);
  }
  static Point Middle(ControlHandle c) {
    Rect r;
    GetControlBounds(c, &r);
    return Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
  }
  static std::string ItemText(SInt16 menu, SInt16 item) {
    Str255 t;
    GetMenuItemText(GetMenuHandle(menu), item, t);
    // A Pascal string: byte 0 is the length and the text starts at byte 1.
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
  }
  InputDriver input_;
};

TEST_F(EditorHeaderTest, TheButtonsSaveEvaluateAndLoadTheTextAsTheScript) {
  Make("t.txt", "abc");
  WindowPtr w = Open("t.txt");
  ASSERT_NE(w, nullptr);
  EditorRec* rec = EditorOf(w);
  EXPECT_FALSE(IsControlActive(rec->saveButton)) << "nothing to save yet";
  // The caret of a freshly opened text is at its start, so "z" goes before "abc".
  Type(w, "z");
  EXPECT_TRUE(IsControlActive(rec->saveButton));
  ClickAt(w, Middle(rec->saveButton));
  EXPECT_EQ(ReadFile(appDir + "/t.txt"), "zabc");
  EXPECT_EQ(rec->fileDirty, 0);
  EXPECT_FALSE(IsControlActive(rec->saveButton));

  Select(w, 0, 2);
  // Sets the Evaluate button's state from the selection; it must run before the click, since an
  // inactive button ignores it.
  CheckSomethingSelected(w);
  ClickAt(w, Middle(rec->evalButton));
  // The selection goes to the evaluator's transcript, its value below it.
  ASSERT_NE(eval_output, nullptr);
  EXPECT_NE(Text(eval_output).find("za\r# "), std::string::npos);
  // Brings the text's own window to the front again after the evaluation opened its transcript.
  SelectWindow(w);

  Select(w, 0, 0);
  Type(w, "q");
  // The text is changed again at this point, so the click has to write the file before it is named
  // as the script to load.
  ClickAt(w, Middle(rec->useButton));
  EXPECT_EQ(ReadFile(appDir + "/t.txt"), "qzabc") << "saved first";
  EXPECT_STREQ(autoOpenFile.name, "t.txt");
  EXPECT_EQ(autoOpenAsk, -1);
  EXPECT_EQ(autoOpenIsGeneral, 1);

  // 10 down and 80 across is in the header line, left of the buttons.
  ClickAt(w, Point{10, 80});
  // The markers pop-up ran and, released over no row, chose nothing.
  EXPECT_EQ(GetMenuHandle(kMarkersMenu), nullptr) << "the pop-up's menu is gone";
}

TEST_F(EditorHeaderTest, AnEmptySelectionLeavesEvaluateInactive) {
  WindowPtr w = Untitled();
  CheckSomethingSelected(w);
  EXPECT_FALSE(IsControlActive(EditorOf(w)->evalButton));
  ClickAt(w, Middle(EditorOf(w)->evalButton));
  EXPECT_EQ(eval_output, nullptr) << "an inactive button evaluates nothing";
}

TEST_F(EditorHeaderTest, TheFileMenuSpeaksOfTheFileWhileTheWindowIsInFront) {
  Make("f.txt", "x");
  WindowPtr w = Open("f.txt");
  EditorActivate(w, 1);
  EXPECT_EQ(ItemText(kFileMenu, Save), ConstantString(SHELL_MENU_NAMES, __smn_sf, ""));
  EXPECT_EQ(ItemText(kFileMenu, Revert), ConstantString(SHELL_MENU_NAMES, __smn_rvrf, ""));
  EXPECT_TRUE(Enabled(kFileMenu, PrintItem));
  EXPECT_FALSE(Enabled(kFileMenu, Save)) << "unchanged";
  EXPECT_TRUE(Enabled(kEditMenu, ReplaceItem));
  EXPECT_EQ(WindowProcs(w)->NeedTimeProc, EditorCursorPatrol);
  EditorActivate(w, 0);
  EXPECT_EQ(ItemText(kFileMenu, Save), ConstantString(SHELL_MENU_NAMES, __smn_ss, ""));
  EXPECT_FALSE(Enabled(kFileMenu, PrintItem));
  EXPECT_FALSE(Enabled(kEditMenu, EditFindItem));
  EXPECT_EQ(WindowProcs(w)->NeedTimeProc, nullptr);

  // Asking for an open file returns its existing window even with another type, so a separate
  // display text is needed for the check below.
  WindowPtr ro = Open("f.txt", E_READ_ONLY);
  ASSERT_EQ(ro, w) << "the same file";
  WindowPtr m = Untitled(E_DISPLAY);
  EditorActivate(m, 1);
  EXPECT_FALSE(Enabled(kEditMenu, ReplaceItem)) << "a text that cannot change";
}

TEST_F(EditorHeaderTest, TheCursorIsAnIBeamOverTheTextOnly) {
  WindowPtr w = Untitled();
  SetPort(w);
  const auto moveTo = [&](Point local) {
    // The point is passed by value, so converting it here leaves the caller's alone.
    LocalToGlobal(&local);
    input_.MoveMouse(local, TickCount());
    EventRecord e;
    // The event itself is not used; the call lets the scripted move be taken in before the patrol
    // looks at the mouse.
    GetNextEvent(everyEvent, &e);
    EditorCursorPatrol(w);
  };
  moveTo(Point{100, 100});
  EXPECT_EQ(ibeamOn, 1);
  moveTo(Point{10, 100});
  EXPECT_EQ(ibeamOn, 0) << "the header";
  // The vertical bar takes the window's last 15 pixels, so 5 from the edge is inside it.
  moveTo(Point{100, static_cast<short>(w->portRect.right - 5)});
  EXPECT_EQ(ibeamOn, 0) << "the scroll bar";
}

}  // namespace
