// The experiment window: opening and closing, reading the groups and the
// grouping mode, the rows and their drawing, the group operations, the
// assignment mode, committing a typed experiment name, and the idle pass.
#include "builder_layout/structure/ExperimentWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/EditCut.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_layout/structure/BlockListWindow.h"
#include "builder_layout/structure/StructureObjects.h"
#include "builder_layout/structure/StructureSupport.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/DateTime.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/IconFamilies.h"

namespace {

using namespace structure_windows;

// The row leaves one pixel above and below the 16-pixel icon: GroupListProc computes (18 - 16) / 2
// = 1 as the top offset.
constexpr short kRowHeight = 18;
constexpr short kEditNewItem = 17;
constexpr short kEditGetItem = 18;
// Prefix byte in the cell data of the current group's row. RereadGroupInfo writes it and
// GroupListProc strips it before drawing, so both must agree on it.
constexpr UInt8 kCurrentMark = 1;
const char kGroupingEntry[] = "SubjectNumAndGroup";
const char kDisplayData[] = "GroupListDisplayData";

// Null while the window is closed. There is one such window at a time, with its state in these
// statics, so the handlers test this before touching anything else.
WindowPtr groupWind = nullptr;
WindowProcRec groupProcs{};
ListHandle groupsList = nullptr;
ListDialogItemStruct gListRec{};
// The versions of everything the last reread looked at. GroupBackground compares them with the
// script to decide whether the window is stale.
VersionMarker* gvm = nullptr;
// Clock seconds of the last uncommitted edit of the experiment name, or 0 when nothing is pending.
UInt32 groupExpNameChanged = 0;
// Zero-based row, while the script stores the current group counting from one.
short currentGroup = 0;
short groupActive = 0;
// Holds what ReadMode returns. Tests are written as `manual != 0` or `manual == 0`, so -1 (no
// grouping entry) behaves like manual mode in the controls.
short manual = -1;
// The experiment name the title was last set from; a reread retitles the window only when the
// script's name differs from it.
char oldExpName[256] = {0};

EntryRef* Experiment() { return GetCurExpEntry(0); }

// Null is an ordinary result here: the lookup runs under QuietReads so that a script without the
// entry raises no not-found error, and callers handle the null themselves.
EntryRef* GroupingEntry() {
  char name[sizeof kGroupingEntry];
  std::memcpy(name, kGroupingEntry, sizeof name);
  EntryRef* entry = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound);
    entry = LocateEntry(name);
  }
  return entry;
}

void Message(short icon, short text, const char* a) {
  char message[512];
  std::snprintf(message, sizeof message, BuilderString(text), a);
  MsgPrint(BuilderString(_SB_ERROR), icon, message, ALLOW_OK | OK_DEFAULT, nullptr);
}

short SelectedRow(ListHandle list) {
  // The search starts at the first cell, so the result is the topmost selected row; a null list or
  // an empty selection gives -1.
  Cell c{0, 0};
  return list && LGetSelect(true, &c, list) ? c.v : -1;
}

// The group at the first selected row, or null.
EntryRef* SelectedGroup(ListHandle list) {
  EntryRef* experiment = Experiment();
  const short row = SelectedRow(list);
  if (!experiment || row < 0) return nullptr;
  EntryRef* groups = LocateOrCreateAttrib(experiment, BuilderString(_str_GROUPS));
  // The list is read afresh from the script rather than from the window, so the row is checked
  // against its present length: the script may have lost groups since the rows were built.
  std::vector<EntryRef*> refs = tree::ListRefs(groups);
  return row < static_cast<short>(refs.size()) ? refs[row] : nullptr;
}

// The mode: 1 manual, 0 automatic, -1 without the grouping entry.
short ReadMode(VersionMarker** vm) {
  EntryRef* entry = GroupingEntry();
  if (!entry) return -1;
  EntryRef* attr = LocateAttrib(entry, "AutoGroup");
  if (!attr) {
    // Without the attribute there is no token version to record, so the entry's own version is
    // recorded instead. The mode then counts as automatic.
    if (vm) DoAppendOneVersion(vm, entry);
    return 0;
  }
  const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, vm);
  // AutoGroup has the opposite sense of `manual`: a set flag gives 0, while a cleared flag or a
  // missing token gives 1.
  return tok && IsFlagTokenSet(tok) ? 0 : 1;
}

void GroupListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell, int32_t lDataOffset, int16_t lDataLen,
                   ListHandle lHandle) {
  // Inverting is its own reverse, so the same call both highlights and unhighlights. The draw
  // branch ends with the same inversion for a selected row, which keeps the two in step.
  if (lMessage == lHiliteMsg) {
    InvertRect(lRect);
    return;
  }
  if (lMessage != lDrawMsg || lDataLen <= 0) return;
  EraseRect(lRect);
  const int len = std::min<int>(lDataLen, 255);
  const char* bytes = *(**lHandle).cells + lDataOffset;
  const bool current = static_cast<UInt8>(bytes[0]) == kCurrentMark;
  Rect box{static_cast<short>(lRect->top + (kRowHeight - 16) / 2), static_cast<short>(lRect->left + 3), 0, 0};
  box.bottom = static_cast<short>(box.top + 16);
  box.right = static_cast<short>(box.left + 16);
  // The icon reference packs ApplicationResource into the high 16 bits and the icon number into
  // the low ones.
  PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | kGroupIcon, &box);
  TextFont(3);
  TextSize(9);
  if (current) TextFace(bold);
  MoveTo(static_cast<short>(lRect->left + 25), static_cast<short>(lRect->bottom - 4));
  // The mark byte is skipped and not counted. For a current group named "Adult" the cell holds 6
  // bytes, and drawing starts at byte 1 with length 5.
  DrawText(bytes, current ? 1 : 0, static_cast<short>(len - (current ? 1 : 0)));
  // Face, font and size go back to their defaults so that this row's bold 9-point text does not
  // carry over to whatever is drawn next in the port.
  TextFace(0);
  TextFont(0);
  TextSize(0);
  if (lSelect) InvertRect(lRect);
}

void DrawExperimentIcon(DialogPtr dial, int16_t which) {
  Rect box{};
  GetDItemRect(dial, which, &box);
  PlotLargeIcon((static_cast<SInt32>(ApplicationResource) << 16) | kExperimentIcon, &box);
}

void SetEditItems(short slot) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit) return;
  SetMenuItemText(edit, kEditNewItem, BuildNewOrGetMenuItem(1, BuilderString(slot)));
  SetMenuItemText(edit, kEditGetItem, BuildNewOrGetMenuItem(0, BuilderString(slot)));
}

// Does nothing unless the window is active. A current group can be chosen only outside automatic
// mode, and the selection can be run only in it; Open and Criteria need just a selected row.
void CheckGroupMenuEnables() {
  if (!groupWind || !groupActive) return;
  DialogPtr dial = GetDialogFromWindow(groupWind);
  const bool selected = SelectedRow(groupsList) >= 0;
  EnableDItem(dial, grp_Open, selected);
  EnableDItem(dial, grp_Criteria, selected);
  EnableDItem(dial, grp_SetCurrent, selected && manual != 0);
  EnableDItem(dial, grp_Run, manual == 0);
  SetDItemValue(dial, grp_Manual, manual != 0);
  SetDItemValue(dial, grp_Automatic, manual == 0);
}

// Installed as BuilderMenuItemHandler while the window is active. A pending name is committed
// first, so that a menu command works on the script with the typed name already in it.
short HandleGroupWindowMenus(short) {
  if (!groupWind) return 0;
  if (groupExpNameChanged) DoChangeGroupListName(GetDialogFromWindow(groupWind));
  CheckGroupMenuEnables();
  return 1;
}

// A pending name is committed on every call, but the rest runs only on a real change of state:
// `groupActive` turns repeated activate or deactivate calls into no-ops.
void ActivateGroupWindow(DialogPtr dial, short active) {
  if (groupExpNameChanged) DoChangeGroupListName(dial);
  if (active && !groupActive) {
    // Must be set before CheckGroupMenuEnables, which returns at once while the flag is 0.
    groupActive = 1;
    CheckGroupMenuEnables();
    BuilderMenuItemHandler = HandleGroupWindowMenus;
    SetEditItems(_str_GROUP);
  } else if (!active && groupActive) {
    // The handler is removed only if it is still this window's own; another window may already
    // have installed its handler.
    if (BuilderMenuItemHandler == HandleGroupWindowMenus) BuilderMenuItemHandler = nullptr;
    groupActive = 0;
    SetEditItems(_str_OBJECT);
    ForgetOldUndo();
  }
}

void ActivateProc(WindowPtr wind, short active) { ActivateGroupWindow(GetDialogFromWindow(wind), active); }

void SetTitleFromName(DialogPtr dial, EntryRef* experiment, short first) {
  StandardUpdateWindowName(dial, experiment, BuilderString(_str_EXPERIMENT), first, grp_Name, "");
}

}  // namespace

WindowPtr GroupWindow() { return groupWind; }
ListHandle GroupListHandle() { return groupsList; }
short GroupMode() { return manual; }
short CurrentGroupRow() { return currentGroup; }

// The argument is ignored: the window belongs to the current experiment. A second call only brings
// the open window forward.
void OpenGroupWindow(EntryRef*) {
  if (groupWind) {
    SelectWindow(groupWind);
    return;
  }
  EntryRef* experiment = Experiment();
  if (!experiment) return;
  // The attribute has to exist before the window runs, because GroupBackground closes the window
  // when it is missing.
  if (!LocateAttrib(experiment, BuilderString(_str_GROUPS)))
    AddAttribType(experiment, BuilderString(_str_GROUPS), 1);
  DialogPtr dial = OpenADialog(kExperimentDialogID, 0);
  if (!dial) return;
  PortSwitch port(dial);
  ReadInDisplayData(dial, experiment, kDisplayData, 1, 1);
  // Set before RereadGroupInfo, which may call CloseGroupWindow, and that does nothing for a
  // dialog other than `groupWind`.
  groupWind = dial;
  oldExpName[0] = 0;
  groupActive = 0;
  groupExpNameChanged = 0;
  // Recorded ahead of the first reread, so that it finds the name unchanged and does not set the
  // title a second time.
  nstrcpy(oldExpName, tree::NameOf(experiment).c_str(), sizeof oldExpName);
  SetTitleFromName(dial, experiment, 1);
  groupProcs = WindowProcRec{};
  groupProcs.verify = 42;
  groupProcs.autoEdit = 1;
  groupProcs.hasLists = 1;
  groupProcs.closeWithConfig = 1;
  groupProcs.EventProc = GroupEvent;
  groupProcs.CloseProc = [](WindowPtr w) { return CloseGroupWindow(GetDialogFromWindow(w)); };
  groupProcs.NeedTimeProc = GroupBackground;
  groupProcs.ActivateProc = ActivateProc;
  groupProcs.EditProc = GroupEdit;
  groupProcs.pasteType = kGroupScrap;
  groupProcs.icon = (static_cast<SInt32>(ApplicationResource) << 16) | kExperimentIcon;
  // The window keeps a pointer to this record, so it must outlive the window; being static, it
  // does.
  SetWRefCon(dial, reinterpret_cast<intptr_t>(&groupProcs));
  SetDialogDefaultItem(dial, grp_Open);
  SetDItemProc(dial, grp_Icon, DrawExperimentIcon);
  RereadGroupInfo(dial, 0);
  // The reread closes the window if the experiment is gone, and then `dial` must not be used
  // further.
  if (!groupWind) return;
  // The buttons are set here because the reread only loads `manual`, and CheckGroupMenuEnables
  // does nothing until the window is activated.
  SetDItemValue(dial, grp_Manual, manual != 0);
  SetDItemValue(dial, grp_Automatic, manual == 0);
  CommonOpenWindow(dial, experiment, 0, co_NoRegister);
}

short CloseGroupWindow(DialogPtr dial) {
  if (!groupWind || dial != groupWind) return 1;
  // Comes first, while `groupWind` and the experiment are still reachable: it commits a pending
  // name and takes the menu handler down.
  ActivateGroupWindow(dial, 0);
  FreeVersionMarkers(gvm);
  gvm = nullptr;
  if (groupsList) {
    // The dialog's link to the list goes before the list itself, so that no link is left to a
    // disposed list.
    RemoveListLink(groupsList);
    LDispose(groupsList);
    groupsList = nullptr;
  }
  EntryRef* experiment = Experiment();
  if (experiment) WriteOutDisplayData(dial, experiment, kDisplayData, 1, 1);
  // Cleared before the common close, so that a handler called during it sees the window as closed
  // and returns.
  groupWind = nullptr;
  CommonCloseWindow(dial, experiment, cc_NoRegister);
  return 1;
}

// Rebuilds the whole window state from the script: title, rows, current group, mode and the
// version markers. With `draw` 0 the dialog is not redrawn at the end. Without an experiment it
// closes the window, so callers must check `groupWind` before going on.
void RereadGroupInfo(DialogPtr dial, short draw) {
  FreeVersionMarkers(gvm);
  gvm = nullptr;
  EntryRef* experiment = Experiment();
  if (!experiment) {
    CloseGroupWindow(dial);
    return;
  }
  DoWatchCursor();
  PortSwitch port(dial);
  const std::string name = tree::NameOf(experiment);
  if (name != oldExpName) {
    SetTitleFromName(dial, experiment, 0);
    nstrcpy(oldExpName, name.c_str(), sizeof oldExpName);
  }
  EntryRef* groups = LocateAttrib(experiment, BuilderString(_str_GROUPS));
  std::vector<EntryRef*> refs;
  currentGroup = 0;
  if (groups) {
    short n = 0;
    TokenValue* toks = GetBuilderRefsWithVersions(groups, &n, &gvm);
    // Tokens that are not resolved references get no row.
    for (short i = 0; toks && i < n; i++)
      if (toks[i].flags == reference_tok_info && toks[i].result.ref) refs.push_back(toks[i].result.ref);
    if (toks) FreeToks(toks, n);
    if (EntryRef* current = LocateAttrib(groups, BuilderString(_str_CURRENT))) {
      const char* tok = GetATokWithInfoAndVersions(current, 0, nullptr, &gvm);
      char* end = nullptr;
      const long value = tok ? std::strtol(tok, &end, 10) : 0;
      // The script counts from one: "3" gives row 2. Text that does not start with a number leaves
      // `end` at `tok` and falls back to row 0.
      currentGroup = tok && end != tok ? static_cast<short>(value - 1) : 0;
    }
    // A stored number past the end of the list, such as 5 with three groups, falls back to the
    // first row.
    if (currentGroup >= static_cast<short>(refs.size())) currentGroup = 0;
  }
  // The experiment's own version is tracked too, so the markers are not limited to the group list.
  DoAppendOneVersion(&gvm, experiment);
  const short rows = static_cast<short>(refs.size());
  if (groupsList) {
    SetListSizeAndSelectNew(groupsList, rows, 1);
  } else {
    Rect box{};
    GetDItemRect(dial, grp_List, &box);
    box.right = static_cast<short>(box.right - 15);
    groupsList = CreateList(dial, &box, rows, 1, static_cast<short>(box.right - box.left), kRowHeight, GroupListProc, 0);
    InitListRecord(&gListRec, groupsList, nullptr);
    gListRec.moveable = 0;
    // With one selection at most, the first selected row that SelectedRow finds is the whole
    // selection.
    SetListSelectionFlags(groupsList, static_cast<uint8_t>(GetListSelectionFlags(groupsList) | lOnlyOne));
    LinkListInDialog(dial, grp_List, groupsList);
  }
  // Drawing is off while the cells are filled, so the list is not repainted for each one.
  LDoDraw(false, groupsList);
  // The back-link lives in the group's owners list, as every object's does.
  std::string kind = BuilderString(_str_GROUP), link = BuilderString(_str_LINKS);
  {
    LinkCheckBatch batch;
    for (short i = 0; i < rows; i++) {
      CheckObjectLinks(refs[i], kind.data(), link.data(), experiment);
      std::string cell = tree::NameOf(refs[i]);
      // The current group's cell becomes the mark followed by its name; other cells hold the bare
      // name.
      if (i == currentGroup) cell.insert(cell.begin(), static_cast<char>(kCurrentMark));
      LSetCell(cell.data(), static_cast<short>(cell.size()), Cell{i, 0}, groupsList);
    }
  }
  LDoDraw(true, groupsList);
  // The mode's version joins the same markers, so a change of AutoGroup made elsewhere also
  // triggers a reread.
  manual = ReadMode(&gvm);
  if (draw) {
    Rect box{};
    GetDItemRect(dial, grp_List, &box);
    EraseRect(&box);
    DrawDialog(dial);
  }
  MentovaInitCursor();
}

short GroupEvent(WindowPtr wind, EventRecord* event) {
  if (!groupWind || wind != groupWind) return 1;
  DialogPtr dial = GetDialogFromWindow(wind);
  if (event->what == activateEvt) {
    ActivateGroupWindow(dial, (event->modifiers & activeFlag) ? 1 : 0);
    return 1;
  }
  short item = 0;
  if (!SuperKeyFilter(wind, event, &item) || item == 0) return 1;
  // Using any other item commits the typed name first, so the command that follows sees the
  // renamed experiment. The commit changes the script, hence the second check of `groupWind` after
  // it.
  if (item != grp_Name && groupExpNameChanged) DoChangeGroupListName(dial);
  if (!groupWind) return 1;
  EntryRef* experiment = Experiment();
  switch (item) {
    // Each edit restarts the wait, so GroupBackground commits only after a pause in typing.
    case grp_Name: groupExpNameChanged = ClockSeconds(); break;
    case grp_Attributes: DoExperimentAttributes(experiment, nullptr); break;
    case grp_Open:
      // A 0 result means that the window was closed by the call, so the handler leaves without
      // touching its controls.
      if (!OpenSelectedGroupWindow(groupsList)) return 1;
      break;
    case grp_List:
      if (gListRec.hitFlag & kListHitOpened) {
        // Cleared before opening, so that one double-click is not acted on again at the next list
        // event.
        gListRec.hitFlag = 0;
        if (!OpenSelectedGroupWindow(groupsList)) return 1;
      }
      break;
    case grp_SetCurrent:
      StartScriptUndoable(dial, "Current");
      SetSelectedGroupCurrent(dial, groupsList);
      EndScriptUndoable();
      break;
    case grp_New: AddGroupToExperiment(1); break;
    case grp_Factors: builderWindowHooks.OpenFactorList(experiment, nullptr); break;
    case grp_Criteria:
      if (!SelectedGroupCriteria(groupsList)) return 1;
      break;
    case grp_Manual:
      // Clicking the mode already in force does nothing, since TryChangeManualGroup is a toggle
      // and would switch away from it.
      if (manual == 0) TryChangeManualGroup();
      break;
    case grp_Automatic:
      if (manual != 0) TryChangeManualGroup();
      break;
    case grp_Run:
      if (EntryRef* entry = GroupingEntry()) RunAutoGroupSelection(entry);
      else Message(2, _msg_CANT_UPDATE_GRP, kGroupingEntry);
      break;
    default: break;
  }
  CheckGroupMenuEnables();
  return 1;
}

void GroupEdit(WindowPtr wind, short code, intptr_t) {
  if (!groupWind || wind != groupWind) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  switch (code) {
    case edit_Cut:
      // The copy and the removal are passed as two separate steps; the copy empties the scrap
      // before filling it.
      CutSelection(
          dial,
          [&] {
            BuilderZeroScrap();
            CopySelectedGroup(groupsList);
          },
          [&] { RemoveGroupFromExperiment(groupsList); });
      break;
    case edit_Copy:
      BuilderZeroScrap();
      CopySelectedGroup(groupsList);
      break;
    case edit_Paste: AddGroupToExperiment(-1); break;
    case edit_Clear:
      StartScriptUndoable(dial, "Clear");
      RemoveGroupFromExperiment(groupsList);
      EndScriptUndoable();
      break;
    case edit_Duplicate:
      // Duplicating goes through the scrap as copy and paste do, so it replaces what was there.
      BuilderZeroScrap();
      CopySelectedGroup(groupsList);
      AddGroupToExperiment(-1);
      break;
    case edit_Undo: DoScriptUndo(dial); break;
    case edit_Changed:
      // The change counts as a name edit only when the name item has the keyboard focus.
      if (GetDialogKeyboardFocusItem(dial) == grp_Name) groupExpNameChanged = ClockSeconds();
      break;
    case edit_Import: AddGroupToExperiment(0); break;
    case edit_New: AddGroupToExperiment(1); break;
    default: break;
  }
}

void GroupBackground(WindowPtr wind) {
  // Nothing is compared or reread while script reading is suspended.
  if (!groupWind || wind != groupWind || ScriptReadSuspended) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  EntryRef* experiment = Experiment();
  if (!experiment || !LocateAttrib(experiment, BuilderString(_str_GROUPS))) {
    CloseGroupWindow(dial);
    return;
  }
  // The name is committed once the last edit is `nameChangePause` plus 4 seconds old: with a pause
  // of 2, after 6 seconds.
  if (groupExpNameChanged &&
      ClockSeconds() - groupExpNameChanged >= static_cast<UInt32>(options.nameChangePause + 4))
    DoChangeGroupListName(dial);
  // `groupWind` is tested again because the commit just above may have led to the window closing.
  if (groupWind && !SameVersions(gvm)) RereadGroupInfo(dial, 1);
}

// Works on the current experiment and ignores both entry arguments. `dial` need not be the group
// window: `which` names the item holding the typed name.
void ChangeExperimentName(DialogPtr dial, short which, EntryRef*, EntryRef*) {
  EntryRef* experiment = Experiment();
  if (!experiment || !dial) return;
  Str255 p;
  GetDItemText(dial, which, p);
  // Byte 0 of a Pascal string is its length and the text follows it without a terminator.
  std::string typed(reinterpret_cast<const char*>(p + 1), p[0]);
  std::string name = tree::NameOf(experiment);
  // An unchanged name returns before the undo step is started, so no empty step is made.
  if (typed == name) return;
  char oldName[256], newName[256];
  std::snprintf(oldName, sizeof oldName, "%s", name.c_str());
  std::snprintf(newName, sizeof newName, "%s", typed.c_str());
  // Its own step: an older step undone over the renamed script would
  // corrupt it.
  StartScriptUndoable(dial, "Rename");
  RenameExperiment(experiment, oldName, newName);
  EndScriptUndoable();
  // A refused or shortened name must not show: the title follows the
  // experiment's name as it now is.
  experiment = Experiment();
  const std::string actual = experiment ? tree::NameOf(experiment) : name;
  char title[512];
  std::snprintf(title, sizeof title, "%s: %s", BuilderString(_str_EXPERIMENT), actual.c_str());
  Str255 t;
  CopyCStringToPascal(title, t);
  SetWTitle(dial, t);
  // Keeps the next reread from treating this rename as a change from outside and setting the title
  // again.
  if (dial == groupWind) nstrcpy(oldExpName, actual.c_str(), sizeof oldExpName);
  ChangeWindowMenuName(dial);
}

void DoChangeGroupListName(DialogPtr dial) {
  // Cleared before the rename, so that a call arriving while it runs finds nothing pending and
  // does not commit twice.
  groupExpNameChanged = 0;
  ChangeExperimentName(dial, grp_Name, nullptr, nullptr);
}

// `how` selects the source: 1 creates a new group, -1 pastes from the scrap, anything else
// imports. Creating and connecting share one undo step, and a null group leaves the experiment's
// list alone.
void AddGroupToExperiment(short how) {
  EntryRef* experiment = Experiment();
  if (!experiment) return;
  StartScriptUndoable(groupWind ? GetDialogFromWindow(groupWind) : nullptr, "Create");
  EntryRef* group = nullptr;
  if (how == 1) group = CreateNewObject(BuilderString(_str_GROUP));
  else if (how == -1) group = PasteBuilderEntry(kGroupScrap, BuilderString(_str_GROUP));
  else group = ImportObject(BuilderString(_str_GROUP));
  if (group) {
    std::string groups = BuilderString(_str_GROUPS);
    StandardConnectObject(Experiment(), group, groups.data());
  }
  EndScriptUndoable();
}

void RemoveGroupFromExperiment(ListHandle list) {
  EntryRef* group = SelectedGroup(list);
  EntryRef* experiment = Experiment();
  if (!group || !experiment) return;
  // Paired with the TrashRef at the end: `group` is still compared against the list after
  // DismissObject, so it is held until the loop is done.
  UntrashRef(group);
  // Both names are copied beforehand, because the loop still needs the group's name after the
  // object has been dismissed.
  std::string owner = tree::NameOf(experiment), name = tree::NameOf(group);
  DismissObject(group, owner.data());
  if (EntryRef* groups = LocateAttrib(experiment, BuilderString(_str_GROUPS)))
    while (tree::ListHolds(groups, group)) {
      // The loop repeats to remove a group listed more than once. The token count guards it: if a
      // pass removes nothing, the loop ends instead of running forever.
      const SInt16 before = CountTokens(groups);
      MatchAndChange(groups, name.c_str(), nullptr);
      if (CountTokens(groups) == before) break;
    }
  TrashRef(group);
}

void CopySelectedGroup(ListHandle list) {
  if (EntryRef* group = SelectedGroup(list)) CopyBuilderEntry(group, kGroupScrap);
}

short SetSelectedGroupCurrent(DialogPtr dial, ListHandle list) {
  EntryRef* experiment = Experiment();
  const short row = SelectedRow(list);
  if (!experiment || row < 0 || !SelectedGroup(list)) return 0;
  EntryRef* groups = LocateOrCreateAttrib(experiment, BuilderString(_str_GROUPS));
  if (EntryRef* current = LocateOrCreateAttrib(groups, BuilderString(_str_CURRENT))) {
    // Rows count from zero and the script from one, so selecting row 2 stores "3".
    std::string value = std::to_string(row + 1);
    SetOrAddATok(current, 0, value.data());
  }
  // The reread moves the mark to the new row at once, without waiting for the idle pass.
  RereadGroupInfo(dial, 1);
  CheckGroupMenuEnables();
  return 0;
}

// Returns 0 only when the option key made it close the experiment window; the caller must then
// stop using the window. No selection gives 1, with nothing opened.
short OpenSelectedGroupWindow(ListHandle list) {
  EntryRef* group = SelectedGroup(list);
  if (!group) return 1;
  // The group is held across the call that opens its window and released right after it.
  UntrashRef(group);
  OpenBlockListWindow(group, nullptr, kGroupIcon);
  TrashRef(group);
  if ((GetCurrentKeyModifiers() & optionKey) && groupWind) {
    CloseGroupWindow(GetDialogFromWindow(groupWind));
    return 0;
  }
  return 1;
}

// Follows the same return convention as OpenSelectedGroupWindow: 0 means the experiment window is
// gone.
short SelectedGroupCriteria(ListHandle list) {
  EntryRef* group = SelectedGroup(list);
  if (!group) return 1;
  builderWindowHooks.DoCriteriaDialog(group);
  if ((GetCurrentKeyModifiers() & optionKey) && groupWind) {
    CloseGroupWindow(GetDialogFromWindow(groupWind));
    return 0;
  }
  return 1;
}

void TryChangeManualGroup() {
  EntryRef* entry = GroupingEntry();
  if (!entry) {
    Message(2, _msg_FIRST_DO_SUB_I, kGroupingEntry);
    return;
  }
  // No step: the older one must not be undone over the change.
  ForgetOldUndo();
  // Both 1 and -1 become 0; only 0 becomes 1. A -1 can still be stored here if the entry appeared
  // after the last reread.
  manual = manual != 0 ? 0 : 1;
  if (EntryRef* attr = LocateOrCreateAttrib(entry, "AutoGroup")) {
    // The word is the inverse of `manual`: switching to automatic writes the true word, switching
    // to manual the false one.
    std::string word = manual ? FalseFlagWord() : TrueFlagWord();
    SetOrAddATok(attr, 0, word.data());
  }
  if (groupWind) {
    SetDItemValue(GetDialogFromWindow(groupWind), grp_Manual, manual != 0);
    SetDItemValue(GetDialogFromWindow(groupWind), grp_Automatic, manual == 0);
  }
  // Going automatic runs the selection immediately; going back to manual runs nothing.
  if (manual == 0) RunAutoGroupSelection(entry);
}

void RunAutoGroupSelection(EntryRef* entry) {
  if (!entry) return;
  // An entry with any one of these three attributes is run as it is. Only when all are missing is
  // a Dialog attribute added, holding the grouping entry's own name.
  if (!LocateAttrib(entry, "Dialog") && !LocateAttrib(entry, "DCOD") && !LocateAttrib(entry, "Function")) {
    if (EntryRef* dialog = AddAttribType(entry, "Dialog", 1)) {
      char value[sizeof kGroupingEntry];
      std::memcpy(value, kGroupingEntry, sizeof value);
      AddATok(dialog, -1, 0, value);
    }
  }
  RunDialog(entry, nullptr);
}
