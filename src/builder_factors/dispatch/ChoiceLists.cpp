// The check-box list of input devices, settings flags or data filters and
// the radio-button list of timers: rows from the designer catalogue, marked
// by the edited attribute's tokens, which are written at every change.
#include "builder_factors/dispatch/ChoiceLists.h"

#include <cstring>

#include "builder_core/config/DesignerConfiguration.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ListClicks.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/CheckMarkTracking.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {

// Runs two modal choice lists over one script attribute: check boxes, which may leave several
// tokens, and radio buttons, which set one. Rows are built from a catalogue and the attribute's
// tokens, a list is linked to item 4, and the loop runs until OK or Cancel. A tracked click
// changes the record, redraws the list and writes the attribute at once. The list procs are handed
// no record, so they reach it through the file-level pointers, which are set before the list is
// made and cleared by the close procedures. Those also serve as cancel procedures.
constexpr const char* kIdevDialog = "Idev List";
constexpr const char* kTimerDialog = "Timer list";
enum : short {
  kOK = 1,
  kDefaultRing = 2,
  kDevicesCaption = 3,
  kList = 4,
  kCancel = 5,
  kFlagsCaption = 6,
  kFiltersCaption = 7
};
constexpr short kRowHeight = 20;
constexpr short kLabelFont = 3;
constexpr short kLabelSize = 9;
constexpr RGBColor kMiddleGrey{0x8000, 0x8000, 0x8000};

// Command-period and Command-C end with 0 (item 5); Command-O accepts.
const unsigned char kKeys[] = {'#', '.', kCancel, 'c', kCancel, 'o', kOK, 0};

enum class Catalogue { kDevices, kFlags, kFilters };

// The check-box dialog now running.
IdevWindow* data = nullptr;
DialogPtr idevDialog = nullptr;
// The timer dialog now running: the window's reference value is 32 bits
// and cannot hold the record.
TimerWindow* timers = nullptr;

// GetIdevList and DoIdevChoiceDialog both decide through this, so the rows and the captions shown
// agree. A null message means devices.
Catalogue CatalogueOf(const char* msg) {
  if (msg && stristr(msg, "Flags")) return Catalogue::kFlags;
  if (msg && stristr(msg, "DFILs")) return Catalogue::kFilters;
  return Catalogue::kDevices;
}

// With ApplicationResource 2, ID 179 gives 0x200B3. The ID must not be negative, or its sign bits
// would overrun the high half.
SInt32 AppIcon(short id) { return (static_cast<SInt32>(ApplicationResource) << 16) | id; }

// Looks at the name alone, which lets GetIdevList search with a key whose other fields are zero.
SInt16 CompareRowNames(const void* item, const void* stored) {
  return stricmp_2(static_cast<const IdevForDialog*>(item)->name, static_cast<const IdevForDialog*>(stored)->name);
}

IdevForDialog* Row(ZYMList rows, short i) { return static_cast<IdevForDialog*>(GetFromList(rows, i)); }

void AddRow(ZYMList rows, const char* name, const unsigned char* prompt, SInt32 icon, short on) {
  IdevForDialog row{};
  nstrcpy(row.name, name, sizeof row.name);
  // The first byte is the length, so length plus one takes the prefix along; the longest label,
  // 255 characters, fills the 256 bytes of the field exactly.
  std::memcpy(row.prompt, prompt, prompt[0] + 1u);
  row.icon = icon;
  row.on = on;
  AddToZYMList(rows, &row, 0);
}

// The 12 by 12 box of a row, its top 5 above the row's middle.
Rect MarkBox(const Rect& cell) {
  // A cell from 40 to 60 has its middle at 50, so the box runs from 45 to 57.
  const short top = static_cast<short>((cell.top + cell.bottom) / 2 - 5);
  const short left = static_cast<short>(cell.left + 3);
  return Rect{top, left, static_cast<short>(top + 12), static_cast<short>(left + 12)};
}

// The icon and label every row has: a 16 by 16 icon at left + 20, the label
// in font 3 at left + 45 on a baseline 5 above the bottom.
void DrawIconAndLabel(const Rect& cell, SInt32 icon, const unsigned char* label) {
  // For a cell from 40 to 60 the icon spans 42 to 58 and the label's baseline is 55.
  const short mid = static_cast<short>((cell.top + cell.bottom) / 2);
  const Rect iconBox{static_cast<short>(mid - 8), static_cast<short>(cell.left + 20), static_cast<short>(mid + 8),
                     static_cast<short>(cell.left + 36)};
  PlotIconInFamily('s', icon, &iconBox, 0);
  ForeColor(blackColor);
  TextFont(kLabelFont);
  TextSize(kLabelSize);
  MoveTo(static_cast<short>(cell.left + 45), static_cast<short>(cell.bottom - 5));
  DrawString(label);
  // Font 0 at size 12 is set again so that later drawing in this port does not take on the label's
  // small type.
  TextFont(0);
  TextSize(12);
}

// The list in item 4, one row per choice, 20 pixels a row, not draggable.
ListHandle MakeList(DialogPtr dial, short rows, ListDefProcPtr proc, ListDialogItemStruct* rec) {
  Rect box{};
  GetDItemRect(dial, kList, &box);
  ListHandle list = CreateList(dial, &box, rows, 1, 0, kRowHeight, proc, 0);
  // Nothing is linked yet at this point, so a caller that gets null has only its dialog and record
  // to close.
  if (!list) return nullptr;
  InitListRecord(rec, list, nullptr);
  rec->moveable = 0;
  (**list).selFlags = lOnlyOne;
  LinkListInDialog(dial, kList, list);
  return list;
}

// Takes the handle's address so it can be nulled, which makes a second call harmless. The link
// goes first, or the dialog would keep a list already disposed.
void DisposeList(ListHandle* list) {
  if (!*list) return;
  RemoveListLink(*list);
  LDispose(*list);
  *list = nullptr;
}

// The row a click in the list landed on, or -1; a key moving the selection
// clears the last click, so only clicks count.
short ClickedRow(ListHandle list, short count) {
  // Reading uses the click up: a later hit on the list without a new click gives -1 instead of
  // toggling the same row again.
  const Cell c = LLastClick(list);
  (**list).lastClick = kNoCellClicked;
  return c.v >= 0 && c.v < count && c.h == 0 ? c.v : -1;
}

void SpiffyIdevListProc(int16_t lMessage, Boolean, Rect* lRect, Cell lCell, int32_t, int16_t, ListHandle) {
  // Drawing and highlighting both repaint the whole row, and the selection flag is ignored, so a
  // selected row looks like the others and only the box shows its state.
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  BeginWindowRedraw(lRect, 0);
  EraseRect(lRect);
  // Without a record or a matching row the cell stays erased and blank.
  if (data && data->Idevs && lCell.v >= 0 && lCell.v < data->Idevs->count) {
    const IdevForDialog* row = Row(data->Idevs, lCell.v);
    Rect box = MarkBox(*lRect);
    RGBForeColor(&kMiddleGrey);
    FrameRect(&box);
    ForeColor(blackColor);
    if (row->on) DoX(&box);
    DrawIconAndLabel(*lRect, row->icon, reinterpret_cast<const unsigned char*>(row->prompt));
  }
  EndWindowRedraw(1);
}

void DealWithClick(DialogPtr dial) {
  const short i = ClickedRow(data->list, static_cast<short>(data->Idevs->count));
  if (i < 0) return;
  Rect cell{};
  LRect(&cell, Cell{i, 0}, data->list);
  Rect box = MarkBox(cell);
  // A false result leaves both the row and the script as they were.
  if (!ManualCheckBoxTracking(&cell, &box)) return;
  IdevForDialog* row = Row(data->Idevs, i);
  row->on = row->on ? 0 : 1;
  UpdateDialogList(dial, kList);
  MagicSaveRoutine(data->ref, data->Idevs);
}

// The list goes before the window it draws in, and the rows go after the list, whose proc reads
// them. The dialog comes from idevDialog because IdevWindow has no field for it. Null tests let
// this close a record that never got its rows or list.
void CloseIdevDialog(LogicalAddress info) {
  auto* rec = static_cast<IdevWindow*>(info);
  DisposeList(&rec->list);
  if (idevDialog) CloseNamedDialog(idevDialog, kIdevDialog);
  idevDialog = nullptr;
  if (rec->Idevs) KillList(rec->Idevs);
  rec->Idevs = nullptr;
  data = nullptr;
}

void SpiffyTimerListProc(int16_t lMessage, Boolean, Rect* lRect, Cell lCell, int32_t, int16_t, ListHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  BeginWindowRedraw(lRect, 0);
  EraseRect(lRect);
  if (timers && lCell.v >= 0 && lCell.v < timers->list_count) {
    Rect box = MarkBox(*lRect);
    ForeColor(blackColor);
    FrameOval(&box);
    if (lCell.v == timers->Timer_enabled) DoDot(&box);
    // Rows below sbTimerCount come from the catalogue; the one row that may follow shows the
    // script's own unknown name.
    if (lCell.v < sbTimerCount) {
      const TimerDesc& t = sbTimers[lCell.v];
      DrawIconAndLabel(*lRect, t.iconID, reinterpret_cast<const unsigned char*>(t.prompt));
    } else {
      Str255 label;
      StringToPString(timers->extra, label);
      DrawIconAndLabel(*lRect, AppIcon(kUnknownItemIcon), label);
    }
  }
  EndWindowRedraw(1);
}

void TimerDealWithClick(TimerWindow* rec) {
  const short s = ClickedRow(rec->list, rec->list_count);
  if (s < 0) return;
  Rect cell{};
  LRect(&cell, Cell{s, 0}, rec->list);
  Rect box = MarkBox(cell);
  if (!ManualRadioButtonTracking(&cell, &box)) return;
  // One index holds the choice, so marking a row unmarks the former one; two rows change, hence
  // the redraw of the whole list.
  rec->Timer_enabled = s;
  UpdateDialogList(rec->dial, kList);
  TimerSaveRoutine(rec);
}

void CloseTimerDialog(LogicalAddress info) {
  auto* rec = static_cast<TimerWindow*>(info);
  DisposeList(&rec->list);
  if (rec->dial) CloseNamedDialog(rec->dial, kTimerDialog);
  rec->dial = nullptr;
  timers = nullptr;
}

}  // namespace

// Builds the catalogue's rows unticked, then lets the attribute's tokens tick them. The caller
// owns the list returned and ends it with KillList, as CloseIdevDialog does; null means the list
// could not be made.
ZYMList GetIdevList(EntryRef* attrib, const char* msg) {
  ZYMList rows = InitZYMList(sizeof(IdevForDialog), structure, 8);
  if (!rows) return nullptr;
  rows->compare = CompareRowNames;
  const auto u = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
  switch (CatalogueOf(msg)) {
    case Catalogue::kFlags:
      for (short i = 0; i < sbFlagCount; ++i) AddRow(rows, sbFlags[i].name, u(sbFlags[i].prompt), sbFlags[i].iconID, 0);
      break;
    case Catalogue::kFilters:
      for (short i = 0; i < sbDfilCount; ++i) AddRow(rows, sbDfils[i].name, u(sbDfils[i].prompt), sbDfils[i].iconID, 0);
      break;
    case Catalogue::kDevices:
      for (short i = 0; i < sbIdevCount; ++i)
        if (stristr(sbIdevs[i].flags, "CanEnable")) AddRow(rows, sbIdevs[i].name, u(sbIdevs[i].prompt), sbIdevs[i].icon, 0);
      break;
  }
  SInt16 count = 0;
  TokenValue* toks = GetToksWithVersions(attrib, &count, nullptr);
  for (SInt16 t = 0; toks && t < count; ++t) {
    const char* name = toks[t].result.string;
    if (!name || !*name) continue;
    IdevForDialog key{};
    nstrcpy(key.name, name, sizeof key.name);
    // A name the catalogue lacks gets its own ticked row, so the next save does not lose it. With
    // rows A and B and tokens B, Z, Z, the result is A, B ticked and Z ticked: the second Z finds
    // the row the first one added.
    const SInt16 at = IsInList(rows, &key);
    if (at >= 0) {
      Row(rows, at)->on = 1;
    } else {
      Str255 label;
      StringToPString(key.name, label);
      AddRow(rows, key.name, label, AppIcon(kUnknownItemIcon), 1);
    }
  }
  if (toks) FreeToks(toks, count);
  return rows;
}

// Token numbers count ticked rows, not rows: with rows 0, 2 and 5 ticked, tokens 0 to 2 are set
// and those from 3 on are dropped. With no row ticked the attribute is emptied.
void MagicSaveRoutine(EntryRef* attrib, ZYMList rows) {
  if (!attrib || !rows) return;
  SInt16 written = 0;
  for (short i = 0; i < rows->count; ++i) {
    IdevForDialog* row = Row(rows, i);
    if (!row->on) continue;
    SetOrAddATok(attrib, written, row->name);
    ++written;
  }
  KillAllToksAfter(attrib, written, 0);
}

short DoIdevChoiceDialog(EntryRef* attrib, char* msg) {
  DialogPtr dial = OpenNamedDialog(kIdevDialog, 0);
  if (!dial) return 0;
  IdevWindow rec{};
  rec.ref = attrib;
  rec.Idevs = GetIdevList(attrib, msg);
  // Both pointers are set before the first failure test, because CloseIdevDialog closes the window
  // through idevDialog, and before the list is made, because its proc draws from data.
  idevDialog = dial;
  data = &rec;
  if (!rec.Idevs) {
    CloseIdevDialog(&rec);
    return 0;
  }
  SetPort(dial);
  // The list's own drawing greys in this colour.
  OpColor(&kMiddleGrey);
  rec.list = MakeList(dial, static_cast<short>(rec.Idevs->count), SpiffyIdevListProc, &rec.listRec);
  if (!rec.list) {
    CloseIdevDialog(&rec);
    return 0;
  }
  // Pushed only when the record is complete; the failures above close it directly.
  PushCancelProc(CloseIdevDialog, &rec);
  SetDItemProc(dial, kDefaultRing, OutlineDefaultItemProc);
  SetDialogDefaultItem(dial, kOK);
  const Catalogue which = CatalogueOf(msg);
  if (which == Catalogue::kDevices) {
    HideDItem(dial, kFlagsCaption);
    HideDItem(dial, kFiltersCaption);
  } else {
    HideDItem(dial, kDevicesCaption);
    HideDItem(dial, which == Catalogue::kFlags ? kFiltersCaption : kFlagsCaption);
    Str255 title;
    StringToPString(which == Catalogue::kFlags ? "Settings" : "Data Filters", title);
    SetWTitle(dial, title);
  }
  ShowWindow(dial);
  keyMapping = kKeys;
  int16_t hit = 0;
  do {
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (hit == kList) DealWithClick(dial);
  } while (hit != kOK && hit != kCancel);
  // Popped before closing, so the cancel procedure is no longer registered for a record about to
  // go out of scope.
  PopCancelProc();
  // OK writes even when nothing was clicked, which puts the tokens in row order: B, A becomes A, B
  // if the catalogue lists A first.
  if (hit == kOK) MagicSaveRoutine(attrib, rec.Idevs);
  CloseIdevDialog(&rec);
  return hit == kOK ? 1 : 0;
}

short GetEnabledTimers(EntryRef* attrib, TimerWindow* rec) {
  rec->extra[0] = 0;
  rec->Timer_enabled = -1;
  SInt16 count = 0;
  TokenValue* toks = GetToksWithVersions(attrib, &count, nullptr);
  // Only a single token marks a row; with none, or with two or more, Timer_enabled stays -1.
  if (toks && count == 1 && toks[0].result.string) {
    const char* name = toks[0].result.string;
    for (short i = 0; i < sbTimerCount && rec->Timer_enabled < 0; ++i)
      if (stricmp_2(sbTimers[i].name, name) == 0) rec->Timer_enabled = i;
    // With 4 catalogue timers an unknown name becomes row 4 and list_count 5. An empty name that
    // matches no timer also gives 4, but list_count stays 4, so no row carries the mark.
    if (rec->Timer_enabled < 0) {
      nstrcpy(rec->extra, name, sizeof rec->extra);
      rec->Timer_enabled = sbTimerCount;
    }
  }
  if (toks) FreeToks(toks, count);
  rec->list_count = static_cast<short>(sbTimerCount + (rec->extra[0] ? 1 : 0));
  return rec->Timer_enabled;
}

void TimerSaveRoutine(TimerWindow* rec) {
  const short s = rec->Timer_enabled;
  // Turns away both -1 and an index equal to list_count, which GetEnabledTimers can leave for an
  // empty name.
  if (s < 0 || s >= rec->list_count) return;
  char name[256];
  nstrcpy(name, s < sbTimerCount ? sbTimers[s].name : rec->extra, sizeof name);
  SetOrAddATok(rec->ref, 0, name);
}

short DoTimersChoiceDialog(EntryRef* attrib) {
  DialogPtr dial = OpenNamedDialog(kTimerDialog, 1);
  if (!dial) return 0;
  TimerWindow rec{};
  rec.ref = attrib;
  rec.dial = dial;
  // Must come before MakeList, which needs list_count for its number of rows.
  GetEnabledTimers(attrib, &rec);
  timers = &rec;
  SetPort(dial);
  rec.list = MakeList(dial, rec.list_count, SpiffyTimerListProc, &rec.listRec);
  if (!rec.list) {
    CloseTimerDialog(&rec);
    return 0;
  }
  PushCancelProc(CloseTimerDialog, &rec);
  SetDItemProc(dial, kDefaultRing, OutlineDefaultItemProc);
  SetDialogDefaultItem(dial, kOK);
  keyMapping = kKeys;
  int16_t hit = 0;
  do {
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (hit == kList) TimerDealWithClick(&rec);
  } while (hit != kOK && hit != kCancel);
  PopCancelProc();
  // Nothing is saved here on OK: clicks have already written their choice, and an attribute nobody
  // clicked on keeps its tokens.
  CloseTimerDialog(&rec);
  return hit == kOK ? 1 : 0;
}
