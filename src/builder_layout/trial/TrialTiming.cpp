// The timing model behind the trial-type window's bars: the event table,
// starts through onset links, the time view and its scroll bar, labels and
// the time step of drags. Nothing here is stored; all is recomputed from
// the table.
#include "builder_layout/trial/TrialTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TrialEvents.h"
#include "foundations/messages/Cursors.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

TrialWindow* Of(WindowPtr wind) { return GetTrialWindow(wind); }

// Sums and products of times are formed in 64 bits and saturated here, so a long chain of links
// stops at the limit instead of wrapping to a negative time.
SInt32 Clamp32(int64_t v) {
  return static_cast<SInt32>(std::clamp<int64_t>(v, std::numeric_limits<SInt32>::min(),
                                                 std::numeric_limits<SInt32>::max()));
}

// Milliseconds that `pixels` cover at the present scale.
SInt32 PixelsToTime(const TrialWindow* temp, SInt32 pixels) {
  // A view with no width yet gives 0 instead of a division by zero. With a 2000 ms view 300 pixels
  // wide, 12 pixels are 2000 * 12 / 300 = 80 ms.
  if (temp->time_width <= 0) return 0;
  return Clamp32(static_cast<int64_t>(temp->end_time - temp->start_time) * pixels / temp->time_width);
}

// Ceiling of a / b for b > 0.
int64_t CeilDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Integer division cuts toward zero, which is already the ceiling for a negative quotient. So 7
  // / 2 goes from 3 to 4, while -7 / 2 stays at -3.
  if (a % b != 0 && ((a < 0) == (b < 0))) ++q;
  return q;
}

void FreeTable(TrialWindow* temp) {
  // Walks the whole vector, not just the first `count` entries, so the data of omitted events at
  // the tail is freed too. The name menu mirrors the table and goes with it.
  for (EventItem& item : temp->event) FreeEventData(&item.e);
  temp->event.clear();
  temp->count = temp->real_count = 0;
  if (temp->evtMenu) {
    DisposeMenu(temp->evtMenu);
    temp->evtMenu = nullptr;
  }
}

// Places each shown event without a stored position below the others.
void PlaceUnpositioned(TrialWindow* temp) {
  for (short i = 0; i < temp->count; i++) {
    if (temp->event[i].posInited) continue;
    // The minimum int stands for "no event placed yet". Each event placed is marked at once, so
    // the next one counts it. With `v_off` 0 and nothing stored, the first lands at 7, the second
    // at 7 + 30 + 7 = 44 and the third at 81.
    int lowest = std::numeric_limits<int>::min();
    for (short j = 0; j < temp->count; j++)
      if (temp->event[j].posInited) lowest = std::max<int>(lowest, temp->event[j].position.v);
    const int below = lowest == std::numeric_limits<int>::min() ? 0 : lowest + 30;
    temp->event[i].position.h = 5;
    // Taking the larger of `v_off` and `below` keeps a new event from landing above the top of the
    // scrolled view.
    temp->event[i].position.v = ClampPixel(std::max<int>(temp->v_off, below) + 7);
    temp->event[i].posInited = 1;
    UpdatePositionInEntry(temp, i);
  }
}

}  // namespace

double TimelineScale(const TrialWindow* temp) {
  const SInt32 span = temp->end_time - temp->start_time;
  // An empty or reversed span gives 0, which ResizeTrial tests before it divides by the scale. A
  // 2000 ms view over 300 pixels gives 0.15.
  return span > 0 ? static_cast<double>(temp->time_width) / span : 0.0;
}

short ClampPixel(double v) {
  // NaN has to be caught first, since clamping would pass it through and its conversion to short
  // is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<short>(std::clamp(std::trunc(v), -32767.0, 32767.0));
}

// A start of -1 marks an event that is not shown. Such events move to the tail and `count`
// shrinks, while `real_count` still covers them. Starts of 0, -1, 500 become 0, 500, -1 with
// `count` 2; the shown events keep their order.
void CompactTempEventInfo(TrialWindow* temp) {
  short shown = temp->count;
  for (short i = 0; i < shown;) {
    if (temp->event[i].e.start != -1) {
      i++;
      continue;
    }
    EventItem omitted = temp->event[i];
    temp->event.erase(temp->event.begin() + i);
    // `i` stays where it is, because the erase has moved the next event into this slot.
    temp->event.push_back(omitted);
    shown--;
  }
  temp->count = shown;
}

SInt32 GetEvtDur(TrialWindow* temp, short which, SInt32) { return temp->event[which].e.duration; }

// Follows onset links recursively. `linkStartRef` is the table index plus one, with 0 for no link.
// If A starts at 0 and lasts 500, B with start 100 linked to A's end gives 100 + 0 + 500 = 600;
// linked to A's onset it gives 100.
SInt32 GetEvtStart(TrialWindow* temp, short which) {
  EventItem& item = temp->event[which];
  const SInt32 s12 = PixelsToTime(temp, 12);
  if (item.nostart) return s12;
  if (item.linkStartRef == 0) return item.e.start;
  if (item.unscheduled) return Clamp32(static_cast<int64_t>(item.e.start) + s12);
  // `loopCheck` is set while an event's link is being followed, so meeting it again means the
  // links form a loop. The event is then marked unscheduled and stands 12 pixels' worth of time
  // after its own offset. Later calls return at the test above without following the link.
  if (item.loopCheck) {
    item.unscheduled = 1;
    return Clamp32(static_cast<int64_t>(item.e.start) + s12);
  }
  const short r = static_cast<short>(item.linkStartRef - 1);
  // `count` leaves out omitted events, so a link outside the shown part of the table counts as no
  // link.
  if (r < 0 || r >= temp->count) return item.e.start;
  item.loopCheck = 1;
  int64_t start = static_cast<int64_t>(item.e.start) + GetEvtStart(temp, r);
  if (item.curLinkStart == sr_EndOf) start += GetEvtDur(temp, r, 0);
  // The mark is cleared on the way back; otherwise a second event linked to the same one would
  // look like a loop.
  temp->event[which].loopCheck = 0;
  return Clamp32(start);
}

void GetTimelineBox(TrialWindow* temp, short which, const Rect* inbox, Rect* onbox, Rect* bellyBox, short nonDraw) {
  const EventItem& item = temp->event[which];
  const double scale = TimelineScale(temp);
  // The figures are worked out in doubles and narrowed by ClampPixel, so an event far outside the
  // view saturates instead of wrapping back into it.
  const double y0 = static_cast<double>(inbox->top) + item.position.v - temp->v_off;
  const SInt32 start = GetEvtStart(temp, which);
  const double left = inbox->left + std::trunc((static_cast<double>(start) - temp->start_time) * scale);
  double width = std::max(1.0, std::trunc(GetEvtDur(temp, which, start) * scale));
  // With `nonDraw` set, a very short event still gets a box 8 pixels wide.
  if (nonDraw && width < 8) width = 8;
  onbox->left = ClampPixel(left);
  onbox->right = ClampPixel(left + width);
  onbox->top = ClampPixel(y0 + 12);
  onbox->bottom = ClampPixel(y0 + 24);
  if (!bellyBox) return;
  // A bar too narrow for its icon has it outside, ending 5 pixels before the left edge. Otherwise
  // it sits inside: a d_msecs bar at 50 and 100 wide gives 50 + 50 - 8 = 92, so the 16-pixel icon
  // is centred. Other kinds use 42, which moves the icon 10 pixels left of centre.
  const double minimum = item.e.durationType == d_msecs ? 22 : 42;
  const double iconLeft =
      width < minimum ? left - 21 : left + std::trunc((width - minimum + 22) / 2) - 8;
  bellyBox->left = ClampPixel(iconLeft);
  bellyBox->right = ClampPixel(iconLeft + 16);
  bellyBox->top = ClampPixel(y0 + 10);
  bellyBox->bottom = ClampPixel(y0 + 26);
}

// Negative shows the whole trial, zero zooms out and positive zooms in. From 1000..2000, zooming
// out gives 500..2500 and zooming in gives 1000..1500.
void ZoomTimeline(DialogPtr dial, short zoomIn) {
  TrialWindow* temp = Of(dial);
  if (!temp) return;
  const int64_t span = static_cast<int64_t>(temp->end_time) - temp->start_time;
  int64_t start = temp->start_time, end = temp->end_time;
  if (zoomIn < 0) {
    start = 0;
    end = temp->trial_end;
  } else if (zoomIn == 0) {
    start = std::max<int64_t>(0, start - span / 2);
    end = start + 2 * span;
  } else {
    end = start + std::max<int64_t>(1, span / 2);
  }
  if (end - start > kMaxViewTime) {
    start = 0;
    end = kMaxViewTime;
  } else if (end - start < kMinViewTime) {
    end = start + kMinViewTime;
  }
  temp->start_time = Clamp32(start);
  temp->end_time = Clamp32(end);
  // The shift and scroll procedures work from `view_time`, so it must follow every change of the
  // two ends.
  temp->view_time = temp->end_time - temp->start_time;
  DrawAllTimelines(1, dial);
  ResetHScroll(temp);
}

void TimelineShift(DialogPtr dial, short left, short page) {
  TrialWindow* temp = Of(dial);
  if (!temp) return;
  // A plain shift moves a quarter of the view, the same unit as one step of the horizontal scroll
  // bar.
  const SInt32 step = page ? temp->view_time : temp->view_time / 4;
  const SInt32 old = temp->start_time;
  if (left) temp->start_time = std::max<SInt32>(0, temp->start_time - step);
  else temp->start_time = Clamp32(static_cast<int64_t>(temp->start_time) + step);
  // The end is derived from the start, so a shift stopped at 0 still keeps the length of the view.
  temp->end_time = Clamp32(static_cast<int64_t>(temp->start_time) + temp->view_time);
  if (temp->start_time != old) DrawAllTimelines(1, dial);
}

void HScrollToTimeline(WindowPtr wind) {
  TrialWindow* temp = Of(wind);
  if (!temp || !temp->hscroll) return;
  const int64_t value = GetControlValue(temp->hscroll);
  // The control counts quarter views: with a 2000 ms view, value 3 shows 1500..3500.
  temp->start_time = Clamp32(value * temp->view_time / 4);
  temp->end_time = Clamp32(static_cast<int64_t>(temp->start_time) + temp->view_time);
  DrawAllTimelines(1, wind);
}

void ResetHScroll(TrialWindow* temp) {
  if (!temp || !temp->hscroll || temp->view_time <= 0) return;
  int64_t farEnd = 0;
  for (short i = 0; i < temp->count; i++) {
    const EventItem& item = temp->event[i];
    // Bars that are not of fixed length get extra room past their end: 20 pixels, or 20 for each
    // listed item of an input mask. The pixels are turned into time at the present scale.
    int64_t pixels = 20;
    if (item.e.durationType == d_msecs) pixels = 0;
    else if (item.e.durationType == d_input_mask) pixels = 20 * static_cast<int64_t>(item.e.durListCount);
    const int64_t room = temp->time_width > 0 ? temp->view_time * pixels / temp->time_width : 0;
    const SInt32 start = GetEvtStart(temp, i);
    farEnd = std::max<int64_t>(farEnd, start + static_cast<int64_t>(GetEvtDur(temp, i, start)) + room);
  }
  constexpr int64_t kTop = std::numeric_limits<int16_t>::max();
  const int64_t value = std::clamp<int64_t>(CeilDiv(4 * static_cast<int64_t>(temp->start_time), temp->view_time), 0, kTop);
  // The last four quarters fill the view itself, so they come off the maximum. An end at 5000 in a
  // 2000 ms view gives 10 - 4 = 6, which shows 3000..5000. The maximum is at least `value`, and is
  // set first because the control holds its value within its range.
  const int64_t maximum = std::clamp<int64_t>(std::max(value, CeilDiv(4 * farEnd, temp->view_time) - 4), 0, kTop);
  SetControlMaximum(temp->hscroll, static_cast<int16_t>(maximum));
  SetControlValue(temp->hscroll, static_cast<int16_t>(value));
}

// Answers 1 if the window is active, something is selected and every event the selected ones hang
// on through links has a fixed length. A selected event's own length type is not tested.
short ShowExactTimes(TrialWindow* temp) {
  if (!temp->active) return 0;
  short selected = 0;
  for (short i = 0; i < temp->count; i++) {
    if (!temp->event[i].selected) continue;
    selected++;
    short at = i;
    // A chain longer than the table is a loop; unscheduled marks cut loops.
    for (short steps = 0; steps <= temp->count; steps++) {
      const EventItem& item = temp->event[at];
      if (item.unscheduled) return 0;
      if (item.linkStartRef == 0) break;
      at = static_cast<short>(item.linkStartRef - 1);
      if (at < 0 || at >= temp->count) break;
      if (temp->event[at].e.durationType != d_msecs) return 0;
    }
  }
  return selected > 0;
}

void DrawStartAndEndTimes(DialogPtr dial, short) {
  TrialWindow* temp = Of(dial);
  if (!temp) return;
  Rect start{}, end{}, span{};
  GetDItemRect(dial, trl_StartLabel, &start);
  GetDItemRect(dial, trl_EndLabel, &end);
  GetDItemRect(dial, trl_SpanLabel, &span);
  TextFont(3);
  TextSize(9);
  char text[40];
  auto Label = [&](const Rect& box, SInt32 ms, bool centre) {
    EraseRect(&box);
    std::snprintf(text, sizeof text, "%ld ms", static_cast<long>(ms));
    const short width = TextWidth(text, 0, static_cast<short>(std::strlen(text)));
    const short h = centre ? static_cast<short>((box.left + box.right - width) / 2) : box.left;
    MoveTo(h, static_cast<short>(box.bottom - 2));
    DrawText(text, 0, static_cast<short>(std::strlen(text)));
  };
  // Exact times label both ends of the view; otherwise just its length is shown, centred. Each
  // branch erases the boxes of the other, so no stale label stays behind.
  if (ShowExactTimes(temp)) {
    Label(start, temp->start_time, false);
    Label(end, temp->end_time, false);
    EraseRect(&span);
  } else {
    EraseRect(&start);
    EraseRect(&end);
    Label(span, temp->view_time, true);
  }
  TextFont(0);
  TextSize(12);
}

SInt32 SnapToTimeStep(SInt32 t) {
  if (t < 0) t = 0;
  const SInt32 step = options.tempTimeStep;
  if (step <= 1) return t;
  // With a step of 10, 14 and 15 give 10 while 16 gives 20. A step of 1 or less turns rounding
  // off.
  const SInt32 r = t % step;
  if (r == 0) return t;
  return r > step / 2 ? t + step - r : t - r;
}

void ResetTrialInfo(DialogPtr dial) {
  TrialWindow* temp = Of(dial);
  if (!temp) return;
  if (!ValidRef(temp->ref)) {
    // This deletes the TrialWindow, so a caller must fetch its pointer again with GetTrialWindow
    // after this procedure before using it.
    TrialClose(dial);
    return;
  }
  // TrialBackground compares this with the current option and reads the table again when they
  // differ.
  temp->hOpen = options.hierarchyOpen;
  const bool tempHier = !temp->active;
  // Values are read through the installed hierarchy. An inactive window has none of its own in
  // place, so it installs one for the length of this call and takes it away at the end.
  if (tempHier) TempInstallHier(temp->ref, temp->hrec);
  DoWatchCursor();
  char entryName[kEntryNameBufferSize] = {0};
  if (GetEntryName(entryName, temp->ref) && temp->name != entryName) {
    temp->name = entryName;
    UpdateTrialWindowName(dial, 0, 0);
  }
  bool anySelected = false;
  // The selection is cleared and redrawn while the old table still exists; the next step frees it.
  for (EventItem& item : temp->event) {
    anySelected = anySelected || item.selected;
    item.selected = 0;
  }
  if (anySelected && temp->count) DrawIconList(0, 1, dial, 1, nullptr);

  temp->processing = 1;
  FreeTable(temp);
  ReleaseVersionMarkers(&temp->vm);
  temp->hrec = GetHierarchy(temp->ref, temp->hrec, 1, &temp->vm);
  if (temp->active) InstallHierarchy(temp->ref, temp->hrec, dial, ResetTrialHierInfo);

  EntryRef* list = LocateAttrib(temp->ref, BuilderString(_str_EVENTS));
  SInt16 n = 0;
  TokenValue* refs = list ? GetBuilderRefsWithVersions(list, &n, &temp->vm) : nullptr;
  // An empty event list adds its version by hand, so that a first event added elsewhere is still
  // noticed by TrialBackground.
  if (list && n == 0) DoAppendOneVersion(&temp->vm, list);
  if (refs && n > 0) {
    temp->event.assign(static_cast<size_t>(n), EventItem{});
    temp->real_count = temp->count = n;
    std::string eventWord = BuilderString(_str_EVENT), links = BuilderString(_str_LINKS);
    for (SInt16 i = 0; i < n; i++) {
      EntryRef* evt = refs[i].result.ref;
      CheckObjectLinks(evt, eventWord.data(), links.data(), temp->ref);
      EventItem& item = temp->event[i];
      item.place = i;
      item.e.ref = evt;
      // The last argument is 0 because the item is fresh and holds no old data to free.
      ReadTempEventInfo(temp, i, 0);
    }
    // The order matters: links are table indexes, so they can be resolved only once omitted events
    // have left the shown part, and only shown events are given a position.
    CompactTempEventInfo(temp);
    SetAllLinkReferences(temp);
    PlaceUnpositioned(temp);
  }
  if (refs) FreeToks(refs, n);
  DoAppendOneVersion(&temp->vm, temp->ref);
  // The end time depends on starts that follow the links, so it comes after they are resolved.
  if (temp->count) FigureTrialEndTime(temp);
  temp->processing = 0;
  ResetScrollPositions(temp);
  ResetHScroll(temp);
  if (temp->count) {
    temp->evtMenu = NewMenu(kEventNameMenuID, reinterpret_cast<const unsigned char*>(""));
    // Names are added in table order, so the first item stands for event 0, the second for event 1
    // and so on.
    for (short i = 0; i < temp->count; i++) MyAppendMenu(temp->evtMenu, temp->event[i].e.name, 0);
  }
  MentovaInitCursor();
  if (tempHier) RemoveTempHier();
  temp->processing = 0;
}
