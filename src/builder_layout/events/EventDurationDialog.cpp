// The duration window: opening and refusing, reading through the duration
// codec, the device rows and their clicks, the kind pop-up, the
// milliseconds field, the hidden time-out items, idle re-reads and close.
#include "builder_layout/events/EventDurationDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/AsyncEditors.h"
#include "shell/services/DialogRunner.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "toolkit/drawing/SavedAreas.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Drawing, the list's cell height and the click arithmetic in DoMaskIconClick all use this value,
// so a change here moves all three together.
constexpr short kRowHeight = 20;
constexpr short kCautionAlertIcon = 2;
constexpr short kRowFont = 3;
constexpr short kRowFontSize = 9;
// Clicks left of this, from the list's left edge, are in the check-box zone.
constexpr short kCheckZone = 136;
constexpr short kMaskLeft = 135;
constexpr short kReturnChar = 13;
constexpr short kEnterChar = 3;
// The mask line of the time-out condition.
constexpr short kTimeoutLine = static_cast<short>(0x8000);

// The open windows: a record is known by its window.
std::vector<WindowPtr> openDurations;


const char* ModeFlag(const DurationWindow* w) { return w->actions ? "Act" : "Dur"; }

// A missing catalogue or an index outside it gives false, so callers need not check either first.
// A device whose flags hold both texts shows up in both modes.
bool DeviceInMode(const DurationWindow* w, short dev) {
  return sbIdevs && dev >= 0 && dev < sbIdevCount && stristr(sbIdevs[dev].flags, ModeFlag(w)) != nullptr;
}
// Sizes the list when the window opens. It must count by the same test as DeviceOfRow, or some
// rows would have no device behind them.
short DeviceRowCount(const DurationWindow* w) {
  short n = 0;
  for (short i = 0; sbIdevs && i < sbIdevCount; i++) n = static_cast<short>(n + (DeviceInMode(w, i) ? 1 : 0));
  return n;
}
// The catalogue index of row `row`, counting the devices of the mode; -1 past them.
short DeviceOfRow(const DurationWindow* w, short row) {
  // `row` goes down only on devices of the mode, because && skips the decrement for the others.
  // With devices flagged Dur, Act, Dur and row 1 in "Dur" mode, index 0 takes row to 0, index 1 is
  // passed over and index 2 is returned. A negative row matches nothing and gives -1.
  for (short i = 0; sbIdevs && i < sbIdevCount; i++)
    if (DeviceInMode(w, i) && row-- == 0) return i;
  return -1;
}
// The device's input line in the attribute, or null.
InDevMaskListRec* LineOf(DurationWindow* w, short dev) {
  // The result points into durInputList, which GetDurationInfo frees and replaces, so it must not
  // be kept across a re-read.
  for (short i = 0; w->durInputList && i < w->durListCount; i++)
    if (w->durInputList[i].dev == dev) return &w->durInputList[i];
  return nullptr;
}

// Puts the application's resource file number in the high word and the icon number in the low one.
// With ApplicationResource 3, icon 186 becomes 0x000300BA. Zero, and a number whose high word is
// already set, come back unchanged.
SInt32 ExtendedIcon(SInt32 icon) {
  if (!icon || (icon >> 16) != 0) return icon;
  return (static_cast<SInt32>(static_cast<UInt16>(ApplicationResource)) << 16) | static_cast<UInt16>(icon);
}

// The list's port is its window, which leads back to the record. The result is null unless the
// window is in openDurations.
DurationWindow* FromList(ListHandle list) {
  return GetDurationWindow(reinterpret_cast<WindowPtr>(GetListPort(list)));
}

// Erases before drawing, so it can go over either earlier state. The cross ends one pixel short of
// right and bottom because the pen draws below and to the right of its position.
void DrawCheckBox(const Rect* box, bool checked) {
  EraseRect(box);
  const short gray = SetColorGrayForBox(box);
  FrameRect(box);
  ResetColor(gray);
  if (!checked) return;
  MoveTo(box->left, box->top);
  LineTo(static_cast<short>(box->right - 1), static_cast<short>(box->bottom - 1));
  MoveTo(box->left, static_cast<short>(box->bottom - 1));
  LineTo(static_cast<short>(box->right - 1), box->top);
}

// Drawing and click tracking share this rectangle, so the box reacts exactly where it shows. A row
// with its top at 40 and left at 0 gives a box from 44 to 56 down and 3 to 15 across.
Rect CheckBoxOf(const Rect& row) {
  Rect box{};
  box.top = static_cast<short>(row.top + (kRowHeight - 12) / 2);
  box.bottom = static_cast<short>(box.top + 12);
  box.left = static_cast<short>(row.left + 3);
  box.right = static_cast<short>(box.left + 12);
  return box;
}

// The list's cell procedure. A row is built from the live record on each draw: the device from the
// catalogue, the check mark and the mask from the attribute's input lines. Selection covers only
// the strip from 42 to 132, which leaves out the check box, the icon and the mask.
void DrawDeviceRow(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t, ListHandle lHandle) {
  DurationWindow* w = FromList(lHandle);
  if (!w || (lMessage != lDrawMsg && lMessage != lHiliteMsg)) return;
  const bool kind4 = w->curDurMenu == d_input_mask;
  Rect sel = *lRect;
  sel.left = static_cast<short>(lRect->left + 42);
  sel.right = static_cast<short>(lRect->left + 132);
  // Inverting the strip a second time restores it, so the same call serves for selecting and
  // deselecting. The row is not redrawn here.
  if (lMessage == lHiliteMsg) {
    if (kind4) InvertRect(&sel);
    return;
  }
  EraseRect(lRect);
  const short dev = DeviceOfRow(w, lCell.v);
  // A row without a device stays erased.
  if (dev < 0) return;
  const InDevRec& d = sbIdevs[dev];
  InDevMaskListRec* line = LineOf(w, dev);
  const Rect check = CheckBoxOf(*lRect);
  DrawCheckBox(&check, line != nullptr);
  Rect icon{};
  icon.top = static_cast<short>(lRect->top + (kRowHeight - 16) / 2);
  icon.bottom = static_cast<short>(icon.top + 16);
  icon.left = static_cast<short>(lRect->left + 20);
  icon.right = static_cast<short>(icon.left + 16);
  if (d.icon) PlotSmallIcon(ExtendedIcon(d.icon), &icon);
  TextFont(kRowFont);
  TextSize(kRowFontSize);
  MoveTo(static_cast<short>(lRect->left + 45), static_cast<short>(lRect->bottom - 5));
  // The prompt is a Pascal string: the first byte is its length and the text starts at the second.
  const auto* prompt = reinterpret_cast<const unsigned char*>(d.prompt);
  DrawText(prompt + 1, 0, prompt[0]);
  if (line) {
    Rect mask = *lRect;
    mask.left = static_cast<short>(lRect->left + kMaskLeft);
    mask.right = static_cast<short>(lRect->right - 5);
    mask.top = static_cast<short>(lRect->top + 2);
    mask.bottom = static_cast<short>(lRect->bottom - 2);
    // A line with an empty mask shows the device's `none` text in its place.
    if (line->mask[0])
      DrawClickable(&mask, line->mask, 0);
    else
      DrawClickable(&mask, reinterpret_cast<const unsigned char*>(d.none), 2);
  }
  // The row font is put back because the list draws in the dialog's own port, which the other
  // items share.
  TextFont(0);
  TextSize(0);
  // Another kind shows the rows dimmed, at any screen depth.
  if (!kind4) {
    // patBic clears the pixels that are set in the gray pattern, which thins out everything
    // already drawn in the row. It therefore comes after the text, and PenNormal keeps the mode
    // from reaching later drawing.
    PenPat(&qd.gray);
    PenMode(patBic);
    PaintRect(lRect);
    PenNormal();
  }
  // Inverted last, since anything drawn afterwards would break the highlight.
  if (lSelect && kind4) InvertRect(&sel);
}

// DoDurationDialog installs this after the first GetDurationInfo, so curDurMenu already holds the
// attribute's kind when it is drawn.
void DrawKindPopUp(DialogPtr dial, int16_t which) {
  DurationWindow* w = GetDurationWindow(dial);
  if (!w || !durationMenu) return;
  DrawPopUpMenu(dial, durationMenu, which, w->curDurMenu);
}

// DurationClose has the record released along with the window, so `w` must not be used after this
// call.
void CloseNow(DurationWindow* w) { DurationClose(w->dial); }

void ShowMsecs(DurationWindow* w) {
  DialogPtr dial = w->dial;
  if (w->curDurMenu == d_msecs) {
    VisDItem(dial, kDurMsecs, 1);
    EnableDialogItem(dial, kDurMsecs, 1);
    char text[64] = {0};
    // An empty duration string leaves the field blank, so an attribute without a value is not
    // shown as 0.
    if (w->durationString[0]) std::snprintf(text, sizeof text, GlobalString(sc_LONG_NUMBER_READ), w->duration);
    Str255 p;
    CopyCStringToPascal(text, p);
    Str255 now;
    GetDItemText(dial, kDurMsecs, now);
    // Rewriting the same text would lose the insertion point while typing.
    if (PStringToString(now) != text) SetDItemText(dial, kDurMsecs, p);
  } else {
    // The focus moves to the list before the field is disabled and hidden, so typing does not stay
    // directed at an item the user can't see.
    if (GetActiveInDialog(dial) == kDurMsecs) SetActiveInDialog(dial, kDurList);
    EnableDialogItem(dial, kDurMsecs, 0);
    VisDItem(dial, kDurMsecs, 0);
  }
}

// Reads the attribute again; false when the window closed.
bool GetDurationInfo(DurationWindow* w) {
  if (!w->ref || !ValidRef(w->ref)) {
    char name[kEntryNameBufferSize] = {0};
    if (w->ref) GetEntryName(name, w->ref);
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_ENTRY_DISAPPEARED), ALLOW_OK | OK_DEFAULT, nullptr,
             name);
    CloseNow(w);
    return false;
  }
  // The old markers and input lines are released before the codec supplies new ones, otherwise
  // each re-read would leak them. The pointer and count are reset so that the codec starts from an
  // empty list.
  ReleaseVersionMarkers(&w->vm);
  FreeDurationInputs(w->durInputList, w->durListCount);
  w->durInputList = nullptr;
  w->durListCount = 0;
  char text[256] = {0};
  w->duration = ReadEvtDuration(0, w->ref, text, &w->curDurMenu, &w->durationType, &w->durInputList,
                                &w->durListCount, nullptr, nullptr, &w->durDef, &w->vm, w->durationPos);
  nstrcpy(w->durationString, text, sizeof w->durationString);
  // The list takes clicks only for the input-mask kind, the same condition under which
  // DrawDeviceRow leaves the rows undimmed.
  EnableDialogItem(w->dial, kDurList, w->curDurMenu == d_input_mask ? 1 : 0);
  ShowMsecs(w);
  return true;
}

// Sets the port itself because CheckDurationVersion calls it without doing so. BeginWindowRedraw
// and EndWindowRedraw must stay paired around the drawing.
void Redraw(DurationWindow* w) {
  PortSwitch port(w->dial);
  Rect all = w->dial->portRect;
  BeginWindowRedraw(&all, 1);
  EraseRect(&all);
  DrawDialog(w->dial);
  EndWindowRedraw(1);
}

// Writes the kind, time, input lines and time-out from the record in one codec call, so callers
// change the record first and then call this.
void WriteDuration(DurationWindow* w) {
  WriteEvtDuration(0, w->ref, w->duration, w->curDurMenu, w->durInputList, w->durListCount, w->maxDur, nullptr,
                   w->durationPos);
}

// The milliseconds field: a number that differs from the last one is written.
void HandleEventStartDurBox(DurationWindow* w) {
  Str255 p;
  GetDItemText(w->dial, kDurMsecs, p);
  const std::string text = PStringToString(p);
  SInt32 n = 0;
  char rest = 0;
  const char* format = GlobalString(sc_LONG_NUMBER_READ);
  // The added " %c" catches anything after the number. "500" and "500 " convert one item and are
  // accepted, "500x" converts two and is refused, and an empty field converts none.
  if (std::sscanf(text.c_str(), (std::string(format) + " %c").c_str(), &n, &rest) != 1) return;
  // Both DurationEvent and DurationEdit can bring the same change here. The first call stores the
  // number, so the second finds it equal and writes nothing.
  if (n == w->duration) return;
  w->duration = n;
  WriteDuration(w);
}

// The undo step opens before the menu is tracked, so each exit after that has to cancel or end it.
// Condition lists have enableMenu 0 and leave before the step opens.
void DoDurationMenu(DurationWindow* w) {
  if (!w->enableMenu || !durationMenu) return;
  StartScriptUndoable(w->dial, "Type");
  // The menu has to be in the menu list while it is tracked as a pop-up, and it is taken out
  // straight afterwards.
  InsertMenu(durationMenu, -1);
  const SInt32 choice = ClickPopUpMenu(w->dial, durationMenu, kDurKind, 0, w->curDurMenu);
  DeleteMenu(GetMenuID(durationMenu));
  // The low word of the result is the item number, which is used directly as the kind. A zero
  // result means nothing was chosen; it and the present kind both cancel the step.
  const short item = static_cast<short>(choice & 0xFFFF);
  if (!choice || item == w->curDurMenu) {
    CancelScriptUndoable();
    return;
  }
  w->curDurMenu = item;
  WriteDuration(w);
  EndScriptUndoable();
  // Reading back shows what the codec really stored and renews the version markers, so the next
  // idle check does not take this window's own change for a foreign one.
  GetDurationInfo(w);
  Redraw(w);
}

// What the tracking callback needs between calls: the pixels under the box before the press, and
// whether the device had a line then.
struct CheckTrack {
  Handle saved;
  bool checked;
};
// While the mouse is inside, the box previews the opposite state; outside, the saved pixels
// return. The mouse can cross the edge repeatedly, so the saved area must outlive each call, and
// DoMaskIconClick frees it once tracking ends.
void CheckTrackAction(const Rect* box, intptr_t data, short on) {
  auto* t = reinterpret_cast<CheckTrack*>(data);
  if (on)
    DrawCheckBox(box, !t->checked);
  else
    RestoreWindowAreaDispose(box, nullptr, t->saved, 0);
}

// Runs the device's editor on its line inside the open step; a line the
// click added goes again when the editor is cancelled.
void EditLine(DurationWindow* w, short dev, bool added, bool singleClick) {
  // The caller has opened the undo step, and each path from here closes it exactly once.
  EntryRef* line = GetMaskReference(w->ref, dev);
  if (!line) {
    EndScriptUndoable();
    return;
  }
  const InDevRec& d = sbIdevs[dev];
  // A single click that checks a device uses its default value. A default not starting with a
  // backslash is written as it stands, one starting with two backslashes leaves the new line
  // without a value, and one starting with a single backslash goes on to the editor. A
  // double-click skips this and runs the editor.
  if (added && singleClick) {
    if (d.defval[0] != '\\') {
      char value[256];
      nstrcpy(value, d.defval, sizeof value);
      SetOrAddATok(line, 0, value);
      EndScriptUndoable();
      return;
    }
    if (d.defval[1] == '\\') {
      EndScriptUndoable();
      return;
    }
  }
  const short result = RunDCODCommand(line, d.dcod, d.msg);
  // Result 0 takes back a line added by this click but leaves one that was there before. Both 0
  // and -1 drop the undo step; other results keep it.
  if (result == 0 && added) RemoveMaskReference(w->ref, dev);
  if (result == 0 || result == -1)
    CancelScriptUndoable();
  else
    EndScriptUndoable();
}

// Rows react only for the input-mask kind. A double-click edits the row's mask, adding the line
// first if needed. A single click in the left zone tracks the check box, and one further right
// edits the mask of a device that already has a line.
void DoMaskIconClick(DurationWindow* w, Point where) {
  if (w->curDurMenu != d_input_mask || !w->list) return;
  ListHandle list = w->list;
  const Rect view = (**list).rView;
  const bool doubleClick = (w->listRec.hitFlag & kListHitOpened) != 0;
  // Cleared as soon as it is read, so the next single click is not taken for another double-click.
  w->listRec.hitFlag = 0;
  short row = -1;
  Rect rowRect{};
  if (doubleClick) {
    Cell c{0, 0};
    if (!LGetSelect(true, &c, list)) return;
    row = c.v;
  } else {
    if (!PtInRect(where, &view)) return;
    // Turns the mouse position into a row, allowing for scrolling. With the view's top at 30, a
    // click at 75 and row 2 at the top, 45 / 20 gives 2, so the row is 4.
    row = static_cast<short>((where.v - view.top) / kRowHeight + TopLeftCell(list).v);
  }
  const short dev = DeviceOfRow(w, row);
  // A click below the last device lands here and does nothing.
  if (dev < 0) return;
  LRect(&rowRect, Cell{row, 0}, list);
  const bool hasLine = LineOf(w, dev) != nullptr;
  const char* step = nullptr;
  bool add = false;
  if (doubleClick) {
    add = !hasLine;
    step = hasLine ? "Change" : "Check";
  } else if (where.h - view.left < kCheckZone) {
    const Rect box = CheckBoxOf(rowRect);
    CheckTrack t{SaveWindowArea(&box), hasLine};
    const short inside = TrackActionBox(&box, CheckTrackAction, reinterpret_cast<intptr_t>(&t));
    // Freed before the result is tested, so releasing outside the box does not leak the saved
    // pixels.
    FreeWindowArea(t.saved);
    if (!inside) return;
    if (hasLine) {
      StartScriptUndoable(w->dial, "Uncheck");
      RemoveMaskReference(w->ref, dev);
      EndScriptUndoable();
      GetDurationInfo(w);
      Redraw(w);
      return;
    }
    // The check mark is drawn at once because EditLine may run an editor before the final Redraw.
    DrawCheckBox(&box, true);
    add = true;
    step = "Check";
  } else {
    if (!hasLine) return;
    Rect mask = rowRect;
    mask.left = static_cast<short>(rowRect.left + kMaskLeft);
    mask.right = static_cast<short>(rowRect.right - 18);
    mask.top = static_cast<short>(rowRect.top + 5);
    mask.bottom = static_cast<short>(rowRect.top + 17);
    if (!TrackInvertingBox(&mask)) return;
    step = "Change";
  }
  StartScriptUndoable(w->dial, step);
  // The line must exist before EditLine, which looks it up by device and gives up if there is
  // none.
  if (add) AddNewMaskType(w->ref, dev, nullptr);
  EditLine(w, dev, add, !doubleClick);
  if (GetDurationWindow(w->dial) && GetDurationInfo(w)) Redraw(w);
}

// The time-out check box: a time-out line of 500 milliseconds, or none.
void DoTimeoutCheck(DurationWindow* w) {
  StartScriptUndoable(w->dial, "Timeout");
  if (w->maxDur < 0) {
    w->maxDur = 500;
    AddNewMaskType(w->ref, kTimeoutLine, nullptr);
    if (EntryRef* line = GetMaskReference(w->ref, kTimeoutLine)) {
      char v[] = "500";
      SetOrAddATok(line, 0, v);
    }
  } else {
    // -1 stands for no time-out, because 0 and above count as a time-out that is set.
    w->maxDur = -1;
    RemoveMaskReference(w->ref, kTimeoutLine);
  }
  EndScriptUndoable();
  SetDItemValue(w->dial, kDurTimeout, w->maxDur >= 0 ? 1 : 0);
}

void DoTimeoutValue(DurationWindow* w) {
  EntryRef* line = GetMaskReference(w->ref, kTimeoutLine);
  // Without a time-out line, typed text has nowhere to go and is ignored.
  if (!line) return;
  Str255 p;
  GetDItemText(w->dial, kDurTimeoutValue, p);
  std::string text = PStringToString(p);
  SetOrAddATok(line, 0, text.data());
}

// The attribute's name, followed by its owner's when there is one: an attribute "Duration" owned
// by "Probe" gives "Duration for Probe".
void SetTitle(DurationWindow* w) {
  char name[kEntryNameBufferSize] = {0};
  GetEntryName(name, w->ref);
  std::string title = name;
  if (EntryRef* owner = GetOwnerForReference(w->ref)) {
    char ownerName[kEntryNameBufferSize] = {0};
    if (GetEntryName(ownerName, owner)) title += std::string(" for ") + ownerName;
  }
  Str255 p;
  CopyCStringToPascal(title.c_str(), p);
  SetWTitle(w->dial, p);
}

// Opening and closing both use this form, so the window's position is read back from where it was
// written.
short DisplayDataForm(EntryRef* ref) { return IsDataAttrib(ref) ? 0 : 1; }

}  // namespace

// The pointer is looked up in openDurations before the window itself is touched, so a closed
// window or one of another type gives null without its reference value being read as a record.
DurationWindow* GetDurationWindow(WindowPtr wind) {
  if (!wind || std::find(openDurations.begin(), openDurations.end(), wind) == openDurations.end()) return nullptr;
  return reinterpret_cast<DurationWindow*>(GetWRefCon(wind));
}

short VerifyAsStateList(EntryRef* ref) {
  SInt16 count = 0;
  TokenValue* toks = GetToksAndRefsWithVersions(ref, &count, nullptr);
  bool bad = false;
  // Stops at the first value that is neither a reference nor "Never", compared without regard to
  // case. A null string counts as empty text and is therefore refused.
  for (SInt16 i = 0; toks && i < count && !bad; i++)
    bad = toks[i].flags != reference_tok_info && stricmp_2(toks[i].result.string ? toks[i].result.string : "",
                                                           "Never") != 0;
  if (toks) FreeToks(toks, count);
  char never[] = "Never";
  // An empty list becomes "Never" without a question, as there is nothing to lose.
  if (count == 0) {
    SetOrAddATok(ref, 0, never);
    return 1;
  }
  if (!bad) return 1;
  const short answer = MsgPrint(BuilderString(_SB_ERROR), kCautionAlertIcon, BuilderString(_msg_BAD_CONDITION_STATE),
                                ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT | NULLIFY_CANCEL, nullptr);
  if (answer != MSG_OK) return 0;
  // Removing from position 0 clears the whole list, and "Never" then becomes its only value. On a
  // refusal the values stay as they were.
  KillAllToksAfter(ref, 0, 0);
  SetOrAddATok(ref, 0, never);
  return 1;
}

short DoDurationDialog(EntryRef* evtRef, char* msg) {
  if (!evtRef) return 0;
  if (GetRefWindow(evtRef, kDurationWindowCode, 1)) return 1;
  const bool forceMask = msg && stristr(msg, "ForceMask");
  // Checked before the dialog opens, so a refusal leaves no window to take down.
  if (forceMask && !VerifyAsStateList(evtRef)) return 0;

  DialogPtr dial = OpenADialog(kDurationDialogID, 0);
  if (!dial) return 0;
  PortSwitch port(dial);
  auto* w = reinterpret_cast<DurationWindow*>(NewPtrClear(sizeof(DurationWindow)));
  if (!w) {
    CloseADialog(dial, -1);
    return 0;
  }
  SetWRefCon(dial, reinterpret_cast<intptr_t>(w));
  // Registered before the list is created, because the drawing and event procedures find their
  // record only through this vector.
  openDurations.push_back(dial);
  w->ref = evtRef;
  w->dial = dial;
  w->actions = (msg && stristr(msg, "Act")) ? 1 : 0;
  // The cleared record holds 0, which would mean a real position and a real time-out here, so both
  // need -1 to say "none".
  w->durationPos = -1;
  w->maxDur = -1;
  w->enableMenu = forceMask ? 0 : 1;
  w->procs.verify = 42;
  w->procs.autoEdit = 1;
  w->procs.hasLists = 1;
  w->procs.notifyOnly = 1;
  w->procs.closeWithConfig = 1;
  w->procs.UpdateProc = UpdateDuration;
  w->procs.EventProc = DurationEvent;
  w->procs.CloseProc = DurationClose;
  w->procs.NeedTimeProc = CheckDurationVersion;
  w->procs.ActivateProc = ActivateDuration;
  w->procs.EditProc = DurationEdit;
  w->procs.icon = ExtendedIcon(186);
  EnableDialogItem(dial, kDurTimeoutValue, 0);
  VisDItem(dial, kDurTimeoutValue, 0);
  VisDItem(dial, kDurTimeout, 0);

  Rect box{};
  GetDItemRect(dial, kDurList, &box);
  w->list = CreateList(dial, &box, DeviceRowCount(w), 1, static_cast<short>(box.right - box.left - kListScrollStrip),
                       kRowHeight, DrawDeviceRow, 0);
  InitListRecord(&w->listRec, w->list, nullptr);
  // With only one row selectable, the search from the first cell in DoMaskIconClick finds the row
  // that was double-clicked.
  w->listRec.moveable = 0;
  (*w->list)->selFlags = lOnlyOne;
  LinkListInDialog(dial, kDurList, w->list);

  GetDurationInfo(w);
  if (w->curDurMenu == d_input_mask) SetActiveInDialog(dial, kDurList);
  else if (w->curDurMenu == d_msecs) SetActiveInDialog(dial, kDurMsecs);
  SetTitle(w);
  ReadInDisplayData(dial, evtRef, kDurationDisplayData, 1, DisplayDataForm(evtRef));
  SetDItemProc(dial, kDurKind, DrawKindPopUp);
  VisDItem(dial, kDurKind, forceMask ? 0 : 1);
  VisDItem(dial, kDurKindLabel, forceMask ? 0 : 1);
  VisDItem(dial, kDurForceLabel, forceMask ? 1 : 0);
  // The share of the attribute taken here is given back by cc_TrashRef in DurationClose.
  CommonOpenWindow(dial, evtRef, kDurationWindowCode, co_UntrashRef);
  return -1;
}

void UpdateDuration(DialogPtr dial) {
  PortSwitch port(dial);
  UpdateDialog(dial, dial->visRgn);
}

short DurationEvent(WindowPtr wind, EventRecord* event) {
  // This may close the window or replace its input lines, so the record is looked up only
  // afterwards.
  CheckDurationVersion(wind);
  DurationWindow* w = GetDurationWindow(wind);
  if (!w) return 1;
  if (event->what == keyDown || event->what == autoKey) {
    const short c = static_cast<short>(event->message & charCodeMask);
    // Return and Enter are swallowed before the key filter can act on them.
    if (c == kReturnChar || c == kEnterChar) return 1;
  }
  PortSwitch port(wind);
  int16_t item = 0;
  if (!SuperKeyFilter(wind, event, &item)) item = 0;
  // Handling the event may have closed the window, so the record is confirmed again before `w` is
  // used.
  if (!GetDurationWindow(wind)) return 1;
  Point where = event->where;
  // The conversion uses the current port, which the PortSwitch above has set to this window.
  GlobalToLocal(&where);
  switch (item) {
    case kDurMsecs: HandleEventStartDurBox(w); break;
    case kDurKind: DoDurationMenu(w); break;
    case kDurList: DoMaskIconClick(w, where); break;
    case kDurTimeout: DoTimeoutCheck(w); break;
    case kDurTimeoutValue: DoTimeoutValue(w); break;
    default: break;
  }
  return 1;
}

void DurationEdit(DialogPtr dial, short msg, intptr_t) {
  DurationWindow* w = GetDurationWindow(dial);
  if (!w || msg != edit_Changed) return;
  // The message does not say which item changed, so the focused one is taken. Other edit messages
  // are ignored.
  switch (GetActiveInDialog(dial)) {
    case kDurMsecs: HandleEventStartDurBox(w); break;
    case kDurTimeoutValue: DoTimeoutValue(w); break;
    default: break;
  }
}

void ActivateDuration(DialogPtr dial, short on) {
  ActivateDialog(dial, on);
  // Leaving the window drops a script or text undo that belongs to it.
  if (!on && (CanScriptUndo(dial, nullptr) || CanTextUndo(dial, nullptr))) ForgetOldUndo();
}

// Runs on idle time and before each event. Equal versions end it cheaply; a vanished attribute
// closes the window, and a change made elsewhere is read and redrawn. While script reading is
// suspended it does nothing and leaves the check to a later call.
void CheckDurationVersion(WindowPtr wind) {
  DurationWindow* w = GetDurationWindow(wind);
  if (!w || ScriptReadSuspended) return;
  if (!ObjectStillHere(w->ref)) {
    CloseNow(w);
    return;
  }
  if (SameVersions(w->vm)) return;
  if (GetDurationInfo(w)) Redraw(w);
}

short DurationClose(WindowPtr wind) {
  DurationWindow* w = GetDurationWindow(wind);
  if (!w) return 1;
  // Taken off the vector first, so a callback during the rest of the closing gets null instead of
  // a half-released record.
  std::erase(openDurations, wind);
  ReleaseVersionMarkers(&w->vm);
  // The position is saved while the window and the share of the attribute still exist.
  if (w->ref && ValidRef(w->ref)) WriteOutDisplayData(wind, w->ref, kDurationDisplayData, 1, DisplayDataForm(w->ref));
  FreeDurationInputs(w->durInputList, w->durListCount);
  w->durInputList = nullptr;
  w->durListCount = 0;
  if (w->list) {
    // The dialog's link to the list goes before the list itself, so it is not left pointing at a
    // disposed handle.
    RemoveListLink(w->list);
    LDispose(w->list);
    w->list = nullptr;
  }
  RemoveWindowFromAsyncList(wind);
  // Comes last because it releases the record and the share of the attribute, which the steps
  // above still use.
  CommonCloseWindow(wind, w->ref, cc_TrashRef | cc_FreeData);
  return 1;
}
