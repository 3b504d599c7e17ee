// A window made with NewWindow (a black-and-white port) draws on the
// screen where its content is, as a colour window does.
#include "WindowTestSupport.h"
#include "platform/screen/Screen.h"

namespace {

class BlackAndWhiteWindow : public WindowTest {};

TEST_F(BlackAndWhiteWindow, DrawsItsContentOnTheScreen) {
  const Rect bounds{100, 200, 180, 320};
  WindowPtr w = NewWindow(nullptr, &bounds, Title("Plain"), true, documentProc,
                          kFirstWindowOfClass, true, 0);
  ASSERT_NE(w, nullptr);
  made_.push_back(w);
  SetPort(w);
  const Rect r{10, 20, 30, 50};
  PaintRect(&r);
  auto at = [](int16_t h, int16_t v) { return GetPixelRGB(&qd.screenBits, h, v); };
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  EXPECT_EQ(at(220, 110), black);
  EXPECT_EQ(at(249, 129), black);
  EXPECT_EQ(at(250, 129), white);
  EXPECT_EQ(at(219, 110), white);
  EXPECT_EQ(at(20, 10), at(5, 500));  // nothing landed at the local spot

  // A window in front hides part of it: drawing stays out of that part.
  WindowPtr front = Make(Rect{140, 300, 300, 500});
  ASSERT_NE(front, nullptr);
  SetPort(w);
  const Rect all = w->portRect;
  PaintRect(&all);
  EXPECT_EQ(at(310, 150), white);  // the front window's content
  EXPECT_EQ(at(299, 130), black);
  EXPECT_EQ(at(250, 150), black);

  // Moved, it still draws where its content is now.
  MoveWindow(w, 600, 400, false);
  SetPort(w);
  EraseRect(&all);
  PaintRect(&r);
  EXPECT_EQ(at(620, 410), black);
  EXPECT_EQ(at(619, 410), white);
}

// Flushing the window's port shows its drawing where it lies on the
// screen, not at its local coordinates.
TEST_F(BlackAndWhiteWindow, FlushingItsPortPresentsItsContent) {
  ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
  const Rect bounds{100, 200, 180, 320};
  WindowPtr w = NewWindow(nullptr, &bounds, Title("Plain"), true, documentProc,
                          kFirstWindowOfClass, true, 0);
  ASSERT_NE(w, nullptr);
  made_.push_back(w);
  FlushScreenRegion(nullptr);
  PresentScreen();
  const ScreenImage before = ReadPresentedImage();
  SetPort(w);
  const Rect r{10, 20, 30, 50};
  PaintRect(&r);
  QDFlushPortBuffer(GetWindowPort(w), nullptr);
  PresentScreen();
  const ScreenImage shown = ReadPresentedImage();
  const ScreenImage drawn = ReadScreenImage();
  for (Point p : {Point{110, 220}, Point{129, 249}, Point{129, 250}, Point{10, 20}}) {
    SCOPED_TRACE(testing::Message() << p.v << "," << p.h);
    EXPECT_EQ(shown.At(p.h, p.v), drawn.At(p.h, p.v));
  }
  EXPECT_NE(shown.At(220, 110), before.At(220, 110));  // the black rectangle is shown
  StopScreen();
}

}  // namespace
