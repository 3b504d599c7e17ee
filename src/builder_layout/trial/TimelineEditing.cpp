// Clicks on the trial-type window's time-lines: selection, start, end and
// row drags with autoscroll, link mode, the link cutter, the duration
// pop-up on a bar and the divider between the icon list and the time-lines.
#include "builder_layout/trial/TimelineEditing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TrialEvents.h"
#include "builder_layout/trial/TrialTiming.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/IconCursors.h"

namespace {

// These are the values held in `palette_active`. The arrow is the resting tool: making a link,
// missing in link mode and EndLinkMode all go back to it.
constexpr short kArrowTool = 1;
constexpr short kLinkTool = 2;
constexpr short kCutterTool = 3;
// Autoscroll shifts the view at most once in this many ticks plus one.
constexpr UInt32 kAutoscrollTicks = 8;
// The scissors cut at this offset from the cursor's hot spot.
constexpr short kScissorsOffset = 4;

// ClickOnTimeline writes this in `finish`, after its result is settled, so its double-click tests
// still see the tick of the previous press.
UInt32 lastTimelineClick = 0;

// Narrows a wide result to a coordinate by saturating, so 40000 becomes 32767 instead of wrapping
// round to a negative position.
short S(int64_t v) { return static_cast<short>(std::clamp<int64_t>(v, -32767, 32767)); }

// `palette_active` alone is not enough: a tool counts only while `special_cursor_on` is set, and
// without palette data no tool is active.
bool ToolActive(const TrialWindow* temp, short tool) {
  return temp->p && temp->p->special_cursor_on && temp->p->palette_active == tool;
}

void SetPaletteTool(DialogPtr dial, TrialWindow* temp, short tool) {
  if (!temp->p) return;
  temp->p->palette_active = tool;
  DrawTrialTools(dial, -1);
}

Rect ItemBox(DialogPtr dial, short item) {
  Rect r{};
  GetDItemRect(dial, item, &r);
  return r;
}

// Hits, outlines and the autoscroll edges all use this box, one pixel inside the dialog item, so
// they agree on where the time-lines end.
Rect TimelineArea(DialogPtr dial) {
  Rect a = ItemBox(dial, trl_Timelines);
  InsetRect(&a, 1, 1);
  return a;
}

void SetNumberField(DialogPtr dial, short item, SInt32 value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  Str255 p;
  // The dialog call takes a Pascal string: 1250 becomes the length byte 4 followed by its four
  // digits, with no terminator.
  p[0] = static_cast<unsigned char>(n);
  std::memcpy(p + 1, text, static_cast<size_t>(n));
  SetDItemNewText(dial, item, p);
}

// The bar of event `i` as clicks see it: a pixel wider each side and at
// least 8 wide; `bar` and `belly` get the drawn bar and type-icon box.
Rect HitBar(TrialWindow* temp, short i, const Rect& a, Rect* bar, Rect* belly) {
  GetTimelineBox(temp, i, &a, bar, belly, 1);
  Rect hit{bar->top, S(bar->left - 1), bar->bottom, S(bar->right + 1)};
  // Only the right side grows. A bar from 100 to 102 first becomes 99 to 103, then 99 to 107, so
  // even a very short event can be pressed.
  if (hit.right - hit.left < 8) hit.right = S(hit.left + 8);
  return hit;
}

bool OnBarOrIcon(TrialWindow* temp, short i, const Rect& a, Point pt) {
  Rect bar{}, belly{};
  const Rect hit = HitBar(temp, i, a, &bar, &belly);
  return PtInRect(pt, &hit) || PtInRect(pt, &belly);
}

// The XOR outlines of a drag; drawing them twice removes them.
struct Outlines {
  // The struct owns these three regions and frees them in its destructor, so it must not be
  // copied, or they would be disposed twice.
  RgnHandle icon = NewRgn();
  RgnHandle row = NewRgn();
  RgnHandle moving = NewRgn();
  Rect list{}, lines{};
  bool rowMoves = false;
  bool shown = false;

  ~Outlines() {
    DisposeRgn(icon);
    DisposeRgn(row);
    DisposeRgn(moving);
  }
  // Erasing works only if exactly the same shapes are drawn again. Change a region only between
  // Hide and Show, or a stale outline stays on screen. The clip is left changed, and
  // ClickOnTimeline restores it.
  void Toggle() {
    PenNormal();
    PenMode(patXor);
    PenPat(&patterns::kGray);
    if (rowMoves) {
      ClipRect(&list);
      FrameRgn(icon);
      ClipRect(&lines);
      FrameRgn(row);
    }
    ClipRect(&lines);
    FrameRgn(moving);
    PenNormal();
    shown = !shown;
  }
  void Show() {
    if (!shown) Toggle();
  }
  void Hide() {
    if (shown) Toggle();
  }
};

// The moving outline of an end drag: the bar up to `right` with its type
// icon, and the events counting from its end moved by `dh`.
void EndOutline(RgnHandle moving, Rect bar, const Rect& belly, short right, RgnHandle depends, short dh) {
  // The shape is rebuilt from the press-time parts on each call because the left edge stays put
  // while the right one moves. `dh` is therefore the whole distance since the press, not the last
  // step, and `depends` itself is never shifted.
  SetEmptyRgn(moving);
  // Dragging the end past the start leaves a one-pixel bar: with left 100 and right 80 the outline
  // runs from 100 to 101.
  bar.right = std::max(right, bar.left);
  if (bar.right - bar.left < 1) bar.right = S(bar.left + 1);
  RectRgn(moving, &bar);
  if (belly.right > belly.left) {
    RgnHandle b = NewRgn();
    RectRgn(b, &belly);
    UnionRgn(moving, b, moving);
    DisposeRgn(b);
  }
  RgnHandle moved = NewRgn();
  CopyRgn(depends, moved);
  OffsetRgn(moved, dh, 0);
  UnionRgn(moving, moved, moving);
  DisposeRgn(moved);
}

// Drags the start, end or row of event `i` pressed at `p0` (window
// coordinates) until the button goes up, then writes what moved.
void DragEvent(DialogPtr dial, TrialWindow* temp, short i, Point p0, bool shift) {
  EventItem& item = temp->event[i];
  const Rect a = TimelineArea(dial);
  Rect bar{}, belly{};
  const Rect hitBar = HitBar(temp, i, a, &bar, &belly);
  const bool onBar = PtInRect(p0, &hitBar) || PtInRect(p0, &belly);
  bool dragEnd = false;
  if (onBar) {
    // The end is grabbed in the last 5 pixels of the hit box. For `d_msecs` the press must also be
    // in the bottom 5 pixels of the bar: with a bottom of 40, a press at 30 drags the start and
    // one at 36 the end.
    dragEnd = p0.h >= hitBar.right - 5 && (item.e.durationType != d_msecs || p0.v >= bar.bottom - 5);
  }
  const bool dragTime = onBar;
  // A press on the bar moves time only, a press elsewhere on the line moves the row only, and
  // shift on the bar does both.
  const bool rowMoves = !onBar || shift;
  // These two cases leave before any region is made or outline shown, so there is nothing to clean
  // up. An event without a start cannot have its row dragged here either.
  if (dragEnd && item.e.durationType == d_various) return;
  if (!dragEnd && item.nostart) return;

  Outlines o;
  o.list = ItemBox(dial, trl_IconList);
  o.lines = a;
  o.rowMoves = rowMoves;
  RgnHandle cur = NewRgn(), icons = NewRgn(), depends = NewRgn();
  // Selects which dependent events are collected: -1 for those counting from the end, 1 for a
  // start drag, 0 for a pure row drag.
  const short g = dragEnd ? -1 : (dragTime ? 1 : 0);
  MakeIconDragRgn(o.icon, o.row, cur, icons, depends, nullptr, temp, i, 0, g, 0);
  if (dragEnd) {
    EndOutline(o.moving, bar, belly, bar.right, depends, 0);
  } else {
    CopyRgn(icons, o.moving);
    if (dragTime && !shift) UnionRgn(o.moving, depends, o.moving);
  }
  o.Show();

  const SInt32 pressStart = temp->start_time;
  const SInt32 pressValue = dragEnd ? item.e.duration : item.e.start;
  SInt32 shownValue = pressValue, value = pressValue;
  Point last = p0, mouse = p0;
  UInt32 lastShift = 0;
  // The left edge as it now stands on screen. Autoscroll moves it, while `bar` keeps the position
  // at the press.
  short barLeft = bar.left;
  // Turns the pointer's travel into a time. With a span of 3000 over 600 pixels, a bar from 100 to
  // 200 whose end moves 50 right gets (200 + 50 - 100) * 3000 / 600 = 750. A start of 500 moved 60
  // right becomes 800, plus whatever the view has scrolled since the press.
  auto compute = [&] {
    const int64_t dh = mouse.h - p0.h;
    const int64_t span = temp->end_time - temp->start_time;
    int64_t v = 0;
    // Without a usable scale the last value stands, which also keeps the divisions below from
    // dividing by zero.
    if (temp->time_width <= 0 || span <= 0) return;
    if (dragEnd) {
      v = (static_cast<int64_t>(bar.right) + dh - barLeft) * span / temp->time_width;
    } else {
      // Integer form of start_time + (dh + (start - start_time at press) * scale) / scale.
      v = static_cast<int64_t>(pressValue) + (temp->start_time - pressStart) + dh * span / temp->time_width;
    }
    value = SnapToTimeStep(static_cast<SInt32>(std::clamp<int64_t>(v, 0, INT32_MAX)));
    if (value != shownValue) {
      SetNumberField(dial, dragEnd ? trl_DurationField : trl_StartField, value);
      shownValue = value;
    }
  };
  while (StillDown()) {
    GetMouse(&mouse);
    // This comes before the test for an unmoved mouse, so holding the pointer still beyond an edge
    // keeps scrolling. `lastShift` starts at 0, so the first shift normally needs no wait.
    if (dragTime && (mouse.h < a.left || mouse.h > a.right) && TickCount() - lastShift > kAutoscrollTicks) {
      o.Hide();
      const SInt32 before = temp->start_time;
      TimelineShift(dial, mouse.h < a.left ? 1 : 0, 0);
      ResetHScroll(temp);
      lastShift = TickCount();
      const int64_t span = temp->end_time - temp->start_time;
      // Converts the scrolled time back to pixels: a start time 300 later, at 3000 over 600
      // pixels, moves the bar 60 to the left.
      if (span > 0) barLeft = S(barLeft - (static_cast<int64_t>(temp->start_time) - before) * temp->time_width / span);
      if (dragEnd) EndOutline(o.moving, Rect{bar.top, barLeft, bar.bottom, bar.right}, belly,
                              S(bar.right + mouse.h - p0.h), depends, S(mouse.h - p0.h));
      o.Show();
      // The pointer has not moved, but the time under it has, so the value must be worked out
      // again.
      compute();
    }
    if (mouse.h == last.h && mouse.v == last.v) continue;
    o.Hide();
    // These are steps since the last move, for regions shifted in place. The end outline takes the
    // total from `p0` instead.
    const short dh = S(mouse.h - last.h), dv = S(mouse.v - last.v);
    if (rowMoves) {
      OffsetRgn(o.icon, 0, dv);
      OffsetRgn(o.row, 0, dv);
    }
    if (dragEnd) {
      EndOutline(o.moving, Rect{bar.top, barLeft, bar.bottom, bar.right}, belly, S(bar.right + mouse.h - p0.h),
                 depends, S(mouse.h - p0.h));
    } else {
      OffsetRgn(o.moving, dragTime ? dh : 0, rowMoves ? dv : 0);
    }
    o.Show();
    last = mouse;
    if (dragTime) compute();
  }
  GetMouse(&mouse);
  o.Hide();
  DisposeRgn(cur);
  DisposeRgn(icons);
  DisposeRgn(depends);
  if (dragTime) {
    compute();
    if (dragEnd) {
      item.e.duration = value;
      UpdateDurationInEntry(temp, i, 1);
    } else {
      item.e.start = value;
      UpdateStartInEntry(temp, i, 1);
    }
    FigureTrialEndTime(temp);
    // The update re-read the event and may have lowered the value, for instance to `maxDur`. The
    // field is then corrected to what is held: a drag to 900 with a maximum of 500 shows 500.
    EventItem& now = temp->event[i];
    const SInt32 held = dragEnd ? now.e.duration : now.e.start;
    if (held != value) SetNumberField(dial, dragEnd ? trl_DurationField : trl_StartField, held);
  }
  // This has to follow the time write, whose re-read reloads `position` from the script and would
  // discard a row change made earlier. Without vertical travel no position is written.
  if (rowMoves && mouse.v != p0.v) {
    temp->event[i].position.v = S(temp->event[i].position.v + mouse.v - p0.v);
    UpdatePositionInEntry(temp, i);
  }
  DrawIconList(1, 1, dial, 1, nullptr);
  ResetHScroll(temp);
  ResetScrollPositions(temp);
}

// Tracks the closed scissors over event `i`'s link line; true when the
// button went up on it.
bool TrackCutter(TrialWindow* temp, RgnHandle pointer) {
  Handle closed = GetClosedScissors();
  if (closed) UseIconCursor(closed);
  // The press already landed on the link line, so tracking starts inside it and the cursor changes
  // only when the pointer crosses its edge.
  bool on = true;
  Point where{};
  while (StillDown()) {
    GetMouse(&where);
    where.h = S(where.h + kScissorsOffset);
    where.v = S(where.v + kScissorsOffset);
    const bool now = PtInRgn(where, pointer);
    if (now != on) {
      Handle c = now ? closed : temp->p->special_cursor;
      if (c) UseIconCursor(c);
      on = now;
    }
  }
  GetMouse(&where);
  where.h = S(where.h + kScissorsOffset);
  where.v = S(where.v + kScissorsOffset);
  // The open cursor comes back however the press ended. The result depends on the release point
  // alone, so moving off the line cancels the cut.
  if (temp->p->special_cursor) UseIconCursor(temp->p->special_cursor);
  return PtInRgn(where, pointer);
}

}  // namespace

// A press is settled in stages: the divider first, then the event under the pointer, then linking,
// selection, and finally cutter, pop-up, tool change or drag. Stages after the selection rely on
// `hit` being the selected event.
short ClickOnTimeline(DialogPtr dial, Point mouse, SInt32 time) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return 0;
  PortSwitch port(dial);
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  Point where = mouse;
  GlobalToLocal(&where);
  const Rect a = TimelineArea(dial);
  short result = 0;
  auto finish = [&] {
    lastTimelineClick = static_cast<UInt32>(time);
    SetClip(savedClip);
    DisposeRgn(savedClip);
  };
  // Presses up to one pixel inside the item's left edge belong to the divider.
  if (where.h < ItemBox(dial, trl_Timelines).left + 2) {
    ChangeIconAreaWidth(dial, mouse);
    finish();
    return 0;
  }
  const EventModifiers mods = GetCurrentKeyModifiers();
  bool command = (mods & cmdKey) != 0;
  const bool option = (mods & optionKey) != 0, shift = (mods & shiftKey) != 0;
  const bool cutter = ToolActive(temp, kCutterTool), linking = ToolActive(temp, kLinkTool);
  if (cutter) {
    where.h = S(where.h + kScissorsOffset);
    where.v = S(where.v + kScissorsOffset);
  }

  RgnHandle line = NewRgn(), icons = NewRgn(), depends = NewRgn(), pointer = NewRgn(), kept = NewRgn();
  short hit = -1;
  bool onMarks = false;
  for (short i = 0; i < temp->count; i++) {
    MakeIconDragRgn(nullptr, line, nullptr, icons, depends, pointer, temp, i, 0, 1, 0);
    bool marks = false;
    bool on = false;
    if (cutter) {
      on = PtInRgn(where, pointer);
    } else {
      on = PtInRgn(where, line);
      if (!on && PtInRgn(where, icons)) on = marks = true;
    }
    if (!on) continue;
    // Where events overlap, a selected one wins over the first one found. With events 2 and 5
    // under the pointer and 5 selected, `hit` ends as 5.
    if (hit < 0 || temp->event[i].selected) {
      hit = i;
      onMarks = marks;
      // `pointer` is refilled for each event, so the link line of the chosen one is copied out for
      // the cutter.
      CopyRgn(pointer, kept);
      if (temp->event[i].selected) break;
    }
  }
  DisposeRgn(line);
  DisposeRgn(icons);
  DisposeRgn(depends);
  DisposeRgn(pointer);

  bool changed = false, candidate = false;
  if (linking && temp->infoBoxesShown && !command && hit >= 0) {
    Rect bar{};
    GetTimelineBox(temp, hit, &a, &bar, nullptr, 1);
    const short width = std::max<short>(S(bar.right - bar.left), 8);
    // The pressed half of the bar picks the reference: on a bar from 100 to 140, 119 links to its
    // start and 120 to its end. Bars under 8 pixels count as 8 wide.
    const short kind = where.h < bar.left + width / 2 ? sr_StartOf : sr_EndOf;
    for (short j = 0; j < temp->count; j++) {
      if (j == hit || !temp->event[j].selected || !OKToLink(temp, j, hit)) continue;
      // Link references count from 1, leaving 0 to mean no event.
      temp->event[j].linkStartRef = static_cast<short>(hit + 1);
      temp->event[j].curLinkStart = kind;
      UpdateStartInEntry(temp, j, 0);
      FigureTrialEndTime(temp);
    }
    SetPaletteTool(dial, temp, kArrowTool);
    ResetHScroll(temp);
    DrawIconList(1, 1, dial, 1, nullptr);
    DisposeRgn(kept);
    finish();
    return 0;
  }
  // In link mode with an event in the info box, a miss keeps the selection.
  if (!(linking && temp->infoBoxesShown && !command && hit < 0)) {
    // A command press on empty space acts as a plain one and clears the selection.
    if (hit < 0) command = false;
    for (short i = 0; i < temp->count; i++) {
      const unsigned want = i == hit ? 1u : 0u;
      if ((temp->event[i].selected != 0) != (want != 0)) changed = true;
      temp->event[i].selected = want;
    }
  }
  // A press that changes the selection cannot complete a double click, so the event must have been
  // selected before it.
  if (changed) DrawIconList(1, 1, dial, 1, nullptr);
  else candidate = static_cast<UInt32>(time) - lastTimelineClick < GetDblTime();

  if (cutter) {
    if (hit >= 0 && TrackCutter(temp, kept)) {
      temp->event[hit].linkStartRef = 0;
      UpdateStartInEntry(temp, hit, 0);
      FigureTrialEndTime(temp);
      DrawIconList(1, 1, dial, 1, nullptr);
    }
    ResetHScroll(temp);
  } else if (hit >= 0 && (onMarks || (option && OnBarOrIcon(temp, hit, a, where)))) {
    Point at = mouse;
    DoDurationPopUp(dial, temp->ref, &temp->event[hit], &at, temp->hrec);
    ResetHScroll(temp);
  } else if (hit < 0 || command || (temp->p && temp->p->special_cursor_on)) {
    // A command press selects the event and switches to the link tool, ready for the next press to
    // name what it links to. In link mode a press on nothing returns to the arrow.
    if (command && hit >= 0) {
      SetPaletteTool(dial, temp, kLinkTool);
    } else if (hit < 0 && linking) {
      SetPaletteTool(dial, temp, kArrowTool);
      ResetHScroll(temp);
    }
  } else {
    // Nothing is dragged until the pointer leaves the press point. The drag is given `where`, so
    // the first movement is not lost.
    Point now = where;
    bool moved = false;
    while (StillDown()) {
      GetMouse(&now);
      if (now.h != where.h || now.v != where.v) {
        moved = true;
        break;
      }
    }
    if (!moved) {
      // The button may go up between two polls, so the release point is checked once more before
      // this counts as a click.
      GetMouse(&now);
      moved = now.h != where.h || now.v != where.v;
    }
    if (moved) DragEvent(dial, temp, hit, where, shift);
    else result = candidate && TickCount() - lastTimelineClick < GetDblTime() ? 1 : 0;
  }
  DisposeRgn(kept);
  finish();
  return result;
}

void ChangeIconAreaWidth(DialogPtr dial, Point) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  PortSwitch scope(dial);
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  const Rect list = ItemBox(dial, trl_IconList);
  const Rect lines = ItemBox(dial, trl_Timelines);
  Rect both = list;
  // The line may be dragged over either box, so the clip covers both.
  UnionRect(&list, &lines, &both);
  ClipRect(&both);
  auto toggle = [&](short h) {
    PenNormal();
    PenMode(patXor);
    PenPat(&patterns::kGray);
    MoveTo(h, lines.top);
    LineTo(h, S(lines.bottom - 1));
    PenNormal();
  };
  short at = lines.left;
  toggle(at);
  Point mouse{};
  while (StillDown()) {
    GetMouse(&mouse);
    if (mouse.h == at) continue;
    toggle(at);
    at = mouse.h;
    toggle(at);
  }
  GetMouse(&mouse);
  toggle(at);
  // The clip goes back before the resize and redraw, which would otherwise be confined to the two
  // boxes.
  SetClip(savedClip);
  DisposeRgn(savedClip);
  // Releasing left of the icon list abandons the change. Otherwise the window keeps its size and
  // only the list's width, measured from its left edge, is new.
  if (mouse.h >= list.left) {
    Rect port{};
    GetWindowPortBounds(dial, &port);
    const short w = S(port.right - port.left), h = S(port.bottom - port.top);
    ResizeTrial(dial, w, h, w, h, S(mouse.h - list.left), 1, 1);
    DrawDialog(dial);
  }
}

void EndLinkMode(WindowPtr wind) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp || !temp->p) return;
  temp->p->palette_active = kArrowTool;
  DrawTrialTools(wind, -1);
}

int OKToLink(TrialWindow*, short, short) { return 1; }
