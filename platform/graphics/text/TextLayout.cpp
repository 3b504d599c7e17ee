// Face synthesis and run layout over the plain glyphs of a strike.
#include "platform/graphics/text/TextLayout.h"

#include <algorithm>
#include <climits>

#include "platform/graphics/text/FontStrike.h"

namespace {

// A glyph image in the coordinates of FontGlyph: `left` from the pen,
// `top` rows above the baseline.
struct Shape {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> bits;
  // Positions outside the image read as blank, which lets Hollow probe beyond the inner shape
  // without checks of its own.
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * width + x];
  }
};

// Rounds down, where plain division would round toward zero: -1 gives -1 and -3 gives -2. The
// slant thus keeps two rows per step below the baseline as well as above it.
int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Shears by one pixel for every two rows, pivoting on the baseline. With top 9 and height 11, the
// top row shifts by 4 and the bottom row by -1, so the image grows 5 wider and its left edge moves
// 1 left.
Shape Italicize(const Shape& s) {
  if (s.height == 0) return s;
  int lo = INT_MAX, hi = INT_MIN;
  for (int r = 0; r < s.height; ++r) {
    const int shift = FloorHalf(s.top - 1 - r);
    lo = std::min(lo, shift);
    hi = std::max(hi, shift);
  }
  Shape out;
  out.left = s.left + lo;
  out.top = s.top;
  out.width = s.width + hi - lo;
  out.height = s.height;
  out.bits.assign(size_t(out.width) * out.height, 0);
  for (int r = 0; r < s.height; ++r) {
    const int dx = FloorHalf(s.top - 1 - r) - lo;
    for (int x = 0; x < s.width; ++x)
      if (s.At(x, r)) out.bits[size_t(r) * out.width + x + dx] = 1;
  }
  return out;
}

// The union of `s` drawn at each of the given offsets (dx right, dy down).
template <size_t N>
Shape Spread(const Shape& s, const int (&offsets)[N][2]) {
  // Offsets run downward but `top` counts upward, so a minY of -1 raises the top by one. A 5 by 7
  // shape spread with kRing becomes 7 by 9, and with kShadowRing 8 by 10.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& o : offsets) {
    minX = std::min(minX, o[0]);
    maxX = std::max(maxX, o[0]);
    minY = std::min(minY, o[1]);
    maxY = std::max(maxY, o[1]);
  }
  Shape out;
  out.left = s.left + minX;
  out.top = s.top - minY;
  out.width = s.width + maxX - minX;
  out.height = s.height + maxY - minY;
  out.bits.assign(size_t(out.width) * out.height, 0);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.At(x, y))
        for (const auto& o : offsets)
          out.bits[size_t(y + o[1] - minY) * out.width + (x + o[0] - minX)] = 1;
  return out;
}

// Clears from `ring` every pixel of `inner` (both in glyph coordinates).
void Hollow(Shape& ring, const Shape& inner) {
  for (int y = 0; y < ring.height; ++y)
    for (int x = 0; x < ring.width; ++x) {
      // Goes from a ring pixel to glyph coordinates and on to the inner image. With ring left 0
      // and top 8, inner left 1 and top 7, ring pixel (1, 1) is inner pixel (0, 0).
      const int ix = x + ring.left - inner.left, iy = y - ring.top + inner.top;
      if (inner.At(ix, iy)) ring.bits[size_t(y) * ring.width + x] = 0;
    }
}

// The order matters: bold thickens the slanted shape, and the ring is drawn around the result of
// both. Underline belongs to the whole run and is left to LayoutRun; condense and extend change
// only the advance.
Shape Stylize(const FontGlyph& g, uint8_t face) {
  Shape s;
  s.left = g.left;
  s.top = g.top;
  s.width = g.width;
  s.height = g.height;
  s.bits = g.bits;
  if (s.width == 0 || s.height == 0) return s;
  if (face & kFaceItalic) s = Italicize(s);
  if (face & kFaceBold) {
    static const int kBold[][2] = {{0, 0}, {1, 0}};
    s = Spread(s, kBold);
  }
  if (face & (kFaceOutline | kFaceShadow)) {
    // The shape moves one pixel right so that its ring starts at the pen.
    s.left += 1;
    static const int kRing[][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    static const int kShadowRing[][2] = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, 0}, {0, 0},
                                         {1, 0},   {2, 0},  {-1, 1}, {0, 1},  {1, 1},  {2, 1},
                                         {-1, 2},  {0, 2},  {1, 2},  {2, 2}};
    // Shadow wins when both bits are set, as it does in FaceExtra. `s` must stay unspread until
    // Hollow has cut it out of the ring.
    Shape ring = (face & kFaceShadow) ? Spread(s, kShadowRing) : Spread(s, kRing);
    Hollow(ring, s);
    s = std::move(ring);
  }
  return s;
}

// Pixels added to each advance: bold with shadow gives 3, while condense and extend together
// cancel out.
int FaceExtra(uint8_t face) {
  int extra = 0;
  if (face & kFaceBold) extra += 1;
  if (face & kFaceShadow)
    extra += 2;
  else if (face & kFaceOutline)
    extra += 1;
  if (face & kFaceCondense) extra -= 1;
  if (face & kFaceExtend) extra += 1;
  return extra;
}

// Advance of one byte in 16.16, face extras and space extra included.
int64_t AdvanceFixed(FontStrike& strike, const TextStyle& style, uint8_t ch) {
  const FontGlyph& g = strike.Glyph(ch);
  int64_t adv = 0;
  // A glyph without an advance gets no face extra, so bytes that draw nothing stay zero wide in
  // every face. The inner maximum keeps condensing from turning an advance negative.
  if (g.advance > 0) adv = int64_t(std::max(0, g.advance + FaceExtra(style.face))) << 16;
  if (ch == ' ') adv += style.spaceExtra;
  return adv;
}

int32_t RoundFixed(int64_t v) { return int32_t((v + 0x8000) >> 16); }

}  // namespace

TextMetrics MeasureStyleMetrics(const TextStyle& style) {
  FontStrike& strike = GetFontStrike(style.font, style.size);
  TextMetrics m;
  m.ascent = strike.ascent;
  m.descent = strike.descent;
  m.leading = strike.leading;
  int extra = 0;
  if (style.face & kFaceBold) extra += 1;
  if (style.face & kFaceShadow)
    extra += 2;
  else if (style.face & kFaceOutline)
    extra += 1;
  m.widMax = int16_t(strike.widMax + extra);
  return m;
}

// Fractions are summed and rounded once at the end. Three spaces of 3 pixels with 0.4 extra make
// 10.2, so 10; rounding each space would give 9.
int32_t MeasureRunWidth(const TextStyle& style, const uint8_t* text, int32_t count) {
  if (!text || count <= 0) return 0;
  FontStrike& strike = GetFontStrike(style.font, style.size);
  int64_t pos = 0;
  for (int32_t i = 0; i < count; ++i) pos += AdvanceFixed(strike, style, text[i]);
  return RoundFixed(pos);
}

void MeasureRunOffsets(const TextStyle& style, const uint8_t* text, int32_t count,
                       std::vector<int32_t>& offsets) {
  // Sized before the early return, so the caller gets count + 1 entries, all zero, even without
  // text.
  offsets.assign(size_t(std::max(count, 0)) + 1, 0);
  if (!text || count <= 0) return;
  FontStrike& strike = GetFontStrike(style.font, style.size);
  int64_t pos = 0;
  for (int32_t i = 0; i < count; ++i) {
    pos += AdvanceFixed(strike, style, text[i]);
    offsets[size_t(i) + 1] = RoundFixed(pos);
  }
}

// Works in two passes, since the image size is known only once every glyph is placed: the first
// styles the glyphs and gathers their bounds, the second stamps them into one image.
TextImage LayoutRun(const TextStyle& style, const uint8_t* text, int32_t count) {
  TextImage img;
  if (!text || count <= 0) return img;
  FontStrike& strike = GetFontStrike(style.font, style.size);

  struct Placed {
    int x;
    Shape shape;
  };
  std::vector<Placed> placed;
  placed.reserve(size_t(count));
  int64_t pos = 0;
  // Starting from 0 keeps the pen and baseline within the bounds, so img.left is never positive
  // and img.top never negative.
  int minX = 0, maxX = 0, top = 0, bottom = 0;  // bottom: rows below the baseline
  for (int32_t i = 0; i < count; ++i) {
    const int x = RoundFixed(pos);
    Shape s = Stylize(strike.Glyph(text[i]), style.face);
    // Must come before the skip below, or spaces would not move the glyphs after them.
    pos += AdvanceFixed(strike, style, text[i]);
    if (s.width == 0 || s.height == 0) continue;
    minX = std::min(minX, x + s.left);
    maxX = std::max(maxX, x + s.left + s.width);
    top = std::max(top, s.top);
    bottom = std::max(bottom, s.height - s.top);
    placed.push_back({x, std::move(s)});
  }
  // Set before the early return so that a run without ink still reports how far the pen moves.
  img.advance = RoundFixed(pos);

  const bool underline = (style.face & kFaceUnderline) && img.advance > 0;
  if (underline) {
    maxX = std::max(maxX, img.advance);
    // Makes sure the image has the second row below the baseline, where the underline goes.
    bottom = std::max(bottom, 2);
  }
  if (placed.empty() && !underline) return img;

  img.left = minX;
  img.top = top;
  img.width = maxX - minX;
  img.height = top + bottom;
  img.bits.assign(size_t(img.width) * img.height, 0);
  for (const Placed& p : placed) {
    const int ox = p.x + p.shape.left - img.left, oy = img.top - p.shape.top;
    for (int y = 0; y < p.shape.height; ++y)
      for (int x = 0; x < p.shape.width; ++x)
        if (p.shape.At(x, y)) img.bits[size_t(oy + y) * img.width + ox + x] = 1;
  }
  if (underline) {
    const int row = img.top + 1;  // the second row under the baseline
    // The line is built apart from the image because the test reads neighbouring pixels; drawn in
    // place, each underline pixel would count as ink and block the next. The line breaks one pixel
    // either side of a descender.
    std::vector<uint8_t> line(size_t(img.width), 0);
    // Column -img.left is the pen's start: with img.left at -2 the line begins in column 2 and
    // runs for the advance.
    for (int x = 0 - img.left; x < img.advance - img.left; ++x) {
      const bool nearInk = img.Pixel(x - 1, row) || img.Pixel(x, row) || img.Pixel(x + 1, row);
      if (!nearInk) line[size_t(x)] = 1;
    }
    for (int x = 0; x < img.width; ++x)
      if (line[size_t(x)]) img.bits[size_t(row) * img.width + x] = 1;
  }
  return img;
}
