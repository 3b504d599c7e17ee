// The subject information window: opening and closing, the record's
// procedures, events, the idle pass and activation.
#include "builder_factors/setup/SubjectInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/attributes/AttributesWindowEdits.h"
#include "builder_core/attributes/AttributesWindowItems.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowSets.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/setup/DataFileDialog.h"
#include "builder_factors/setup/ExecTimesWindow.h"
#include "builder_factors/setup/GroupingWindow.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "builder_factors/setup/SubjectInfoList.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/DateTime.h"
#include "platform/windows/Window.h"
#include "script/edit/ChangeRecords.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/services/DialogRunner.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Builds and runs the window that lists an experiment's subject-information items and lets the
// user add, delete, reorder, re-ask and reconfigure them. MakeSubInfoDialog allocates one
// AttribWindow, ties it to the window and fills it with procedures, and later control comes in
// through those: SubInfoEvent for events, SubInfoBackground for idle time, CloseSubInfoWindow at
// the end. Edits are made to script entries within undoable steps, and UpdateSubInfoStuff rebuilds
// the rows from the entries. Because an update can close the window, code that goes on afterwards
// fetches the record again with GetAttribWindow.
constexpr const char* kTemplate = "SubjectInfo";
// Position in the Edit menu of the item whose text ActivateSubInfo switches.
constexpr short kNewObjectItem = 17;
constexpr short kMessageFlags = 18;

// Clock for the pause after typing in the name field. SubInfoEvent stores it in nameChanged, where
// 0 means that no typed name is waiting.
UInt32 NowSeconds() {
  UInt32 secs = 0;
  GetDateTime(&secs);
  return secs;
}

DialogPtr Dial(const AttribWindow* aw) { return GetDialogFromWindow(aw->wind); }

void SetMenuItemTextC(MenuHandle menu, short item, const char* text) {
  Str255 p;
  StringToPString(text, p);
  SetMenuItemText(menu, item, p);
}

// Item 5: the window's small icon, and the grow icon.
void PlotSmallIconInDialog(DialogPtr dial, int16_t item) {
  AttribWindow* aw = GetAttribWindow(GetDialogWindow(dial));
  if (!aw) return;
  Rect box{};
  GetDItemRect(dial, item, &box);
  // The icon takes 16 by 16 pixels from the item's top left corner, whatever the item's own size:
  // a box at top 10, left 20 gives an icon ending at bottom 26, right 36.
  Rect icon{box.top, box.left, static_cast<short>(box.top + 16), static_cast<short>(box.left + 16)};
  PlotSmallIcon(aw->rec.icon, &icon);
  DrawGrowIcon(aw->wind);
}

// Items 24 to 29: the column headings, two-line ones 12 pixels apart.
void DrawLabels(DialogPtr dial, int16_t item) {
  static const char* const kLabels[][2] = {{"Item", nullptr}, {"Data", "File"}, {"Log", "File"},
                                           {"Value", nullptr}, {"Record in:", nullptr}, {"Group", " by"}};
  if (item < 24 || item > 29) return;
  // The table has one row for each item number from 24, so item 26 reads row 2, "Log" over "File".
  // The range test above keeps the index within its six rows.
  const char* const* label = kLabels[item - 24];
  Rect box{};
  GetDItemRect(dial, item, &box);
  TextFont(3);
  TextSize(9);
  EraseRect(&box);
  Str255 p;
  const short left = static_cast<short>(box.left + 3);
  if (label[1]) {
    StringToPString(label[0], p);
    MoveTo(left, static_cast<short>(box.bottom - 12));
    DrawString(p);
    // Both branches leave the last or only line in p, which is then drawn on the box's bottom
    // edge. With bottom at 40, a two-line heading has its baselines at 28 and 40.
    StringToPString(label[1], p);
  } else {
    StringToPString(label[0], p);
  }
  MoveTo(left, box.bottom);
  DrawString(p);
  // Font 0 and size 0 bring back the system font in its default size; items drawn later in this
  // port would otherwise inherit the small heading type.
  TextFont(0);
  TextSize(0);
}

// Names the three items that SB_CheckDelEnabled keeps from being deleted.
bool Undeletable(const char* prompt) {
  for (const char* name : {"Name", "Subject Num", "Run Num"})
    if (stricmp_2(prompt, name) == 0) return true;
  return false;
}

// The row type's set-up editor in a step named `action`: 1 when it ran
// and accepted.
short RunSetUp(AttribWindow* aw, short which, const char* action) {
  // item.desc is used below without a test, so callers must have found HasSetUp true for this row.
  // A row without an entry gives 0, and its empty step is cancelled.
  const AttribItemRec& item = aw->items[which];
  StartScriptUndoable(Dial(aw), action);
  const short result = item.ref ? RunDCODCommand(item.ref, item.desc->attrib, item.desc->dcod) : 0;
  if (result > 0) EndScriptUndoable();
  else CancelScriptUndoable();
  return result > 0 ? 1 : 0;
}

// A row without a descriptor, or whose descriptor says "NONE", has no editor. DoSetUpDCOD ignores
// such a row, while ReconfigureAttribInList reports it.
bool HasSetUp(const AttribItemRec& item) { return item.desc && stricmp_2(item.desc->attrib, "NONE") != 0; }

// The selected rows, first to last.
std::vector<short> SelectedRows(const AttribWindow* aw) {
  std::vector<short> rows;
  if (!aw->list) return rows;
  Cell c{0, 0};
  // LGetSelect searches from c onwards and moves c to the selected cell it finds. LNextCell must
  // then step past that cell, or the same one would be found for ever.
  while (LGetSelect(true, &c, aw->list)) {
    // The list may hold cells beyond the items: with five items, a selected row 5 is left out,
    // since items[5] does not exist.
    if (c.v < aw->itemCount) rows.push_back(c.v);
    if (!LNextCell(true, true, &c, aw->list)) break;
  }
  return rows;
}

// Set while the window closes because its entry went: the step that took
// the entry away stays undoable.
bool keepUndoOnClose = false;

void CloseVanished(WindowPtr wind) {
  // The flag must be up during the close, because CloseSubInfoWindow deactivates the window and
  // ActivateSubInfo would then forget the undo. It is lowered at once so that ordinary closes
  // still forget it.
  keepUndoOnClose = true;
  CloseSubInfoWindow(wind);
  keepUndoOnClose = false;
}

}  // namespace

void DoSubjectInfoDialog() {
  if (EntryRef* exp = GetCurExpEntry(0)) OpenSubjectInfoWindow(exp);
}

void OpenSubjectInfoWindow(EntryRef* ref) { MakeSubInfoDialog(ref, kSubInfoIcon, LocateDataEntry("SubjectInfo")); }

WindowPtr MakeSubInfoDialog(EntryRef* ref, short icon, EntryRef* attribList) {
  if (!ref) return nullptr;
  // This return comes before anything is allocated or held, so for an entry whose window is open
  // the icon and list arguments have no effect.
  if (WindowPtr open = GetRefWindow(ref, kSubInfoWindowCode, 1)) return open;
  DialogPtr dial = OpenNamedDialog(kTemplate, 0);
  if (!dial) return nullptr;
  // The record starts zeroed, so fields not set below, such as nameChanged, begin as 0 or null.
  auto* aw = reinterpret_cast<AttribWindow*>(NewPtrClear(sizeof(AttribWindow)));
  if (!aw) {
    // The dialog is already open at this point and has no record to close it through, so it is
    // closed directly.
    CloseADialog(dial, -1);
    return nullptr;
  }
  aw->ref = ref;
  aw->wind = dial;
  if (attribList) {
    // Takes a hold on the list entry, which CloseSubInfoWindow gives back with TrashRef. Without a
    // list entry alistRef stays null, and AddNewSubInfoEntry does nothing.
    UntrashRef(attribList);
    aw->alistRef = attribList;
  }
  aw->objType = icon;
  aw->type = 0;
  aw->oldType = -1;
  aw->canAdd = aw->canDel = aw->canRedefine = aw->specialOnly = 1;
  aw->otherMode = 1;
  aw->active = 1;
  // These procedures give the common attributes record this window's behaviour. They are called
  // through the record: SubInfoEvent uses addProc and clickInListBox, and DoSetUpDCOD uses
  // updateProc.
  aw->addProc = AddNewSubInfoEntry;
  aw->extraDelete = DeleteSubInfoExtras;
  aw->clickInListBox = AltClickInListBox;
  aw->updateProc = UpdateSubInfoStuff;
  aw->checkDelEnabled = SB_CheckDelEnabled;
  aw->doDefaultClick = DoSetUpDCOD;
  SetWRefCon(dial, reinterpret_cast<intptr_t>(aw));
  RegisterAttribWindow(aw);
  MakeItemsListFromEntries(aw);

  for (short item : {2, 3, 4, 9, 10, 11, 20, 21, 22, 23}) HideDItem(dial, item);
  // Measured on the freshly opened template, ahead of ReadInDisplayData, which reads what
  // CloseSubInfoWindow stored under the same name.
  attribsStdHeight = static_cast<short>(dial->portRect.bottom - dial->portRect.top);
  attribsStdWidth = static_cast<short>(dial->portRect.right - dial->portRect.left);
  ReadInDisplayData(dial, ref, BuilderString(_str_ATTRIBS_DIAPLY_DATA), 0, 1);
  aw->rec.verify = 42;
  aw->rec.autoEdit = 1;
  aw->rec.hasLists = 1;
  aw->rec.noAutoList = 1;
  aw->rec.closeWithConfig = 1;
  aw->rec.UpdateProc = [](WindowPtr w) { UpdateAttribsWind(GetDialogFromWindow(w)); };
  aw->rec.ZoomProc = AttribsZoom;
  aw->rec.EditProc = AttribsEdit;
  aw->rec.EventProc = SubInfoEvent;
  aw->rec.ActivateProc = ActivateSubInfo;
  aw->rec.CloseProc = CloseSubInfoWindow;
  aw->rec.NeedTimeProc = SubInfoBackground;
  aw->rec.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  // The resource file goes in the high half and the icon number in the low half. The unsigned cast
  // keeps a negative number from spreading its sign bits over the high half: -1 becomes FFFF there
  // and no more.
  aw->rec.icon = (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<unsigned short>(icon);

  SetDItemProc(dial, aw_Icon, PlotSmallIconInDialog);
  for (short item = 24; item <= 29; ++item) SetDItemProc(dial, item, DrawLabels);
  MakeAttribsRowList(aw, dial, SubInfoListProc, 1);
  char name[256] = "";
  GetEntryName(name, ref);
  // Remembered so that UpdateSubInfoStuff can tell when the experiment has been renamed.
  nstrcpy(aw->oldName, name, sizeof aw->oldName);
  // The 1 leaves the Windows menu alone, as CommonOpenWindow has not yet run for this window.
  SB_UpdateWindowName(dial, 1, 0);
  Str255 p;
  StringToPString(name, p);
  SetDItemText(dial, aw_StaticName, p);
  SetActiveInDialog(dial, aw_List);
  AttribsWindowResize(dial);
  SelectWindow(dial);
  CommonOpenWindow(dial, ref, kSubInfoWindowCode, co_UntrashRef);
  return dial;
}

void SB_UpdateWindowName(WindowPtr wind, short first, short) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return;
  char name[256] = "", title[300];
  GetEntryName(name, aw->ref);
  std::snprintf(title, sizeof title, "%s Subject Info", name);
  Str255 p;
  StringToPString(title, p);
  SetWTitle(wind, p);
  if (!first) ChangeWindowMenuName(wind);
}

void AddNewSubInfoEntry(AttribWindow* aw, short) {
  // A paste (a negative `how`) makes its item through the dialog too: an
  // item needs its entry, times and log listings, which a bare definition
  // lacks.
  if (!aw || !aw->alistRef) return;
  StartScriptUndoable(Dial(aw), "Add");
  // The dialog's own script changes are recorded separately inside the step, so that a cancelled
  // dialog or a refused name can be rolled back from this record.
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  char name[256] = "";
  short done = GetSubjectInfoType(aw->alistRef, nullptr, name, 1);
  StopRememberingChanges(changes);
  if (done) {
    // OKNewName takes a writable buffer, so it is given a copy and `name` stays as the dialog
    // returned it.
    char probe[256];
    nstrcpy(probe, name, sizeof probe);
    // A name still free means the dialog made no entry of it.
    if (OKNewName(probe)) {
      MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_SIMPLE_BAD_NAME), kMessageFlags, nullptr);
      done = 0;
    }
  }
  if (done) {
    ForgetChanges(changes);
    // The window is kept apart from the record because the update closes it when the experiment's
    // entry has gone; aw may then no longer be used.
    WindowPtr wind = aw->wind;
    UpdateSubInfoStuff(aw, aw->hrec);
    // The new item's value is asked at once, within the same step, so that
    // one Undo takes back the item with its value.
    aw = GetAttribWindow(wind);
    if (aw && aw->itemCount > 0) HandleAttribChangeValue(aw, static_cast<short>(aw->itemCount - 1), 0);
    EndScriptUndoable();
  } else {
    // The recorded changes are taken back first, and only then is the step that surrounds them
    // cancelled.
    UndoChanges(changes);
    CancelScriptUndoable();
  }
}

void DeleteSubInfoExtras(AttribWindow* aw, short which) {
  if (!aw || which < 0 || which >= aw->itemCount || !aw->items[which].ref) return;
  SubInfoTokenRec record{};
  // The row is read while its tokens are still in the list. A row that cannot be read, for
  // instance because its entry is missing, is left untouched.
  if (!GetSubInfoTokenRec(aw->alistRef, which, &record)) return;
  KillSubInfoTokenRec(aw, aw->alistRef, which, &record, 1, 1);
}

short SB_CheckDelEnabled(AttribWindow* aw) {
  const short row = SelectedAttribRow(aw);
  if (row < 0) return 0;
  return Undeletable(PStringToString(aw->items[row].prompt).c_str()) ? 0 : 1;
}

void UpdateSubInfoStuff(AttribWindow* aw, HierRec*) {
  if (!aw) return;
  WindowPtr wind = aw->wind;
  // The entry may have been deleted since the last update. The window then closes, and the record
  // must not be touched after that.
  if (!ValidRef(aw->ref) || !ObjectStillHere(aw->ref)) {
    CloseVanished(wind);
    return;
  }
  // The rows and the version markers are dropped together, since both were taken from the entries
  // as they stood before. Clearing the pointers and the count lets the rebuild start from an empty
  // record.
  FreeAttribItems(aw->items, aw->itemCount);
  aw->items = nullptr;
  aw->itemCount = 0;
  FreeVersionMarkers(aw->vm);
  aw->vm = nullptr;
  MakeItemsListFromEntries(aw);
  char now[256] = "";
  GetEntryName(now, aw->ref);
  // The title, the Windows menu and the name item are touched only after a rename; other updates
  // just rebuild and redraw.
  if (stricmp_2(now, aw->oldName) != 0) {
    SB_UpdateWindowName(wind, 0, 0);
    nstrcpy(aw->oldName, now, sizeof aw->oldName);
    Str255 p;
    StringToPString(now, p);
    SetDItemText(Dial(aw), aw_StaticName, p);
  }
  PortSwitch port(wind);
  BeginWindowRedraw(&wind->portRect, 0);
  DrawDialog(Dial(aw));
  EndWindowRedraw(1);
}

void DoSetUpDCOD(AttribWindow* aw, short which, short trackClick) {
  if (!aw) return;
  // The open hit is used up before any return, so a row without an editor does not leave it behind
  // to be handled as another click.
  if (aw->def.hitFlag == kListHitOpened) aw->def.hitFlag = 0;
  if (which < 0 || which >= aw->itemCount || !HasSetUp(aw->items[which])) return;
  if (trackClick) {
    Rect box{};
    GetDItemRect(Dial(aw), aw_ValueBox, &box);
    PortSwitch port(aw->wind);
    if (!TrackInvertingBox(&box)) return;
  }
  RunSetUp(aw, which, "Change");
  if (GetAttribWindow(aw->wind) == aw && aw->updateProc) aw->updateProc(aw, aw->hrec);
}

void RepromptAttribInList(AttribWindow* aw) {
  if (!aw) return;
  for (short row : SelectedRows(aw)) {
    // The rows were gathered before the first dialog ran and are in ascending order, so the first
    // one past the present item count ends the loop.
    if (row >= aw->itemCount) break;
    char name[320];
    nstrcpy(name, aw->items[row].name, sizeof name);
    // Each row gets a step of its own, so one Undo takes back one item's change.
    StartScriptUndoable(Dial(aw), "Prompt Change");
    // The non-null name puts the dialog in change mode for this row.
    const short done = GetOrChangeSubjectInfoType(aw, aw->alistRef, nullptr, name, nullptr, row, 1);
    EndScriptUndoable();
    // Cancelling one dialog stops the run; the selected rows after it are not asked.
    if (!done) break;
  }
}

void ReconfigureAttribInList(AttribWindow* aw) {
  if (!aw) return;
  for (short row : SelectedRows(aw)) {
    if (row >= aw->itemCount) break;
    // Unlike re-prompting, a refused or cancelled row does not stop the loop, and the next
    // selected row still gets its turn.
    if (HasSetUp(aw->items[row])) {
      RunSetUp(aw, row, "Reconfigure");
    } else {
      MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_CANT_DEFINED), kMessageFlags, nullptr);
    }
  }
}

short SubInfoEvent(WindowPtr wind, EventRecord* event) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return 0;
  // The event is swallowed when the entry has gone; the next idle pass in SubInfoBackground closes
  // the window.
  if (!ValidRef(aw->ref)) return 1;
  DialogPtr dial = GetDialogFromWindow(wind);
  if (event->what == activateEvt) {
    ActivateSubInfo(wind, (event->modifiers & activeFlag) ? 1 : 0);
    return 1;
  }
  if (event->what == mouseDown) {
    Point local = event->where;
    PortSwitch port(wind);
    // The event gives the mouse in screen coordinates, while the list's rectangle is in the
    // window's own, so the point is converted with this window's port set.
    GlobalToLocal(&local);
    Rect list{};
    GetDItemRect(dial, aw_List, &list);
    if (PtInRect(local, &list) && aw->clickInListBox && aw->clickInListBox(dial, local, event->modifiers)) return 1;
    // The click procedure can have closed the window, so the record is fetched again before going
    // on.
    aw = GetAttribWindow(wind);
    if (!aw) return 1;
  } else if ((event->what == keyDown || event->what == autoKey) && (event->modifiers & cmdKey) &&
             GetActiveInDialog(dial) == aw_Name) {
    // Command keys typed while the name field is active end here and do not reach SuperKeyFilter.
    return 1;
  }
  int16_t item = 0;
  if (!SuperKeyFilter(wind, event, &item) || item == 0) return 1;
  aw = GetAttribWindow(wind);
  if (!aw) return 1;
  // A typed name that is still waiting is applied before another item acts. The name field is left
  // out, because more typing there only restarts the wait.
  if (item != aw_Name && aw->nameChanged) DoAttribRefNameChanged(aw);
  switch (item) {
    case aw_Name: aw->nameChanged = NowSeconds(); break;
    case aw_List:
      if (aw->def.hitFlag == kListHitMoved) {
        aw->def.hitFlag = 0;
        short to = aw->def.toBefore;
        // toBefore names the gap in front of a row, so a drop below the last of five rows gives 5,
        // which is turned into row 4. Dragging row 4 there then counts as no move, and no step is
        // opened.
        if (to == aw->itemCount) --to;
        if (aw->def.itemMoved != to && aw->alistRef) {
          StartScriptUndoable(dial, "Move");
          RearrangeAttributesInList(aw->alistRef, nullptr, aw->def.itemMoved, to);
          EndScriptUndoable();
        }
      } else if (aw->def.hitFlag) {
        AttribListItemSelect(dial);
        // The selection can lead to the window being closed, so the hit is cleared only if the
        // record is still there.
        if ((aw = GetAttribWindow(wind)) != nullptr) aw->def.hitFlag = 0;
      }
      break;
    case aw_Add:
      if (aw->addProc) aw->addProc(aw, 1);
      break;
    case aw_Delete: DeleteAttribInList(aw); break;
    case si_DataFile: DoDatafileDialog(wind); break;
    case si_Reprompt: RepromptAttribInList(aw); break;
    case si_Reconfigure: ReconfigureAttribInList(aw); break;
    case si_Grouping: OpenGroupInfo(); break;
    case si_Times: OpenExecTimes(); break;
    default: break;
  }
  return 1;
}

void ActivateSubInfo(WindowPtr wind, short on) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return;
  // Done on activation and deactivation alike, so a typed name does not stay pending when the user
  // turns to another window.
  if (aw->nameChanged) DoAttribRefNameChanged(aw);
  ActivateDialog(wind, on);
  // The menu is shared by all windows, so the text is set when this one comes to the front and put
  // back when it leaves. The byte C9 is the ellipsis in Mac Roman.
  if (MenuHandle edit = GetMenuHandle(kEditMenu))
    SetMenuItemTextC(edit, kNewObjectItem, on ? "New Info Item\xC9" : "New Object");
  if (!on && !keepUndoOnClose) {
    DialogPtr dial = GetDialogFromWindow(wind);
    short redo = 0;
    // Undo that belongs to this dialog is forgotten once the window is no longer active; undo
    // belonging elsewhere is kept.
    if (CanScriptUndo(dial, nullptr) || CanTextUndo(dial, &redo)) ForgetOldUndo();
  }
  aw->active = on ? 1 : 0;
  if (on) SelectWindow(wind);
}

void SubInfoBackground(WindowPtr wind) {
  AttribWindow* aw = GetAttribWindow(wind);
  // While script reading is suspended, the entries are neither compared nor used to decide on
  // closing.
  if (!aw || ScriptReadSuspended) return;
  if (!ValidRef(aw->ref) || !ObjectStillHere(aw->ref)) {
    CloseVanished(wind);
    return;
  }
  // The wait runs from the last keystroke: with nameChangePause at 2, the name is applied after 6
  // seconds.
  if (aw->nameChanged && NowSeconds() - aw->nameChanged >= static_cast<UInt32>(options.nameChangePause + 4))
    DoAttribRefNameChanged(aw);
  const short hOpen = options.hierarchyOpen ? 1 : 0;
  // The rows are rebuilt only when a marked entry has changed or the hierarchy option differs from
  // the state kept in the record, which keeps idle passes cheap.
  if (!SameVersions(aw->vm) || hOpen != aw->hOpen) {
    UpdateSubInfoStuff(aw, aw->hrec);
    aw = GetAttribWindow(wind);
    if (!aw) return;
  }
  AttribsBackground(wind);
}

short CloseSubInfoWindow(WindowPtr wind) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return 1;
  // Comes first because it needs the whole record: it applies a waiting name, which also lets the
  // display data be stored under the current entry, and puts the Edit menu text back.
  ActivateSubInfo(wind, 0);
  EntryRef* ref = aw->ref;
  if (ValidRef(ref) && ObjectStillHere(ref))
    WriteOutDisplayData(wind, ref, BuilderString(_str_ATTRIBS_DIAPLY_DATA), 0, 1);
  if (aw->typesMenu) DisposeMenu(aw->typesMenu);
  if (aw->alistRef) TrashRef(aw->alistRef);
  FreeAttribItems(aw->items, aw->itemCount);
  aw->items = nullptr;
  if (aw->list) {
    // The link refers to the list, so it is removed before the list is disposed of.
    RemoveListLink(aw->list);
    LDispose(aw->list);
    aw->list = nullptr;
  }
  DisposeSetRecord(&aw->srec);
  FreeVersionMarkers(aw->vm);
  aw->vm = nullptr;
  ForgetAttribWindow(aw);
  // Comes last, after the record has been forgotten, and gives back the hold on the experiment's
  // entry that co_UntrashRef took at opening. That is why ref was copied out of the record
  // earlier.
  CommonCloseWindow(wind, ref, cc_TrashRef | cc_FreeData);
  return 1;
}
