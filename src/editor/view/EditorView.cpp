// The view, scroll bars, paging, resizing and redrawing of editor windows
// (see the header). All arithmetic counts in 12-pixel lines.
#include "editor/view/EditorView.h"

#include <algorithm>

#include "editor/keys/EditorKeys.h"
#include "editor/text/EditorLines.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/Cursors.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Region.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {
int32_t TopLine(MTEHandle te) {
  Rect view;
  MTEGetView(&view, te);
  MTERect dest;
  MTEGetDest(&dest, te);
  return (view.top - dest.top) / kEditorLine;
}

int16_t Width(WindowPtr wind) { return static_cast<int16_t>(wind->portRect.right - wind->portRect.left); }
int16_t Height(WindowPtr wind) { return static_cast<int16_t>(wind->portRect.bottom - wind->portRect.top); }

// The window of a scroll bar, when it is an editor window's.
WindowPtr OwnerOf(ControlHandle cntrl) { return cntrl ? GetControlOwner(cntrl) : nullptr; }

// Draws what is still waiting before a scroll. Scrolling moves the pixels on screen, and a part
// not yet drawn would be carried along to a place the update region does not cover.
void DrawPendingUpdate(WindowPtr wind) {
  RgnHandle pending = NewRgn();
  if (!pending) return;
  GetWindowRegion(wind, kWindowUpdateRgn, pending);
  const bool any = !EmptyRgn(pending);
  DisposeRgn(pending);
  if (!any) return;
  BeginUpdate(wind);
  UpdateEditor(wind);
  EndUpdate(wind);
}
}  // namespace

void EditorViewRect(int16_t width, int16_t height, int16_t header, Rect* view) {
  // A height of 300 with a header of 20 leaves 263, cut to 21 lines or 252 pixels, so the view
  // runs from 22 to 274. A window too low for any line gets an empty view, not an inverted one.
  int16_t v = static_cast<int16_t>(height - header - 17);
  if (v < 0) v = 0;
  v = static_cast<int16_t>(v / kEditorLine * kEditorLine);
  *view = Rect{static_cast<int16_t>(header + 2), 2, static_cast<int16_t>(header + 2 + v),
               static_cast<int16_t>(width - 17)};
}

int32_t ViewLines(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  if (!te) return 0;
  Rect view;
  MTEGetView(&view, te);
  return (view.bottom - view.top) / kEditorLine;
}

int32_t TextLines(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  return te ? EditorLineCount(te) : 0;
}

// Moves the text to where the scroll bars say it should be; ResetScrolls works the other way
// round. It scrolls by the difference only, so a second call finds nothing to do.
void ScrollEffect(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return;
  Rect view;
  MTEGetView(&view, te);
  MTERect dest;
  MTEGetDest(&dest, te);
  const int32_t W = view.right - view.left;
  // The horizontal bar counts quarters of the view's width. At width 400, value 3 asks for an
  // offset of 300; if the text stands at 200, it moves by -100, to the left.
  const int32_t dh = view.left - dest.left - GetControlValue(rec->scrollh) * W / 4;
  const int32_t dv = view.top - dest.top - GetControlValue(rec->scrollv) * kEditorLine;
  if (dh || dv) {
    PortSwitch port(wind);
    MTEScroll(dh, dv, te);
  }
}

// Sets the bars from where the text stands, for use after the text has moved or changed length.
// With `redrawOptional` it leaves bars alone that already agree; without it they are set and drawn
// in any case.
void ResetScrolls(WindowPtr wind, short redrawOptional, short needRgn) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te || !rec->scrollv || !rec->scrollh) return;
  PortSwitch port(wind);
  const int32_t V = ViewLines(wind), N = TextLines(wind);
  Rect view;
  MTEGetView(&view, te);
  MTERect dest;
  MTEGetDest(&dest, te);
  // A text that has come to fit the view, after a deletion for example, is brought back to its
  // top, or its first lines would stay hidden.
  if (N - V <= 0 && dest.top != view.top) {
    MTEScroll(0, view.top - dest.top, te);
    MTEGetDest(&dest, te);
  }
  const int32_t W = view.right - view.left;
  const int16_t newV = static_cast<int16_t>(std::max<int32_t>(0, (view.top - dest.top) / kEditorLine));
  // The fifth of a width makes up for the rounding down in ScrollEffect. At width 402, value 1
  // scrolls 100 pixels; 100 * 4 / 402 alone would give 0, but (100 + 80) * 4 / 402 gives 1 again.
  const int16_t newH = static_cast<int16_t>(W > 0 ? ((view.left - dest.left) + W / 5) * 4 / W : 0);
  const int16_t maxV = static_cast<int16_t>(std::min<int32_t>(32767, std::max<int32_t>(0, N - V)));
  const bool same = GetControlValue(rec->scrollv) == newV && GetControlValue(rec->scrollh) == newH &&
                    GetControlMaximum(rec->scrollv) == maxV;
  if (redrawOptional && same) return;
  RgnHandle clip = nullptr;
  // The bars lie outside the text view, so a caller running under a narrower clip, as the click
  // loop does, has the clip opened to the whole window and put back afterwards.
  if (needRgn) {
    clip = NewRgn();
    if (!clip) return;
    GetClip(clip);
    ClipRect(&wind->portRect);
  }
  // The maximums go first, because a control limits its value to the maximum it has at that
  // moment.
  SetControlMaximum(rec->scrollv, maxV);
  SetControlMaximum(rec->scrollh, kHorizontalQuarters);
  SetControlValue(rec->scrollv, newV);
  SetControlValue(rec->scrollh, newH);
  if (!redrawOptional) {
    Draw1Control(rec->scrollv);
    Draw1Control(rec->scrollh);
  }
  if (clip) {
    SetClip(clip);
    DisposeRgn(clip);
  }
}

void Pages(WindowPtr wind, int16_t code, short moveCursor, short shift) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return;
  const int32_t V = ViewLines(wind), N = TextLines(wind);
  const int32_t length = MTELength(te);
  const int32_t T = TopLine(te);
  const int32_t oldS = MTESelStart(te), oldE = MTESelEnd(te);
  const int32_t top = std::max<int32_t>(0, N - V);
  SetControlMaximum(rec->scrollv, static_cast<int16_t>(std::min<int32_t>(top, 32767)));
  int32_t value = T, newS = oldS, newE = oldE;
  // The caret keeps its place in the view and in its line.
  const auto follow = [&](int32_t from, int32_t newTop) {
    const int32_t L = EditorLineOf(te, from);
    const int32_t target = std::min(std::max<int32_t>(0, newTop + (L - T)), N - 1);
    const int32_t offset = from - EditorLineStart(te, L);
    const int32_t start = EditorLineStart(te, target);
    return std::min(start + offset, EditorLineEnd(te, target));
  };
  switch (code) {
    case kKeyHome:
      value = 0;
      newS = newE = 0;
      SetControlValue(rec->scrollh, 0);
      break;
    case kKeyEnd:
      value = top;
      newS = newE = length;
      break;
    case kKeyPageUp:
      value = std::max<int32_t>(T - V, 0);
      // Paging up starts from the selection's beginning and paging down from its end, so the caret
      // leaves on the side it moves towards.
      newS = newE = follow(oldS, value);
      break;
    case kKeyPageDown:
      value = std::max<int32_t>(0, std::min(T + V, N - V));
      newS = newE = follow(oldE, value);
      break;
    default: return;
  }
  SetControlValue(rec->scrollv, static_cast<int16_t>(std::min<int32_t>(value, 32767)));
  ScrollEffect(wind);
  if (moveCursor) {
    // Shift only ever widens the selection: 50 to 60 with a new caret at 200 becomes 50 to 200.
    // When `moveCursor` is 0 the view scrolls and the selection stays.
    if (shift) MTESetSelect(std::min(oldS, newS), std::max(oldE, newE), te);
    else MTESetSelect(newS, newE, te);
  }
  ResetScrolls(wind, 1, 0);
}

// The action procedure DoAScroll gives to TrackControl, called again and again while the button is
// held; it scrolls at once so that the text follows.
void ScrollBar(ControlHandle cntrl, int16_t part) {
  WindowPtr wind = OwnerOf(cntrl);
  EditorRec* rec = EditorOf(wind);
  if (!rec) return;
  const bool vertical = cntrl == rec->scrollv;
  // Sideways a page is 2 quarters, half the view's width; up and down it is all the lines in view.
  const int32_t page = vertical ? ViewLines(wind) : 2;
  int32_t delta = 0;
  switch (part) {
    case inUpButton: delta = -1; break;
    case inDownButton: delta = 1; break;
    case inPageUp: delta = -page; break;
    case inPageDown: delta = page; break;
    default: return;
  }
  const int32_t value = std::clamp<int32_t>(GetControlValue(cntrl) + delta, 0, GetControlMaximum(cntrl));
  SetControlValue(cntrl, static_cast<int16_t>(value));
  ScrollEffect(wind);
}

void DoAScroll(WindowPtr wind, Point where) {
  ControlHandle cntrl = nullptr;
  const int16_t part = FindControl(where, wind, &cntrl);
  EditorRec* rec = EditorOf(wind);
  if (!rec || !cntrl || (cntrl != rec->scrollv && cntrl != rec->scrollh)) return;
  // The thumb is tracked without an action, so its text moves only after the release.
  TrackControl(cntrl, where, part == inThumb ? nullptr : ScrollBar);
  // This does the scrolling for the thumb. After arrows and page areas ScrollBar has already moved
  // the text, and the call finds no difference.
  ScrollEffect(wind);
}

Boolean MyClick(TEHandle te) {
  MTEHandle h = currentMTE ? currentMTE : MTEHandleOf(te);
  WindowPtr wind = MTEGetPort(h);
  if (!EditorOf(wind)) return true;
  Point pt;
  GetMouse(&pt);
  Rect view;
  MTEGetView(&view, h);
  MTERect dest;
  MTEGetDest(&dest, h);
  // The number of the first line below the view; if it is less than the line count, there is more
  // text to scroll to.
  const int32_t bottomLine = TopLine(h) + ViewLines(wind);
  // Scrolling starts only when the mouse is beyond the window's edge, one line for each call, and
  // stops when the text's end or start is in view.
  if (pt.v > wind->portRect.bottom && bottomLine < TextLines(wind)) {
    MTEScroll(0, -kEditorLine, h);
  } else if (pt.v < wind->portRect.top && dest.top < view.top) {
    MTEScroll(0, kEditorLine, h);
  } else {
    return true;
  }
  ResetScrolls(wind, 1, 1);
  return true;
}

// Answers 1 when the text is longer than the view and 0 when it fits or there is none, whether or
// not anything scrolled.
short SetEditorView(WindowPtr wind, short middle, short useStart) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return 0;
  const int32_t V = ViewLines(wind), N = TextLines(wind);
  // A text that fits the view's height never scrolls up or down, but a
  // long line still follows its caret sideways.
  const bool fits = V >= N;
  const int32_t P = useStart ? MTESelStart(te) : MTESelEnd(te);
  const int32_t L = EditorLineOf(te, P);
  const int32_t T = TopLine(te);
  Rect view;
  MTEGetView(&view, te);
  const int32_t W = view.right - view.left;
  SetControlMaximum(rec->scrollv, static_cast<int16_t>(std::clamp<int32_t>(N - V, 0, 32767)));
  SetControlMaximum(rec->scrollh, kHorizontalQuarters);

  int32_t quarters = GetControlValue(rec->scrollh);
  if (!EditorWraps(rec) && W > 0) {
    // The caret's x counts 6 pixels a column and is capped at three view widths. At width 400 with
    // the bar at 0, x 700 raises the bar to 3, the first value whose right edge, 300 + 400,
    // reaches it.
    const int32_t x = std::min<int32_t>(6 * CalcHPos(P, EditorLineStart(te, L), EditorBytes(te)), 3 * W);
    while (quarters > 0 && x < quarters * W / 4) --quarters;
    while (quarters < kHorizontalQuarters && x > quarters * W / 4 + W) ++quarters;
  }
  if (fits) {
    if (quarters == GetControlValue(rec->scrollh)) return 0;
    SetControlValue(rec->scrollh, static_cast<int16_t>(quarters));
    // The top line is passed on as it is, so ScrollEffect moves the text sideways only.
    SetControlValue(rec->scrollv, static_cast<int16_t>(std::min<int32_t>(T, 32767)));
    ScrollEffect(wind);
    ResetScrolls(wind, 1, 0);
    return 0;
  }
  int32_t top = T;
  if (L < T || L > T + V - 1) {
    top = middle ? L - V / 2 : (L > T + V - 1 ? L + 1 - V : L);
    top = std::clamp<int32_t>(top, 0, N - V);
    DrawPendingUpdate(wind);
  }
  SetControlValue(rec->scrollh, static_cast<int16_t>(quarters));
  SetControlValue(rec->scrollv, static_cast<int16_t>(std::min<int32_t>(top, 32767)));
  ScrollEffect(wind);
  ResetScrolls(wind, 1, 0);
  return 1;
}

// Redraws `in_box`, or the whole view when it is null. Pass `recalc` when the line table may no
// longer match the text or its width.
void RedrawTextEdit(WindowPtr wind, short recalc, const Rect* in_box) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  SetUpWatchCursor();
  PortSwitch port(wind);
  if (recalc) MTECalText(te);
  Rect area;
  if (in_box) area = *in_box;
  else MTEGetView(&area, te);
  BeginWindowRedraw(&area, 0);
  MTEUpdate(&area, te);
  EndWindowRedraw(1);
  EndWatchCursor();
}

void ResetItemsAfterResize(WindowPtr wind, short, short) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return;
  PortSwitch port(wind);
  const int16_t W = Width(wind), H = Height(wind), h = EditorHeaderHeight(rec);
  Rect v{static_cast<int16_t>(h - 1), static_cast<int16_t>(W - 15), static_cast<int16_t>(H - 14),
         static_cast<int16_t>(W + 1)};
  Rect hr{static_cast<int16_t>(H - 15), -1, static_cast<int16_t>(H + 1), static_cast<int16_t>(W - 14)};
  SetControlBounds(rec->scrollv, &v);
  SetControlBounds(rec->scrollh, &hr);
  Rect view;
  EditorViewRect(W, H, h, &view);
  MTESetView(&view, te);
  MTERect dest;
  MTEGetDest(&dest, te);
  // Only the right edge follows the view; top and left stay, so the text keeps its scroll
  // position.
  dest.right = view.right;
  MTESetDest(&dest, te);
  if (rec->type == E_HELP || EditorWraps(rec)) {
    SetUpWatchCursor();
    MTECalText(te);
    EndWatchCursor();
  }
  Rect area{h, 0, static_cast<int16_t>(H - 15), static_cast<int16_t>(W - 15)};
  RedrawTextEdit(wind, 1, &area);
  // The bars have new bounds, so they are drawn even when their values are unchanged.
  ResetScrolls(wind, 0, 0);
  if (h) {
    // Buttons are placed from the right, and a missing one takes no room. At width 600 they span
    // 505 to 585, 435 to 495 and 305 to 425; without the first, the second moves to 525 to 585.
    int16_t right = static_cast<int16_t>(W - 15);
    const auto place = [&](ControlHandle button, int16_t width, int16_t step) {
      if (button) {
        Rect r{2, static_cast<int16_t>(right - width), 18, right};
        SetControlBounds(button, &r);
        right = static_cast<int16_t>(right - step);
      }
    };
    place(rec->evalButton, 80, 90);
    place(rec->saveButton, 60, 70);
    place(rec->useButton, 120, 0);
    DrawEditorHeader(wind, 1, 0);
  }
  DrawControls(wind);
  DrawGrowIcon(wind);
  // Everything has just been drawn, so the window is marked valid to keep the next update event
  // from drawing it again.
  ValidRect(&wind->portRect);
}

void ZoomEditorWindow(WindowPtr wind, short which, Point where) {
  if (which == 0) {
    GrowEditorWindow(wind, where);
    return;
  }
  PortSwitch port(wind);
  // The old content is erased before the size changes, as the layout that follows draws the window
  // anew.
  EraseRect(&wind->portRect);
  ZoomWindow(wind, which, true);
  ResetItemsAfterResize(wind, 0, 0);
}

void GrowEditorWindow(WindowPtr wind, Point where) {
  const Rect limits{40, 60, 32767, 32767};
  const int32_t size = GrowWindow(wind, where, &limits);
  // GrowWindow answers 0 when the size did not change, and then no layout is needed.
  if (!size) return;
  // The low word of the answer is the width and the high word the height.
  SizeWindow(wind, static_cast<int16_t>(size & 0xFFFF), static_cast<int16_t>((size >> 16) & 0xFFFF), true);
  ResetItemsAfterResize(wind, 0, 0);
}
