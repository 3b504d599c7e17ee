// Types, sets and user attribute lists of an attributes window: changing
// an event's type, switching sets, adding, deleting, copying and pasting
// definitions (for one object or its whole level), and the Edit menu.
#include "builder_core/attributes/AttributesWindowEdits.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/attributes/AttributesWindowItems.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowMenus.h"
#include "builder_core/attributes/AttributesWindowSets.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLists.h"
#include "builder_core/tree/ValueLinks.h"
#include "builder_core/window/BuilderClipboard.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/clipboard/Scrap.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/DateTime.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// Positions in the Edit menu that edit_EnableItems switches. Items 3 to 7 must stay consecutive,
// because that code disables them with one loop from kCutItem to kDuplicateItem.
constexpr short kUndoItem = 1, kCutItem = 3, kCopyItem = 4, kPasteItem = 5, kClearItem = 6, kDuplicateItem = 7,
                kSelectAllItem = 8, kNewItem = 17, kGetItem = 18;
constexpr short kKindIcon183 = 183;

DialogPtr Dial(const AttribWindow* aw) { return GetDialogFromWindow(aw->wind); }

// Windows with objType 0 count as event windows only when they are not actionish; the set and type
// code treats every other window as a general one with its own dialog items.
bool IsEventWindow(const AttribWindow* aw) { return aw->objType == 0 && !aw->actionish; }

std::string NameOf(EntryRef* ref) {
  char name[256] = "";
  return ref && GetEntryName(name, ref) ? name : "";
}

// Passed to both the type dialog and the paste, so a typed and a pasted name get the same key
// check; windows with icon 183 go without it.
short KeyCheckFlags(const AttribWindow* aw) { return aw->iconId == kKindIcon183 ? 0 : attr_CHECK_KEY; }

// The type and type attribute texts a definition was written with.
void DefinitionTexts(const AttribItemDef& def, std::string* type, std::string* tattrib) {
  *type = def.types && def.type >= 0 ? def.types[def.type].name : "";
  *tattrib = def.desc ? def.desc->cprompt : "";
}

// The selected row's definition name, without the set's prefix.
std::string SelectedDefinitionName(const AttribWindow* aw, short row) {
  // Read from `prompt` rather than `name`, since `name` can carry the set's prefix while the
  // definition list holds bare names.
  return PStringToString(aw->items[row].prompt);
}

// Calls `each` for the objects of the level other than `ref` itself. The pointer test is only a
// shortcut: the list may hold a different EntryRef for the same entry, which ReferenceSameEntry
// catches. The list is freed after the walk, and `data` is handed through untouched.
void ForEachOtherOfLevel(EntryRef* ref, void (*each)(EntryRef* other, void* data), void* data) {
  short count = 0;
  EntryRef** objects = GetConnectedObjectsOfSameType(ref, &count);
  for (short i = 0; objects && i < count; ++i)
    if (objects[i] != ref && !ReferenceSameEntry(objects[i], ref)) each(objects[i], data);
  if (objects) FreeObjectList(objects, count);
}

// With a null handle GetScrap copies nothing and returns the size of that flavour, or a negative
// error when the clipboard has none.
bool ClipboardHasAttribute() { return GetScrap(nullptr, kAttribScrap, nullptr) >= 0; }

// Tracks pop-up `menu` at `item`; the chosen item, 0 for none.
short TrackPopUp(DialogPtr dial, MenuHandle menu, short item, short current) {
  if (!menu) return 0;
  const short id = (**menu).menuID;
  // A pop-up has to be in the menu list while it is tracked; hierMenu puts it there without a
  // title in the menu bar. It is taken out again by ID right after tracking.
  InsertMenu(menu, hierMenu);
  const SInt32 chosen = ClickPopUpMenu(dial, menu, item, 0, current);
  DeleteMenu(id);
  // The low word is the item and the high word the menu ID: 0x01940003 is item 3 of menu 404. A
  // result of 0 gives item 0, which the callers take as no choice.
  return static_cast<short>(chosen & 0xFFFF);
}

// Clears the row area at once and also marks it for redrawing, so rows of a longer earlier list do
// not stay visible below a shorter new one.
void EraseList(AttribWindow* aw) {
  if (!aw->list) return;
  PortSwitch port(aw->wind);
  Rect view = (**aw->list).rView;
  EraseRect(&view);
  InvalRect(&view);
}

}  // namespace

// Returns `ref` when the attribute was found and removed, null when there was nothing to remove.
// The value links go first, while the attribute they belong to still exists.
EntryRef* DeleteAttrib(EntryRef* ref, const char* attrib) {
  if (!ref || !attrib) return nullptr;
  EntryRef* attr = LocateAttrib(ref, attrib);
  if (!attr) return nullptr;
  RemoveValueLinks(attr);
  KillAttribType(ref, attrib);
  return ref;
}

// Both types are 0-based indexes into sbOdevs; one outside the table makes the call do nothing. An
// attribute survives if the new type has one of the same name or its flags contain $S. With A, B
// and C ($S) in the old type and only B in the new one, just A is deleted.
void DeleteOldTypeAttribs(EntryRef* ref, short oldType, short newType) {
  if (!ref || !sbOdevs || oldType < 0 || newType < 0 || oldType >= sbOdevCount || newType >= sbOdevCount) return;
  const TypeDesc& from = sbOdevs[oldType];
  const TypeDesc& to = sbOdevs[newType];
  for (short i = 0; i < from.attribCount; ++i) {
    const TypeAttribDesc& d = from.attribs[i];
    bool kept = false;
    for (short k = 0; k < to.attribCount && !kept; ++k) kept = stricmp_2(to.attribs[k].attrib, d.attrib) == 0;
    // The flags are uppercased in a copy, so "$s" counts like "$S" and the shared table stays
    // unchanged.
    std::string flags = d.flags;
    for (char& c : flags) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (kept || flags.find("$S") != std::string::npos) continue;
    DeleteAttrib(ref, d.attrib);
  }
}

// Menu items count from 1 and types from 0, so item 3 selects type 2; choosing the current type
// does nothing. A nonzero `keepOld` leaves the old type's attributes in the script.
void ChangeAttribsWindowType(AttribWindow* aw, short item, short keepOld) {
  if (!aw || item < 1 || item - 1 == aw->type) return;
  DialogPtr dial = Dial(aw);
  const short oldType = aw->type;
  aw->type = static_cast<signed char>(item - 1);
  // Only these windows write their type into the script, as one undo step covering both the
  // deletions and the new type token. In other windows the choice changes just the rows shown.
  if (aw->objType == 0 || aw->stimulus) {
    StartScriptUndoable(dial, "Type Change");
    if (!keepOld) DeleteOldTypeAttribs(aw->ref, oldType, aw->type);
    Str255 text;
    GetMenuItemText(aw->typesMenu, item, text);
    // The lookup takes the prompt length-prefixed and gives the name.
    char name[256];
    // Copies the length byte along with the text; at most 255 + 1 bytes, which fits `name`
    // exactly.
    std::memcpy(name, text, static_cast<size_t>(text[0]) + 1);
    // A prompt the lookup does not know is written as it stands, converted from its
    // length-prefixed form to a C string.
    if (!EventPromptToType(name)) std::snprintf(name, sizeof name, "%s", PStringToString(text).c_str());
    if (EntryRef* attr = LocateOrCreateAttrib(aw->ref, BuilderString(aw->stimulus ? _str_STIM_TYPE : _str_EVENT_TYPE)))
      SetOrAddATok(attr, 0, name);
    EndScriptUndoable();
  }
  // The rows and version markers describe the old type. They are freed and their fields cleared
  // before MakeItemsList builds the new ones, so no freed pointer is left in the record.
  FreeAttribItems(aw->items, aw->itemCount);
  aw->items = nullptr;
  aw->itemCount = 0;
  FreeVersionMarkers(aw->vm);
  aw->vm = nullptr;
  MakeItemsList(aw);
  VisDItem(dial, aw_Add, aw->otherMode && aw->canAdd);
  VisDItem(dial, aw_Delete, aw->otherMode && aw->canDel);
  if (aw->otherMode && aw->canDel) CheckDelEnabled(aw);
  EraseList(aw);
  UpdateAttribsWind(dial);
}

void DoEventTypeMenu(DialogPtr dial) {
  AttribWindow* aw = GetAttribWindow(GetDialogWindow(dial));
  if (!aw || !aw->typesMenu) return;
  const short which = IsEventWindow(aw) ? aw_EvTypeMenu : aw_TypeMenu;
  const short chosen = TrackPopUp(dial, aw->typesMenu, which, static_cast<short>(aw->type + 1));
  if (!chosen) return;
  // Holding Option while choosing keeps the attributes the new type does not have.
  ChangeAttribsWindowType(aw, chosen, (GetCurrentKeyModifiers() & optionKey) ? 1 : 0);
}

// Switches the rows to set `item` (1-based). The current item, a divider or an item past the end
// of the menu changes nothing.
void ChangeAttribsWindowSet(AttribWindow* aw, short item) {
  if (!aw || !aw->srec.setMenu || item < 1 || item == aw->srec.curSet) return;
  if (item > CountMenuItems(aw->srec.setMenu) || SetNumber(&aw->srec, item) == kSetDivider) return;
  DialogPtr dial = Dial(aw);
  const short oldItem = aw->srec.curSet;
  // Both set numbers are taken before curSet changes, because the visibility tests below compare
  // the old state with the new one.
  const short oldSet = SetNumber(&aw->srec, oldItem), newSet = SetNumber(&aw->srec, item);
  // The two radio buttons stand for items 1 and 2. Going from item 5 to 2 turns the second on;
  // going from 2 to 5 turns both off; between later items neither needs touching.
  if (oldItem <= 2 || item <= 2) {
    SetDItemValue(dial, aw_SetRadio1, item == 1);
    SetDItemValue(dial, aw_SetRadio2, item == 2);
  }
  const bool general = !IsEventWindow(aw);
  // The type icon, menu and label belong to the object's own attributes only. They are switched
  // just when the change enters or leaves that set, not on a move between two other sets.
  if (general && (oldSet == kSetOwnAttributes) != (newSet == kSetOwnAttributes))
    for (short i : {aw_TypeIcon, aw_TypeMenu, aw_TypeLabel}) VisDItem(dial, i, newSet == kSetOwnAttributes);
  aw->srec.curSet = item;
  FreeAttribItems(aw->items, aw->itemCount);
  aw->items = nullptr;
  aw->itemCount = 0;
  FreeVersionMarkers(aw->vm);
  aw->vm = nullptr;
  MakeItemsList(aw);
  // Add and Delete show only for sets numbered up to kFirstPrefixSet, and even then only if the
  // window allows them. Nothing is touched while both sets lie on the same side of that limit.
  if (general && (oldSet <= kFirstPrefixSet) != (newSet <= kFirstPrefixSet)) {
    const bool custom = newSet <= kFirstPrefixSet;
    VisDItem(dial, aw_Add, custom && aw->canAdd);
    VisDItem(dial, aw_Delete, custom && aw->canDel);
  }
  if (aw->list) {
    PortSwitch port(aw->wind);
    const RGBColor light{65335, 65335, 65335};
    RGBForeColor(&light);
    Rect view = (**aw->list).rView;
    PaintRect(&view);
    // The foreground colour stays with the port, so it is put back to black before the rows are
    // drawn.
    ForeColor(blackColor);
  }
  UpdateAttribsWind(dial);
}

// An `increment` of 0 tracks the pop-up; any other value steps through the menu in that direction,
// past disabled items and dividers. From item 3 with increment 1 and a divider at 4, item 5 is
// chosen. The search does not wrap: at either end the current set stays.
void DoAttributeSetMenu(AttribWindow* aw, short increment) {
  if (!aw || !aw->srec.setMenu) return;
  const short count = static_cast<short>(CountMenuItems(aw->srec.setMenu));
  short item = 0;
  if (increment == 0) {
    item = TrackPopUp(Dial(aw), aw->srec.setMenu, aw->setPos, aw->srec.curSet);
  } else {
    for (short i = static_cast<short>(aw->srec.curSet + increment); i >= 1 && i <= count;
         i = static_cast<short>(i + increment))
      if (IsMenuItemEnabled(aw->srec.setMenu, i) && SetNumber(&aw->srec, i) != kSetDivider) {
        item = i;
        break;
      }
  }
  if (item) ChangeAttribsWindowSet(aw, item);
}

// Gives the other objects of the level the definition `attribName` that `origAlistRef` already
// holds, so the window's own list must be changed first; if the name is not found there, nothing
// happens. With `oldName` the others' definition is changed, without it the definition is added.
void ChangeOrAddAcrossLevel(EntryRef* ref, EntryRef* origAlistRef, const char* oldName, const char* attribName) {
  if (!ref || !origAlistRef || !attribName) return;
  short n = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(origAlistRef, nullptr, &n, nullptr);
  const AttribItemDef* def = nullptr;
  for (short i = 0; i < n && !def; ++i)
    if (stricmp_2(defs[i].name, attribName) == 0) def = &defs[i];
  if (!def) {
    if (defs) Free(reinterpret_cast<Ptr>(defs));
    return;
  }
  struct Change {
    std::string listName, oldName, name, type, tattrib;
  } change{NameOf(origAlistRef), oldName ? oldName : "", attribName, "", ""};
  // `def` points into `defs`, so its texts are copied into `change` before the list is freed.
  DefinitionTexts(*def, &change.type, &change.tattrib);
  Free(reinterpret_cast<Ptr>(defs));
  ForEachOtherOfLevel(
      ref,
      [](EntryRef* other, void* data) {
        const Change& c = *static_cast<Change*>(data);
        EntryRef* list = LocateOrCreateDataAttrib(other, c.listName.c_str());
        if (!list) return;
        // An empty text means the definition had no type or type attribute, and is passed on as
        // null instead of as an empty name.
        const char* type = c.type.empty() ? nullptr : c.type.c_str();
        const char* tattrib = c.tattrib.empty() ? nullptr : c.tattrib.c_str();
        if (!c.oldName.empty()) {
          ChangeObjAttributeType(list, nullptr, c.oldName.c_str(), c.name.c_str(), type, tattrib);
          return;
        }
        // Adding first looks for the name, so an object that already defines it keeps its own
        // definition and gets no duplicate.
        short count = 0;
        AttribItemDef* have = ReadDefinedAttribsList(list, nullptr, &count, nullptr);
        bool found = false;
        for (short i = 0; i < count && !found; ++i) found = stricmp_2(have[i].name, c.name.c_str()) == 0;
        if (have) Free(reinterpret_cast<Ptr>(have));
        if (!found) AddObjAttributeType(list, nullptr, c.name.c_str(), type, tattrib);
      },
      &change);
}

// Removes the definition and the attribute from the other objects of the level; the caller deals
// with `ref` itself.
void DeleteAcrossLevel(EntryRef* ref, EntryRef* origAlistRef, const char* attribName) {
  if (!ref || !origAlistRef || !attribName) return;
  struct Deletion {
    std::string listName, name;
  } del{NameOf(origAlistRef), attribName};
  ForEachOtherOfLevel(
      ref,
      [](EntryRef* other, void* data) {
        const Deletion& d = *static_cast<Deletion*>(data);
        EntryRef* list = LocateOrCreateDataAttrib(other, d.listName.c_str());
        if (!list) return;
        short count = 0;
        AttribItemDef* have = ReadDefinedAttribsList(list, nullptr, &count, nullptr);
        short which = -1;
        // The position is searched per object, since the same name can stand at a different place
        // in each list.
        for (short i = 0; i < count && which < 0; ++i)
          if (stricmp_2(have[i].name, d.name.c_str()) == 0) which = i;
        if (have) Free(reinterpret_cast<Ptr>(have));
        if (which >= 0) DeleteAttribListItem(list, nullptr, nullptr, which);
        // Runs even if the list had no such definition, so a leftover attribute of that name goes
        // too.
        DeleteAttrib(other, d.name.c_str());
      },
      &del);
}

// A positive `how` asks for the attribute in the dialog, any other value pastes it from the
// clipboard. With addToAll the dialog's result is copied to the level afterwards, while a paste is
// made into each object's list separately.
void AddNewAttribute(AttribWindow* aw, short how) {
  if (!aw || !aw->alistRef) return;
  StartScriptUndoable(Dial(aw), "Add");
  char result[256] = "";
  short done = 0;
  if (how > 0) {
    done = GetAttribType(aw->alistRef, nullptr, result, KeyCheckFlags(aw));
    if (done && aw->addToAll) ChangeOrAddAcrossLevel(aw->ref, aw->alistRef, nullptr, result);
  } else if (aw->addToAll) {
    const std::string listName = NameOf(aw->alistRef);
    short count = 0;
    EntryRef** objects = GetConnectedObjectsOfSameType(aw->ref, &count);
    bool ownDone = false;
    for (short i = 0; objects && i < count; ++i) {
      EntryRef* list = LocateOrCreateDataAttrib(objects[i], listName.c_str());
      if (!list) continue;
      // Marks the window's object as reached even if the paste into it then fails, so it is not
      // tried a second time after the loop.
      if (ReferenceSameEntry(objects[i], aw->ref)) ownDone = true;
      if (PasteAttribute(list, nullptr, result, KeyCheckFlags(aw))) done = 1;
    }
    if (objects) FreeObjectList(objects, count);
    // The window's own object is of its level even when the walk missed it.
    if (!ownDone && PasteAttribute(aw->alistRef, nullptr, result, KeyCheckFlags(aw))) done = 1;
  } else {
    done = PasteAttribute(aw->alistRef, nullptr, result, KeyCheckFlags(aw));
  }
  // `done` stays 0 when the dialog was cancelled or no paste succeeded; the undo step is then
  // dropped, so Undo does not offer an empty "Add".
  if (done) EndScriptUndoable();
  else CancelScriptUndoable();
}

// Without a list there is no selection to test, so the answer is 1 and Delete stays enabled.
short AttribCheckDelEnabled(AttribWindow* aw) {
  if (!aw || !aw->list) return 1;
  return SelectedAttribRow(aw) >= 0 ? 1 : 0;
}

// The window's own checkDelEnabled procedure takes precedence over the selection test. The
// redefine buttons follow the same answer, as they too need something to work on.
void CheckDelEnabled(AttribWindow* aw) {
  if (!aw) return;
  const short on = aw->checkDelEnabled ? aw->checkDelEnabled(aw) : AttribCheckDelEnabled(aw);
  DialogPtr dial = Dial(aw);
  if (IsEnabledDItem(dial, aw_Delete) != on) EnableDItem(dial, aw_Delete, on);
  if (aw->canRedefine) {
    EnableDItem(dial, aw_Redefine1, on);
    EnableDItem(dial, aw_Redefine2, on);
  }
}

// Deletes the selected definition together with the attribute it describes, as one undo step. If
// extraDelete is set it does the whole job, and the level-wide deletion below does not run.
void DeleteAttribInList(AttribWindow* aw) {
  const short row = SelectedAttribRow(aw);
  if (row < 0) return;
  short answer = 1;
  if (aw->addToAll) {
    answer = MsgPrint(BuilderString(_SB_ERROR), 2, BuilderString(_msg_DELETE_ALL_OR_ONE), 19030, nullptr, "All",
                      "One");
    // The question comes before the undo step is started, so cancelling leaves no step to drop.
    if (answer == MSG_CANCEL) return;
  }
  StartScriptUndoable(Dial(aw), "Delete");
  if (aw->extraDelete) {
    aw->extraDelete(aw, row);
  } else if (aw->alistRef) {
    // The list's definitions are the rows, in order.
    char name[256] = "";
    DeleteAttribListItem(aw->alistRef, nullptr, name, row);
    // Falls back on the name in the row, which is still the old one because the rows have not been
    // rebuilt yet.
    if (!name[0]) std::snprintf(name, sizeof name, "%s", SelectedDefinitionName(aw, row).c_str());
    // The definition list holds the bare name, but the object's attribute is stored under the
    // set's prefix followed by that name.
    std::string attrib = std::string(SetPrefix(CurrentSetNumber(aw))) + name;
    DeleteAttrib(aw->ref, attrib.c_str());
    if (answer == MSG_EXTRA) DeleteAcrossLevel(aw->ref, aw->alistRef, name);
  }
  EndScriptUndoable();
  EraseList(aw);
}

// Copies name, type and type attribute, not the attribute's value. A row without a description, or
// one whose description has no type, passes null for what it lacks.
void CopySelectedAttribs(AttribWindow* aw) {
  const short row = SelectedAttribRow(aw);
  if (row < 0) return;
  const AttribItemRec& item = aw->items[row];
  const std::string name = SelectedDefinitionName(aw, row);
  const char* type = item.desc && item.desc->inType ? item.desc->inType->name : nullptr;
  const char* tattrib = item.desc ? item.desc->cprompt : nullptr;
  CopyAttributeByName(name.c_str(), type, tattrib);
}

void AttribsEdit(WindowPtr wind, short msg, intptr_t data) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return;
  DialogPtr dial = Dial(aw);
  // A value being typed is finished before a command acts on the rows. The two excepted messages
  // carry out no command, so they leave the edit open.
  if (msg != edit_Changed && msg != edit_EnableItems) EndDirectEdit(aw);
  switch (msg) {
    case edit_Cut:
      // Cut keeps what it takes: the clipboard gets the attribute first.
      BuilderZeroScrap();
      CopySelectedAttribs(aw);
      DeleteAttribInList(aw);
      break;
    case edit_Copy:
      BuilderZeroScrap();
      CopySelectedAttribs(aw);
      break;
    case edit_Paste:
      if (aw->addProc) aw->addProc(aw, -1);
      break;
    case edit_Clear: DeleteAttribInList(aw); break;
    case edit_Duplicate:
      // A copy beside the original, named apart by the paste.
      BuilderZeroScrap();
      CopySelectedAttribs(aw);
      if (aw->addProc) aw->addProc(aw, -1);
      break;
    case edit_Undo: DoScriptUndo(dial); break;
    case edit_Changed:
      // Only typing in the name field counts. The time is just recorded, which marks a rename as
      // pending; the object is not renamed here.
      if (GetDialogKeyboardFocusItem(dial) == aw_Name) {
        UInt32 now = 0;
        GetDateTime(&now);
        aw->nameChanged = now;
      }
      break;
    case edit_New:
      if (aw->addProc) aw->addProc(aw, 1);
      break;
    case edit_EnableItems: {
      auto menu = reinterpret_cast<MenuHandle>(data);
      if (!menu) break;
      unsigned char text[64];
      const short can = CanScriptUndo(dial, text);
      // The item takes the text from CanScriptUndo whether or not it can be chosen.
      SetMenuItemText(menu, kUndoItem, text);
      if (can) EnableMenuItem(menu, kUndoItem);
      else DisableMenuItem(menu, kUndoItem);
      const bool selected = SelectedAttribRow(aw) >= 0;
      auto set = [menu](short item, bool on) {
        if (on) EnableMenuItem(menu, item);
        else DisableMenuItem(menu, item);
      };
      // Each command needs its own permission: Cut and Clear need canDel, Duplicate, Paste and New
      // need canAdd, and Copy just a selected row. Outside this mode all of them are disabled.
      if (aw->otherMode) {
        set(kCutItem, selected && aw->canDel);
        set(kClearItem, selected && aw->canDel);
        set(kCopyItem, selected);
        set(kDuplicateItem, selected && aw->canAdd);
        set(kPasteItem, aw->canAdd && ClipboardHasAttribute());
        set(kNewItem, aw->canAdd);
      } else {
        for (short item = kCutItem; item <= kDuplicateItem; ++item) set(item, false);
        set(kNewItem, false);
      }
      set(kSelectAllItem, false);
      set(kGetItem, false);
      break;
    }
    default: break;
  }
  // The record is looked up again instead of reusing `aw`, since the command may have changed or
  // ended the window; a null result skips the update.
  aw = GetAttribWindow(wind);
  if (aw && aw->otherMode && aw->canDel) CheckDelEnabled(aw);
}
