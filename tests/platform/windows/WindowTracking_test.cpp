// Dragging, growing, the close and zoom boxes, driven by a scripted mouse
// under the virtual clock.
#include "WindowTestSupport.h"

namespace {

const Rect kDoc{100, 100, 300, 400};

class TrackingTest : public WindowTest {
 protected:
  // Presses at `from`, moves through `path` two ticks apart and lets go at
  // the last point; returns the mouse-down event as the caller would get it.
  EventRecord Script(Point from, const std::vector<Point>& path, EventModifiers mods = 0) {
    UInt32 t = TickCount();
    input_.MouseDown(from, mods, t);
    for (size_t i = 0; i < path.size(); ++i) input_.MoveMouse(path[i], t + 2 * (i + 1));
    input_.MouseUp(path.empty() ? from : path.back(), t + 2 * (path.size() + 1));
    EventRecord e;
    EXPECT_TRUE(GetNextEvent(mDownMask, &e));
    return e;
  }
  InputDriver input_;
};

TEST_F(TrackingTest, DragMovesTheWindowWithinItsLimit) {
  WindowPtr w = Make(kDoc);
  Rect limit{50, 50, 500, 600};
  struct Case {
    Point release;
    Point expectedTopLeft;  // of the content, global
  };
  const Case cases[] = {
      {{140, 300}, {150, 150}},   // down 50, right 50
      {{800, 900}, {509, 449}},   // the mouse pinned to (499, 599)
      {{0, 0}, {60, -100}},       // the mouse pinned to (50, 50)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.release.v << "," << c.release.h);
    MoveWindow(w, kDoc.left, kDoc.top, false);
    Point grab{90, 250};  // in the title bar
    EventRecord e = Script(grab, {Point{95, 260}, c.release});
    WindowPtr hit = nullptr;
    ASSERT_EQ(FindWindow(e.where, &hit), inDrag);
    DragWindow(hit, e.where, &limit);
    Rect bounds;
    GetWindowBounds(w, kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.top, c.expectedTopLeft.v);
    EXPECT_EQ(bounds.left, c.expectedTopLeft.h);
    EXPECT_EQ(bounds.bottom - bounds.top, 200);
    EXPECT_FALSE(Button());
  }
}

TEST_F(TrackingTest, DraggingABackWindowSelectsItUnlessCommandIsHeld) {
  WindowPtr back = Make(Rect{400, 100, 600, 400});
  WindowPtr front = Make(kDoc);
  Rect limit{0, 0, 768, 1024};
  EventRecord e = Script(Point{390, 250}, {Point{380, 260}}, cmdKey);
  DragWindow(back, e.where, &limit);
  EXPECT_EQ(FrontWindow(), front);
  Rect bounds;
  GetWindowBounds(back, kWindowContentRgn, &bounds);
  EXPECT_EQ(bounds.top, 390);
  EXPECT_EQ(bounds.left, 110);
  e = Script(Point{380, 250}, {Point{380, 250}});
  DragWindow(back, e.where, &limit);
  EXPECT_EQ(FrontWindow(), back);
}

TEST_F(TrackingTest, MovingAWindowKeepsItsPixelsAndUpdatesWhatItUncovers) {
  WindowPtr back = Make(Rect{100, 100, 400, 600});
  WindowPtr front = Make(Rect{150, 150, 250, 250});
  DrainWindowEvents();
  // Mark the front window's content so the copy can be seen.
  SetPort(front);
  Rect dot{10, 10, 20, 20};
  PaintRect(&dot);
  MoveWindow(front, 300, 160, false);
  EXPECT_EQ(ScreenPixel(315, 175), (RGBColor{0, 0, 0}));
  EXPECT_EQ(ScreenPixel(165, 165), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  auto seen = DrainWindowEvents();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].window, back);
  // Nothing of the moved window needed drawing: all of it was on screen.
  RgnHandle upd = NewRgn();
  GetWindowUpdateRgn(front, upd);
  EXPECT_TRUE(EmptyRgn(upd));
  DisposeRgn(upd);
}

TEST_F(TrackingTest, GrowStaysWithinTheSizeLimits) {
  WindowPtr w = Make(kDoc);
  Rect sizes{80, 100, 400, 500};  // min height, min width, max height, max width
  struct Case {
    Point release;
    int32_t result;
  };
  const Case cases[] = {
      {{345, 445}, (250 << 16) | 350},
      {{900, 900}, (400 << 16) | 500},
      {{101, 101}, (80 << 16) | 100},
      {{295, 395}, 0},  // where it started: no change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.release.v << "," << c.release.h);
    EventRecord e = Script(Point{295, 395}, {c.release});
    EXPECT_EQ(GrowWindow(w, e.where, &sizes), c.result);
  }
}

TEST_F(TrackingTest, CloseAndZoomBoxesReportAReleaseInside) {
  WindowPtr w = Make(kDoc, zoomDocProc);
  Point close{90, 112}, zoom{90, 388};
  EventRecord e = Script(close, {Point{90, 300}, close});
  EXPECT_TRUE(TrackGoAway(w, e.where));
  e = Script(close, {Point{90, 300}});
  EXPECT_FALSE(TrackGoAway(w, e.where));
  e = Script(zoom, {});
  EXPECT_TRUE(TrackBox(w, e.where, inZoomOut));
  // The frame looks as it did: the box is not left pressed.
  EXPECT_EQ(ScreenPixel(110, 88), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST_F(TrackingTest, ZoomSwitchesBetweenUserAndStandardStates) {
  WindowPtr w = Make(kDoc, zoomDocProc);
  Rect standard{60, 20, 700, 1000};
  SetWindowStandardState(w, &standard);
  WindowPtr hit = nullptr;
  EXPECT_EQ(FindWindow(Point{90, 388}, &hit), inZoomOut);
  ZoomWindow(w, inZoomOut, true);
  Rect now;
  GetWindowBounds(w, kWindowContentRgn, &now);
  EXPECT_EQ(now, standard);
  Rect user;
  GetWindowUserState(w, &user);
  EXPECT_EQ(user, kDoc);
  EXPECT_EQ(FindWindow(Point{50, 988}, &hit), inZoomIn);
  ZoomWindow(w, inZoomIn, true);
  GetWindowBounds(w, kWindowContentRgn, &now);
  EXPECT_EQ(now, kDoc);
  // The whole content draws anew.
  RgnHandle upd = NewRgn();
  GetWindowUpdateRgn(w, upd);
  EXPECT_EQ((**upd).rgnBBox, kDoc);
  DisposeRgn(upd);
}

TEST_F(TrackingTest, SizeWithoutUpdateLeavesTheNewPartToTheCaller) {
  WindowPtr w = Make(kDoc);
  DrainWindowEvents();
  SizeWindow(w, 400, 250, false);
  RgnHandle upd = NewRgn();
  GetWindowUpdateRgn(w, upd);
  EXPECT_TRUE(EmptyRgn(upd));
  SizeWindow(w, 450, 300, true);
  GetWindowUpdateRgn(w, upd);
  EXPECT_FALSE(EmptyRgn(upd));
  EXPECT_FALSE(PtInRgn(Point{150, 150}, upd));  // the old part keeps its drawing
  EXPECT_TRUE(PtInRgn(Point{380, 520}, upd));
  DisposeRgn(upd);
}

}  // namespace
