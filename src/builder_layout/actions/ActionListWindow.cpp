// The action-list window: reading the calls into rows, drawing them,
// opening, adding, copying, pasting and clearing calls, the Edit menu,
// idle re-reads and close; and the action-type lookups by name.
#include "builder_layout/actions/ActionListWindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_layout/actions/ActionScrap.h"
#include "builder_layout/choosers/ActionTypeChooser.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/menus/Menus.h"
#include "shell/services/AsyncEditors.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

using action_list::ActionWindow;

namespace {

constexpr short kRowHeight = 18;
constexpr short kRowFont = 4;
constexpr short kRowFontSize = 9;
// A row's cell: the 32-bit icon, then the text with its NUL.
constexpr size_t kCellBytes = 304;
// The cell's 304 bytes less the 4 of the icon.
constexpr size_t kCellTextBytes = 300;

// The windows this code has open. GetActionListWindow trusts a window's reference value only if
// the window is listed here.
std::vector<WindowPtr> openLists;

// An icon number with an empty upper half gets the application's resource file number there. With
// file 3, icon 200 becomes 3 * 65536 + 200 = 196808. Zero, and numbers that already carry a file,
// pass unchanged.
SInt32 ExtendedIcon(SInt32 icon) {
  if (!icon || (icon >> 16) != 0) return icon;
  return (static_cast<SInt32>(static_cast<UInt16>(ApplicationResource)) << 16) | static_cast<UInt16>(icon);
}


// The calls of the attribute, read with inline entries by value.
TokenValue* ReadCalls(EntryRef* ref, SInt16* count, VersionMarker** vm) {
  // The flag is global, so it is put back right after the read; otherwise later reads elsewhere
  // would also run by value.
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  TokenValue* refs = GetRefsWithVersions(ref, count, vm);
  callByValueInline = saved;
  return refs;
}

// The call is looked up in the script at each use instead of being remembered with the row. The
// script may have changed since the rows were made, so a row past the present end gives null.
EntryRef* CallAt(ActionWindow* w, short row) {
  SInt16 count = 0;
  TokenValue* refs = ReadCalls(w->ref, &count, nullptr);
  EntryRef* call = (refs && row >= 0 && row < count) ? refs[row].result.ref : nullptr;
  if (refs) FreeToks(refs, count);
  return call;
}

// Returns the selected rows in ascending order, which ClearSelected relies on.
std::vector<short> SelectedRows(ActionWindow* w) {
  std::vector<short> rows;
  Cell c{0, 0};
  while (w->list && LGetSelect(true, &c, w->list)) {
    rows.push_back(c.v);
    // LGetSelect searches from the given cell onwards, so without this step it would find the same
    // row forever.
    c.v++;
  }
  return rows;
}

void DrawCallRow(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell, int32_t lDataOffset, int16_t lDataLen,
                 ListHandle lHandle) {
  if (lMessage == lHiliteMsg) {
    InvertRect(lRect);
    return;
  }
  if (lMessage != lDrawMsg) return;
  EraseRect(lRect);
  // Fewer than five bytes can't hold the icon and at least one character, so the row stays blank.
  if (lDataLen < 5) return;
  // The icon is put together byte by byte, highest first, just as RowCell stores it. This needs no
  // alignment of the cell data.
  const auto* bytes = reinterpret_cast<const UInt8*>(*(**lHandle).cells + lDataOffset);
  const SInt32 icon = static_cast<SInt32>((static_cast<UInt32>(bytes[0]) << 24) | (bytes[1] << 16) |
                                          (bytes[2] << 8) | bytes[3]);
  Rect box{};
  // The 16-pixel icon is centred in the 18-pixel row, leaving one pixel above and below.
  box.top = static_cast<short>(lRect->top + (kRowHeight - 16) / 2);
  box.bottom = static_cast<short>(box.top + 16);
  box.left = static_cast<short>(lRect->left + 3);
  box.right = static_cast<short>(box.left + 16);
  PlotSmallIcon(ExtendedIcon(icon), &box);
  const auto* text = reinterpret_cast<const char*>(bytes + 4);
  const size_t room = static_cast<size_t>(lDataLen - 4);
  // The text ends at its NUL or at the end of the cell, whichever comes first, and at most 255
  // characters are drawn.
  const size_t len = std::min<size_t>(strnlen(text, room), 255);
  TextFont(kRowFont);
  TextSize(kRowFontSize);
  // The icon ends 19 pixels from the left, so the text starts after a gap of 6.
  MoveTo(static_cast<short>(lRect->left + 25), static_cast<short>(lRect->top + 14));
  DrawText(text, 0, static_cast<short>(len));
  TextFont(0);
  TextSize(0);
  // Erasing the row removed its highlight, so a selected row is inverted again.
  if (lSelect) InvertRect(lRect);
}

// The row's cell for one call: its icon, and "name[parameters]".
std::vector<UInt8> RowCell(EntryRef* call) {
  char name[kEntryNameBufferSize] = {0};
  GetEntryName(name, call);
  // The cell starts as zeros, which later supplies the NUL after the text.
  std::vector<UInt8> cell(kCellBytes, 0);
  const auto icon = static_cast<UInt32>(GetIconForAction(name));
  cell[0] = static_cast<UInt8>(icon >> 24);
  cell[1] = static_cast<UInt8>(icon >> 16);
  cell[2] = static_cast<UInt8>(icon >> 8);
  cell[3] = static_cast<UInt8>(icon);
  char params[kCellTextBytes] = {0};
  ExpressionsToString(call, params, sizeof params);
  std::string text = std::string(name) + "[";
  // The limit is 298, so a longer text is cut there and still gets its "]". That makes 299
  // characters and leaves one zero byte at the end of the cell.
  const size_t keep = kCellTextBytes - 1 - 1;  // room for "]" and the NUL
  text += params;
  if (text.size() > keep) text.resize(keep);
  text += "]";
  std::memcpy(cell.data() + 4, text.data(), text.size());
  return cell;
}

void Redraw(ActionWindow* w) {
  PortSwitch port(w->wind);
  Rect all = w->wind->portRect;
  BeginWindowRedraw(&all, 1);
  EraseRect(&all);
  DrawDialog(w->wind);
  EndWindowRedraw(1);
}

void DrawNewPullDown(DialogPtr dial, int16_t which) { DrawPullDownItem(dial, which, "New"); }

// Open is available only while a row is selected. It has to be called again after whatever may
// change the selection.
void EnableOpen(ActionWindow* w) { EnableDItem(w->wind, kAlOpen, SelectedRows(w).empty() ? 0 : 1); }

// Opens the parameters of the selected call. It does nothing if the call is gone or its name isn't
// in the action table.
void OpenSelectedFunction(ActionWindow* w) {
  const std::vector<short> rows = SelectedRows(w);
  if (rows.empty()) return;
  EntryRef* call = CallAt(w, rows.front());
  if (!call) return;
  char name[kEntryNameBufferSize] = {0};
  GetEntryName(name, call);
  TypeDesc* type = GetActionRecord(name);
  if (!type) return;
  // A type without parameters has nothing to edit, so the user gets a message instead of an empty
  // window.
  if (type->attribCount <= 0) {
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_ACTION_TAKES_NO_PARAMS), ALLOW_OK | OK_DEFAULT, nullptr);
    return;
  }
  OpenActionAttribsWindow(call, type->iconID, type, type->attribCount, nullptr);
}

void CopySelected(ActionWindow* w) {
  const std::vector<short> rows = SelectedRows(w);
  if (rows.empty()) return;
  // The list allows a single selection, so the first selected row is the whole selection.
  if (EntryRef* call = CallAt(w, rows.front())) CopyAction(call);
}

void ClearSelected(ActionWindow* w) {
  const std::vector<short> rows = SelectedRows(w);
  if (rows.empty()) return;
  StartScriptUndoable(w->wind, "Clear");
  // Rows are removed top down, each after those already gone.
  short removed = 0;
  for (short row : rows) {
    // Each removal moves the later calls up by one. For rows 1 and 3 this removes 1, then 3 - 1 =
    // 2.
    KillATok(w->ref, static_cast<SInt16>(row - removed), 1);
    removed++;
  }
  EndScriptUndoable();
  // Only the script is changed here. The rows follow when the idle procedure finds the versions
  // changed, but the button is turned off at once.
  EnableDItem(w->wind, kAlOpen, 0);
}

void PasteCall(ActionWindow* w) { PasteActionInto(w->ref); }

void SetEditNewText(const char* text) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit) return;
  Str255 p;
  CopyCStringToPascal(text, p);
  SetMenuItemText(edit, EditNewItem, p);
}

}  // namespace

namespace action_list {

// Rebuilds the rows and collects fresh version markers from the attribute and its calls.
// ActionsListBackground compares these markers to decide when to call this again.
void ReadActionsData(ActionWindow* w, short draw) {
  ReleaseVersionMarkers(&w->vm);
  SInt16 count = 0;
  TokenValue* refs = ReadCalls(w->ref, &count, &w->vm);
  DoAppendOneVersion(&w->vm, w->ref);
  ListHandle list = w->list;
  if (!refs || count <= 0) {
    if (refs) FreeToks(refs, count);
    // For the List Manager a count of 0 means all rows.
    LDelRow(0, 0, list);
    if (draw) Redraw(w);
    return;
  }
  LSetDrawingMode(false, list);
  // The old size decides how the list is resized: when it grows, the added rows become selected,
  // so a new call is ready to be opened.
  const short before = (**list).dataBounds.bottom;
  if (count > before) {
    SetListSizeAndSelectNew(list, count, 1);
  } else {
    SetListSize(list, count, 1);
  }
  for (SInt16 i = 0; i < count; i++) {
    EntryRef* call = refs[i].result.ref;
    const std::vector<UInt8> cell = RowCell(call);
    LSetCell(cell.data(), static_cast<int16_t>(cell.size()), Cell{i, 0}, list);
    // Each call's own version is recorded too, so a change inside a call refreshes the row even if
    // the list of calls stays the same.
    DoAppendOneVersion(&w->vm, call);
  }
  FreeToks(refs, count);
  // Drawing must be on again before Redraw, or the list would not show its new rows.
  LSetDrawingMode(true, list);
  if (draw) Redraw(w);
}

// From the Edit menu the undoable step is opened before the name is asked for, so a cancelled
// choice or an empty name has to cancel it. From the pull-down no step is opened here.
void AddNewAction(ActionWindow* w, short do_pull_down) {
  char name[256] = {0};
  if (!do_pull_down) StartScriptUndoable(w->wind, "New");
  if (!GetNewActionName(name, do_pull_down) || !name[0]) {
    if (!do_pull_down) CancelScriptUndoable();
    return;
  }
  // The new call starts without parameters.
  AppendActionCall(w->ref, name, {});
  if (!do_pull_down) EndScriptUndoable();
}

}  // namespace action_list

ActionWindow* GetActionListWindow(WindowPtr wind) {
  // Membership is checked before the reference value is read, since another kind of window keeps
  // something else there. A closed window gives null, which is how callers detect that theirs has
  // gone.
  if (!wind || std::find(openLists.begin(), openLists.end(), wind) == openLists.end()) return nullptr;
  return reinterpret_cast<ActionWindow*>(GetWRefCon(wind));
}

// The name must match exactly, including case. The result points into the shared action table, so
// callers must not free it.
TypeDesc* GetActionRecord(char* name) {
  if (!name || !sbActions) return nullptr;
  for (short i = 0; i < sbActionCount; i++)
    if (std::strcmp(sbActions[i].name, name) == 0) return &sbActions[i];
  return nullptr;
}

SInt32 GetIconForAction(char* name) {
  TypeDesc* type = GetActionRecord(name);
  return type ? type->iconID : kNoActionIcon;
}

// Builds the window, its record and its list, and returns -1 for a new window. It returns 0 for a
// null reference, for one that already has a window, and when the dialog or the record can't be
// made.
short DoActionsListDialog(EntryRef* ref, char*) {
  if (!ref) return 0;
  if (GetRefWindow(ref, kActionWindowCode, 1)) return 0;
  DialogPtr dial = OpenADialog(kActionListDialogID, 0);
  if (!dial) return 0;
  PortSwitch port(dial);
  EnableDItem(dial, kAlOpen, 0);
  // The record must start zeroed: the first ReadActionsData releases `vm` before anything has been
  // stored in it.
  auto* w = reinterpret_cast<ActionWindow*>(NewPtrClear(sizeof(ActionWindow)));
  if (!w) {
    CloseADialog(dial, -1);
    return 0;
  }
  // The reference value and the `openLists` entry together let the window procedures find the
  // record, so both are set before the window is opened.
  SetWRefCon(dial, reinterpret_cast<intptr_t>(w));
  openLists.push_back(dial);
  w->ref = ref;
  w->wind = dial;
  w->procs.verify = 42;
  w->procs.hasLists = 1;
  w->procs.closeWithConfig = 1;
  // The window's events, editing, activation, idle time and closing all come in through these
  // procedures.
  w->procs.CloseProc = CloseActionsListDialog;
  w->procs.EventProc = ActionsListEvent;
  w->procs.EditProc = ActionListEdit;
  w->procs.ActivateProc = ActionListActivate;
  w->procs.NeedTimeProc = ActionsListBackground;

  Rect box{};
  GetDItemRect(dial, kAlList, &box);
  w->list = CreateList(dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip), kRowHeight,
                       DrawCallRow, 0);
  InitListRecord(&w->listRec, w->list, nullptr);
  w->listRec.moveable = 0;
  (*w->list)->selFlags = lOnlyOne;
  LinkListInDialog(dial, kAlList, w->list);
  // The first fill doesn't draw, as the title and the dialog items are still to be set.
  action_list::ReadActionsData(w, 0);

  char name[kEntryNameBufferSize] = {0};
  GetEntryName(name, ref);
  std::string title = name;
  // With an owner the title reads "name for owner", otherwise just the name.
  if (EntryRef* owner = GetOwnerForReference(ref)) {
    char ownerName[kEntryNameBufferSize] = {0};
    if (GetEntryName(ownerName, owner)) title += std::string(" for ") + ownerName;
  }
  Str255 p;
  CopyCStringToPascal(title.c_str(), p);
  SetWTitle(dial, p);
  SetDialogDefaultItem(dial, kAlDefault);
  SetDItemProc(dial, kAlNew, DrawNewPullDown);
  SetActiveInDialog(dial, kAlList);
  CommonOpenWindow(dial, ref, kActionWindowCode, co_UntrashRef);
  return -1;
}

short ActionsListEvent(WindowPtr wind, EventRecord* event) {
  ActionWindow* w = GetActionListWindow(wind);
  if (!w) return 1;
  PortSwitch port(wind);
  int16_t item = 0;
  if (!SuperKeyFilter(wind, event, &item)) item = 0;
  // Handling the event may have closed the window and freed `w`, so the window is looked up again
  // before `w` is used. The same holds after the switch.
  if (!GetActionListWindow(wind)) return 1;
  switch (item) {
    case kAlOpen: OpenSelectedFunction(w); break;
    case kAlList:
      if (w->listRec.hitFlag & kListHitOpened) {
        // The flag is cleared first, so one hit opens the call only once.
        w->listRec.hitFlag = 0;
        OpenSelectedFunction(w);
      }
      break;
    case kAlNew: action_list::AddNewAction(w, 1); break;
    default: break;
  }
  if (GetActionListWindow(wind)) EnableOpen(w);
  return 1;
}

void ActionListEdit(WindowPtr wind, short code, intptr_t data) {
  ActionWindow* w = GetActionListWindow(wind);
  if (!w) return;
  const bool selected = !SelectedRows(w).empty();
  switch (code) {
    case edit_Copy:
      BuilderZeroScrap();
      CopySelected(w);
      break;
    case edit_Cut:
      BuilderZeroScrap();
      // The copy comes before the clear because it reads the call from the script.
      CopySelected(w);
      ClearSelected(w);
      break;
    case edit_Clear: ClearSelected(w); break;
    case edit_Paste: PasteCall(w); break;
    case edit_Duplicate:
      // Duplicate goes through the clipboard and replaces what it holds, so it stops here when
      // there is nothing to copy.
      if (!selected) break;
      BuilderZeroScrap();
      CopySelected(w);
      PasteCall(w);
      break;
    case edit_Undo: DoScriptUndo(wind); break;
    case edit_New: action_list::AddNewAction(w, 0); break;
    case edit_EnableItems: {
      // Only for this code is `data` used, as the Edit menu's handle.
      auto edit = reinterpret_cast<MenuHandle>(data);
      if (!edit) break;
      for (short item : {EditCutItem, EditCopyItem, EditClearItem, EditDuplicateItem}) {
        if (selected)
          EnableMenuItem(edit, item);
        else
          DisableMenuItem(edit, item);
      }
      if (ClipboardHasAction())
        EnableMenuItem(edit, EditPasteItem);
      else
        DisableMenuItem(edit, EditPasteItem);
      DisableMenuItem(edit, EditSelectAll);
      EnableMenuItem(edit, EditNewItem);
      DisableMenuItem(edit, EditImportItem);
      break;
    }
    default: break;
  }
}

// The Edit menu is shared by all windows, so its New item is renamed on activation and gets its
// general text back on deactivation.
void ActionListActivate(WindowPtr wind, short on) {
  ActivateDialog(wind, on);
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (on) {
    SetEditNewText("New Action");
    if (edit) DisableMenuItem(edit, EditImportItem);
    return;
  }
  if (edit) SetMenuItemText(edit, EditNewItem, BuildNewOrGetMenuItem(1, BuilderString(_str_OBJECT)));
  // If this window still has script or text changes to undo when it is left, the old undo is
  // dropped.
  if (CanScriptUndo(wind, nullptr) || CanTextUndo(wind, nullptr)) ForgetOldUndo();
}

void ActionsListBackground(DialogPtr dial) {
  ActionWindow* w = GetActionListWindow(dial);
  // While script reading is suspended nothing is checked; the next idle call after that catches
  // up.
  if (!w || ScriptReadSuspended) return;
  if (!ObjectStillHere(w->ref)) {
    // Closing frees `w`, so the procedure has to return at once.
    CloseActionsListDialog(dial);
    return;
  }
  // Rows are rebuilt only when a recorded version differs, which keeps idle calls cheap.
  if (!SameVersions(w->vm)) action_list::ReadActionsData(w, 1);
}

short CloseActionsListDialog(WindowPtr wind) {
  ActionWindow* w = GetActionListWindow(wind);
  if (!w) return 1;
  // Taken off the list first, so any call that arrives during the closing finds no window and
  // leaves the record alone.
  std::erase(openLists, wind);
  ReleaseVersionMarkers(&w->vm);
  if (w->list) {
    // The dialog's link to the list goes before the list itself is disposed of.
    RemoveListLink(w->list);
    LDispose(w->list);
    w->list = nullptr;
  }
  RemoveWindowFromAsyncList(wind);
  // This comes last because it frees the record, so everything the record owns must be released
  // before it.
  CommonCloseWindow(wind, w->ref, cc_TrashRef | cc_FreeData);
  return 1;
}
