// Drawing the icon list and the time-lines of the trial-type window, off
// screen over the smallest area a change needs, and the outline regions of
// one event that the clicks test and the drags draw.
#include "builder_layout/trial/TimelineDrawing.h"

#include <algorithm>
#include <cstring>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/TrialTiming.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "platform/controls/Control.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"

// Zero only while DrawIconList has UpdateDialog redraw the window's items. ItemDrawIconList then
// returns at once, which keeps the redraw from starting itself again. A DrawIconList call made in
// that time does not widen its area for its level, and draws the controls and tools directly.
short drawTimelineOnRedraw = 1;

namespace {

// Grey levels on the 16-bit scale of RGBColor, where 0 is black and 0xFFFF white; the larger
// number is the lighter grey.
constexpr unsigned short kMediumGray = 0xB000;
constexpr unsigned short kLightGray = 0xD000;
constexpr unsigned short kDarkishGray = 0x8000;
constexpr short kSmallIconSize = 115;

// The foreground colour stays changed, so each use must be followed by Black() before ordinary
// drawing goes on.
void Grey(unsigned short level) {
  RGBColor c{level, level, level};
  RGBForeColor(&c);
}

void Black() { ForeColor(blackColor); }

// Coordinates are summed as int and held to the range of a short here, so a far-off bar stays at
// the edge instead of wrapping to the other side: 40000 becomes 32767.
short S(int v) { return static_cast<short>(std::clamp(v, -32767, 32767)); }

// Only the low 16 bits name the icon: 0x10073 gives 0x73, which is 115.
SInt32 ExtIcon(SInt32 id) { return id & 0xFFFF; }

// Menu positions count from 1, so position 1 is sbOdevs[0]. Position 0, one past the table, or a
// table not loaded gives null, and the caller must test for it.
const TypeDesc* TypeOf(const EventItem& item) {
  const short pos = item.e.typeMenuPos;
  return sbOdevs && pos >= 1 && pos <= sbOdevCount ? &sbOdevs[pos - 1] : nullptr;
}

// A null target or an empty rectangle adds nothing, so callers may pass optional regions and
// collapsed boxes without testing them.
void AddRect(RgnHandle to, const Rect& r) {
  if (!to || r.right <= r.left || r.bottom <= r.top) return;
  RgnHandle one = NewRgn();
  RectRgn(one, &r);
  UnionRgn(to, one, to);
  DisposeRgn(one);
}

// Item 4 less its frame.
Rect TimelineInside(DialogPtr dial) {
  Rect a{};
  GetDItemRect(dial, trl_Timelines, &a);
  InsetRect(&a, 1, 1);
  return a;
}

bool Selected(const TrialWindow* temp, const EventItem& item) { return temp->active && item.selected; }

// Draws icons or time-lines: unselected ones first, each group last to first,
// so selected ones lie on top.
template <typename Draw>
void InOrder(TrialWindow* temp, Draw draw) {
  for (int pass = 0; pass < 2; pass++)
    for (short i = static_cast<short>(temp->count - 1); i >= 0; i--)
      if ((Selected(temp, temp->event[i]) ? 1 : 0) == pass) draw(i);
}

// The room after the bar its end marks take.
short EndMarkRoom(const EventItem& item, short precise) {
  if (item.e.durationType == d_msecs) return 0;
  // Each input device has a 16-pixel mark and a pixel of space, so three devices take 51 pixels.
  if (item.e.durationType == d_input_mask) return static_cast<short>(17 * item.e.durListCount);
  return precise ? 17 : 18;
}

// The band along the link line of event i to the event it counts from.
void AddPointer(RgnHandle to, TrialWindow* temp, short i, const Rect& inbox, short precise) {
  const EventItem& item = temp->event[i];
  // linkStartRef is an index plus one, with 0 for no link: 3 means event[2]. An event linked to
  // itself gets no band.
  const short r = static_cast<short>(item.linkStartRef - 1);
  if (r < 0 || r >= temp->count || r == i) return;
  Rect bar{}, other{};
  GetTimelineBox(temp, i, &inbox, &bar, nullptr, 1);
  GetTimelineBox(temp, r, &inbox, &other, nullptr, 1);
  const short thick = precise ? 2 : 4;
  const short y = S(bar.top + 6);
  const short x = item.curLinkStart == sr_StartOf ? S(other.left + (precise ? 1 : -1))
                                                    : S(other.right - (precise ? 1 : 3));
  // The minimum and maximum let x lie on either side of the bar. With bar.left 100 and thick 2, x
  // 150 gives 100 to 152, and x 60 gives 60 to 100.
  Rect across{y, std::min(x, bar.left), S(y + thick), std::max<short>(S(x + thick), bar.left)};
  AddRect(to, across);
  // The upright part ends at the edge facing this event: the other bar's bottom when that bar lies
  // above, else its top.
  const short edge = other.bottom <= y ? other.bottom : other.top;
  Rect upDown{std::min(edge, y), x, std::max<short>(edge, S(y + thick)), S(x + thick)};
  AddRect(to, upDown);
}

}  // namespace

// Intersects two boxes. Each side of `dest` is computed from the same side of the sources, so
// `dest` may be one of them, as in DrawIconList. Boxes that don't overlap give a result with its
// sides crossed, which callers must treat as empty.
void MinBox(Rect* dest, const Rect* src1, const Rect* src2) {
  dest->top = std::max(src1->top, src2->top);
  dest->left = std::max(src1->left, src2->left);
  dest->bottom = std::min(src1->bottom, src2->bottom);
  dest->right = std::min(src1->right, src2->right);
}

// Traces the two torn edges of an open-ended bar. With `acrosslines` the path closes along top and
// bottom, as recording a region requires; without it the edges are two separate strokes, ending a
// pixel higher.
void DoJaggySequence(short left, short right, short top, short acrosslines) {
  MoveTo(left, top);
  LineTo(S(left + 2), S(top + 3));
  LineTo(left, S(top + 7));
  LineTo(S(left + 2), S(top + (acrosslines ? 10 : 9)));
  if (acrosslines) LineTo(S(right - 2), S(top + 10));
  else MoveTo(S(right - 2), S(top + 9));
  LineTo(S(right - 4), S(top + 7));
  LineTo(S(right - 2), S(top + 3));
  LineTo(S(right - 4), top);
  if (acrosslines) LineTo(left, top);
}

// Returns the width the name occupies, which the caller must keep and pass as `oldNameWidth` next
// time so that the old name is erased in full. The result does not depend on selection: with a
// 40-pixel name and 3-pixel blanks, a selected name gives 46 - 1 and an unselected one 40 - 1 + 6,
// both 45.
short DrawTypeIcon(DialogPtr, const char* name, SInt32 type, Rect* box, short select, short textOnly,
                   short oldNameWidth, short right) {
  if (!textOnly) PlotIconInFamily(kSmallIconSize, type, box, select);
  Rect old{S(box->top + 2), S(box->right + 2), S(box->top + 14), S(box->right + 2 + oldNameWidth)};
  EraseRect(&old);
  TextFont(3);
  TextSize(9);
  const short len = static_cast<short>(std::strlen(name));
  const short blank = TextWidth(" ", 0, 1);
  short width = TextWidth(name, 0, len);
  short extra = 0;
  short left = S(box->right + 2);
  if (select || textOnly) {
    MoveTo(left, S(box->bottom - 4));
    DrawText(" ", 0, 1);
    DrawText(name, 0, len);
    DrawText(" ", 0, 1);
    width = S(width + 2 * blank);
  } else {
    extra = S(2 * blank);
    // An unselected name is drawn without blanks and moved 3 pixels right in place of the leading
    // one.
    left = S(left + 3);
    MoveTo(left, S(box->bottom - 4));
    DrawText(name, 0, len);
  }
  if (select) {
    Rect area{S(box->top + 2), S(box->right + 2), S(box->top + 14), S(box->right + 2 + width)};
    // Painting in exclusive-or mode inverts the name just drawn, so it must follow the text. The
    // area includes the blanks on both sides.
    PenMode(patXor);
    PaintRect(&area);
    PenNormal();
  }
  // A grey leader runs from the end of the name to the right edge of the list, level with the
  // icon's middle.
  PenPat(&patterns::kGray);
  MoveTo(S(box->right + width + 4), S(box->top + 7));
  LineTo(right, S(box->top + 7));
  PenNormal();
  // The font, size and text mode are set to fixed values, not to what they were on entry.
  TextFont(0);
  TextSize(12);
  TextMode(srcOr);
  return S(width - 1 + extra);
}

void DrawOneEventIcon(DialogPtr dial, short which, short textOnly) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp || which < 0 || which >= temp->count) return;
  EventItem& item = temp->event[which];
  Rect list{};
  GetDItemRect(dial, trl_IconList, &list);
  // Rows scrolled out of the list are skipped. An icon ends 27 pixels below its position, 11 down
  // plus 16 high, so the margin of 30 never drops one that still shows.
  if (list.bottom < list.top + item.position.v - temp->v_off || item.position.v + 30 < temp->v_off) return;
  Rect box{};
  box.left = S(list.left + item.position.h);
  box.top = S(list.top + item.position.v - temp->v_off + 11);
  box.right = S(box.left + 16);
  box.bottom = S(box.top + 16);
  // The stored width serves twice: the next drawing erases by it, and MakeIconDragRgn takes the
  // name's clickable area from it.
  item.nameWidth = DrawTypeIcon(dial, item.e.name, ExtIcon(item.e.iconId), &box, Selected(temp, item) ? 1 : 0,
                                textOnly, item.nameWidth, list.right);
}

void DrawOneTimeline(DialogPtr dial, short which, const Rect* maskBox) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp || which < 0 || which >= temp->count) return;
  EventItem& item = temp->event[which];
  const Rect a = TimelineInside(dial);
  // The same 17 pixels are used in MakeIconDragRgn; the two must agree or the outline would leave
  // the drawn line.
  const short base = S(a.top + item.position.v - temp->v_off + 17);
  Rect bar{}, belly{};
  GetTimelineBox(temp, which, &a, &bar, &belly, 0);
  const SInt32 start = item.unscheduled ? 0 : GetEvtStart(temp, which);
  const SInt32 length = GetEvtDur(temp, which, start);
  // The extra 1 keeps an event of no length visible at the left edge: start 500, length 0 and
  // start_time 500 give 501 > 500. The 20 pixels above the bar take in the end marks, which stand
  // higher than the bar.
  const bool visible = start < temp->end_time && start + length + 1 > temp->start_time &&
                       bar.top - 20 < maskBox->bottom && bar.bottom > maskBox->top;
  auto BaseLine = [&](short from, short to) {
    MoveTo(from, base);
    DrawImage(to, base, nullptr);
  };
  // A linked event goes on even when its own bar is out of view, because its link line may still
  // cross the visible part.
  if (!visible && item.linkStartRef == 0) {
    if (item.curLinkStart == sr_Start) BaseLine(a.left, a.right);
    return;
  }
  // The bar is drawn 2 pixels shorter than its box. This comes after the visibility test, which
  // uses the full box.
  bar.bottom = S(bar.bottom - 2);
  if (item.curLinkStart == sr_Start && item.linkStartRef == 0) {
    BaseLine(a.left, bar.left);
    BaseLine(bar.right, a.right);
  }
  // More than 4 bits per pixel count as colour; below that the bar is drawn in black and white,
  // filled when selected.
  const bool colour = GetColorDepth(&a, 0, 0) > 4;
  const TypeDesc* type = TypeOf(item);
  const bool selected = Selected(temp, item);
  if (visible) {
    Rect fill = bar;
    DrawImage(0, 0, &fill);
    InsetRect(&fill, 1, 1);
    const bool wide = bar.right - bar.left > 1;
    if (colour && wide) {
      MoveTo(fill.left, S(fill.bottom - 1));
      DrawImage(fill.left, fill.top, nullptr);
      DrawImage(S(fill.right - 1), fill.top, nullptr);
      MoveTo(fill.left, S(fill.bottom - 1));
      DrawImage(S(fill.right - 1), S(fill.bottom - 1), nullptr);
      DrawImage(S(fill.right - 1), fill.top, nullptr);
      InsetRect(&fill, 1, 1);
      Grey(selected ? kDarkishGray : kMediumGray);
      PaintRect(&fill);
      Black();
    } else if (selected) {
      PaintRect(&fill);
    } else {
      EraseRect(&fill);
    }
    // The handle marks a length that can be dragged. An open-ended bar gets one only when narrower
    // than 18 pixels. It is 5 pixels square and overhangs the bar by one: a right edge at 100
    // gives 96 to 101, and a very narrow bar starts it at bar.left.
    if (selected && (item.e.durationType == d_msecs || bar.right - bar.left < 18)) {
      Rect handle{S(bar.bottom - 4), std::max<short>(bar.left, S(bar.right - 4)), S(bar.bottom + 1), 0};
      handle.right = S(handle.left + 5);
      if (colour) {
        Grey(kLightGray);
        PenMode(addOver);
        PaintRect(&handle);
        PenNormal();
        Black();
      } else {
        PenPat(&patterns::kGray);
        PaintRect(&handle);
        PenNormal();
      }
    }
    if (colour && type) RGBForeColor(&type->color);
    MoveTo(S(bar.left + 3), S(bar.top - 5));
    // The value is a length-prefixed string: byte 0 holds the count and the text starts at byte 1.
    DrawText(item.e.value + 1, 0, item.e.value[0]);
    Black();
    if (item.e.durationType != d_msecs) {
      // The torn piece needs 16 pixels and a margin of 5. At the least width, 21, a bar from 100
      // to 121 gives e 116 and s 100, just inside it.
      if (bar.right - bar.left > 20) {
        const short e = S(bar.right - 5);
        const short s = std::max<short>(S(e - 16), bar.left);
        // The closed outline is recorded as a region and erased to cut a gap in the bar; then only
        // the torn edges are drawn, with a grey line across the gap.
        RgnHandle torn = NewRgn();
        OpenRgn();
        DoJaggySequence(s, e, bar.top, 1);
        CloseRgn(torn);
        EraseRgn(torn);
        DisposeRgn(torn);
        DoJaggySequence(s, e, bar.top, 0);
        PenPat(&patterns::kGray);
        MoveTo(S(s + 2), S(bar.top + 5));
        LineTo(S(e - 4), S(bar.top + 5));
        PenNormal();
      }
      Rect mark{S(bar.top - 20), S(bar.right + 1), S(bar.top - 4), S(bar.right + 17)};
      switch (item.e.durationType) {
        case d_trial_end: PlotSmallIcon(kTrialEndMark, &mark); break;
        case d_self_terminate: PlotSmallIcon(kSelfTerminateMark, &mark); break;
        case d_various: PlotSmallIcon(kVariousMark, &mark); break;
        case d_sched_end: PlotSmallIcon(kSchedEndMark, &mark); break;
        case d_input_mask: PlotDurInputs(item.e.durInputList, item.e.durListCount, &mark, 1, 0); break;
        default: break;
      }
    }
  }
  const short r = static_cast<short>(item.linkStartRef - 1);
  if (r >= 0 && r < temp->count && r != which) {
    Rect other{};
    GetTimelineBox(temp, r, &a, &other, nullptr, 0);
    // The pen is 2 pixels wide and draws to the right of its point, so an end link starts 2 pixels
    // in to stay within the other bar.
    const short x = item.curLinkStart == sr_StartOf ? other.left : S(other.right - 2);
    PenSize(2, 2);
    MoveTo(S(bar.left - 2), base);
    // An unscheduled event's link goes back to 10 pixels right of time zero, drops 10 pixels and
    // runs across to the other event. With a.left 100, start_time 200 and a scale of 0.5, zero is
    // 100 - 100 + 10 = 10. ClampPixel bounds the value, which can grow large at a high zoom.
    if (item.unscheduled) {
      const short zero = ClampPixel(a.left - static_cast<double>(temp->start_time) * TimelineScale(temp) + 10);
      DrawImage(zero, base, nullptr);
      DrawImage(zero, S(base + 10), nullptr);
      DrawImage(x, S(base + 10), nullptr);
    } else {
      DrawImage(x, base, nullptr);
    }
    // Going down, the line stops 2 pixels short so that the pen just reaches the other bar's top.
    // Going up, it stops at the drawn bottom, which is 2 pixels above the box's.
    const short to = other.top > base ? S(other.top - 2) : S(other.bottom - 2);
    DrawImage(x, to, nullptr);
    PenNormal();
  }
  // The icon comes last so that it lies over the bar and the link line.
  if (visible) PlotIconInFamily(kSmallIconSize, ExtIcon(item.e.iconId), &belly, 0);
  PenNormal();
  Black();
}

// Chooses the smallest area for `redrawLevel`, then draws icons, time-lines and info box into it.
// Level 3 takes the whole window, level 2 the tools and time-lines, and lower levels the two lists
// alone, unless the info box must change, which widens level 1 as well.
void DrawIconList(short, short, WindowPtr dial, short redrawLevel, Rect*) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  short selectedCount = 0, first = -1;
  // An inactive window counts as having no selection, which also makes its info box go away below.
  if (temp->active)
    for (short i = 0; i < temp->count; i++)
      if (temp->event[i].selected) {
        selectedCount++;
        if (first < 0) first = i;
      }
  // infoBoxesShown is the shown event's index plus one, or 0 for none. Only two states count as
  // unchanged: nothing selected with no box, and one event selected with its own box. Several
  // selected events count as a change on each call.
  const bool infoChange = !(selectedCount == 0 && temp->infoBoxesShown == 0) &&
                          !(selectedCount == 1 && temp->infoBoxesShown == first + 1);
  Rect list{}, lines{}, tools{}, label{}, area{};
  GetDItemRect(dial, trl_IconList, &list);
  GetDItemRect(dial, trl_Timelines, &lines);
  GetDItemRect(dial, trl_Tools, &tools);
  GetDItemRect(dial, trl_StartLabel, &label);
  Rect port{};
  GetWindowPortBounds(dial, &port);
  if (redrawLevel >= 3 && drawTimelineOnRedraw) {
    area = port;
  } else if ((redrawLevel >= 2 && drawTimelineOnRedraw) || (redrawLevel >= 1 && infoChange)) {
    area = Rect{label.top, tools.left, infoChange ? port.bottom : lines.bottom, S(lines.right + 26)};
  } else {
    area = Rect{list.top, list.left, list.bottom, lines.right};
  }
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  BeginWindowRedraw(&area, 0);
  // Must come before the drawing, since each row is placed by v_off. A step of the scroll bar is
  // 20 pixels: value 3 with minv -10 gives 50.
  if (temp->vscroll) temp->v_off = S(GetControlValue(temp->vscroll) * 20 + temp->minv);
  DrawImage(0, 0, &list);
  DrawImage(0, 0, &lines);
  Rect listIn = list, linesIn = lines;
  InsetRect(&listIn, 1, 1);
  InsetRect(&linesIn, 1, 1);
  // The clip is cut to the redraw area as well as to the inside of each frame, so long names and
  // bars touch neither.
  MinBox(&listIn, &listIn, &area);
  MinBox(&linesIn, &linesIn, &area);
  ClipRect(&listIn);
  InOrder(temp, [&](short i) { DrawOneEventIcon(dial, i, 0); });
  ClipRect(&linesIn);
  TextFont(4);
  TextSize(9);
  InOrder(temp, [&](short i) { DrawOneTimeline(dial, i, &linesIn); });
  TextFont(0);
  TextSize(12);
  ClipRect(&area);
  // The clip is back to the full area here, because the info box lies outside the two lists.
  if (selectedCount == 1 && temp->infoBoxesShown != first + 1) {
    ShowAppropriateStuff(dial, first, 0, 1);
  } else if (selectedCount != 1 && temp->infoBoxesShown) {
    temp->infoBoxesShown = 0;
    HideInfoBox(dial);
  }
  if (redrawLevel >= 2 || infoChange) {
    if (drawTimelineOnRedraw) {
      // UpdateDialog draws the items through their procedures, ItemDrawIconList among them if
      // installed; the flag stops that one from drawing the lists a second time.
      drawTimelineOnRedraw = 0;
      RgnHandle rgn = NewRgn();
      RectRgn(rgn, &area);
      UpdateDialog(dial, rgn);
      DisposeRgn(rgn);
      if (dial == FrontWindow()) DrawGrowIcon(dial);
      drawTimelineOnRedraw = 1;
    } else {
      // Reached when the flag was already 0, so an update is in progress and must not be started
      // again; the parts are drawn one by one.
      if (temp->vscroll) Draw1Control(temp->vscroll);
      if (temp->hscroll) Draw1Control(temp->hscroll);
      if (temp->p) UpdateMagnet(dial);
      DrawTrialTools(dial, 0);
      DrawGrowIcon(dial);
    }
  }
  EndWindowRedraw(0);
  // The clip is restored after the redraw has ended, since the changes above were made within it.
  SetClip(savedClip);
  DisposeRgn(savedClip);
}

void DrawAllTimelines(short, DialogPtr dial) { DrawIconList(1, 1, dial, 2, nullptr); }

void UpdateOneTimeline(TrialWindow* temp, short) {
  // One event's change redraws them all, because link lines run through the rows of other events.
  if (temp) DrawAllTimelines(1, temp->wind);
}

void ItemDrawIconList(WindowPtr dial, short) {
  TrialWindow* temp = GetTrialWindow(dial);
  // Nothing is drawn during DrawIconList's own update or while the window is marked as processing.
  if (!temp || !drawTimelineOnRedraw || temp->processing) return;
  DrawIconList(1, 1, dial, 3, nullptr);
}

void DrawTimelineStuff(DialogPtr dial, short) {
  Rect box{};
  for (auto [item, icon] : {std::pair<short, short>{trl_WholeTrial, kWholeTrialIcon}, {trl_ZoomIn, kZoomInIcon},
                            {trl_ZoomOut, kZoomOutIcon}}) {
    GetDItemRect(dial, item, &box);
    PlotSmallIcon(icon, &box);
  }
}

void DrawTrialTools(DialogPtr dial, short which) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp || options.usePalette || !temp->p) return;
  UpdateIconBar(dial, trl_Tools, 1, 4, kFirstEventPosition, -1, temp->p, which < 0 ? 1 : 0);
}

// Builds the outlines of event `i`, each region being optional. `cur`, or `line` without it,
// receives the bar, its icon and, unless `pointer` is given, the link band. With `getDepends`
// nonzero, `depends` collects the events that count from this one, through every level; with zero,
// `pointer` collects their link bands. Unless `precise`, shapes are made larger.
void MakeIconDragRgn(RgnHandle rgn, RgnHandle line, RgnHandle cur, RgnHandle icons, RgnHandle depends,
                     RgnHandle pointer, TrialWindow* temp, short i, short, short getDepends, short precise) {
  // All regions are emptied before the index is tested, so a bad index leaves empty regions, not
  // old contents.
  for (RgnHandle r : {rgn, line, cur, icons, depends, pointer})
    if (r) SetEmptyRgn(r);
  if (!temp || i < 0 || i >= temp->count) return;
  DialogPtr dial = temp->wind;
  EventItem& item = temp->event[i];
  Rect list{};
  GetDItemRect(dial, trl_IconList, &list);
  const Rect a = TimelineInside(dial);
  if (rgn) {
    Rect icon{S(list.top + item.position.v - temp->v_off + 11), S(list.left + item.position.h), 0, 0};
    icon.bottom = S(icon.top + 16);
    icon.right = S(icon.left + 16);
    AddRect(rgn, icon);
    // The width comes from the last drawing of the name, so an event must have been drawn for its
    // name to be included.
    AddRect(rgn, Rect{S(icon.top + 2), S(icon.right + 2), S(icon.top + 16), S(icon.right + 2 + item.nameWidth)});
  }
  const short base = S(a.top + item.position.v - temp->v_off + 17);
  if (line) AddRect(line, precise ? Rect{S(base + 1), a.left, S(base + 2), a.right} : Rect{base, a.left, S(base + 3), a.right});
  Rect bar{}, belly{};
  GetTimelineBox(temp, i, &a, &bar, &belly, 1);
  if (precise) {
    bar.top = S(bar.top + 1);
    bar.bottom = S(bar.bottom - 1);
  } else {
    // The loose outline grows a pixel on each side and is at least 8 wide: a bar from 100 to 103
    // becomes 99 to 104, then 99 to 107.
    bar.left = S(bar.left - 1);
    bar.right = S(bar.right + 1);
    if (bar.right - bar.left < 8) bar.right = S(bar.left + 8);
  }
  RgnHandle mine = cur ? cur : line;
  if (mine) {
    AddRect(mine, bar);
    AddRect(mine, belly);
    if (!pointer) AddPointer(mine, temp, i, a, precise);
  }
  if (pointer) AddPointer(pointer, temp, i, a, precise);
  if (icons) {
    // `icons` starts as a copy of the outline and the end marks are added afterwards, so the marks
    // are found in `icons` but not in `cur` or `line`.
    if (mine && mine != icons && !cur) CopyRgn(mine, icons);
    else if (cur) CopyRgn(cur, icons);
    else {
      AddRect(icons, bar);
      AddRect(icons, belly);
    }
    const short room = EndMarkRoom(item, precise);
    if (item.e.durationType == d_input_mask)
      AddRect(icons, Rect{S(bar.top - 19), bar.right, S(bar.top - 3), S(bar.right + room)});
    else if (room)
      AddRect(icons, Rect{S(bar.top - 19), bar.right, bar.bottom, S(bar.right + room)});
  }
  RgnHandle target = getDepends ? depends : pointer;
  if (!target) return;
  // Marks this event as being on the current path. If A counts from B and B from A, the recursion
  // would otherwise never end. There is no return between here and the reset, so the mark does not
  // outlive the call.
  item.loopCheck2 = 1;
  for (short j = 0; j < temp->count; j++) {
    EventItem& other = temp->event[j];
    if (j == i || other.loopCheck2 || other.unscheduled || other.linkStartRef != i + 1) continue;
    // Events linked to this one's end count in each mode; those linked to its start are left out
    // when `getDepends` is negative. The recursion passes 1 or 0, so that limit holds for the
    // first level only.
    const bool counts = other.curLinkStart == sr_EndOf || (getDepends >= 0 && other.curLinkStart == sr_StartOf);
    if (!counts) continue;
    RgnHandle its = NewRgn();
    if (getDepends) {
      RgnHandle below = NewRgn();
      // `its` takes the dependent's own outline and `below` everything that counts from it;
      // joined, they carry the whole chain up to the caller.
      MakeIconDragRgn(nullptr, nullptr, its, nullptr, below, nullptr, temp, j, 0, 1, precise);
      UnionRgn(its, below, its);
      DisposeRgn(below);
    } else {
      // Passed as `pointer`, `its` gets only link bands: the dependent's own and those of the
      // events further down.
      MakeIconDragRgn(nullptr, nullptr, nullptr, nullptr, nullptr, its, temp, j, 0, 0, precise);
    }
    UnionRgn(target, its, target);
    DisposeRgn(its);
  }
  // Cleared on the way out, so the event can be reached again by another path or a later call.
  item.loopCheck2 = 0;
}
