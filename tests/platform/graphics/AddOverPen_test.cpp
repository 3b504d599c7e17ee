// The add-over pen mode: the pen's colour is added to each pixel's,
// component by component, wrapping at the pixel's precision.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/shapes/Drawing.h"

namespace {

TEST(AddOverPen, AddsThePensColourAndWraps) {
  struct Case {
    int16_t depth;
    RGBColor under, pen, want;
  } cases[] = {
      {32, {0x8080, 0x8080, 0x8080}, {0xD0D0, 0xD0D0, 0xD0D0}, {0x5050, 0x5050, 0x5050}},
      {32, {0x1010, 0x2020, 0x3030}, {0x0101, 0x0202, 0x0303}, {0x1111, 0x2222, 0x3333}},
      {16, {0x8000, 0x8000, 0x8000}, {0x8000, 0x0000, 0x4000}, {}},
  };
  for (const Case& c : cases) {
    ScopedWorld w(c.depth, 4, 1);
    Rect all{0, 0, 1, 4}, left{0, 0, 1, 2};
    RGBForeColor(&c.under);
    PaintRect(&all);
    RGBForeColor(&c.pen);
    PenMode(addOver);
    PaintRect(&left);
    PenNormal();
    const RGBColor got = GetPixelRGB(w.pm(), 1, 0), kept = GetPixelRGB(w.pm(), 2, 0);
    const RGBColor under = GetPixelRGB(w.pm(), 3, 0);
    if (c.depth == 32) EXPECT_EQ(got, c.want) << c.depth;
    else EXPECT_NE(got, under) << "16 bits: the pixel changed";
    EXPECT_EQ(kept, under) << "outside the shape nothing changes";
  }
}

TEST(AddOverPen, FollowsThePattern) {
  ScopedWorld w(32, 2, 1);
  const RGBColor grey{0x4040, 0x4040, 0x4040};
  Rect all{0, 0, 1, 2};
  RGBForeColor(&grey);
  PaintRect(&all);
  PenPat(&qd.gray);
  PenMode(addOver);
  PaintRect(&all);
  PenNormal();
  // Row 0 of the grey pattern sets the first pixel only.
  EXPECT_EQ(GetPixelRGB(w.pm(), 0, 0), (RGBColor{0x8080, 0x8080, 0x8080}));
  EXPECT_EQ(GetPixelRGB(w.pm(), 1, 0), grey);
}

}  // namespace
