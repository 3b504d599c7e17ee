// A styled record made in a window and drawn into an off-screen world by
// swapping its port: the world gets the text, the window stays as it was,
// and typing afterwards draws in the window again.
#include "TextEditTestSupport.h"
#include "platform/graphics/pixels/GWorld.h"

namespace {

int Ink(GWorldPtr world, const Rect& r) {
  PixMapHandle pm = GetGWorldPixMap(world);
  const PixelTarget t = ResolvePixMap(pm);
  int n = 0;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h) n += (GetPixelValue(t, h - (**pm).bounds.left, v - (**pm).bounds.top) &
                                                0xFFFFFF) != 0xFFFFFF;
  return n;
}

TEST_F(TextEditTest, AStyledRecordDrawsIntoAWorldThatReplacesItsPort) {
  TEHandle te = Make("Hello", true);
  // Inactive: no highlight or caret is drawn while the selection changes.
  TEDeactivate(te);
  TextStyle style;
  style.tsFont = kFontIDMonaco;
  style.tsSize = 9;
  style.tsFace = bold;
  style.tsColor = RGBColor{0, 0, 0};
  TESetSelect(0, 32767, te);
  TESetStyle(doFont + doFace + doSize + doColor, &style, false, te);
  TECalText(te);
  GrafPtr window = (**te).inPort;

  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &kBox, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  EraseRect(&kBox);
  (**te).inPort = world;
  TEUpdate(&kBox, te);
  (**te).inPort = window;
  SetGWorld(savedPort, savedDevice);
  EXPECT_GT(Ink(world, kBox), 0);
  EXPECT_FALSE(AnyBlack(kBox)) << "the window is left alone";

  // Typing at the end, then a backspace past the start, edits in the window.
  TESetSelect(5, 5, te);
  TEKey('!', te);
  EXPECT_EQ(Text(te), "Hello!");
  EXPECT_TRUE(AnyBlack(kBox)) << "typing draws in the record's own port";
  for (int i = 0; i < 8; ++i) TEKey(8, te);
  EXPECT_EQ(Text(te), "");
  TEKey(8, te);
  EXPECT_EQ((**te).teLength, 0);
  DisposeGWorld(world);
}

}  // namespace
