// The trial-type window's icon list and info box: clicks, rubber bands and
// icon drags in the list, arrow-key selection, the palette's drop, and the
// box that shows and edits the one selected event's start and duration.
#include "builder_layout/trial/EventListBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/values/ValueChanges.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TimelineEditing.h"
#include "builder_layout/trial/TrialEvents.h"
#include "builder_layout/trial/TrialTiming.h"
#include "platform/controls/Control.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/textedit/TextEdit.h"
#include "platform/menus/MenuBar.h"
#include "platform/time/Clock.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// Taking this off a palette index gives the event type: index 16 is type 2. ClickOnEventList and
// DropEventInPalette both count this way.
constexpr short kFirstTypeIndex = 14;  // palette indices from here on are event types

// Tick time of the last press that ClickOnEventList handled. Its `finish` stores it on the way
// out, so during a press this still holds the press before.
UInt32 lastTrialClick = 0;
MenuHandle refMenu = nullptr;
// Item 4 of menu 402 as the resource has it, while the ellipsis stands in.
Str255 savedDurationItem{};
// Set while savedDurationItem holds the menu's own text. It keeps a second SetUpDuration from
// saving the altered text over the real one.
bool durationItemSaved = false;

// Narrows to the 16-bit coordinate range by clamping instead of wrapping: 40000 becomes 32767, not
// a negative coordinate.
short S(long v) { return static_cast<short>(std::clamp<long>(v, -32767, 32767)); }

void SetNumberText(DialogPtr dial, short item, SInt32 value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  Str255 p;
  // The dialog takes a Pascal string: the length goes in byte 0 and the digits follow. The longest
  // 32-bit value, -2147483648, has 11 characters, so both buffers are large enough.
  p[0] = static_cast<unsigned char>(n);
  std::memcpy(p + 1, text, static_cast<size_t>(n));
  SetDItemNewText(dial, item, p);
}

// A typed number; no number or a negative one is 0, one past the 32-bit
// range the largest.
SInt32 FieldNumber(DialogPtr dial, short item) {
  Str255 p;
  GetDItemText(dial, item, p);
  const std::string text(reinterpret_cast<const char*>(p + 1), p[0]);
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) k++;
  if (k < text.size() && text[k] == '+') k++;
  int64_t v = 0;
  bool any = false;
  for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; k++) {
    any = true;
    // Clamping after every digit keeps v within 32 bits, so the next v * 10 + 9 cannot overflow
    // the 64-bit sum. 9999999999 ends as 2147483647.
    v = std::min<int64_t>(v * 10 + (text[k] - '0'), INT32_MAX);
  }
  // A minus sign stops the loop before any digit, which is how "-5" gives 0. Trailing text is
  // ignored: "12x" gives 12.
  return any ? static_cast<SInt32>(v) : 0;
}

// infoBoxesShown is 1-based with 0 for no event: 3 means index 2. The result is -1 when the box
// shows nothing or when the number is past the current events, so callers test for a negative
// index.
short ShownIndex(TrialWindow* temp) {
  const short i = static_cast<short>(temp->infoBoxesShown - 1);
  return i >= 0 && i < temp->count ? i : -1;
}

Rect ItemBox(DialogPtr dial, short item) {
  Rect r{};
  GetDItemRect(dial, item, &r);
  return r;
}

// The event whose icon or name area holds `where`: the first such, unless
// a later one is selected.
short EventUnder(TrialWindow* temp, Point where) {
  RgnHandle rgn = NewRgn();
  short hit = -1;
  for (short i = 0; i < temp->count; i++) {
    MakeIconDragRgn(rgn, nullptr, nullptr, nullptr, nullptr, nullptr, temp, i, 0, 0, 0);
    if (!PtInRgn(where, rgn)) continue;
    if (hit < 0) hit = i;
    // A selected event ends the search, so a press where icons overlap acts on the selection and
    // not on whichever event has the lower index.
    if (temp->event[i].selected) {
      hit = i;
      break;
    }
  }
  DisposeRgn(rgn);
  return hit;
}

// Leaves the port clipped to `clip`. ClickOnEventList saved the earlier clip and puts it back when
// it finishes.
void XorFrame(RgnHandle rgn, const Rect& clip) {
  ClipRect(&clip);
  FrameRgn(rgn);
}

// Drawing in xor mode a second time at the same place restores the pixels. Every outline drawn
// with this pen must therefore be drawn again, unchanged, to take it away.
void XorPen() {
  PenNormal();
  PenMode(patXor);
  PenPat(&patterns::kGray);
}

// Follows the mouse with a rubber band from `from` inside `clip`; the
// rectangle let go on.
Rect RubberBand(Point from, const Rect& clip) {
  Rect band{};
  Point now = from;
  Pt2Rect(from, now, &band);
  XorPen();
  ClipRect(&clip);
  FrameRect(&band);
  while (StillDown()) {
    GetMouse(&now);
    Rect next{};
    Pt2Rect(from, now, &next);
    // Without this test a resting mouse would erase and redraw the same band over and over and
    // make it flicker.
    if (EqualRect(&next, &band)) continue;
    // The old band has to be erased before `band` is overwritten, since the same rectangle is
    // needed to undo it.
    FrameRect(&band);
    band = next;
    FrameRect(&band);
  }
  FrameRect(&band);
  PenNormal();
  return band;
}

// Drags the selected icons from `from`; writes the new positions when let
// go inside the list away from the press.
void DragIcons(DialogPtr dial, TrialWindow* temp, Point from) {
  const Rect list = ItemBox(dial, trl_IconList);
  Rect listIn = list, linesIn = ItemBox(dial, trl_Timelines);
  InsetRect(&listIn, 1, 1);
  InsetRect(&linesIn, 1, 1);
  // `icons` gathers the outlines in the list and `rows` those in the timelines; `one` and `line`
  // are scratch regions refilled for each selected event.
  RgnHandle icons = NewRgn(), rows = NewRgn(), one = NewRgn(), line = NewRgn();
  for (short i = 0; i < temp->count; i++) {
    if (!temp->event[i].selected) continue;
    MakeIconDragRgn(one, line, nullptr, nullptr, nullptr, nullptr, temp, i, 0, 0, 0);
    UnionRgn(icons, one, icons);
    UnionRgn(rows, line, rows);
  }
  // Draws the outlines or removes them, depending on whether they are on screen. `shown` keeps
  // track of which, and the regions may be moved only while the outlines are off the screen.
  auto toggle = [&] {
    XorPen();
    XorFrame(rows, linesIn);
    XorFrame(icons, listIn);
    PenNormal();
  };
  bool shown = true;
  toggle();
  Point last = from, now = from;
  while (StillDown()) {
    GetMouse(&now);
    if (now.h == last.h && now.v == last.v) continue;
    if (shown) toggle();
    shown = false;
    if (PtInRect(now, &list)) {
      OffsetRgn(icons, S(now.h - last.h), S(now.v - last.v));
      // Rows follow the mouse up and down but not sideways, because a sideways drag does not move
      // anything in the timelines.
      OffsetRgn(rows, 0, S(now.v - last.v));
      toggle();
      shown = true;
    } else {
      // Hidden outside the list; they follow the mouse when it comes back.
      OffsetRgn(icons, S(now.h - last.h), S(now.v - last.v));
      OffsetRgn(rows, 0, S(now.v - last.v));
    }
    last = now;
  }
  // Takes the final position after the button is up. The drop below is measured from it, and not
  // from the last position the loop drew.
  GetMouse(&now);
  if (shown) toggle();
  for (RgnHandle r : {icons, rows, one, line}) DisposeRgn(r);
  if (!PtInRect(now, &list) || (now.h == from.h && now.v == from.v)) return;
  for (short i = 0; i < temp->count; i++) {
    EventItem& item = temp->event[i];
    if (!item.selected) continue;
    // Every selected event shifts by the whole distance from press to release, so the group keeps
    // its layout. A drag from h 100, v 50 to h 130, v 45 adds 30 to h and takes 5 from v.
    item.position.h = S(item.position.h + now.h - from.h);
    item.position.v = S(item.position.v + now.v - from.v);
    UpdatePositionInEntry(temp, i);
  }
  DrawIconList(1, 1, dial, 1, nullptr);
  ResetScrollPositions(temp);
}

// Loads the menu on first use and keeps it for later calls. It is still null when the menu cannot
// be loaded, so callers test the result.
MenuHandle RefMenu() {
  if (!refMenu) refMenu = GetMenu(kRefMenuID);
  return refMenu;
}

}  // namespace

short InfoBoxItemAt(DialogPtr dial, Point global) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp || !temp->infoBoxesShown) return 0;
  Point where = global;
  {
    // GlobalToLocal converts for the current port, so the dialog's port has to be current before
    // the call.
    PortSwitch port(dial);
    GlobalToLocal(&where);
  }
  // Pop-ups and drawn texts need only be shown to take a click; the two edit fields below must be
  // enabled as well.
  for (short item : {trl_LinkKind, trl_LinkEvent, trl_DurationKind, trl_DurationText, trl_DurationUnit}) {
    const Rect r = ItemBox(dial, item);
    if (IsShownDItem(dial, item) && PtInRect(where, &r)) return item;
  }
  for (short item : {trl_StartField, trl_DurationField}) {
    const Rect r = ItemBox(dial, item);
    if (IsShownDItem(dial, item) && IsEnabledDItem(dial, item) && PtInRect(where, &r)) return item;
  }
  return 0;
}

void ClickInInfoField(DialogPtr dial, short item, Point global, short extend) {
  if (item != trl_StartField && item != trl_DurationField) return;
  // Moves the focus only when it is elsewhere. Doing it for a field that already has it would
  // reset the selection to 0, 0 and leave an extending click nothing to grow from.
  if (GetDialogKeyboardFocusItem(dial) != item) SelectDialogItemText(dial, item, 0, 0);
  TEHandle te = GetDialogTextEditHandle(dial);
  if (!te || GetDialogKeyboardFocusItem(dial) != item) return;
  PortSwitch port(dial);
  Point where = global;
  GlobalToLocal(&where);
  TEClick(where, extend ? true : false, te);
}

void HideInfoBox(DialogPtr dial) {
  for (short item : {trl_InfoFrame, trl_StartField, trl_NotScheduled, trl_InfoText, trl_DurationField, trl_DurationUnit,
                     trl_StartText, trl_LinkKind, trl_LinkEvent, trl_DurationText, trl_DurationKind})
    VisDItem(dial, item, 0);
  // The fields are disabled as well as hidden; ShowAppropriateStuff enables them again as the
  // event calls for. infoBoxesShown is left as it is, so ShownIndex still names the same event.
  EnableDItem(dial, trl_StartField, 0);
  EnableDItem(dial, trl_DurationField, 0);
}

// Returns 1 for a double click on an event and 0 for everything else. The cases are tried in
// order: resizing at the right edge, placing a new event with a palette type, changing the
// selection, then a rubber band on empty space or a drag on an icon.
short ClickOnEventList(DialogPtr dial, Point mouse, SInt32) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return 0;
  const UInt32 thisClick = TickCount();
  PortSwitch port(dial);
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  // Every return below must go through this: it records the press time for the double-click test,
  // restores the clip that the outlines narrow, and frees the saved region.
  auto finish = [&](short result) {
    lastTrialClick = thisClick;
    SetClip(savedClip);
    DisposeRgn(savedClip);
    return result;
  };
  Point where = mouse;
  GlobalToLocal(&where);
  const Rect list = ItemBox(dial, trl_IconList);
  PaletteInfo* p = temp->p;
  const bool special = p && p->special_cursor_on;
  // The last 3 pixels of the list are the resize handle: with a right edge of 200, a press at 197
  // or beyond. An active event type takes precedence, so that an event can be placed there too.
  if ((!special || p->palette_active < kFirstTypeIndex) && where.h >= list.right - 3) {
    ChangeIconAreaWidth(dial, mouse);
    return finish(0);
  }
  if (special && p->palette_active >= kFirstTypeIndex) {
    // A Point is written v first, then h. The row is counted from the top of the list with the
    // scroll offset added: a press at v 60, list top 20 and v_off 40 gives 60 - 20 + 40 - 11 = 69.
    Point pos{S(where.v - list.top + temp->v_off - 11), S(where.h - list.left)};
    const short type = static_cast<short>(p->palette_active - kFirstTypeIndex);
    AddEventToTrial(dial, 1, &pos, type);
    // The window record is looked up again after the event is added, and tested, before use. The
    // palette then goes back to tool 1, so one choice of a type places one event.
    if ((temp = GetTrialWindow(dial)) && temp->p) {
      temp->p->palette_active = 1;
      DrawTrialTools(dial, -1);
    }
    return finish(0);
  }
  const EventModifiers mods = GetCurrentKeyModifiers();
  const bool shift = (mods & shiftKey) != 0, command = (mods & cmdKey) != 0;
  const short hit = EventUnder(temp, where);
  bool changed = false;
  // A plain press on an unselected icon or on empty space starts a new selection. A press on an
  // already selected icon keeps the others, so that the whole group can be dragged; command keeps
  // them on an icon but not on empty space.
  if (!shift && (hit < 0 || (!temp->event[hit].selected && !command))) {
    for (short i = 0; i < temp->count; i++) {
      if (temp->event[i].selected) changed = true;
      temp->event[i].selected = 0;
    }
  }
  bool candidate = false;
  if (hit >= 0) {
    EventItem& item = temp->event[hit];
    if (!item.selected) {
      item.selected = 1;
      changed = true;
    } else if (command) {
      item.selected = 0;
      DrawIconList(1, 1, dial, 1, nullptr);
      return finish(0);
    } else {
      // Only a press on an icon that was selected beforehand can complete a double click: the
      // first click selects it, the second finds it so. The unsigned difference stays right when
      // the tick count wraps.
      candidate = thisClick - lastTrialClick < GetDblTime();
    }
  }
  if (changed) DrawIconList(1, 1, dial, 1, nullptr);
  if (hit < 0) {
    Rect clip = list;
    InsetRect(&clip, 1, 1);
    const Rect band = RubberBand(where, clip);
    RgnHandle rgn = NewRgn(), bandRgn = NewRgn();
    RectRgn(bandRgn, &band);
    bool added = false;
    for (short i = 0; i < temp->count; i++) {
      if (temp->event[i].selected) continue;
      MakeIconDragRgn(rgn, nullptr, nullptr, nullptr, nullptr, nullptr, temp, i, 0, 0, 0);
      // The overlap replaces the event's own region, so touching any part of an icon or name with
      // the band is enough to select it. Events already selected are skipped and stay selected.
      SectRgn(rgn, bandRgn, rgn);
      if (EmptyRgn(rgn)) continue;
      temp->event[i].selected = 1;
      added = true;
    }
    DisposeRgn(rgn);
    DisposeRgn(bandRgn);
    if (added) DrawIconList(1, 1, dial, 1, nullptr);
    return finish(0);
  }
  Point now = where;
  bool moved = false;
  while (StillDown()) {
    GetMouse(&now);
    if (now.h != where.h || now.v != where.v) {
      moved = true;
      break;
    }
  }
  // The release must also come within the double-click time of the previous press, so holding the
  // button down does not count. The argument is worked out before `finish` overwrites
  // lastTrialClick.
  if (!moved) return finish(candidate && TickCount() - lastTrialClick < GetDblTime() ? 1 : 0);
  DragIcons(dial, temp, where);
  return finish(0);
}

void KeySelectItem(WindowPtr wind, short direction) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp || temp->count == 0) return;
  short anchor = -1, selectedCount = 0;
  for (short i = 0; i < temp->count; i++) {
    EventItem& item = temp->event[i];
    if (!item.selected) continue;
    item.selected = 0;
    selectedCount++;
    // The anchor is the lowest selected row when moving down and the highest when moving up. With
    // rows 20 and 40 selected, down starts from 40 and goes to the next row below it.
    if (anchor < 0 || (direction > 0 ? item.position.v > temp->event[anchor].position.v
                                     : item.position.v < temp->event[anchor].position.v))
      anchor = i;
  }
  short next = -1;
  for (short i = 0; i < temp->count; i++) {
    const short v = temp->event[i].position.v;
    if (anchor >= 0) {
      const short a = temp->event[anchor].position.v;
      // Events level with the anchor are passed over too, so two events at the same height are not
      // reached from one another by the arrow keys.
      if (direction > 0 ? v <= a : v >= a) continue;
    }
    if (next < 0) {
      next = i;
      continue;
    }
    const short n = temp->event[next].position.v;
    // Nearest beyond the anchor, or with none the top or bottom row.
    if (direction > 0 ? v < n : v > n) next = i;
  }
  // At the end of the list there is nothing beyond the anchor, so the anchor is selected again; a
  // group selection shrinks to that one event.
  if (next < 0) next = anchor;
  if (next < 0) return;
  temp->event[next].selected = 1;
  if (next != anchor || selectedCount > 1) {
    if (temp->vscroll) {
      const Rect list = ItemBox(wind, trl_IconList);
      const short height = static_cast<short>(list.bottom - list.top);
      // A scroll step is 20 pixels. The first loop scrolls back until row + 11 is not above the
      // visible part, the second forward until row + 30 fits. With height 100 and value 0, row 95
      // needs 125, so the value becomes 2 if the maximum allows.
      const int row = temp->event[next].position.v - temp->minv;
      int value = GetControlValue(temp->vscroll);
      const int old = value;
      while (value > 0 && row + 11 < value * 20) value--;
      while (value < GetControlMaximum(temp->vscroll) && value * 20 + height < row + 30) value++;
      if (value != old) SetControlValue(temp->vscroll, static_cast<SInt16>(value));
    }
  }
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
  // While the mouse is still down the caller just gets the list's rectangle in `box`; the event is
  // created on release.
  if (!release) return 1;
  Point mouse{};
  {
    PortSwitch port(dial);
    GetMouse(&mouse);
  }
  Point pos{S(mouse.v + temp->v_off - box->top - 11), S(mouse.h - box->left)};
  const short type = static_cast<short>(tool - kFirstTypeIndex);
  // A tool below the first event type would give a negative number and is taken as type 0.
  AddEventToTrial(dial, 1, &pos, type > 0 ? type : 0);
  return 1;
}

void FillInTextData(TrialWindow* temp, short) {
  // The event comes from infoBoxesShown; the number passed in is not used.
  const short i = ShownIndex(temp);
  if (i < 0) return;
  DialogPtr dial = temp->wind;
  const EventItem& item = temp->event[i];
  if (item.curLinkStart == sr_None) {
    VisDItem(dial, trl_StartField, 0);
    VisDItem(dial, trl_StartText, 0);
    VisDItem(dial, trl_NotScheduled, 1);
  } else {
    SetNumberText(dial, trl_StartField, item.e.start);
    VisDItem(dial, trl_NotScheduled, 0);
    VisDItem(dial, trl_StartField, 1);
    VisDItem(dial, trl_StartText, 1);
  }
  const short kind = item.e.curDurMenu;
  if (kind < 6 || kind == d_linked) {
    VisDItem(dial, trl_DurationText, 0);
    VisDItem(dial, trl_DurationKind, 1);
    const bool msecs = item.e.durationType == d_msecs;
    // The number goes into the field only for a duration in msecs. The other kinds on this branch
    // show the pop-up alone, with field and unit hidden.
    if (msecs) SetNumberText(dial, trl_DurationField, item.e.duration);
    EnableDItem(dial, trl_DurationField, msecs ? 1 : 0);
    VisDItem(dial, trl_DurationField, msecs ? 1 : 0);
    VisDItem(dial, trl_DurationUnit, msecs ? 1 : 0);
  } else {
    char text[256] = {};
    WriteDurationToString(text, item.e.durationString, item.e.duration, item.e.maxDur,
                          kind == d_linked ? item.e.durationType : kind, item.e.durInputList, item.e.durListCount);
    // `text` comes back as a Pascal string, length in byte 0. The copy is kept in the window
    // because DrawDialogStrings draws it again on later updates.
    temp->durationString.assign(text + 1, static_cast<unsigned char>(text[0]));
    if (item.e.durDef) temp->durationString += " (default)";
    EnableDItem(dial, trl_DurationField, 0);
    VisDItem(dial, trl_DurationField, 0);
    VisDItem(dial, trl_DurationUnit, 0);
    VisDItem(dial, trl_DurationKind, 0);
    VisDItem(dial, trl_DurationText, 1);
  }
  DrawDialogStrings(dial, trl_DrawnStrings);
}

void ShowAppropriateStuff(DialogPtr dial, short which, short, short show) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp || which < 0 || which >= temp->count) return;
  if (show) {
    temp->infoBoxesShown = static_cast<short>(which + 1);
    for (short item : {trl_InfoFrame, trl_InfoText, trl_LinkKind}) VisDItem(dial, item, 1);
  }
  // A refresh for an event other than the one in the box ends here, so it cannot overwrite what is
  // shown.
  if (temp->infoBoxesShown != which + 1) return;
  const EventItem& item = temp->event[which];
  const short kind = item.e.curDurMenu;
  if (kind < 6 || kind == d_linked) {
    const bool msecs = item.e.durationType == d_msecs;
    EnableDItem(dial, trl_DurationField, msecs ? 1 : 0);
    VisDItem(dial, trl_DurationField, msecs ? 1 : 0);
    VisDItem(dial, trl_DurationUnit, msecs ? 1 : 0);
    VisDItem(dial, trl_DurationKind, 1);
    VisDItem(dial, trl_DurationText, 0);
  } else {
    EnableDItem(dial, trl_DurationField, 0);
    VisDItem(dial, trl_DurationField, 0);
    VisDItem(dial, trl_DurationUnit, 0);
    VisDItem(dial, trl_DurationKind, 0);
    VisDItem(dial, trl_DurationText, 1);
  }
  const bool none = item.curLinkStart == sr_None;
  VisDItem(dial, trl_NotScheduled, none ? 1 : 0);
  VisDItem(dial, trl_StartText, none ? 0 : 1);
  VisDItem(dial, trl_StartField, none ? 0 : 1);
  EnableDItem(dial, trl_StartField, none ? 0 : 1);
  VisDItem(dial, trl_LinkEvent, !none && item.linkStartRef ? 1 : 0);
  // Comes last because it ends by drawing the strings and pop-ups, which are skipped for items not
  // yet visible.
  FillInTextData(temp, 0);
}

void HandleInfoBox(DialogPtr dial, short item) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  const short i = ShownIndex(temp);
  if (i < 0 || (item != trl_StartField && item != trl_DurationField)) return;
  const SInt32 value = FieldNumber(dial, item);
  EventItem& e = temp->event[i];
  // Refers into the window's event array, so it is used only up to the update; afterwards the
  // window and the event are fetched afresh.
  SInt32& held = item == trl_StartField ? e.e.start : e.e.duration;
  // Leaving a field without changing its number must not add an empty undo step.
  if (value == held) return;
  // Each typed value is a step of its own.
  StartScriptUndoable(dial, nullptr);
  // The update calls receive the window and an index but no value, so the new number has to be in
  // the event before they run.
  held = value;
  if (item == trl_StartField) UpdateStartInEntry(temp, i, 1);
  else UpdateDurationInEntry(temp, i, 1);
  EndScriptUndoable();
  if (!(temp = GetTrialWindow(dial)) || i >= temp->count) return;
  FigureTrialEndTime(temp);
  const EventItem& now = temp->event[i];
  const SInt32 stored = item == trl_StartField ? now.e.start : now.e.duration;
  // When the value kept differs from the one typed, the field is corrected to show what is really
  // held.
  if (stored != value) SetNumberText(dial, item, stored);
  DrawIconList(1, 1, dial, 1, nullptr);
}

void DoReferenceMenu(WindowPtr wind, short whichMenu) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp || !temp->evtMenu) return;
  const short i = ShownIndex(temp);
  if (i < 0) return;
  EventItem& item = temp->event[i];
  if (whichMenu == trl_LinkEvent && !item.linkStartRef) return;
  MenuHandle evtMenu = temp->evtMenu;
  MenuHandle ref = RefMenu();
  if (!ref) return;
  short firstEnabled = 0;
  const short n = CountMenuItems(evtMenu);
  // Item k of the event menu stands for event k - 1. linkStartRef uses the same 1-based number,
  // with 0 for no event.
  for (short k = 1; k <= n; k++) {
    if (OKToLink(temp, i, static_cast<short>(k - 1))) {
      EnableMenuItem(evtMenu, k);
      if (!firstEnabled) firstEnabled = k;
    } else {
      DisableMenuItem(evtMenu, k);
    }
  }
  // These two choices need an event to refer to, so they are greyed when no event may be linked.
  for (short k : {2, 3}) {
    if (firstEnabled) EnableMenuItem(ref, k);
    else DisableMenuItem(ref, k);
  }
  InsertMenu(evtMenu, hierMenu);
  bool change = false;
  DialogPtr dial = wind;
  if (whichMenu == trl_LinkKind) {
    // Texts go over one by one so that none is read as menu commands.
    MenuHandle copy = NewMenu(kEventNameCopyMenuID, reinterpret_cast<const unsigned char*>(""));
    for (short k = 1; k <= n; k++) {
      Str255 text;
      GetMenuItemText(evtMenu, k, text);
      AppendMenu(copy, reinterpret_cast<const unsigned char*>("\x01 "));
      SetMenuItemText(copy, k, text);
      if (!firstEnabled || !OKToLink(temp, i, static_cast<short>(k - 1))) DisableMenuItem(copy, k);
    }
    InsertMenu(copy, hierMenu);
    InsertMenu(ref, hierMenu);
    const SInt32 choice = ClickPopUpMenu(dial, ref, trl_LinkKind, kHierarchicalPopUp, item.curLinkStart);
    // The menus come out of the menu list before the copy is disposed of, or the list would keep a
    // dead handle.
    DeleteMenu(kRefMenuID);
    DeleteMenu(kEventNameCopyMenuID);
    DisposeMenu(copy);
    // The high word is the menu's ID and the low word the item: 0x00050003 is item 3 of menu 5. A
    // low word of 0 means nothing was chosen.
    const short menu = static_cast<short>(choice >> 16), chosen = static_cast<short>(choice & 0xFFFF);
    if (chosen > 0 && menu == kRefMenuID && chosen != item.curLinkStart) {
      item.curLinkStart = chosen;
      // A link to the start or end of an event needs an event, so the first one allowed is filled
      // in when none was set. The two kinds tested next do without one and clear it.
      if ((chosen == sr_StartOf || chosen == sr_EndOf) && !item.linkStartRef) item.linkStartRef = firstEnabled;
      if (chosen == sr_Start || chosen == sr_None) item.linkStartRef = 0;
      change = true;
    } else if (chosen > 0 && (menu == kEventNameMenuID || menu == kEventNameCopyMenuID)) {
      // The same event names hang under both kinds. The copy has its own ID so that the choice
      // tells which was meant: the event menu itself is "start of", the copy "end of".
      const short kind = menu == kEventNameMenuID ? sr_StartOf : sr_EndOf;
      if (kind != item.curLinkStart) item.curLinkStart = kind;
      if (chosen != item.linkStartRef) item.linkStartRef = chosen;
      change = true;
    }
  } else {
    const SInt32 choice = ClickPopUpMenu(dial, evtMenu, trl_LinkEvent, 0, item.linkStartRef);
    const short chosen = static_cast<short>(choice & 0xFFFF);
    if (chosen > 0 && chosen != item.linkStartRef) {
      item.linkStartRef = chosen;
      change = true;
    }
  }
  // Undoes the insertion made before either branch. The handle belongs to the window and is not
  // disposed of here.
  DeleteMenu(kEventNameMenuID);
  if (change) {
    UpdateStartInEntry(temp, i, 0);
    DrawDialogStrings(dial, trl_DrawnStrings);
  }
}

void ClickDurationMenu(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  const short i = ShownIndex(temp);
  // The null point makes the menu pop up on the dialog item instead of at the mouse.
  if (i >= 0) DoDurationPopUp(dial, temp->ref, &temp->event[i], nullptr, temp->hrec);
}

void DoSelectedDuration(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  const short i = ShownIndex(temp);
  if (i < 0) return;
  const short kind = temp->event[i].e.curDurMenu;
  if (kind < 8 || kind == d_linked) DoEventDurationDialog(temp->event[i].e.ref, temp->ref, temp->hrec);
}

void DrawDialogStrings(DialogPtr dial, short) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  Rect box = ItemBox(dial, trl_DrawnStrings);
  if (temp->icon) PlotSmallIcon(temp->icon, &box);
  const short i = ShownIndex(temp);
  // The icon above is drawn regardless; the strings and pop-ups wait until the window is active,
  // not processing, and has an event in the box.
  if (temp->processing || !temp->active || i < 0) return;
  const EventItem& item = temp->event[i];
  auto text = [&](short which, const char* s, size_t n) {
    if (!IsShownDItem(dial, which)) return;
    Rect r = ItemBox(dial, which);
    // Erased first, since a shorter text would leave the end of the longer one standing. Font and
    // size go back to 0 and 12 after the text, ready for the pop-ups.
    EraseRect(&r);
    TextFont(3);
    TextSize(9);
    MoveTo(r.left, S(r.bottom - 4));
    DrawText(s, 0, static_cast<short>(n));
    TextFont(0);
    TextSize(12);
  };
  const char* unit = item.e.durDef ? "msec (default)" : "msec";
  text(trl_DurationUnit, unit, std::strlen(unit));
  if (MenuHandle ref = RefMenu(); ref && IsShownDItem(dial, trl_LinkKind))
    DrawPopUpMenu(dial, ref, trl_LinkKind, item.curLinkStart);
  if (item.linkStartRef && temp->evtMenu && IsShownDItem(dial, trl_LinkEvent))
    DrawPopUpMenu(dial, temp->evtMenu, trl_LinkEvent, item.linkStartRef);
  if (IsShownDItem(dial, trl_DurationKind)) {
    // The altered item text lasts just for this drawing; RestoreDuration must follow so that the
    // shared menu gets its own text back.
    SetUpDuration();
    if (durationMenu) DrawPopUpMenu(dial, durationMenu, trl_DurationKind, item.e.curDurMenu);
    RestoreDuration();
  }
  text(trl_DurationText, temp->durationString.data(), temp->durationString.size());
}

void ChangeLastChar(MenuHandle menu, short position, short newChar) {
  if (!menu) return;
  Str255 text;
  GetMenuItemText(menu, position, text);
  // In an empty string the last character would be byte 0, the length itself, so it is left alone.
  if (text[0] == 0) return;
  text[text[0]] = static_cast<unsigned char>(newChar);
  SetMenuItemText(menu, position, text);
}

// The item gets the ellipsis in place of its colon (after its text when it
// has none), and gets its own text back afterwards.
void SetUpDuration() {
  if (!durationMenu) durationMenu = GetMenu(kDurationMenuID);
  // A second call before RestoreDuration changes nothing, and one restore undoes both.
  if (!durationMenu || durationItemSaved) return;
  GetMenuItemText(durationMenu, d_input_mask, savedDurationItem);
  durationItemSaved = true;
  if (savedDurationItem[0] && savedDurationItem[savedDurationItem[0]] == ':') {
    ChangeLastChar(durationMenu, d_input_mask, 0xC9);
  } else if (savedDurationItem[0] < 255) {
    Str255 text;
    std::memcpy(text, savedDurationItem, savedDurationItem[0] + 1u);
    // Lengthens the string by one and puts the ellipsis, 0xC9 in Mac Roman, in the new last place:
    // a length of 3 becomes 4 and byte 4 is written. A text of 255 characters has no room and
    // stays as it is.
    text[++text[0]] = 0xC9;
    SetMenuItemText(durationMenu, d_input_mask, text);
  }
}

void RestoreDuration() {
  if (!durationMenu || !durationItemSaved) return;
  SetMenuItemText(durationMenu, d_input_mask, savedDurationItem);
  durationItemSaved = false;
}

void DoDurationPopUp(DialogPtr dial, EntryRef* ref, EventItem* evt, Point* mouse, HierRec* hrec) {
  if (!evt) return;
  SetUpDuration();
  if (!durationMenu) return;
  InsertMenu(durationMenu, hierMenu);
  const short current = evt->e.durationType;
  SInt32 choice = 0;
  if (mouse) {
    // The current item opens a little above and to the left of the point, so the mouse starts out
    // inside it. The call takes v before h.
    choice = PopUpMenuSelect(durationMenu, static_cast<short>(mouse->v - 4), static_cast<short>(mouse->h - 5), current);
  } else {
    choice = ClickPopUpMenu(dial, durationMenu, trl_DurationKind, 0, current);
  }
  // The menu list and the item text are put right before the choice is looked at, so a cancelled
  // menu leaves nothing behind.
  DeleteMenu(kDurationMenuID);
  RestoreDuration();
  const short item = static_cast<short>(choice & 0xFFFF);
  if (item <= 0) return;
  // The event's own path (a copy of the window's) finds the attribute as
  // every other write of this window does.
  HierRec* path = evt->e.hrec ? evt->e.hrec : hrec;
  if (item != current)
    WriteEvtDuration(1, evt->e.ref, evt->e.duration, item, nullptr, 0, evt->e.maxDur, path, -1);
  // Not tied to a change of kind: choosing the input conditions again when they are already set
  // opens the editor once more.
  if (item == d_input_mask) DoEventDurationDialog(evt->e.ref, ref, hrec);
}

void DoEventDurationDialog(EntryRef* event, EntryRef* trial, HierRec* hrec) {
  // The path is extended by the trial for this one edit and tossed at the end; the caller's `hrec`
  // is not tossed here.
  HierRec* path = ExtendHier(trial, hrec);
  AttribItemDef def{};
  // Named by its prompt too: the default prompt is no attribute of the
  // events' own set, and the editor would never open.
  FillInAttribDef(&def, scriptBuilderStrings[_str_DURATION], scriptBuilderStrings[_str_EVENT],
                  scriptBuilderStrings[_str_DURATION]);
  ChangeAttributeValue(event, nullptr, &def, path, 0, nullptr, nullptr);
  TossHierarchy(path);
}
