// Menu enabling (see the header).
#include "shell/menus/MenuEnabling.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/port/Port.h"
#include "platform/lists/List.h"
#include "platform/text/PascalStrings.h"
#include "platform/textedit/TextEdit.h"
#include "platform/windows/Window.h"
#include "platform/menus/MenuBar.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "shell/menus/Commands.h"
#include "shell/console/Console.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/TextUndo.h"

// Keeps enabling, check marks and some item names in step with the loaded script, the front window
// and the clipboard. The Set methods work from the load state. CheckMenusEnabled reads the
// script's own conditions again, but only after the script's version has moved.
// CheckEditMenuEnables works out the Edit menu for one window, in the same order of choices as
// DoEdit. ModalizeMenus grays the bar and later restores it from OnValue and saveEditFlags. While
// menusGrayed is set, CheckMenusEnabled leaves the menus alone, so each graying needs its restore.
short menusGrayed = 0;
// The focus state the Edit menu was last set for under a modal dialog. EditMenuModalMatches
// compares it with the present one.
short editEnabled = 0;
// The script version of the last check. The links are read again only when the current version
// differs.
SInt32 lastCheckGenVersion = -1;
// The Edit menu's flags from before the graying: bit 0 is the title, and bit n is item n.
UInt32 saveEditFlags = 0;

namespace {

// Each recorded menu's enabled state from before the graying.
std::vector<UInt8>& OnValue() {
  // Indexed like menuIDs, and empty while the menus are not grayed.
  static std::vector<UInt8> onValue;
  return onValue;
}

void SetItem(MenuHandle menu, SInt16 item, bool on) {
  // A null menu is ignored, so callers can pass a lookup's result directly. Item 0 stands for the
  // menu's title.
  if (!menu) return;
  if (on)
    EnableMenuItem(menu, item);
  else
    DisableMenuItem(menu, item);
}

void SetItems(MenuHandle menu, std::initializer_list<SInt16> items, bool on) {
  for (SInt16 item : items) SetItem(menu, item, on);
}

void SetItemName(MenuHandle menu, SInt16 item, const char* text) {
  if (!menu) return;
  Str255 p;
  CopyCStringToPascal(text, p);
  SetMenuItemText(menu, item, p);
}

bool Loaded() { return loadedState != none_loaded; }
bool Current() { return CurrentInChange != 0; }

MenuHandle LinkedMenu(SInt16 id) {
  MenuHandle menu = GetMenuHandle(id);
  // The builder menu can be absent from the menu bar, so its handle is also kept in a global.
  if (!menu && id == kBuilderMenu) menu = builderMenu;
  return menu;
}

// Whether a reading of `ref` made at version `vers` with markers `vm` is
// out of date.
bool Changed(EntryRef* ref, SInt16 vers, VersionMarker* vm) {
  // The entry's own version is not enough: its condition may have read other entries, and the
  // markers catch changes in those.
  return GetEntryVersion(ref) != vers || (vm && !SameVersions(vm));
}

// Reads the enabling (and, for items, the check mark) of `ref` anew.
// Answers the enabling token's verdict: 1 on, 0 off.
bool ReadEnabling(EntryRef* ref, SInt16* vers, VersionMarker** vm, MenuHandle menu, SInt16 item) {
  *vers = GetEntryVersion(ref);
  // The old markers are freed here and new ones gathered through `vm`. A caller that passed a copy
  // of the pointer must store the new one.
  if (*vm) FreeVersionMarkers(*vm);
  *vm = nullptr;
  QuietReads quiet(kQuietAttribNotFound | kQuietEntryNotFound);
  char token[256] = "";
  const char* cond = GetAttribTokWithVersions(ref, ScriptKeyword(__CONDITION), 0, vm);
  // An entry without a condition is enabled. Only a token that says no turns it off.
  const bool on = !cond || !TokenSaysNo(cond);
  if (item > 0) {
    // The markers for the check mark join those of the condition, so a change behind either one
    // causes a new reading.
    const char* check = GetAttribTokWithVersions(ref, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_ch, ""), 0, vm);
    // Without this attribute the present mark stays as it is.
    if (check) {
      std::snprintf(token, sizeof token, "%s", check);
      CheckMenuItem(menu, item, !TokenSaysNo(token));
    }
  }
  return on;
}

// Item links for an application menu: items whose text names an entry.
ZYMList ItemLinksFromNames(MenuHandle menu) {
  // When no name matches, the list comes back empty and not null, so the caller's null test does
  // not repeat the search on each check.
  ZYMList items = InitZYMList(sizeof(ItemLinkStruct), structure, 1);
  if (!items) return nullptr;
  QuietReads quiet(kQuietEntryNotFound);
  const SInt16 count = CountMenuItems(menu);
  for (SInt16 i = 1; i <= count; ++i) {
    Str255 text;
    GetMenuItemText(menu, i, text);
    size_t n = text[0];
    // 0xC9 is the ellipsis in Mac Roman, so an item shown as "Setup…" is looked up as "Setup".
    if (n && text[n] == 0xC9) --n;
    if (!n) continue;
    // A Pascal string holds at most 255 characters, which leaves room for the closing zero.
    char name[256];
    std::memcpy(name, text + 1, n);
    name[n] = 0;
    EntryRef* entry = LocateEntry(name);
    if (!entry) continue;
    // The link starts at version -1 without markers, which stands for not yet read.
    ItemLinkStruct link{entry, i, -1, nullptr};
    if (AddToZYMList(items, &link, 0) >= 0) UntrashRef(entry);
  }
  return items;
}

// With a null handle GetScrap copies nothing and returns the length, or a negative error when the
// type is absent.
bool ClipboardHas(ResType type) { return GetScrap(nullptr, type, nullptr) > 0; }

// The linked list that is the dialog's active item, or null.
ListHandle ActiveList(DialogPtr dial, short active) {
  for (SInt16 i = 0; dialogLists && i < dialogLists->count; ++i) {
    // Item numbers repeat from dialog to dialog, so both the dialog and the number must match.
    auto* link = static_cast<ListDialogItem*>(GetFromList(dialogLists, i));
    if (link->dial == dial && link->which == active) return link->list;
  }
  return nullptr;
}

bool IsEditTextItem(DialogPtr dial, short item) {
  if (item <= 0) return false;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box;
  GetDialogItem(dial, item, &type, &h, &box);
  return (type & 0x7F) == editText;
}

DialogPtr AsDialog(WindowPtr wind) { return wind && IsDialogWindow(wind) ? GetDialogFromWindow(wind) : nullptr; }

// Whether the front dialog has a keyboard focus item.
bool FrontDialogHasFocus() {
  DialogPtr dial = AsDialog(FrontWindow());
  if (!dial) return false;
  // Focus can be held by the Dialog Manager or by the toolkit's own active item, and either one is
  // enough.
  if (GetDialogKeyboardFocusItem(dial) > 0) return true;
  return GetActiveInDialog(dial) > 0;
}

}  // namespace

short TokenSaysNo(const char* token) {
  if (!token) return 0;
  // Only the exact text "0" counts as a numeric no, so "00" means yes. The first-letter test below
  // spares most tokens the comparison without regard to case.
  if (std::strcmp(token, "0") == 0) return 1;
  return (token[0] == 'f' || token[0] == 'F') && strcasecmp(token, ScriptGlobalString(sc_FALSE_WORD)) == 0;
}

void SetFileMenuEnable() {
  MenuHandle file = GetMenuHandle(kFileMenu);
  if (!file) return;
  DisableMenuItem(file, OpenSelectionItem);
  if (Loaded()) {
    EnableMenuItem(file, CloseScriptItem);
    SetItemName(file, OpenItem, ConstantString(SHELL_MENU_NAMES, __smn_swicth, ""));
    SetItemName(file, CloseScriptItem,
                ConstantString(SHELL_MENU_NAMES, loadedState == script_loaded ? __smn_clp : __smn_clscr, ""));
    // Changes belong to a current experiment. A project without one has nothing to save, so the
    // mark is cleared before Save is set from it.
    if (loadedState == project_loaded && !Current()) configDirty = 0;
    SetItem(file, Save, configDirty != 0);
    if (Current())
      for (SInt16 item = EditThisItem; item <= Revert; ++item) EnableMenuItem(file, item);
  } else {
    // This must come before the Current() test below, which then turns off the items that need an
    // experiment.
    CurrentInChange = 0;
    DisableMenuItem(file, CloseScriptItem);
    SetItemName(file, OpenItem, ConstantString(SHELL_MENU_NAMES, __smn_open, ""));
  }
  if (!Current())
    for (SInt16 item = EditThisItem; item <= Revert; ++item) DisableMenuItem(file, item);
  // This follows the range enabling above so that it can overrule it for this one item.
  if (!options.designModeOn) DisableMenuItem(file, EditThisItem);
  // The rules above serve the script. An active text window in front owns
  // the items that act on its text, so it sets them again as its
  // activation does; else an untitled text could no longer be saved.
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  // Only a highlighted script editor window is asked. Calling the procedure for an inactive one
  // would treat it as activated.
  if (rec && rec->verify == kVerifyScriptEditor && rec->ActivateProc && IsWindowHilited(front)) {
    // The procedure may draw, so the window's port is current until the end of this block.
    PortSwitch port(front);
    rec->ActivateProc(front, 1);
  }
}

void SetRunMenuEnable() {
  MenuHandle run = GetMenuHandle(kRunMenu);
  if (!run) return;
  if (Loaded() && Current()) {
    SetItems(run, {RunItem, PracticeItem, RunWindowItem}, true);
  } else {
    // BuildItem is only in this list, so this method turns it off but not on.
    SetItems(run, {RunItem, PracticeItem, BuildItem, RunWindowItem}, false);
  }
}

void SetUtilsMenuEnable() {
  MenuHandle utils = GetMenuHandle(kUtilitiesMenu);
  if (!utils) return;
  SetItems(utils,
           {SwitchItem, LogCommentItem, ViewLogItem, ChangeDataFileItem, ViewDataFileItem, EditNotesItem,
            ReinitItem, ShowChangesItem},
           Loaded() && Current());
  // Choosing a script within a project needs no current experiment, so this item depends on the
  // project alone.
  SetItem(utils, ScriptsItem, loadedState == project_loaded);
}

void SetWindowMenuEnable() {
  MenuHandle windows = GetMenuHandle(kWindowsMenu);
  if (!windows) return;
  switch (loadedState) {
    case none_loaded:
      SetItems(windows, {ConsoleItem, TrialsItem}, false);
      break;
    case script_loaded:
      SetItems(windows, {ConsoleItem, TrialsItem}, true);
      break;
    default:
      EnableMenuItem(windows, ConsoleItem);
      // A project may be open without an experiment, and trials need one. A single script enables
      // both items directly.
      SetItem(windows, TrialsItem, Current());
      break;
  }
  SetItem(windows, ViewExperimentItem, Current() && options.designModeOn && currentIsFactor);
  SetItem(windows, SubjectInfoItem, Current() && options.designModeOn);
  CheckMenuItem(windows, ToolsPaletteItem, options.usePalette && options.paletteOpen);
}

void SetEditMenuEnable() {}

void SetAllMenusEnable() {
  // The File menu goes first because it may reset CurrentInChange, which the methods after it test
  // through Current().
  SetFileMenuEnable();
  SetRunMenuEnable();
  SetWindowMenuEnable();
  SetEditMenuEnable();
  SetUtilsMenuEnable();
  shellBuilderHooks.SetBuildMenuEnable();
}

void EnableMenusDuringRun(short run) {
  SetConsoleBuildingMode(run);
  HiliteMenu(0);
  // Despite the method's name, 0 turns the items off and nonzero turns them on. Their former
  // states are not remembered.
  const bool on = run != 0;
  SetItems(GetMenuHandle(kFileMenu), {NewProjectItem, OpenItem, Revert, 14, Quit}, on);
  SetItem(GetMenuHandle(kRunMenu), 0, on);
  MenuHandle utils = GetMenuHandle(kUtilitiesMenu);
  SetItems(utils, {SwitchItem, ReinitItem}, on);
  // This item comes back only with a project, the same condition SetUtilsMenuEnable uses.
  SetItem(utils, ScriptsItem, on && loadedState == project_loaded);
  DrawMenuBar();
}

short CheckOneMenuEnabled(MenuLinkStruct* link) {
  MenuHandle menu = LinkedMenu(link->id);
  if (!menu) return 0;
  // Becomes 1 only when a gray title turns on, which tells the caller to redraw the menu bar.
  short titleEnabled = 0;
  if (link->ref && ValidRef(link->ref) && Changed(link->ref, link->vers, link->vm)) {
    if (ReadEnabling(link->ref, &link->vers, &link->vm, menu, 0)) {
      if (!IsMenuItemEnabled(menu, 0)) {
        EnableMenuItem(menu, 0);
        titleEnabled = 1;
      }
    } else {
      DisableMenuItem(menu, 0);
    }
  }
  // The links are built at the first check and kept. Items added to the menu afterwards are not
  // searched for.
  if (!link->items) link->items = ItemLinksFromNames(menu);
  for (SInt16 i = 0; link->items && i < link->items->count; ++i) {
    auto* item = static_cast<ItemLinkStruct*>(GetFromList(link->items, i));
    // Items that are up to date are skipped, so their conditions are not evaluated again.
    if (!item->ref || !ValidRef(item->ref) || !Changed(item->ref, item->vers, item->vm)) continue;
    // Reading may evaluate the script; the list does not move meanwhile.
    SInt16 vers = item->vers;
    VersionMarker* vm = item->vm;
    const SInt16 pos = item->pos;
    EntryRef* ref = item->ref;
    const bool on = ReadEnabling(ref, &vers, &vm, menu, pos);
    // The record is fetched again by index after the reading, and the results are written to that
    // one.
    item = static_cast<ItemLinkStruct*>(GetFromList(link->items, i));
    item->vers = vers;
    // The old markers were freed during the reading, so without this line the link would keep a
    // dangling pointer.
    item->vm = vm;
    SetItem(menu, pos, on);
  }
  return titleEnabled;
}

void CheckMenusEnabled() {
  // Updates made now would undo the graying under a modal dialog.
  if (menusGrayed) return;
  MenuHandle windows = GetMenuHandle(kWindowsMenu);
  if (!windows) return;
  WindowPtr front = FrontWindow();
  auto* peek = reinterpret_cast<WindowPeek>(front);
  SetItem(windows, CloseItem, front && peek->goAwayFlag);
  SetItem(windows, ZoomItem, front && peek->spareFlag);
  SetItem(windows, IconifyItem, front != nullptr);
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  const bool isIcon = rec && rec->verify == kVerifyIconified;
  // The item's name follows the choice DoWindowsMenu makes, so an icon in front offers the way
  // back.
  SetItemName(windows, IconifyItem, isIcon ? "Deiconify" : "Iconify");

  if (ScriptReadSuspended || scriptGeneralVersion == lastCheckGenVersion) return;
  // Noted before the links are read, so a version change caused by the reading itself is picked up
  // by the next call.
  lastCheckGenVersion = scriptGeneralVersion;
  if (!Current()) return;
  // The |= below does not short-circuit, so the remaining links are checked even after one has
  // asked for a redraw. The bar is then drawn once for them all.
  short redraw = 0;
  for (SInt16 i = 0; menuLinks && i < menuLinks->count; ++i) {
    auto* link = static_cast<MenuLinkStruct*>(GetFromList(menuLinks, i));
    // Nothing adds links while one is checked, so the record stays put.
    redraw |= CheckOneMenuEnabled(link);
  }
  if (redraw) DrawMenuBar();
}

void CheckEditMenuEnables(WindowPtr wind, WindowProcRec* rec, short /*active*/) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit) return;
  const std::initializer_list<SInt16> editItems = {EditCutItem, EditCopyItem, EditPasteItem, EditClearItem, EditDuplicateItem,
                          EditSelectAll, EditNewItem, EditImportItem};
  if (!rec) {
    SetItems(edit, editItems, false);
    return;
  }
  // The menu handle travels as the procedure's integer argument, which lets the procedure set the
  // items itself.
  const auto proc = reinterpret_cast<intptr_t>(edit);
  if (rec->EditProc && !rec->notifyOnly) {
    // A window without autoEdit decides about its whole Edit menu, so nothing below may overrule
    // it.
    if (!rec->autoEdit) {
      rec->EditProc(wind, edit_EnableItems, proc);
      return;
    }
    rec->EditProc(wind, edit_Null, proc);
  }
  const char* undoName = ConstantString(SHELL_MENU_NAMES, __smn_undo, "");
  DialogPtr dial = AsDialog(wind);
  TEHandle te = rec->text ? reinterpret_cast<TEHandle>(rec->text) : (dial ? GetDialogTextEditHandle(dial) : nullptr);
  // With neither text nor lists to act on, the items go off and Undo gets its plain name back,
  // since it may still show an earlier action.
  if (!rec->autoEdit || (!te && !rec->hasLists)) {
    SetItemName(edit, EditUndoItem, undoName);
    DisableMenuItem(edit, EditUndoItem);
    SetItems(edit, editItems, false);
    return;
  }
  const short active = dial ? GetActiveInDialog(dial) : 0;
  // Text is assumed unless the window has lists and its active item is something other than
  // editable text.
  const bool textItem = !rec->hasLists || !dial || active <= 0 || IsEditTextItem(dial, active);
  if (!textItem && rec->noAutoList) {
    rec->EditProc(wind, edit_EnableItems, proc);
    return;
  }
  // List commands are carried out by EditProc, so they are offered only when it takes them. Text
  // commands do not need it.
  const bool byProc = rec->EditProc && !rec->notifyOnly;
  bool undo = false, cut = false, copy = false, paste = false, clear = false;
  bool duplicate = false, selectAll = false, newItem = false, import = false;
  char undoText[256];
  std::snprintf(undoText, sizeof undoText, "%s", undoName);
  if (textItem) {
    paste = !rec->readOnly && ClipboardHas('TEXT');
    short redo = 0;
    // Text undo is asked before script undo, as in DoEdit, so the name shown belongs to the action
    // that will run.
    if (dial && CanTextUndo(dial, &redo)) {
      undo = true;
      std::snprintf(undoText, sizeof undoText, "%s",
                    ConstantString(SHELL_MENU_NAMES, redo ? __smn_redot : __smn_undot, ""));
    } else {
      Str255 action = {0};
      undo = shellBuilderHooks.CanScriptUndo(dial, action) != 0;
      // The action is a Pascal string whose first byte is its length: 3 followed by "Cut" prints
      // as Cut. An empty one keeps the plain name.
      if (undo && action[0]) std::snprintf(undoText, sizeof undoText, "%.*s", action[0], action + 1);
    }
    // An insertion point has equal ends, for example 4 and 4, and offers nothing to copy.
    copy = te && (*te)->selStart != (*te)->selEnd;
    selectAll = true;
  } else {
    Str255 action = {0};
    undo = shellBuilderHooks.CanScriptUndo(dial, action) != 0;
    if (undo && action[0]) std::snprintf(undoText, sizeof undoText, "%.*s", action[0], action + 1);
    // Lists paste only their own clipboard type. A pasteType of 0 means the list takes nothing.
    paste = !rec->readOnly && byProc && rec->pasteType && ClipboardHas(static_cast<ResType>(rec->pasteType));
    newItem = import = !rec->readOnly && byProc;
    Cell cell{0, 0};
    ListHandle list = ActiveList(dial, active);
    // The search starts at the first cell and moves on to the next selected one, so a selection
    // anywhere in the list will do.
    copy = byProc && list && LGetSelect(true, &cell, list);
    duplicate = true;
  }
  // Selected text in a read-only window gives Copy alone: Cut and Clear also need the right to
  // change it.
  cut = clear = copy && !rec->readOnly;
  // Only the list branch sets this flag, so text never offers Duplicate.
  duplicate = duplicate && clear;
  SetItemName(edit, EditUndoItem, undoText);
  SetItem(edit, EditUndoItem, undo);
  SetItem(edit, EditCutItem, cut);
  SetItem(edit, EditCopyItem, copy);
  SetItem(edit, EditPasteItem, paste);
  SetItem(edit, EditClearItem, clear);
  SetItem(edit, EditDuplicateItem, duplicate);
  SetItem(edit, EditSelectAll, selectAll);
  SetItem(edit, EditNewItem, newItem);
  SetItem(edit, EditImportItem, import);
}

short HandleClearKey(short actuallyDelete) {
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  if (actuallyDelete) {
    DialogPtr dial = AsDialog(front);
    const short active = dial ? GetActiveInDialog(dial) : 0;
    // For a real deletion only an active list is handled. The 0 tells the caller that the key has
    // not been used.
    if (!rec || !rec->hasLists || !dial || active <= 0 || IsEditTextItem(dial, active)) return 0;
  }
  // The selection may have changed since the menu was last set, so the enabling is worked out
  // afresh before it is tested.
  CheckEditMenuEnables(front, rec, 1);
  MenuHandle edit = GetMenuHandle(kEditMenu);
  // When Clear is not available, a deletion answers 0 and the other kind of call answers 1, as
  // though handled.
  if (!edit || !IsMenuItemEnabled(edit, EditClearItem)) return actuallyDelete ? 0 : 1;
  DoCommand((static_cast<SInt32>(kEditMenu) << 16) | EditClearItem);
  return 1;
}

void SetEditMenuModalEnabled(MenuHandle menu) {
  // Recorded even when there is no menu, so that EditMenuModalMatches still has a state to
  // compare.
  editEnabled = FrontDialogHasFocus() ? 1 : 0;
  if (!menu) return;
  if (!editEnabled) {
    DisableMenuItem(menu, 0);
    return;
  }
  EnableMenuItem(menu, 0);
  // These go on together without a look at the selection or the clipboard.
  SetItems(menu, {EditCutItem, EditCopyItem, EditPasteItem, EditClearItem, EditSelectAll}, true);
}

short EditMenuModalMatches() { return editEnabled == (FrontDialogHasFocus() ? 1 : 0); }

void ModalizeMenus(short disable) {
  if (numMenus == 0) return;
  HiliteMenu(0);
  if (disable) {
    // This overwrites the recorded states, so the menus must be restored before they are grayed
    // again. Menus that are not found keep 0.
    OnValue().assign(static_cast<size_t>(numMenus), 0);
    for (SInt16 i = 0; i < numMenus; ++i) {
      const SInt16 id = menuIDs[i];
      MenuHandle menu = id ? LinkedMenu(id) : nullptr;
      if (!menu) continue;
      OnValue()[static_cast<size_t>(i)] = IsMenuItemEnabled(menu, 0) ? 1 : 0;
      if (id == kEditMenu) {
        // The flags are saved before the next call changes them, because the title's state alone
        // would not bring the items back.
        saveEditFlags = (*menu)->enableFlags;
        SetEditMenuModalEnabled(menu);
      } else if (id == kAppleMenu) {
        // The title stays enabled, so the rest of this menu can still be used while a dialog is
        // up.
        SetItems(menu, {kAppleHelpItem, kBugReportItem}, false);
      } else {
        DisableMenuItem(menu, 0);
      }
    }
    menusGrayed = 1;
  } else {
    // A restore without a graying before it does nothing, since there are no recorded states to go
    // back to.
    if (!menusGrayed) return;
    // Both bounds are needed because menus may have been added since the states were recorded.
    for (SInt16 i = 0; i < numMenus && static_cast<size_t>(i) < OnValue().size(); ++i) {
      const SInt16 id = menuIDs[i];
      MenuHandle menu = id ? LinkedMenu(id) : nullptr;
      if (!menu) continue;
      if (id == kEditMenu) {
        (*menu)->enableFlags = saveEditFlags;
        // The flags hold 32 bits, so items stop at 31. With flags of binary 1011 the title and
        // items 1 and 3 go on, and item 2 goes off.
        for (SInt16 item = 1; item <= CountMenuItems(menu) && item < 32; ++item)
          SetItem(menu, item, (saveEditFlags >> item) & 1);
        SetItem(menu, 0, saveEditFlags & 1);
      } else if (id == kAppleMenu) {
        SetItems(menu, {kAppleHelpItem, kBugReportItem}, true);
      } else {
        SetItem(menu, 0, OnValue()[static_cast<size_t>(i)] != 0);
      }
    }
    OnValue().clear();
    // From here on CheckMenusEnabled works again.
    menusGrayed = 0;
  }
  DrawMenuBar();
}
