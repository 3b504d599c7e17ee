// Opening the editors of layout objects and the items' pop-up menus (see
// LayoutClicks.h).
//
// An editor's opening may read the layout again and so free its items:
// whatever is needed after an open is taken from the item before it.
#include <cstdio>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/edit/LayoutNameEdit.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/read/EntryRefs.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// What opening one object needs, held apart from the layout.
struct Opening {
  EntryRef* ref;  // one share held; null for the trash
  ObjectWindowRec* rec;
};

// Takes a share of the entry, so the ref outlives the layout item. Every Take must be matched by
// one Release.
Opening Take(LayoutItem* obj) {
  if (obj->index == trash_item || !obj->ref) return Opening{nullptr, nullptr};
  UntrashRef(obj->ref);
  return Opening{obj->ref, obj->rec};
}

void Open(const Opening& o) {
  if (!o.ref) {
    DoBuildObject(trashInScript);
    return;
  }
  // The entry is checked again here because opening an earlier object of the same batch may have
  // changed the script.
  if (!o.rec || !o.rec->OpenProc || !ValidRef(o.ref)) return;
  HierRec* hrec = o.rec->sendHierarchy ? GetHierarchy(o.ref, nullptr, 0, nullptr) : nullptr;
  o.rec->OpenProc(o.ref, hrec, o.rec->data);
}

void Release(const Opening& o) {
  if (o.ref) TrashRef(o.ref);
}

bool OptionHeld() { return (GetCurrentKeyModifiers() & optionKey) != 0; }

// The result tells the caller whether the layout window still exists. It is read after the close,
// which may clear graphic.
short CloseLayoutIf(bool close) {
  if (close && graphic) CloseGraphicLayoutWindow(GetDialogWindow(graphic));
  return graphic ? 1 : 0;
}

// The pop-ups, loaded on first use and kept; the object menu's first three
// texts are kept as loaded, to be filled with each kind's word.
MenuHandle trashMenu = nullptr;
MenuHandle objectMenu = nullptr;
std::string objectTexts[3];

}  // namespace

// The reference picks the cache slot, so a loaded menu is stored there directly. If loading fails
// the slot stays null and the next call tries again.
MenuHandle LayoutPopUpMenu(short id) {
  MenuHandle& menu = id == kTrashPopUpMenuID ? trashMenu : objectMenu;
  if (!menu) {
    menu = GetMenu(id);
    if (menu && id == kObjectPopUpMenuID)
      for (short i = 0; i < 3; i++) {
        Str255 text;
        // Menu items count from 1. The texts must be saved before FillObjectMenu first overwrites
        // them, since they serve as its formats.
        GetMenuItemText(menu, static_cast<short>(i + 1), text);
        objectTexts[i].assign(reinterpret_cast<const char*>(text + 1), text[0]);
      }
  }
  return menu;
}

namespace {

// Each saved text is a format that takes the kind's word. Without a kind the word is empty and all
// three items are disabled.
void FillObjectMenu(MenuHandle menu, ObjectWindowRec* rec) {
  const char* word = rec ? BuilderString(rec->name) : "";
  const bool enabled[3] = {rec && rec->canEdit && rec->OpenProc, rec && rec->hasAttribs && rec->AttribsProc,
                           rec && rec->hasFactors};
  for (short i = 0; i < 3; i++) {
    char text[256];
    std::snprintf(text, sizeof text, objectTexts[i].c_str(), word);
    Str255 ptext;
    CopyCStringToPascal(text, ptext);
    SetMenuItemText(menu, static_cast<short>(i + 1), ptext);
    if (enabled[i]) EnableMenuItem(menu, static_cast<short>(i + 1));
    else DisableMenuItem(menu, static_cast<short>(i + 1));
  }
}

}  // namespace

short OpenSelectedItem() {
  if (!layout) return graphic ? 1 : 0;
  // Option is read first, because a message or an opening editor may come between the command and
  // the final close.
  const bool option = OptionHeld();
  const short count = CountSelected(nullptr, 1);
  // Three objects open without a question; four or more ask first, and any answer but OK opens
  // nothing.
  if (count > 3) {
    char text[256];
    std::snprintf(text, sizeof text, BuilderString(_msg_SURE_OPEN_N_WINDS), count);
    if (MsgPrint(BuilderString(_SB_ERROR), 2, text, ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT | NULLIFY_CANCEL, LogFP) !=
        MSG_OK)
      return 1;
  }
  // All openings are collected before the first one runs, since an editor may free the items this
  // loop walks.
  std::vector<Opening> openings;
  for (LayoutItem& item : layout->items)
    if (item.selected) openings.push_back(Take(&item));
  SetUpWatchCursor();
  // Once the layout window is gone the remaining objects are not opened, yet the next loop still
  // releases every share.
  for (const Opening& o : openings)
    if (graphic) Open(o);
  for (const Opening& o : openings) Release(o);
  EndWatchCursor();
  return CloseLayoutIf(option);
}

short DoSelectItem(LayoutItem* obj, short handleMod) {
  if (!obj) return graphic ? 1 : 0;
  // With handleMod zero the Option key is ignored and the layout stays open.
  const bool option = handleMod && OptionHeld();
  const Opening o = Take(obj);
  Open(o);
  Release(o);
  return CloseLayoutIf(option);
}

short OpenAttribsForSelected(LayoutItem* obj, short handleMod) {
  if (!obj || obj->index == trash_item) return graphic ? 1 : 0;
  const bool option = handleMod && OptionHeld();
  const Opening o = Take(obj);
  if (o.rec && o.rec->AttribsProc && ValidRef(o.ref)) {
    HierRec* hrec = o.rec->sendHierarchy ? GetHierarchy(o.ref, nullptr, 0, nullptr) : nullptr;
    o.rec->AttribsProc(o.ref, hrec);
    // Only kinds with disposeAttribHierarchy set leave the hierarchy to be freed here.
    if (hrec && o.rec->disposeAttribHierarchy) TossHierarchy(hrec);
  }
  Release(o);
  return CloseLayoutIf(option);
}

// Opens an entry by its ref and icon without needing a layout item, and so passes no hierarchy.
void ExternSelectItem(EntryRef* ref, SInt32 icon) {
  if (!ref) return;
  LockLayout();
  ObjectWindowRec* rec = FindObjectRecForType(ref, icon, nullptr);
  if (rec && rec->OpenProc) rec->OpenProc(ref, nullptr, rec->data);
  UnlockLayout();
}

void DoLayoutItemPopUp(LayoutItem* obj, Point where) {
  if (!graphic || !obj) return;
  // A running name edit is saved first, so the menu acts on the renamed object.
  EndNameEditting(1);
  const bool onTrash = obj->index == trash_item;
  const short id = onTrash ? kTrashPopUpMenuID : kObjectPopUpMenuID;
  MenuHandle menu = LayoutPopUpMenu(id);
  if (!menu) return;
  if (!onTrash) FillObjectMenu(menu, obj->rec);
  // The pop-up item becomes a 10 by 10 box at the click: a click at v 40, h 70 gives 40, 70, 50,
  // 80.
  const Rect box{where.v, where.h, static_cast<short>(where.v + 10), static_cast<short>(where.h + 10)};
  ShowDialogItem(graphic, kLayoutPopUpItem);
  SetDItemRect(graphic, kLayoutPopUpItem, &box);
  // The menu has to be in the menu list while it is tracked, and is taken out again by its id
  // right after.
  InsertMenu(menu, -1);
  const SInt32 chosen = ClickPopUpMenu(graphic, menu, kLayoutPopUpItem, 0, 1);
  DeleteMenu(id);
  // The low 16 bits hold the item number; a result of zero means that nothing was chosen.
  const short item = static_cast<short>(chosen & 0xFFFF);
  if (chosen) {
    if (onTrash) {
      if (item == OpenTrashItem) DoSelectItem(obj, 1);
      else if (item == EmptyTrashOpItem) EmptyBuilderTrash();
    } else {
      switch (item) {
        case EditObjectItem: DoSelectItem(obj, 1); break;
        case EditAttribsItem: OpenAttribsForSelected(obj, 1); break;
        case EditFactorsItem: {
          const Opening o = Take(obj);
          if (ValidRef(o.ref)) builderWindowHooks.OpenFactorList(o.ref, nullptr);
          Release(o);
          break;
        }
        case SelectOwnedItem: SelectOwnedBySelected(obj); break;
        default: break;
      }
    }
  }
  // The chosen command may have closed the layout, so the window is tested again.
  if (graphic) HideDialogItem(graphic, kLayoutPopUpItem);
}
