// Clicks in the text engine: the offset under a point, single clicks and
// drags, double clicks (words) and triple clicks (CR-ended paragraphs),
// shift-clicks that grow the selection, and the click state shared by all
// records.
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "toolkit/text/MTEInternal.h"

MTEClickState mteClickState{0, false, false};

namespace {

constexpr char kCR = '\r';

void CalcClickLocation(Point pt, MTEHandle h, int32_t* offset) {
  const int32_t lh = (**h).lineHeight;
  const int32_t line = lh > 0 ? (pt.v - (**h).destRect.top) / lh : 0;
  if (line < 0) {
    *offset = 0;
    return;
  }
  if (line >= (**h).nLines) {
    *offset = (**h).teLength;
    return;
  }
  MTEGrafState state;
  SetUpState(&state, h, nullptr);
  MTERec& r = **h;
  const int32_t* ls = MTELineStartsOf(r);
  const char* text = *r.hText + ls[line];
  const int32_t count = ls[line + 1] - ls[line];
  int32_t x = pt.h - r.destRect.left + CharWidth('a') / 2;
  if (x < MTETextWidth(text, count)) {
    // The most characters from the line's start narrower than x.
    int32_t k = 0;
    for (int32_t step = count / 2; step > 0;) {
      const int32_t w = k + step <= count ? MTETextWidth(text + k, step) : x;
      if (w < x) {
        k += step;
        x -= w;
      } else {
        step /= 2;
      }
    }
    *offset = ls[line] + k;
  } else {
    // Beyond the line's end: before its CR, else at the next line's start.
    const int32_t lastByte = ls[line + 1] - 1;
    *offset = (*r.hText)[lastByte] == kCR ? lastByte : ls[line + 1];
  }
  RestoreState(&state);
}

void SetClickLocation(Point pt, MTEHandle h) {
  int32_t offset = 0;
  CalcClickLocation(pt, h, &offset);
  (**h).clickLoc = offset;
}

void CheckForTripleClick() {
  const UInt32 now = TickCount();
  const UInt32 d = now - mteClickState.lastTime;
  const UInt32 interval = GetDblTime();
  mteClickState.tripleClick = mteClickState.lastDoubleClick && d < interval;
  mteClickState.lastDoubleClick = d < interval;
  mteClickState.lastTime = now;
}

// A word ends at a word break; a triple click's paragraph only at a CR.
bool IsBound(const char* text, int32_t pos) {
  return mteClickState.tripleClick ? text[pos] == kCR : StdWordBreak(text, pos);
}

int32_t findWordStart(MTEHandle h) {
  const MTERec& r = **h;
  const char* text = *r.hText;
  int32_t pos = r.clickLoc - 1;
  if (pos > r.teLength) pos = r.teLength;
  for (; pos >= 0; --pos)
    if (IsBound(text, pos)) return pos + 1;
  return 0;
}

int32_t findWordEnd(MTEHandle h) {
  const MTERec& r = **h;
  const char* text = *r.hText;
  int32_t pos = r.clickLoc < 0 ? 0 : r.clickLoc;
  while (pos < r.teLength && !IsBound(text, pos)) ++pos;
  // The paragraph takes its CR along.
  if (mteClickState.tripleClick && pos < r.teLength) ++pos;
  return pos;
}

// Shows a change of the selection at once while the button is held.
void FlushDuringDrag(MTEHandle h) {
  GrafPtr port = (**h).inPort;
  if (!port) return;
  QDFlushPortBuffer(port, port->clipRgn);
  PresentDrawn();
}

// One pass of a click's loop: false when the button went up or the click
// loop ended the click; otherwise *moved tells whether clickLoc may have
// changed (the mouse moved, or it lies outside the view where the click
// loop scrolls).
bool NextDragPoint(MTEHandle h, Point* last, bool* moved) {
  if (!StillDown()) return false;
  if ((**h).clikLoop && !(**h).clikLoop(SystemTE(h))) return false;
  Point m;
  GetMouse(&m);
  *moved = !(EqualPt(m, *last) && PtInRect(m, &(**h).viewRect));
  *last = m;
  return true;
}

void DoDoubleClick(Point pt, MTEHandle h) {
  const int32_t ws = findWordStart(h);
  const int32_t we = findWordEnd(h);
  MTESetSelect(ws, we, h);
  Point last = pt;
  bool moved = false;
  while (NextDragPoint(h, &last, &moved)) {
    if (!moved) continue;
    const int32_t before = (**h).clickLoc;
    SetClickLocation(last, h);
    if ((**h).clickLoc == before) continue;
    const int32_t s = findWordStart(h);
    const int32_t e = findWordEnd(h);
    MTESetSelect(s < ws ? s : ws, e > we ? e : we, h);
    FlushDuringDrag(h);
  }
}

void TrackMTEClick(Point pt, Boolean extend, MTEHandle h) {
  const int32_t loc = (**h).clickLoc;
  const int32_t anchorStart = extend ? (**h).selStart : loc;
  const int32_t anchorEnd = extend ? (**h).selEnd : loc;
  MTESetSelect(loc < anchorStart ? loc : anchorStart, loc > anchorEnd ? loc : anchorEnd, h);
  Point last = pt;
  bool moved = false;
  while (NextDragPoint(h, &last, &moved)) {
    if (!moved) continue;
    const int32_t before = (**h).clickLoc;
    SetClickLocation(last, h);
    const int32_t now = (**h).clickLoc;
    if (now == before) continue;
    MTESetSelect(now < anchorStart ? now : anchorStart, now > anchorEnd ? now : anchorEnd, h);
    FlushDuringDrag(h);
  }
}

}  // namespace

void MTEClick(Point pt, Boolean extend, MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TEClick(pt, extend, SystemTE(h));
    return;
  }
  if (!PtInRect(pt, &(**h).viewRect)) return;
  // The mouse is read in the record's port.
  PortSwitch port((**h).inPort);
  SetClickLocation(pt, h);
  const UInt32 t = TickCount();
  CheckForTripleClick();
  // A double click is told by time alone, wherever the second click lands.
  if (t - (**h).clickTime < GetDblTime())
    DoDoubleClick(pt, h);
  else
    TrackMTEClick(pt, extend, h);
  (**h).clickTime = t;
}
