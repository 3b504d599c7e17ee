// Shapes are computed only where the port can draw: the pixels there stay
// those of the whole shape, and a shape as large as the plane draws into a
// small port at once.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Polygon.h"
#include "platform/graphics/shapes/RegionShape.h"
#include "platform/graphics/shapes/Shapes.h"

namespace {

// Whether two shapes hold the same pixels inside `limit`.
bool SameWithin(const RegionShape& a, const RegionShape& b, const Rect& limit) {
  const RegionShape box = RegionShape::FromRect(limit);
  ScopedRgn ra, rb;
  RegionShape::Combine(a, box, RegionShape::Op::kSect).ToHandle(ra);
  RegionShape::Combine(b, box, RegionShape::Op::kSect).ToHandle(rb);
  return EqualRgn(ra, rb);
}

TEST(ShapeClipping, ALimitedShapeKeepsThePixelsInsideItsLimit) {
  const Rect r{-37, -23, 61, 90};
  const std::vector<Segment> star = {{{-30, 10}, {60, 40}}, {{60, 40}, {-10, 80}},
                                     {{-10, 80}, {50, -20}}, {{50, -20}, {-30, 10}}};
  struct Case {
    const char* what;
    std::function<RegionShape(const Rect*)> make;
  } cases[] = {
      {"oval", [&](const Rect* w) { return OvalShape(r, w); }},
      {"rounded rect", [&](const Rect* w) { return RoundRectShape(r, 40, 30, w); }},
      {"arc", [&](const Rect* w) { return ArcShape(r, 30, 250, w); }},
      {"negative arc", [&](const Rect* w) { return ArcShape(r, 10, -100, w); }},
      {"wedge", [&](const Rect* w) { return WedgeShape(r, 200, 45, w); }},
      {"polygon", [&](const Rect* w) { return ParityShape(star, w); }},
      {"line with a 3 by 2 pen", [&](const Rect* w) { return LineShape({-20, -30}, {70, 50}, 3, 2, w); }},
      {"steep line", [&](const Rect* w) { return LineShape({-40, 5}, {90, 12}, 2, 5, w); }},
      {"level line drawn leftwards", [&](const Rect* w) { return LineShape({10, 95}, {10, -45}, 3, 2, w); }},
      {"upright line", [&](const Rect* w) { return LineShape({70, 12}, {-45, 12}, 2, 3, w); }},
  };
  const Rect limits[] = {
      {0, 0, 20, 30},       // the middle
      {-50, -50, 0, 0},     // over the top-left corner
      {55, 80, 100, 200},   // over the bottom-right edge
      {200, 200, 210, 210}, // outside the shape
      {0, 0, 0, 0},         // empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RegionShape whole = c.make(nullptr);
    for (const Rect& limit : limits) {
      SCOPED_TRACE(testing::Message() << limit.top << "," << limit.left << "," << limit.bottom
                                      << "," << limit.right);
      const RegionShape part = c.make(&limit);
      EXPECT_TRUE(SameWithin(part, whole, limit));
      if (!part.Empty()) {
        const Rect b = part.Bounds();
        EXPECT_GE(b.top, limit.top);
        EXPECT_LE(b.bottom, limit.bottom);
      }
    }
  }
}

// A level or upright line is the rectangle its pen sweeps, both ends
// included, whichever way it is drawn; a limit keeps its rows only.
TEST(ShapeClipping, AStraightLineIsThePenSweptRectangle) {
  const Rect middle{0, 0, 20, 30};
  const struct {
    const char* what;
    Point from, to;
    int32_t pw, ph;
    const Rect* within;
    Rect swept;
  } cases[] = {
      {"level", {5, 2}, {5, 40}, 1, 1, nullptr, {5, 2, 6, 41}},
      {"level leftwards, wide pen", {5, 40}, {5, 2}, 3, 2, nullptr, {5, 2, 7, 43}},
      {"upright upwards", {30, 7}, {-4, 7}, 2, 3, nullptr, {-4, 7, 33, 9}},
      {"a point", {3, 3}, {3, 3}, 4, 2, nullptr, {3, 3, 5, 7}},
      {"upright through the limit", {-10, 7}, {50, 7}, 2, 1, &middle, {0, 7, 20, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedRgn got, want;
    ASSERT_TRUE(LineShape(c.from, c.to, c.pw, c.ph, c.within).ToHandle(got));
    RectRgn(want, &c.swept);
    EXPECT_TRUE(EqualRgn(got, want));
  }
}

TEST(ShapeClipping, ShapesAsLargeAsThePlaneDrawAtOnceAndExactly) {
  ScopedWorld w(1, 40, 30);
  ASSERT_EQ(w.err, noErr);
  const Rect view{0, 0, 30, 40};
  const Rect huge{-32000, -32000, 32000, 32000};
  const auto start = std::chrono::steady_clock::now();
  PaintOval(&huge);
  EXPECT_EQ(InkMask(w.bits(), view).find('.'), std::string::npos);  // the port is inside
  FrameOval(&huge);
  PaintArc(&huge, 0, 90);
  FrameArc(&huge, 0, 90);
  PaintRoundRect(&huge, 30000, 30000);
  FrameRoundRect(&huge, 30000, 30000);
  PolyHandle poly = OpenPoly();
  MoveTo(-32000, -32000);
  LineTo(32000, -31000);
  LineTo(0, 32000);
  LineTo(-32000, -32000);
  ClosePoly();
  PaintPoly(poly);
  FramePoly(poly);
  KillPoly(poly);
  PenSize(3000, 3000);
  MoveTo(-32000, 32000);
  LineTo(32000, -32000);
  PenNormal();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0);

  // A big arc's edge crossing the port: the pixels are the region's.
  EraseRect(&view);
  const Rect big{-300, -280, 20, 320};  // its bottom edge runs through the port
  PaintArc(&big, 90, 180);
  const std::string drawn = InkMask(w.bits(), view);
  EraseRect(&view);
  RgnHandle arc = NewRgn();
  const RegionShape whole = ArcShape(big, 90, 180);
  ASSERT_TRUE(whole.ToHandle(arc));
  PaintRgn(arc);
  DisposeRgn(arc);
  EXPECT_EQ(drawn, InkMask(w.bits(), view));
  EXPECT_NE(drawn.find('#'), std::string::npos);
  EXPECT_NE(drawn.find('.'), std::string::npos);
}

TEST(ShapeClipping, AFramedRegionCrossingTheClipFramesAsTheWholeDoes) {
  ScopedWorld w(1, 40, 30);
  ASSERT_EQ(w.err, noErr);
  const Rect view{0, 0, 30, 40};
  ScopedRgn shape, bar;
  const Rect oval{-20, -10, 24, 33};
  OvalRgn(shape, &oval);
  SetRectRgn(bar, 5, 18, 60, 40);
  UnionRgn(shape, bar, shape);
  const Rect clip{6, 8, 26, 31};
  ClipRect(&clip);
  PenSize(3, 2);
  FrameRgn(shape);
  const std::string framed = InkMask(w.bits(), view);

  // The same frame worked out over the whole region, then painted.
  ClipRect(&view);
  EraseRect(&view);
  ClipRect(&clip);
  ScopedRgn inner, ring;
  CopyRgn(shape, inner);
  InsetRgn(inner, 3, 2);
  DiffRgn(shape, inner, ring);
  PaintRgn(ring);
  EXPECT_EQ(framed, InkMask(w.bits(), view));
  EXPECT_NE(framed.find('#'), std::string::npos);
  PenNormal();
}

}  // namespace
