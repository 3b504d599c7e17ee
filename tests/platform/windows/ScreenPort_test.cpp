// The whole-screen port: XOR drawing through it lands above every window
// and a second pass puts every pixel back.
#include "WindowTestSupport.h"
#include "platform/graphics/port/ScreenPort.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/screen/Screen.h"

namespace {

class ScreenPortTest : public WindowTest {};

TEST_F(ScreenPortTest, XorFramesShowAboveEveryWindowAndUndoThemselves) {
  WindowPtr back = Make(Rect{100, 100, 400, 500});
  WindowPtr front = Make(Rect{200, 300, 500, 700});
  SetPort(front);
  const Rect dot{10, 10, 60, 60};
  PaintRect(&dot);
  const ScreenImage before = ReadScreenImage();

  GrafPtr caller = nullptr;
  GetPort(&caller);
  CGrafPort port{};
  OpenScreenPort(&port);
  EXPECT_EQ(port.portRect, qd.screenBits.bounds);
  PenMode(patXor);
  PenPat(&qd.black);
  // Crosses the desktop, both windows' frames and contents.
  const Rect frame{50, 50, 450, 650};
  FrameRect(&frame);
  const ScreenImage drawn = ReadScreenImage();
  for (Point p : {Point{50, 60}, Point{150, 50}, Point{250, 649}, Point{449, 400}}) {
    SCOPED_TRACE(testing::Message() << p.v << "," << p.h);
    EXPECT_NE(drawn.At(p.h, p.v), before.At(p.h, p.v));
  }
  FrameRect(&frame);
  EXPECT_EQ(ReadScreenImage().pixels, before.pixels);
  SetPort(caller);
  CloseScreenPort(&port);
  EXPECT_EQ(qd.thePort, caller);
  (void)back;
}

}  // namespace
