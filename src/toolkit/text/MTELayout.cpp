// The text engine's line layout: breaking the text into lines (after CRs,
// and at word breaks within the view's width when wrapping), shifting the
// line starts after an edit that adds or removes no line, the selection's
// lines, the line of a position, and measuring and drawing in chunks the
// 16-bit text calls can take.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "toolkit/text/MTEInternal.h"

namespace {

constexpr char kCR = '\r';

// Widths of single bytes during one layout: the port's measuring gives a
// byte the same width every time while the settings stay, and a layout
// measures every byte of the text.
class ByteWidths {
 public:
  ByteWidths() { widths_.fill(-1); }
  int32_t Of(char c) {
    int32_t& w = widths_[static_cast<unsigned char>(c)];
    if (w < 0) w = TextWidth(&c, 0, 1);
    return w;
  }

 private:
  std::array<int32_t, 256> widths_;
};

// The line starts of the text, with the final teLength + 1.
void BreakLines(const char* text, int32_t length, int32_t wrap, std::vector<int32_t>& table) {
  table.push_back(0);
  ByteWidths widths;
  int32_t lineStart = 0;
  int32_t width = 0;
  for (int32_t p = 0; text[p] != 0;) {
    int32_t taken = p;
    if (wrap > 0) {
      width += widths.Of(text[p]);
      if (width > wrap) {
        int32_t b = p;
        while (b > lineStart && !StdWordBreak(text, b)) --b;
        const int32_t s = b > lineStart ? b + 1 : p;
        table.push_back(s);
        lineStart = s;
        width = 0;
        // The new line's first byte is taken without its width, so every
        // line holds at least one byte however narrow the view.
        taken = s;
        if (text[taken] == 0) break;
      }
    }
    if (text[taken] == kCR) {
      table.push_back(taken + 1);
      lineStart = taken + 1;
      width = 0;
    }
    p = taken + 1;
  }
  table.push_back(length + 1);
}

// The first index i >= from with starts[i] >= pos, moved on one when the
// position sits at that line's start and belongs there.
int32_t LineIndexFrom(const MTERec& r, int32_t from, int32_t pos, int32_t* stopped) {
  const int32_t* ls = &r.lineStarts[0];
  int32_t i = static_cast<int32_t>(std::lower_bound(ls + from, ls + r.nLines + 1, pos) - ls);
  if (i > r.nLines) i = r.nLines;
  if (stopped) *stopped = i;
  if (r.caretAtStart && ls[i] == pos && i < r.nLines) ++i;
  return i;
}

}  // namespace

bool StdWordBreak(const char* text, int32_t offset) {
  const auto c = static_cast<signed char>(text[offset]);
  return c <= 32 || c > 121;
}

void MTECalText(MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TECalText(SystemTE(h));
    return;
  }
  MTERec& r0 = **h;
  const int32_t wrap = r0.crOnly ? 0 : r0.viewRect.right - r0.viewRect.left - 6;
  MTEGrafState state;
  if (wrap > 0) SetUpState(&state, h, nullptr);

  std::vector<int32_t> table;
  try {
    table.reserve(500);
    BreakLines(*(**h).hText, (**h).teLength, wrap, table);
  } catch (const std::bad_alloc&) {
    // Without room for the table the text shows as one line.
    MTEMemoryMessage();
    table.assign({0, (**h).teLength + 1});
  }
  if (wrap > 0) RestoreState(&state);

  auto entries = static_cast<int32_t>(table.size());
  if (!MTESizeLineTable(h, entries)) {
    // Keep what fits, the rest of the text in the last line: the text
    // itself stays whole.
    MTEMemoryMessage();
    entries = MTELineTableRoom(h);
    table[static_cast<size_t>(entries) - 1] = (**h).teLength + 1;
  }
  MTERec& r = **h;
  std::memcpy(MTELineStartsOf(r), table.data(), static_cast<size_t>(entries) * 4);
  r.nLines = entries - 1;

  if (r.selEnd > r.teLength) r.selEnd = r.teLength;
  if (r.selStart > r.teLength) r.selStart = r.teLength;
  r.selRect.left = r.destRect.left;
  r.selRect.right = r.viewRect.right;
  ResetSelectionRect(h);
}

void QuickMTERecalc(MTEHandle h, int32_t start, int32_t added) {
  MTERec& r = **h;
  int32_t* ls = MTELineStartsOf(r);
  int32_t* end = ls + r.nLines + 1;
  for (int32_t* p = std::upper_bound(ls, end, start); p < end; ++p) *p += added;
  if (r.selEnd > r.teLength) r.selEnd = r.teLength;
  if (r.selStart > r.teLength) r.selStart = r.teLength;
  ResetSelectionRect(h);
}

void ResetSelectionRect(MTEHandle h) {
  MTERec& r = **h;
  int32_t stopped = 1;
  const int32_t startIndex = LineIndexFrom(r, 1, r.selStart, &stopped);
  const int32_t endIndex = LineIndexFrom(r, stopped, r.selEnd, nullptr);
  r.selStartLine = startIndex - 1;
  r.selEndLine = endIndex;
  r.selRect.top = r.selStartLine * r.lineHeight + r.destRect.top;
  r.selRect.bottom = r.selEndLine * r.lineHeight + r.destRect.top;
}

int32_t MTELineOfPosition(const MTERec& rec, int32_t pos) { return LineIndexFrom(rec, 1, pos, nullptr) - 1; }

int32_t MTEFindLine(MTEHandle h, MTEPosition pos) {
  if (MTEPtr r = MTEOfFast(h)) {
    if (pos < 0) pos = 0;
    if (pos > r->teLength) pos = r->teLength;
    const int32_t* ls = MTELineStartsOf(*r);
    const int32_t n = r->nLines;
    int32_t down = n / 2;
    int32_t up = n - down;
    int32_t i = down;
    for (;;) {
      int32_t step;
      if (pos < ls[i]) {
        step = down / 2;
        up = down - step;
        i -= up;
      } else {
        step = up / 2;
        up -= step;
        i += step;
      }
      if (step == 0) return i;
      down = step;
    }
  }
  if (!h) return 0;
  const TERec& te = **SystemTE(h);
  int32_t n = te.nLines;
  // A table that leaves out the empty line after a final CR gets it back.
  if (te.teLength > 0 && (*te.hText)[te.teLength - 1] == kCR && n > 0 && te.lineStarts[n - 1] < te.teLength &&
      n < kTEMaxLines)
    ++n;
  int32_t line = 0;
  for (int32_t i = 0; i < n; ++i)
    if (te.lineStarts[i] <= pos) line = i;
  return line;
}

int32_t MTETextWidth(const char* text, int32_t count) {
  int32_t width = 0;
  while (count > 0) {
    const int32_t n = count < kMTEChunk ? count : kMTEChunk;
    width += TextWidth(text, 0, static_cast<int16_t>(n));
    text += n;
    count -= n;
  }
  return width;
}

void MTEDrawText(const char* text, int32_t count, int32_t x, int32_t v, int32_t leftLimit, int32_t rightLimit) {
  // What lies wholly left of the area is measured, not drawn; a little
  // room is left for glyphs that overhang their advance.
  leftLimit -= 16;
  while (count > kMTEChunk) {
    const int32_t w = TextWidth(text, 0, kMTEChunk);
    if (x + w >= leftLimit) break;
    x += w;
    text += kMTEChunk;
    count -= kMTEChunk;
  }
  while (count > 0 && x < leftLimit) {
    const int32_t w = TextWidth(text, 0, 1);
    if (x + w >= leftLimit) break;
    x += w;
    ++text;
    --count;
  }
  MoveTo(MTEPin(x), MTEPin(v));
  while (count > 0) {
    Point pen;
    GetPen(&pen);
    if (pen.h > rightLimit) return;
    int32_t n = count < kMTEChunk ? count : kMTEChunk;
    // A piece that would take the pen off the plane is cut down; what
    // cannot be drawn inside it is never visible.
    while (n > 0 && pen.h + TextWidth(text, 0, static_cast<int16_t>(n)) > 32767) n /= 2;
    if (n == 0) return;
    DrawText(text, 0, static_cast<int16_t>(n));
    text += n;
    count -= n;
  }
}

int32_t MTEWidthBefore(MTERec& rec, int32_t line, int32_t pos) {
  const int32_t start = MTELineStartsOf(rec)[line];
  if (pos <= start) return 0;
  return MTETextWidth(*rec.hText + start, pos - start);
}
