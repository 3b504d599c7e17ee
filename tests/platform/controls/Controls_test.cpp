// Controls: values within their range, part codes under points, tracking
// driven by a scripted mouse, drawing at the control's rectangle.
#include <vector>

#include "ControlTestSupport.h"

namespace {

// Takes controls from NewControl through setters, hit tests, tracking and drawing, and reads the
// outcome back as values, part codes or screen pixels. A tracking test queues the whole gesture on
// the virtual clock, takes the mouse-down off the queue and only then calls TrackControl, which
// plays out the rest. The action callback reports into a global vector, so a test clears it before
// tracking. Points and rectangles are local to the window and list v before h, whereas Black takes
// h first.
const Rect kButton{10, 10, 30, 90};
const Rect kCheck{40, 10, 58, 150};
const Rect kBar{10, 200, 210, 216};  // vertical, 200 long, 16 wide

TEST_F(ControlTest, ValuesStayWithinTheRange) {
  ControlHandle c = NewControl(window_, &kBar, PStr(""), true, 50, 0, 100, scrollBarProc, 0);
  ASSERT_NE(c, nullptr);
  struct Step {
    const char* what;
    int16_t min, max, value;  // what to set; -1 leaves it
    int16_t expectMin, expectMax, expectValue;
  };
  const Step steps[] = {
      {"value above max", -1, -1, 500, 0, 100, 100},
      {"value below min", -1, -1, -5, 0, 100, 0},
      {"max below value pins it", -1, 40, 30, 0, 40, 30},
      {"max below min is the min", -1, -20, -1, 0, 0, 0},
      {"min above value raises it", 10, -1, -1, 10, 10, 10},
  };
  // The rows share one control, so their order matters: each starts from the limits and value the
  // last one left. In the fourth row the limits are 0..40 with value 30; a maximum of -20 is
  // raised to the minimum 0, which pulls the value down to 0 as well. The last row then lifts the
  // minimum to 10, and maximum and value follow.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.min != -1) SetControlMinimum(c, s.min);
    if (s.max != -1) SetControlMaximum(c, s.max);
    if (s.value != -1) SetControlValue(c, s.value);
    EXPECT_EQ(GetControlMinimum(c), s.expectMin);
    EXPECT_EQ(GetControlMaximum(c), s.expectMax);
    EXPECT_EQ(GetControlValue(c), s.expectValue);
  }
  // Created with a value outside its range, a control starts pinned.
  ControlHandle d = NewControl(window_, &kButton, PStr("x"), false, 9, 0, 1, checkBoxProc, 0);
  EXPECT_EQ(GetControlValue(d), 1);
}

TEST_F(ControlTest, PartCodesUnderPoints) {
  ControlHandle button = NewControl(window_, &kButton, PStr("OK"), true, 0, 0, 1, pushButProc, 0);
  ControlHandle check = NewControl(window_, &kCheck, PStr("Sound"), true, 0, 0, 1, checkBoxProc, 0);
  ControlHandle bar = NewControl(window_, &kBar, PStr(""), true, 0, 0, 10, scrollBarProc, 0);
  // Value 0: the thumb sits right below the up arrow (rows 25..41).
  struct Case {
    Point pt;
    int16_t part;
    ControlHandle control;
  };
  const std::vector<Case> cases = {
      {{20, 50}, inButton, button},  {{45, 100}, inCheckBox, check}, {{12, 208}, inUpButton, bar},
      {{205, 208}, inDownButton, bar}, {{30, 208}, inThumb, bar},    {{120, 208}, inPageDown, bar},
      {{5, 5}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pt.v << "," << c.pt.h);
    // Reset for each point, so that a handle left from the previous case can't satisfy the check.
    ControlHandle found = nullptr;
    EXPECT_EQ(FindControl(c.pt, window_, &found), c.part);
    EXPECT_EQ(found, c.control);
  }
  SetControlValue(bar, 10);  // the thumb moves to the bottom: above it is page up
  // With value 10 of 10 the thumb fills the last 16 rows of the track, 179..195, so row 120
  // changes from page down to page up.
  EXPECT_EQ(TestControl(bar, Point{120, 208}), inPageUp);

  // Inactive and hidden controls answer no part; an empty range has no thumb.
  HiliteControl(button, kControlInactive);
  EXPECT_EQ(TestControl(button, Point{20, 50}), 0);
  HideControl(check);
  EXPECT_EQ(FindControl(Point{45, 100}, window_, nullptr), 0);
  SetControlMaximum(bar, 0);
  // Row 30 held the thumb at value 0. Lowering the maximum to 0 also drops the value from 10 to 0,
  // so the thumb would be back under this point if the range were not empty.
  EXPECT_EQ(TestControl(bar, Point{30, 208}), 0);
}

TEST_F(ControlTest, OverlappingControlsAnswerTheOneDrawnLast) {
  ControlHandle under = NewControl(window_, &kButton, PStr("A"), true, 0, 0, 1, pushButProc, 0);
  ControlHandle over = NewControl(window_, &kButton, PStr("B"), true, 0, 0, 1, pushButProc, 0);
  ControlHandle found = nullptr;
  FindControl(Point{20, 50}, window_, &found);
  EXPECT_EQ(found, over);
  // Both buttons cover the same rectangle, so removing the upper one must uncover the lower one
  // for hit testing.
  DisposeControl(over);
  FindControl(Point{20, 50}, window_, &found);
  EXPECT_EQ(found, under);
}

std::vector<int16_t> g_actions;
// Both the log and the new value can be checked after tracking: a held down arrow adds 1 per call,
// while other parts are only logged.
void RecordAction(ControlHandle c, int16_t part) {
  g_actions.push_back(part);
  // Arrows scroll one step per call, as a list's scroll bar does.
  if (part == inDownButton) SetControlValue(c, static_cast<int16_t>(GetControlValue(c) + 1));
}

TEST_F(ControlTest, TrackingAButtonAnswersWhereTheMouseWasReleased) {
  ControlHandle button = NewControl(window_, &kButton, PStr("OK"), true, 0, 0, 1, pushButProc, 0);
  struct Case {
    const char* what;
    std::vector<Point> path;
    int16_t result;
  };
  const Case cases[] = {
      {"released inside", {{22, 60}}, inButton},
      {"released outside", {{22, 60}, {80, 60}}, 0},
      {"left and came back", {{80, 60}, {20, 40}}, inButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_actions.clear();
    UInt32 t = TickCount();
    input_.MouseDown(Global(Point{20, 50}), 0, t);
    // Moves come two ticks apart and the release two ticks after the last. For a path of two
    // points that gives t+2, t+4 and a mouse-up at t+6, in time order.
    for (size_t i = 0; i < c.path.size(); ++i) input_.MoveMouse(Global(c.path[i]), t + 2 * (i + 1));
    input_.MouseUp(Global(c.path.back()), t + 2 * (c.path.size() + 1));
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(TrackControl(button, Point{20, 50}, RecordAction), c.result);
    FlushEvents(everyEvent, 0);  // the mouse-up, as the event loop would take it
    EXPECT_EQ(GetControlHilite(button), 0) << "the press is not left showing";
    ASSERT_FALSE(g_actions.empty());
    // Holds for the paths that leave the button too: while the mouse is outside, the action must
    // not be called with part 0.
    for (int16_t part : g_actions) EXPECT_EQ(part, inButton);
  }
}

TEST_F(ControlTest, HeldArrowRepeatsItsActionUntilReleased) {
  ControlHandle bar = NewControl(window_, &kBar, PStr(""), true, 0, 0, 100, scrollBarProc, 0);
  g_actions.clear();
  UInt32 t = TickCount();
  input_.MouseDown(Global(Point{205, 208}), 0, t);
  input_.MouseUp(Global(Point{205, 208}), t + 10);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  SetControlAction(bar, RecordAction);
  // The constant makes TrackControl use the procedure installed by SetControlAction. The release
  // is stamped t+10, so the calls are one at the press and nine for the ticks t+1 to t+9, and the
  // value climbs from 0 to 10.
  EXPECT_EQ(TrackControl(bar, Point{205, 208}, kControlUseActionProc), inDownButton);
  // Once at the press and once a tick while held.
  EXPECT_EQ(g_actions.size(), 10u);
  EXPECT_EQ(GetControlValue(bar), 10);
}

TEST_F(ControlTest, DraggingTheThumbSetsTheValue) {
  // The thumb travels 154 pixels (track 25..195 less its own 16) for 0..100.
  struct Case {
    const char* what;
    Point release;
    bool live;
    int16_t result, value;
  };
  // The drag starts at row 30, so a release at row 107 moves the thumb 77 of its 154 pixels, which
  // is value 50. Row 250 asks for 220 pixels and stops at the maximum. Column 308 is 92 pixels
  // right of the bar, too far off, so the value returns to where it began.
  const Case cases[] = {
      {"half way down", {107, 208}, false, inThumb, 50},
      {"pinned at the bottom", {250, 210}, false, inThumb, 100},
      {"let go far beside the bar", {107, 308}, false, 0, 0},
      {"live, half way down", {107, 208}, true, inThumb, 50},
      {"live, let go far beside the bar", {107, 308}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlHandle bar = NewControl(window_, &kBar, PStr(""), true, 0, 0, 100, scrollBarProc, 0);
    g_actions.clear();
    // The stop at row 60 puts a drag of 30 pixels under way before the final point, so the rows
    // that end beside the bar have a moved thumb to take back.
    Script(Point{30, 208}, {Point{60, 208}, c.release});
    EXPECT_EQ(TrackControl(bar, Point{30, 208}, c.live ? RecordAction : nullptr), c.result);
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(GetControlValue(bar), c.value);
    if (c.live) {
      EXPECT_FALSE(g_actions.empty());
    } else {
      EXPECT_TRUE(g_actions.empty());
    }
    // Each case needs a new bar at value 0, as the press at row 30 hits the thumb only there.
    DisposeControl(bar);
  }
}

TEST_F(ControlTest, DrawsAtItsRectangleAndNotWhenHidden) {
  ControlHandle button = NewControl(window_, &kButton, PStr("OK"), true, 0, 0, 1, pushButProc, 0);
  EXPECT_TRUE(Black(50, kButton.top)) << "top edge of the frame";
  EXPECT_TRUE(Black(50, kButton.bottom - 1)) << "bottom edge of the frame";
  EXPECT_FALSE(Black(50, kButton.top - 1)) << "nothing above it";
  EXPECT_FALSE(Black(50, kButton.top + 2)) << "white inside";

  // The check box's cross crosses the middle of its box (43..55, 12..24).
  ControlHandle check = NewControl(window_, &kCheck, PStr("Sound"), true, 0, 0, 1, checkBoxProc, 0);
  EXPECT_TRUE(Black(12, 49)) << "left edge of the box";
  EXPECT_FALSE(Black(18, 49));
  SetControlValue(check, 1);
  // Column 18, row 49 is the centre of the box, where the strokes of the cross meet; it was white
  // while the value was 0.
  EXPECT_TRUE(Black(18, 49));

  HideControl(button);
  HideControl(check);
  EXPECT_FALSE(Black(50, kButton.top));
  EXPECT_FALSE(Black(12, 49));
  DrawControls(window_);
  EXPECT_FALSE(Black(50, kButton.top)) << "a hidden control is not drawn";
  ShowControl(button);
  EXPECT_TRUE(Black(50, kButton.top));
}

TEST_F(ControlTest, PressedButtonIsInvertedAndDefaultOutlineRingsIt) {
  // The empty title leaves the centre of the button white, so the pixel at (50, 20) shows the
  // inversion and not a letter.
  ControlHandle button = NewControl(window_, &kButton, PStr(""), true, 0, 0, 1, pushButProc, 0);
  EXPECT_FALSE(Black(50, 20));
  HiliteControl(button, inButton);
  EXPECT_TRUE(Black(50, 20));
  HiliteControl(button, 0);
  EXPECT_FALSE(Black(50, 20));
  DrawDefaultButtonOutline(button);
  // The ring lies 4 pixels outside the button, 3 pixels thick.
  EXPECT_TRUE(Black(50, kButton.top - 4));
  // With the button's top at 10 the ring covers rows 6, 7 and 8, leaving row 9 white between them
  // and row 5 untouched.
  EXPECT_TRUE(Black(50, kButton.top - 2));
  EXPECT_FALSE(Black(50, kButton.top - 1));
  EXPECT_FALSE(Black(50, kButton.top - 5));
}

}  // namespace
