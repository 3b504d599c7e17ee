// The text engine's selection on the screen: the caret (an XOR line) and
// the highlight (inverted bands), changing the selection with the least
// drawing, activation and the caret's blink.
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/time/Clock.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/text/MTEInternal.h"

namespace {

// The selection's band cut to the view; empty when none of it shows.
Rect BoxInView(const MTERec& r) {
  Rect box, cut{0, 0, 0, 0};
  if (LongToShortBox(&box, &r.selRect) && SectRect(&box, &r.viewRect, &cut)) return cut;
  return Rect{0, 0, 0, 0};
}

// The band and line numbers that drawing reads come from ResetSelectionRect, so both ends are
// stored before it runs.
void Select(MTEHandle h, int32_t start, int32_t end) {
  (**h).selStart = start;
  (**h).selEnd = end;
  ResetSelectionRect(h);
}

// Inverts the highlight of [start, end) within the view.
void InvertRange(MTEHandle h, int32_t start, int32_t end) {
  // The range stays behind as the record's selection, so the caller has to call Select with the
  // real one afterwards.
  Select(h, start, end);
  DrawCaretOrHiliteText(&(**h).viewRect, h, 0);
}

// Inverts the bands of the selected lines that meet `clip`.
void InvertBands(MTEHandle h, const Rect& clip) {
  MTERec& r = **h;
  const int32_t lh = r.lineHeight;
  if (lh <= 0) return;
  // Only the bands that can show: a selection may hold many thousand lines.
  const int64_t fromTop = static_cast<int64_t>(clip.top) - r.selRect.top;
  const int64_t toBottom = static_cast<int64_t>(clip.bottom) - 1 - r.selRect.top;
  if (toBottom < 0) return;
  int64_t first = r.selStartLine + (fromTop > 0 ? fromTop / lh : 0);
  int64_t last = r.selEndLine - 1;
  if (r.selStartLine + toBottom / lh < last) last = r.selStartLine + toBottom / lh;
  if (first > last) return;
  const int32_t* ls = MTELineStartsOf(r);
  for (auto k = static_cast<int32_t>(first); k <= last; ++k) {
    const int32_t top = r.selRect.top + (k - r.selStartLine) * lh;
    const int32_t from = k == r.selStartLine ? r.selStart : ls[k];
    const int32_t left = r.selRect.left + (k == r.selStartLine ? MTEWidthBefore(r, k, r.selStart) : 0);
    int32_t right = 32767;
    // A line selected past its last character is inverted to the far right, where the clip cuts
    // it. The last table entry is teLength + 1, so a selection ending at the end of the text stops
    // after its last character: with 5 bytes on one line, 5 is less than 6.
    if (r.selEnd < ls[k + 1]) right = left + MTETextWidth(*(**h).hText + from, r.selEnd - from);
    const Rect band{MTEPin(top), MTEPin(left), MTEPin(top + lh), MTEPin(right)};
    SelectBox(&band);
  }
}

}  // namespace

void DrawCaretOrHiliteText(const Rect* area, MTEHandle h, short invertCaret) {
  MTERec& r = **h;
  if (!r.active) return;
  Rect box, clip;
  if (!LongToShortBox(&box, &r.selRect)) return;
  if (!SectRect(&box, area ? area : &r.viewRect, &clip)) return;
  MTEGrafState state;
  SetUpState(&state, h, &clip);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  if (r.selStart == r.selEnd) {
    // XOR drawing makes a second call erase the first. A nonzero invertCaret forces the line even
    // when caretState is 0, which is how a shown caret is taken away.
    if ((**h).caretState || invertCaret) {
      const int32_t x = (**h).selRect.left + MTEWidthBefore(**h, (**h).selStartLine, (**h).selStart);
      PenMode(patXor);
      MoveTo(MTEPin(x), MTEPin((**h).selRect.top));
      // The pen covers both end points, so height 12 needs a move of 11.
      Line(0, static_cast<int16_t>((**h).lineHeight - 1));
      PenMode(patCopy);
    }
  } else {
    InvertBands(h, clip);
  }
  SetPenState(&pen);
  RestoreState(&state);
}

void MTESetSelect(int32_t start, int32_t end, MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TESetSelect(start, end, SystemTE(h));
    return;
  }
  const int32_t length = (**h).teLength;
  // Start is settled first and the end is then raised to it: with 30 bytes, 50 and 10 both become
  // 30.
  if (start < 0) start = 0;
  if (start > length) start = length;
  if (end < start) end = start;
  if (end > length) end = length;

  const int32_t oldStart = (**h).selStart;
  const int32_t oldEnd = (**h).selEnd;
  if (!(**h).active) {
    Select(h, start, end);
  } else if (oldStart == oldEnd || start == end) {
    const Rect oldBox = BoxInView(**h);
    Select(h, start, end);
    const Rect newBox = BoxInView(**h);
    if (!EmptyRect(&oldBox)) {
      Rect both = oldBox;
      if (!EmptyRect(&newBox)) UnionRect(&oldBox, &newBox, &both);
      PortSwitch port((**h).inPort);
      BeginWindowRedraw(&both, 1);
      // The old caret goes only when it showed; an old highlight is
      // inverted back.
      Select(h, oldStart, oldEnd);
      const short wasShown = (**h).caretState;
      (**h).caretState = 0;
      DrawCaretOrHiliteText(nullptr, h, wasShown);
      Select(h, start, end);
      (**h).caretState = 1;
      DrawCaretOrHiliteText(nullptr, h, 0);
      EndWindowRedraw(0);
    } else if (!EmptyRect(&newBox)) {
      (**h).caretState = 1;
      DrawCaretOrHiliteText(nullptr, h, 0);
    }
  } else {
    if (oldStart < end && start < oldEnd) {
      // Only the differences are inverted: going from 10-20 to 15-30, the range 10-15 loses its
      // highlight and 20-30 gains one. Ranges that merely touch, such as 10-20 and 20-30, take the
      // other branch.
      if (oldStart != start) InvertRange(h, oldStart < start ? oldStart : start, oldStart < start ? start : oldStart);
      if (oldEnd != end) InvertRange(h, oldEnd < end ? oldEnd : end, oldEnd < end ? end : oldEnd);
    } else {
      InvertRange(h, oldStart, oldEnd);
      InvertRange(h, start, end);
    }
    Select(h, start, end);
  }
  (**h).caretAtStart = 1;
}

void DoMTEActivate(MTEHandle h, short active) {
  // Reduced to 0 or 1 so that any nonzero value matches a stored 1.
  active = active ? 1 : 0;
  if ((**h).active == active) return;
  (**h).active = active;
  Rect box;
  // The flag is already changed, so drawing from here sees the new state.
  if (LongToShortBox(&box, &(**h).selRect)) MTEUpdate(&box, h);
}

void MTEActivate(MTEHandle h) {
  if (HandleIsMTE(reinterpret_cast<Handle>(h)))
    DoMTEActivate(h, 1);
  else if (h)
    TEActivate(SystemTE(h));
}

void MTEDeactivate(MTEHandle h) {
  if (HandleIsMTE(reinterpret_cast<Handle>(h)))
    DoMTEActivate(h, 0);
  else if (h)
    TEDeactivate(SystemTE(h));
}

void MTEIdle(MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TEIdle(SystemTE(h));
    return;
  }
  const UInt32 now = TickCount();
  // The unsigned difference stays right when the tick count wraps past its top.
  if (now - static_cast<UInt32>((**h).caretTime) <= GetCaretTime()) return;
  (**h).caretTime = static_cast<int32_t>(now);
  (**h).caretState = (**h).caretState ? 0 : 1;
  // invertCaret is 1 because caretState may just have become 0, and the line still has to be drawn
  // once more to vanish.
  if ((**h).selStart == (**h).selEnd) DrawCaretOrHiliteText(nullptr, h, 1);
}
