// The graphic layout's Edit menu, copying and pasting objects (see the
// header).
#include "builder_layout/edit/LayoutEditMenu.h"

#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/edit/LayoutNameEdit.h"
#include "builder_layout/edit/LayoutTools.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"
#include "platform/menus/Menu.h"
#include "script/read/EntryRefs.h"
#include "shell/menus/Menus.h"
#include "toolkit/dialogs/TextUndo.h"

namespace {

// Carries out the Edit menu for the graphic layout. GraphicLayoutEdit sends a command either to
// the name field's text or to the selected objects, depending on in_name_edit. Object copies go
// out under the scrap code of their kind's row in objProcRecs, and pasting walks the same table to
// bring them back onto the desk. Commands that change objects run inside Step, which brackets them
// as one undo step and then asks for a layout update. Cut, Copy and Duplicate empty the builder
// scrap before they copy.
bool HasFlavor(SInt32 type) { return GetScrap(nullptr, static_cast<ResType>(type), nullptr) > 0; }

SInt32 CopyOne(LayoutItem* obj, intptr_t) {
  if (obj->index != trash_item) CopyObject(obj);
  return 1;
}

// SelectObject clears the visit mark, so it is set again here; otherwise the tree walk could enter
// a shared object twice.
SInt32 MarkInWalk(LayoutItem* obj, intptr_t code) {
  SelectObject(obj, static_cast<short>(code));
  obj->flag = 1;
  return 1;
}

void SetItem(MenuHandle menu, short item, bool on) {
  if (on) EnableMenuItem(menu, item);
  else DisableMenuItem(menu, item);
}

// One step of the Edit menu on the objects.
template <typename Action>
void Step(const char* name, Action action) {
  StartScriptUndoable(graphic, name);
  action();
  EndScriptUndoable();
  graphic_need_update = 1;
}

// While a name is edited, Cut, Copy, Clear and Paste stay on whatever is selected, since they act
// on the text. Duplicate depends on the objects alone, because it works on them even then.
void EnableItems(MenuHandle edit) {
  if (!edit) return;
  const bool editing = in_name_edit == 1;
  const short count = CountSelected(nullptr, 0);
  for (short item : {EditCopyItem, EditCutItem, EditClearItem}) SetItem(edit, item, editing || count);
  SetItem(edit, EditDuplicateItem, count != 0);
  SetItem(edit, EditPasteItem, editing || LayoutPasteAvailable());
  if (editing) {
    short redo = 0;
    const bool can = CanTextUndo(graphic, &redo) != 0;
    // Pascal strings begin with their length, so \x04 counts the four letters of Undo or Redo.
    SetMenuItemText(edit, EditUndoItem,
                    reinterpret_cast<const unsigned char*>(redo ? "\x04Redo" : "\x04Undo"));
    SetItem(edit, EditUndoItem, can);
  } else {
    unsigned char text[256] = {0};
    const bool can = CanScriptUndo(graphic, text) != 0;
    // A zero length byte means no undo text was supplied, and the item keeps its present wording.
    if (text[0]) SetMenuItemText(edit, EditUndoItem, text);
    SetItem(edit, EditUndoItem, can);
  }
  EnableMenuItem(edit, EditSelectAll);
  DisableMenuItem(edit, EditNewItem);
  DisableMenuItem(edit, EditImportItem);
}

void EditText(short code) {
  switch (code) {
    case edit_Cut:
      // The text undo is reset before each change of the text, and the field is refitted after it.
      // Copy and Select All leave the text alone and need neither.
      ResetTextUndo(graphic, nullptr, nullptr, 1);
      DialogCut(graphic);
      CheckNameEditSize();
      break;
    case edit_Copy: DialogCopy(graphic); break;
    case edit_Paste:
      ResetTextUndo(graphic, nullptr, nullptr, 1);
      DialogPaste(graphic);
      CheckNameEditSize();
      break;
    case edit_Clear:
      ResetTextUndo(graphic, nullptr, nullptr, 1);
      DialogDelete(graphic);
      CheckNameEditSize();
      break;
    case edit_SelectAll: SelectDialogItemText(graphic, kLayoutNameItem, 0, 32767); break;
    case edit_Undo:
      PerformTextUndo(graphic);
      CheckNameEditSize();
      break;
    default: break;
  }
}

}  // namespace

bool LayoutPasteAvailable() {
  if (HasFlavor(kEventScrap)) return true;
  for (ObjectWindowRec* row = objProcRecs; row->type && row->icon; row++)
    if (row->scrap && HasFlavor(row->scrap)) return true;
  return false;
}

void CopySelectedItems() {
  if (!CountSelected(nullptr, 0)) return;
  ForAll(CopyOne, 0, 1, 0, 1);
}

void CopyObject(LayoutItem* obj) {
  if (!obj || !obj->ref || !obj->rec) return;
  const bool shift = (GetCurrentKeyModifiers() & shiftKey) != 0;
  std::vector<short> marks;
  // The marking borrows the items' visit flags, which the outer walk of CopySelectedItems may be
  // using. They are saved here and put back at the end.
  if (!shift) {
    for (const LayoutItem& item : layout->items) marks.push_back(item.flag);
    // Code 3 turns only unselected items to -1, and code 4 below turns only -1 back to 0, so
    // really selected items keep their 1 throughout.
    ForAllInObjTree(1, obj, MarkInWalk, 3, -2, 0);
    PlotLayoutItems(-2);
  }
  CopyBuilderEntry(obj->ref, obj->rec->scrap);
  if (!shift) {
    ForAllInObjTree(1, obj, MarkInWalk, 4, -2, 0);
    PlotLayoutItems(-2);
    for (size_t i = 0; i < marks.size() && i < layout->items.size(); i++) layout->items[i].flag = marks[i];
  }
}

void PasteInObjects(SInt32) {
  for (ObjectWindowRec* row = objProcRecs; row->type; row++) {
    if (!row->uniqueScrap || !row->scrap) continue;
    // Copies of one kind take consecutive flavor codes from the kind's own.
    for (SInt32 code = row->scrap;; code++) {
      // The first code that yields nothing ends the kind's run: with copies under codes n and n+1,
      // the try at n+2 moves on to the next row.
      EntryRef* pasted = PasteBuilderEntry(code, BuilderString(row->name));
      if (!pasted) break;
      PutObjectOnDesk(pasted);
    }
  }
}

void GraphicLayoutEdit(WindowPtr wind, short code, intptr_t data) {
  if (!graphic || !layout) return;
  LockLayout();
  // A click still waiting to become a name edit is cancelled by any Edit call, even one that only
  // enables items.
  if (in_name_edit == -1) in_name_edit = 0;
  if (code == edit_EnableItems) {
    // For this code, data carries the menu handle.
    EnableItems(reinterpret_cast<MenuHandle>(data));
  } else if (in_name_edit == 1 && code != edit_Duplicate) {
    EditText(code);
  } else {
    switch (code) {
      case edit_Cut:
        Step("Cut", [] {
          BuilderZeroScrap();
          CopySelectedItems();
          RemoveSelectedItems();
        });
        break;
      case edit_Copy:
        BuilderZeroScrap();
        CopySelectedItems();
        break;
      case edit_Paste: Step("Paste", [] { PasteInObjects(0); }); break;
      case edit_Clear: Step("Clear", [] { RemoveSelectedItems(); }); break;
      case edit_Duplicate:
        // Duplicate passes through the scrap, so it replaces what was copied before.
        Step("Duplicate", [] {
          BuilderZeroScrap();
          CopySelectedItems();
          PasteInObjects(0);
        });
        break;
      case edit_SelectAll: SelectAllObjects(1, 0); break;
      case edit_Undo:
        SetUpWatchCursor();
        DoScriptUndo(graphic);
        EndWatchCursor();
        GraphicLayoutBackground(wind);
        break;
      default: break;
    }
  }
  UnlockLayout();
}
