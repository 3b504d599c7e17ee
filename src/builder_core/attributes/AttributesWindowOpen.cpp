// Opening and closing the attributes window (dialog 724): the record and
// its procedure slots, the items shown for each kind of window, the list
// of rows, the hierarchy window's part, and the place kept in the script.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/attributes/AttributesWindowEdits.h"
#include "builder_core/attributes/AttributesWindowItems.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowMenus.h"
#include "builder_core/attributes/AttributesWindowSets.h"
#include "builder_core/attributes/AttributesWindowTitle.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// The callers' rename procedures answer nothing; the record's slot answers
// whether the name took, so each window's procedure is kept here.
std::vector<std::pair<EntryRef*, ObjChangeNameProc>>& Renamers() {
  // Opens and closes the attributes window. The general, event and action openers all go through
  // one routine, which hands back a window already open for the object or builds the record, sets,
  // hierarchy, rows, visible items and list, in that order, since later steps read what earlier
  // ones set. That routine takes over the hierarchy passed in and releases it when it stops early.
  // Closing saves the window's place, takes down what was installed and ends with the common
  // close. Rename procedures are kept by object in a list shared by opening, renaming and closing.
  static std::vector<std::pair<EntryRef*, ObjChangeNameProc>> list;
  return list;
}

ObjChangeNameProc RenamerOf(EntryRef* object) {
  for (const auto& r : Renamers())
    if (r.first == object) return r.second;
  return nullptr;
}

void ForgetRenamer(EntryRef* object) {
  auto& list = Renamers();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first == object) {
      // Erasing shifts the later entries down, so the loop stops at once; one entry goes per call,
      // matching the one added per window.
      list.erase(list.begin() + static_cast<long>(i));
      return;
    }
}

short RenameThrough(EntryRef* object, char* oldName, char* newName) {
  ObjChangeNameProc proc = RenamerOf(object);
  if (!proc || !ValidRef(object)) return 0;
  proc(object, oldName, newName);
  char now[256] = "";
  // Success is judged by reading the name back: if it still compares equal to the old name the
  // answer is 0. The reference is tested again because the procedure just called may have changed
  // the object.
  return ValidRef(object) && GetEntryName(now, object) && stricmp_2(now, oldName) != 0 ? 1 : 0;
}

// A stimulus offers only the types that every event holding it accepts.
void GrayOutForAllOwned(EntryRef* ref, MenuHandle menu) {
  EntryRef* links = tree::ExistingDataAttrib(ref, BuilderString(_str_LINKS));
  // A stimulus without links belongs to no event, so no type is grayed.
  if (!links) return;
  for (EntryRef* owner : tree::ListRefs(links)) builderWindowHooks.GrayOutNotSubstim(owner, menu);
}

void EraseBackplane(DialogPtr dial, int16_t item) {
  Rect box{};
  GetDItemRect(dial, item, &box);
  EraseRect(&box);
}

void Show(DialogPtr dial, short item, bool show) {
  if (show) ShowDItem(dial, item);
  else HideDItem(dial, item);
}

void SetButtonTitle(DialogPtr dial, short item, const char* text) {
  if (auto control = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item))) {
    Str255 p;
    StringToPString(text, p);
    SetControlTitle(control, p);
  }
}

// Which items show, by kind of window.
void ShowItemsForKind(AttribWindow* aw, DialogPtr dial) {
  const bool event = aw->objType == 0 && !aw->actionish && aw->setList;
  if (!event) {
    for (short item : {aw_EvTypeLabel, aw_EvTypeMenu, aw_EvSetMenu, aw_EvSetLabel, aw_SetRadio1, aw_SetRadio2})
      HideDItem(dial, item);
    // `setPos` names the item that holds the sets pop-up, which differs between event and other
    // windows; drawing uses it.
    aw->setPos = aw_SetMenu;
  }
  // Event windows have their own type and set items, and windows without sets or for actions have
  // neither pop-up, so the general ones go.
  if (event || aw->specialOnly || aw->actionish) {
    for (short item : {aw_TypeLabel, aw_TypeMenu, aw_SetLabel, aw_SetMenu}) HideDItem(dial, item);
    if (!aw->setList) HideDItem(dial, aw_TypeIcon);
    if (event) aw->setPos = aw_EvSetMenu;
  }
  if (aw->stimulus) {
    Str255 p;
    StringToPString("Stim Type:", p);
    SetDItemText(dial, aw_EvTypeLabel, p);
  }
  if (event) {
    const short sets = aw->srec.setMenu ? static_cast<short>(CountMenuItems(aw->srec.setMenu)) : 0;
    // Exactly two sets are offered as radio buttons titled from menu items 1 and 2, with the first
    // switched on; any other number keeps the pop-up.
    if (sets == 2) {
      HideDItem(dial, aw_EvSetMenu);
      HideDItem(dial, aw_EvSetLabel);
      Str255 text;
      GetMenuItemText(aw->srec.setMenu, 1, text);
      SetButtonTitle(dial, aw_SetRadio1, PStringToString(text).c_str());
      GetMenuItemText(aw->srec.setMenu, 2, text);
      SetButtonTitle(dial, aw_SetRadio2, PStringToString(text).c_str());
      SetDItemValue(dial, aw_SetRadio1, 1);
      SetDItemValue(dial, aw_SetRadio2, 0);
    } else {
      HideDItem(dial, aw_SetRadio1);
      HideDItem(dial, aw_SetRadio2);
    }
  }
  // The type pop-up and icon belong to the object's own attributes, so they go when another set is
  // showing.
  if (!event && aw->setList && CurrentSetNumber(aw) != kSetOwnAttributes)
    for (short item : {aw_TypeLabel, aw_TypeMenu, aw_TypeIcon}) HideDItem(dial, item);
  // One name item always goes: with a rename procedure the editable one stays, without it the
  // static one.
  HideDItem(dial, aw->nameProc ? aw_StaticName : aw_Name);
  // Add and Delete work on user attributes only, so they depend on the mode MakeItemsList has just
  // chosen.
  if (aw->otherMode) {
    Show(dial, aw_Delete, aw->canDel);
    Show(dial, aw_Add, aw->canAdd);
  } else {
    HideDItem(dial, aw_Delete);
    HideDItem(dial, aw_Add);
  }
}

WindowPtr MakeAttribsDialog(EntryRef* ref, short type, SInt32 objType, short isStim, short isAction, short actionLike,
                            ObjChangeNameProc nameProc, short canAddAttribs, short addAttribToAll,
                            EntryRef* attribList, TypeDesc* types, short typeCount, short startPos,
                            const char* setList, HierRec* hrec) {
  if (!ref) {
    // kNewHierarchy is a marker and not a record, so it must not be released.
    if (hrec && hrec != kNewHierarchy) TossHierarchy(hrec);
    return nullptr;
  }
  if (WindowPtr open = GetRefWindow(ref, kAttribsWindowCode, 1)) {
    if (hrec && hrec != kNewHierarchy) TossHierarchy(hrec);
    return open;
  }
  LoadStatusMenu();
  // The marker is replaced by a real hierarchy here, before the failure paths below that release
  // `hrec`.
  if (hrec == kNewHierarchy) hrec = GetHierarchy(ref, nullptr, 0, nullptr);

  DialogPtr dial = OpenADialog(kAttribsDialogID, 0);
  if (!dial) {
    TossHierarchy(hrec);
    return nullptr;
  }
  // The record starts zeroed, so fields not set below, such as the list and the markers, begin as
  // null.
  auto* aw = reinterpret_cast<AttribWindow*>(NewPtrClear(sizeof(AttribWindow)));
  if (!aw) {
    CloseADialog(dial, -1);
    TossHierarchy(hrec);
    return nullptr;
  }
  aw->ref = ref;
  aw->wind = dial;
  aw->extraDelete = nullptr;
  aw->doDefaultClick = DoValueClick;
  aw->clickInListBox = ClickInListBox;
  aw->checkDelEnabled = AttribCheckDelEnabled;
  aw->updateProc = [](AttribWindow* w, HierRec* h) { ResetAttributeStuff(w->wind, h); };
  aw->addProc = AddNewAttribute;
  aw->active = 1;
  aw->canAdd = canAddAttribs ? 1 : 0;
  aw->canDel = canAddAttribs ? 1 : 0;
  aw->addToAll = addAttribToAll ? 1 : 0;
  aw->stimulus = isStim ? 1 : 0;
  aw->action = isAction ? 1 : 0;
  aw->actionish = actionLike ? 1 : 0;
  aw->specialOnly = setList ? 0 : 1;
  // No type has index -1, so the first build of the rows counts as a change of type.
  aw->oldType = -1;
  // The caller's type counts from 1: 3 is stored as 2, and 0 or below becomes 0.
  aw->type = static_cast<signed char>(type > 0 ? type - 1 : 0);
  aw->objType = objType;
  aw->types = types;
  aw->typeCount = typeCount;
  aw->startPos = startPos;
  // An action window keeps no hierarchy; the one passed in is released on the next line, so the
  // record must hold null and not a stale pointer.
  aw->hrec = isAction ? nullptr : hrec;
  if (isAction) TossHierarchy(hrec);
  if (nameProc) {
    Renamers().emplace_back(ref, nameProc);
    aw->nameProc = RenameThrough;
  }
  if (setList) {
    aw->typesMenu = MakeEventTypesMenu(0, 0);
    if (isStim && aw->typesMenu) GrayOutForAllOwned(ref, aw->typesMenu);
    // The length includes the closing null. The record holds its own copy, which is disposed of
    // when the window closes.
    const size_t n = std::strlen(setList) + 1;
    aw->setList = reinterpret_cast<char*>(NewPtrClear(static_cast<Size>(n)));
    if (aw->setList) std::memcpy(aw->setList, setList, n);
    // A missing list is reported there; the window then opens without sets.
    SetUpSetsList(&aw->srec, setList);
  }
  if (attribList) {
    // Balanced by the TrashRef in CloseAttribsWindow, so `alistRef` may be set only together with
    // this call.
    UntrashRef(attribList);
    aw->alistRef = attribList;
  }
  // GetAttribWindow needs both the reference value and the registration, and the layout and
  // drawing procedures do nothing until both are in place.
  SetWRefCon(dial, reinterpret_cast<intptr_t>(aw));
  RegisterAttribWindow(aw);

  if (!isAction && aw->hrec) {
    SetUpHierarchy();
    // The hierarchy has to be complete before MakeItemsList, which hands it to the reading of each
    // row that is not an action's.
    aw->hrec = GetHierarchy(ref, aw->hrec, 1, &aw->vm);
    InstallHierarchy(ref, aw->hrec, dial, ResetAttributeStuff);
    InstallRedirectionProc(aw->hrec, RedirectAttribsWindow, dial, 1);
  }
  // This comes before ShowItemsForKind, which reads the mode, and before the list is made, which
  // takes its row count from here.
  MakeItemsList(aw);
  HideDItem(dial, aw_EditBack);
  HideDItem(dial, aw_EditField);
  EnableDialogItem(dial, aw_EditField, 0);
  SetDItemProc(dial, aw_EditBack, EraseBackplane);
  // The anchor is never hidden, so the icons and pop-ups are drawn in
  // every kind of window, also those that hide the type pop-up.
  SetDItemProc(dial, aw_BottomAnchor, UpdateAttribsStuff);
  ShowItemsForKind(aw, dial);

  // Measured before the saved display data is read, so the least size comes from the template.
  attribsStdHeight = static_cast<short>(dial->portRect.bottom - dial->portRect.top);
  attribsStdWidth = static_cast<short>(dial->portRect.right - dial->portRect.left);
  ReadInDisplayData(dial, ref, BuilderString(_str_ATTRIBS_DIAPLY_DATA), 0, 1);
  aw->rec.verify = 42;
  aw->rec.autoEdit = 1;
  aw->rec.hasLists = 1;
  aw->rec.noAutoList = 1;
  aw->rec.closeWithConfig = 1;
  aw->rec.UpdateProc = [](WindowPtr w) { UpdateAttribsWind(GetDialogFromWindow(w)); };
  aw->rec.EventProc = AttribsEvent;
  aw->rec.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  aw->rec.CloseProc = CloseAttribsWindow;
  aw->rec.CommandHook = AttribsCommand;
  aw->rec.NeedTimeProc = AttribsBackground;
  aw->rec.ZoomProc = AttribsZoom;
  aw->rec.ActivateProc = ActivateAttribs;
  aw->rec.EditProc = AttribsEdit;
  // An event window may already have its type's icon from MakeItemsList; the others fall back to
  // the icon id in `objType`.
  if (!aw->rec.icon) aw->rec.icon = (static_cast<SInt32>(ApplicationResource) << 16) | (objType & 0xFFFF);

  MakeAttribsRowList(aw, dial, AttribsListProc, 0);
  char name[256] = "";
  GetEntryName(name, ref);
  nstrcpy(aw->oldName, name, sizeof aw->oldName);
  UpdateWindowName(dial, 1, 0);
  Str255 p;
  StringToPString(name, p);
  // With a rename procedure typing starts in the selected name; otherwise the list becomes the
  // active item.
  if (aw->nameProc) {
    SetDItemText(dial, aw_Name, p);
    SelectDialogItemText(dial, aw_Name, 0, 32767);
  } else {
    SetDItemText(dial, aw_StaticName, p);
    SetActiveInDialog(dial, aw_List);
  }
  // The list was made at the item's present box, so this fits it to the window's actual size;
  // nothing moves when that is still the template's.
  AttribsWindowResize(dial);
  SelectWindow(dial);
  CommonOpenWindow(dial, ref, kAttribsWindowCode, co_UntrashRef);
  return nullptr;
}

}  // namespace

void MakeAttribsRowList(AttribWindow* aw, DialogPtr dial, ListDefProcPtr proc, short moveable) {
  Rect box{};
  GetDItemRect(dial, aw_List, &box);
  // The cells leave out kListScrollStrip, the same allowance AttribsWindowResize makes; the two
  // must agree or the cell width would jump at the first resize.
  const short width = static_cast<short>(box.right - box.left - kListScrollStrip);
  aw->list = CreateList(dial, &box, aw->itemCount, 1, width, kAttribRowHeight, proc, 0);
  if (!aw->list) return;
  InitListRecord(&aw->def, aw->list, nullptr);
  aw->def.moveable = moveable;
  // The list procedure finds the window's record through this pointer and blanks the cells without
  // it.
  aw->def.data = aw;
  SetListSelectionFlags(aw->list, static_cast<uint8_t>(GetListSelectionFlags(aw->list) | lOnlyOne));
  LinkListInDialog(dial, aw_List, aw->list);
}

WindowPtr OpenGeneralAttribsWindow(EntryRef* ref, short icon, ObjChangeNameProc nameProc, short canAddAttribs,
                                   EntryRef* attribList, const char* setList, HierRec* hrec) {
  // A negative `canAddAttribs` does two jobs: -1 allows adding and also sets `addToAll`, while 1
  // only allows adding.
  return MakeAttribsDialog(ref, 1, icon, 0, 0, 0, nameProc, canAddAttribs, canAddAttribs < 0, attribList, sbOdevs,
                           sbOdevCount, 0, setList, hrec);
}

WindowPtr OpenEventAttribsWindow(EntryRef* ref, short type, short isStim, ObjChangeNameProc nameProc,
                                 const char* setList, HierRec* hrec) {
  // An `objType` of 0 with `actionLike` clear is what marks an event or stimulus window in the
  // layout code.
  return MakeAttribsDialog(ref, type, 0, isStim, 0, 0, nameProc, 0, 0, nullptr, sbOdevs, sbOdevCount, 0, setList,
                           hrec);
}

WindowPtr OpenActionAttribsWindow(EntryRef* ref, SInt32 icon, TypeDesc* types, short typeCount, HierRec* hrec) {
  // The null set list leaves the window without sets or a type pop-up, and a start position of 0
  // numbers the rows from the first value.
  return MakeAttribsDialog(ref, 1, icon, 0, 1, 1, nullptr, 0, 0, nullptr, types, typeCount, 0, nullptr, hrec);
}

short CloseAttribsWindow(WindowPtr wind) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return 1;
  // Deactivation runs while the record and its list are still whole.
  ActivateAttribs(wind, 0);
  EntryRef* ref = aw->ref;
  // The place is written only while the object is still there to hold it.
  if (ValidRef(ref) && ObjectStillHere(ref))
    WriteOutDisplayData(wind, ref, BuilderString(_str_ATTRIBS_DIAPLY_DATA), 0, 1);
  // Action windows installed neither, so this mirrors the condition used when opening. Both are
  // taken down before the hierarchy itself is released.
  if (!aw->action && aw->hrec) {
    RemoveRedirectionProc(aw->hrec);
    RemoveHierarchy(wind);
    CloseHierarchy();
  }
  TossHierarchy(aw->hrec);
  aw->hrec = nullptr;
  if (aw->typesMenu) DisposeMenu(aw->typesMenu);
  if (aw->alistRef) TrashRef(aw->alistRef);
  // The count must still be the one the array was made with. `items` is cleared before the list is
  // disposed of, so a late draw finds no rows.
  FreeAttribItems(aw->items, aw->itemCount);
  aw->items = nullptr;
  if (aw->list) {
    RemoveListLink(aw->list);
    LDispose(aw->list);
    aw->list = nullptr;
  }
  DisposeSetRecord(&aw->srec);
  if (aw->setList) DisposePtr(reinterpret_cast<Ptr>(aw->setList));
  FreeVersionMarkers(aw->vm);
  aw->vm = nullptr;
  if (aw->nameProc) ForgetRenamer(ref);
  // The record leaves the open list before the window is closed, so lookups during the close
  // answer null.
  ForgetAttribWindow(aw);
  // `ref` was copied at the top, so this call does not read it from the record it closes.
  CommonCloseWindow(wind, ref, cc_TrashRef | cc_FreeData);
  return 1;
}
