// What the user does to the values of an attributes window: statuses,
// values through their editors, typing into a row, renaming the object,
// and the events, commands, activation and idle pass that drive them.
#include "builder_core/attributes/AttributesWindowValues.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/attributes/AttributesWindowEdits.h"
#include "builder_core/attributes/AttributesWindowItems.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowSets.h"
#include "builder_core/attributes/AttributesWindowTitle.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/ValueLinks.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/values/ValueChanges.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/menus/MenuBar.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/DateTime.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/TextUndo.h"

namespace {

// Carries the user's actions in an attributes window through to the script entries and keeps the
// rows in step with them. AttribsEvent and AttribsCommand route clicks and keys to the status,
// value and text handlers; status changes and value clicks are bracketed as one undoable step.
// AttribsBackground compares version markers in idle time, rereading single rows or asking for a
// full rebuild, which ResetAttributeStuff performs. Many of these calls can rebuild the rows or
// close the window, so rows are copied beforehand and the AttribWindow is fetched again
// afterwards.
constexpr short kKeyEnter = 3, kKeyTab = 9, kKeyReturn = 13;
constexpr short kKeyRight = 29, kKeyUp = 30, kKeyDown = 31;
constexpr short kNewObjectItem = 17;

UInt32 NowSeconds() {
  UInt32 secs = 0;
  GetDateTime(&secs);
  return secs;
}

DialogPtr Dial(const AttribWindow* aw) { return GetDialogFromWindow(aw->wind); }

void RedrawThrough(LogicalAddress data) { UpdateAttribsWind(static_cast<DialogPtr>(data)); }

void RemoveLinksOf(EntryRef* cell) { RemoveValueLinks(cell); }

// The place a row's value is written: its reference, the hierarchy's in
// write mode without inheritance, or the object's own attribute.
EntryRef* WritePlace(AttribWindow* aw, const AttribItemRec& item, short* outFlags) {
  if (item.ref) return item.ref;
  if (aw->hrec) return LocateHierAttrib(item.object, item.name, aw->hrec, HIER_WRITE | HIER_NO_INHERIT, outFlags,
                                        nullptr);
  return LocateOrCreateAttrib(item.object, item.name);
}

// Makes token `pos` exist: with one token and pos 2, two NULLs are added to reach a count of 3. A
// negative pos, meaning the whole attribute, adds nothing.
void PadWithNulls(EntryRef* attr, short pos) {
  char null[] = "NULL";
  while (attr && pos >= 0 && CountTokens(attr) <= pos) {
    const SInt16 before = CountTokens(attr);
    AddATok(attr, -1, 0, null);
    // If the count doesn't rise, the loop would never end without this.
    if (CountTokens(attr) == before) break;
  }
}

void SetMenuItemTextC(MenuHandle menu, short item, const char* text) {
  Str255 p;
  StringToPString(text, p);
  SetMenuItemText(menu, item, p);
}

// The display without its surrounding double quotes.
std::string Unquoted(const unsigned char* value) {
  std::string s(reinterpret_cast<const char*>(value + 1), value[0]);
  // The length test keeps a lone quote, which is both first and last character, from being taken
  // as a pair.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// Set while a window closes because its object went: the step that took
// the object away stays undoable.
bool keepUndoOnClose = false;

// ActivateAttribs reads the flag when the window is deactivated, so it has to be set before the
// close begins and cleared after it.
void CloseVanished(WindowPtr wind) {
  keepUndoOnClose = true;
  CloseAttribsWindow(wind);
  keepUndoOnClose = false;
}

// Also turns away the -1 that SelectedAttribRow gives for no selection, so callers can pass its
// result straight in.
bool RowIsOpen(const AttribWindow* aw, short which) { return aw && aw->items && which >= 0 && which < aw->itemCount; }

}  // namespace

short SelectedAttribRow(const AttribWindow* aw) {
  Cell c{0, 0};
  // LGetSelect searches onward from the cell it is given, so starting at 0,0 finds the first
  // selected row. A selection beyond the item count is treated as none.
  return aw && aw->list && LGetSelect(true, &c, aw->list) && c.v < aw->itemCount ? c.v : -1;
}

// Runs the value editor for one row and passes on its result: callers take a positive number as a
// change to keep, and DoStatusClick takes 0 as a reason to revert.
short HandleAttribChangeValue(AttribWindow* aw, short which, short viaMenu) {
  if (!RowIsOpen(aw, which)) return 0;
  // A refresh during the editor may rebuild the rows: work on a copy.
  AttribItemRec item = aw->items[which];
  unsigned char value[256];
  std::memcpy(value, item.value, sizeof value);
  // With hOpen set, the value is read again without a hierarchy, so the editor starts from that
  // and not from the text shown in the row.
  if (aw->hOpen) GetAttributeValue(item.name, value, item.object, item.ref, item.pos, nullptr, nullptr);
  return HandleChangeAttributeValue(item.object, item.ref, item.desc, item.pos, item.name, item.status, value,
                                    aw->hrec, viaMenu, RedrawThrough, Dial(aw));
}

void DoValueClick(AttribWindow* aw, short which, short trackClick) {
  // A row at its default has no value of its own to edit; its status must be changed first.
  if (!RowIsOpen(aw, which) || aw->items[which].status == defaultStatus) return;
  DialogPtr dial = Dial(aw);
  if (trackClick) {
    // Tracks the value box where it now stands, so the caller must have moved it onto the row, as
    // ClickInListBox does. Releasing outside leaves before any undoable step has begun.
    Rect box{};
    GetDItemRect(dial, aw_ValueBox, &box);
    PortSwitch port(dial);
    const short inside = TrackInvertingBox(&box);
    if (!inside) return;
  }
  // From here both outcomes must close the step, by ending or by cancelling it.
  StartScriptUndoable(dial, "Change");
  if (HandleAttribChangeValue(aw, which, 0) > 0) EndScriptUndoable();
  else CancelScriptUndoable();
}

// Picks a status, writes it, then opens the value editor unless the choice was the default. A
// result of 0 from the editor puts the old status back. A nonzero `preordainedStatus` skips the
// menu, as the command keys need.
void DoStatusClick(AttribWindow* aw, short which, short clickInFirst, short preordainedStatus) {
  if (!RowIsOpen(aw, which)) return;
  DialogPtr dial = Dial(aw);
  WindowPtr wind = aw->wind;
  // AttribsBackground, called further down, may rebuild the rows, so the old status and the object
  // are kept in a copy.
  AttribItemRec item = aw->items[which];
  // Without a value of their own in the chosen cells there is no default
  // to go back to.
  const bool noDefault = aw->hrec && !HierWritingToDefault(aw->hrec) &&
                         !HierAnySpecific(item.object, item.name, aw->hrec);
  if (noDefault && statusMenu) DisableMenuItem(statusMenu, defaultStatus);
  short newStatus = preordainedStatus;
  if (!newStatus) {
    Rect cell{};
    if (AttribRowRect(aw, which, &cell)) PlaceStatusPair(dial, &cell);
    // The Menu Manager needs a pop-up in its menu list while it is tracked; it is taken out again
    // by ID right afterwards.
    if (statusMenu) InsertMenu(statusMenu, hierMenu);
    newStatus = ClickStatusPair(dial, aw_StatusOne, aw_StatusTwo, clickInFirst, item.status);
    if (statusMenu) DeleteMenu(kStatusMenuID);
  }
  // The menu is shared, so the default item is enabled again before any of the returns below.
  if (noDefault && statusMenu) EnableMenuItem(statusMenu, defaultStatus);
  if (!newStatus) return;
  // Choosing the status the row already has reopens its value; for the default there is nothing to
  // edit.
  if (newStatus == item.status) {
    if (newStatus != defaultStatus) HandleAttribChangeValue(aw, which, 1);
    return;
  }

  StartScriptUndoable(dial, "Change");
  // A second record beside the undoable step: it lets a cancelled editor roll back the status
  // already written.
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  short outFlags = 0;
  EntryRef* attr = nullptr;
  const char* defval = item.desc ? item.desc->defval : "";
  char defBuf[64];
  std::snprintf(defBuf, sizeof defBuf, "%s", defval);
  // A negative pos stands for the attribute as a whole, any other for one token within it.
  if (item.pos < 0) {
    attr = item.ref;
    if (!attr && aw->hrec) attr = LocateHierAttrib(item.object, item.name, aw->hrec, HIER_WRITE, &outFlags, nullptr);
    if (!attr && !aw->hrec)
      attr = newStatus == defaultStatus ? LocateAttrib(item.object, item.name)
                                        : LocateOrCreateAttrib(item.object, item.name);
    if (aw->hrec && !item.ref) InvalidateRedirection(item.object, item.name, aw->hrec);
    if (attr) {
      // Links belonging to the old status must go before the new value is written. With several
      // redirected cells, RemoveLinksOf is handed over to do the same there.
      CheckNeedRemoveValueLinks(attr, item.status, aw->hrec);
      if (outFlags & HIER_MULT_REDIRECT) EndWriteHierAttrib(attr, item.object, item.name, aw->hrec, RemoveLinksOf);
    }
    if (newStatus == defaultStatus) {
      // When writes go to the object itself its own attribute is removed. Otherwise just the entry
      // specific to the chosen cells goes and the object's attribute stays.
      if (!aw->hrec || HierWritingToDefault(aw->hrec)) {
        if (LocateAttrib(item.object, item.name)) KillAttribType(item.object, item.name);
      } else {
        HierRemoveSpecific(item.object, item.name, aw->hrec);
      }
    } else if (attr) {
      InitializeStatus(attr, newStatus, 0, defBuf, nullptr);
      if (outFlags & HIER_MULT_REDIRECT) EndWriteHierAttrib(attr, item.object, item.name, aw->hrec, nullptr);
    }
  } else {
    attr = item.ref ? item.ref : LocateOrCreateAttrib(item.object, item.name);
    PadWithNulls(attr, item.pos);
    if (attr && newStatus == defaultStatus) {
      char null[] = "NULL";
      // A token can't be dropped without shifting those after it, so a default inside a list is
      // written as NULL.
      SetATok(attr, item.pos, null);
    } else if (attr) {
      InitializeStatus(attr, newStatus, item.pos, defBuf, nullptr);
    }
  }
  aw->items[which].status = newStatus;
  short result = 1;
  if (newStatus != defaultStatus) {
    // Brings the row up to date with the status just written before its value is edited. This can
    // close the window, in which case the result is 0 and the change is rolled back.
    AttribsBackground(wind);
    aw = GetAttribWindow(wind);
    result = aw ? HandleAttribChangeValue(aw, which, 1) : 0;
  }
  // The cells' copies are part of the step, so Undo takes them back too.
  if (result && newStatus != defaultStatus && (outFlags & HIER_REDIRECTED) && attr && aw)
    EndWriteHierAttrib(attr, item.object, item.name, aw->hrec, nullptr);
  StopRememberingChanges(changes);
  if (result == 0) {
    UndoChanges(changes);
    // The window or the row may be gone by now; if not, the row's status and its drawn controls go
    // back to the old ones.
    if (aw && RowIsOpen(aw, which)) {
      aw->items[which].status = item.status;
      Rect cell{};
      if (AttribRowRect(aw, which, &cell)) {
        PlaceStatusPair(dial, &cell);
        DrawStatusMenuPair(dial, aw_StatusOne, aw_StatusTwo, item.status);
      }
    }
  } else {
    ForgetChanges(changes);
  }
  // Zero and negative results both cancel the step, but only zero has reverted the recorded
  // changes; a negative one has gone through ForgetChanges.
  if (result > 0) EndScriptUndoable();
  else CancelScriptUndoable();
  if (GetAttribWindow(wind)) AttribsBackground(wind);
}

// Opens the text field over a row's value. It takes rows that are assigned or at their default,
// and refuses attributes that hold multiple values.
void DoDirectEditText(AttribWindow* aw, short which) {
  if (!RowIsOpen(aw, which) || aw->textEditOn) return;
  AttribItemRec& item = aw->items[which];
  if (item.status != assignedStatus && item.status != defaultStatus) return;
  if (item.desc && item.desc->multiple) {
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_CANNOT_EDIT_IT), ALLOW_OK | OK_DEFAULT, nullptr);
    return;
  }
  DialogPtr dial = Dial(aw);
  // A default row becomes assigned at once, before anything is typed, so the script already holds
  // its default value when the field opens.
  if (item.status == defaultStatus) {
    short outFlags = 0;
    EntryRef* attr = WritePlace(aw, item, &outFlags);
    const char* defval = item.desc ? item.desc->defval : "";
    char defBuf[64];
    std::snprintf(defBuf, sizeof defBuf, "%s", defval);
    if (attr) {
      PadWithNulls(attr, item.pos);
      InitializeStatus(attr, assignedStatus, item.pos, defBuf, nullptr);
      if (outFlags & HIER_REDIRECTED) EndWriteHierAttrib(attr, item.object, item.name, aw->hrec, nullptr);
    }
    item.status = assignedStatus;
    // An empty default shows the "unknown" string, a default of a single backslash shows nothing,
    // and any other is shown as it is.
    if (!defBuf[0]) StringToPString(BuilderString(_str_UNKNOWN), item.value);
    else if (std::strcmp(defBuf, "\\") == 0) item.value[0] = 0;
    else StringToPString(defBuf, item.value);
  }
  SelectListItem(which, aw->list);
  ListAutoScroll(aw->list, 1);
  Rect cell{}, two{}, field{};
  // Leaving here comes before the fast-redraw flag is raised, so the flag can't be left on.
  if (!AttribRowRect(aw, which, &cell)) return;
  GetDItemRect(dial, aw_StatusTwo, &two);
  GetDItemRect(dial, aw_EditField, &field);
  // The height is taken from the field before it is moved, so it keeps its own height in rows of
  // any size.
  const short height = static_cast<short>(field.bottom - field.top);
  // In top, left, bottom, right order: a cell top of 40 and a field height of 16 give a box from
  // 44 to 60.
  Rect box{static_cast<short>(cell.top + 4), static_cast<short>(two.left + 12),
           static_cast<short>(cell.top + 4 + height), static_cast<short>(cell.right - 4)};
  attribsFastRedraw = 1;
  ShowDItem(dial, aw_EditBack);
  ShowDItem(dial, aw_EditField);
  SetDItemRect(dial, aw_EditBack, &box);
  SetDItemRect(dial, aw_EditField, &box);
  Str255 p;
  StringToPString(Unquoted(item.value), p);
  SetDItemText(dial, aw_EditField, p);
  EnableDialogItem(dial, aw_EditField, 1);
  SetActiveInDialog(dial, aw_EditField);
  aw->textEditOn = 1;
  UpdateAttribsWind(dial);
  attribsFastRedraw = 0;
}

// Writes the typed text to the selected row and hides the field. The text goes to whichever row is
// selected now, so this must run before the selection moves; AttribsEvent calls it ahead of the
// list click.
void EndDirectEdit(AttribWindow* aw) {
  if (!aw || !aw->textEditOn) return;
  // Cleared first, so a nested call made by the steps below returns at once.
  aw->textEditOn = 0;
  DialogPtr dial = Dial(aw);
  const short which = SelectedAttribRow(aw);
  Str255 p;
  GetDItemText(dial, aw_EditField, p);
  std::string text = PStringToString(p);
  // With no usable row the text is dropped, but the field is still hidden and the focus returned
  // to the list.
  if (RowIsOpen(aw, which)) {
    AttribItemRec& item = aw->items[which];
    short outFlags = 0;
    if (EntryRef* attr = WritePlace(aw, item, &outFlags)) {
      PadWithNulls(attr, item.pos);
      // A whole attribute (negative pos) is written as its first token.
      SetOrAddATok(attr, item.pos < 0 ? 0 : item.pos, text.data());
      if (outFlags & HIER_REDIRECTED) EndWriteHierAttrib(attr, item.object, item.name, aw->hrec, nullptr);
    }
    StringToPString(text, item.value);
  }
  EnableDialogItem(dial, aw_EditField, 0);
  HideDItem(dial, aw_EditBack);
  HideDItem(dial, aw_EditField);
  SetActiveInDialog(dial, aw_List);
  UpdateAttribsWind(dial);
}

// Returns 1 when the click was used up. On 0, AttribsEvent passes the event on to the dialog's own
// filter, which lets the list handle it.
short ClickInListBox(DialogPtr dial, Point where, EventModifiers) {
  AttribWindow* aw = GetAttribWindow(GetDialogWindow(dial));
  if (!aw) return 0;
  for (short row = 0; row < aw->itemCount; ++row) {
    Rect cell{};
    if (!AttribRowRect(aw, row, &cell) || !PtInRect(where, &cell)) continue;
    const short status = aw->items[row].status;
    Rect one{}, two{};
    GetDItemRect(dial, aw_StatusOne, &one);
    GetDItemRect(dial, aw_StatusTwo, &two);
    const short h = static_cast<short>(one.bottom - one.top);
    // One pair of status controls serves all rows, so where they would lie in this row is worked
    // out on local copies before the real ones are moved.
    one.top = static_cast<short>(cell.top + 3);
    one.bottom = static_cast<short>(one.top + h);
    Rect pair = one;
    // The second control counts as part of the target only when this status has a submenu.
    if (StatusHasSubMenu(status)) pair.right = two.right;
    if (PtInRect(where, &pair)) {
      SelectListItem(row, aw->list);
      PlaceStatusPair(dial, &cell);
      DoStatusClick(aw, row, PtInRect(where, &one), 0);
      // The status change may have closed the window or rebuilt its rows, so nothing more is read
      // from them.
      return 1;
    }
    // A default or mixed status offers no value box to click.
    if (status == defaultStatus || status == variousStatus) return 0;
    Rect box{};
    AttribValueBox(dial, &cell, status, &box);
    if (!PtInRect(where, &box)) return 0;
    SelectListItem(row, aw->list);
    SetDItemRect(dial, aw_ValueBox, &box);
    if (aw->doDefaultClick) aw->doDefaultClick(aw, row, 1);
    return 1;
  }
  return 0;
}

// Acts on an opened row: in a custom prefix set with adding allowed, the name column changes the
// attribute's definition; elsewhere the value is opened.
void AttribListItemSelect(DialogPtr dial) {
  AttribWindow* aw = GetAttribWindow(GetDialogWindow(dial));
  const short which = SelectedAttribRow(aw);
  if (which < 0) return;
  const short set = CurrentSetNumber(aw);
  Point mouse{};
  PortSwitch port(dial);
  GetMouse(&mouse);
  // The mouse position decides, so opening the row with the pointer between 0 and 94 pixels across
  // changes the definition.
  if (aw->canAdd && set <= kFirstPrefixSet && mouse.h >= 0 && mouse.h <= 94 && aw->alistRef) {
    char oldName[256];
    // The list holds the definition's own name, without the set's prefix.
    std::snprintf(oldName, sizeof oldName, "%s", PStringToString(aw->items[which].prompt).c_str());
    char result[256] = "";
    StartScriptUndoable(dial, "Type Change");
    const short flags = aw->iconId == 183 ? 0 : attr_CHECK_KEY;
    if (ChangeAttribType(aw->alistRef, nullptr, oldName, result, flags)) {
      // Repeats the change across the level while the step is still open, so one Undo covers both.
      if (aw->addToAll) ChangeOrAddAcrossLevel(aw->ref, aw->alistRef, oldName, result);
      EndScriptUndoable();
    } else {
      CancelScriptUndoable();
    }
    return;
  }
  Rect cell{};
  if (!AttribRowRect(aw, which, &cell)) return;
  Rect box{};
  AttribValueBox(dial, &cell, aw->items[which].status, &box);
  // Placed before the handler runs, because it may use the box. The final 0 asks for no mouse
  // tracking, where ClickInListBox passes 1.
  SetDItemRect(dial, aw_ValueBox, &box);
  if (aw->doDefaultClick) aw->doDefaultClick(aw, which, 0);
}

// Applies a name typed in the name field through nameProc. An empty name, or one differing only in
// case, is ignored.
void DoAttribRefNameChanged(AttribWindow* aw) {
  if (!aw) return;
  // Cleared before nameProc runs, so an idle pass or event during it doesn't apply the name again.
  aw->nameChanged = 0;
  if (!aw->nameProc || !ValidRef(aw->ref)) return;
  DialogPtr dial = Dial(aw);
  Str255 p;
  GetDItemText(dial, aw_Name, p);
  std::string typed = PStringToString(p);
  char oldName[256] = "";
  GetEntryName(oldName, aw->ref);
  if (typed.empty() || stricmp_2(typed.c_str(), oldName) == 0) return;
  char newName[256];
  std::snprintf(newName, sizeof newName, "%s", typed.c_str());
  if (aw->nameProc(aw->ref, oldName, newName)) {
    UpdateWindowName(aw->wind, 0, 0);
    char now[256] = "";
    // Read back because nameProc may settle on another name than the one typed. Keeping it in
    // oldName stops ResetAttributeStuff from taking this for an outside rename.
    GetEntryName(now, aw->ref);
    nstrcpy(aw->oldName, now, sizeof aw->oldName);
  }
}

void ActivateAttribs(WindowPtr wind, short on) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return;
  // A pending name and open text are written before the hierarchy is installed or removed below,
  // since the writes may depend on it.
  if (aw->nameChanged) DoAttribRefNameChanged(aw);
  EndDirectEdit(aw);
  ActivateDialog(wind, on);
  if (!aw->action && aw->hrec) {
    if (on) InstallHierarchy(aw->ref, aw->hrec, wind, ResetAttributeStuff);
    else RemoveHierarchy(wind);
  }
  if (MenuHandle edit = GetMenuHandle(kEditMenu))
    SetMenuItemTextC(edit, kNewObjectItem, on ? "New Attribute" : "New Object");
  // Only this window's own step is forgotten: the program's one step may
  // belong to another window.
  if (!on && !keepUndoOnClose && CanScriptUndo(GetDialogFromWindow(wind), nullptr)) ForgetOldUndo();
  else if (!on) ForgetTextUndo();
  aw->active = on ? 1 : 0;
  if (on) SelectWindow(wind);
}

// Rebuilds the rows from the script. The hierarchy is renewed first and must be installed while
// MakeItemsList runs, as the row values are read through it.
void ResetAttributeStuff(WindowPtr wind, HierRec*) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return;
  if (!ValidRef(aw->ref) || !ObjectStillHere(aw->ref)) {
    CloseVanished(wind);
    return;
  }
  FreeAttribItems(aw->items, aw->itemCount);
  // Null and 0 go together, so RowIsOpen refuses each row until the new list is made.
  aw->items = nullptr;
  aw->itemCount = 0;
  FreeVersionMarkers(aw->vm);
  aw->vm = nullptr;
  bool temp = false;
  if (!aw->action && aw->hrec) {
    aw->hrec = GetHierarchy(aw->ref, aw->hrec, 1, &aw->vm);
    if (aw->objType == 188) UpdateRedirectionEntry(aw->hrec, 188);
    if (aw->active) {
      InstallHierarchy(aw->ref, aw->hrec, wind, ResetAttributeStuff);
    } else {
      // An inactive window mustn't take over the installed hierarchy for good, so it is put in for
      // the rebuild and removed straight after.
      TempInstallHier(aw->ref, aw->hrec);
      temp = true;
    }
  }
  MakeItemsList(aw);
  if (temp) RemoveTempHier();
  char now[256] = "";
  GetEntryName(now, aw->ref);
  const bool renamed = stricmp_2(now, aw->oldName) != 0;
  // The name field is refilled only after a real rename, so that an ordinary refresh doesn't
  // overwrite text still being typed.
  UpdateWindowName(wind, 0, renamed ? 1 : 0);
  if (renamed) nstrcpy(aw->oldName, now, sizeof aw->oldName);
  UpdateAttribsWind(GetDialogFromWindow(wind));
}

void RedirectAttribsWindow(LogicalAddress data, HierRec* hrec) {
  ResetAttributeStuff(static_cast<WindowPtr>(data), hrec);
}

// The idle pass: closes the window if its object is gone, applies a name once typing has paused,
// and refreshes what has changed.
void AttribsBackground(WindowPtr wind) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw || ScriptReadSuspended) return;
  if (!ValidRef(aw->ref) || !ObjectStillHere(aw->ref)) {
    CloseVanished(wind);
    return;
  }
  // nameChanged holds the second of the last keystroke, 0 for none. With a nameChangePause of 2,
  // the name is applied once 6 seconds have passed without typing.
  if (aw->nameChanged && NowSeconds() - aw->nameChanged >= static_cast<UInt32>(options.nameChangePause + 4))
    DoAttribRefNameChanged(aw);
  const short hOpen = options.hierarchyOpen ? 1 : 0;
  // Unchanged window markers and the same hierarchy option mean the set of rows still holds, so
  // just the rows with outdated markers are reread. Otherwise updateProc takes over.
  if (SameVersions(aw->vm) && hOpen == aw->hOpen) {
    bool changed = false;
    for (short i = 0; i < aw->itemCount; ++i) {
      AttribItemRec& item = aw->items[i];
      if (SameVersions(item.vm)) continue;
      FreeVersionMarkers(item.vm);
      // The row must not keep a pointer to freed markers; GetAttributeValue then supplies new ones
      // for the value it reads.
      item.vm = nullptr;
      // Overwrites the old text first, so none of it can survive the reread.
      StringToPString(item.desc ? item.desc->defName : "", item.value);
      item.status = GetAttributeValue(item.name, item.value, item.object, item.ref, item.pos, aw->hrec, &item.vm);
      changed = true;
    }
    if (changed) {
      // While a text field is open the whole dialog is redrawn; otherwise updating the list's
      // visible area is enough.
      if (aw->textEditOn) {
        UpdateAttribsWind(GetDialogFromWindow(wind));
      } else if (aw->list) {
        PortSwitch port(wind);
        RgnHandle rgn = NewRgn();
        if (rgn) {
          RectRgn(rgn, &(**aw->list).rView);
          LUpdate(rgn, aw->list);
          DisposeRgn(rgn);
        } else {
          SysBeep(10);
        }
      }
    }
  } else if (aw->updateProc) {
    aw->updateProc(aw, aw->hrec);
    // updateProc may have closed the window.
    aw = GetAttribWindow(wind);
    if (!aw) return;
  }
  if (aw->otherMode && aw->canDel) CheckDelEnabled(aw);
}

short AttribsCommand(short commandChar, WindowPtr wind, SInt32, EventRecord*) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw || commandChar != '=') return 0;
  const short which = SelectedAttribRow(aw);
  // The key counts as handled even with no row selected. Open text is written first, since the
  // status change works on the same row.
  if (which >= 0) {
    EndDirectEdit(aw);
    DoStatusClick(aw, which, 0, assignedStatus);
  }
  return 1;
}

short AttribsEvent(WindowPtr wind, EventRecord* event) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return 0;
  // The object is gone: the event is swallowed and the window is left for AttribsBackground to
  // close.
  if (!ValidRef(aw->ref)) return 1;
  DialogPtr dial = GetDialogFromWindow(wind);
  if (event->what == activateEvt) {
    ActivateAttribs(wind, (event->modifiers & activeFlag) ? 1 : 0);
    return 1;
  }
  if (event->what == mouseDown) {
    Point local = event->where;
    // GlobalToLocal converts by the current port, so the window's port has to be set first.
    PortSwitch port(wind);
    GlobalToLocal(&local);
    Rect list{}, field{};
    GetDItemRect(dial, aw_List, &list);
    GetDItemRect(dial, aw_EditField, &field);
    if (PtInRect(local, &list)) {
      EndDirectEdit(aw);
      if (aw->clickInListBox && aw->clickInListBox(dial, local, event->modifiers)) return 1;
    } else if (!(aw->textEditOn && PtInRect(local, &field))) {
      EndDirectEdit(aw);
    }
    // The click handlers may have closed the window.
    aw = GetAttribWindow(wind);
    if (!aw) return 1;
  } else if (event->what == keyDown || event->what == autoKey) {
    const short key = static_cast<short>(event->message & charCodeMask);
    if (event->modifiers & cmdKey) {
      if (key == kKeyRight) {
        if (!aw->textEditOn) DoDirectEditText(aw, SelectedAttribRow(aw));
        return 1;
      }
      // In the name field these keys step to the previous or next set. Elsewhere the up key
      // assigns a status to the selected row, and the down key is swallowed without effect.
      if (key == kKeyUp || key == kKeyDown) {
        if (GetActiveInDialog(dial) == aw_Name) DoAttributeSetMenu(aw, key == kKeyUp ? -1 : 1);
        else if (key == kKeyUp && SelectedAttribRow(aw) >= 0)
          DoStatusClick(aw, SelectedAttribRow(aw), 0, assignedStatus);
        return 1;
      }
    } else if (aw->textEditOn && (key == kKeyReturn || key == kKeyEnter || key == kKeyTab)) {
      EndDirectEdit(aw);
      return 1;
    }
  }
  int16_t item = 0;
  if (!SuperKeyFilter(wind, event, &item) || item == 0) return 1;
  aw = GetAttribWindow(wind);
  if (!aw) return 1;
  // Moving on to another item applies a waiting name at once, without the idle pause; the next
  // line does likewise for open text.
  if (item != aw_Name && aw->nameChanged) DoAttribRefNameChanged(aw);
  if (item != aw_EditField && aw->textEditOn) EndDirectEdit(aw);
  switch (item) {
    // Each hit restarts the pause that AttribsBackground measures.
    case aw_Name: aw->nameChanged = NowSeconds(); break;
    case aw_TypeMenu:
    case aw_EvTypeMenu: DoEventTypeMenu(dial); break;
    case aw_List:
      if (aw->def.hitFlag & kListHitOpened) {
        // Reset before the row is opened, so a later plain hit on the list isn't taken for another
        // opening.
        aw->def.hitFlag = 0;
        AttribListItemSelect(dial);
      }
      break;
    case aw_Add:
      if (aw->addProc) aw->addProc(aw, 1);
      break;
    case aw_Delete: DeleteAttribInList(aw); break;
    case aw_SetMenu:
    case aw_EvSetMenu: DoAttributeSetMenu(aw, 0); break;
    case aw_SetRadio1:
      // The two buttons stand for sets 1 and 2, so a step is taken only from the other one;
      // clicking the current button does nothing.
      if (aw->srec.curSet == 2) DoAttributeSetMenu(aw, -1);
      break;
    case aw_SetRadio2:
      if (aw->srec.curSet == 1) DoAttributeSetMenu(aw, 1);
      break;
    default: break;
  }
  return 1;
}
