// Laying text out in lines (wrapped to the destination's width or broken
// only at CRs), line heights, and the geometry between offsets and points.
#include <algorithm>
#include <cctype>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/textedit/TEInternal.h"

using namespace te_detail;

namespace {

// Whether a line may break after this byte when wrapping.
bool BreaksLine(const TERec& te, int32_t pos) {
  // An installed hook replaces the built-in rule entirely; a true answer allows a break after this
  // byte.
  if (te.wordBreak) return te.wordBreak(*te.hText, static_cast<int16_t>(pos));
  // Without a hook, the space and every byte below it allow a break, so a tab does too.
  return static_cast<unsigned char>((*te.hText)[pos]) <= ' ';
}

// The largest ascent and the largest part below the baseline are taken separately, so a line can
// be taller than any one of its styles. Heights 12 and 14 with ascents 9 and 8 give 9 above and 6
// below, a line of 15.
void LineMetricsOf(TERec& te, int32_t s, int32_t e, int16_t* height, int16_t* ascent) {
  int16_t asc = 0, below = 0;
  auto take = [&](const TextStyle& st) {
    int16_t h, a;
    StyleMetrics(st, &h, &a);
    asc = std::max(asc, a);
    below = std::max<int16_t>(below, static_cast<int16_t>(h - a));
  };
  // An empty line has no bytes to measure, so it borrows the style of the byte before it, or of
  // the text's start.
  if (s == e)
    take(StyleAt(te, s > 0 ? s - 1 : 0));
  else
    ForEachStyleSpan(te, s, e, [&](int32_t, int32_t, const TextStyle& st) { take(st); });
  *height = static_cast<int16_t>(asc + below);
  *ascent = asc;
}

}  // namespace


bool te_detail::IsWordByte(const TERec& te, int32_t pos) {
  if (pos < 0 || pos >= te.teLength) return false;
  // The same hook serves both questions: a byte that allows a break is not part of a word.
  if (te.wordBreak) return !te.wordBreak(*te.hText, static_cast<int16_t>(pos));
  // Without a hook this is narrower than the line-break test: punctuation is no word byte, yet a
  // line may not break after it. Bytes from 0x80 up count as word bytes.
  auto c = static_cast<unsigned char>((*te.hText)[pos]);
  return std::isalnum(c) || c == '_' || c >= 0x80;
}

TextStyle te_detail::RecordStyle(TERec& te) {
  TextStyle st{te.txFont, te.txFace, te.txSize, {0, 0, 0}};
  if (te.inPort) st.tsColor = PortForeRGB(te.inPort);
  return st;
}

void te_detail::UseStyle(const TextStyle& style, bool withColor) {
  TextFont(style.tsFont);
  TextFace(style.tsFace);
  TextSize(style.tsSize);
  if (withColor) RGBForeColor(&style.tsColor);
}

void te_detail::StyleMetrics(const TextStyle& style, int16_t* height, int16_t* ascent) {
  GrafPtr port = GetQDGlobalsThePort();
  if (!port) {
    *height = *ascent = 0;
    return;
  }
  // Only font, size and face are saved, because UseStyle without colour changes nothing else.
  // Callers can therefore measure in the middle of drawing.
  int16_t f = port->txFont, sz = port->txSize;
  Style face = port->txFace;
  UseStyle(style, false);
  FontInfo fi;
  GetFontInfo(&fi);
  *height = static_cast<int16_t>(fi.ascent + fi.descent + fi.leading);
  *ascent = fi.ascent;
  TextFont(f);
  TextFace(face);
  TextSize(sz);
}

te_detail::PortScope::PortScope(TERec& te, const Rect* clip) {
  GetPort(&savedPort_);
  GrafPtr port = te.inPort ? te.inPort : savedPort_;
  SetPort(port);
  font_ = port->txFont;
  face_ = port->txFace;
  size_ = port->txSize;
  mode_ = port->txMode;
  GetForeColor(&fore_);
  // A plain record's settings hold for the whole scope. A styled record's are set span by span by
  // the code that measures or draws.
  if (!te.styles) {
    UseStyle(RecordStyle(te), false);
    TextMode(te.txMode);
  }
  if (clip) {
    savedClip_ = NewRgn();
    RgnHandle r = NewRgn();
    if (savedClip_ && r) {
      GetClip(savedClip_);
      // The new clip is cut to the one already set, so drawing in this scope cannot reach outside
      // the caller's clip.
      RectRgn(r, clip);
      SectRgn(r, savedClip_, r);
      SetClip(r);
    }
    if (r) DisposeRgn(r);
  }
}

te_detail::PortScope::~PortScope() {
  if (savedClip_) {
    SetClip(savedClip_);
    DisposeRgn(savedClip_);
  }
  // These calls act on the current port, so they must come before SetPort goes back to the saved
  // one.
  TextFont(font_);
  TextFace(face_);
  TextSize(size_);
  TextMode(mode_);
  RGBForeColor(&fore_);
  SetPort(savedPort_);
}

// Fills each line in one pass and goes back to the last allowed break when a byte does not fit.
// With a width of 50 and 10 per byte, "abc defg" overflows at the "e"; the break after the blank
// gives starts 0 and 4, and the length 8 closes the table.
void te_detail::Layout(TERec& te) {
  PortScope scope(te);
  const int32_t n = te.teLength;
  const int32_t width = te.destRect.right - te.destRect.left;
  std::vector<int16_t> starts{0};
  int32_t lineStart = 0, x = 0, lastBreak = -1;
  auto newLine = [&](int32_t pos) {
    // Past the table's size the rest of the text stays on the last line.
    if (static_cast<int>(starts.size()) < kTEMaxLines) starts.push_back(static_cast<int16_t>(pos));
    lineStart = pos;
    x = 0;
    lastBreak = -1;
  };
  int run = -1;
  // Zero makes the first byte look up its run; after that the style changes only where a run ends.
  int32_t runEnd = 0;
  for (int32_t i = 0; i < n;) {
    if (te.styles && i >= runEnd) {
      run = RunIndexAt(*te.styles, i);
      const auto& runs = te.styles->runs;
      runEnd = run + 1 < static_cast<int>(runs.size()) ? runs[run + 1].start : n;
      UseStyle(runs[run].style, false);
    }
    const auto c = static_cast<unsigned char>((*te.hText)[i]);
    // The CR stays on the line it ends. A text ending in a CR thus gets one more, empty line
    // starting at the text's length.
    if (c == '\r') {
      newLine(++i);
      continue;
    }
    int32_t w = CharWidth(c);
    // At least one byte goes on each line, however narrow the width, or the loop would not
    // advance. A space never wraps; it hangs over the margin.
    if (!te.crOnly && i > lineStart && x + w > width && c != ' ' &&
        static_cast<int>(starts.size()) < kTEMaxLines) {
      // A word longer than the line has no break to go back to and is cut before the byte that did
      // not fit.
      int32_t brk = lastBreak > lineStart ? lastBreak : i;
      newLine(brk);
      if (brk < i) {
        i = brk;
        // Going back may land in an earlier run, so its style has to be looked up again before
        // measuring.
        if (te.styles) runEnd = 0;
      }
      continue;
    }
    x += w;
    if (BreaksLine(te, i)) lastBreak = i + 1;
    ++i;
  }
  te.nLines = static_cast<int16_t>(starts.size());
  std::copy(starts.begin(), starts.end(), te.lineStarts);
  // The extra entry lets the last line's end be read as lineStarts[line + 1], like any other
  // line's.
  te.lineStarts[te.nLines] = static_cast<int16_t>(n);

  if (te.styles) {
    TEStyleRec& s = *te.styles;
    s.lineHeights.assign(te.nLines, 0);
    s.lineAscents.assign(te.nLines, 0);
    s.lineTops.assign(te.nLines + 1, 0);
    for (int L = 0; L < te.nLines; ++L) {
      LineMetricsOf(te, te.lineStarts[L], te.lineStarts[L + 1], &s.lineHeights[L],
                    &s.lineAscents[L]);
      s.lineTops[L + 1] = s.lineTops[L] + s.lineHeights[L];
    }
    // A styled record has no single height; LineHeightOf and LineAscentOf read the tables per line
    // instead.
    te.lineHeight = -1;
    te.fontAscent = -1;
  } else {
    FontInfo fi;
    GetFontInfo(&fi);
    te.lineHeight = static_cast<int16_t>(fi.ascent + fi.descent + fi.leading);
    te.fontAscent = fi.ascent;
  }
  // The text may have become shorter than the old selection; the end is held at or after the
  // start.
  te.selStart = static_cast<int16_t>(std::clamp<int32_t>(te.selStart, 0, n));
  te.selEnd = static_cast<int16_t>(std::clamp<int32_t>(te.selEnd, te.selStart, n));
}

int16_t te_detail::LineHeightOf(const TERec& te, int line) {
  if (!te.styles) return te.lineHeight;
  if (te.styles->lineHeights.empty()) return 0;
  return te.styles->lineHeights[std::clamp(line, 0, te.nLines - 1)];
}

int16_t te_detail::LineAscentOf(const TERec& te, int line) {
  if (!te.styles) return te.fontAscent;
  if (te.styles->lineAscents.empty()) return 0;
  return te.styles->lineAscents[std::clamp(line, 0, te.nLines - 1)];
}

int32_t te_detail::LineTop(const TERec& te, int line) {
  // The line count itself is a valid argument and gives the bottom of the last line, which
  // TextHeight relies on.
  line = std::clamp(line, 0, static_cast<int>(te.nLines));
  if (!te.styles) return te.destRect.top + line * te.lineHeight;
  const auto& tops = te.styles->lineTops;
  return te.destRect.top + (tops.empty() ? 0 : tops[line]);
}

int32_t te_detail::TextHeight(const TERec& te) { return LineTop(te, te.nLines) - te.destRect.top; }

int te_detail::LineOf(const TERec& te, int32_t pos, bool atEnd) {
  const int16_t* begin = te.lineStarts;
  const int16_t* end = te.lineStarts + te.nLines;
  int line = static_cast<int>(std::upper_bound(begin, end, pos) - begin) - 1;
  line = std::clamp(line, 0, te.nLines - 1);
  // After a CR the position belongs to the new line alone, so `atEnd` does not apply there.
  if (atEnd && line > 0 && te.lineStarts[line] == pos && (*te.hText)[pos - 1] != '\r') --line;
  return line;
}

int32_t te_detail::MeasureSpan(TERec& te, int32_t a, int32_t b) {
  int32_t w = 0;
  ForEachStyleSpan(te, a, b, [&](int32_t from, int32_t to, const TextStyle& st) {
    // A plain record relies on the settings PortScope made, so the caller must have one open.
    if (te.styles) UseStyle(st, false);
    w += TextWidth(*te.hText, static_cast<int16_t>(from), static_cast<int16_t>(to - from));
  });
  return w;
}

int32_t te_detail::LineLeft(TERec& te, int line) {
  if (te.just == teFlushLeft || te.just == teFlushDefault) return te.destRect.left;
  int32_t s = te.lineStarts[line], e = te.lineStarts[line + 1];
  // Trailing blanks and the CR hang beyond the margin.
  while (e > s && static_cast<unsigned char>((*te.hText)[e - 1]) <= ' ') --e;
  int32_t w = MeasureSpan(te, s, e);
  int32_t width = te.destRect.right - te.destRect.left;
  // Text wider than the destination gives a negative half, and the line then starts left of it.
  if (te.just == teCenter) return te.destRect.left + (width - w) / 2;
  return te.destRect.right - w;
}

int32_t te_detail::CaretH(TERec& te, int32_t pos, int line) {
  return LineLeft(te, line) + MeasureSpan(te, te.lineStarts[line], pos);
}

int16_t te_detail::OffsetOfPoint(TERec& te, Point pt, bool* afterEnd) {
  if (afterEnd) *afterEnd = false;
  int line = te.nLines - 1;
  // A point above the text falls on the first line, and one below it on the last.
  for (int L = 0; L < te.nLines; ++L)
    if (pt.v < LineTop(te, L + 1)) {
      line = L;
      break;
    }
  int32_t s = te.lineStarts[line], e = te.lineStarts[line + 1];
  bool endsInCR = e > s && (*te.hText)[e - 1] == '\r';
  // The CR is left out, so a point past the line's end gives the offset before the CR, not the
  // next line's start.
  int32_t last = endsInCR ? e - 1 : e;
  int32_t x = LineLeft(te, line);
  int32_t found = last;
  bool done = false;
  ForEachStyleSpan(te, s, last, [&](int32_t from, int32_t to, const TextStyle& st) {
    // The span walk cannot be stopped from inside, so the spans after the hit are skipped here.
    if (done) return;
    if (te.styles) UseStyle(st, false);
    for (int32_t i = from; i < to; ++i) {
      int32_t w = CharWidth(static_cast<unsigned char>((*te.hText)[i]));
      // The nearer edge of the character wins: for a width of 7, the first 4 pixels give the
      // offset before it and the other 3 go on to the next.
      if (pt.h < x + (w + 1) / 2) {
        found = i;
        done = true;
        return;
      }
      x += w;
    }
  });
  // This offset is also the next line's start; the flag tells the caller that the point was on
  // this line.
  if (!done && afterEnd && !endsInCR && line < te.nLines - 1) *afterEnd = true;
  return static_cast<int16_t>(found);
}

void TECalText(TEHandle te) {
  if (!te) return;
  Layout(**te);
}

int16_t TEGetOffset(Point pt, TEHandle te) {
  if (!te) return 0;
  PortScope scope(**te);
  return OffsetOfPoint(**te, pt, nullptr);
}

Point TEGetPoint(int16_t offset, TEHandle te) {
  Point p;
  if (!te) return p;
  TERec& r = **te;
  PortScope scope(r);
  int32_t pos = std::clamp<int32_t>(offset, 0, r.teLength);
  int line = LineOf(r, pos);
  p.h = static_cast<int16_t>(CaretH(r, pos, line));
  // The point lies at the bottom of the line, which is the top of the next.
  p.v = static_cast<int16_t>(LineTop(r, line + 1));
  return p;
}

int32_t TEGetHeight(int32_t endLine, int32_t startLine, TEHandle te) {
  if (!te) return 0;
  TERec& r = **te;
  if (startLine > endLine) std::swap(startLine, endLine);
  startLine = std::clamp<int32_t>(startLine, 1, r.nLines);
  endLine = std::clamp<int32_t>(endLine, 1, r.nLines);
  return LineTop(r, endLine) - LineTop(r, startLine - 1);
}
