// The text calls over the font map and run layout, and the standard text
// procedures StdText and StdTxMeas that ports call unless replaced.
//
// Scaling (numer/denom other than 1:1, as a scaled picture asks) is done by
// choosing the size: the vertical ratio picks the point size and the
// horizontal ratio is not applied on its own; StdTxMeas reports 1:1 back.
#include "platform/graphics/text/TextDrawing.h"
#include "platform/graphics/text/PortTextStyle.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/pixels/MaskPaint.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/TextLayout.h"

namespace {

// The range is symmetric, so a result can be negated and still fit; -40000 becomes -32767.
int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32767, 32767)); }

// The port's text settings with the size scaled by numer.v / denom.v.
TextStyle PortStyle(const GrafPort* port, Point numer, Point denom) {
  TextStyle st;
  st.font = port->txFont;
  st.size = port->txSize;
  st.face = port->txFace;
  st.spaceExtra = port->spExtra;
  // A zero or negative term leaves the size alone. Size 12 at 3:2 gives (36 + 1) / 2 = 18; adding
  // half the divisor rounds to the nearest size.
  if (numer.v > 0 && denom.v > 0 && numer.v != denom.v) {
    const int32_t size = st.size > 0 ? st.size : 12;
    // At least 1, because GetFontStrike reads a size of 0 as the default and tiny text would come
    // out at 12 points.
    st.size = Clamp16(std::max<int32_t>(1, (size * numer.v + denom.v / 2) / denom.v));
  }
  return st;
}

Point OneToOne() { return Point{1, 1}; }

QDProcs* ProcsOf(GrafPort* port) { return port ? port->grafProcs : nullptr; }

}  // namespace

TextStyle PortTextStyle(const GrafPort* port, Point numer, Point denom) {
  return PortStyle(port, numer, denom);
}

// Lays the run out as one image, paints it with the pen on the baseline, then moves the pen right
// by the advance, even when there is no ink. With no port, no text or a count of 0 or less the pen
// stays put.
void StdText(int16_t byteCount, const void* textBuf, Point numer, Point denom) {
  GrafPort* port = qd.thePort;
  if (!port || !textBuf || byteCount <= 0) return;
  const TextStyle st = PortStyle(port, numer, denom);
  const auto* text = static_cast<const uint8_t*>(textBuf);
  TextImage img = LayoutRun(st, text, byteCount);
  const int32_t penH = port->pnLoc.h, penV = port->pnLoc.v;

  if (port->txMode == srcCopy || port->txMode == notSrcCopy) {
    // Copy mode paints the whole character box, so widen the image to the
    // box of ascent and descent over the advance.
    const TextMetrics m = MeasureStyleMetrics(st);
    // Taking the larger of ink and metrics keeps ink that reaches past the ascent, such as an
    // outline ring. A run of spaces has no ink, yet its box still spans the advance and is
    // painted.
    const int32_t left = std::min(img.left, 0), top = std::max<int32_t>(img.top, m.ascent);
    const int32_t right = std::max(img.left + img.width, img.advance);
    const int32_t bottom = std::max<int32_t>(img.height - img.top, m.descent);
    TextImage box;
    box.left = left;
    box.top = top;
    box.width = right - left;
    box.height = top + bottom;
    box.advance = img.advance;
    box.bits.assign(size_t(std::max(0, box.width)) * size_t(std::max(0, box.height)), 0);
    // Both images share pen and baseline: with an ink top of 7 and an ascent of 9, ink row 0 lands
    // in box row 2.
    for (int32_t y = 0; y < img.height; ++y)
      for (int32_t x = 0; x < img.width; ++x)
        if (img.bits[size_t(y) * img.width + x])
          box.bits[size_t(y + top - img.top) * box.width + (x + img.left - left)] = 1;
    img = std::move(box);
  }

  if (img.width > 0 && img.height > 0) {
    for (uint8_t& b : img.bits) b = b ? 255 : 0;
    // img.top counts up from the baseline while port rows grow downward: a pen at row 100 with top
    // 9 starts the image at row 91.
    PaintCoverageMask(img.bits.data(), img.width, img.width, img.height,
                      Clamp16(penH + img.left), Clamp16(penV - img.top), port->txMode);
  }
  port->pnLoc.h = Clamp16(penH + img.advance);
}

// The scale is read before it is overwritten. It is already spent on the chosen size, so 1:1 goes
// back to keep the caller from applying it twice. The metrics are filled in even when there is no
// text to measure.
int16_t StdTxMeas(int16_t byteCount, const void* textAddr, Point* numer, Point* denom,
                  FontInfo* info) {
  GrafPort* port = qd.thePort;
  if (!port) return 0;
  const TextStyle st = PortStyle(port, numer ? *numer : OneToOne(), denom ? *denom : OneToOne());
  if (numer) *numer = OneToOne();
  if (denom) *denom = OneToOne();
  if (info) {
    const TextMetrics m = MeasureStyleMetrics(st);
    *info = FontInfo{m.ascent, m.descent, m.widMax, m.leading};
  }
  if (!textAddr || byteCount <= 0) return 0;
  return Clamp16(MeasureRunWidth(st, static_cast<const uint8_t*>(textAddr), byteCount));
}

void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount) {
  GrafPort* port = qd.thePort;
  if (!port || !textBuf || byteCount <= 0) return;
  const void* start = static_cast<const uint8_t*>(textBuf) + firstByte;
  QDProcs* procs = ProcsOf(port);
  if (procs && procs->textProc)
    procs->textProc(byteCount, start, OneToOne(), OneToOne());
  else
    StdText(byteCount, start, OneToOne(), OneToOne());
}

void DrawChar(int16_t ch) {
  const uint8_t byte = uint8_t(ch);
  DrawText(&byte, 0, 1);
}

// The first byte of a Pascal string is its length, so the text starts at s + 1.
void DrawString(ConstStr255Param s) {
  if (s) DrawText(s + 1, 0, s[0]);
}

int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount) {
  GrafPort* port = qd.thePort;
  if (!port || !textBuf || byteCount <= 0) return 0;
  const void* start = static_cast<const uint8_t*>(textBuf) + firstByte;
  // Starting at 1:1 means a procedure that leaves the scale alone adds none. If it returns a width
  // of 40 with a horizontal scale of 3:2, the result is 60.
  Point numer = OneToOne(), denom = OneToOne();
  FontInfo info{};
  QDProcs* procs = ProcsOf(port);
  int32_t width = procs && procs->txMeasProc
                      ? procs->txMeasProc(byteCount, start, &numer, &denom, &info)
                      : StdTxMeas(byteCount, start, &numer, &denom, &info);
  // A replaced procedure may hand back a scale still to be applied.
  if (denom.h > 0 && numer.h != denom.h) width = width * numer.h / denom.h;
  return Clamp16(width);
}

int16_t CharWidth(int16_t ch) {
  const uint8_t byte = uint8_t(ch);
  return TextWidth(&byte, 0, 1);
}

int16_t StringWidth(ConstStr255Param s) { return s ? TextWidth(s + 1, 0, s[0]) : 0; }

void GetFontInfo(FontInfo* info) {
  GrafPort* port = qd.thePort;
  if (!info) return;
  if (!port) {
    *info = FontInfo{0, 0, 0, 0};
    return;
  }
  const TextMetrics m = MeasureStyleMetrics(PortStyle(port, OneToOne(), OneToOne()));
  *info = FontInfo{m.ascent, m.descent, m.widMax, m.leading};
}

// The caller's array needs room for count + 1 16-bit values, since the end of the run is written
// too.
void MeasureText(int16_t count, const void* textAddr, void* charLocs) {
  GrafPort* port = qd.thePort;
  if (!charLocs || count < 0) return;
  auto* locs = static_cast<int16_t*>(charLocs);
  std::vector<int32_t> offsets;
  if (port && textAddr)
    MeasureRunOffsets(PortStyle(port, OneToOne(), OneToOne()), static_cast<const uint8_t*>(textAddr),
                      count, offsets);
  // Without a port or text the vector is still empty here; this makes it count + 1 zeros for the
  // loop to copy.
  offsets.resize(size_t(count) + 1, 0);
  for (int16_t i = 0; i <= count; ++i) locs[i] = Clamp16(offsets[size_t(i)]);
}
