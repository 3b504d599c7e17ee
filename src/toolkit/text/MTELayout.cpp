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

// The start of the line after the one starting at `s`, or -1 when the
// text (its first NUL) ends within it. `wrapped` says whether the line
// began at a wrap, whose first byte is taken without its width so that
// every line holds at least one byte however narrow the view; it is set
// for the next line.
int32_t NextLineStart(const char* text, int32_t wrap, ByteWidths& widths, int32_t s, bool& wrapped) {
  int32_t p = s;
  if (wrapped) {
    if (text[s] == 0) return -1;
    if (text[s] == kCR) {
      wrapped = false;
      return s + 1;
    }
    p = s + 1;
  }
  int32_t width = 0;
  for (; text[p] != 0; ++p) {
    if (wrap > 0) {
      width += widths.Of(text[p]);
      if (width > wrap) {
        int32_t b = p;
        while (b > s && !StdWordBreak(text, b)) --b;
        wrapped = true;
        return b > s ? b + 1 : p;
      }
    }
    if (text[p] == kCR) {
      wrapped = false;
      return p + 1;
    }
  }
  return -1;
}

// The line starts of the text, with the final teLength + 1.
void BreakLines(const char* text, int32_t length, int32_t wrap, std::vector<int32_t>& table) {
  ByteWidths widths;
  bool wrapped = false;
  for (int32_t s = 0; s >= 0; s = NextLineStart(text, wrap, widths, s, wrapped)) table.push_back(s);
  table.push_back(length + 1);
}

// The wrapping width of the record's view, 0 in CR-only mode.
int32_t WrapWidth(const MTERec& r) {
  return r.crOnly ? 0 : std::max(0, r.viewRect.right - r.viewRect.left - 6);
}

// Whether the line table was laid out whole with the settings in force.
bool LaidOutAsNow(const MTERec& r, int32_t wrap) {
  return r.laidWrap == wrap && (wrap == 0 || (r.laidFont == r.txFont && r.laidSize == r.txSize &&
                                              r.laidFace == r.txFace));
}

// The selection cut back to the text and its band, after a layout.
void FinishLayout(MTEHandle h) {
  MTERec& r = **h;
  if (r.selEnd > r.teLength) r.selEnd = r.teLength;
  if (r.selStart > r.teLength) r.selStart = r.teLength;
  r.selRect.left = r.destRect.left;
  r.selRect.right = r.viewRect.right;
  ResetSelectionRect(h);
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
  const int32_t wrap = WrapWidth(**h);
  MTEGrafState state;
  if (wrap > 0) SetUpState(&state, h, nullptr);

  bool whole = true;
  std::vector<int32_t> table;
  try {
    table.reserve(500);
    BreakLines(*(**h).hText, (**h).teLength, wrap, table);
  } catch (const std::bad_alloc&) {
    // Without room for the table the text shows as one line.
    MTEMemoryMessage();
    table.assign({0, (**h).teLength + 1});
    whole = false;
  }
  if (wrap > 0) RestoreState(&state);

  auto entries = static_cast<int32_t>(table.size());
  if (!MTESizeLineTable(h, entries)) {
    // Keep what fits, the rest of the text in the last line: the text
    // itself stays whole.
    MTEMemoryMessage();
    entries = MTELineTableRoom(h);
    table[static_cast<size_t>(entries) - 1] = (**h).teLength + 1;
    whole = false;
  }
  MTERec& r = **h;
  std::memcpy(MTELineStartsOf(r), table.data(), static_cast<size_t>(entries) * 4);
  r.nLines = entries - 1;
  r.laidWrap = whole ? wrap : -1;
  r.laidFont = r.txFont;
  r.laidSize = r.txSize;
  r.laidFace = r.txFace;
  FinishLayout(h);
}

MTERelaid MTERelayout(MTEHandle h, int32_t at, int32_t removed, int32_t inserted) {
  const int32_t wrap = WrapWidth(**h);
  MTERelaid whole{0, -1, true};
  if (!LaidOutAsNow(**h, wrap)) {
    MTECalText(h);
    return whole;
  }
  MTEGrafState state;
  if (wrap > 0) SetUpState(&state, h, nullptr);
  ByteWidths widths;
  // While a CR adds no width, a line start after a CR is one that no wrap
  // made (but for the pairs below), so a scan can start and stop at a kept
  // line knowing how that line began.
  const bool crHasNoWidth = wrap == 0 || widths.Of(kCR) == 0;

  static std::vector<int32_t> fresh;  // kept: typing allocates nothing
  fresh.clear();
  const int32_t delta = inserted - removed;
  int32_t first = 0;
  int32_t meet = -1;  // the old index where the new breaks meet the old ones
  bool failed = !crHasNoWidth;
  if (!failed) {
    const MTERec& r = **h;
    const int32_t* ls = &r.lineStarts[0];
    const int32_t n = r.nLines;
    const char* text = *r.hText;
    // A line's break can rest on bytes up to the start of the line after
    // next, so the scan starts a line before the last one that starts
    // before the edit.
    const auto before = static_cast<int32_t>(std::lower_bound(ls, ls + n + 1, at) - ls) - 1;
    first = before > 1 ? before - 1 : 0;
    // A byte wider than the view makes an empty line and a wrapped one at
    // the same place; the scan starts at the first of them.
    while (first > 0 && ls[first - 1] == ls[first]) --first;
    // Old starts past this one read only bytes the edit left.
    const int32_t keptFrom = at + removed + 1;
    int32_t k = static_cast<int32_t>(std::lower_bound(ls, ls + n, keptFrom) - ls);
    int32_t s = ls[first];
    bool wrapped = s > 0 && text[s - 1] != kCR;
    try {
      for (;;) {
        s = NextLineStart(text, wrap, widths, s, wrapped);
        if (s < 0) break;
        // The second of such a pair is no place to meet: its kind is not
        // the one its place implies.
        if (s >= at + inserted + 1 && !(wrapped && text[s - 1] == kCR)) {
          const int32_t old = s - delta;
          while (k < n && ls[k] < old) ++k;
          if (k < n && ls[k] == old) {
            meet = k;
            break;
          }
        }
        fresh.push_back(s);
      }
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  }
  if (wrap > 0) RestoreState(&state);
  if (failed) {
    MTECalText(h);
    return whole;
  }

  // The table: the kept head up to `first`, the new starts, then the kept
  // tail from `meet` shifted by the edit (or just the end).
  const int32_t oldEntries = (**h).nLines + 1;
  const int32_t tailFrom = meet >= 0 ? meet : oldEntries - 1;
  const int32_t tailCount = oldEntries - tailFrom;
  const int32_t tailTo = first + 1 + static_cast<int32_t>(fresh.size());
  const int32_t entries = tailTo + tailCount;
  if (entries > oldEntries && !MTESizeLineTable(h, entries)) {
    MTECalText(h);
    return whole;
  }
  {
    MTERec& r = **h;
    int32_t* ls = MTELineStartsOf(r);
    if (tailTo != tailFrom) std::memmove(ls + tailTo, ls + tailFrom, static_cast<size_t>(tailCount) * 4);
    std::copy(fresh.begin(), fresh.end(), ls + first + 1);
    if (meet >= 0) {
      for (int32_t i = tailTo; i < entries; ++i) ls[i] += delta;
    } else {
      ls[entries - 1] = r.teLength + 1;
    }
    r.nLines = entries - 1;
  }
  if (entries < oldEntries) MTESizeLineTable(h, entries);  // a block that cannot shrink stays larger
  // A large paste's starts are not held on to.
  if (fresh.capacity() > 65536) std::vector<int32_t>().swap(fresh);
  FinishLayout(h);
  return MTERelaid{first, tailTo, entries == oldEntries};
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
