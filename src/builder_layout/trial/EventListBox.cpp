// The icon list's selection and the info box (minimal form, see the header).
#include "builder_layout/trial/EventListBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/values/ValueChanges.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TrialEvents.h"
#include "builder_layout/trial/TrialTiming.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/MenuBar.h"
#include "platform/time/Clock.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

UInt32 lastTrialClick = 0;
short lastTrialHit = -1;

void SetNumberText(DialogPtr dial, short item, SInt32 value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  Str255 p;
  p[0] = static_cast<unsigned char>(n);
  std::memcpy(p + 1, text, static_cast<size_t>(n));
  SetDItemNewText(dial, item, p);
}

// A typed number; anything else, or a negative one, is 0.
SInt32 FieldNumber(DialogPtr dial, short item) {
  Str255 p;
  GetDItemText(dial, item, p);
  std::string text(reinterpret_cast<const char*>(p + 1), p[0]);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || v < 0 || v > INT32_MAX) return 0;
  return static_cast<SInt32>(v);
}

short ShownIndex(TrialWindow* temp) {
  const short i = static_cast<short>(temp->infoBoxesShown - 1);
  return i >= 0 && i < temp->count ? i : -1;
}

// The event whose icon or name is under the point (list coordinates).
short EventUnder(TrialWindow* temp, DialogPtr dial, Point where) {
  Rect list{};
  GetDItemRect(dial, trl_IconList, &list);
  for (short i = static_cast<short>(temp->count - 1); i >= 0; i--) {
    const EventItem& item = temp->event[i];
    Rect box{};
    box.left = static_cast<short>(list.left + item.position.h);
    box.top = static_cast<short>(list.top + item.position.v - temp->v_off + 11);
    box.right = static_cast<short>(box.left + 16 + 2 + std::max<short>(item.nameWidth, 0));
    box.bottom = static_cast<short>(box.top + 16);
    if (PtInRect(where, &box)) return i;
  }
  return -1;
}

}  // namespace

void HideInfoBox(DialogPtr dial) {
  for (short item : {trl_InfoFrame, trl_StartField, trl_NotScheduled, trl_InfoText, trl_DurationField, trl_DurationUnit,
                     trl_StartText, trl_LinkKind, trl_LinkEvent, trl_DurationText, trl_DurationKind})
    VisDItem(dial, item, 0);
  EnableDItem(dial, trl_StartField, 0);
  EnableDItem(dial, trl_DurationField, 0);
}

short ClickOnEventList(DialogPtr dial, Point mouse, SInt32 thisClick) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return 0;
  Point where = mouse;
  GlobalToLocal(&where);
  const short hit = EventUnder(temp, dial, where);
  const bool extend = (GetCurrentKeyModifiers() & shiftKey) != 0;
  const bool again = hit >= 0 && hit == lastTrialHit && temp->event[hit].selected &&
                     static_cast<UInt32>(thisClick) - lastTrialClick < GetDblTime();
  for (short i = 0; i < temp->count; i++) {
    if (i == hit) temp->event[i].selected = extend ? !temp->event[i].selected : 1;
    else if (!extend) temp->event[i].selected = 0;
  }
  lastTrialClick = static_cast<UInt32>(thisClick);
  lastTrialHit = hit;
  DrawIconList(1, 1, dial, 1, nullptr);
  return again ? 1 : 0;
}

void KeySelectItem(WindowPtr wind, short direction) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp || temp->count == 0) return;
  // Rows in top-to-bottom order.
  std::vector<short> order(static_cast<size_t>(temp->count));
  for (short i = 0; i < temp->count; i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](short a, short b) { return temp->event[a].position.v < temp->event[b].position.v; });
  int lo = -1, hi = -1;
  for (int k = 0; k < temp->count; k++)
    if (temp->event[order[k]].selected) {
      if (lo < 0) lo = k;
      hi = k;
    }
  int next = 0;
  if (lo < 0) next = direction > 0 ? 0 : temp->count - 1;
  else next = direction > 0 ? std::min(hi + 1, temp->count - 1) : std::max(lo - 1, 0);
  for (short i = 0; i < temp->count; i++) temp->event[i].selected = i == order[next];
  DrawIconList(1, 1, wind, 1, nullptr);
}

void SelectAllEvents(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  for (short i = 0; i < temp->count; i++) temp->event[i].selected = 1;
  DrawIconList(1, 1, dial, 1, nullptr);
}

short DropEventInPalette(Rect* box, DialogPtr dial, short tool, short release) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return 1;
  GetDItemRect(dial, trl_IconList, box);
  if (!release) return 1;
  Point at{static_cast<short>(box->top + 8), static_cast<short>(box->left + 5)};
  Point pos{static_cast<short>(at.v - box->top + temp->v_off - 11), 5};
  const short type = static_cast<short>(tool - kFirstEventPosition + 1);
  AddEventToTrial(dial, 1, &pos, type > 0 ? type : 0);
  return 1;
}

void FillInTextData(TrialWindow* temp, short) {
  const short i = ShownIndex(temp);
  if (i < 0) return;
  DialogPtr dial = temp->wind;
  const EventItem& item = temp->event[i];
  SetNumberText(dial, trl_StartField, item.e.start);
  SetNumberText(dial, trl_DurationField, item.e.duration);
  std::snprintf(temp->durationString + 1, sizeof temp->durationString - 1, "%s", item.e.durationString);
  temp->durationString[0] = static_cast<char>(std::strlen(temp->durationString + 1));
}

void ShowAppropriateStuff(DialogPtr dial, short which, short refresh, short show) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp || which < 0 || which >= temp->count) return;
  if (show) {
    temp->infoBoxesShown = static_cast<short>(which + 1);
    const bool scheduled = !temp->event[which].nostart;
    for (short item : {trl_InfoFrame, trl_InfoText, trl_DurationField, trl_DurationUnit, trl_StartText,
                       trl_DurationText, trl_DurationKind, trl_LinkKind})
      VisDItem(dial, item, 1);
    VisDItem(dial, trl_StartField, scheduled ? 1 : 0);
    VisDItem(dial, trl_NotScheduled, scheduled ? 0 : 1);
    VisDItem(dial, trl_LinkEvent, temp->event[which].linkStartRef ? 1 : 0);
    EnableDItem(dial, trl_StartField, 1);
    EnableDItem(dial, trl_DurationField, 1);
  }
  if (refresh && temp->infoBoxesShown == which + 1) FillInTextData(temp, 0);
  else if (show) FillInTextData(temp, 0);
}

void HandleInfoBox(DialogPtr dial, short item) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  const short i = ShownIndex(temp);
  if (i < 0) return;
  EventItem& e = temp->event[i];
  const SInt32 value = FieldNumber(dial, item);
  if (item == trl_StartField) {
    if (value == e.e.start) return;
    e.e.start = value;
    UpdateStartInEntry(temp, i, 1);
  } else if (item == trl_DurationField) {
    if (value == e.e.duration) return;
    e.e.duration = value;
    UpdateDurationInEntry(temp, i, 1);
  } else {
    return;
  }
  if ((temp = GetTrialWindow(dial))) {
    FigureTrialEndTime(temp);
    DrawIconList(1, 1, dial, 1, nullptr);
  }
}

void DoReferenceMenu(WindowPtr, short) {}
void ClickDurationMenu(DialogPtr) {}
void DoSelectedDuration(DialogPtr) {}

void DrawDialogStrings(DialogPtr dial, short) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp || !temp->infoBoxesShown || !IsShownDItem(dial, trl_DurationText)) return;
  Rect box{};
  GetDItemRect(dial, trl_DurationText, &box);
  EraseRect(&box);
  TextFont(3);
  TextSize(9);
  MoveTo(box.left, static_cast<short>(box.bottom - 3));
  DrawText(temp->durationString + 1, 0, static_cast<unsigned char>(temp->durationString[0]));
  TextFont(0);
  TextSize(12);
}

void ChangeLastChar(MenuHandle menu, short position, short newChar) {
  if (!menu) return;
  Str255 text;
  GetMenuItemText(menu, position, text);
  if (text[0] == 0) return;
  text[text[0]] = static_cast<unsigned char>(newChar);
  SetMenuItemText(menu, position, text);
}

void SetUpDuration() {
  if (!durationMenu) durationMenu = GetMenu(kDurationMenuID);
  ChangeLastChar(durationMenu, d_input_mask, 0xC9);
}

void RestoreDuration() { ChangeLastChar(durationMenu, d_input_mask, ':'); }

void DoDurationPopUp(DialogPtr dial, EntryRef* ref, EventItem* evt, Point* mouse, HierRec* hrec) {
  if (!evt) return;
  SetUpDuration();
  if (!durationMenu) return;
  InsertMenu(durationMenu, hierMenu);
  const short current = evt->e.durationType;
  SInt32 choice = 0;
  if (mouse) {
    choice = PopUpMenuSelect(durationMenu, static_cast<short>(mouse->v - 4), static_cast<short>(mouse->h - 5), current);
  } else {
    choice = ClickPopUpMenu(dial, durationMenu, trl_DurationKind, 0, current);
  }
  DeleteMenu(kDurationMenuID);
  RestoreDuration();
  const short item = static_cast<short>(choice & 0xFFFF);
  if (item <= 0) return;
  // The event's own path (a copy of the window's) finds the attribute as
  // every other write of this window does.
  HierRec* path = evt->e.hrec ? evt->e.hrec : hrec;
  if (item != current)
    WriteEvtDuration(1, evt->e.ref, evt->e.duration, item, nullptr, 0, evt->e.maxDur, path, -1);
  if (item == d_input_mask) DoEventDurationDialog(evt->e.ref, ref, hrec);
}

void DoEventDurationDialog(EntryRef* event, EntryRef* trial, HierRec* hrec) {
  HierRec* path = ExtendHier(trial, hrec);
  AttribItemDef def{};
  FillInAttribDef(&def, scriptBuilderStrings[_str_DURATION], scriptBuilderStrings[_str_EVENT], nullptr);
  ChangeAttributeValue(event, nullptr, &def, path, 0, nullptr, nullptr);
  TossHierarchy(path);
}
